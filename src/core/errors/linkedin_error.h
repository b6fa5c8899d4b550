/*
 * Declares the LinkedIn failure cases and the named factories, which are the only way to build
 * this error because its constructor is private. Factories that take a payload pass it on to the
 * sentence table. The others pass an empty string, which payload() then returns.
 */
#pragma once

#include "core/errors/platform_error.h"

#include <QString>

namespace vellomar {

// Adding a case means adding a row to the table in the .cpp file. Without one, textFor falls back
// to the payload, which is empty for the cases that carry none.
enum class LinkedInErrorCase {
    uploadInitFailed,
    uploadFailed,
    publishFailed,
    oauthServerFailed,
    oauthCallbackMissing,
    oauthTimeout,
    notAuthenticated,
};

// The LinkedIn backend's failures; each text is the sentence the user sees.
class LinkedInError : public PlatformError<LinkedInErrorCase> {
public:
    using Case = LinkedInErrorCase;

    static LinkedInError uploadInitFailed(QString payload) { return {Case::uploadInitFailed, std::move(payload)}; }
    static LinkedInError uploadFailed(QString payload) { return {Case::uploadFailed, std::move(payload)}; }
    static LinkedInError publishFailed(QString payload) { return {Case::publishFailed, std::move(payload)}; }
    static LinkedInError oauthServerFailed() { return {Case::oauthServerFailed, QString()}; }
    static LinkedInError oauthCallbackMissing() { return {Case::oauthCallbackMissing, QString()}; }
    static LinkedInError oauthTimeout() { return {Case::oauthTimeout, QString()}; }
    static LinkedInError notAuthenticated() { return {Case::notAuthenticated, QString()}; }

private:
    // Defined beside the private table of sentences that it hands to PlatformError.
    LinkedInError(Case errorCase, QString payload);
};

}  // namespace vellomar
