#pragma once

#include "core/color.h"
#include "platform/video_frame.h"
#include "platform/video_probe.h"
#include "window/window_palette.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

namespace vellomar {

class UploadViewModel;

// The video intake box: its checks, messages and states. The widget that draws
// it forwards drops, clicks and hover to it and shows what it holds. The chosen
// file itself is the form model's videoURL; every newly chosen file is checked
// against the size and duration limits off the main thread, and a file that
// fails is dropped from the selection with a message. Main thread only.
class VideoDropZone : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 maxBytes = 1073741824;  // 1 GiB; exactly this much passes
    static constexpr double maxSeconds = 180;       // exactly this long passes
    static constexpr int thumbnailMaxWidth = 600;
    static constexpr int thumbnailMaxHeight = 300;

    // The box's own colours.
    static const Color& yellow() { return window_palette::yellowColor(); }
    static Color borderIdle() { return Color::fromHex(window_palette::mutedInk); }
    static Color dropLabelColor() { return Color::fromHex(window_palette::dropLabel); }

    // What the box shows, in the order the first that holds wins.
    enum class Content { cardWithThumbnail, cardRow, validationError, missingVideoPrompt, empty };

    struct DroppedFile {
        QUrl url;
        // False when the desktop handed over a file that goes away after the drop.
        bool inPlace = true;
    };

    struct Dependencies {
        std::shared_ptr<const VideoProbe> probe;  // none: FFmpeg
    };

    explicit VideoDropZone(UploadViewModel& model, QObject* parent = nullptr);
    VideoDropZone(UploadViewModel& model, Dependencies dependencies, QObject* parent = nullptr);
    ~VideoDropZone() override;

    // --- Inputs from the window ---
    // The window's "show a video error" flag; the box sets it on a rejection, never clears it.
    bool showError() const { return showError_; }
    void setShowError(bool value);
    // An upload is running: every way of changing the video is blocked.
    bool isLocked() const { return isLocked_; }
    void setLocked(bool value);
    // What clicking the box or its browse buttons does; the form model's video picker by default.
    void setOnPickFile(std::function<void()> action);

    // --- View state ---
    const std::optional<VideoFrame>& thumbnail() const { return thumbnail_; }
    const QString& durationString() const { return durationString_; }
    const std::optional<QString>& validationError() const { return validationError_; }
    bool isValidationError() const;
    bool isMissingVideoPrompt() const;
    // The drag highlight, never shown on a locked box.
    bool isDraggingOver() const;
    Content content() const;

    // --- What the user does ---
    // A click anywhere on the box: picks a file when none is chosen and the box is unlocked.
    void click();
    // The browse buttons of the messages and the empty state.
    void browse();
    // The remove button of the card.
    void removeVideo();
    // Hover of a drag; ignored while locked.
    void setDraggingOver(bool value);
    // Returns whether the drop is accepted. Only the first item counts; a file
    // that is not available in place is copied (off the main thread) into the
    // process's private temporary folder as "vellomar-<UUID>.<ext>", and the copy
    // is chosen. The copy is never deleted by the program.
    bool drop(const QList<DroppedFile>& items);
    // The box is shown again while a video is chosen: checks it again.
    void appear();

    // Starts the size, duration and thumbnail check of a file and returns at once.
    void generateThumbnail(const QUrl& url);

    // --- Texts ---
    // The file's size as "12.3 MB" (decimal units); empty when it cannot be read.
    static QString fileSize(const QUrl& url);
    static QString byteCountText(qint64 bytes);
    // "m:ss" below an hour, "h:mm:ss" from then on; whole seconds, truncated.
    static QString videoDuration(double seconds);
    static QString sizeRejection();
    static QString durationRejection(double seconds);
    // The fixed lines of the empty state and of the missing-video prompt.
    static QString dropLabel() { return QStringLiteral("Drop video here"); }
    static QString browseLabel() { return QStringLiteral("or Browse Files\u2026"); }
    static QString limitsHint() { return QStringLiteral("MP4 recommended \u00b7 Max 1 GB \u00b7 3 min"); }
    static QString missingVideoLabel() { return QStringLiteral("VELLOOMAR needs more juice!"); }
    static QString missingVideoAction() { return QStringLiteral("Click here to add video."); }

Q_SIGNALS:
    void showErrorChanged();
    void isLockedChanged();
    void thumbnailChanged();
    void durationStringChanged();
    void validationErrorChanged();
    // Any of the above or the chosen video or its hover changed: redraw.
    void stateChanged();
    // A check ended, whether or not its outcome still applied.
    void checkFinished();
    // An accepted drop has been handled, whether or not it chose a file.
    void dropFinished();

private:
    struct CheckOutcome;

    // Runs on a worker thread.
    static CheckOutcome runCheck(const QString& path, const VideoProbe& probe);
    void handleNewSelection();
    void applyCheck(quint64 check, const QUrl& url, const CheckOutcome& outcome);
    void reject(const QString& message);
    void setThumbnail(std::optional<VideoFrame> value);
    void setDurationString(QString value);
    void setValidationError(std::optional<QString> value);

    UploadViewModel& model_;
    Dependencies dependencies_;
    std::function<void()> onPickFile_;
    bool showError_ = false;
    bool isLocked_ = false;
    std::optional<VideoFrame> thumbnail_;
    QString durationString_;
    std::optional<QString> validationError_;
    // Only the latest check may apply its outcome.
    quint64 latestCheck_ = 0;
};

}  // namespace vellomar
