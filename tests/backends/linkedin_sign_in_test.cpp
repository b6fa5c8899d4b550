/*
 * Drives the LinkedIn sign-in of the backend against the fixture's fake server and keychain. A
 * ScriptedBrowser gets each consent URL from the backend's opener and, on its own thread, calls
 * the backend's loopback listener with a code. The backend then exchanges the code at the token
 * route, looks the member up at the userinfo route and stores tokens and member in the keychain.
 * SetUp installs successful replies that single cases override, and signIn() starts a flow, waits
 * for its outcome and checks that outcome, error text and stored member agree. Further tests cover
 * time-outs, a superseded sign-in, disconnects, failures to start, and token refresh when
 * configuration is checked.
 */
#include "backends/linkedin_fixture.h"
#include "core/errors/linkedin_error.h"

#include <QRegularExpression>
#include <QUrlQuery>

#include <gmock/gmock.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <atomic>
#include <mutex>
#include <vector>

using namespace vellomar;
using namespace vellomar::testing;
using namespace std::chrono_literals;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

const std::string tokenPath = "/oauth/v2/accessToken";
const std::string userInfoPath = "/v2/userinfo";
// The four keychain items a connected member occupies; forgetMember removes them all and the
// disconnect test expects each one to be absent.
const QList<KeychainKey> linkedInKeys = {KeychainKey::liAccessToken, KeychainKey::liRefreshToken,
                                         KeychainKey::liTokenExpiry, KeychainKey::liPersonId};

// A browser that follows the consent page's redirect with a code, as LinkedIn would.
class ScriptedBrowser {
public:
    // When false, the opener still records the URL but starts no callback thread, so the sign-in
    // can only end by its wait running out, a new sign-in or a disconnect.
    bool answers = true;
    bool strayFirst = false;  // a callback with a wrong state before the real one

    // The opener captures this, so the browser must outlive any backend that holds it; TearDown
    // resets the backend before the fixture's members, this browser among them, are destroyed. The
    // opener reports success whether or not a callback follows.
    UrlOpener opener() {
        return [this](const QUrl& url) {
            std::lock_guard lock(mutex_);
            opened_.push_back(url);
            if (answers) {
                threads_.emplace_back([this, url] { follow(url); });
            }
            return true;
        };
    }

    // Returns a copy under the lock, because follow threads may still be appending while a test
    // reads.
    std::vector<QUrl> opened() const {
        std::lock_guard lock(mutex_);
        return opened_;
    }
    std::vector<int> statuses() const {
        std::lock_guard lock(mutex_);
        return statuses_;
    }

private:
    void follow(const QUrl& consent) {
        const QUrlQuery query(consent);
        const QUrl redirect(query.queryItemValue(QStringLiteral("redirect_uri"), QUrl::FullyDecoded));
        const std::string state = query.queryItemValue(QStringLiteral("state")).toStdString();
        httplib::Client client("127.0.0.1", redirect.port());
        const std::string path = redirect.path().toStdString();
        if (strayFirst) {
            record(client.Get(path + "?code=stray&state=wrong"));
        }
        record(client.Get(path + "?code=the-code&state=" + state));
    }
    // A request that got no response at all is recorded as -1, so it can never be mistaken for an
    // HTTP status.
    void record(const httplib::Result& result) {
        std::lock_guard lock(mutex_);
        statuses_.push_back(result ? result->status : -1);
    }

    mutable std::mutex mutex_;
    std::vector<QUrl> opened_;
    std::vector<int> statuses_;
    std::vector<std::jthread> threads_;  // declared last: joined first
};

// The default extra adds refresh token RT-1 with a one-year lifetime; any other extra replaces
// everything after access_token and expires_in 3600.
FakeReply tokens(const std::string& extra = ",\"refresh_token\":\"RT-1\",\"refresh_token_expires_in\":31536000") {
    return FakeReply::json("{\"access_token\":\"AT-1\",\"expires_in\":3600" + extra + "}");
}

class LinkedInSignInTest : public LinkedInBackendTest {
protected:
    // Every case starts from a working exchange and lookup; cases that test a failure replace one
    // of these replies.
    void SetUp() override {
        fake.reply("POST", tokenPath, tokens());
        fake.reply("GET", userInfoPath, FakeReply::json("{\"sub\":\"abc\"}"));
    }
    // Ends the backend's listener and tasks while the fake server, keychain and browser still
    // exist.
    void TearDown() override { backend.reset(); }

    void forgetMember() { keychain.removeAll(linkedInKeys); }

    // Starts a sign-in and waits for it to store the member or to fail.
    std::optional<QString> signIn() {
        backend->startAuth();
        // Blocks until the outcome leaves waiting, so everything checked below comes from a
        // finished run.
        EXPECT_TRUE(eventually([&] { return backend->signInOutcome().state != SignInOutcome::State::waiting; }));
        const std::optional<QString> error = backend->lastAuthError();
        // The outcome tells the same story as the member id and the error text.
        EXPECT_EQ(backend->signInOutcome(), error ? SignInOutcome::failedWith(*error) : SignInOutcome::storedOne());
        // A member id is stored exactly when the sign-in reports no error.
        EXPECT_EQ(keychain.load(KeychainKey::liPersonId).has_value(), !error.has_value());
        return error;
    }

    ScriptedBrowser browser;
};

TEST_F(LinkedInSignInTest, ConnectsTheMemberThroughTheBrowser) {
    // Set before makeBackend, so the first callback this backend receives carries the wrong state.
    browser.strayFirst = true;
    makeBackend(browser.opener());

    EXPECT_EQ(signIn(), std::nullopt);

    ASSERT_EQ(browser.opened().size(), 1u);
    const QUrl consent = browser.opened()[0];
    // The consent page is the fake server's base plus the authorization path, with the query
    // stripped off for this comparison.
    EXPECT_EQ(consent.toString(QUrl::RemoveQuery),
              QString::fromLatin1(fake.base()) + QStringLiteral("/oauth/v2/authorization"));
    const QUrlQuery query(consent);
    QStringList names;
    for (const auto& item : query.queryItems()) {
        names.append(item.first);
    }
    // The order of the query items is checked as well as their names.
    EXPECT_EQ(names, (QStringList{QStringLiteral("response_type"), QStringLiteral("client_id"),
                                  QStringLiteral("redirect_uri"), QStringLiteral("state"), QStringLiteral("scope")}));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("response_type")), QStringLiteral("code"));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("client_id")), QStringLiteral("client-id-77"));
    const QString redirect = query.queryItemValue(QStringLiteral("redirect_uri"), QUrl::FullyDecoded);
    // The listener's address must be localhost with a non-zero port and the /callback path.
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^http://localhost:[1-9][0-9]*/callback$")).match(redirect).hasMatch())
        << redirect.toStdString();
    const QString state = query.queryItemValue(QStringLiteral("state"));
    // The state must look like an upper-case hex UUID, 8-4-4-4-12 characters.
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}$")).match(state).hasMatch());
    // The scopes are joined by spaces, which appear as %20 in the encoded consent URL.
    EXPECT_THAT(consent.toEncoded().toStdString(), HasSubstr("&scope=w_member_social%20openid%20profile"));
    // The stray callback with another state was refused; the real one was answered.
    EXPECT_EQ(browser.statuses(), (std::vector<int>{400, 200}));

    const auto exchange = fake.requests("POST", tokenPath);
    ASSERT_EQ(exchange.size(), 1u);
    EXPECT_EQ(exchange[0].header("Content-Type"), "application/x-www-form-urlencoded");
    // The exchange must send back the same redirect_uri the consent page carried, percent-encoded,
    // followed by the fixture's client id and secret.
    EXPECT_EQ(exchange[0].body, "grant_type=authorization_code&code=the-code&redirect_uri=" +
                                    QUrl::toPercentEncoding(redirect).toStdString() +
                                    "&client_id=client-id-77&client_secret=WPL_AP1.client-secret");
    EXPECT_EQ(fake.requests("GET", userInfoPath).at(0).header("Authorization"), "Bearer AT-1");
    EXPECT_EQ(keychain.load(KeychainKey::liAccessToken), QStringLiteral("AT-1"));
    EXPECT_EQ(keychain.load(KeychainKey::liRefreshToken), QStringLiteral("RT-1"));
    // With the fixture's clock, expires_in 3600 is stored as 00:59:00; the refresh test's 7200
    // gives 01:59:00, so the stored time moves one for one with expires_in.
    EXPECT_EQ(keychain.load(KeychainKey::liTokenExpiry), QStringLiteral("2026-01-01T00:59:00Z"));
    EXPECT_EQ(keychain.load(KeychainKey::liPersonId), QStringLiteral("urn:li:person:abc"));
    EXPECT_TRUE(backend->isConfigured());

    // After the member is forgotten, a second sign-in opens a new consent page whose state differs
    // from the first.
    forgetMember();
    EXPECT_EQ(signIn(), std::nullopt);
    ASSERT_EQ(browser.opened().size(), 2u);
    EXPECT_NE(QUrlQuery(browser.opened()[1]).queryItemValue(QStringLiteral("state")), state);
}

TEST_F(LinkedInSignInTest, FailuresEndTheSignInWithTheirText) {
    makeBackend(browser.opener());
    // Cases: a refused exchange; a token that expires at once with no refresh token; a non-numeric
    // refresh lifetime; an expires_in at the int64 maximum; a lookup without "sub". Only the
    // second and last get as far as storing tokens.
    const struct {
        FakeReply token;
        FakeReply userInfo;
        const char* error;  // the whole text, or a part of a decoding failure's text
        bool tokensStored;
    } cases[] = {
        {FakeReply::error(400), FakeReply::json("{\"sub\":\"abc\"}"),
         "Not authenticated with LinkedIn. Re-authenticate in Settings.", false},
        // Expires at once, and there is no refresh token to renew it for the lookup.
        {FakeReply::json(R"({"access_token":"AT-1","expires_in":60})"), FakeReply::json("{\"sub\":\"abc\"}"),
         "Not authenticated with LinkedIn. Re-authenticate in Settings.", true},
        {tokens(",\"refresh_token_expires_in\":\"soon\""), FakeReply::json("{\"sub\":\"abc\"}"),
         "refresh_token_expires_in", false},
        {FakeReply::json(R"({"access_token":"AT-1","expires_in":9223372036854775807})"),
         FakeReply::json("{\"sub\":\"abc\"}"), "expires_in", false},
        {tokens(), FakeReply::json("{\"message\":\"Invalid access token\"}", 401), "\"sub\"", true},
    };
    for (const auto& c : cases) {
        // Each case starts with no member, so the checks of person id and isConfigured reflect
        // this case alone.
        forgetMember();
        fake.reply("POST", tokenPath, c.token);
        fake.reply("GET", userInfoPath, c.userInfo);

        const std::optional<QString> error = signIn();

        ASSERT_TRUE(error.has_value()) << c.error;
        EXPECT_THAT(error->toStdString(), HasSubstr(c.error));
        // No error text may carry the code, the client secret or either token.
        for (const char* secret : {"the-code", "client-secret", "AT-1", "RT-1"}) {
            EXPECT_THAT(error->toStdString(), Not(HasSubstr(secret)));
        }
        EXPECT_EQ(keychain.load(KeychainKey::liAccessToken).has_value(), c.tokensStored) << c.error;
        EXPECT_FALSE(keychain.load(KeychainKey::liPersonId).has_value());
        EXPECT_FALSE(backend->isConfigured());
    }
}

TEST_F(LinkedInSignInTest, AWaitThatRunsOutIsReported) {
    browser.answers = false;
    // No callback comes, and the listener waits only 50 ms before giving up.
    makeBackend(browser.opener(), linkedInListenerForTests(50ms));
    EXPECT_EQ(signIn(), QStringLiteral("Authentication timed out. Complete sign-in in the browser and try again."));
    // The sign-in ended before any exchange or lookup reached the fake server.
    EXPECT_TRUE(fake.requests().empty());
}

TEST_F(LinkedInSignInTest, OnlyTheCurrentSignInReportsAFailure) {
    browser.answers = false;
    makeBackend(browser.opener());
    // This first sign-in gets no callback and is still waiting when signIn() starts the second.
    backend->startAuth();
    // The first sign-in is cancelled by the second, which must not read its failure.
    browser.answers = true;
    EXPECT_EQ(signIn(), std::nullopt);
    EXPECT_EQ(keychain.load(KeychainKey::liPersonId), QStringLiteral("urn:li:person:abc"));
    // Two consent pages were opened, but only the second sign-in exchanged a code.
    EXPECT_EQ(browser.opened().size(), 2u);
    EXPECT_EQ(fake.requests("POST", tokenPath).size(), 1u);
}

TEST_F(LinkedInSignInTest, DisconnectWinsOverASignInInProgress) {
    browser.answers = false;
    makeBackend(browser.opener());
    backend->startAuth();
    // A disconnect during the wait ends the sign-in without reporting an error.
    backend->disconnect();
    EXPECT_EQ(backend->lastAuthError(), std::nullopt);

    // A disconnect while the code is being exchanged: nothing is stored afterwards.
    browser.answers = true;
    std::atomic<bool> disconnected{false};
    // The handler runs on the fake server's thread, so it holds a plain pointer; the backend is
    // reset only after the handler has run.
    NativeLinkedInBackend* const current = backend.get();
    fake.on("POST", tokenPath, [this, current, &disconnected](const RecordedRequest&) {
        current->disconnect();
        disconnected = true;
        return tokens();
    });
    backend->startAuth();
    // The request is recorded before its handler runs: wait for the handler itself.
    ASSERT_TRUE(eventually([&] { return disconnected.load(); }));
    backend.reset();  // the sign-in task has ended
    // Not one of the member's items remains, and the lookup never ran.
    for (const KeychainKey key : linkedInKeys) {
        EXPECT_FALSE(keychain.load(key).has_value()) << rawValue(key).toStdString();
    }
    EXPECT_TRUE(fake.requests("GET", userInfoPath).empty());
}

TEST_F(LinkedInSignInTest, ASignInThatCannotStartSaysWhy) {
    // Another program holds the listener's port.
    const int holder = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Binding to port 0 on loopback takes a free port; getsockname reads back which one, and the
    // listener is told to use it.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(holder, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(holder, 1), 0);
    socklen_t length = sizeof address;
    ::getsockname(holder, reinterpret_cast<sockaddr*>(&address), &length);
    LoopbackConfig taken = linkedInListenerForTests();
    taken.port = ntohs(address.sin_port);
    makeBackend(browser.opener(), taken);
    // A taken port makes startAuth throw at once rather than report through lastAuthError.
    try {
        backend->startAuth();
        ADD_FAILURE() << "started on a taken port";
    } catch (const LinkedInError& error) {
        EXPECT_EQ(error.errorDescription(), QStringLiteral("Could not start local OAuth server."));
    }
    ::close(holder);

    // Without the client secret, startAuth throws before any browser page opens, and no error is
    // recorded for the sign-in.
    settings.linkedInClientSecret.clear();
    makeBackend(browser.opener());
    try {
        backend->startAuth();
        ADD_FAILURE() << "started without the client secret";
    } catch (const DescribedError& error) {
        EXPECT_THAT(error.what(), HasSubstr("client ID and secret are missing"));
    }
    EXPECT_TRUE(browser.opened().empty());
    EXPECT_EQ(backend->lastAuthError(), std::nullopt);
}

TEST_F(LinkedInSignInTest, RefreshRenewsOnlyTheAccessToken) {
    storeConnectedMember();
    // An expiry that has passed by the fixture's clock makes isConfigured refresh the token first.
    keychain.save(QStringLiteral("2025-12-31T23:59:59Z"), KeychainKey::liTokenExpiry);
    fake.reply("POST", tokenPath,
               FakeReply::json(R"({"access_token":"AT-2","expires_in":7200,"refresh_token":"other"})"));
    makeBackend();

    EXPECT_TRUE(backend->isConfigured());

    const auto refresh = fake.requests("POST", tokenPath);
    ASSERT_EQ(refresh.size(), 1u);
    // The refresh sends the stored refresh token with the client id and secret.
    EXPECT_EQ(
        refresh[0].body,
        "grant_type=refresh_token&refresh_token=refresh-1&client_id=client-id-77&client_secret=WPL_AP1.client-secret");
    EXPECT_EQ(keychain.load(KeychainKey::liAccessToken), QStringLiteral("AT-2"));
    EXPECT_EQ(keychain.load(KeychainKey::liTokenExpiry), QStringLiteral("2026-01-01T01:59:00Z"));
    // The reply's refresh_token "other" is ignored: only the access token and its expiry change.
    EXPECT_EQ(keychain.load(KeychainKey::liRefreshToken), QStringLiteral("refresh-1"));
    // Valid now: no further request.
    EXPECT_TRUE(backend->isConfigured());
    EXPECT_EQ(fake.requests("POST", tokenPath).size(), 1u);
}

TEST_F(LinkedInSignInTest, NotConnectedWithoutAUsableToken) {
    makeBackend();
    const struct {
        const char* name;
        // Each case breaks one thing in a freshly stored member and gives the refresh requests it
        // should cause.
        std::function<void()> arrange;
        std::size_t refreshRequests;
    } cases[] = {
        {"no member", [&] { keychain.save(QString(), KeychainKey::liPersonId); }, 0},
        {"expired, no refresh token",
         [&] {
             keychain.save(QStringLiteral("2025-01-01T00:00:00Z"), KeychainKey::liTokenExpiry);
             keychain.save(QString(), KeychainKey::liRefreshToken);
         },
         0},
        {"unreadable expiry, refresh refused",
         [&] {
             keychain.save(QStringLiteral("soon"), KeychainKey::liTokenExpiry);
             fake.reply("POST", tokenPath, FakeReply::error(401));
         },
         1},
        {"expiry without its zone, refresh refused",
         [&] {
             // A time without its zone is treated like an unreadable one: a refresh is tried even
             // though the date lies far ahead.
             keychain.save(QStringLiteral("2099-01-01T00:00:00"), KeychainKey::liTokenExpiry);
             fake.reply("POST", tokenPath, FakeReply::error(401));
         },
         1},
        {"expiry with a date only, refresh refused",
         [&] {
             keychain.save(QStringLiteral("2099-01-01"), KeychainKey::liTokenExpiry);
             fake.reply("POST", tokenPath, FakeReply::error(401));
         },
         1},
    };
    for (const auto& c : cases) {
        storeConnectedMember();
        // Clearing the recorded requests lets each case count only its own refreshes.
        fake.clearRequests();
        c.arrange();
        EXPECT_FALSE(backend->isConfigured()) << c.name;
        EXPECT_EQ(fake.requests("POST", tokenPath).size(), c.refreshRequests) << c.name;
    }
    // A refused refresh leaves the items in place, and an upload says what is wrong.
    EXPECT_TRUE(keychain.load(KeychainKey::liRefreshToken).has_value());
    // The last case leaves a refused refresh in place; an upload from that state then fails with
    // the sign-in message and leaves no copy behind.
    QTemporaryDir dir;
    QFile video(dir.filePath(QStringLiteral("v.mp4")));
    ASSERT_TRUE(video.open(QIODevice::WriteOnly));
    video.write("bytes");
    video.close();
    backend->upload(QUrl::fromLocalFile(video.fileName()), QString(), QString(), QStringLiteral("PUBLIC"), false,
                    std::nullopt);
    ASSERT_TRUE(eventually([&] { return backend->pollProgress().status == QLatin1String("error"); }));
    EXPECT_EQ(backend->pollProgress().message,
              QStringLiteral("Not authenticated with LinkedIn. Re-authenticate in Settings."));
    EXPECT_TRUE(leftoverCopies().isEmpty());
}

}  // namespace
