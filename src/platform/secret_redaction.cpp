#include "platform/secret_redaction.h"

#include <QRegularExpression>
#include <QStringList>
#include <QUrl>

#include <algorithm>
#include <mutex>

namespace vellomar {
namespace {

constexpr qsizetype shortestSecret = 8;
// Tokens are renewed through a long session; the oldest are forgotten first.
constexpr qsizetype rememberedLimit = 256;

// Fields whose value is a credential wherever they appear as "name=value" or
// "name": "value". A sign-in's state is remembered by value instead: as a shape
// it would also hide harmless words such as a processing state.
constexpr char shapeNames[] = "access_token|client_secret|code_verifier|fb_exchange_token|input_token|refresh_token";
// A sign-in code travels only in addresses and forms; in a JSON answer "code"
// is the platform's own error identifier, which the user needs to see. A code
// that does turn up there was remembered when it arrived.
constexpr char queryOnlyNames[] = "code";

class Remembered {
public:
    void add(const QString& value) {
        std::lock_guard lock(mutex_);
        if (values_.contains(value)) {
            return;
        }
        values_.append(value);
        if (values_.size() > rememberedLimit) {
            values_.removeFirst();
        }
        forms_.clear();
        for (const QString& secret : values_) {
            QString escaped = secret;
            escaped.replace(u'\\', QStringLiteral("\\\\")).replace(u'/', QStringLiteral("\\/"));
            escaped.replace(u'"', QStringLiteral("\\\""));
            forms_ << secret << QString::fromLatin1(QUrl::toPercentEncoding(secret)) << escaped;
        }
        forms_.removeDuplicates();
        // The longest first, so a value that contains another is replaced whole.
        std::sort(forms_.begin(), forms_.end(), [](const QString& a, const QString& b) { return a.size() > b.size(); });
    }

    QString replaceIn(QString text) const {
        std::lock_guard lock(mutex_);
        for (const QString& form : forms_) {
            text.replace(form, redactedMarker);
        }
        return text;
    }

private:
    mutable std::mutex mutex_;
    QStringList values_;
    QStringList forms_;
};

Remembered& remembered() {
    static Remembered instance;
    return instance;
}

QString replaceShapes(QString text) {
    // An Authorization header as a server repeats it, in a header list or in JSON: the whole value goes.
    // It ends at a line break, also one written as "\n" inside a JSON string.
    static const QRegularExpression header(
        QStringLiteral("(?i)(\\b(?:proxy-)?authorization\"?\\s*[:=]\\s*\"?)[^\\r\\n\"\\\\]*"));
    static const QRegularExpression bearer(QStringLiteral("(?i)\\bbearer\\s+[A-Za-z0-9\\-._~+/]+=*"));
    // The name must not continue a longer word: "status_code=" stays as it is.
    static const QRegularExpression queryForm(QStringLiteral("(?<![A-Za-z0-9_%])(%1|%2)=[^&\\s#\"'<>\\\\]*")
                                                  .arg(QLatin1String(shapeNames), QLatin1String(queryOnlyNames)));
    static const QRegularExpression jsonForm(
        QStringLiteral("\"(%1)\"(\\s*:\\s*)\"(?:[^\"\\\\]|\\\\.)*\"").arg(QLatin1String(shapeNames)));
    text.replace(header, QStringLiteral("\\1") + redactedMarker);
    text.replace(bearer, QStringLiteral("Bearer ") + redactedMarker);
    text.replace(queryForm, QStringLiteral("\\1=") + redactedMarker);
    text.replace(jsonForm, QStringLiteral("\"\\1\"\\2\"") + redactedMarker + u'"');
    return text;
}

}  // namespace

QString redactSecrets(const QString& text) {
    if (text.isEmpty()) {
        return text;
    }
    return replaceShapes(remembered().replaceIn(text));
}

void rememberSecret(const QString& value) {
    if (value.size() >= shortestSecret) {
        remembered().add(value);
    }
}

bool isCredentialField(QStringView name) {
    static const QStringList names = QString::fromLatin1(shapeNames).split(u'|')
                                     << QString::fromLatin1(queryOnlyNames).split(u'|') << QStringLiteral("state");
    return names.contains(name);
}

}  // namespace vellomar
