/*
 * Checks and presents the video chosen in the upload form. A real change of the model's videoURL
 * runs handleNewSelection, which clears the old thumbnail and duration and starts a background
 * check. runCheck reads the file size, then the probe's duration, then one frame. On the main
 * thread, applyCheck applies the outcome only for the newest check of the file still chosen: it
 * either shows the thumbnail or rejects the file with a message. A drop either chooses its file
 * directly or first copies it in the background, and the static text helpers format sizes,
 * durations and rejection messages.
 */
#include "window/video_drop_zone.h"

#include "core/background_call.h"
#include "core/observable.h"
#include "platform/ffmpeg_video_probe.h"
#include "platform/private_temp_copy.h"
#include "window/upload_view_model.h"

#include <QFile>
#include <QLocale>

#include <cmath>
#include <sys/stat.h>

namespace vellomar {
namespace {

// The size of a regular file; none for anything else (a FIFO or device must not be read).
std::optional<qint64> regularFileSize(const QString& path) {
    // stat follows symbolic links, so a link to a regular file counts; an empty path or a failing
    // stat yields none.
    struct stat status {};
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &status) != 0 || !S_ISREG(status.st_mode)) {
        return std::nullopt;
    }
    return static_cast<qint64>(status.st_size);
}

// Fraction digits without trailing zeros: "12.3", "12", "1.05".
QString decimalText(double value, int decimals) {
    // A default QLocale follows the application's locale, so digits and the decimal point may
    // differ from "12.3".
    const QLocale locale;
    QString text = locale.toString(value, 'f', decimals);
    // Trimming runs only when there are decimals, so "120" at zero decimals keeps its zeros;
    // "12.00" becomes "12." and then "12".
    if (decimals > 0) {
        while (text.endsWith(QLatin1Char('0'))) {
            text.chop(1);
        }
        if (text.endsWith(locale.decimalPoint())) {
            text.chop(locale.decimalPoint().size());
        }
    }
    return text;
}

}  // namespace

// Carries runCheck's result from the worker to the main thread; seconds is kept on a tooLong
// verdict for the message, and frame is only filled on a pass.
struct VideoDropZone::CheckOutcome {
    enum class Verdict { passed, tooLarge, tooLong };
    Verdict verdict = Verdict::passed;
    double seconds = 0;
    std::optional<VideoFrame> frame;
};

VideoDropZone::VideoDropZone(UploadViewModel& model, QObject* parent) : VideoDropZone(model, Dependencies(), parent) {}

VideoDropZone::VideoDropZone(UploadViewModel& model, Dependencies dependencies, QObject* parent)
    : QObject(parent), model_(model), dependencies_(std::move(dependencies)) {
    // The probe is shared so that a running worker lambda keeps its own reference to it.
    if (!dependencies_.probe) {
        dependencies_.probe = std::make_shared<FfmpegVideoProbe>();
    }
    // The zone opens no dialog itself; by default the pick action goes through the model's picker.
    onPickFile_ = [this] { model_.openFilePicker(); };
    // Any change of videoURL runs handleNewSelection, including the clearing done by reject and
    // removeVideo.
    connect(&model_, &UploadViewModel::videoURLChanged, this, &VideoDropZone::handleNewSelection);
    connect(&model_, &UploadViewModel::isDraggingOverChanged, this, &VideoDropZone::stateChanged);
}

VideoDropZone::~VideoDropZone() = default;

void VideoDropZone::setShowError(bool value) {
    // stateChanged follows the field's own signal, so a redraw reads the updated flag.
    assignIfChanged(showError_, value, [this] {
        Q_EMIT showErrorChanged();
        Q_EMIT stateChanged();
    });
}

void VideoDropZone::setLocked(bool value) {
    assignIfChanged(isLocked_, value, [this] {
        Q_EMIT isLockedChanged();
        Q_EMIT stateChanged();
    });
}

void VideoDropZone::setOnPickFile(std::function<void()> action) { onPickFile_ = std::move(action); }

// Together these split the showError state by whether a message is held: a message means a
// rejection, none means no video was given.
bool VideoDropZone::isValidationError() const { return showError_ && validationError_.has_value(); }

bool VideoDropZone::isMissingVideoPrompt() const { return showError_ && !validationError_.has_value(); }

bool VideoDropZone::isDraggingOver() const { return !isLocked_ && model_.isDraggingOver(); }

// A chosen video outranks any message; whether a thumbnail exists decides between the two card
// forms.
VideoDropZone::Content VideoDropZone::content() const {
    if (model_.videoURL()) {
        return thumbnail_ ? Content::cardWithThumbnail : Content::cardRow;
    }
    if (isValidationError()) {
        return Content::validationError;
    }
    return isMissingVideoPrompt() ? Content::missingVideoPrompt : Content::empty;
}

void VideoDropZone::click() {
    // Unlike browse, a click does nothing while a video is chosen, so clicking the card never
    // replaces it.
    if (!model_.videoURL() && !isLocked_ && onPickFile_) {
        onPickFile_();
    }
}

void VideoDropZone::browse() {
    if (!isLocked_ && onPickFile_) {
        onPickFile_();
    }
}

void VideoDropZone::removeVideo() {
    if (!isLocked_) {
        model_.setVideoURL(std::nullopt);
    }
}

void VideoDropZone::setDraggingOver(bool value) {
    if (!isLocked_) {
        model_.setIsDraggingOver(value);
    }
}

bool VideoDropZone::drop(const QList<DroppedFile>& items) {
    // A drop is refused only when locked or empty; every accepted drop ends with dropFinished.
    if (isLocked_ || items.isEmpty()) {
        return false;
    }
    const DroppedFile& first = items.first();
    // A remote URL is accepted but chooses nothing.
    if (!first.url.isLocalFile()) {
        Q_EMIT dropFinished();
        return true;
    }
    // Choosing the file fires videoURLChanged, which starts the check.
    if (first.inPlace) {
        model_.setVideoURL(first.url);
        Q_EMIT dropFinished();
        return true;
    }
    // A large file takes a while to copy: off the main thread, chosen when done.
    const auto copied = runInBackground([path = first.url.toLocalFile()]() -> std::optional<QString> {
        try {
            return PrivateTempCopy::copy(path, QStringLiteral("vellomar-"));
        } catch (const PrivateTempCopy::Failed&) {
            return std::nullopt;  // nothing is chosen, and nothing is said
        }
    });
    // A failed copy chooses nothing but still ends the drop.
    continueOn(this, copied, [this](QFuture<std::optional<QString>> done) {
        if (const std::optional<QString> copy = done.result()) {
            model_.setVideoURL(QUrl::fromLocalFile(*copy));
        }
        Q_EMIT dropFinished();
    });
    return true;
}

void VideoDropZone::appear() {
    // The current thumbnail stays on screen until the new check's outcome arrives.
    if (const std::optional<QUrl> url = model_.videoURL(); url && url->isLocalFile()) {
        generateThumbnail(*url);
    }
}

void VideoDropZone::handleNewSelection() {
    // Cleared first so the card never shows the previous file's frame or length for a new file.
    setThumbnail(std::nullopt);
    setDurationString(QString());
    const std::optional<QUrl> url = model_.videoURL();
    // Without a file the message stays: a rejection clears the selection itself.
    if (url && url->isLocalFile()) {
        setValidationError(std::nullopt);
        generateThumbnail(*url);
    }
    Q_EMIT stateChanged();
}

// Static and given only copies, so the worker reads no member of the zone; the size test runs
// first so an oversized file is never probed.
VideoDropZone::CheckOutcome VideoDropZone::runCheck(const QString& path, const VideoProbe& probe) {
    CheckOutcome outcome;
    // Anything but a regular file is treated as unreadable: no size, no duration, no frame.
    const std::optional<qint64> size = regularFileSize(path);
    if (!size) {
        return outcome;
    }
    if (*size > maxBytes) {
        outcome.verdict = CheckOutcome::Verdict::tooLarge;
        return outcome;
    }
    // An unknown duration counts as 0 seconds: it passes, and the frame is taken at 0.
    outcome.seconds = probe.duration(path).value_or(0.0);
    // Not-a-number compares false and passes.
    if (outcome.seconds > maxSeconds) {
        outcome.verdict = CheckOutcome::Verdict::tooLong;
        return outcome;
    }
    // A 0.4 s clip is sampled at 0 s and a 10 s clip at 1 s, so the frame time never passes the
    // end of a short clip.
    const double frameTime = outcome.seconds >= 1.0 ? 1.0 : 0.0;
    outcome.frame = probe.frame(path, frameTime, thumbnailMaxWidth, thumbnailMaxHeight);
    return outcome;
}

void VideoDropZone::generateThumbnail(const QUrl& url) {
    // Each check gets the next number (the first is 1); a later selection raises latestCheck_ and
    // outdates earlier checks.
    const quint64 check = ++latestCheck_;
    const auto checked =
        runInBackground([probe = dependencies_.probe, path = url.toLocalFile()] { return runCheck(path, *probe); });
    continueOn(this, checked,
               [this, check, url](QFuture<CheckOutcome> done) { applyCheck(check, url, done.result()); });
}

void VideoDropZone::applyCheck(quint64 check, const QUrl& url, const CheckOutcome& outcome) {
    // A check that a newer one replaced, or whose file is no longer chosen, changes nothing.
    if (check == latestCheck_ && model_.videoURL() == url) {
        switch (outcome.verdict) {
        case CheckOutcome::Verdict::tooLarge:
            reject(sizeRejection());
            break;
        case CheckOutcome::Verdict::tooLong:
            reject(durationRejection(outcome.seconds));
            break;
        case CheckOutcome::Verdict::passed:
            // A passing check without a frame leaves the plain card row, with no duration text.
            if (outcome.frame) {
                setThumbnail(outcome.frame);
                setDurationString(videoDuration(outcome.seconds));
                Q_EMIT stateChanged();
            }
            break;
        }
    }
    // Emitted for stale checks too, so a waiter learns that every check it started has ended.
    Q_EMIT checkFinished();
}

void VideoDropZone::reject(const QString& message) {
    // Clearing the URL first runs handleNewSelection, which keeps messages when no file is chosen,
    // so the message set next is the one that stays.
    model_.setVideoURL(std::nullopt);
    setShowError(true);
    setValidationError(message);
    Q_EMIT stateChanged();
}

void VideoDropZone::setThumbnail(std::optional<VideoFrame> value) {
    assignIfChanged(thumbnail_, std::move(value), [this] { Q_EMIT thumbnailChanged(); });
}

void VideoDropZone::setDurationString(QString value) {
    assignIfChanged(durationString_, std::move(value), [this] { Q_EMIT durationStringChanged(); });
}

void VideoDropZone::setValidationError(std::optional<QString> value) {
    assignIfChanged(validationError_, std::move(value), [this] { Q_EMIT validationErrorChanged(); });
}

QString VideoDropZone::fileSize(const QUrl& url) {
    const std::optional<qint64> size = url.isLocalFile() ? regularFileSize(url.toLocalFile()) : std::nullopt;
    return size ? byteCountText(*size) : QString();
}

QString VideoDropZone::byteCountText(qint64 bytes) {
    // Zero and negative counts both read "Zero KB".
    if (bytes <= 0) {
        return QStringLiteral("Zero KB");
    }
    if (bytes == 1) {
        return QStringLiteral("1 byte");
    }
    if (bytes < 1000) {
        return QStringLiteral("%1 bytes").arg(bytes);
    }
    struct Unit {
        double size;
        int decimals;
        const char* name;
    };
    // Decimal units with fixed fraction digits: 12,345,678 bytes picks MB, 12.345678 at one
    // decimal gives "12.3 MB".
    static constexpr Unit units[] = {{1e3, 0, "KB"}, {1e6, 1, "MB"}, {1e9, 2, "GB"}, {1e12, 2, "TB"}, {1e15, 2, "PB"}};
    constexpr int lastUnit = std::size(units) - 1;
    int unit = 0;
    // Stops at the largest unit whose size the count reaches; the last unit, PB, takes everything
    // above.
    while (unit < lastUnit && bytes >= units[unit + 1].size) {
        ++unit;
    }
    double value = bytes / units[unit].size;
    const double scale = std::pow(10.0, units[unit].decimals);
    // 999,999 bytes round to 1,000 KB: shown as 1 MB instead.
    if (unit < lastUnit && std::round(value * scale) / scale >= 1000) {
        ++unit;
        value = bytes / units[unit].size;
    }
    return decimalText(value, units[unit].decimals) + QLatin1Char(' ') + QLatin1String(units[unit].name);
}

QString VideoDropZone::videoDuration(double seconds) {
    // Negative and NaN durations read "0:00".
    if (std::isnan(seconds) || seconds < 0) {
        seconds = 0;
    }
    // Never convert an unbounded value to an integer.
    if (!std::isfinite(seconds) || seconds >= 1e15) {
        return QStringLiteral("--:--");
    }
    // Truncation, not rounding: 59.9 s reads "0:59", and 3725 s reads "1:02:05".
    const auto whole = static_cast<qint64>(seconds);
    const qint64 minutes = (whole % 3600) / 60;
    const qint64 rest = whole % 60;
    if (whole < 3600) {
        return QStringLiteral("%1:%2").arg(minutes).arg(rest, 2, 10, QLatin1Char('0'));
    }
    return QStringLiteral("%1:%2:%3")
        .arg(whole / 3600)
        .arg(minutes, 2, 10, QLatin1Char('0'))
        .arg(rest, 2, 10, QLatin1Char('0'));
}

QString VideoDropZone::sizeRejection() { return QStringLiteral("File exceeds 1 GB — please compress your video."); }

// For example, 200.5 seconds gives "Video exceeds 3 min limit (3:20) — please trim your video."
QString VideoDropZone::durationRejection(double seconds) {
    return QStringLiteral("Video exceeds 3 min limit (") + videoDuration(seconds) +
           QStringLiteral(") — please trim your video.");
}

}  // namespace vellomar
