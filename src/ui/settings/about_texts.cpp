#include "ui/settings/about_texts.h"

#include <QCoreApplication>

namespace vellomar::about_texts {
namespace {

QString orDash(const QString& text) {
    return text.isEmpty() ? QStringLiteral("\u2014") : text;
}

}  // namespace

QString versionText() {
    return orDash(QCoreApplication::applicationVersion());
}

QString buildText() {
#ifdef VELLOMAR_BUILD_ID
    return orDash(QStringLiteral(VELLOMAR_BUILD_ID));
#else
    return orDash(QString());
#endif
}

QString backendText() {
    return QStringLiteral("Native C++20 with Qt %1").arg(QString::fromLatin1(QT_VERSION_STR));
}

}  // namespace vellomar::about_texts
