/*
 * Turns an upload event's stored addresses into links that may be opened. The constructor records
 * which configured web hosts are local test hosts. allows admits https, plus plain addresses only
 * when scheme, host and port match one of those test hosts. of parses each platform's stored text,
 * Facebook and LinkedIn through their permalink helpers. It keeps the links that pass checked and
 * gives each one its platform's pill label and colour.
 */
#include "window/post_links.h"

#include "window/platform_pill.h"

namespace vellomar {

PostLinks::PostLinks(const DeploymentSettings& settings) : facebook_(settings), linkedin_(settings) {
    for (const QString& host :
         {settings.facebookWebHost, settings.instagramWebHost, settings.linkedInWebHost, settings.youTubeWatchHost}) {
        // Only local test hosts are remembered, so every other configured host still has to be
        // reached over https.
        if (DeploymentSettings::isLocalTestHost(host)) {
            localTestHosts_.append(QUrl(host));
        }
    }
}

bool PostLinks::allows(const QUrl& url) const {
    // Rejects unparseable addresses, addresses without a host, and any that carry user info such
    // as "name:secret@".
    if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty()) {
        return false;
    }
    if (url.scheme() == QLatin1String("https")) {
        return true;
    }
    for (const QUrl& host : localTestHosts_) {
        // All three parts must match: an address on port 8080 is refused when the configured test
        // host uses port 9000.
        if (url.scheme() == host.scheme() && url.host() == host.host() && url.port() == host.port()) {
            return true;
        }
    }
    return false;
}

std::optional<QUrl> PostLinks::checked(std::optional<QUrl> url) const {
    if (url && allows(*url)) {
        return url;
    }
    return std::nullopt;
}

QList<PostLinks::Link> PostLinks::of(const UploadEvent& event) const {
    const auto parsed = [](const QString& text) -> std::optional<QUrl> {
        // StrictMode makes malformed text invalid rather than repaired, so it ends up as no link
        // at all.
        const QUrl url(text, QUrl::StrictMode);
        return url.isValid() ? std::optional<QUrl>(url) : std::nullopt;
    };
    QList<Link> links;
    // Each link wears its platform's pill: "↗ FB" in Facebook's blue, and so on.
    const auto add = [&](const std::optional<QUrl>& url, const char* key) {
        if (const std::optional<QUrl> safe = checked(url)) {
            const PlatformPill pill = PlatformPill::forKey(QLatin1String(key));
            links.append({QStringLiteral("↗ ") + pill.label, pill.colorHex, *safe});
        }
    };
    if (event.facebookURL) add(facebook_.urlFromStored(*event.facebookURL), "facebook");
    if (event.instagramURL) add(parsed(*event.instagramURL), "instagram");
    if (event.linkedinURL) add(linkedin_.urlFromStored(*event.linkedinURL), "linkedin");
    if (event.youtubeURL) add(parsed(*event.youtubeURL), "youtube");
    return links;
}

}  // namespace vellomar
