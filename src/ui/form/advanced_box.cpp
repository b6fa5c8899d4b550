/*
 * Draws a collapsible options box: a header button with a badge and a turning chevron, over a clip
 * that reveals its content. Opening builds fresh controls through the content factory and springs
 * the reveal to 1. Closing moves the content to leaving_ and springs the reveal to 0. Each reveal
 * step fades the shown content and resizes the clip, and once a close reaches 0 it deletes the old
 * content. The header only emits toggleRequested; the caller calls setOpen.
 */
#include "ui/form/advanced_box.h"

#include "ui/form/form_look.h"
#include "ui/look/animated_value.h"
#include "ui/form/platform_badge.h"
#include "ui/look/motion.h"
#include "ui/look/palette.h"
#include "ui/look/symbols.h"
#include "ui/look/theme.h"

#include <QPainter>
#include <QPainterPath>
#include <QGraphicsOpacityEffect>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace vellomar {

namespace {

// One spring drives both the chevron and the reveal, so the two move together.
const motion::Spring boxSpring{std::chrono::milliseconds(300), 0.8};

}  // namespace

AdvancedHeader::AdvancedHeader(const QString& badge, const QColor& badgeColour, QWidget* parent)
    : QAbstractButton(parent), badge_(badge), badgeColour_(badgeColour), angle_(this) {
    setText(QStringLiteral("Advanced"));
    setAccessibleName(badge + QStringLiteral(" Advanced"));
    setFont(theme::font(12, QFont::Medium));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
}

QSize AdvancedHeader::sizeHint() const {
    const QSize badge = PlatformBadge::sizeFor(badge_);
    // A fixed width of 200; the height is the taller of badge and text, plus the 11 above and
    // below that paintEvent insets.
    return {200, std::max(badge.height(), fontMetrics().height()) + 22};
}

void AdvancedHeader::setOpen(bool open) { angle_.moveTo(open ? 90.0 : 0.0, boxSpring); }

void AdvancedHeader::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF face = QRectF(rect()).adjusted(14, 11, -14, -11);
    const QSize badge = PlatformBadge::sizeFor(badge_);
    PlatformBadge::paint(painter, QPointF(face.left(), face.center().y() - badge.height() / 2.0), badge_, badgeColour_);
    painter.setFont(font());
    painter.setPen(palette::mutedInk());
    const QRectF words(face.left() + badge.width() + 6, face.top(), face.width(), face.height());
    painter.drawText(words, Qt::AlignLeft | Qt::AlignVCenter, text());
    const QRectF chevron(face.right() - 10, face.center().y() - 5, 10, 10);
    painter.translate(chevron.center());
    // Rotating about the chevron's centre turns the right-pointing chevron straight down at 90
    // degrees.
    painter.rotate(angle_.value());
    painter.translate(-chevron.center());
    symbols::paint(painter, chevron, QStringLiteral("chevron.right"), palette::mutedInk());
}

namespace {

// Shows the top `reveal` part of its one child, which slides down into view.
class RevealClip : public QWidget {
public:
    explicit RevealClip(QWidget* parent) : QWidget(parent) {
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }

    void setContent(QWidget* content) {
        content_ = content;
        if (content_) {
            content_->setParent(this);
            content_->show();
        }
        follow();
    }
    void setReveal(double reveal) {
        reveal_ = reveal;
        follow();
    }

    QSize sizeHint() const override {
        // The height is the reveal times the content height, rounded: 200-high content at 0.25
        // asks for 50. Only negative reveals are clamped here, so a value above 1 asks for more
        // than the content's height.
        return {contentSize().width(), int(std::lround(std::max(0.0, reveal_) * contentSize().height()))};
    }
    QSize minimumSizeHint() const override { return {0, sizeHint().height()}; }

protected:
    void resizeEvent(QResizeEvent*) override { place(); }

private:
    QSize contentSize() const {
        if (!content_) return {0, 0};
        // With height-for-width, the content's height follows the clip's present width.
        const int height = content_->hasHeightForWidth() && width() > 0 ? content_->heightForWidth(width())
                                                                        : content_->sizeHint().height();
        return {content_->sizeHint().width(), height};
    }
    void follow() {
        updateGeometry();
        place();
    }
    void place() {
        if (!content_) return;
        const int height = contentSize().height();
        const double shown = std::clamp(reveal_, 0.0, 1.0);
        // The content is shifted up by the hidden amount: at reveal 0.25 of 200 it sits at y -150,
        // so its bottom 50 pixels show.
        content_->setGeometry(0, int(std::lround((shown - 1.0) * height)), width(), height);
    }

    QPointer<QWidget> content_;
    double reveal_ = 0;
};

}  // namespace

AdvancedBox::AdvancedBox(const QString& badge, const QColor& badgeColour, ContentFactory makeContent, QWidget* parent)
    : QWidget(parent), makeContent_(std::move(makeContent)) {
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
    header_ = new AdvancedHeader(badge, badgeColour, this);
    header_->setObjectName(QStringLiteral("advanced_header"));
    layout_->addWidget(header_);
    clip_ = new RevealClip(this);
    layout_->addWidget(clip_);
    reveal_ = std::make_unique<AnimatedValue>(this, 0.0);
    reveal_->setOnStep([this](double reveal) { followReveal(reveal); });
    connect(header_, &QAbstractButton::clicked, this, &AdvancedBox::toggleRequested);
}

AdvancedBox::~AdvancedBox() = default;

double AdvancedBox::reveal() const { return reveal_->value(); }

void AdvancedBox::setOpen(bool open) {
    header_->setOpen(open);
    // The header is updated first, so the chevron follows even when the box is already in the
    // asked-for state.
    if (open == isOpen()) return;
    auto* clip = static_cast<RevealClip*>(clip_);
    if (!open) {
        // The closing content stays in the clip, tracked by leaving_, until followReveal sees the
        // reveal reach 0.
        leaving_ = content_;
        content_ = nullptr;
        reveal_->moveTo(0.0, boxSpring);
        return;
    }
    // Reopening during a close drops the leaving content at once and builds new controls that
    // carry the current values.
    if (leaving_) {
        leaving_->deleteLater();
        leaving_ = nullptr;
    }
    content_ = new QWidget;
    content_->setObjectName(QStringLiteral("advanced_content"));
    auto* column = new QVBoxLayout(content_);
    column->setContentsMargins(14, 0, 14, 14);
    column->setSpacing(12);
    for (QWidget* control : makeContent_(content_)) column->addWidget(control);
    clip->setContent(content_);
    reveal_->moveTo(1.0, boxSpring);
}

void AdvancedBox::followReveal(double reveal) {
    auto* clip = static_cast<RevealClip*>(clip_);
    QWidget* shown = content_ ? content_.data() : leaving_.data();
    if (shown) {
        // Faded through an effect only while it fades: at rest it draws directly.
        const double opacity = std::clamp(reveal, 0.0, 1.0);
        auto* fade = qobject_cast<QGraphicsOpacityEffect*>(shown->graphicsEffect());
        if (opacity < 1.0) {
            if (!fade) {
                fade = new QGraphicsOpacityEffect(shown);
                shown->setGraphicsEffect(fade);
            }
            fade->setOpacity(opacity);
        } else if (fade) {
            // Setting a null effect deletes the old one, so the next fade makes a new effect.
            shown->setGraphicsEffect(nullptr);
        }
    }
    clip->setReveal(reveal);
    // Only a close that has run to the end removes the content; content_ is set while opening, so
    // an opening reveal never comes here.
    if (!content_ && leaving_ && reveal <= 0.0) {
        leaving_->hide();
        leaving_->deleteLater();
        leaving_ = nullptr;
        // With no content, the clip's size hint drops to zero in both directions.
        clip->setContent(nullptr);
    }
}

void AdvancedBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(rect());
    QPainterPath shape;
    shape.addRoundedRect(bounds, 10, 10);
    painter.fillPath(shape, palette::fieldFill());
    QPainterPath border;
    border.addRoundedRect(bounds.adjusted(0.5, 0.5, -0.5, -0.5), 9.5, 9.5);
    painter.setPen(QPen(palette::mutedInk(), 1));
    painter.drawPath(border);
}

}  // namespace vellomar
