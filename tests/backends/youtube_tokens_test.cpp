/*
 * Tests how the YouTube backend keeps its access token fresh, moving the fixture clock by hand
 * against a fake /token endpoint. isConfigured is the probe: it uses a stored token while its
 * expiry is later than now, and otherwise sends a refresh and stores the renewed token and expiry.
 * Further tests cover which stored expiry texts count as usable, what an upload reports when no
 * grant can be used, and that concurrent callers who find the token expired share a single
 * refresh.
 */
#include "youtube_fixture.h"
#include "backends/oauth/token_expiry.h"
#include "fakes/eventually.h"

#include <future>
#include <mutex>
#include <set>
#include <thread>

using namespace vellomar;
using namespace vellomar::testing;
using namespace std::chrono_literals;

namespace {

// A renewal answer with a one-hour lifetime and no refresh token.
const char renewed[] = R"({"access_token":"ya29.renewed","expires_in":3600})";

using YouTubeTokens = YouTubeFixture;

}  // namespace

TEST_F(YouTubeTokens, TheStoredTokenServesUntilItsExpiryThenOneRefreshReplacesIt) {
    google.reply("POST", "/token", FakeReply::json(renewed));
    // 3540 seconds is what a fresh one-hour grant keeps after the one-minute margin.
    storeTokens("ya29.old", "1//refresh", 3540s);
    auto backend = makeBackend();

    EXPECT_TRUE(backend->isConfigured());
    EXPECT_TRUE(google.requests().empty());

    advance(3540s);  // the stored expiry is now, no longer later than now
    EXPECT_TRUE(backend->isConfigured());
    const auto refreshes = google.requests("POST", "/token");
    ASSERT_EQ(refreshes.size(), 1U);
    // The body's field order is fixed, and the slashes in the refresh token go percent-encoded.
    EXPECT_EQ(refreshes[0].body,
              "refresh_token=1%2F%2Frefresh&client_id=" + QUrl::toPercentEncoding(clientId).toStdString() +
                  "&client_secret=" + std::string(clientSecret) + "&grant_type=refresh_token");
    EXPECT_EQ(item(KeychainKey::ytAccessToken), QStringLiteral("ya29.renewed"));
    // The renewed one-hour lifetime less the margin again gives now plus 3540 seconds.
    EXPECT_EQ(item(KeychainKey::ytTokenExpiry), TokenExpiry::text(now().addSecs(3540)));
    EXPECT_EQ(item(KeychainKey::ytRefreshToken), QStringLiteral("1//refresh")) << "a refresh never touches it";
    EXPECT_TRUE(backend->isConfigured());
    // The renewed token is valid, so the later isConfigured sent nothing more.
    EXPECT_EQ(google.requests().size(), 1U);
}

TEST_F(YouTubeTokens, AnExpiryThatIsMissingUnreadableOrNotLaterLeadsToARefresh) {
    // The three texts one hour ahead use formats that count like a missing or unreadable expiry,
    // and the last equals the current time; each must cause a refresh.
    const std::optional<QString> expiries[] = {
        std::nullopt,
        QStringLiteral("tomorrow"),
        QStringLiteral("2026-12-13T05:51:15.000Z"),
        QStringLiteral("2026-12-13T05:51:15"),
        QStringLiteral("2026-12-13 05:51:15Z"),
        QStringLiteral("2026-12-13T04:51:15Z"),  // exactly now
    };
    google.reply("POST", "/token", FakeReply::json(renewed));
    auto backend = makeBackend();
    // One backend serves every row, and each row rewrites all three items, so the previous row's
    // renewed expiry does not carry over.
    for (const auto& expiry : expiries) {
        SCOPED_TRACE(expiry.value_or(QStringLiteral("(none)")).toStdString());
        google.clearRequests();
        keychain.save(QStringLiteral("ya29.old"), KeychainKey::ytAccessToken);
        keychain.save(QStringLiteral("1//refresh"), KeychainKey::ytRefreshToken);
        keychain.save(expiry.value_or(QString()), KeychainKey::ytTokenExpiry);
        EXPECT_TRUE(backend->isConfigured());
        EXPECT_EQ(google.requests("POST", "/token").size(), 1U);
    }
    // A zone offset is an internet date and time too.
    google.clearRequests();
    // 06:51:15 at +01:00 is 05:51:15 UTC, an hour after the fixture start, so it stays later than
    // now with the clock moved 10 seconds back.
    keychain.save(QStringLiteral("2026-12-13T06:51:15+01:00"), KeychainKey::ytTokenExpiry);
    advance(-10s);
    EXPECT_TRUE(backend->isConfigured());
    EXPECT_TRUE(google.requests().empty());
}

TEST_F(YouTubeTokens, WithoutAUsableGrantYouTubeIsNotConnectedAndAnUploadSaysWhy) {
    const QString notAuthenticated = QStringLiteral("Not authenticated with YouTube. Re-authenticate in Settings.");
    struct Case {
        const char* name;
        const char* refreshToken;
        bool clientConfigured;
        FakeReply answer;
        QString message;
        std::size_t requests;
    };
    // Only the revoked grant and the undecodable answer reach the token endpoint; a missing
    // refresh token or a missing client is judged without a request, and only the undecodable
    // answer gets its own upload message.
    const Case cases[] = {
        {"grant revoked", "1//refresh", true, FakeReply::json(R"({"error":"invalid_grant"})", 400), notAuthenticated,
         1},
        {"no refresh token", nullptr, true, FakeReply::json(renewed), notAuthenticated, 0},
        {"no Google client", "1//refresh", false, FakeReply::json(renewed),
         QStringLiteral("YouTube sign-in is not set up in this installation \u2014 the Google client id and secret "
                        "are missing from the deployment settings."),
         0},
        {"renewal not decodable", "1//refresh", true, FakeReply::malformedJson(),
         QStringLiteral("Upload failed. Check your YouTube authentication in Settings."), 1},
    };
    const QString video = QUrl::fromLocalFile(videoFile(1024)).toString();
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        keychain.removeAll(allKeychainKeys());
        // The access token expired a second ago, so every row needs a refresh.
        storeTokens("ya29.expired", test.refreshToken, -1s);
        google.clearRequests();
        google.reply("POST", "/token", test.answer);
        if (!test.clientConfigured) {
            // Clearing only the secret already counts as no client; it is restored at the end of
            // the row.
            settings.googleClientSecret.clear();
        }
        auto backend = makeBackend();

        EXPECT_FALSE(backend->isConfigured());
        EXPECT_EQ(google.requests().size(), test.requests);
        backend->upload(QUrl(video), UploadMetadata());
        // The upload fails on its own thread, and finalRecord waits for the terminal record.
        const BackendProgress record = finalRecord(*backend);
        EXPECT_EQ(record.status, QStringLiteral("error"));
        EXPECT_EQ(record.message, test.message);
        // The refresh token must not leak into the raw error.
        EXPECT_FALSE(record.rawError.value_or(QString()).contains(QLatin1String("1//refresh")));
        // No video request is made when the token cannot be used.
        EXPECT_TRUE(google.requests("POST", "/upload/youtube/v3/videos").empty());
        EXPECT_EQ(item(KeychainKey::ytAccessToken), QStringLiteral("ya29.expired")) << "the stored items stay";
        settings.googleClientSecret = QString::fromLatin1(clientSecret);
    }
}

TEST_F(YouTubeTokens, CallersThatFindTheTokenExpiredTogetherShareOneRefresh) {
    std::promise<void> answer;
    // The /token handler blocks until the promise is fulfilled, which keeps the refresh in flight.
    google.on("POST", "/token", [held = answer.get_future().share()](const RecordedRequest&) {
        held.wait();
        return FakeReply::json(renewed);
    });
    storeTokens("ya29.old", "1//refresh", -1s);
    // Each caller reads the clock when it judges the stored expiry.
    const std::thread::id testThread = std::this_thread::get_id();
    std::mutex readersMutex;
    std::set<std::thread::id> clockReaders;
    // Records every non-test thread that reads the clock, one per caller judging the stored
    // expiry.
    const CancellableWait countingWaits([](std::chrono::milliseconds, std::stop_token) {},
                                        [&] {
                                            if (std::this_thread::get_id() != testThread) {
                                                std::lock_guard lock(readersMutex);
                                                clockReaders.insert(std::this_thread::get_id());
                                            }
                                            return now();
                                        });
    const auto backend =
        std::make_unique<NativeYouTubeBackend>(keychain, countingWaits, settings, UrlOpener(), options);

    std::vector<std::future<bool>> callers;
    for (int i = 0; i < 3; ++i) {
        callers.push_back(std::async(std::launch::async, [&] { return backend->isConfigured(); }));
    }
    // Waits until the first caller's refresh has reached the server.
    EXPECT_TRUE(google.waitForRequests(1, 10s));
    // The answer is held until every caller has found the token expired, so the
    // others reach the renewal in flight.
    EXPECT_TRUE(eventually([&] {
        std::lock_guard lock(readersMutex);
        return clockReaders.size() == callers.size();
    }));
    answer.set_value();
    for (auto& caller : callers) {
        EXPECT_TRUE(caller.get());
    }
    // Three callers, one request: the others joined the refresh already in flight.
    EXPECT_EQ(google.requests("POST", "/token").size(), 1U);
    EXPECT_EQ(item(KeychainKey::ytAccessToken), QStringLiteral("ya29.renewed"));
}
