#pragma once

#include "backends/frame/task_context.h"
#include "backends/meta/meta_endpoints.h"
#include "backends/meta/platform_failure.h"
#include "backends/meta/request_sender.h"
#include "core/models/platform.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <chrono>
#include <exception>
#include <optional>

namespace vellomar {

inline constexpr char instagramOAuthScopes[] =
    "instagram_basic,instagram_content_publish,pages_show_list,pages_read_engagement,business_management,"
    "pages_manage_posts";

// Where the Facebook and Instagram sign-ins differ: one row per platform.
struct MetaSignInProfile {
    Platform platform;
    const char* callbackPath;  // on the relay, where Meta sends the browser back
    const char* pollPath;      // on the relay, where the backend asks for the code
    const char* scopes;
    QByteArray exchangeMethod;  // of the code exchange
    bool secretBeforeRedirect;  // order of the code exchange's items
    bool refusalNamesStatus;    // whether a refused exchange names its status
    const char* unusableExchangeAddress;
    PlatformFailure apiError;
    std::exception_ptr (*oauthTimeout)();
    std::exception_ptr (*signInCancelled)();
    std::exception_ptr (*callbackMissing)();

    static const MetaSignInProfile& facebook();
    static const MetaSignInProfile& instagram();
};

// The Meta OAuth dialog whose code comes back through the relay: the dialog
// address, the relay poll and the code exchange.
class MetaSignIn {
public:
    static constexpr int pollAttempts = 100;
    static constexpr std::chrono::seconds pollInterval{3};
    static constexpr std::chrono::seconds requestTimeout{60};

    MetaSignIn(const MetaSignInProfile& profile, MetaEndpoints endpoints);

    // A new random UUID, upper-case, without braces.
    static QString newState();
    QString redirectUri() const;
    // The consent address on the Facebook web host; absent when it cannot be formed.
    std::optional<QUrl> dialogURL(const QString& state) const;

    // Asks the relay for the code every 3 seconds, at most 100 times. Throws
    // the platform's oauthTimeout, signInCancelled (the relay says the consent
    // was declined or failed), oauthCallbackMissing (the browser came back
    // without a code for another reason) or apiError, a transport or decoding
    // failure, or TaskCancelled.
    QString waitForCode(const TaskContext& task, const RequestSender& sender, const QString& state) const;

    // The short-lived user token for the code. Throws the platform's apiError,
    // a transport or decoding failure.
    QString exchangeCode(const RequestSender& sender, const QString& code) const;

    const MetaEndpoints& endpoints() const { return endpoints_; }

private:
    const MetaSignInProfile& profile_;
    MetaEndpoints endpoints_;
};

}  // namespace vellomar
