/*
 * Reads the release feed body into an UpdateRelease or a sentence for the user, and checks and
 * orders dotted version texts. parse rejects bad JSON, a version that isVersion refuses, and a
 * release page that is not an absolute https address. compareVersions compares the texts part by
 * part as numbers.
 */
#include "core/updater/release_feed.h"

#include "platform/json/json_record.h"

#include <QRegularExpression>
#include <QStringList>

namespace vellomar::release_feed {
namespace {

// Malformed JSON and a malformed version get the same sentence, so the user is not told which one
// it was.
const QString unreadable = QStringLiteral("The update information could not be read.");

// toLongLong turns a part that is not a number into 0; finishCheck passes in only texts that
// isVersion accepted.
QList<qint64> parts(const QString& version) {
    QList<qint64> numbers;
    for (const QString& part : version.split(QLatin1Char('.'))) {
        numbers.append(part.toLongLong());
    }
    return numbers;
}

}  // namespace

bool isVersion(const QString& text) {
    // Bounded parts, so every one fits a 64-bit number.
    static const QRegularExpression shape(QStringLiteral("^[0-9]{1,9}(\\.[0-9]{1,9}){0,5}$"));
    return shape.match(text).hasMatch();
}

int compareVersions(const QString& left, const QString& right) {
    const QList<qint64> a = parts(left);
    const QList<qint64> b = parts(right);
    for (qsizetype i = 0; i < std::max(a.size(), b.size()); ++i) {
        const qint64 x = i < a.size() ? a[i] : 0;
        const qint64 y = i < b.size() ? b[i] : 0;
        if (x != y) {
            return x < y ? -1 : 1;
        }
    }
    return 0;
}

Parsed parse(const QByteArray& body) {
    UpdateRelease release;
    try {
        const JsonRecord record = JsonRecord::parse(body);
        release.version = record.string(QStringLiteral("version")).trimmed();
        release.page = QUrl(record.string(QStringLiteral("releasePage")).trimmed(), QUrl::StrictMode);
        release.notes = record.optionalString(QStringLiteral("notes")).value_or(QString());
    } catch (const JsonDecodingError&) {
        return {std::nullopt, unreadable};
    }
    if (!isVersion(release.version)) {
        return {std::nullopt, unreadable};
    }
    if (!release.page.isValid() || release.page.scheme() != QStringLiteral("https") || release.page.host().isEmpty()) {
        return {std::nullopt, QStringLiteral("The update information names no secure (https) release page.")};
    }
    return {release, QString()};
}

}  // namespace vellomar::release_feed
