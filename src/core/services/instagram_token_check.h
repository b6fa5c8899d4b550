#pragma once

#include "core/models/token_info.h"
#include "platform/deployment_settings.h"
#include "platform/http/http_client.h"

#include <QString>

namespace vellomar {

// Asks the Instagram Graph host, then the Graph API host, whether an access
// token is still accepted. Blocking: run it off the main thread. Never fails:
// every transport, address or parsing problem counts as a refusal. The token
// never appears in what it returns.
class InstagramTokenCheck {
public:
    InstagramTokenCheck(DeploymentSettings hosts, HttpClient http = {});

    TokenInfo validate(const QString& token) const;

private:
    bool accepted(const QString& meAddress, const QString& token) const;

    DeploymentSettings hosts_;
    HttpClient http_;
};

}  // namespace vellomar
