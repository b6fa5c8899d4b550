/*
 * Table tests for the pure LinkedIn helpers behind the backend. They cover commentary escaping,
 * the post body, API error text, URN path segments, REST headers, upload plan decoding, chunk
 * sizing, upload addresses, ETags and part ids, retryable publish errors, post-state polling and
 * the upload time budget. Most tests loop over a table and stream the input on failure, so the
 * failing row shows up in the gtest output. None of them needs a server.
 */
#include "backends/linkedin/linkedin_part_upload.h"
#include "backends/linkedin/linkedin_post_record.h"
#include "backends/linkedin/linkedin_post_requests.h"
#include "backends/linkedin/linkedin_rest.h"
#include "backends/linkedin/linkedin_upload_budget.h"
#include "backends/linkedin/linkedin_upload_run.h"
#include "backends/linkedin/linkedin_video_requests.h"
#include "core/errors/linkedin_error.h"
#include "platform/json/json_decoding_error.h"

#include <QJsonObject>
#include <QTimeZone>

#include <limits>
#include <variant>

#include <gtest/gtest.h>

using namespace vellomar;

namespace {

// The tables hold UTF-8 byte literals, so each is turned into a QString before it is compared.
QString text(const char* utf8) { return QString::fromUtf8(utf8); }

}  // namespace

TEST(LinkedInRules, CommentaryEscapesEachReservedCharacterOnce) {
    // Each reserved character gets exactly one backslash, and an existing backslash is doubled.
    // Characters such as % and : pass through. Leading and trailing whitespace is trimmed, while
    // newlines inside the text stay.
    const std::pair<const char*, const char*> cases[] = {
        {"|{}@[]()<>#\\*_~", "\\|\\{\\}\\@\\[\\]\\(\\)\\<\\>\\#\\\\\\*\\_\\~"},
        {"50% off: see (a) #tag @me", "50% off: see \\(a\\) \\#tag \\@me"},
        {"back\\slash", "back\\\\slash"},
        // A "#" carrying the keycap marks is one other character, not the reserved one.
        {"keycap #\xEF\xB8\x8F\xE2\x83\xA3", "keycap #\xEF\xB8\x8F\xE2\x83\xA3"},
        {"  \n line one\nline two \t\n", "line one\nline two"},
    };
    for (const auto& [input, expected] : cases) {
        // The title is not blank here, but it is never used because every input keeps some text
        // after trimming.
        EXPECT_EQ(LinkedInPostRequests::linkedInCommentary(text(input), QStringLiteral("title")), text(expected))
            << input;
    }
}

TEST(LinkedInRules, CommentaryFallsBackToTheTitleThenToOneBlank) {
    // Blank commentary falls back to the title, which is trimmed and escaped too, so "_" becomes
    // "\_".
    EXPECT_EQ(LinkedInPostRequests::linkedInCommentary(QStringLiteral(" \n\t "), QStringLiteral("  My_title \n")),
              QStringLiteral("My\\_title"));
    // When both are blank the result is a single space, never an empty string.
    EXPECT_EQ(LinkedInPostRequests::linkedInCommentary(QStringLiteral("\n"), QStringLiteral("  ")),
              QStringLiteral(" "));
}

TEST(LinkedInRules, PostBodyCutsTheMediaTitleAt400CharactersWithoutSplittingOne) {
    const QString thumbs = text("\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD");  // one character, four UTF-16 units
    // The title is 399 'a' plus one wide character, making 400 characters, followed by 50 'b'. A
    // cut at 400 characters keeps the wide character whole and drops the 'b's.
    const QString title = QString(399, QLatin1Char('a')) + thumbs + QString(50, QLatin1Char('b'));
    LinkedInPost post{QStringLiteral("urn:li:person:p"),
                      QStringLiteral("urn:li:video:v"),
                      title,
                      QStringLiteral(" "),
                      QStringLiteral("PUBLIC"),
                      true};
    const QJsonObject body = LinkedInPostRequests::postBody(post);
    const QJsonObject media = body[QStringLiteral("content")][QStringLiteral("media")].toObject();
    // The expected title is 400 characters but 403 UTF-16 units long, so the limit is counted in
    // characters and not in code units.
    EXPECT_EQ(media[QStringLiteral("title")].toString(), QString(399, QLatin1Char('a')) + thumbs);
    EXPECT_EQ(media[QStringLiteral("id")].toString(), QStringLiteral("urn:li:video:v"));
    // The blank commentary falls back to the whole title.
    EXPECT_EQ(body[QStringLiteral("commentary")].toString(), title);
    EXPECT_EQ(body[QStringLiteral("author")].toString(), QStringLiteral("urn:li:person:p"));
    EXPECT_EQ(body[QStringLiteral("lifecycleState")].toString(), QStringLiteral("PUBLISHED"));
    // Follows from the sixth LinkedInPost field being set to true.
    EXPECT_TRUE(body[QStringLiteral("isReshareDisabledByAuthor")].toBool());
    EXPECT_EQ(body[QStringLiteral("distribution")][QStringLiteral("feedDistribution")].toString(),
              QStringLiteral("MAIN_FEED"));

    // With an empty title the media object has no "title" key at all, rather than an empty string.
    post.title.clear();
    EXPECT_FALSE(
        LinkedInPostRequests::postBody(post)[QStringLiteral("content")][QStringLiteral("media")].toObject().contains(
            QStringLiteral("title")));
}

TEST(LinkedInRules, ApiErrorBodyText) {
    const struct {
        long status;
        QByteArray body;
        const char* expected;
    } cases[] = {
        {426, "{\"message\":\"old\"}",
         "LinkedIn API version expired \xE2\x80\x94 update the app. ({\"message\":\"old\"})"},
        {500, "", "(500) "},
        {422, "{\"message\":\"bad\"}", "(422) {\"message\":\"bad\"}"},
        {403, QByteArray("\xFF\xFE", 2), "(403) (no body)"},
        {-1, "", "(-1) "},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LinkedInRest::apiErrorBody(c.status, c.body), text(c.expected)) << c.status;
    }
}

TEST(LinkedInRules, OnlyPlainUrnsEnterAPath) {
    const std::pair<const char*, std::optional<const char*>> cases[] = {
        {"urn:li:video:C5F10AQH-ab_9", "urn%3Ali%3Avideo%3AC5F10AQH-ab_9"},
        {"urn:li:share:42", "urn%3Ali%3Ashare%3A42"},
        {"urn:li:video:a/../b", std::nullopt},
        {"urn:li:video:a?x=1", std::nullopt},
        {"urn:li:video:a:b", std::nullopt},
        {"urn:li:video:", std::nullopt},
        {"urn:li::1", std::nullopt},
        {"urn:xx:video:1", std::nullopt},
        {"urn:li:video:1 2", std::nullopt},
    };
    for (const auto& [urn, expected] : cases) {
        const auto segment = LinkedInRest::urnPathSegment(text(urn));
        EXPECT_EQ(segment.has_value(), expected.has_value()) << urn;
        if (segment && expected) {
            EXPECT_EQ(*segment, text(*expected));
        }
    }
}

TEST(LinkedInRules, RestHeadersReplaceEarlierValues) {
    HttpRequest request;
    // The lower-case content-type shows that an earlier header is matched regardless of case.
    request.header("content-type", "text/plain").header("X-Other", "kept");
    LinkedInRest::applyHeaders(request, QStringLiteral("tok"));
    // The old content-type is removed and the fixed headers follow the kept one in this order.
    // Authorization carries the token after "Bearer ".
    const HttpHeaders expected = {{"X-Other", "kept"},
                                  {"Authorization", "Bearer tok"},
                                  {"Content-Type", "application/json"},
                                  {"LinkedIn-Version", "202605"},
                                  {"X-Restli-Protocol-Version", "2.0.0"}};
    EXPECT_EQ(request.headers, expected);
}

TEST(LinkedInRules, UploadPlanWithOrWithoutTheValueWrapper) {
    // Unknown keys like "ignored" are skipped. A plan without uploadToken gets an empty token,
    // which is why the third field is QString() here.
    const QByteArray inner =
        R"({"video":"urn:li:video:V","uploadInstructions":[{"uploadUrl":"https://u/1","firstByte":0,"lastByte":9}],"thumbnailUploadUrl":"https://u/t","ignored":1})";
    const LinkedInUploadPlan expected{QStringLiteral("urn:li:video:V"),
                                      {{QStringLiteral("https://u/1"), 0, 9}},
                                      QString(),
                                      QStringLiteral("https://u/t")};
    EXPECT_EQ(LinkedInVideoRequests::decodeUploadPlan(inner), expected);
    // The same plan decodes alike bare or wrapped in a top-level "value" object.
    EXPECT_EQ(LinkedInVideoRequests::decodeUploadPlan("{\"value\":" + inner + "}"), expected);
    EXPECT_EQ(
        LinkedInVideoRequests::decodeUploadPlan(R"({"value":{"video":"v","uploadToken":"tk","uploadInstructions":[]}})")
            .uploadToken,
        QStringLiteral("tk"));
    // A wrongly typed field throws JsonDecodingError instead of yielding a partial plan.
    EXPECT_THROW(LinkedInVideoRequests::decodeUploadPlan(R"({"value":{"video":1}})"), JsonDecodingError);
}

TEST(LinkedInRules, ChunkSizeChecksInOrder) {
    const QString https = QStringLiteral("https://upload.example/part");
    const struct {
        QString url;
        std::int64_t first;
        std::int64_t last;
        std::int64_t fileSize;
        std::variant<std::int64_t, const char*> expected;
    } cases[] = {
        {https, 0, 9'999'999, 5'000'000, std::int64_t(5'000'000)},
        {https, 4'194'304, 8'388'607, 6'000'000, std::int64_t(1'805'696)},
        {https, 0, 4'194'303, 6'000'000, std::int64_t(4'194'304)},
        {https, 10, 9, 100, "Chunk 2/3 has an invalid size."},
        {https, 100, 120, 100, "Chunk 2/3 starts past end of file."},
        {https, -5, 10, 100, "Chunk 2/3 has an invalid byte range."},
        {https, 0, std::numeric_limits<std::int64_t>::max(), 100, "Chunk 2/3 has an invalid byte range."},
        {QStringLiteral("http://upload.example/part"), 0, 9, 100, "Invalid upload URL in instruction 1"},
        {QStringLiteral("http://127.0.0.1:9/part"), 0, 9, 100, "Invalid upload URL in instruction 1"},
        {QStringLiteral("ftp://upload.example/part"), 0, 9, 100, "Invalid upload URL in instruction 1"},
        {QStringLiteral("https://upload.example/a part"), 0, 9, 100, "Invalid upload URL in instruction 1"},
        {QStringLiteral("not a url"), 0, 9, 100, "Invalid upload URL in instruction 1"},
    };
    for (const auto& c : cases) {
        const UploadInstruction instruction{c.url, c.first, c.last};
        if (const auto* size = std::get_if<std::int64_t>(&c.expected)) {
            // Index 1 of 3 shows up as "Chunk 2/3" in range messages, while URL messages print
            // "instruction 1".
            EXPECT_EQ(LinkedInPartUpload::readChunkSize(instruction, c.fileSize, 1, 3, false), *size);
            continue;
        }
        try {
            LinkedInPartUpload::readChunkSize(instruction, c.fileSize, 1, 3, false);
            ADD_FAILURE() << "accepted " << c.url.toStdString() << " " << c.first << "-" << c.last;
        } catch (const LinkedInError& error) {
            // Every rejection here is an uploadFailed error, with the message as its payload.
            EXPECT_EQ(error.errorCase(), LinkedInErrorCase::uploadFailed);
            EXPECT_EQ(error.payload(), text(std::get<const char*>(c.expected)));
        }
    }
}

TEST(LinkedInRules, PlainHttpUploadAddressesOnlyForALocalTestHost) {
    const std::pair<const char*, bool> cases[] = {
        {"http://127.0.0.1:9/part?sig=a%2Fb", true},
        {"http://localhost:9/part", false},
        {"http://10.0.0.1/part", false},
        {"https://www.example.com/part?x=1", true},
    };
    for (const auto& [url, accepted] : cases) {
        const auto address = LinkedInPartUpload::uploadAddress(text(url), true);
        EXPECT_EQ(address.has_value(), accepted) << url;
        if (address) {
            // Percent escapes and the query string are kept as given, so a signed upload address
            // is not altered.
            EXPECT_EQ(*address, QByteArray(url));  // sent exactly as given
        }
    }
}

TEST(LinkedInRules, ETagValuesAndPartIds) {
    const std::pair<const char*, const char*> etags[] = {
        {"\"abc\"", "abc"},  {"W/\"abc\"", "abc"},   {"W/\"\"", "W/\"\""}, {"\"\"", ""},
        {"  abc \n", "abc"}, {" \" abc \" ", "abc"}, {"\"", "\""},
    };
    for (const auto& [value, expected] : etags) {
        EXPECT_EQ(LinkedInPartUpload::normalizeETagValue(text(value)), text(expected)) << value;
    }
    const QString hex32 = QStringLiteral("0123456789abcdefABCDEF0123456789");
    const std::pair<QString, bool> ids[] = {
        {QStringLiteral("/ambry-anything at all"), true},
        {hex32, true},
        {hex32.left(31), false},
        {hex32 + QLatin1Char('0'), false},
        {hex32.left(31) + QLatin1Char('-'), false},
        {QStringLiteral("W/\"\""), false},
        {QString(), false},
    };
    for (const auto& [id, valid] : ids) {
        EXPECT_EQ(LinkedInPartUpload::isValidPartId(id), valid) << id.toStdString();
    }
}

TEST(LinkedInRules, PartIdIsTheFirstNonEmptyETagOfAnyCase) {
    HttpResponse response;
    // Header names are matched regardless of case. The first ETag normalises to empty and is
    // skipped, so the second one supplies "abc".
    response.headers = {{"Content-Type", "text/plain"}, {"ETAG", "\"\""}, {"etag", "W/\"abc\""}};
    EXPECT_EQ(LinkedInPartUpload::partId(response), QStringLiteral("abc"));
    response.headers = {{"ETag", "\"\""}};
    // When every ETag normalises to empty, there is no part id.
    EXPECT_EQ(LinkedInPartUpload::partId(response), std::nullopt);
}

TEST(LinkedInRules, RetryablePublishErrors) {
    const std::pair<const char*, bool> cases[] = {
        {"Failed to publish LinkedIn post: (422) Asset is Still Processing", true},
        {"Failed to publish LinkedIn post: (422) MEDIA_ASSET_WAITING_UPLOAD", true},
        {"(400) video not yet available", true},
        {"(400) waiting upload", true},
        {"(400) asset is processing", true},
        {"Failed to publish LinkedIn post: (403) still processing", false},
        {"(401) not yet available", false},
        {"(404) waiting upload", false},
        {"Failed to publish LinkedIn post: (500) ", false},
    };
    for (const auto& [message, retryable] : cases) {
        EXPECT_EQ(LinkedInUploadRun::isRetryablePublishError(text(message)), retryable) << message;
    }
}

TEST(LinkedInRules, PostRecordSummedUp) {
    const std::pair<const char*, PostPublishPoll> cases[] = {
        {R"({"id":"urn:li:share:1","lifecycleState":"PUBLISHED","publishedAt":5})",
         PostPublishPoll::published(QStringLiteral("urn:li:share:1"))},
        {R"({"id":"i","lifecycleState":"PUBLISHED"})", PostPublishPoll::pending(QStringLiteral("PUBLISHED"))},
        {R"({"id":"i","lifecycleState":"PUBLISHED","publishedAt":5,"lifecycleStateInfo":{"contentStatus":"PROCESSING"}})",
         PostPublishPoll::pending(QStringLiteral("PUBLISHED"))},
        {R"({"id":"i","lifecycleState":"PUBLISHED","publishedAt":5,"lifecycleStateInfo":{"contentStatus":"PENDING"}})",
         PostPublishPoll::pending(QStringLiteral("PUBLISHED"))},
        {R"({"id":"i","lifecycleState":"PUBLISHED","publishedAt":5,"lifecycleStateInfo":{"contentStatus":"DONE"}})",
         PostPublishPoll::published(QStringLiteral("i"))},
        {R"({"id":"i","lifecycleState":"PUBLISHED","publishedAt":null,"lifecycleStateInfo":{}})",
         PostPublishPoll::pending(QStringLiteral("PUBLISHED"))},
        {R"({"id":"i","lifecycleState":"PUBLISH_FAILED","publishedAt":5})", PostPublishPoll::failed()},
        {R"({"id":"i","lifecycleState":"PUBLISH_REQUESTED"})",
         PostPublishPoll::pending(QStringLiteral("PUBLISH_REQUESTED"))},
    };
    for (const auto& [body, expected] : cases) {
        EXPECT_EQ(PostPublishPoll::of(PostRecord::decode(body)), expected) << body;
    }
}

TEST(LinkedInRules, BudgetRunsOutOnlyPastItsEnd) {
    const QDateTime start = QDateTime::fromSecsSinceEpoch(1'000'000, QTimeZone::utc());
    LinkedInUploadBudget budget;
    // A default budget never runs out, however late the time asked about.
    EXPECT_EQ(budget.exceededMessage(start.addSecs(100'000)), std::nullopt);
    budget = LinkedInUploadBudget::startingAt(start, 300LL * 1024 * 1024);
    // The test pins 940 seconds for a 300 MiB file.
    EXPECT_DOUBLE_EQ(budget.seconds, 940.0);
    // Reaching the limit exactly is still within budget; one millisecond past it is over, so the
    // check is strictly later-than.
    EXPECT_EQ(budget.exceededMessage(start.addSecs(940)), std::nullopt);
    // The message gives the limit in whole minutes: 16 for 940 seconds.
    EXPECT_EQ(budget.exceededMessage(start.addMSecs(940'001)), QStringLiteral("Upload timed out after 16 minutes."));
}
