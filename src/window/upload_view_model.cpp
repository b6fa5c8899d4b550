/*
 * Holds the upload form's state as a QObject with one change signal per field. Start values come
 * from the preferences, and the platform selections, default tags and last video folder are
 * written back to them. Plain setters hand their change signal to assignIfChanged. The platform
 * selection goes through assignSelection, which orders it, stores the per-platform choice and may
 * clear the tags. Choosing a video or cover captures a file bookmark, retrying on the scheduler
 * when one cannot be made at once. buildMetadata and makeHistoryEvent turn the form into the
 * upload payload and the history record.
 */
#include "core/graphemes.h"
#include "window/upload_view_model.h"

#include "core/observable.h"
#include "platform/file_bookmark.h"
#include "platform/required.h"
#include "stores/upload_analytics_store.h"
#include "window/file_picker.h"
#include "window/form_text.h"
#include "window/scheduler.h"

#include <utility>

namespace vellomar {
namespace {

// Pairs a field with its change signal through a member-function pointer, so each setter is one
// call that passes the emission to assignIfChanged as a callback.
template <typename T>
void assign(UploadViewModel* model, T& field, T value, void (UploadViewModel::*changed)()) {
    assignIfChanged(field, std::move(value), [&] { Q_EMIT(model->*changed)(); });
}

const QString defaultTagsKey = QStringLiteral("defaultTags");
const QString defaultTagsEnabledKey = QStringLiteral("defaultTagsEnabled");
const QString lastVideoFolderKey = QStringLiteral("lastVideoFolder");
const QString tagSeparator = QStringLiteral(", ");

// The visibility and selection keys are made per platform by appending the platform's raw value to
// a fixed prefix.
QString visibleKey(Platform platform) { return QStringLiteral("platformVisible_") + rawValue(platform); }

QString selectedKey(Platform platform) { return QStringLiteral("platformSelected_") + rawValue(platform); }

// Only local files can get a bookmark. Any other URL gives none, which captureBookmark treats as a
// failure and then retries.
std::optional<QByteArray> bookmarkOf(const QUrl& url) {
    return url.isLocalFile() ? FileBookmark::create(url.toLocalFile()) : std::nullopt;
}

// The link's fully encoded text for the history record, or none when there is no link.
std::optional<QString> absoluteText(const std::optional<QUrl>& url) {
    return url ? std::optional<QString>(url->toString(QUrl::FullyEncoded)) : std::nullopt;
}

QStringList rawValues(const QList<Platform>& platforms) {
    QStringList names;
    for (Platform platform : platforms) {
        names.append(rawValue(platform));
    }
    return names;
}

// The file name without its last extension ("My.Clip.mov" gives "My.Clip").
QString nameWithoutExtension(const QUrl& url) {
    const QString name = url.fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // The test dot > 0 keeps names such as ".mov" whole, and dot < size - 1 keeps "clip." whole;
    // any other name loses everything from its last dot.
    return dot > 0 && dot < name.size() - 1 ? name.left(dot) : name;
}

}  // namespace

// Checks each dependency with required() before anything else, then loads the stored defaults. The
// default tags are cut to maxDefaultTags, and the defaults count as enabled unless stored off.
// Every platform is visible unless stored otherwise, except TikTok, which starts hidden.
UploadViewModel::UploadViewModel(Dependencies dependencies, QObject* parent)
    : QObject(parent), dependencies_(std::move(dependencies)) {
    required(dependencies_.keychain, "the upload form needs the keychain");
    required(dependencies_.history, "the upload form needs the history store");
    required(dependencies_.scheduler, "the upload form needs a scheduler");
    Preferences& stored = required(dependencies_.preferences, "the upload form needs the preferences");
    defaultTags_ = stored.stringListValue(defaultTagsKey).value_or(QStringList()).mid(0, maxDefaultTags);
    defaultTagsEnabled_ = stored.boolValue(defaultTagsEnabledKey).value_or(true);
    // The tags field starts as the enabled default tags joined by comma and space: stored ["a",
    // "b"] gives "a, b".
    tags_ = defaultTagsEnabled_ ? defaultTags_.join(tagSeparator) : QString();
    instagramVisible_ = stored.boolValue(visibleKey(Platform::instagram)).value_or(true);
    youtubeVisible_ = stored.boolValue(visibleKey(Platform::youtube)).value_or(true);
    facebookVisible_ = stored.boolValue(visibleKey(Platform::facebook)).value_or(true);
    linkedinVisible_ = stored.boolValue(visibleKey(Platform::linkedin)).value_or(true);
    tiktokVisible_ = stored.boolValue(visibleKey(Platform::tiktok)).value_or(false);
    // preselectLater postpones the keyring reads of preselectPlatforms(). Until that runs, only
    // YouTube, which needs no connection, may be selected, and this direct assignment emits no
    // signal and stores nothing.
    if (!dependencies_.preselectLater) {
        preselectPlatforms();
    } else if (youtubeVisible_ && stored.boolValue(selectedKey(Platform::youtube)).value_or(true)) {
        // Shown at once; preselectPlatforms() selects it again with the bookkeeping.
        selectedPlatforms_ = {Platform::youtube};
    }
}

UploadViewModel::~UploadViewModel() = default;

// Adds each platform that is visible, stored as selected (yes when nothing is stored) and, apart
// from YouTube, connected. TikTok is never preselected. YouTube may already be in the list from
// the constructor, but assignSelection keeps each platform only once.
void UploadViewModel::preselectPlatforms() {
    Preferences& stored = preferences();
    const Connections connected = connectionTest();
    const bool instagramStored = stored.boolValue(selectedKey(Platform::instagram)).value_or(true);
    const bool youtubeStored = stored.boolValue(selectedKey(Platform::youtube)).value_or(true);
    const bool facebookStored = stored.boolValue(selectedKey(Platform::facebook)).value_or(true);
    const bool linkedinStored = stored.boolValue(selectedKey(Platform::linkedin)).value_or(true);
    // One selection change for all of them: each change asks the keyring again.
    QList<Platform> next = selectedPlatforms_;
    if (instagramVisible_ && instagramStored && connected.instagram) {
        next.append(Platform::instagram);
    }
    if (youtubeStored && youtubeVisible_) {
        next.append(Platform::youtube);
    }
    if (connected.facebook && facebookVisible_ && facebookStored) {
        next.append(Platform::facebook);
    }
    if (linkedinVisible_ && linkedinStored && connected.linkedin) {
        next.append(Platform::linkedin);
    }
    // Passing true makes the selection signal fire even when the list ends up unchanged, such as
    // when the constructor had already selected YouTube.
    assignSelection(std::move(next), true);
}

// The bookmark is captured again even when the URL did not change; a none URL clears the bookmark.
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

// As with the video, setting the cover always recaptures its bookmark, but a cover bookmark is
// never saved as the last folder.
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

void UploadViewModel::setTags(QString value) { assign(this, tags_, std::move(value), &UploadViewModel::tagsChanged); }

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

// Replacing the whole list goes through assign, whereas insertPlatform and removePlatform use the
// in-place path, which always emits.
void UploadViewModel::setSelectedPlatforms(QList<Platform> value) { assignSelection(std::move(value), false); }

// Appending a platform that is already selected is harmless, because assignSelection keeps each
// platform once.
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

namespace {

// One row links a platform to its visibility getter and setter, so isVisible and setVisible can
// work by platform without a switch.
struct VisibilityField {
    Platform platform;
    bool (UploadViewModel::*get)() const;
    void (UploadViewModel::*set)(bool);
};

// Every platform needs a row here: a lookup that finds none falls back to the first row, which is
// Facebook's.
constexpr VisibilityField visibilityFields[] = {
    {Platform::facebook, &UploadViewModel::facebookVisible, &UploadViewModel::setFacebookVisible},
    {Platform::instagram, &UploadViewModel::instagramVisible, &UploadViewModel::setInstagramVisible},
    {Platform::linkedin, &UploadViewModel::linkedinVisible, &UploadViewModel::setLinkedinVisible},
    {Platform::youtube, &UploadViewModel::youtubeVisible, &UploadViewModel::setYoutubeVisible},
    {Platform::tiktok, &UploadViewModel::tiktokVisible, &UploadViewModel::setTiktokVisible},
};

const VisibilityField& visibilityField(Platform platform) {
    for (const VisibilityField& field : visibilityFields) {
        if (field.platform == platform) {
            return field;
        }
    }
    return visibilityFields[0];  // unreachable: every platform has a row
}

}  // namespace

bool UploadViewModel::isVisible(Platform platform) const { return (this->*visibilityField(platform).get)(); }

// Goes through the named setter, so the visibility change signal fires just as it does for a
// direct call.
void UploadViewModel::setVisible(Platform platform, bool value) { (this->*visibilityField(platform).set)(value); }

// Stores the flag and then rewrites the tags text. Turning it on appends each default tag not
// already present, compared case-insensitively: if the text splits into "Cat" and "dog" and the
// defaults are ["cat", "Bird"], the text becomes "Cat, dog, Bird". Turning it off drops the pieces
// equal to a default tag, compared case-sensitively.
void UploadViewModel::setDefaultTagsEnabled(bool enabled) {
    assign(this, defaultTagsEnabled_, enabled, &UploadViewModel::defaultTagsEnabledChanged);
    preferences().setBool(defaultTagsEnabledKey, enabled);
    const QStringList current = form_text::splitTags(tags_);
    if (enabled) {
        QStringList lowered;
        for (const QString& piece : current) {
            lowered.append(piece.toLower());
        }
        QStringList missing;
        for (const QString& tag : defaultTags_) {
            if (!lowered.contains(tag.toLower())) {
                missing.append(tag);
            }
        }
        // With nothing missing the text stays exactly as typed, not re-joined.
        if (!missing.isEmpty()) {
            setTags((current + missing).join(tagSeparator));
        }
    } else {
        QStringList kept;
        for (const QString& piece : current) {
            if (!defaultTags_.contains(piece)) {
                kept.append(piece);
            }
        }
        setTags(kept.join(tagSeparator));
        // Any leftover tags count as the user's own, so syncTagsFromDefaults will not overwrite
        // them. An empty result lets the defaults flow in again later.
        setTagsManuallyEdited(!kept.isEmpty());
    }
}

// Adds each piece of the typed text unless it is already a default (case-sensitive) or the list
// already holds maxDefaultTags; each addition emits its own signal. Storing and syncing run even
// when nothing was added.
void UploadViewModel::addDefaultTag(const QString& typed) {
    for (const QString& piece : form_text::splitTags(typed)) {
        if (defaultTags_.size() >= maxDefaultTags) {
            break;
        }
        if (defaultTags_.contains(piece)) {
            continue;
        }
        defaultTags_.append(piece);
        Q_EMIT defaultTagsChanged();
    }
    storeDefaultTags();
    syncTagsFromDefaults();
}

// Removes every copy of the tag; the signal, the storing and the sync happen even if the tag was
// not in the list.
void UploadViewModel::removeDefaultTag(const QString& tag) {
    defaultTags_.removeAll(tag);
    Q_EMIT defaultTagsChanged();
    storeDefaultTags();
    syncTagsFromDefaults();
}

// Rewrites only a field the defaults still control: once the user has edited the tags or turned
// the defaults off, their text is left alone.
void UploadViewModel::syncTagsFromDefaults() {
    if (tagsManuallyEdited_ || !defaultTagsEnabled_) {
        return;
    }
    setTags(defaultTags_.join(tagSeparator));
}

UploadMetadata UploadViewModel::buildMetadata() const {
    UploadMetadata metadata;
    metadata.title = title_;
    metadata.coverURL = coverURL_;
    // Only an exactly empty caption falls back to the title: an empty caption with the title
    // "Trip" sends "Trip", but a caption of spaces is sent as typed.
    metadata.caption = caption_.isEmpty() ? title_ : caption_;
    metadata.shareToFeed = shareToFeed_;
    metadata.description = description_;
    metadata.tags = form_text::cleanedTags(tags_);
    metadata.category = category_;
    metadata.privacy = privacy_;
    metadata.youtubeLanguage = youtubeLanguage_;
    metadata.youtubeTitleLanguage = youtubeTitleLanguage_;
    metadata.youtubeLicense = youtubeLicense_;
    metadata.youtubeEmbeddable = youtubeEmbeddable_;
    metadata.youtubeMadeForKids = youtubeMadeForKids_;
    metadata.youtubeAgeRestricted = youtubeAgeRestricted_;
    metadata.youtubePaidPromo = youtubePaidPromo_;
    metadata.youtubeContainsAI = youtubeContainsAI_;
    metadata.youtubeLocation = youtubeLocation_;
    metadata.youtubePlaylistId = youtubePlaylistId_;
    metadata.linkedinVisibility = linkedinVisibility_;
    metadata.linkedinDisableResharing = linkedinDisableResharing_;
    return metadata;
}

// Builds the record from the form as it is at the moment of the call, plus the results passed in.
// The id stays none, and the date comes from the injected clock when there is one, else from the
// current UTC time.
UploadEvent UploadViewModel::makeHistoryEvent(
    const QList<Platform>& batchPlatforms, const std::optional<QUrl>& youtubeURL,
    const std::optional<QUrl>& instagramURL, const std::optional<QUrl>& facebookURL,
    const std::optional<QUrl>& linkedinURL, const QList<Platform>& failedPlatforms,
    const QList<Platform>& cancelledPlatforms, const std::optional<QString>& instagramError,
    const std::optional<QString>& youtubeError, const std::optional<QString>& facebookError,
    const std::optional<QString>& linkedinError) const {
    const QStringList userTags = form_text::splitTags(tags_);

    UploadEvent event;
    event.id = std::nullopt;
    event.date = dependencies_.now ? dependencies_.now() : QDateTime::currentDateTimeUtc();
    event.platforms = rawValues(batchPlatforms);
    event.hasCoverPhoto = coverURL_.has_value();
    // A YouTube description counts only when YouTube is in the batch and the description is not
    // blank after trimming spaces and tabs.
    event.hasYouTubeDescription =
        batchPlatforms.contains(Platform::youtube) && !form_text::trimSpacesAndTabs(description_).isEmpty();
    event.tagCount = userTags.size();
    event.tagsMode = form_text::tagsMode(userTags, defaultTags_, defaultTagsEnabled_);
    event.instagramSharedToFeed = batchPlatforms.contains(Platform::instagram) && shareToFeed_;
    event.hasCaption = !form_text::trimSpacesAndTabs(caption_).isEmpty();
    event.videoTitle = videoURL_ ? nameWithoutExtension(*videoURL_) : QString();
    event.youtubeURL = absoluteText(youtubeURL);
    event.instagramURL = absoluteText(instagramURL);
    // Unlike the other links, the Facebook link passes through the permalink sanitiser before it
    // is stored.
    event.facebookURL = dependencies_.facebookPermalink.sanitizeForStorage(absoluteText(facebookURL));
    event.linkedinURL = absoluteText(linkedinURL);
    event.failedPlatforms = rawValues(failedPlatforms);
    event.cancelledPlatforms = rawValues(cancelledPlatforms);
    event.facebookPostedToFeed = facebookPostToFeed_;
    event.linkedinVisibility = linkedinVisibility_;
    event.linkedinDisableResharing = linkedinDisableResharing_;
    event.youtubePrivacy = rawValue(privacy_);
    // The lengths are counted in grapheme clusters, not UTF-16 code units, so an emoji made of
    // several code points counts as one.
    event.titleLength = graphemeCount(title_);
    event.captionLength = graphemeCount(caption_);
    event.descriptionLength = graphemeCount(description_);
    event.instagramError = instagramError;
    event.youtubeError = youtubeError;
    event.facebookError = facebookError;
    event.linkedinError = linkedinError;
    event.tiktokAllowComment = true;
    event.tiktokAllowDuet = true;
    event.tiktokAllowStitch = true;
    return event;
}

// Builds the record from the current form and passes it straight to the history store, returning
// whatever record() gives back.
std::optional<QString> UploadViewModel::recordAnalytics(
    const QList<Platform>& batchPlatforms, const std::optional<QUrl>& youtubeURL,
    const std::optional<QUrl>& instagramURL, const std::optional<QUrl>& facebookURL,
    const std::optional<QUrl>& linkedinURL, const QList<Platform>& failedPlatforms,
    const QList<Platform>& cancelledPlatforms, const std::optional<QString>& instagramError,
    const std::optional<QString>& youtubeError, const std::optional<QString>& facebookError,
    const std::optional<QString>& linkedinError) {
    const UploadEvent event =
        makeHistoryEvent(batchPlatforms, youtubeURL, instagramURL, facebookURL, linkedinURL, failedPlatforms,
                         cancelledPlatforms, instagramError, youtubeError, facebookError, linkedinError);
    return recordEvent(event);
}

std::optional<QString> UploadViewModel::recordEvent(const UploadEvent& event) {
    return dependencies_.history->record(event);
}

// Does nothing when no picker was injected. The start folder comes from the bookmark that
// applyBookmark stores for videos.
void UploadViewModel::openFilePicker() {
    if (!dependencies_.filePicker) {
        return;
    }
    FilePickerRequest request;
    request.acceptedTypes = {QStringLiteral("video/*"), QStringLiteral("video/mp4"), QStringLiteral("video/quicktime")};
    // A stale bookmark still names a useful place to start.
    if (const auto bookmark = preferences().dataValue(lastVideoFolderKey)) {
        if (const auto resolved = FileBookmark::resolve(*bookmark)) {
            request.startLocation = resolved->path;
        }
    }
    const FilePickerAnswer answer = dependencies_.filePicker->pickFile(request);
    // A cancelled picker leaves the current video untouched. Confirming sets the URL, which in
    // turn captures a new bookmark.
    if (answer.confirmed) {
        setVideoURL(answer.url);
    }
}

// Unlike the video picker, this picker has no remembered start folder.
void UploadViewModel::openCoverPicker() {
    if (!dependencies_.filePicker) {
        return;
    }
    FilePickerRequest request;
    request.acceptedTypes = {QStringLiteral("image/jpeg"), QStringLiteral("image/png"), QStringLiteral("image/heic"),
                             QStringLiteral("image/tiff"), QStringLiteral("image/*")};
    request.message = QStringLiteral("Choose a cover photo / thumbnail");
    const FilePickerAnswer answer = dependencies_.filePicker->pickFile(request);
    if (answer.confirmed) {
        setCoverURL(answer.url);
    }
}

// These dereference the pointers that the constructor passed through required().
Preferences& UploadViewModel::preferences() const { return *dependencies_.preferences; }

const KeychainManager& UploadViewModel::keychain() const { return *dependencies_.keychain; }

Scheduler& UploadViewModel::scheduler() const { return *dependencies_.scheduler; }

// Asks the keyring on every call. Instagram and LinkedIn each need both of their items, while
// Facebook needs only its page token.
UploadViewModel::Connections UploadViewModel::connectionTest() const {
    const KeychainManager& items = keychain();
    Connections connected;
    // The second item of a pair is read only when the first is there.
    connected.instagram = items.load(KeychainKey::igAccessToken) && items.load(KeychainKey::igBusinessId);
    connected.facebook = items.load(KeychainKey::fbPageToken).has_value();
    connected.linkedin = items.load(KeychainKey::liAccessToken) && items.load(KeychainKey::liPersonId);
    return connected;
}

// Rebuilds the list in allPlatforms() order from whatever it is given, so a repeated platform
// appears once. With inPlace the equality check is skipped and the signal always fires. Either
// way, handleSelectionChange runs with the list as it was before.
void UploadViewModel::assignSelection(QList<Platform> value, bool inPlace) {
    // A set kept as a list: allPlatforms() order, each platform once.
    QList<Platform> normalised;
    for (Platform platform : allPlatforms()) {
        if (value.contains(platform)) {
            normalised.append(platform);
        }
    }
    // The previous list is copied before the assignment so that handleSelectionChange can compare
    // the old list with the new one.
    QList<Platform> previous = selectedPlatforms_;
    if (inPlace) {
        selectedPlatforms_ = std::move(normalised);
        Q_EMIT selectedPlatformsChanged();
    } else {
        assign(this, selectedPlatforms_, std::move(normalised), &UploadViewModel::selectedPlatformsChanged);
    }
    handleSelectionChange(previous);
}

void UploadViewModel::handleSelectionChange(const QList<Platform>& previous) {
    // Only the step from selected to unselected clears the tags and the manual-edit mark; a
    // selection that never had YouTube keeps its tags.
    if (previous.contains(Platform::youtube) && !selectedPlatforms_.contains(Platform::youtube)) {
        setTags(QString());
        setTagsManuallyEdited(false);
    }
    const Connections connected = connectionTest();
    Preferences& stored = preferences();
    // A hidden or unconnected platform keeps the choice stored for it before.
    const auto storeSelection = [&](Platform platform, bool applies) {
        if (applies) {
            stored.setBool(selectedKey(platform), selectedPlatforms_.contains(platform));
        }
    };
    // TikTok's selection is never stored. YouTube's is stored whenever YouTube is visible, since
    // it needs no connection.
    storeSelection(Platform::instagram, connected.instagram && instagramVisible_);
    storeSelection(Platform::youtube, youtubeVisible_);
    storeSelection(Platform::facebook, connected.facebook && facebookVisible_);
    storeSelection(Platform::linkedin, connected.linkedin && linkedinVisible_);
}

void UploadViewModel::storeDefaultTags() { preferences().setStringList(defaultTagsKey, defaultTags_); }

// Describes one bookmarked file of the form: how to read its URL, how to set its bookmark, and
// whether a captured bookmark is also saved as the last video folder.
struct UploadViewModel::BookmarkField {
    const std::optional<QUrl>& (UploadViewModel::*url)() const;
    void (UploadViewModel::*setBookmark)(std::optional<QByteArray>);
    bool remembersFolder;
};

// Static objects, so the retry lambda can hold a reference to a field that outlives the call that
// scheduled it.
const UploadViewModel::BookmarkField UploadViewModel::videoBookmarkField{&UploadViewModel::videoURL,
                                                                         &UploadViewModel::setVideoBookmark, true};
const UploadViewModel::BookmarkField UploadViewModel::coverBookmarkField{&UploadViewModel::coverURL,
                                                                         &UploadViewModel::setCoverBookmark, false};

void UploadViewModel::captureVideoBookmark() { captureBookmark(videoBookmarkField); }

void UploadViewModel::captureCoverBookmark() { captureBookmark(coverBookmarkField); }

// A missing URL clears the bookmark at once. Otherwise a bookmark is tried now, and a failure
// starts the retries at attempt 1.
void UploadViewModel::captureBookmark(const BookmarkField& field) {
    const std::optional<QUrl> url = (this->*field.url)();
    if (!url) {
        (this->*field.setBookmark)(std::nullopt);
        return;
    }
    const std::optional<QByteArray> bookmark = bookmarkOf(*url);
    // The result is applied even when it is none, so the previous file's bookmark does not linger
    // while the retries run.
    applyBookmark(field, bookmark);
    if (!bookmark) {
        scheduleBookmarkRetry(field, *url, 1);
    }
}

// Only a field marked to remember its folder, which is the video's, stores the bookmark as the
// last folder, and only when a bookmark exists.
void UploadViewModel::applyBookmark(const BookmarkField& field, const std::optional<QByteArray>& bookmark) {
    (this->*field.setBookmark)(bookmark);
    if (bookmark && field.remembersFolder) {
        preferences().setData(lastVideoFolderKey, *bookmark);
    }
}

// Waits bookmarkRetryInterval on the scheduler with this model as the context; under
// TimerScheduler, a destroyed model never runs the retry. If bookmarkRetries were 3, attempts 1
// and 2 would reschedule on failure, and attempt 3 would apply whatever it got.
void UploadViewModel::scheduleBookmarkRetry(const BookmarkField& field, const QUrl& url, int attempt) {
    scheduler().schedule(bookmarkRetryInterval, this, [this, &field, url, attempt] {
        // Another file was chosen meanwhile: its own capture owns the field now.
        if ((this->*field.url)() != url) {
            return;
        }
        const std::optional<QByteArray> bookmark = bookmarkOf(url);
        // A success ends the retries at any attempt. On the last attempt a failure is applied as
        // none, and no further retry is scheduled.
        if (bookmark || attempt == bookmarkRetries) {
            applyBookmark(field, bookmark);
            return;
        }
        scheduleBookmarkRetry(field, url, attempt + 1);
    });
}

}  // namespace vellomar
