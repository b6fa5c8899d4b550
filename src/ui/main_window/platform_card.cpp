/*
 * Draws one platform's row, and under a failure a message row, from two inputs: setProgress maps
 * the given progress to a face, and setSelected sets the selection. Both start animated values for
 * the knob, the idle look, the percentage, the hover colours, the done pop and the lift. A click
 * runs a per-face action in handleClick: a selectionRequested signal, or the cancel or reset
 * callback the owner installed. While the pop or a lift scales the row, drawnByHost() is true, so
 * the card stops painting itself and emits hostDrawingChanged for the host to call paintRow() at
 * paintedBounds().
 */
#include "ui/main_window/platform_card.h"

#include "ui/controls/focus_ring.h"
#include "ui/controls/pill_switch.h"
#include "ui/look/motion.h"
#include "ui/look/palette.h"
#include "ui/look/symbols.h"
#include "ui/look/theme.h"
#include "ui/main_window/text_button.h"
#include "ui/panels/clamped_label.h"
#include "window/scheduler.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

namespace vellomar {

namespace {

constexpr int messageRowHeight = 28;
constexpr int messageGap = 6;
const motion::Spring knobSpring{std::chrono::milliseconds(220), 0.7};
const motion::Spring lookSpring{std::chrono::milliseconds(250), 0.7};
const motion::Spring popSpring{std::chrono::milliseconds(300), 0.5};
constexpr std::chrono::milliseconds popHold{150};
constexpr std::chrono::milliseconds hoverFade{200};
constexpr std::chrono::milliseconds liftFade{150};
constexpr std::chrono::milliseconds percentRun{500};
// The lifted row's shadow: black at 18 %, radius 6, 3 down.
constexpr double liftShadowOpacity = 0.18;
constexpr double liftShadowBlur = 6;
constexpr double liftShadowDrop = 3;

// What a face draws its row with: the name's colour, the see-through fill and
// border, and the symbol at the end of a finished row.
struct RowLook {
    QColor name = palette::ink();
    QColor fill, stroke;
    QString symbol;
    QColor symbolColor;
};

// `selectedLook` runs from 0 (unselected) to 1 (selected) as the idle look's spring moves.
RowLook rowLookOf(PlatformCard::Face face, double selectedLook) {
    RowLook look;
    switch (face) {
    case PlatformCard::Face::idle:
        look.name = theme::blend(palette::ink(0.5), palette::ink(), selectedLook);
        look.fill = theme::blend(palette::white.alpha(13), palette::white.alpha(26), selectedLook);
        look.stroke = theme::blend(palette::white.alpha(20), palette::white.alpha(51), selectedLook);
        break;
    case PlatformCard::Face::uploading:
        // Drawn as a progress track instead.
        break;
    case PlatformCard::Face::done:
        look.fill = palette::successDark(0.5);
        look.stroke = palette::successGreen(0.35);
        look.symbol = QStringLiteral("checkmark.circle.fill");
        look.symbolColor = palette::successGreen();
        break;
    case PlatformCard::Face::failed:
        look.name = palette::white();
        look.fill = palette::alarmDark(0.4);
        look.stroke = palette::alarmRed(0.3);
        look.symbol = QStringLiteral("xmark.circle.fill");
        look.symbolColor = palette::alarmRed();
        break;
    case PlatformCard::Face::cancelled:
        look.name = palette::ink(0.6);
        look.fill = palette::greyDark(0.3);
        look.stroke = palette::grey(0.3);
        look.symbol = QStringLiteral("xmark.circle");
        look.symbolColor = palette::grey();
        break;
    }
    return look;
}

void scaleAboutCentre(QPainter& painter, const QRectF& row, double scale) {
    // An exact 1.0 leaves the transform untouched.
    if (scale == 1.0) return;
    painter.translate(row.center());
    painter.scale(scale, scale);
    painter.translate(-row.center());
}

// The lifted row's shadow, and its ground.
void paintLiftedGround(QPainter& painter, const QRectF& row, const QPainterPath& shape, double lift) {
    // The shadow only around the row, and the row on the sidebar's own
    // ground: its fills are see-through, and would show the row under it.
    painter.save();
    QPainterPath outside;
    // The clip is the row grown by twice the blur on every side, plus the drop at the bottom,
    // minus the row's own shape. The shadow therefore lands only outside the row.
    outside.addRect(row.adjusted(-2 * liftShadowBlur, -2 * liftShadowBlur, 2 * liftShadowBlur,
                                 2 * liftShadowBlur + liftShadowDrop));
    painter.setClipPath(outside.subtracted(shape), Qt::IntersectClip);
    // The opacity follows the lift: at lift 0.5 the shadow is 9 % black.
    theme::paintShadow(painter, row, 10, liftShadowBlur, QPointF(0, liftShadowDrop), liftShadowOpacity * lift);
    painter.restore();
    painter.fillPath(shape, palette::paneBlue());
}

// The uploading row: a dark track filled to `percent` with a bar. `red`, from
// 0 to 1, turns both red as the pointer hovers over the row.
void paintProgressTrack(QPainter& painter, const QRectF& row, const QPainterPath& shape, double percent, double red) {
    const auto shade = [red](const palette::Swatch& green, const palette::Swatch& redSwatch) {
        return theme::blend(green(), redSwatch(), red);
    };
    painter.setClipPath(shape);
    painter.fillPath(shape, shade(palette::successDark, palette::alarmDark));
    // For example, a 239 px row at 40 % fills 95.6 px. At 0 % only the track is drawn.
    const double fillWidth = row.width() * std::clamp(percent, 0.0, 100.0) / 100.0;
    if (fillWidth <= 0) return;
    QLinearGradient gradient(row.topLeft(), row.bottomLeft());
    gradient.setColorAt(0, shade(palette::successGreen, palette::alarmRed));
    gradient.setColorAt(1, shade(palette::successGreenDeep, palette::alarmRedDeep));
    QPainterPath bar;
    bar.addRoundedRect(QRectF(row.left(), row.top(), fillWidth, row.height()), 10, 10);
    painter.fillPath(bar, gradient);
}

// Every face but uploading: the look's fill and a one-pixel border inside the row's edge.
void paintFrame(QPainter& painter, const QRectF& row, const QPainterPath& shape, const RowLook& look) {
    QPainterPath border;
    // The half-pixel inset and 9.5 radius keep the 1 px stroke just inside the 10-radius shape
    // rather than straddling its edge.
    border.addRoundedRect(row.adjusted(0.5, 0.5, -0.5, -0.5), 9.5, 9.5);
    painter.fillPath(shape, look.fill);
    painter.strokePath(border, QPen(look.stroke, 1));
}

void paintName(QPainter& painter, const QRectF& nameRect, const QColor& colour, const QString& name) {
    painter.setFont(theme::font(13, QFont::DemiBold));
    painter.setPen(colour);
    // Long names are cut with an ellipsis to the width left beside the trailing control.
    painter.drawText(nameRect, Qt::AlignLeft | Qt::AlignVCenter,
                     painter.fontMetrics().elidedText(name, Qt::ElideRight, int(nameRect.width())));
}

}  // namespace

PlatformCard::PlatformCard(Platform platform, Scheduler& scheduler, QWidget* parent)
    : QAbstractButton(parent),
      platform_(platform),
      scheduler_(scheduler),
      knob_(this),
      look_(this),
      percent_(this),
      hover_(this),
      pop_(this, 1.0),
      lift_(this) {
    // Each card's object name ends in its platform's raw value, so cards can be told apart by
    // name.
    setObjectName(QStringLiteral("platform_card_") + rawValue(platform));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The host draws the row while it swells or is lifted.
    const auto hostDrawing = [this](double) { Q_EMIT hostDrawingChanged(); };
    pop_.setOnStep(hostDrawing);
    lift_.setOnStep(hostDrawing);
    connect(this, &QAbstractButton::clicked, this, &PlatformCard::handleClick);
    updateAccessibleName();
}

QSize PlatformCard::sizeHint() const {
    // A failed card is 40 + 6 + 28 = 74 high, to hold the message row; every other face is 40.
    const int height = face_ == Face::failed ? rowHeight + messageGap + messageRowHeight : rowHeight;
    return {239, height};
}

QRectF PlatformCard::rowRect() const { return QRectF(0, 0, width(), rowHeight); }

double PlatformCard::rowScale() const {
    const double swell = face_ == Face::done ? pop_.value() : 1.0;
    // For example, a lifted card at the pop's peak draws at 1.06 × 1.03 ≈ 1.092, and half a lift
    // alone at 1.015. The pop counts only on the done face.
    return swell * (1.0 + (liftScale - 1.0) * lift_.value());
}

bool PlatformCard::drawnByHost() const { return lift_.value() > 0 || (face_ == Face::done && pop_.value() != 1.0); }

QRectF PlatformCard::paintedBounds() const {
    const QRectF row = rowRect();
    const double scale = rowScale();
    const QSizeF size = row.size() * scale;
    // Scaled about the row's centre, matching scaleAboutCentre() in paintRow().
    QRectF drawn(row.center() - QPointF(size.width() / 2, size.height() / 2), size);
    if (lift_.value() > 0) {
        const double spread = liftShadowBlur / 2;
        // The shadow's rectangle is shifted 3 down and grown by 3 on each side, then joined with
        // the scaled row.
        drawn |= drawn.translated(0, liftShadowDrop).adjusted(-spread, -spread, spread, spread);
    }
    return drawn;
}

void PlatformCard::setProgress(const UploadProgress& progress) {
    // Equal progress is a no-op: no animation restarts and the message row is not rebuilt.
    if (progress == progress_) {
        return;
    }
    const Face before = face_;
    progress_ = progress;
    face_ = cardFaceOf(progress);
    if (face_ == Face::uploading) {
        if (before != Face::uploading) {
            // Entering the uploading face from another face starts the bar from 0, not from
            // whatever percent_ last held.
            percent_.jumpTo(0);
        }
        // The reported percent is clamped to 0 to 100 and approached linearly over 0.5 s.
        percent_.moveTo(std::clamp(progress.percent(), 0, 100), percentRun, QEasingCurve::Linear);
    }
    if (face_ != before) {
        if (face_ == Face::done) {
            startPop();
        }
        if (face_ == Face::failed) {
            // The message row is built only on entering the failed face. A new message while the
            // card stays failed updates the existing label further down.
            buildMessageRow();
        } else if (messageRow_) {
            // The face may change inside the Copy button's own click.
            messageRow_->hide();
            messageRow_->deleteLater();
            messageRow_ = nullptr;
            messageLabel_ = nullptr;
            copyButton_ = nullptr;
        }
        // The height flips between 40 and 74 across failed, so the layout must ask for sizeHint()
        // again.
        updateGeometry();
    }
    if (face_ == Face::failed && messageLabel_) {
        messageLabel_->setText(progress.message());
    }
    updateAccessibleName();
    update();
}

void PlatformCard::startPop() {
    // A swell and settle each time the done face appears; the settle runs
    // even when the face has gone meanwhile.
    pop_.moveTo(popScale, popSpring);
    // The return to 1.0 starts after a 150 ms hold, on the same springy curve as the swell.
    scheduler_.schedule(popHold, this, [this] { pop_.moveTo(1.0, popSpring); });
}

void PlatformCard::setSelected(bool selected) {
    if (selected == selected_) {
        return;
    }
    selected_ = selected;
    // The knob moves on a 220 ms spring, slightly quicker than the 250 ms colour spring below.
    knob_.moveTo(selected ? 1.0 : 0.0, knobSpring);
    // Name, fill, border and pill colour move together on their own spring.
    look_.moveTo(selected ? 1.0 : 0.0, lookSpring);
    updateAccessibleName();
    update();
}

// Lifting and dropping both fade over 150 ms. Each step emits hostDrawingChanged through the step
// hook set in the constructor.
void PlatformCard::setLifted(bool lifted) { lift_.moveTo(lifted ? 1.0 : 0.0, liftFade); }

void PlatformCard::buildMessageRow() {
    auto* row = new QWidget(this);
    row->setObjectName(QStringLiteral("card_message_row"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(4, 0, 4, 0);
    layout->setSpacing(4);
    // Outside text: never markup; two lines at most, the second ending in "…" when cut.
    auto* label = new ClampedLabel(progress_.message(), theme::font(10), palette::alarmRed(), 2, row);
    label->setObjectName(QStringLiteral("card_error_message"));
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    layout->addWidget(label, 1, Qt::AlignTop);
    auto* copy = new TextButton(QStringLiteral("Copy"), theme::font(9, QFont::Medium), palette::alarmRed(0.7), row);
    copy->setObjectName(QStringLiteral("card_copy_button"));
    copy->setAccessibleName(QStringLiteral("Copy %1 error").arg(displayName(platform_)));
    connect(copy, &QAbstractButton::clicked, this, &PlatformCard::copyError);
    layout->addWidget(copy, 0, Qt::AlignTop);
    // Placed by hand below the row, with no layout on the card. resizeEvent keeps its width
    // matched to the card.
    row->setGeometry(0, rowHeight + messageGap, width(), messageRowHeight);
    row->show();
    messageRow_ = row;
    messageLabel_ = label;
    copyButton_ = copy;
}

void PlatformCard::resizeEvent(QResizeEvent* event) {
    QAbstractButton::resizeEvent(event);
    if (messageRow_) {
        messageRow_->setGeometry(0, rowHeight + messageGap, width(), messageRowHeight);
    }
}

void PlatformCard::moveEvent(QMoveEvent* event) {
    QAbstractButton::moveEvent(event);
    // A row drawn by the host must be redrawn where the card now is.
    if (drawnByHost()) Q_EMIT hostDrawingChanged();
}

void PlatformCard::copyError() {
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    // The raw error is copied when there is one, otherwise the shown message.
    clipboard->setText(progress_.rawError().value_or(progress_.message()));
    if (resetProgress_) {
        // Copying also resets the card through the owner's callback. That may change the face
        // inside this click, which is why setProgress hides the row and deletes it later.
        resetProgress_();
    }
}

void PlatformCard::handleClick() {
    // Which action runs depends on the face, through cardPressOn(). The selection request carries
    // the flipped value but does not set selected_; the owner must call setSelected().
    switch (cardPressOn(face_)) {
    case CardPress::toggleSelection:
        Q_EMIT selectionRequested(!selected_);
        break;
    case CardPress::cancelUpload:
        if (onCancel_) {
            onCancel_();
        }
        break;
    case CardPress::resetProgress:
        if (resetProgress_) {
            resetProgress_();
        }
        break;
    case CardPress::nothing:
        break;
    }
}

bool PlatformCard::hitButton(const QPoint& position) const {
    // Under a failure only the row itself is the button; the message row has its own Copy.
    return rowRect().contains(position);
}

void PlatformCard::enterEvent(QEnterEvent* event) {
    QAbstractButton::enterEvent(event);
    hovered_ = true;
    hover_.moveTo(1.0, hoverFade);
    updateAccessibleName();
    update();
}

void PlatformCard::leaveEvent(QEvent* event) {
    QAbstractButton::leaveEvent(event);
    hovered_ = false;
    hover_.moveTo(0.0, hoverFade);
    updateAccessibleName();
    update();
}

// For example, an uploading card under the pointer reads as the name followed by ", uploading,
// 40%, click to cancel".
void PlatformCard::updateAccessibleName() {
    const QString name = displayName(platform_);
    QString state;
    switch (face_) {
    case Face::idle:
        state = selected_ ? QStringLiteral("selected") : QStringLiteral("not selected");
        break;
    case Face::uploading:
        state = QStringLiteral("uploading, %1%").arg(progress_.percent());
        if (hovered_) {
            state += QStringLiteral(", click to cancel");
        }
        break;
    case Face::done:
        state = QStringLiteral("done");
        break;
    case Face::failed:
        state = QStringLiteral("failed: ") + progress_.message();
        break;
    case Face::cancelled:
        state = QStringLiteral("cancelled");
        break;
    }
    // Rebuilt on each face, selection, progress and hover change, so the name always matches what
    // is drawn.
    setAccessibleName(name + QStringLiteral(", ") + state);
}

void PlatformCard::paintEvent(QPaintEvent*) {
    // Paints nothing itself while host-drawn, and asks the host to repaint instead.
    if (drawnByHost()) {
        // Larger than the card now: the host draws the row over the sidebar.
        Q_EMIT hostDrawingChanged();
        return;
    }
    QPainter painter(this);
    paintRow(painter, rowRect());
}

void PlatformCard::paintRow(QPainter& painter, const QRectF& row) const {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    scaleAboutCentre(painter, row, rowScale());
    QPainterPath shape;
    shape.addRoundedRect(row, 10, 10);
    // The shadow and the opaque ground are drawn only while some lift remains.
    if (lift_.value() > 0) paintLiftedGround(painter, row, shape, lift_.value());
    const RowLook look = rowLookOf(face_, look_.value());
    if (face_ == Face::uploading) {
        paintProgressTrack(painter, row, shape, percent_.value(), hover_.value());
    } else {
        // Finished faces clip to the rounded shape, so their end symbol and text stay within it.
        // The uploading track sets its own clip.
        if (face_ != Face::idle) painter.setClipPath(shape);
        paintFrame(painter, row, shape, look);
    }
    // The content area is inset 14 px at the sides and 12 px at the top and bottom.
    const QRectF content = row.adjusted(14, 12, -14, -12);
    const double trailingWidth = paintTrailingControl(painter, row, content, look.symbol, look.symbolColor);
    // For a 239 px card uploading, the name gets 211 − 34 − 10 = 167 px.
    paintName(painter, QRectF(content.left(), row.top(), content.width() - trailingWidth - 10, row.height()), look.name,
              displayName(platform_));
    // Cards fill the column's width: the ring runs inside the row's edge.
    if (focus_ring::shown(*this)) focus_ring::paintWithin(painter, row, 10);
    painter.restore();
}

double PlatformCard::paintTrailingControl(QPainter& painter, const QRectF& row, const QRectF& content,
                                          const QString& symbol, const QColor& symbolColor) const {
    if (face_ == Face::idle) {
        // The pill is right-aligned to the content and centred on the row's height. Its colour and
        // knob follow the look and knob springs.
        const QRectF capsule(content.right() - pillSwitchWidth, row.center().y() - pillSwitchHeight / 2,
                             pillSwitchWidth, pillSwitchHeight);
        paintPillSwitch(painter, capsule, look_.value(), knob_.value());
        return pillSwitchWidth;
    }
    if (face_ == Face::uploading) {
        // The percentage, or under the pointer the mark that cancels.
        const QRectF slot(content.right() - 34, content.top(), 34, content.height());
        // Uses the instant hover flag, so the figure and the mark swap at once while the track's
        // colours fade.
        if (hovered_) {
            symbols::paint(painter, QRectF(slot.right() - 11, slot.center().y() - 5.5, 11, 11),
                           QStringLiteral("xmark.circle.fill"), palette::ink(0.9));
        } else {
            painter.setFont(theme::monospacedDigitsFont(11, QFont::Medium));
            painter.setPen(palette::ink(0.85));
            painter.drawText(slot, Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("%1%").arg(progress_.percent()));
        }
        return 34;
    }
    // Done, failed and cancelled faces end in a 15 px symbol from their look, centred on the row's
    // height.
    symbols::paint(painter, QRectF(content.right() - 15, row.center().y() - 7.5, 15, 15), symbol, symbolColor);
    return 15;
}

}  // namespace vellomar
