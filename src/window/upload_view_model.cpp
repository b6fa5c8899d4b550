#include "window/upload_view_model.h"

#include "core/observable.h"
#include "window/file_picker.h"
#include "window/scheduler.h"

#include <utility>

namespace vellomar {
namespace {

template <typename T>
void assign(UploadViewModel* model, T& field, T value, void (UploadViewModel::*changed)()) {
    assignIfChanged(field, std::move(value), [&] { Q_EMIT(model->*changed)(); });
}

}  // namespace

UploadViewModel::UploadViewModel(QObject* parent) : UploadViewModel(Dependencies(), parent) {}

UploadViewModel::UploadViewModel(Dependencies dependencies, QObject* parent)
    : QObject(parent), dependencies_(std::move(dependencies)) {}

UploadViewModel::~UploadViewModel() = default;

void UploadViewModel::setVideoURL(std::optional<QUrl> value) {
    assign(this, videoURL_, std::move(value), &UploadViewModel::videoURLChanged);
    captureVideoBookmark();
}

void UploadViewModel::setVideoBookmark(std::optional<QByteArray> value) {
    assign(this, videoBookmark_, std::move(value), &UploadViewModel::videoBookmarkChanged);
}

void UploadViewModel::setTitle(QString value) {
    assign(this, title_, std::move(value), &UploadViewModel::titleChanged);
}

void UploadViewModel::setCoverURL(std::optional<QUrl> value) {
    assign(this, coverURL_, std::move(value), &UploadViewModel::coverURLChanged);
    captureCoverBookmark();
}

void UploadViewModel::setCoverBookmark(std::optional<QByteArray> value) {
    assign(this, coverBookmark_, std::move(value), &UploadViewModel::coverBookmarkChanged);
}

void UploadViewModel::setCaption(QString value) {
    assign(this, caption_, std::move(value), &UploadViewModel::captionChanged);
}

void UploadViewModel::setShareToFeed(bool value) {
    assign(this, shareToFeed_, std::move(value), &UploadViewModel::shareToFeedChanged);
}

void UploadViewModel::setDescription(QString value) {
    assign(this, description_, std::move(value), &UploadViewModel::descriptionChanged);
}

void UploadViewModel::setTags(QString value) {
    assign(this, tags_, std::move(value), &UploadViewModel::tagsChanged);
}

void UploadViewModel::setTagsManuallyEdited(bool value) {
    assign(this, tagsManuallyEdited_, std::move(value), &UploadViewModel::tagsManuallyEditedChanged);
}

void UploadViewModel::setCategory(QString value) {
    assign(this, category_, std::move(value), &UploadViewModel::categoryChanged);
}

void UploadViewModel::setPrivacy(PrivacyLevel value) {
    assign(this, privacy_, std::move(value), &UploadViewModel::privacyChanged);
}

void UploadViewModel::setYoutubeLanguage(QString value) {
    assign(this, youtubeLanguage_, std::move(value), &UploadViewModel::youtubeLanguageChanged);
}

void UploadViewModel::setYoutubeTitleLanguage(QString value) {
    assign(this, youtubeTitleLanguage_, std::move(value), &UploadViewModel::youtubeTitleLanguageChanged);
}

void UploadViewModel::setYoutubeLicense(QString value) {
    assign(this, youtubeLicense_, std::move(value), &UploadViewModel::youtubeLicenseChanged);
}

void UploadViewModel::setYoutubeEmbeddable(bool value) {
    assign(this, youtubeEmbeddable_, std::move(value), &UploadViewModel::youtubeEmbeddableChanged);
}

void UploadViewModel::setYoutubeMadeForKids(bool value) {
    assign(this, youtubeMadeForKids_, std::move(value), &UploadViewModel::youtubeMadeForKidsChanged);
}

void UploadViewModel::setYoutubeAgeRestricted(bool value) {
    assign(this, youtubeAgeRestricted_, std::move(value), &UploadViewModel::youtubeAgeRestrictedChanged);
}

void UploadViewModel::setYoutubePaidPromo(bool value) {
    assign(this, youtubePaidPromo_, std::move(value), &UploadViewModel::youtubePaidPromoChanged);
}

void UploadViewModel::setYoutubeContainsAI(bool value) {
    assign(this, youtubeContainsAI_, std::move(value), &UploadViewModel::youtubeContainsAIChanged);
}

void UploadViewModel::setYoutubeLocation(QString value) {
    assign(this, youtubeLocation_, std::move(value), &UploadViewModel::youtubeLocationChanged);
}

void UploadViewModel::setYoutubePlaylistId(QString value) {
    assign(this, youtubePlaylistId_, std::move(value), &UploadViewModel::youtubePlaylistIdChanged);
}

void UploadViewModel::setFacebookPostToFeed(bool value) {
    assign(this, facebookPostToFeed_, std::move(value), &UploadViewModel::facebookPostToFeedChanged);
}

void UploadViewModel::setLinkedinVisibility(QString value) {
    assign(this, linkedinVisibility_, std::move(value), &UploadViewModel::linkedinVisibilityChanged);
}

void UploadViewModel::setLinkedinDisableResharing(bool value) {
    assign(this, linkedinDisableResharing_, std::move(value), &UploadViewModel::linkedinDisableResharingChanged);
}

void UploadViewModel::setInstagramVisible(bool value) {
    assign(this, instagramVisible_, std::move(value), &UploadViewModel::instagramVisibleChanged);
}

void UploadViewModel::setYoutubeVisible(bool value) {
    assign(this, youtubeVisible_, std::move(value), &UploadViewModel::youtubeVisibleChanged);
}

void UploadViewModel::setFacebookVisible(bool value) {
    assign(this, facebookVisible_, std::move(value), &UploadViewModel::facebookVisibleChanged);
}

void UploadViewModel::setLinkedinVisible(bool value) {
    assign(this, linkedinVisible_, std::move(value), &UploadViewModel::linkedinVisibleChanged);
}

void UploadViewModel::setTiktokVisible(bool value) {
    assign(this, tiktokVisible_, std::move(value), &UploadViewModel::tiktokVisibleChanged);
}

void UploadViewModel::setIsDraggingOver(bool value) {
    assign(this, isDraggingOver_, std::move(value), &UploadViewModel::isDraggingOverChanged);
}

void UploadViewModel::setAppLevelError(std::optional<QString> value) {
    assign(this, appLevelError_, std::move(value), &UploadViewModel::appLevelErrorChanged);
}

void UploadViewModel::setSelectedPlatforms(QList<Platform> value) {
    assignSelection(std::move(value), false);
}

void UploadViewModel::insertPlatform(Platform platform) {
    QList<Platform> next = selectedPlatforms_;
    next.append(platform);
    assignSelection(std::move(next), true);
}

void UploadViewModel::removePlatform(Platform platform) {
    QList<Platform> next = selectedPlatforms_;
    next.removeAll(platform);
    assignSelection(std::move(next), true);
}

void UploadViewModel::setDefaultTags(QStringList value) {
    assign(this, defaultTags_, std::move(value), &UploadViewModel::defaultTagsChanged);
}

bool UploadViewModel::isVisible(Platform) const {
    return false;
}

void UploadViewModel::setVisible(Platform, bool) {}

void UploadViewModel::setDefaultTagsEnabled(bool) {}
void UploadViewModel::addDefaultTag(const QString&) {}
void UploadViewModel::removeDefaultTag(const QString&) {}
void UploadViewModel::syncTagsFromDefaults() {}

UploadMetadata UploadViewModel::buildMetadata() const {
    return {};
}

UploadEvent UploadViewModel::makeHistoryEvent(const QList<Platform>&, const std::optional<QUrl>&,
                                              const std::optional<QUrl>&, const std::optional<QUrl>&,
                                              const std::optional<QUrl>&, const QList<Platform>&,
                                              const QList<Platform>&, const std::optional<QString>&,
                                              const std::optional<QString>&, const std::optional<QString>&,
                                              const std::optional<QString>&) const {
    return {};
}

void UploadViewModel::recordAnalytics(const QList<Platform>&, const std::optional<QUrl>&, const std::optional<QUrl>&,
                                      const std::optional<QUrl>&, const std::optional<QUrl>&, const QList<Platform>&,
                                      const QList<Platform>&, const std::optional<QString>&,
                                      const std::optional<QString>&, const std::optional<QString>&,
                                      const std::optional<QString>&) {}

void UploadViewModel::openFilePicker() {}
void UploadViewModel::openCoverPicker() {}

Preferences& UploadViewModel::preferences() const {
    return dependencies_.preferences ? *dependencies_.preferences : Preferences::shared();
}

const KeychainManager& UploadViewModel::keychain() const {
    return dependencies_.keychain ? *dependencies_.keychain : KeychainManager::shared();
}

Scheduler& UploadViewModel::scheduler() const {
    return dependencies_.scheduler ? *dependencies_.scheduler : Scheduler::system();
}

UploadViewModel::Connections UploadViewModel::connectionTest() const {
    return {};
}

void UploadViewModel::assignSelection(QList<Platform> value, bool inPlace) {
    // A set kept as a list: allPlatforms() order, each platform once.
    QList<Platform> normalised;
    for (Platform platform : allPlatforms()) {
        if (value.contains(platform)) {
            normalised.append(platform);
        }
    }
    value = std::move(normalised);
    QList<Platform> previous = selectedPlatforms_;
    if (inPlace) {
        selectedPlatforms_ = std::move(value);
        Q_EMIT selectedPlatformsChanged();
    } else {
        assign(this, selectedPlatforms_, std::move(value), &UploadViewModel::selectedPlatformsChanged);
    }
    handleSelectionChange(previous);
}

void UploadViewModel::handleSelectionChange(const QList<Platform>&) {}
void UploadViewModel::storeDefaultTags() {}
void UploadViewModel::captureVideoBookmark() {}
void UploadViewModel::captureCoverBookmark() {}

}  // namespace vellomar
