#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace vellomar {

// The built-in version history and tips of the What's New panel.
namespace WhatsNewContent {

struct Version {
    QString version;
    QString date;
    QStringList items;
};

struct Hack {
    QString symbol;
    QString title;
    QString description;
};

// Newest first.
const QList<Version>& versions();
const QList<Hack>& hacks();

}  // namespace WhatsNewContent
}  // namespace vellomar
