/*
 * Tests the YouTube browser sign-in end to end against a fake Google server. It checks the consent
 * address the backend opens, the loopback listener that takes the browser's callback, the code
 * exchange and the items stored in the keychain. ScriptedBrowser plays the user's browser: it
 * reads the redirect port and state from the consent address and, on another thread, calls the
 * listener over raw sockets with the stray requests first, then the right state and code. Further
 * tests cover a repeated sign-in replacing the first, setups that fail before any browser opens,
 * and how each token answer changes the stored items.
 */
#include "backends/frame/backend_frame.h"
#include "backends/loopback/loopback_listener.h"
#include "backends/oauth/pkce_pair.h"
#include "core/errors/youtube_error.h"
#include "fakes/eventually.h"
#include "youtube_fixture.h"

#include <QUrlQuery>

#include <future>

using namespace vellomar;
using namespace vellomar::testing;
using namespace std::chrono_literals;

namespace {

// One browser request to the listener; the whole reply.
QByteArray callback(int port, const QByteArray& target) {
    // A raw POSIX socket sends exactly these HTTP bytes, and the 10-second receive timeout keeps a
    // stalled listener from hanging the test.
    const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const timeval limit{10, 0};
    ::setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    QByteArray reply;
    // If the connection is refused the reply stays empty, which the repeated-sign-in test uses to
    // detect a closed listener.
    if (::connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
        const QByteArray request =
            "GET " + target + " HTTP/1.1\r\nHost: localhost:" + QByteArray::number(port) + "\r\n\r\n";
        ::send(socket, request.constData(), request.size(), MSG_NOSIGNAL);
        char buffer[4096];
        ssize_t got = 0;
        // Reads until the listener closes the connection, an error occurs or the timeout expires.
        while ((got = ::recv(socket, buffer, sizeof buffer, 0)) > 0) {
            reply.append(buffer, got);
        }
    }
    ::close(socket);
    return reply;
}

QString queryValue(const QUrl& url, const char* name) {
    return QUrlQuery(url).queryItemValue(QString::fromLatin1(name), QUrl::FullyDecoded);
}

// Plays the user's browser: reads the consent address and calls the listener
// back, first with the strays given, then with the right state and the code.
struct ScriptedBrowser {
    // The code is percent-encoded as a browser would send it; the exchange must carry it decoded
    // as "4/0Ab".
    QByteArray code = "4%2F0Ab";
    QList<QByteArray> strays;
    QList<QUrl> opened;
    // Set by the opener; it yields the listener's replies in the order sent, strays first.
    std::future<QList<QByteArray>> replies;

    UrlOpener opener() {
        return [this](const QUrl& url) {
            opened.append(url);
            // Port and state come from the opened address itself, so the callbacks reach whichever
            // listener this sign-in started.
            const int port = QUrl(queryValue(url, "redirect_uri")).port();
            const QByteArray state = queryValue(url, "state").toUtf8();
            // The callbacks run on another thread, and the test collects them through
            // replies.get().
            replies = std::async(std::launch::async, [this, port, state] {
                QList<QByteArray> all;
                for (const QByteArray& stray : strays) {
                    all.append(callback(port, stray));
                }
                all.append(callback(port, "/?state=" + state + "&code=" + code + "&scope=x"));
                return all;
            });
            // Reports the address as opened.
            return true;
        };
    }
};

using YouTubeSignIn = YouTubeFixture;

}  // namespace

TEST_F(YouTubeSignIn, BrowserRoundTripStoresTheGrantAMinuteBeforeItsExpiry) {
    google.reply(
        "POST", "/token",
        FakeReply::json(R"({"access_token":"ya29.fresh","refresh_token":"1//refresh","expires_in":3600,"scope":"x"})"));
    ScriptedBrowser browser;
    // Both strays must be answered with 400 without ending the sign-in, because the correct
    // callback after them still succeeds.
    browser.strays = {"/?state=forged&code=evil", "/favicon.ico"};
    auto backend = makeBackend(browser.opener());
    backend->startAuth();

    ASSERT_EQ(browser.opened.size(), 1);
    const QList<QByteArray> replies = browser.replies.get();
    EXPECT_TRUE(replies[0].startsWith("HTTP/1.1 400 Bad Request")) << "a callback with a forged state is refused";
    EXPECT_TRUE(replies[1].startsWith("HTTP/1.1 400 Bad Request"));
    EXPECT_TRUE(replies[2].startsWith("HTTP/1.1 200 OK")) << replies[2].toStdString();
    // The 200 reply can arrive before the keychain write, so the test waits for the refresh token
    // to appear.
    ASSERT_TRUE(eventually([&] { return keychain.load(KeychainKey::ytRefreshToken).has_value(); }));

    // The consent address.
    const QUrl consent = browser.opened.first();
    EXPECT_EQ(consent.toString(QUrl::RemoveQuery), QString::fromLatin1(google.base() + "/o/oauth2/auth"));
    EXPECT_FALSE(consent.query(QUrl::FullyEncoded).contains(u'+')) << "spaces go as %20";
    const QList<QPair<QString, QString>> items = QUrlQuery(consent).queryItems(QUrl::FullyDecoded);
    QStringList names;
    for (const auto& item : items) {
        names.append(item.first);
    }
    // The parameters must appear in exactly this order, not merely be present.
    EXPECT_EQ(names, QStringList({"client_id", "redirect_uri", "scope", "response_type", "access_type", "prompt",
                                  "state", "code_challenge", "code_challenge_method"}));
    const QString redirect = queryValue(consent, "redirect_uri");
    EXPECT_TRUE(redirect.startsWith(QLatin1String("http://localhost:")));
    EXPECT_NE(QUrl(redirect).port(), 0);
    EXPECT_EQ(queryValue(consent, "client_id"), QString::fromLatin1(clientId));
    EXPECT_EQ(queryValue(consent, "scope"), QStringLiteral("https://www.googleapis.com/auth/youtube.upload "
                                                           "https://www.googleapis.com/auth/youtube"));
    EXPECT_EQ(queryValue(consent, "response_type"), QStringLiteral("code"));
    EXPECT_EQ(queryValue(consent, "access_type"), QStringLiteral("offline"));
    EXPECT_EQ(queryValue(consent, "prompt"), QStringLiteral("consent"));
    EXPECT_GE(queryValue(consent, "state").size(), 43) << "256 random bits";
    EXPECT_EQ(queryValue(consent, "code_challenge_method"), QStringLiteral("S256"));

    // The exchange: the code, the same redirect address, and the verifier behind the challenge.
    const auto exchanges = google.requests("POST", "/token");
    // There must be exactly one exchange, sent as a form body.
    ASSERT_EQ(exchanges.size(), 1U);
    EXPECT_EQ(exchanges[0].header("Content-Type"), "application/x-www-form-urlencoded");
    const QUrlQuery form(QString::fromStdString(exchanges[0].body));
    QStringList fields;
    for (const auto& item : form.queryItems()) {
        fields.append(item.first);
    }
    // The form fields are checked in order too.
    EXPECT_EQ(fields,
              QStringList({"code", "client_id", "client_secret", "redirect_uri", "grant_type", "code_verifier"}));
    EXPECT_EQ(form.queryItemValue("code", QUrl::FullyDecoded), QStringLiteral("4/0Ab"));
    EXPECT_EQ(form.queryItemValue("client_secret", QUrl::FullyDecoded), QString::fromLatin1(clientSecret));
    // The exchange must repeat the consent request's redirect address character for character.
    EXPECT_EQ(form.queryItemValue("redirect_uri", QUrl::FullyDecoded), redirect);
    EXPECT_EQ(form.queryItemValue("grant_type"), QStringLiteral("authorization_code"));
    const QString verifier = form.queryItemValue("code_verifier", QUrl::FullyDecoded);
    EXPECT_GE(verifier.size(), 43);
    // The verifier sent in the exchange must hash to the challenge in the consent address, which
    // ties the two requests together.
    EXPECT_EQ(PkcePair::challengeFor(verifier), queryValue(consent, "code_challenge"));

    EXPECT_EQ(item(KeychainKey::ytAccessToken), QStringLiteral("ya29.fresh"));
    EXPECT_EQ(item(KeychainKey::ytRefreshToken), QStringLiteral("1//refresh"));
    // expires_in 3600 minus the one-minute margin puts the stored expiry 3540 seconds after the
    // fixture clock's start.
    EXPECT_EQ(item(KeychainKey::ytTokenExpiry), QStringLiteral("2026-12-13T05:50:15Z"));
    EXPECT_TRUE(backend->isConfigured());
    // isConfigured found the fresh expiry still later than now, so no second /token call was made.
    EXPECT_EQ(google.requests("POST", "/token").size(), 1U) << "a valid token needs no renewal";
}

TEST_F(YouTubeSignIn, ANewSignInEndsTheOldOneAndBringsItsOwnListenerStateAndVerifier) {
    // This answer carries no refresh token, so the test waits on the access token instead.
    google.reply("POST", "/token", FakeReply::json(R"({"access_token":"ya29.second","expires_in":3600})"));
    QList<QUrl> opened;
    auto backend = makeBackend([&](const QUrl& url) {
        opened.append(url);
        return true;
    });
    backend->startAuth();
    // The second call must close the first listener and start over with a new port, state and PKCE
    // pair.
    backend->startAuth();
    ASSERT_EQ(opened.size(), 2);
    const int firstPort = QUrl(queryValue(opened[0], "redirect_uri")).port();
    const int secondPort = QUrl(queryValue(opened[1], "redirect_uri")).port();
    EXPECT_NE(firstPort, secondPort);
    EXPECT_NE(queryValue(opened[0], "state"), queryValue(opened[1], "state"));
    EXPECT_NE(queryValue(opened[0], "code_challenge"), queryValue(opened[1], "code_challenge"));
    // An empty reply means the connection to the first port failed; eventually retries while the
    // close takes effect.
    EXPECT_TRUE(eventually([&] { return callback(firstPort, "/?state=x&code=y").isEmpty(); }))
        << "the first listener is closed";

    const QByteArray state = queryValue(opened[1], "state").toUtf8();
    EXPECT_TRUE(callback(secondPort, "/?state=" + state + "&code=c2").startsWith("HTTP/1.1 200 OK"));
    ASSERT_TRUE(eventually([&] { return keychain.load(KeychainKey::ytAccessToken).has_value(); }));
    const QUrlQuery form(QString::fromStdString(google.requests("POST", "/token").at(0).body));
    // Only the second flow exchanged a code, and it used the second listener's address.
    EXPECT_EQ(QUrl(form.queryItemValue("redirect_uri", QUrl::FullyDecoded)).port(), secondPort);
}

TEST_F(YouTubeSignIn, NoClientOrNoListenerFailsAtOnceWithoutABrowser) {
    const QString noClient = QStringLiteral(
        "YouTube sign-in is not set up in this installation \u2014 the Google client id and secret are missing from "
        "the deployment settings.");
    // A port already taken, for a listener that cannot open.
    LoopbackListener taken(LoopbackConfig::youTube());
    const std::tuple<const char*, std::function<void()>, QString> cases[] = {
        {"no client id", [&] { settings.googleClientId.clear(); }, noClient},
        {"no client secret", [&] { settings.googleClientSecret.clear(); }, noClient},
        {"listener cannot open", [&] { options.loopback.port = taken.port(); },
         QStringLiteral("Could not start local OAuth server.")},
    };
    // Each case breaks one thing and checks the failure, then restores settings and options so the
    // next case starts from the complete setup.
    for (const auto& [name, breakIt, sentence] : cases) {
        SCOPED_TRACE(name);
        const DeploymentSettings complete = settings;
        const YouTubeBackendOptions usual = options;
        breakIt();
        int opened = 0;
        // Counts openings and reports success; startAuth must throw before it is ever called.
        auto backend = makeBackend([&](const QUrl&) { return ++opened > 0; });
        try {
            backend->startAuth();
            // Reached only if startAuth returned without throwing.
            ADD_FAILURE() << "expected a failure";
        } catch (const YouTubeError& error) {
            EXPECT_EQ(error.errorDescription().value_or(QString()), sentence);
        }
        EXPECT_EQ(opened, 0);
        settings = complete;
        options = usual;
    }
}

TEST_F(YouTubeSignIn, ExchangeAnswersDecideWhatIsStored) {
    const char* refused = "YouTube authentication failed. Please reconnect in Settings.";
    // Each row gives the earlier refresh token to seed, an optional store write failure, a
    // fragment the error text must contain (or none), and the three items expected afterwards.
    struct Case {
        const char* name;
        FakeReply reply;
        const char* earlierRefresh;
        std::optional<int> failAddsWith;
        const char* failure;  // a part of the error's text; nullptr: none
        QString access, refresh, expiry;
    };
    // With the 60-second margin, expires_in 3600 stores an expiry 3540 seconds past the fixture
    // start, and expires_in 60 stores the start itself. A string lifetime, a missing access token,
    // a malformed body or a refused write stores nothing, and a refused exchange keeps only the
    // earlier refresh token.
    const Case cases[] = {
        {"refused", FakeReply::error(400), "1//earlier", {}, refused, "(none)", "1//earlier", "(none)"},
        {"no refresh token keeps the earlier one",
         FakeReply::json(R"({"access_token":"ya29.a","expires_in":3600})"),
         "1//earlier",
         {},
         nullptr,
         "ya29.a",
         "1//earlier",
         "2026-12-13T05:50:15Z"},
        {"no refresh token and none before",
         FakeReply::json(R"({"access_token":"ya29.a","expires_in":60})"),
         nullptr,
         {},
         nullptr,
         "ya29.a",
         "(none)",
         "2026-12-13T04:51:15Z"},
        {"lifetime as text",
         FakeReply::json(R"({"access_token":"ya29.a","expires_in":"3600"})"),
         nullptr,
         {},
         "\"expires_in\"",
         "(none)",
         "(none)",
         "(none)"},
        {"no access token",
         FakeReply::json(R"({"refresh_token":"1//new","expires_in":3600})"),
         nullptr,
         {},
         "\"access_token\"",
         "(none)",
         "(none)",
         "(none)"},
        {"malformed", FakeReply::malformedJson(), nullptr, {}, "not a JSON object", "(none)", "(none)", "(none)"},
        {"keychain refuses", FakeReply::json(R"({"access_token":"ya29.a","expires_in":3600})"), nullptr, -61,
         "Keychain write failed (OSStatus -61)", "(none)", "(none)", "(none)"},
    };
    const QString code = QStringLiteral("4/0Ab-secret-code");
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // Every row starts from an empty keychain.
        keychain.removeAll(allKeychainKeys());
        if (test.earlierRefresh != nullptr) {
            keychain.save(QString::fromLatin1(test.earlierRefresh), KeychainKey::ytRefreshToken);
        }
        // A set value makes the store refuse writes with that status for this row.
        store->failAddsWith(test.failAddsWith);
        google.reply("POST", "/token", test.reply);

        // The exchange as a sign-in task runs it, with a way to see how it ended.
        YouTubeTokenKeeper keeper(keychain, settings, HttpClient(), waits(), 60s);
        BackendFrame frame(BackendProfile::of(Platform::youtube), waits());
        std::promise<std::optional<QString>> ended;
        auto failure = ended.get_future();
        const YouTubeConsentRequest consent = YouTubeConsentRequest::fresh(4321);
        // The exchange runs as a sign-in task of a YouTube frame. The promise records success or
        // the exception text, so the test thread can block on failure.get().
        frame.startSignIn([&](const TaskContext& task) {
            try {
                keeper.exchangeCode(code, consent, task);
                ended.set_value(std::nullopt);
            } catch (const std::exception& error) {
                ended.set_value(QString::fromUtf8(error.what()));
            }
        });
        const std::optional<QString> text = failure.get();
        // Cleared once the task has ended, so only the exchange itself sees failing writes.
        store->failAddsWith(std::nullopt);

        if (test.failure == nullptr) {
            EXPECT_EQ(text, std::nullopt);
        } else {
            ASSERT_TRUE(text.has_value());
            EXPECT_TRUE(text->contains(QString::fromUtf8(test.failure))) << text->toStdString();
            // The error text must never echo the authorization code, the client secret or the
            // access token.
            for (const QString& secret : {code, QString::fromLatin1(clientSecret), QStringLiteral("ya29.a")}) {
                EXPECT_FALSE(text->contains(secret));
            }
        }
        EXPECT_EQ(item(KeychainKey::ytAccessToken), test.access);
        EXPECT_EQ(item(KeychainKey::ytRefreshToken), test.refresh);
        EXPECT_EQ(item(KeychainKey::ytTokenExpiry), test.expiry);
    }
}
