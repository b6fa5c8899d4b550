#pragma once

#include "core/models/token_info.h"
#include "platform/deployment_settings.h"
#include "platform/http/http_client.h"

#include <QString>

namespace vellomar {

// Asks the Instagram Graph host, then the Graph API host, whether an access
// token is still accepted. Blocking: run it off the main thread. Never fails:
// an address or parsing problem counts as a refusal, and when neither host
// could be reached the token is only unchecked (a warning), not expired. The
// token never appears in what it returns.
class InstagramTokenCheck {
public:
    static inline const QString uncheckedMessage = QStringLiteral("Token could not be checked \u2014 no connection");

    InstagramTokenCheck(DeploymentSettings hosts, HttpClient http = {});

    TokenInfo validate(const QString& token) const;

private:
    enum class Answer { accepted, refused, unreached };
    Answer ask(const QString& meAddress, const QString& token) const;

    DeploymentSettings hosts_;
    HttpClient http_;
};

}  // namespace vellomar
