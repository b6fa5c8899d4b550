#pragma once

#include "backends/meta/meta_endpoints.h"
#include "backends/meta/request_sender.h"

#include <QString>
#include <QUrl>

#include <chrono>
#include <optional>

namespace vellomar {

// The Graph API requests that publish a hosted video as a Reel on a Page:
// start, hand-over of the file's URL, publish and the cover.
class FacebookReels {
public:
    static constexpr std::chrono::seconds requestTimeout{60};

    struct Started {
        QString videoId;
        QString uploadUrl;
    };

    FacebookReels(const MetaEndpoints& endpoints, const RequestSender& sender);

    // Throws FacebookError, JsonDecodingError, a transport failure or TaskCancelled.
    Started start(const QString& pageId, const QString& pageToken) const;
    // Facebook fetches the file from `filePublicURL` itself.
    void transferViaURL(const QString& uploadUrl, const QString& filePublicURL, const QString& pageToken) const;
    // Publishes, then sends the cover when there is one.
    void publish(const QString& pageId, const QString& pageToken, const QString& videoId, const QString& caption,
                 const QString& title, bool postToFeed, const std::optional<QUrl>& coverURL) const;
    // Best effort: every failure, a cancellation included, is ignored.
    void uploadThumbnail(const QString& videoId, const QString& pageToken, const QUrl& coverURL) const;

    // The extension of the thumbnail part's file name: the cover's own when it
    // is 1 to 5 ASCII letters or digits, else "jpg", so nothing can break the
    // multipart header.
    static QString thumbnailExtension(const QString& fileName);

private:
    HttpRequest post(const QByteArray& url) const;

    const MetaEndpoints& endpoints_;
    const RequestSender& sender_;
};

}  // namespace vellomar
