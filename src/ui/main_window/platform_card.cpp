#include "ui/main_window/platform_card.h"

#include "ui/controls/pill_switch.h"
#include "ui/look/motion.h"
#include "ui/look/symbols.h"
#include "ui/look/theme.h"
#include "ui/main_window/text_button.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

namespace vellomar {

namespace {

constexpr int messageRowHeight = 28;
constexpr int messageGap = 6;

PlatformCard::Face faceOf(const UploadProgress& progress) {
    switch (progress.kind()) {
    case UploadProgress::Kind::uploading:
        return PlatformCard::Face::uploading;
    case UploadProgress::Kind::done:
        return PlatformCard::Face::done;
    case UploadProgress::Kind::failed:
        return PlatformCard::Face::failed;
    case UploadProgress::Kind::cancelled:
        return PlatformCard::Face::cancelled;
    case UploadProgress::Kind::idle:
        break;
    }
    return PlatformCard::Face::idle;
}

}  // namespace

PlatformCard::PlatformCard(Platform platform, QWidget* parent) : QAbstractButton(parent), platform_(platform) {
    setObjectName(QStringLiteral("platform_card_") + rawValue(platform));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    for (QVariantAnimation* animation : {&knobAnimation_, &percentAnimation_, &popAnimation_}) {
        connect(animation, &QVariantAnimation::valueChanged, this, [this, animation](const QVariant& value) {
            (animation == &knobAnimation_ ? knob_ : animation == &percentAnimation_ ? shownPercent_ : doneScale_) =
                value.toDouble();
            update();
        });
    }
    connect(this, &QAbstractButton::clicked, this, &PlatformCard::handleClick);
    updateAccessibleName();
}

QSize PlatformCard::sizeHint() const {
    const int height = face_ == Face::failed ? rowHeight + messageGap + messageRowHeight : rowHeight;
    return {239, height};
}

QRectF PlatformCard::rowRect() const {
    return QRectF(0, 0, width(), rowHeight);
}

void PlatformCard::setProgress(const UploadProgress& progress) {
    if (progress == progress_) {
        return;
    }
    const Face before = face_;
    progress_ = progress;
    face_ = faceOf(progress);
    if (face_ == Face::uploading) {
        const double target = std::clamp(progress.percent(), 0, 100);
        if (before != Face::uploading) {
            shownPercent_ = 0;
        }
        motion::animate(percentAnimation_, shownPercent_, target, motion::duration(std::chrono::milliseconds(500)),
                QEasingCurve::Linear);
    }
    if (face_ != before) {
        if (face_ == Face::done) {
            // A short swell and settle each time the done face appears.
            const motion::Spring pop{std::chrono::milliseconds(300), 0.5};
            popAnimation_.stop();
            const int duration = motion::duration(pop) + motion::duration(std::chrono::milliseconds(150));
            if (duration > 0) {
                popAnimation_.setKeyValues({{0.0, 1.0}, {0.5, 1.06}, {1.0, 1.0}});
                popAnimation_.setDuration(duration);
                popAnimation_.setEasingCurve(QEasingCurve::OutCubic);
                popAnimation_.start();
            }
        }
        if (face_ == Face::failed) {
            buildMessageRow();
        } else if (messageRow_) {
            // The face may change inside the Copy button's own click.
            messageRow_->hide();
            messageRow_->deleteLater();
            messageRow_ = nullptr;
            messageLabel_ = nullptr;
            copyButton_ = nullptr;
        }
        updateGeometry();
    }
    if (face_ == Face::failed && messageLabel_) {
        messageLabel_->setText(progress.message());
    }
    updateAccessibleName();
    update();
}

void PlatformCard::setSelected(bool selected) {
    if (selected == selected_) {
        return;
    }
    selected_ = selected;
    const motion::Spring spring{std::chrono::milliseconds(220), 0.7};
    motion::animate(knobAnimation_, knob_, selected ? 1.0 : 0.0, motion::duration(spring), motion::springCurve(spring));
    updateAccessibleName();
    update();
}

void PlatformCard::buildMessageRow() {
    auto* row = new QWidget(this);
    row->setObjectName(QStringLiteral("card_message_row"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(4, 0, 4, 0);
    layout->setSpacing(4);
    auto* label = new QLabel(row);
    label->setObjectName(QStringLiteral("card_error_message"));
    // Outside text: never markup.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setFont(theme::font(10));
    label->setStyleSheet(QStringLiteral("color: #EF4444;"));
    label->setMaximumHeight(QFontMetrics(label->font()).lineSpacing() * 2);
    label->setText(progress_.message());
    layout->addWidget(label, 1, Qt::AlignTop);
    auto* copy = new TextButton(QStringLiteral("Copy"), theme::font(9, QFont::Medium), theme::hex(QStringLiteral("#EF4444"), 0.7),
                                row);
    copy->setObjectName(QStringLiteral("card_copy_button"));
    copy->setAccessibleName(QStringLiteral("Copy %1 error").arg(displayName(platform_)));
    connect(copy, &QAbstractButton::clicked, this, &PlatformCard::copyError);
    layout->addWidget(copy, 0, Qt::AlignTop);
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

void PlatformCard::copyError() {
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(progress_.rawError().value_or(progress_.message()));
    if (resetProgress_) {
        resetProgress_();
    }
}

void PlatformCard::handleClick() {
    switch (face_) {
    case Face::idle:
        Q_EMIT selectionRequested(!selected_);
        break;
    case Face::uploading:
        if (onCancel_) {
            onCancel_();
        }
        break;
    case Face::failed:
    case Face::cancelled:
        if (resetProgress_) {
            resetProgress_();
        }
        break;
    case Face::done:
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
    updateAccessibleName();
    update();
}

void PlatformCard::leaveEvent(QEvent* event) {
    QAbstractButton::leaveEvent(event);
    hovered_ = false;
    updateAccessibleName();
    update();
}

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
    setAccessibleName(name + QStringLiteral(", ") + state);
}

void PlatformCard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QRectF row = rowRect();
    if (face_ == Face::done && doneScale_ != 1.0) {
        painter.translate(row.center());
        painter.scale(doneScale_, doneScale_);
        painter.translate(-row.center());
    }
    QPainterPath shape;
    shape.addRoundedRect(row, 10, 10);
    const QRectF inner = row.adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath border;
    border.addRoundedRect(inner, 9.5, 9.5);

    QColor nameColor = theme::hex(QStringLiteral("#0a2a35"));
    QColor fill, stroke;
    QString symbol;
    QColor symbolColor;
    switch (face_) {
    case Face::idle: {
        // Blend the selected and unselected looks with the knob, as the spring moves both.
        const auto mix = [this](const QColor& off, const QColor& on) {
            const double t = std::clamp(knob_, 0.0, 1.0);
            return QColor::fromRgbF(off.redF() + (on.redF() - off.redF()) * t,
                                    off.greenF() + (on.greenF() - off.greenF()) * t,
                                    off.blueF() + (on.blueF() - off.blueF()) * t,
                                    off.alphaF() + (on.alphaF() - off.alphaF()) * t);
        };
        nameColor = mix(theme::hex(QStringLiteral("#0a2a35"), 0.5), theme::hex(QStringLiteral("#0a2a35")));
        fill = mix(QColor(255, 255, 255, 13), QColor(255, 255, 255, 26));
        stroke = mix(QColor(255, 255, 255, 20), QColor(255, 255, 255, 51));
        break;
    }
    case Face::uploading: {
        painter.setClipPath(shape);
        painter.fillPath(shape, theme::hex(hovered_ ? QStringLiteral("#7F1D1D") : QStringLiteral("#14532D")));
        const double fillWidth = row.width() * std::clamp(shownPercent_, 0.0, 100.0) / 100.0;
        if (fillWidth > 0) {
            QLinearGradient gradient(row.topLeft(), row.bottomLeft());
            gradient.setColorAt(0, theme::hex(hovered_ ? QStringLiteral("#EF4444") : QStringLiteral("#22C55E")));
            gradient.setColorAt(1, theme::hex(hovered_ ? QStringLiteral("#DC2626") : QStringLiteral("#16A34A")));
            QPainterPath bar;
            bar.addRoundedRect(QRectF(row.left(), row.top(), fillWidth, row.height()), 10, 10);
            painter.fillPath(bar, gradient);
        }
        break;
    }
    case Face::done:
        fill = theme::hex(QStringLiteral("#14532D"), 0.5);
        stroke = theme::hex(QStringLiteral("#22C55E"), 0.35);
        symbol = QStringLiteral("checkmark.circle.fill");
        symbolColor = theme::hex(QStringLiteral("#22C55E"));
        break;
    case Face::failed:
        nameColor = Qt::white;
        fill = theme::hex(QStringLiteral("#7F1D1D"), 0.4);
        stroke = theme::hex(QStringLiteral("#EF4444"), 0.3);
        symbol = QStringLiteral("xmark.circle.fill");
        symbolColor = theme::hex(QStringLiteral("#EF4444"));
        break;
    case Face::cancelled:
        nameColor = theme::hex(QStringLiteral("#0a2a35"), 0.6);
        fill = theme::hex(QStringLiteral("#374151"), 0.3);
        stroke = theme::hex(QStringLiteral("#6B7280"), 0.3);
        symbol = QStringLiteral("xmark.circle");
        symbolColor = theme::hex(QStringLiteral("#6B7280"));
        break;
    }
    if (face_ != Face::uploading) {
        if (face_ != Face::idle) {
            painter.setClipPath(shape);
        }
        painter.fillPath(shape, fill);
        painter.strokePath(border, QPen(stroke, 1));
    }

    const QRectF content = row.adjusted(14, 12, -14, -12);
    double trailingWidth = 15;
    if (face_ == Face::idle) {
        trailingWidth = pillSwitchWidth;
        const QRectF capsule(content.right() - pillSwitchWidth, row.center().y() - pillSwitchHeight / 2,
                             pillSwitchWidth, pillSwitchHeight);
        paintPillSwitch(painter, capsule, selected_, knob_);
    } else if (face_ == Face::uploading) {
        trailingWidth = 34;
        const QRectF slot(content.right() - 34, content.top(), 34, content.height());
        if (hovered_) {
            symbols::paint(painter, QRectF(slot.right() - 11, slot.center().y() - 5.5, 11, 11),
                           QStringLiteral("xmark.circle.fill"), theme::hex(QStringLiteral("#0a2a35"), 0.9));
        } else {
            painter.setFont(theme::monospacedDigitsFont(11, QFont::Medium));
            painter.setPen(theme::hex(QStringLiteral("#0a2a35"), 0.85));
            painter.drawText(slot, Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("%1%").arg(progress_.percent()));
        }
    } else {
        symbols::paint(painter, QRectF(content.right() - 15, row.center().y() - 7.5, 15, 15), symbol, symbolColor);
    }
    painter.setFont(theme::font(13, QFont::DemiBold));
    painter.setPen(nameColor);
    const QRectF nameRect(content.left(), row.top(), content.width() - trailingWidth - 10, row.height());
    painter.drawText(nameRect, Qt::AlignLeft | Qt::AlignVCenter,
                     painter.fontMetrics().elidedText(displayName(platform_), Qt::ElideRight, int(nameRect.width())));
}

}  // namespace vellomar
