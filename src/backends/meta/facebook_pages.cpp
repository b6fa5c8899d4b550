#include "backends/meta/facebook_pages.h"

#include "backends/meta/json_fields.h"
#include "backends/meta/query_encoding.h"
#include "core/errors/facebook_error.h"

#include <QJsonArray>

namespace vellomar {

FacebookPage firstFacebookPage(const MetaEndpoints& endpoints, const RequestSender& sender, const QString& userToken) {
    if (!endpoints.graphTakesCredentials()) {
        throw FacebookError::apiError(QStringLiteral("Could not build accounts URL"));
    }
    HttpRequest request;
    request.url = (endpoints.graphBase() + QStringLiteral("/me/accounts?")).toUtf8()
                  + encodeQuery({{QStringLiteral("fields"), QStringLiteral("id,name,access_token,category")},
                                 {QStringLiteral("access_token"), userToken}});
    const HttpResponse response = sender.send(std::move(request));
    if (response.status != 200) {
        throw FacebookError::apiError(QStringLiteral("Pages fetch failed (%1)").arg(response.status));
    }
    const QJsonValue data = JsonFields::object(response.body).value(QLatin1String("data"));
    if (!data.isArray()) {
        throw JsonDecodingError(QStringLiteral("\"data\" is not a list"));
    }
    // Every Page must decode, even though only the first is used.
    std::vector<FacebookPage> pages;
    for (const QJsonValue& entry : data.toArray()) {
        if (!entry.isObject()) {
            throw JsonDecodingError(QStringLiteral("a Page is not an object"));
        }
        const QJsonObject page = entry.toObject();
        pages.push_back({JsonFields::requiredString(page, "id"), JsonFields::requiredString(page, "name"),
                         JsonFields::requiredString(page, "access_token")});
    }
    if (pages.empty()) {
        throw FacebookError::noPages(QStringLiteral("No Facebook Pages found on this account"));
    }
    return pages.front();
}

}  // namespace vellomar
