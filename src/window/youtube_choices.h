#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace vellomar {

struct YouTubeLanguage {
    QString name;
    QString code;

    bool operator==(const YouTubeLanguage&) const = default;
};

// The choices the YouTube options offer; the first entry of each is the form's default.
namespace YouTubeChoices {

const QStringList& categories();
const QList<YouTubeLanguage>& languages();

}  // namespace YouTubeChoices

}  // namespace vellomar
