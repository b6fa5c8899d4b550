#pragma once

#include "backends/meta/meta_endpoints.h"
#include "backends/meta/request_sender.h"

#include <QString>

namespace vellomar {

struct FacebookPage {
    QString id;
    QString name;
    QString accessToken;
};

// The first Page among the user's accounts, in the order of the answer.
// Throws FacebookError (address, status, no Pages), JsonDecodingError when the
// answer or any one of its Pages lacks a field, a transport failure, or TaskCancelled.
FacebookPage firstFacebookPage(const MetaEndpoints& endpoints, const RequestSender& sender, const QString& userToken);

}  // namespace vellomar
