/*
 * Shows the video box as one of five pages picked by VideoDropZone::content(), throwing the page
 * away and building a fresh one each time the zone emits stateChanged, while the zone keeps the
 * rules and receives every click, browse, remove, drag and drop. The constructor ties the zone's
 * error flag to the ContentView's in both directions and keeps the zone's lock following the main
 * window state's rowsLocked. A lock cover sits above whichever page is shown while locked, tinting
 * it and swallowing mouse presses through eventFilter. The view paints the outline itself, and the
 * page's child widgets draw over it.
 */
#include "ui/main_window/video_drop_zone_view.h"

#include "ui/controls/focus_ring.h"
#include "ui/look/palette.h"
#include "ui/look/symbols.h"
#include "ui/look/theme.h"
#include "ui/main_window/text_button.h"
#include "window/content_view.h"
#include "window/main_window_state.h"
#include "window/upload_view_model.h"
#include "window/video_drop_zone.h"
#include "window/wrap_points.h"

#include <QDragEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTextLayout>

namespace vellomar {

namespace {

// Side of the remove button; the locked thumbnail card reserves the same size in its corner.
constexpr int removeButtonSide = 18;

// A label showing one of our symbols.
QLabel* symbolLabel(const QString& name, int size, const QColor& tint, QWidget* parent) {
    auto* label = new QLabel(parent);
    // Rendered at the parent's device pixel ratio so the symbol stays sharp on high-density
    // screens.
    label->setPixmap(symbols::pixmap(name, QSize(size, size), tint, parent->devicePixelRatioF()));
    label->setFixedSize(size, size);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

QLabel* textLabel(const QString& text, const QFont& font, const QColor& color, QWidget* parent) {
    auto* label = new QLabel(parent);
    // File names and messages come from outside: never markup.
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setFont(font);
    // HexArgb keeps the colour's alpha in the style sheet, so translucent inks stay translucent.
    label->setStyleSheet(QStringLiteral("color: %1;").arg(color.name(QColor::HexArgb)));
    return label;
}

// A button that is only a symbol, optionally on a dark disc.
class SymbolButton : public QAbstractButton {
public:
    SymbolButton(const QString& name, const QColor& tint, bool onDisc, QWidget* parent)
        : QAbstractButton(parent), name_(name), tint_(tint), onDisc_(onDisc) {
        setCursor(Qt::PointingHandCursor);
        // Fixed to the remove button's side, the only size this button is built at here.
        setFixedSize(removeButtonSide, removeButtonSide);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (onDisc_) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(palette::black.alpha(102));
            painter.drawEllipse(QRectF(rect()));
        }
        // The symbol is inset one point on each side so it sits inside the disc's edge.
        symbols::paint(painter, QRectF(rect()).adjusted(1, 1, -1, -1), name_, tint_);
        // A radius of half the width makes the focus ring a circle around the button.
        if (focus_ring::shown(*this)) focus_ring::paintWithin(painter, QRectF(rect()), width() / 2.0);
    }

private:
    QString name_;
    QColor tint_;
    bool onDisc_;
};

// A file name on up to three lines, wrapped at its separators (anywhere only
// inside a piece wider than the line) and cut in the middle when longer.
class FileNameLabel : public QLabel {
public:
    FileNameLabel(const QString& name, QWidget* parent) : QLabel(parent), name_(name) {
        setObjectName(QStringLiteral("video_file_name"));
        setTextFormat(Qt::PlainText);
        setText(name);
        setFont(theme::font(12, QFont::DemiBold));
        // Exactly three lines tall; the Ignored horizontal policy keeps a long name from widening
        // the box.
        setFixedHeight(fontMetrics().lineSpacing() * maxLines);
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        // Breaks at word boundaries, and inside a word only when that word is wider than the line.
        option_.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        // Recomputed on every resize, since how many lines the name needs depends on the width.
        QLabel::resizeEvent(event);
        const QFontMetrics metrics(font());
        const QString marked = WrapPoints::marked(name_);
        shown_ = marked;
        // Shorter by a character at a time until three lines hold it.
        for (int room = width() * maxLines; room > 0 && linesFor(shown_) > maxLines;
             room -= metrics.averageCharWidth()) {
            shown_ = metrics.elidedText(marked, Qt::ElideMiddle, room);
        }
    }

    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setFont(font());
        painter.setPen(palette::ink());
        painter.drawText(QRectF(rect()), shown_, option_);
    }

private:
    static constexpr int maxLines = 3;

    // Lays the text out at the current width with the same wrap option as paintEvent, so the count
    // matches what gets drawn.
    int linesFor(const QString& text) const {
        QTextLayout layout(text, font());
        layout.setTextOption(option_);
        layout.beginLayout();
        int lines = 0;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width());
            ++lines;
        }
        layout.endLayout();
        return lines;
    }

    QString name_;
    QString shown_;
    QTextOption option_;
};

// The card's page: under the thumbnail it draws the thumbnail's shadow, which
// reaches past the thumbnail's own edges.
class ThumbnailCardPage : public QWidget {
public:
    using QWidget::QWidget;
    void setThumbnail(QWidget* thumbnail) { thumbnail_ = thumbnail; }

protected:
    void paintEvent(QPaintEvent*) override {
        // setThumbnail is only called when the zone had a frame, so without a picture no shadow is
        // drawn.
        if (!thumbnail_) return;
        QPainter painter(this);
        // Black at 28 %, radius 6, 2 down, following the picture's rounded corners.
        theme::paintShadow(painter, QRectF(thumbnail_->geometry()), 6, 6, QPointF(0, 2), 0.28);
    }

private:
    // QPointer turns null if the label is deleted, and paintEvent then draws nothing.
    QPointer<QWidget> thumbnail_;
};

// Wraps the frame's RGBA bytes (4 per pixel, rows packed at width × 4) and copies them, so the
// returned image owns its pixels instead of pointing into the frame.
QImage imageOf(const VideoFrame& frame) {
    return QImage(reinterpret_cast<const uchar*>(frame.rgba.constData()), frame.width, frame.height, frame.width * 4,
                  QImage::Format_RGBA8888)
        .copy();
}

}  // namespace

VideoDropZoneView::VideoDropZoneView(MainWindowState& state, VideoDropZone& zone, QWidget* parent)
    : QAbstractButton(parent), state_(state), view_(state.view()), zone_(zone) {
    setObjectName(QStringLiteral("video_drop_zone"));
    setAcceptDrops(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setFixedHeight(200);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    // The window's missing-video flag and the box's are one, bound both ways.
    zone_.setShowError(view_.showVideoError());
    connect(&view_, &ContentView::showVideoErrorChanged, this, [this] { zone_.setShowError(view_.showVideoError()); });
    connect(&zone_, &VideoDropZone::showErrorChanged, this, [this] { view_.setShowVideoError(zone_.showError()); });
    // Locking follows rowsLocked on every state change. The pages read isLocked when built, to
    // disable browse buttons and leave out remove buttons.
    zone_.setLocked(state_.rowsLocked());
    connect(&state_, &MainWindowState::changed, this, [this] { zone_.setLocked(state_.rowsLocked()); });
    connect(&zone_, &VideoDropZone::stateChanged, this, &VideoDropZoneView::rebuild);
    // Clicks on the box outside its child buttons go to the zone; the child buttons handle their
    // own clicks.
    connect(this, &QAbstractButton::clicked, &zone_, &VideoDropZone::click);

    // The cover is made before the first rebuild, which sizes, shows and raises it over the page.
    lockCover_ = new QWidget(this);
    lockCover_->setObjectName(QStringLiteral("video_drop_zone_lock"));
    // Through this filter the cover is painted and mouse presses on it are eaten.
    lockCover_->installEventFilter(this);
    lockCover_->hide();
    rebuild();
}

void VideoDropZoneView::resizeEvent(QResizeEvent* event) {
    QAbstractButton::resizeEvent(event);
    if (content_) {
        // The page and the cover both fill the whole box.
        content_->setGeometry(rect());
    }
    lockCover_->setGeometry(rect());
}

void VideoDropZoneView::rebuild() {
    if (content_) {
        // Hidden at once so the old and new pages never show together while the old one waits for
        // deletion.
        content_->hide();
        // Possibly inside the click of one of its own buttons.
        content_->deleteLater();
    }
    // Each builder makes a new page parented to this view; content_ then points at it.
    switch (zone_.content()) {
    case VideoDropZone::Content::cardWithThumbnail:
        content_ = buildCardWithThumbnail();
        break;
    case VideoDropZone::Content::cardRow:
        content_ = buildCardRow();
        break;
    case VideoDropZone::Content::validationError:
        content_ = buildValidationError();
        break;
    case VideoDropZone::Content::missingVideoPrompt:
        content_ = buildMissingPrompt();
        break;
    case VideoDropZone::Content::empty:
        content_ = buildEmpty();
        break;
    }
    // Sized here because resizeEvent only covers later size changes.
    content_->setGeometry(rect());
    content_->show();
    lockCover_->setVisible(zone_.isLocked());
    // The new page was created after the cover and would otherwise stack above it.
    lockCover_->raise();
    updateAccessibleName();
    update();
}

QWidget* VideoDropZoneView::browseButton(const QString& text, QWidget* parent) {
    auto* button = new TextButton(text, theme::font(14, QFont::DemiBold), palette::yellow(), parent);
    button->setObjectName(QStringLiteral("video_browse_button"));
    button->setAccessibleName(text);
    // Disabled while locked; a later lock change takes effect only when a rebuild makes a new
    // button.
    button->setEnabled(!zone_.isLocked());
    connect(button, &QAbstractButton::clicked, &zone_, &VideoDropZone::browse);
    return button;
}

QWidget* VideoDropZoneView::removeButton(const QColor& tint, bool onDisc, QWidget* parent) {
    auto* button = new SymbolButton(QStringLiteral("xmark.circle.fill"), tint, onDisc, parent);
    button->setObjectName(QStringLiteral("video_remove_button"));
    button->setAccessibleName(QStringLiteral("Remove video"));
    connect(button, &QAbstractButton::clicked, &zone_, &VideoDropZone::removeVideo);
    return button;
}

QWidget* VideoDropZoneView::buildEmpty() {
    auto* page = new QWidget(this);
    page->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    auto* column = new QVBoxLayout(page);
    column->setSpacing(6);
    // The stretches above and below centre the column vertically.
    column->addStretch(1);
    // Read once at build time, so the icon switches only when the page is rebuilt.
    const bool dragging = zone_.isDraggingOver();
    auto* icon =
        symbolLabel(dragging ? QStringLiteral("arrow.down.circle.fill") : QStringLiteral("icloud.and.arrow.up"), 36,
                    dragging ? palette::yellow() : palette::ink(0.35), page);
    column->addWidget(icon, 0, Qt::AlignHCenter);
    column->addWidget(textLabel(VideoDropZone::dropLabel(), theme::font(14, QFont::Medium), palette::promptInk(), page),
                      0, Qt::AlignHCenter);
    column->addWidget(browseButton(VideoDropZone::browseLabel(), page), 0, Qt::AlignHCenter);
    column->addWidget(textLabel(VideoDropZone::limitsHint(), theme::font(10), palette::mutedInk(), page), 0,
                      Qt::AlignHCenter);
    column->addStretch(1);
    return page;
}

QWidget* VideoDropZoneView::buildMissingPrompt() {
    auto* page = new QWidget(this);
    auto* column = new QVBoxLayout(page);
    column->setSpacing(6);
    column->addStretch(1);
    auto* mark = new QLabel(page);
    mark->setPixmap(theme::headerIconPixmap(48, page->devicePixelRatioF()));
    mark->setFixedSize(48, 48);
    column->addWidget(mark, 0, Qt::AlignHCenter);
    column->addWidget(
        textLabel(VideoDropZone::missingVideoLabel(), theme::font(14, QFont::Medium), palette::promptInk(), page), 0,
        Qt::AlignHCenter);
    column->addWidget(browseButton(VideoDropZone::missingVideoAction(), page), 0, Qt::AlignHCenter);
    column->addStretch(1);
    return page;
}

QWidget* VideoDropZoneView::buildValidationError() {
    auto* page = new QWidget(this);
    auto* column = new QVBoxLayout(page);
    column->setSpacing(6);
    column->addStretch(1);
    column->addWidget(symbolLabel(QStringLiteral("exclamationmark.triangle.fill"), 36, palette::fieldError(0.85), page),
                      0, Qt::AlignHCenter);
    // No error text gives an empty message.
    auto* message =
        textLabel(zone_.validationError().value_or(QString()), theme::font(12, QFont::Medium), palette::ink(), page);
    message->setObjectName(QStringLiteral("video_error_message"));
    // Long messages wrap, with 12-point side margins keeping them off the outline.
    message->setWordWrap(true);
    message->setAlignment(Qt::AlignHCenter);
    message->setContentsMargins(12, 0, 12, 0);
    column->addWidget(message);
    column->addWidget(browseButton(VideoDropZone::browseLabel(), page), 0, Qt::AlignHCenter);
    column->addStretch(1);
    return page;
}

QWidget* VideoDropZoneView::buildCardRow() {
    auto* page = new QWidget(this);
    auto* row = new QHBoxLayout(page);
    row->setContentsMargins(14, 0, 14, 0);
    row->setSpacing(10);
    row->addWidget(symbolLabel(QStringLiteral("film.fill"), 20, palette::yellow(), page));
    auto* column = new QVBoxLayout();
    column->setSpacing(2);
    column->addStretch(1);
    // No video URL gives an empty file name.
    const QUrl video = view_.vm().videoURL().value_or(QUrl());
    auto* name = textLabel(QString(), theme::monospacedDigitsFont(12), palette::ink(), page);
    name->setObjectName(QStringLiteral("video_file_name"));
    // Cut in the middle to 170 px so the start and the extension both stay visible; the full name
    // is in the tooltip.
    name->setText(name->fontMetrics().elidedText(video.fileName(), Qt::ElideMiddle, 170));
    name->setToolTip(video.fileName());
    column->addWidget(name);
    auto* size =
        textLabel(VideoDropZone::fileSize(video), theme::font(10), palette().color(QPalette::PlaceholderText), page);
    size->setObjectName(QStringLiteral("video_file_size"));
    column->addWidget(size);
    column->addStretch(1);
    row->addLayout(column, 1);
    // No remove button while locked.
    if (!zone_.isLocked()) {
        row->addWidget(removeButton(palette::mutedInk(), false, page));
    }
    return page;
}

QWidget* VideoDropZoneView::buildCardWithThumbnail() {
    auto* page = new ThumbnailCardPage(this);
    auto* row = new QHBoxLayout(page);
    row->setContentsMargins(10, 8, 0, 8);
    row->setSpacing(0);
    auto* thumbnail = new QLabel(page);
    thumbnail->setObjectName(QStringLiteral("video_thumbnail"));
    // The 182 height plus the row's 8-point top and bottom margins fills 198 of the box's fixed
    // 200.
    thumbnail->setFixedSize(90, 182);
    if (zone_.thumbnail()) {
        // Cropped to fill, aspect kept, with rounded corners.
        const QImage frame = imageOf(*zone_.thumbnail());
        const qreal ratio = page->devicePixelRatioF();
        // Made in device pixels: at ratio 2 the pixmap is 180 × 364 pixels, drawn as 90 × 182
        // points.
        QPixmap picture(QSize(90, 182) * ratio);
        picture.setDevicePixelRatio(ratio);
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        QPainterPath clip;
        clip.addRoundedRect(QRectF(0, 0, 90, 182), 6, 6);
        painter.setClipPath(clip);
        // The image is scaled until both sides cover the target, and source takes its centre.
        // Example: a 1920 × 1080 frame at ratio 1 scales by 182/1080 to about 324 × 182, and
        // source starts at x = (324 − 90)/2 = 117.
        const QImage scaled =
            frame.scaled(QSize(90, 182) * ratio, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        const QRectF source((scaled.width() - 90 * ratio) / 2, (scaled.height() - 182 * ratio) / 2, 90 * ratio,
                            182 * ratio);
        painter.drawImage(QRectF(0, 0, 90, 182), scaled, source);
        painter.end();
        thumbnail->setPixmap(picture);
        // Only a thumbnail with a picture gets the page's shadow.
        page->setThumbnail(thumbnail);
    }
    row->addWidget(thumbnail);
    auto* column = new QVBoxLayout();
    column->setContentsMargins(12, 12 + 32, 12, 12);
    column->setSpacing(6);
    const QUrl video = view_.vm().videoURL().value_or(QUrl());
    // The name wraps to three lines and is cut in the middle beyond that.
    column->addWidget(new FileNameLabel(video.fileName(), page));
    auto* duration = new QWidget(page);
    auto* durationRow = new QHBoxLayout(duration);
    durationRow->setContentsMargins(0, 0, 0, 0);
    durationRow->setSpacing(4);
    durationRow->addWidget(symbolLabel(QStringLiteral("clock"), 11, palette::ink(0.7), duration));
    auto* durationText =
        textLabel(zone_.durationString(), theme::monospacedDigitsFont(11), palette::ink(0.7), duration);
    durationText->setObjectName(QStringLiteral("video_duration"));
    durationRow->addWidget(durationText, 1);
    column->addWidget(duration);
    auto* size = textLabel(VideoDropZone::fileSize(video), theme::font(11), palette::ink(0.7), page);
    size->setObjectName(QStringLiteral("video_file_size"));
    column->addWidget(size);
    column->addStretch(1);
    row->addLayout(column, 1);
    // The remove button's corner keeps its width while locked, so the name wraps the same way.
    auto* corner = new QVBoxLayout();
    corner->setContentsMargins(8, 0, 8, 8);
    if (zone_.isLocked()) {
        // Spacing and strut reserve the button's height and width.
        corner->addSpacing(removeButtonSide);
        corner->addStrut(removeButtonSide);
    } else {
        corner->addWidget(removeButton(palette::paleInk(), true, page));
    }
    corner->addStretch(1);
    row->addLayout(corner);
    return page;
}

void VideoDropZoneView::updateAccessibleName() {
    QString name;
    switch (zone_.content()) {
    case VideoDropZone::Content::cardWithThumbnail:
    case VideoDropZone::Content::cardRow: {
        const QUrl video = view_.vm().videoURL().value_or(QUrl());
        // The name reads as file name and size, followed by the duration when there is one.
        name = QStringLiteral("Video: %1, %2").arg(video.fileName(), VideoDropZone::fileSize(video));
        if (!zone_.durationString().isEmpty()) {
            name += QStringLiteral(", ") + zone_.durationString();
        }
        break;
    }
    case VideoDropZone::Content::validationError:
        name = zone_.validationError().value_or(QString());
        break;
    case VideoDropZone::Content::missingVideoPrompt:
        name = VideoDropZone::missingVideoLabel() + QStringLiteral(" ") + VideoDropZone::missingVideoAction();
        break;
    case VideoDropZone::Content::empty:
        name = VideoDropZone::dropLabel() + QStringLiteral(", ") + VideoDropZone::browseLabel();
        break;
    }
    if (zone_.isLocked()) {
        name += QStringLiteral(" (locked while uploading)");
    }
    setAccessibleName(name);
}

void VideoDropZoneView::dragEnterEvent(QDragEnterEvent* event) {
    // Refused while locked or when the drag carries no URLs; an ignored enter means Qt sends no
    // drop here.
    if (zone_.isLocked() || !event->mimeData()->hasUrls()) {
        event->ignore();
        return;
    }
    zone_.setDraggingOver(true);
    event->acceptProposedAction();
}

void VideoDropZoneView::dragLeaveEvent(QDragLeaveEvent* event) {
    // Leaving clears the hover state the empty page and the outline read.
    zone_.setDraggingOver(false);
    event->accept();
}

void VideoDropZoneView::dropEvent(QDropEvent* event) {
    // Hover is cleared first, whatever the zone then decides about the files.
    zone_.setDraggingOver(false);
    QList<VideoDropZone::DroppedFile> items;
    for (const QUrl& url : event->mimeData()->urls()) {
        // Files dropped from the desktop are there in place.
        items.append({url, true});
    }
    // The zone decides whether the drop is taken; accepting tells the source the drop was used.
    if (zone_.drop(items)) {
        event->acceptProposedAction();
    } else {
        event->ignore();
    }
}

void VideoDropZoneView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = QRectF(rect());
    QColor stroke = palette::mutedInk();
    double width = 1.5;
    QColor glow;
    if (zone_.isDraggingOver()) {
        stroke = palette::yellow();
        width = 2;
        glow = theme::toQColor(VideoDropZone::yellow());
        glow.setAlphaF(0.4);
    } else if (zone_.isValidationError()) {
        stroke = palette::fieldError(0.7);
        glow = palette::fieldError(0.15);
    }
    // Inset by half the pen width so the stroke stays inside the box: a width of 2 moves each edge
    // in by 1.
    const QRectF inner = bounds.adjusted(width / 2, width / 2, -width / 2, -width / 2);
    if (glow.isValid()) {
        // The glow inside the outline: a few fading strokes.
        for (int step = 4; step >= 1; --step) {
            QColor layer = glow;
            layer.setAlphaF(glow.alphaF() / 4);
            painter.setPen(QPen(layer, width + step * 2));
            painter.drawRoundedRect(inner, 8, 8);
        }
    }
    painter.setPen(QPen(stroke, width));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(inner, 8, 8);
    // The ring follows the outline's radius of 8.
    if (focus_ring::shown(*this)) focus_ring::paintWithin(painter, bounds, 8);
}

bool VideoDropZoneView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == lockCover_) {
        // A translucent tint with the outline's radius of 8; the cover has no other painting.
        if (event->type() == QEvent::Paint) {
            QPainter painter(lockCover_);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            painter.setBrush(palette::ink(0.22));
            painter.drawRoundedRect(QRectF(lockCover_->rect()), 8, 8);
            return true;
        }
        // The cover swallows every click while locked.
        if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease ||
            event->type() == QEvent::MouseButtonDblClick) {
            return true;
        }
    }
    // Other events, and all events for other objects, go on to the base class.
    return QAbstractButton::eventFilter(watched, event);
}

}  // namespace vellomar
