/*
 * Supplies the About texts: version and build id show an em dash when empty, and the backend line
 * names the Qt version the program was compiled with (QT_VERSION_STR).
 */
#include "ui/settings/about_texts.h"

#include "platform/build_info.h"

#include <QCoreApplication>

namespace vellomar::about_texts {
namespace {

QString orDash(const QString& text) { return text.isEmpty() ? QStringLiteral("\u2014") : text; }

}  // namespace

QString versionText() { return orDash(QCoreApplication::applicationVersion()); }

QString buildText() { return orDash(build_info::buildId()); }

QString backendText() { return QStringLiteral("Native C++20 with Qt %1").arg(QString::fromLatin1(QT_VERSION_STR)); }

}  // namespace vellomar::about_texts
