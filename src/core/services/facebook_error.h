/*
 * Builds the errors that Facebook account actions and the Facebook upload fail with, each pairing
 * a Case that callers can branch on with the sentence the user sees, which DescribedError carries.
 * The static factories are the only way to make one, since the constructor is private: two take
 * the whole sentence, three put a fixed prefix before a detail, and three have a fixed sentence.
 */
#pragma once

#include "core/described_error.h"

namespace vellomar {

// What the Facebook account actions and the Facebook upload fail with; the text is the user's sentence.
class FacebookError : public DescribedError {
public:
    enum class Case { noPages, uploadFailed, publishFailed, apiError, fileTooLarge, notConnected, noPage, oauthTimeout };

    static FacebookError noPages(const QString& text) { return {Case::noPages, text}; }
    // The detail goes after the prefix unchanged, so an empty detail leaves just "Upload failed:
    // ".
    static FacebookError uploadFailed(const QString& detail) {
        return {Case::uploadFailed, QStringLiteral("Upload failed: ") + detail};
    }
    static FacebookError publishFailed(const QString& detail) {
        return {Case::publishFailed, QStringLiteral("Failed to publish video: ") + detail};
    }
    static FacebookError apiError(const QString& detail) {
        return {Case::apiError, QStringLiteral("Facebook API error: ") + detail};
    }
    static FacebookError fileTooLarge(const QString& text) { return {Case::fileTooLarge, text}; }
    static FacebookError notConnected() {
        return {Case::notConnected, QStringLiteral("Connect Instagram first \u2014 Facebook Pages are accessed "
                                                   "through your Instagram connection.")};
    }
    static FacebookError noPage() {
        return {Case::noPage, QStringLiteral("No Facebook Page connected. Tap 'Find Facebook Pages' in Settings.")};
    }
    static FacebookError oauthTimeout() {
        return {Case::oauthTimeout,
                QStringLiteral("Authentication timed out. Complete sign-in in the browser and try again.")};
    }

    // Branch on this rather than on the text, which differs from call to call for the prefixed and
    // caller-worded cases.
    Case errorCase() const { return case_; }

private:
    // Private, so each error's case is paired with its sentence by one of the factories above.
    FacebookError(Case errorCase, const QString& text) : DescribedError(text), case_(errorCase) {}

    Case case_;
};

}  // namespace vellomar
