#pragma once

#include "core/keychain/keychain_manager.h"
#include "core/links/facebook_permalink.h"
#include "core/models/platform.h"
#include "core/models/privacy_level.h"
#include "core/models/upload_metadata.h"
#include "platform/preferences.h"
#include "stores/upload_event.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <chrono>
#include <functional>
#include <optional>

namespace vellomar {

class FilePicker;
class Scheduler;
class UploadAnalyticsStore;

// The upload form: every choice for one upload, the platform selection and the
// visibility flags. Main thread only.
//
// Each field has a getter, a setter and a change signal. A setter stores the
// value always but signals only a real change; the handlers tied to a field
// (bookmark capture for the two files, the selection upkeep) run after every
// assignment, changed or not. In-place changes of the selection and of the
// default tags are always signalled.
class UploadViewModel : public QObject {
    Q_OBJECT
public:
    static constexpr int maxDefaultTags = 10;
    static constexpr std::chrono::milliseconds bookmarkRetryInterval{150};
    static constexpr int bookmarkRetries = 5;

    // Every collaborator the model reaches. Preferences, keychain and history are required.
    struct Dependencies {
        Preferences* preferences = nullptr;
        const KeychainManager* keychain = nullptr;
        // Used only when a batch is recorded, so the history database opens on first use.
        UploadAnalyticsStore* history = nullptr;
        // None: the pickers do nothing (nothing below the widgets layer can show a dialog).
        FilePicker* filePicker = nullptr;
        Scheduler* scheduler = nullptr;
        FacebookPermalink facebookPermalink = FacebookPermalink();
        std::function<QDateTime()> now;  // none: the current time
        // The keychain is read by preselectPlatforms(), not by the constructor:
        // the application's first frame shows only the YouTube choice, which needs no keychain.
        bool preselectLater = false;
    };

    // Reads the preferences and the keychain synchronously.
    explicit UploadViewModel(Dependencies dependencies, QObject* parent = nullptr);
    ~UploadViewModel() override;

    // Selects each visible platform whose stored choice is selected and, but
    // for YouTube, whose account the keychain holds. The constructor does it
    // unless told to leave it for later.
    void preselectPlatforms();

    // --- Fields, in declaration order ---
    const std::optional<QUrl>& videoURL() const { return videoURL_; }
    void setVideoURL(std::optional<QUrl> value);
    const std::optional<QByteArray>& videoBookmark() const { return videoBookmark_; }
    void setVideoBookmark(std::optional<QByteArray> value);
    // Kept in allPlatforms() order without duplicates.
    const QList<Platform>& selectedPlatforms() const { return selectedPlatforms_; }
    void setSelectedPlatforms(QList<Platform> value);
    bool isSelected(Platform platform) const { return selectedPlatforms_.contains(platform); }
    // In-place changes: always signalled, even when nothing changes.
    void insertPlatform(Platform platform);
    void removePlatform(Platform platform);
    const QString& title() const { return title_; }
    void setTitle(QString value);
    const std::optional<QUrl>& coverURL() const { return coverURL_; }
    void setCoverURL(std::optional<QUrl> value);
    const std::optional<QByteArray>& coverBookmark() const { return coverBookmark_; }
    void setCoverBookmark(std::optional<QByteArray> value);
    const QString& caption() const { return caption_; }
    void setCaption(QString value);
    bool shareToFeed() const { return shareToFeed_; }
    void setShareToFeed(bool value);
    const QString& description() const { return description_; }
    void setDescription(QString value);
    const QString& tags() const { return tags_; }
    void setTags(QString value);
    bool tagsManuallyEdited() const { return tagsManuallyEdited_; }
    void setTagsManuallyEdited(bool value);
    const QStringList& defaultTags() const { return defaultTags_; }
    void setDefaultTags(QStringList value);
    // Written through setDefaultTagsEnabled(bool), the operation below.
    bool defaultTagsEnabled() const { return defaultTagsEnabled_; }
    const QString& category() const { return category_; }
    void setCategory(QString value);
    PrivacyLevel privacy() const { return privacy_; }
    void setPrivacy(PrivacyLevel value);
    const QString& youtubeLanguage() const { return youtubeLanguage_; }
    void setYoutubeLanguage(QString value);
    const QString& youtubeTitleLanguage() const { return youtubeTitleLanguage_; }
    void setYoutubeTitleLanguage(QString value);
    const QString& youtubeLicense() const { return youtubeLicense_; }
    void setYoutubeLicense(QString value);
    bool youtubeEmbeddable() const { return youtubeEmbeddable_; }
    void setYoutubeEmbeddable(bool value);
    bool youtubeMadeForKids() const { return youtubeMadeForKids_; }
    void setYoutubeMadeForKids(bool value);
    bool youtubeAgeRestricted() const { return youtubeAgeRestricted_; }
    void setYoutubeAgeRestricted(bool value);
    bool youtubePaidPromo() const { return youtubePaidPromo_; }
    void setYoutubePaidPromo(bool value);
    bool youtubeContainsAI() const { return youtubeContainsAI_; }
    void setYoutubeContainsAI(bool value);
    const QString& youtubeLocation() const { return youtubeLocation_; }
    void setYoutubeLocation(QString value);
    const QString& youtubePlaylistId() const { return youtubePlaylistId_; }
    void setYoutubePlaylistId(QString value);
    bool facebookPostToFeed() const { return facebookPostToFeed_; }
    void setFacebookPostToFeed(bool value);
    // "PUBLIC", "CONNECTIONS" or "LOGGED_IN".
    const QString& linkedinVisibility() const { return linkedinVisibility_; }
    void setLinkedinVisibility(QString value);
    bool linkedinDisableResharing() const { return linkedinDisableResharing_; }
    void setLinkedinDisableResharing(bool value);
    bool instagramVisible() const { return instagramVisible_; }
    void setInstagramVisible(bool value);
    bool youtubeVisible() const { return youtubeVisible_; }
    void setYoutubeVisible(bool value);
    bool facebookVisible() const { return facebookVisible_; }
    void setFacebookVisible(bool value);
    bool linkedinVisible() const { return linkedinVisible_; }
    void setLinkedinVisible(bool value);
    bool tiktokVisible() const { return tiktokVisible_; }
    void setTiktokVisible(bool value);
    // The visibility flag of any platform.
    bool isVisible(Platform platform) const;
    void setVisible(Platform platform, bool value);
    bool isDraggingOver() const { return isDraggingOver_; }
    void setIsDraggingOver(bool value);
    const std::optional<QString>& appLevelError() const { return appLevelError_; }
    void setAppLevelError(std::optional<QString> value);

    // --- Default tags ---
    // Switches the default tags on or off, stores the switch, and adds them to
    // or strips them from the tags text.
    void setDefaultTagsEnabled(bool enabled);
    // Adds the comma-separated tags (up to 10 in all), stores the list and syncs the tags text.
    void addDefaultTag(const QString& typed);
    void removeDefaultTag(const QString& tag);
    // Copies the list into the tags text unless the user edited it or the switch is off.
    void syncTagsFromDefaults();

    // --- Metadata and history ---
    UploadMetadata buildMetadata() const;
    // The history event of a finished batch, dated now.
    UploadEvent makeHistoryEvent(const QList<Platform>& batchPlatforms, const std::optional<QUrl>& youtubeURL,
                                 const std::optional<QUrl>& instagramURL, const std::optional<QUrl>& facebookURL,
                                 const std::optional<QUrl>& linkedinURL, const QList<Platform>& failedPlatforms,
                                 const QList<Platform>& cancelledPlatforms,
                                 const std::optional<QString>& instagramError,
                                 const std::optional<QString>& youtubeError,
                                 const std::optional<QString>& facebookError,
                                 const std::optional<QString>& linkedinError) const;
    // Builds the event and stores it in the upload history; the reason when that failed.
    [[nodiscard]] std::optional<QString> recordAnalytics(
        const QList<Platform>& batchPlatforms, const std::optional<QUrl>& youtubeURL,
        const std::optional<QUrl>& instagramURL, const std::optional<QUrl>& facebookURL,
        const std::optional<QUrl>& linkedinURL, const QList<Platform>& failedPlatforms,
        const QList<Platform>& cancelledPlatforms, const std::optional<QString>& instagramError,
        const std::optional<QString>& youtubeError, const std::optional<QString>& facebookError,
        const std::optional<QString>& linkedinError);
    // Stores an event built earlier in the upload history; the reason when that failed.
    [[nodiscard]] std::optional<QString> recordEvent(const UploadEvent& event);

    // --- File pickers ---
    // Modal; on confirmation assigns the chosen file to videoURL / coverURL.
    void openFilePicker();
    void openCoverPicker();

Q_SIGNALS:
    void videoURLChanged();
    void videoBookmarkChanged();
    void selectedPlatformsChanged();
    void titleChanged();
    void coverURLChanged();
    void coverBookmarkChanged();
    void captionChanged();
    void shareToFeedChanged();
    void descriptionChanged();
    void tagsChanged();
    void tagsManuallyEditedChanged();
    void defaultTagsChanged();
    void defaultTagsEnabledChanged();
    void categoryChanged();
    void privacyChanged();
    void youtubeLanguageChanged();
    void youtubeTitleLanguageChanged();
    void youtubeLicenseChanged();
    void youtubeEmbeddableChanged();
    void youtubeMadeForKidsChanged();
    void youtubeAgeRestrictedChanged();
    void youtubePaidPromoChanged();
    void youtubeContainsAIChanged();
    void youtubeLocationChanged();
    void youtubePlaylistIdChanged();
    void facebookPostToFeedChanged();
    void linkedinVisibilityChanged();
    void linkedinDisableResharingChanged();
    void instagramVisibleChanged();
    void youtubeVisibleChanged();
    void facebookVisibleChanged();
    void linkedinVisibleChanged();
    void tiktokVisibleChanged();
    void isDraggingOverChanged();
    void appLevelErrorChanged();

private:
    struct Connections {
        bool instagram = false;
        bool facebook = false;
        bool linkedin = false;
    };

    Preferences& preferences() const;
    const KeychainManager& keychain() const;
    Scheduler& scheduler() const;
    Connections connectionTest() const;
    void assignSelection(QList<Platform> value, bool inPlace);
    void handleSelectionChange(const QList<Platform>& previous);
    void storeDefaultTags();

    // Which URL field a bookmark belongs to, and where its bookmark goes.
    struct BookmarkField;
    static const BookmarkField videoBookmarkField;
    static const BookmarkField coverBookmarkField;
    void captureVideoBookmark();
    void captureCoverBookmark();
    void captureBookmark(const BookmarkField& field);
    void applyBookmark(const BookmarkField& field, const std::optional<QByteArray>& bookmark);
    void scheduleBookmarkRetry(const BookmarkField& field, const QUrl& url, int attempt);

    Dependencies dependencies_;

    std::optional<QUrl> videoURL_;
    std::optional<QByteArray> videoBookmark_;
    QList<Platform> selectedPlatforms_;
    QString title_;
    std::optional<QUrl> coverURL_;
    std::optional<QByteArray> coverBookmark_;
    QString caption_;
    bool shareToFeed_ = true;
    QString description_;
    QString tags_;
    bool tagsManuallyEdited_ = false;
    QStringList defaultTags_;
    bool defaultTagsEnabled_ = true;
    QString category_ = QStringLiteral("Entertainment");
    PrivacyLevel privacy_ = PrivacyLevel::isPublic;
    QString youtubeLanguage_ = QStringLiteral("hr");
    QString youtubeTitleLanguage_ = QStringLiteral("hr");
    QString youtubeLicense_;
    bool youtubeEmbeddable_ = true;
    bool youtubeMadeForKids_ = false;
    bool youtubeAgeRestricted_ = false;
    bool youtubePaidPromo_ = false;
    bool youtubeContainsAI_ = false;
    QString youtubeLocation_;
    QString youtubePlaylistId_;
    bool facebookPostToFeed_ = true;
    QString linkedinVisibility_ = QStringLiteral("PUBLIC");
    bool linkedinDisableResharing_ = false;
    bool instagramVisible_ = true;
    bool youtubeVisible_ = true;
    bool facebookVisible_ = true;
    bool linkedinVisible_ = true;
    bool tiktokVisible_ = false;
    bool isDraggingOver_ = false;
    std::optional<QString> appLevelError_;
};

}  // namespace vellomar
