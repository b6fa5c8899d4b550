/*
 * Serves, from one local fake server, the sign-in and upload endpoints of four platforms, checking
 * each credential against the fixed values in fake_secrets so that a wrong secret or code gets an
 * error reply instead of a token. A test builds FakePlatforms with the clip's byte size and points
 * the application at base(). It lets a browser follow the pages that isConsentPage picks.
 * Afterwards it reads what the Facebook and Instagram handlers fetched from the relay addresses
 * they were sent. Those handlers store the bytes in a map behind a mutex, and the fetched
 * accessors read the map under the same lock.
 */
#pragma once

#include "fakes/fake_server.h"
#include "platform/http/http_client.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUrlQuery>

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>

namespace vellomar::testing {

// Every credential the installation holds or the fakes hand out. Each value is
// distinctive, so finding it anywhere outside the secret store means a leak.
namespace fake_secrets {
inline constexpr char metaAppSecret[] = "MegeZjuNdbagp-1vt7c1r7y6r23p59";
inline constexpr char googleClientSecret[] = "GOCSPX-GoogleSecret-8e61f2d0";
inline constexpr char linkedInClientSecret[] = "LinkedInSecret-27c9ab41f0";
inline constexpr char fbCode[] = "fbCode-4f1a9d7720";
inline constexpr char igCode[] = "igCode-6c2e8b1193";
inline constexpr char ytCode[] = "ytCode-91d7f3a5c8";
inline constexpr char liCode[] = "liCode-0ab5e6d417";
inline constexpr char fbShort[] = "EAAfbShort-0c1d33a9";
inline constexpr char fbLong[] = "EAAfbLong-77e2b6c4";
inline constexpr char pageToken[] = "EAApageToken-3b9fe120";
inline constexpr char igShort[] = "IGigShort-a41c0d5e";
inline constexpr char igLong[] = "IGigLong-5d8e97f3";
inline constexpr char ytAccess[] = "ya29.ytAccess-c07a4e21";
inline constexpr char ytRefresh[] = "1//ytRefresh-e93b58d6";
inline constexpr char liAccess[] = "AQliAccess-1f6d02b7";
inline constexpr char liRefresh[] = "AQliRefresh-8a2c91e4";

// The relay token comes from the running relay; the rest are listed here.
inline QStringList all(const QString& relayToken) {
    // The relay token goes first, then the sixteen fixed values, so the list holds seventeen
    // entries and callers can search any text for every one of them.
    QStringList values{relayToken};
    for (const char* value : {metaAppSecret, googleClientSecret, linkedInClientSecret, fbCode, igCode, ytCode, liCode,
                              fbShort, fbLong, pageToken, igShort, igLong, ytAccess, ytRefresh, liAccess, liRefresh}) {
        values.append(QString::fromLatin1(value));
    }
    return values;
}
}  // namespace fake_secrets

// The four platforms on one fake host: their consent pages (which send the
// browser straight back with a code), token exchanges, account look-ups and
// upload interfaces. Replies check the credentials they are given.
class FakePlatforms {
public:
    // Paths shared with tests: the LinkedIn video's status address, the YouTube session that the
    // upload POST's Location header points at, and the single LinkedIn part named in the
    // initializeUpload reply.
    static constexpr const char* linkedInVideoStatus = "/rest/videos/urn:li:video:V1";
    static constexpr const char* youTubeSession = "/upload/session/1";
    static constexpr const char* linkedInPart = "/upload/part/0";

    // clipSize sets the lastByte of the single LinkedIn upload instruction; all handlers are
    // registered before the constructor returns.
    explicit FakePlatforms(std::int64_t clipSize) {
        serveSignIns();
        serveUploads(clipSize);
        // The posts' own pages, for the history's links.
        for (const char* page : {"/reel/555", "/reel/XYZ/", "/watch", "/feed/update/urn:li:share:77/"}) {
            // FakeReply::json is reused for the empty page and its content type is then
            // overridden, so these addresses answer as HTML pages.
            FakeReply html = FakeReply::json("<html></html>");
            html.contentType = "text/html";
            server.reply("GET", page, html);
        }
    }

    QString base() const { return QString::fromLatin1(server.base()); }
    std::string url(const std::string& path) const { return server.url(path).toStdString(); }
    // Whether an address is one of the consent pages a browser would show.
    bool isConsentPage(const QUrl& address) const {
        // Only the loopback host on this server's own port counts, so a consent path on any other
        // host or port is not treated as a consent page.
        return address.host() == QStringLiteral("127.0.0.1") && address.port() == server.port() &&
               consentPaths().contains(address.path());
    }

    // What the platforms fetched from the relay addresses they were given.
    QByteArray facebookFetched() const { return fetched("facebook"); }
    QByteArray instagramFetched() const { return fetched("instagram"); }

    FakeServer server;

private:
    // The Meta, Google and LinkedIn consent paths; the Instagram sign-in shares Meta's dialog.
    static QStringList consentPaths() {
        return {QStringLiteral("/dialog/oauth"), QStringLiteral("/o/oauth2/auth"),
                QStringLiteral("/oauth/v2/authorization")};
    }

    static FakeReply redirect(const RecordedRequest& request, const char* code) {
        const std::string target =
            request.queryValue("redirect_uri") + "?code=" + code + "&state=" + request.queryValue("state");
        FakeReply reply = FakeReply::json("", 302);
        reply.headers.emplace("Location", target);
        return reply;
    }

    // Builds a bearer-token body; refresh_token and its lifetime are added only when a refresh
    // token is given, so exchanges that should hand none out pass nullptr.
    static FakeReply token(const char* access, const char* refresh = nullptr) {
        std::string body =
            std::string(R"({"access_token":")") + access + R"(","token_type":"bearer","expires_in":5183944)";
        if (refresh) {
            body += std::string(R"(,"refresh_token":")") + refresh + R"(","refresh_token_expires_in":31535999)";
        }
        return FakeReply::json(body + "}");
    }

    // Token hosts that take POSTed forms have their fields parsed from the request body, not from
    // the query string.
    static QUrlQuery form(const RecordedRequest& request) { return QUrlQuery(QString::fromStdString(request.body)); }

    void serveSignIns() {
        using namespace fake_secrets;
        // Meta: the dialog, the code and token exchanges, the Page and its Instagram account.
        server.on("GET", "/dialog/oauth", [](const RecordedRequest& request) {
            // Both Meta sign-ins use one dialog, so a redirect_uri ending in /ig/callback decides
            // whether the Instagram or the Facebook code comes back.
            const bool instagram = request.queryValue("redirect_uri").ends_with("/ig/callback");
            return redirect(request, instagram ? igCode : fbCode);
        });
        const auto metaToken = [](const RecordedRequest& request) {
            // A wrong or missing app secret fails before any code or token is looked at.
            if (request.queryValue("client_secret") != metaAppSecret) {
                return FakeReply::error(400);
            }
            // fb_exchange_token wins over code when both are present, so one handler serves both
            // the first code exchange and the later long-lived exchange.
            const std::string given = request.hasQuery("fb_exchange_token") ? request.queryValue("fb_exchange_token")
                                                                            : request.queryValue("code");
            // Each accepted input maps to what it is exchanged for: a code to its short-lived
            // token, a short-lived token to its long-lived one, and the Instagram long-lived token
            // to itself. Example: fb_exchange_token=fbShort yields fbLong, while fbLong is no key
            // and gets 400.
            const std::map<std::string, const char*> answers{
                {fbCode, fbShort}, {igCode, igShort}, {fbShort, fbLong}, {igShort, igLong}, {igLong, igLong}};
            const auto found = answers.find(given);
            return found == answers.end() ? FakeReply::error(400) : token(found->second);
        };
        // Registered for GET and POST alike, so the exchange works whichever method the caller
        // uses.
        server.on("GET", "/v25.0/oauth/access_token", metaToken);
        server.on("POST", "/v25.0/oauth/access_token", metaToken);
        // One Page, id 111, whose access token is pageToken; the /v25.0/111 reply below links it
        // to Instagram account 178.
        server.on("GET", "/v25.0/me/accounts", [](const RecordedRequest&) {
            return FakeReply::json(std::string(R"({"data":[{"id":"111","name":"Harbour Page","access_token":")") +
                                   pageToken + R"(","category":"Media"}]})");
        });
        server.reply("GET", "/v25.0/111", FakeReply::json(R"({"id":"111","instagram_business_account":{"id":"178"}})"));
        server.reply("GET", "/me", FakeReply::json(R"({"id":"178"})"));

        // Google: the consent page and the token host.
        server.on("GET", "/o/oauth2/auth", [](const RecordedRequest& request) { return redirect(request, ytCode); });
        // A wrong client secret gets 401 before the grant itself is checked.
        server.on("POST", "/token", [](const RecordedRequest& request) {
            const QUrlQuery fields = form(request);
            const auto field = [&](const char* name) { return fields.queryItemValue(QString::fromLatin1(name)); };
            if (field("client_secret") != QLatin1String(googleClientSecret)) {
                return FakeReply::error(401);
            }
            if (field("code") == QLatin1String(ytCode) || field("refresh_token") == QLatin1String(ytRefresh)) {
                // A code grant returns the refresh token too; a refresh grant (code empty) returns
                // only a new access token. Any other code or refresh token gets 400.
                return token(ytAccess, field("code").isEmpty() ? nullptr : ytRefresh);
            }
            return FakeReply::error(400);
        });

        // LinkedIn: the consent page, the token host and the member.
        server.on("GET", "/oauth/v2/authorization",
                  [](const RecordedRequest& request) { return redirect(request, liCode); });
        server.on("POST", "/oauth/v2/accessToken", [](const RecordedRequest& request) {
            const QUrlQuery fields = form(request);
            // Only a code grant is accepted: both the client secret and the code must match or the
            // reply is 401, and a success always carries liRefresh.
            if (fields.queryItemValue(QStringLiteral("client_secret")) != QLatin1String(linkedInClientSecret) ||
                fields.queryItemValue(QStringLiteral("code")) != QLatin1String(liCode)) {
                return FakeReply::error(401);
            }
            return token(liAccess, liRefresh);
        });
        server.reply("GET", "/v2/userinfo", FakeReply::json(R"({"sub":"m3mb3r"})"));
    }

    void serveUploads(std::int64_t clipSize) {
        // YouTube: a resumable session, then the video in one PUT.
        FakeReply opened = FakeReply::json("{}");
        // The session Location is an absolute address on this server, built with url(), so the
        // client's PUT lands on the youTubeSession reply.
        opened.headers.emplace("Location", url(youTubeSession));
        server.reply("POST", "/upload/youtube/v3/videos", opened);
        server.reply("PUT", youTubeSession, FakeReply::json(R"({"id":"abc"})", 201));

        // LinkedIn: one part covering the whole file, the cover, processing, the post.
        server.on("POST", "/rest/videos", [this, clipSize](const RecordedRequest& request) {
            // Only the initializeUpload action gets upload instructions; any other action gets an
            // empty JSON object.
            if (request.queryValue("action") != "initializeUpload") {
                return FakeReply::json("{}");
            }
            // One instruction covers the whole file, from firstByte 0 to lastByte clipSize - 1 (a
            // 1000-byte clip gives 999), plus a separate thumbnail address.
            return FakeReply::json(R"({"value":{"video":"urn:li:video:V1","uploadInstructions":[{"uploadUrl":")" +
                                   url(linkedInPart) + R"(","firstByte":0,"lastByte":)" + std::to_string(clipSize - 1) +
                                   R"(}],"thumbnailUploadUrl":")" + url("/upload/thumb") + "\"}}");
        });
        FakeReply part = FakeReply::json("", 200);
        // The part's etag is a weak tag whose value is 32 characters: 31 'a's and a final '0'.
        part.headers.emplace("etag", "W/\"" + std::string(31, 'a') + "0\"");
        server.reply("PUT", linkedInPart, part);
        server.reply("PUT", "/upload/thumb", FakeReply::json("", 201));
        server.reply("GET", linkedInVideoStatus, FakeReply::json(R"({"status":"AVAILABLE"})"));
        FakeReply created = FakeReply::json("", 201);
        // The new post's id comes back percent-encoded in x-restli-id, while the post's address
        // below is registered under the decoded urn, so only a decoded id reaches that reply.
        created.headers.emplace("x-restli-id", "urn%3Ali%3Ashare%3A77");
        server.reply("POST", "/rest/posts", created);
        server.reply("GET", "/rest/posts/urn:li:share:77",
                     FakeReply::json(R"({"id":"urn:li:share:77","lifecycleState":"PUBLISHED","publishedAt":1})"));

        // Facebook: a reel started, fetched from the relay, published, its cover set.
        server.on("POST", "/v25.0/111/video_reels", [this](const RecordedRequest& request) {
            // The start phase hands out video 555 and its upload address; every other phase is
            // answered with success.
            if (request.queryValue("upload_phase") == "start") {
                return FakeReply::json(R"({"video_id":"555","upload_url":")" + url("/upload/555") + "\"}");
            }
            return FakeReply::json(R"({"success":true})");
        });
        server.on("POST", "/upload/555", [this](const RecordedRequest& request) {
            // The reel's file is pulled from the address in the file_url header and kept under
            // "facebook", as the platform would pull it from the relay.
            remember("facebook", fetch(request.header("file_url")));
            return FakeReply::json(R"({"success":true})");
        });
        server.reply("POST", "/v25.0/555/thumbnails", FakeReply::json(R"({"success":true})"));

        // Instagram: a container over the relay copy, processed, published.
        server.on("POST", "/v25.0/178/media", [this](const RecordedRequest& request) {
            remember(
                "instagram",
                fetch(form(request).queryItemValue(QStringLiteral("video_url"), QUrl::FullyDecoded).toStdString()));
            return FakeReply::json(R"({"id":"17900"})");
        });
        server.reply("GET", "/v25.0/17900", FakeReply::json(R"({"status_code":"FINISHED"})"));
        server.reply("POST", "/v25.0/178/media_publish", FakeReply::json(R"({"id":"18000"})"));
        // The permalink points at /reel/XYZ/ on this server, one of the HTML pages the constructor
        // serves.
        server.on("GET", "/v25.0/18000", [this](const RecordedRequest&) {
            return FakeReply::json(R"({"permalink":")" + url("/reel/XYZ/") + "\"}");
        });
    }

    // What a platform does with the relay address it is given: fetch the file.
    static QByteArray fetch(const std::string& address) {
        HttpRequest request;
        request.url = QByteArray::fromStdString(address);
        // Only the reply body is kept; the fetch finishes before the calling handler replies, so
        // the bytes are stored before the platform's answer reaches the application.
        return HttpClient().send(request).body;
    }

    void remember(const std::string& platform, const QByteArray& bytes) {
        // Handlers write while the test may read, so both sides take mutex_; a second fetch for
        // the same platform replaces the first.
        std::lock_guard lock(mutex_);
        fetched_[platform] = bytes;
    }
    QByteArray fetched(const std::string& platform) const {
        std::lock_guard lock(mutex_);
        const auto found = fetched_.find(platform);
        // A platform that never fetched yields an empty array.
        return found == fetched_.end() ? QByteArray() : found->second;
    }

    mutable std::mutex mutex_;
    std::map<std::string, QByteArray> fetched_;
};

}  // namespace vellomar::testing
