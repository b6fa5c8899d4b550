#pragma once

#include "backends/meta/meta_endpoints.h"
#include "backends/meta/request_sender.h"
#include "core/keychain/keychain_manager.h"
#include "platform/preferences.h"

#include <QDateTime>
#include <QString>

#include <chrono>
#include <optional>

namespace vellomar {

// The Instagram professional account behind the user's Pages, and the
// renewal of the long-lived token every 30 days.
class InstagramAccount {
public:
    static inline const QString lastRefreshedKey = QStringLiteral("ig.token.lastRefreshed");
    static constexpr std::chrono::seconds renewalPeriod{2'592'000};

    InstagramAccount(const MetaEndpoints& endpoints, const RequestSender& sender, const KeychainManager& keychain);

    // Swaps the stored token for a new long-lived one when no renewal is
    // recorded or the last is more than 30 days before `now`. Never fails;
    // only TaskCancelled escapes.
    void refreshTokenIfNeeded(Preferences& preferences, const QDateTime& now) const;

    // The id of the first Page's linked Instagram account; absent when none is
    // found or anything fails. Only TaskCancelled escapes.
    std::optional<QString> findBusinessAccountId(const QString& token) const;

private:
    const MetaEndpoints& endpoints_;
    const RequestSender& sender_;
    const KeychainManager& keychain_;
};

}  // namespace vellomar
