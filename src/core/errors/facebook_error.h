#pragma once

#include "core/errors/platform_error.h"

#include <QString>

namespace vellomar {

enum class FacebookErrorCase {
    noPages,
    uploadFailed,
    publishFailed,
    apiError,
    fileTooLarge,
    notConnected,
    noPage,
    oauthTimeout,
    signInCancelled,
    oauthCallbackMissing,
};

// The Facebook backend's failures; each text is the sentence the user sees.
class FacebookError : public PlatformError<FacebookErrorCase> {
public:
    using Case = FacebookErrorCase;

    static FacebookError noPages(QString payload) { return {Case::noPages, std::move(payload)}; }
    static FacebookError uploadFailed(QString payload) { return {Case::uploadFailed, std::move(payload)}; }
    static FacebookError publishFailed(QString payload) { return {Case::publishFailed, std::move(payload)}; }
    static FacebookError apiError(QString payload) { return {Case::apiError, std::move(payload)}; }
    static FacebookError fileTooLarge(QString payload) { return {Case::fileTooLarge, std::move(payload)}; }
    static FacebookError notConnected() { return {Case::notConnected, QString()}; }
    static FacebookError noPage() { return {Case::noPage, QString()}; }
    static FacebookError oauthTimeout() { return {Case::oauthTimeout, QString()}; }
    // The user declined, or the consent failed, on Meta's page.
    static FacebookError signInCancelled() { return {Case::signInCancelled, QString()}; }
    // Meta sent the browser back with neither a code nor a refusal.
    static FacebookError oauthCallbackMissing() { return {Case::oauthCallbackMissing, QString()}; }

private:
    FacebookError(Case errorCase, QString payload);
};

}  // namespace vellomar
