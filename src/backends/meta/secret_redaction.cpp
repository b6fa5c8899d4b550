#include "backends/meta/secret_redaction.h"

#include <QRegularExpression>

namespace vellomar {
namespace {

constexpr char names[] = "access_token|client_secret|code|fb_exchange_token|input_token|refresh_token";

}  // namespace

QString redactSecrets(const QString& text) {
    // The name must not continue a longer word: "status_code=" stays as it is.
    static const QRegularExpression queryForm(
        QStringLiteral("(?<![A-Za-z0-9_%])(%1)=[^&\\s#\"'<>]*").arg(QLatin1String(names)));
    static const QRegularExpression jsonForm(
        QStringLiteral("\"(%1)\"(\\s*:\\s*)\"(?:[^\"\\\\]|\\\\.)*\"").arg(QLatin1String(names)));
    QString redacted = text;
    redacted.replace(queryForm, QStringLiteral("\\1=\u2026"));
    redacted.replace(jsonForm, QStringLiteral("\"\\1\"\\2\"\u2026\""));
    return redacted;
}

}  // namespace vellomar
