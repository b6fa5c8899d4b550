/*
 * Keeps the stored Instagram token renewed and finds the Instagram account linked to the user's
 * Pages. The endpoints, sender and keychain are held by reference, so they must outlive this
 * object. The refresh reads the last renewal date from preferences, swaps the keychain token
 * through longLivedToken and records the new date. The lookup lists the Pages with me/accounts,
 * then asks each Page in turn for its linked account. Request and parse failures in either path
 * end in an early return or nullopt rather than a throw.
 */
#include "backends/meta/instagram_account.h"

#include "backends/meta/graph_request.h"
#include "backends/meta/long_lived_token.h"
#include "core/links/facebook_permalink.h"

#include <QJsonArray>

namespace vellomar {

InstagramAccount::InstagramAccount(const MetaEndpoints& endpoints, const RequestSender& sender,
                                   const KeychainManager& keychain)
    : endpoints_(endpoints), sender_(sender), keychain_(keychain) {}

void InstagramAccount::refreshTokenIfNeeded(Preferences& preferences, const QDateTime& now) const {
    // A date in the future counts as recent.
    const std::optional<QDateTime> last = preferences.dateValue(lastRefreshedKey);
    // For a date after now, msecsTo is negative and so counts as recent. A renewal 29 days ago
    // gives 2,505,600,000 ms, which is within the 2,592,000,000 ms period, so nothing happens.
    if (last && last->msecsTo(now) <= std::chrono::milliseconds(renewalPeriod).count()) {
        return;
    }
    const std::optional<QString> token = keychain_.load(KeychainKey::igAccessToken);
    // No token means no renewal and no date written, so the next call checks again.
    if (!token || token->isEmpty()) {
        return;
    }
    const std::optional<QString> renewed = longLivedToken(endpoints_, sender_, *token);
    if (!renewed) {
        return;  // the next call tries again
    }
    try {
        keychain_.save(*renewed, KeychainKey::igAccessToken);
    } catch (const KeychainError&) {
        // The old token stays in use; the renewal is still recorded.
    }
    // The date is recorded even when the save failed, so the next attempt waits a full period.
    preferences.setDate(lastRefreshedKey, now);
}

std::optional<QString> InstagramAccount::findBusinessAccountId(const QString& token) const {
    const QString base = endpoints_.graphBase();
    QJsonValue data;
    try {
        // Any failure of the Page list, including an unreadable answer, gives nullopt.
        data =
            graphRequest(sender_, base, QStringLiteral("me/accounts"), "GET", {{QStringLiteral("access_token"), token}})
                .value(QLatin1String("data"));
    } catch (const std::exception&) {
        return std::nullopt;
    }
    if (!data.isArray()) {
        return std::nullopt;
    }
    const QJsonArray entries = data.toArray();
    // Every entry is checked before any further request, so one non-object entry rejects the whole
    // list.
    for (const QJsonValue& entry : entries) {
        if (!entry.isObject()) {
            return std::nullopt;  // not a list of objects: nothing of it is trusted
        }
    }
    for (const QJsonValue& entry : entries) {
        const QJsonObject page = entry.toObject();
        const QJsonValue id = page.value(QLatin1String("id"));
        // Only an id of the Graph shape enters a path.
        if (!id.isString() || !FacebookPermalink::isGraphObjectId(id.toString())) {
            continue;
        }
        const QJsonValue pageToken = page.value(QLatin1String("access_token"));
        QJsonObject answer;
        try {
            answer =
                graphRequest(sender_, base, id.toString(), "GET",
                             {{QStringLiteral("fields"), QStringLiteral("instagram_business_account")},
                              {QStringLiteral("access_token"), pageToken.isString() ? pageToken.toString() : token}});
        } catch (const std::exception&) {
            // A Page whose request fails is skipped and the next Page is tried.
            continue;
        }
        const QJsonValue account = answer.value(QLatin1String("instagram_business_account"));
        const QJsonValue accountId = account.toObject().value(QLatin1String("id"));
        // An account that is absent or not an object yields an empty object from toObject, so its
        // id is undefined and the Page is passed over.
        if (account.isObject() && accountId.isString() && FacebookPermalink::isGraphObjectId(accountId.toString())) {
            return accountId.toString();
        }
    }
    return std::nullopt;
}

}  // namespace vellomar
