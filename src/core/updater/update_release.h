#pragma once

#include <QMetaType>
#include <QString>
#include <QUrl>

namespace vellomar {

// A newer release than the one running, as the release feed describes it.
struct UpdateRelease {
    QString version;
    QUrl page;  // https only
    QString notes;

    bool operator==(const UpdateRelease&) const = default;
};

}  // namespace vellomar

Q_DECLARE_METATYPE(vellomar::UpdateRelease)
