/*
 * Table-driven checks of LinkedInPermalink. normalizePostURN trims, percent-decodes and prefixes
 * bare digit ids. browserURN accepts only share, activity and ugcPost URNs. feedURL builds a feed
 * update link or falls back to the bare feed. urlFromStored turns stored links of several shapes
 * into openable URLs, or nothing.
 */
#include "core/links/linkedin_permalink.h"

#include <gtest/gtest.h>

using namespace vellomar;

namespace {

using Text = std::optional<QString>;
// none and text let the tables state an expected absent or present string compactly.
const Text none = std::nullopt;

Text text(const char* value) { return QString::fromUtf8(value); }

}  // namespace

// Rows show that surrounding whitespace is trimmed and encoded colons are decoded. Bare digit
// strings gain the ugcPost prefix, and so do the two non-ASCII characters, so the digit test
// accepts them. Text whose percent sequences do not decode ("50% off", a truncated sequence) is
// kept as trimmed, and other text passes through unprefixed.
TEST(LinkedInPermalink, NormalisesPostIds) {
    const struct {
        const char* given;
        const char* urn;
    } rows[] = {
        {"123", "urn:li:ugcPost:123"},
        {" urn%3Ali%3Ashare%3A42 \n", "urn:li:share:42"},
        {"urn:li:activity:7", "urn:li:activity:7"},
        {"\u0663\u0664", "urn:li:ugcPost:\u0663\u0664"},
        {"", ""},
        {" \t\n", ""},
        {" 50% off ", "50% off"},
        {"%E2%82", "%E2%82"},
        {"abc", "abc"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(LinkedInPermalink::normalizePostURN(QString::fromUtf8(row.given)), QString::fromUtf8(row.urn))
            << row.given;
    }

    // browserURN is stricter than normalizePostURN: after normalising, only a share, activity or
    // ugcPost URN with an id part gives a value; video URNs, a URN missing its id and plain words
    // give nothing.
    const struct {
        const char* given;
        Text urn;
    } browser[] = {
        {"urn:li:share:42", text("urn:li:share:42")},
        {"urn%3Ali%3Aactivity%3A9", text("urn:li:activity:9")},
        {"123", text("urn:li:ugcPost:123")},
        {"urn:li:video:42", none},
        {"urn:li:ugcPost", none},
        {"hello", none},
    };
    for (const auto& row : browser) {
        EXPECT_EQ(LinkedInPermalink::browserURN(QString::fromUtf8(row.given)), row.urn) << row.given;
    }
}

// Colons stay unescaped in the path. Video URNs are accepted here though browserURN rejects them,
// and input that does not normalise to a URN, empty or plain words, yields the bare feed address.
TEST(LinkedInPermalink, BuildsFeedLinksWithRawColons) {
    const LinkedInPermalink links;
    const struct {
        const char* given;
        const char* link;
    } rows[] = {
        {"urn:li:share:42", "https://www.linkedin.com/feed/update/urn:li:share:42/"},
        {"urn:li:video:42", "https://www.linkedin.com/feed/update/urn:li:video:42/"},
        {"77", "https://www.linkedin.com/feed/update/urn:li:ugcPost:77/"},
        {"", "https://www.linkedin.com/feed/"},
        {"plain words", "https://www.linkedin.com/feed/"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(links.feedURL(QString::fromUtf8(row.given)), QString::fromUtf8(row.link)) << row.given;
    }
}

// Encoded colons are decoded, an activity URN ending the path is rewritten to ugcPost, bare digits
// are wrapped as ugcPost, and other paths pass through unchanged. Text that does not parse as a
// link, including empty text, gives nothing.
TEST(LinkedInPermalink, OpensStoredLinksOfEveryShape) {
    const LinkedInPermalink links;
    const struct {
        const char* stored;
        Text url;
    } rows[] = {
        {"https://www.linkedin.com/feed/update/urn%3Ali%3Ashare%3A42/",
         text("https://www.linkedin.com/feed/update/urn:li:share:42/")},
        {"https://www.linkedin.com/feed/update/urn:li:activity:987/",
         text("https://www.linkedin.com/feed/update/urn:li:ugcPost:987/")},
        {"https://www.linkedin.com/feed/update/123/", text("https://www.linkedin.com/feed/update/urn:li:ugcPost:123/")},
        {"https://www.linkedin.com/feed/update/some-article-slug/",
         text("https://www.linkedin.com/feed/update/some-article-slug/")},
        {"https://www.linkedin.com/posts/someone", text("https://www.linkedin.com/posts/someone")},
        {"not a url at all", none},
        {"", none},
    };
    for (const auto& row : rows) {
        const auto url = links.urlFromStored(QString::fromUtf8(row.stored));
        EXPECT_EQ(url ? Text(url->toString()) : none, row.url) << row.stored;
    }

    // With a query after the digits the activity link stays an activity link.
    const auto withQuery =
        links.urlFromStored(QStringLiteral("https://www.linkedin.com/feed/update/urn:li:activity:987?trk=x"));
    ASSERT_TRUE(withQuery);
    EXPECT_TRUE(withQuery->toString().contains(QStringLiteral("urn:li:activity:987")));
    EXPECT_FALSE(withQuery->toString().contains(QStringLiteral("ugcPost")));
}
