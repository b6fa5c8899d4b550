/*
 * Shows a right-aligned row of status chips, one for each platform that StatusChip::shown picks
 * from the view model, with thin dividers between them. rebuild runs on the visibility signals and
 * builds a fresh row only when that list changes, swapping it into the layout; refresh re-presents
 * every chip from its connection, keyring reachability and upload progress, and runs on each
 * service signal. Each chip has a code, a label and a dot it paints itself, whose size pulses on a
 * looping animation while the chip asks for it.
 */
#include "ui/main_window/status_bar.h"

#include "core/services/platform_service.h"
#include "ui/look/motion.h"
#include "ui/look/palette.h"
#include "ui/look/theme.h"
#include "window/content_view.h"
#include "window/status_chip.h"
#include "window/upload_view_model.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVariantAnimation>

namespace vellomar {

// One chip: the code, a dot that pulses while uploading, and the state's label.
class StatusChipView : public QWidget {
public:
    StatusChipView(Platform platform, QWidget* parent) : QWidget(parent), platform_(platform) {
        setObjectName(QStringLiteral("status_chip_") + rawValue(platform));
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(5);
        auto* code = new QLabel(shortCode(platform), this);
        code->setFont(theme::font(9, QFont::Bold));
        code->setStyleSheet(QStringLiteral("color: %1;").arg(palette::codeInk.hex()));
        row->addWidget(code);
        dot_ = new QWidget(this);
        dot_->setFixedSize(8, 8);
        // The dot is painted in this widget's eventFilter, which swallows the dot's paint event.
        dot_->installEventFilter(this);
        row->addWidget(dot_);
        label_ = new QLabel(this);
        label_->setObjectName(QStringLiteral("status_chip_label_") + rawValue(platform));
        label_->setTextFormat(Qt::PlainText);
        label_->setFont(theme::monospacedDigitsFont(10, QFont::Medium));
        row->addWidget(label_);
        // One loop swells the dot from 1.0 to 1.4 at its midpoint and back; a loop count of -1
        // repeats until it is stopped.
        pulse_.setKeyValues({{0.0, 1.0}, {0.5, 1.4}, {1.0, 1.0}});
        pulse_.setEasingCurve(QEasingCurve::InOutSine);
        pulse_.setLoopCount(-1);
        // Each step stores the scale and repaints only the dot.
        connect(&pulse_, &QVariantAnimation::valueChanged, dot_, [this](const QVariant& value) {
            scale_ = value.toDouble();
            dot_->update();
        });
    }

    void present(const StatusChip& chip) {
        label_->setText(chip.label);
        label_->setStyleSheet(
            QStringLiteral("color: %1;").arg(theme::hex(chip.textHex, chip.textOpacity).name(QColor::HexArgb)));
        dotColor_ = theme::hex(chip.dotHex);
        pulsing_ = chip.pulses;
        // Twice the motion duration of 600 ms is one full swell and shrink; when that comes out as
        // zero, no pulse is started.
        const int period = 2 * motion::duration(std::chrono::milliseconds(600));
        if (chip.pulses && period > 0) {
            // An already running pulse is left as it is, so repeated presents don't jump it back
            // to its start.
            if (pulse_.state() != QAbstractAnimation::Running) {
                pulse_.setDuration(period);
                pulse_.start();
            }
        } else {
            pulse_.stop();
            // Stopping leaves the last scale; resetting it keeps a stopped dot from staying
            // swollen.
            scale_ = 1.0;
        }
        setAccessibleName(displayName(platform_) + QStringLiteral(": ") + chip.label);
        setToolTip(chip.toolTip);
        dot_->update();
    }

    bool pulsing() const { return pulsing_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == dot_ && event->type() == QEvent::Paint) {
            QPainter painter(dot_);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            painter.setBrush(dotColor_);
            // At rest the dot is 5 points across, at its peak 5 × 1.4 = 7, centred at 4, 4, so it
            // always fits the 8 by 8 widget.
            const double size = 5 * scale_;
            painter.drawEllipse(QRectF(4 - size / 2, 4 - size / 2, size, size));
            return true;
        }
        return QWidget::eventFilter(watched, event);
    }

private:
    Platform platform_;
    QWidget* dot_;
    QLabel* label_;
    QColor dotColor_;
    bool pulsing_ = false;
    double scale_ = 1.0;
    QVariantAnimation pulse_;
};

StatusBar::StatusBar(ContentView& view, QWidget* parent) : QWidget(parent), view_(view) {
    setObjectName(QStringLiteral("status_bar"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 9, 14, 9);
    // The stretch before the chips pushes them to the right end.
    row->addStretch(1);
    chips_ = new QWidget(this);
    row->addWidget(chips_);
    // Any of these four service signals re-presents the chips; only the visibility signals can
    // change which chips exist.
    for (PlatformService* service : view.services().all()) {
        connect(service, &PlatformService::progressChanged, this, &StatusBar::refresh);
        connect(service, &PlatformService::configuredChanged, this, &StatusBar::refresh);
        connect(service, &PlatformService::configuredKnownChanged, this, &StatusBar::refresh);
        connect(service, &PlatformService::keyringReachableChanged, this, &StatusBar::refresh);
    }
    UploadViewModel& form = view.vm();
    for (auto signal : {&UploadViewModel::facebookVisibleChanged, &UploadViewModel::linkedinVisibleChanged,
                        &UploadViewModel::tiktokVisibleChanged}) {
        connect(&form, signal, this, &StatusBar::rebuild);
    }
    rebuild();
}

// Asks for 800 points of width; the height comes from the layout.
QSize StatusBar::sizeHint() const { return {800, QWidget::sizeHint().height()}; }

void StatusBar::rebuild() {
    const QList<Platform> shown = StatusChip::shown(view_.vm());
    // The first chips_ has no layout, so the first rebuild always builds, even for an empty list.
    if (shown == shown_ && chips_->layout()) {
        refresh();
        return;
    }
    shown_ = shown;
    // A new row of chips replaces the old one.
    QWidget* old = chips_;
    chips_ = new QWidget(this);
    auto* row = new QHBoxLayout(chips_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(20);
    // The old chip views go with the old row; the map must not keep them.
    chipViews_.clear();
    for (int index = 0; index < shown.size(); ++index) {
        // A divider goes before every chip but the first: three chips get two dividers.
        if (index > 0) {
            auto* divider = new QWidget(chips_);
            divider->setFixedSize(1, 12);
            divider->setAutoFillBackground(true);
            QPalette palette = divider->palette();
            palette.setColor(QPalette::Window, palette::dividerBlue());
            divider->setPalette(palette);
            row->addWidget(divider);
        }
        auto* chip = new StatusChipView(shown.at(index), chips_);
        chipViews_.insert(shown.at(index), chip);
        row->addWidget(chip);
    }
    // The layout hands back the item that held the old row; it is ours to delete.
    delete layout()->replaceWidget(old, chips_);
    // Hidden at once, since deleteLater removes it only when control returns to the event loop.
    old->hide();
    old->deleteLater();
    // The new chips show their state right away, not at the next service signal.
    refresh();
}

void StatusBar::refresh() {
    for (auto it = chipViews_.begin(); it != chipViews_.end(); ++it) {
        it.value()->present(StatusChip::of(view_.platformConnection(it.key()), view_.keyringReachableFor(it.key()),
                                           view_.run().progressFor(it.key())));
    }
}

void StatusBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette::statusBlue());
    // A one-point pane-blue line along the top edge sets the bar off from what lies above it.
    painter.fillRect(QRect(0, 0, width(), 1), palette::paneBlue());
}

}  // namespace vellomar
