#pragma once

#include <QString>
#include <QStringList>

namespace vellomar {

// How a platform key looks on the history and saved-draft cards, and the
// order those cards list keys in: Facebook, Instagram, LinkedIn, YouTube,
// then every other key.
struct PlatformPill {
    QString label;
    QString colorHex;

    static PlatformPill forKey(const QString& key);
    static int rank(const QString& key);
    // Stable: keys of equal rank keep their order.
    static QStringList ordered(QStringList keys);
    // The platform's display name, or the key itself when it names none.
    static QString name(const QString& key);
};

}  // namespace vellomar
