#include "platform/secret_redaction.h"

#include "fakes/local_server.h"
#include "platform/http/http_client.h"

#include <gtest/gtest.h>

using namespace vellomar;
using vellomar::testing::LocalServer;

TEST(SecretRedaction, HidesCredentialsInTheShapesTheyTravelIn) {
    const std::pair<const char*, const char*> cases[] = {
        {"GET https://h/v25.0/oauth/access_token?client_id=1&client_secret=s3cret&code=AQ+x",
         "GET https://h/v25.0/oauth/access_token?client_id=1&client_secret=[redacted]&code=[redacted]"},
        {"url?fb_exchange_token=abc#frag and access_token=xyz&refresh_token=r",
         "url?fb_exchange_token=[redacted]#frag and access_token=[redacted]&refresh_token=[redacted]"},
        {"{\"access_token\": \"EAAB\\\"x\", \"id\":\"1\", \"code_verifier\":\"v\"}",
         "{\"access_token\": \"[redacted]\", \"id\":\"1\", \"code_verifier\":\"[redacted]\"}"},
        {"Invalid header: Authorization: Bearer ya29.a0-Xy_z/9+=\nX-Other: 1",
         "Invalid header: Authorization: [redacted]\nX-Other: 1"},
        {"{\"headers\":{\"authorization\":\"Basic dXNlcjpwYXNz\"}}",
         "{\"headers\":{\"authorization\":\"[redacted]\"}}"},
        {"token was bearer AbC.def-123 in the log", "token was Bearer [redacted] in the log"},
        {"status_code=FINISHED&barcode=1 error_code=190", "status_code=FINISHED&barcode=1 error_code=190"},
        // A platform's own error identifiers stay readable; a code in an address or a form does not.
        {"(422) {\"code\":\"MEDIA_ASSET_WAITING_UPLOAD\",\"status\":422} {\"error\":{\"code\": 190}}",
         "(422) {\"code\":\"MEDIA_ASSET_WAITING_UPLOAD\",\"status\":422} {\"error\":{\"code\": 190}}"},
        {"POST /token code=4/0AVG-x&state=s body: grant_type=authorization_code&code=4%2F0A",
         "POST /token code=[redacted]&state=s body: grant_type=authorization_code&code=[redacted]"},
        {"Authorization code missing.", "Authorization code missing."},
        {"nothing secret here", "nothing secret here"},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(redactSecrets(QString::fromUtf8(text)), QString::fromUtf8(expected)) << text;
    }
}

TEST(SecretRedaction, HidesRememberedValuesInEveryFormTheyAreWrittenIn) {
    const QString token = QStringLiteral("1//0gRemembered+Token/x");
    rememberSecret(token);
    rememberSecret(QStringLiteral("short"));  // too short to tell from a word
    EXPECT_EQ(redactSecrets(QStringLiteral("got 1//0gRemembered+Token/x, 1%2F%2F0gRemembered%2BToken%2Fx and "
                                           "\"1\\/\\/0gRemembered+Token\\/x\"; short stays")),
              QStringLiteral("got [redacted], [redacted] and \"[redacted]\"; short stays"));
}

TEST(SecretRedaction, CredentialsARequestCarriedAreRememberedBeforeItLeaves) {
    LocalServer local;
    local.server.Post("/token", [](const httplib::Request&, httplib::Response& response) { response.status = 400; });
    HttpRequest request;
    request.method = "POST";
    request.url = local.url("/token?state=StateOfTheSignIn42");
    request.header("Authorization", "Bearer relay-token-0123456789");
    request.header("Content-Type", "application/x-www-form-urlencoded");
    request.body =
        HttpBody(QByteArray("grant_type=authorization_code&client_id=app-id-123456&"
                            "client_secret=client-secret-abcdef&code=sign-in-code-xyz"));
    EXPECT_EQ(HttpClient().send(request).status, 400);

    // Said without any shape that would give them away on its own.
    EXPECT_EQ(redactSecrets(QStringLiteral("echo: relay-token-0123456789 client-secret-abcdef sign-in-code-xyz "
                                           "StateOfTheSignIn42 app-id-123456")),
              QStringLiteral("echo: [redacted] [redacted] [redacted] [redacted] app-id-123456"));
}
