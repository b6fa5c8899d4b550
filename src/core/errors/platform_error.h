#pragma once

#include "core/described_error.h"

#include <QString>

#include <utility>

namespace vellomar {

// Sentences the sign-in cases of several platform errors share.
namespace SignInErrorText {
inline constexpr char oauthTimeout[] = "Authentication timed out. Complete sign-in in the browser and try again.";
// Follows "Authentication failed: " in the account tab.
inline constexpr char signInCancelled[] = "sign-in was cancelled in the browser.";
inline constexpr char oauthServerFailed[] = "Could not start local OAuth server.";
inline constexpr char oauthCallbackMissing[] = "OAuth callback did not contain an authorisation code.";
}  // namespace SignInErrorText

// One row of a platform error's table: a case without payload has its fixed
// text; a case with payload has the prefix put before the payload.
template <typename Case>
struct PlatformErrorRow {
    Case errorCase;
    bool hasPayload;
    const char* text;  // UTF-8
};

// Common shape of the four platform errors: a case, at most one text payload,
// and the user sentence built from the platform's table.
template <typename Case>
class PlatformError : public DescribedError {
public:
    Case errorCase() const { return case_; }
    // Empty for the cases that carry none.
    const QString& payload() const { return payload_; }

protected:
    template <std::size_t N>
    PlatformError(const PlatformErrorRow<Case> (&table)[N], Case errorCase, QString payload)
        : DescribedError(textFor(table, errorCase, payload)), case_(errorCase), payload_(std::move(payload)) {}

private:
    template <std::size_t N>
    static QString textFor(const PlatformErrorRow<Case> (&table)[N], Case errorCase, const QString& payload) {
        for (const auto& row : table) {
            if (row.errorCase == errorCase) {
                const QString text = QString::fromUtf8(row.text);
                return row.hasPayload ? text + payload : text;
            }
        }
        return payload;
    }

    Case case_;
    QString payload_;
};

}  // namespace vellomar
