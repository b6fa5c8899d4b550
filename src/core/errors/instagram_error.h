#pragma once

#include "core/errors/platform_error.h"

#include <QString>

namespace vellomar {

enum class InstagramErrorCase {
    relayFailed,
    containerFailed,
    processingFailed,
    publishFailed,
    apiError,
    fileTooLarge,
    noToken,
    noBusinessId,
    oauthTimeout,
    signInCancelled,
    oauthCallbackMissing,
};

// The Instagram backend's failures; each text is the sentence the user sees.
class InstagramError : public PlatformError<InstagramErrorCase> {
public:
    using Case = InstagramErrorCase;

    static InstagramError relayFailed(QString payload) { return {Case::relayFailed, std::move(payload)}; }
    static InstagramError containerFailed(QString payload) { return {Case::containerFailed, std::move(payload)}; }
    static InstagramError processingFailed(QString payload) { return {Case::processingFailed, std::move(payload)}; }
    static InstagramError publishFailed(QString payload) { return {Case::publishFailed, std::move(payload)}; }
    static InstagramError apiError(QString payload) { return {Case::apiError, std::move(payload)}; }
    static InstagramError fileTooLarge(QString payload) { return {Case::fileTooLarge, std::move(payload)}; }
    static InstagramError noToken() { return {Case::noToken, QString()}; }
    static InstagramError noBusinessId() { return {Case::noBusinessId, QString()}; }
    static InstagramError oauthTimeout() { return {Case::oauthTimeout, QString()}; }
    // The user declined, or the consent failed, on Meta's page.
    static InstagramError signInCancelled() { return {Case::signInCancelled, QString()}; }
    // Meta sent the browser back with neither a code nor a refusal.
    static InstagramError oauthCallbackMissing() { return {Case::oauthCallbackMissing, QString()}; }

private:
    InstagramError(Case errorCase, QString payload);
};

}  // namespace vellomar
