/*
 * Turns LinkedIn post identifiers and stored links into feed URLs on the configured web host. Raw
 * text is percent-decoded when it decodes cleanly, and normalizePostURN turns a bare number into a
 * URN. browserURN keeps only the activity, ugcPost and share kinds, and feedURL builds the
 * feed/update link. urlFromStored runs the same steps on the tail of a stored feed link and
 * rewrites activity links to ugcPost form. It then parses the result strictly.
 */
#include "core/links/linkedin_permalink.h"

#include <QStringDecoder>

namespace vellomar {
namespace {

const QString urnPrefix = QStringLiteral("urn:li:");
const QString ugcPostPrefix = QStringLiteral("urn:li:ugcPost:");
const QString activityMarker = QStringLiteral("urn:li:activity:");
const QString feedUpdateMarker = QStringLiteral("feed/update/");
const QString encodedFeedUpdateMarker = QStringLiteral("feed/update/urn%3A");

// -1 marks a character that is not a hex digit.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Percent-decoding that refuses a stray "%" and bytes that are not UTF-8.
std::optional<QString> percentDecoded(const QString& text) {
    const QByteArray encoded = text.toUtf8();
    QByteArray bytes;
    bytes.reserve(encoded.size());
    for (qsizetype i = 0; i < encoded.size(); ++i) {
        if (encoded.at(i) != '%') {
            bytes.append(encoded.at(i));
            continue;
        }
        // A '%' needs two bytes after it. For example, "ab%4" ends too early and gives nothing.
        if (i + 2 >= encoded.size()) {
            return std::nullopt;
        }
        const int high = hexValue(encoded.at(i + 1));
        const int low = hexValue(encoded.at(i + 2));
        if (high < 0 || low < 0) {
            return std::nullopt;
        }
        // For example, "%3A" gives high 3 and low 10, which is byte 58, ':'.
        bytes.append(static_cast<char>(high * 16 + low));
        i += 2;
    }
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString decoded = decoder.decode(bytes);
    if (decoder.hasError()) {
        return std::nullopt;
    }
    return decoded;
}

// Not empty and made only of number characters, any script's included.
bool consistsOfDigits(const QString& text) {
    if (text.isEmpty()) {
        return false;
    }
    // Tests whole code points, so a digit outside the BMP is judged as one character rather than
    // as two surrogates.
    for (const char32_t codePoint : text.toUcs4()) {
        if (!QChar::isNumber(codePoint)) {
            return false;
        }
    }
    return true;
}

QString trimmedSlashes(const QString& text) {
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && text.at(start) == QLatin1Char('/')) ++start;
    while (end > start && text.at(end - 1) == QLatin1Char('/')) --end;
    return text.mid(start, end - start);
}

}  // namespace

// Trailing slashes are chopped so each path added later begins with a single '/'.
LinkedInPermalink::LinkedInPermalink(const DeploymentSettings& settings) : webHost_(settings.linkedInWebHost) {
    while (webHost_.endsWith(QLatin1Char('/'))) {
        webHost_.chop(1);
    }
}

QString LinkedInPermalink::normalizePostURN(const QString& text) {
    const QString trimmed = text.trimmed();
    // Text that fails to decode is kept as typed rather than rejected.
    const QString decoded = percentDecoded(trimmed).value_or(trimmed);
    if (decoded.startsWith(urnPrefix)) {
        return decoded;
    }
    // A bare number becomes a ugcPost URN; for example, "123" gives "urn:li:ugcPost:123". Any
    // other text comes back decoded but otherwise unchanged, and callers test it for the URN
    // prefix.
    if (consistsOfDigits(decoded)) {
        return ugcPostPrefix + decoded;
    }
    return decoded;
}

std::optional<QString> LinkedInPermalink::browserURN(const QString& text) {
    const QString urn = normalizePostURN(text);
    if (!urn.startsWith(urnPrefix)) {
        return std::nullopt;
    }
    // The kind runs from after "urn:li:" up to the next colon. For example, "urn:li:activity:9"
    // gives "activity", while "urn:li:activity" has no second colon and gives nothing.
    const qsizetype colon = urn.indexOf(QLatin1Char(':'), urnPrefix.size());
    if (colon < 0) {
        return std::nullopt;
    }
    const QString kind = urn.mid(urnPrefix.size(), colon - urnPrefix.size());
    if (kind == QStringLiteral("activity") || kind == QStringLiteral("ugcPost") || kind == QStringLiteral("share")) {
        return urn;
    }
    return std::nullopt;
}

QString LinkedInPermalink::feedURL(const QString& text) const {
    // Without an accepted kind, the normalized text is used instead. That lets other urn:li kinds
    // still get a feed link, while text that is not a URN falls back to the feed page.
    const QString urn = browserURN(text).value_or(normalizePostURN(text));
    if (!urn.startsWith(urnPrefix)) {
        return webHost_ + QStringLiteral("/feed/");
    }
    // The colons stay raw: the feed expects the URN as it reads.
    return webHost_ + QStringLiteral("/feed/update/") + urn + QLatin1Char('/');
}

std::optional<QString> LinkedInPermalink::legacyUGCPostURL(const QString& activityFeedURL) const {
    const qsizetype at = activityFeedURL.indexOf(activityMarker);
    if (at < 0) {
        return std::nullopt;
    }
    // The digits after the activity marker are reused as a ugcPost id. For example,
    // ".../urn:li:activity:123/" gives the feed link for "urn:li:ugcPost:123". Anything other than
    // slashes after the digits makes this fail.
    const QString digits = trimmedSlashes(activityFeedURL.mid(at + activityMarker.size()));
    if (!consistsOfDigits(digits)) {
        return std::nullopt;
    }
    return feedURL(ugcPostPrefix + digits);
}

std::optional<QUrl> LinkedInPermalink::urlFromStored(const QString& stored) const {
    QString text = stored;
    // Every "%3A" is decoded, but only when the encoded feed marker is present. That lets an
    // encoded link match the raw markers below.
    if (text.contains(encodedFeedUpdateMarker)) {
        text.replace(QStringLiteral("%3A"), QStringLiteral(":"));
    }
    if (const qsizetype at = text.indexOf(feedUpdateMarker); at >= 0) {
        // The tail is tried as it stands first. It is then tried after one extra normalization,
        // which decodes a second layer of percent-encoding. If neither gives an accepted kind, the
        // text stays as stored.
        const QString tail = trimmedSlashes(text.mid(at + feedUpdateMarker.size()));
        if (const auto urn = browserURN(tail)) {
            text = feedURL(*urn);
        } else if (const auto normalised = browserURN(normalizePostURN(tail))) {
            text = feedURL(*normalised);
        }
    }
    // Runs after the feed rewrite, so an activity link ends up as the ugcPost link with the same
    // number.
    if (const auto legacy = legacyUGCPostURL(text)) {
        text = *legacy;
    }
    const QUrl url(text, QUrl::StrictMode);
    // Empty text gives no URL, and StrictMode rejects text containing characters a URL may not
    // hold.
    if (text.isEmpty() || !url.isValid()) {
        return std::nullopt;
    }
    return url;
}

}  // namespace vellomar
