/*
 * Builds the sidebar's foot. A stacked widget shows either a row with the main and save-draft
 * buttons (page 0) or the overall progress bar (page 1), and an error banner can sit below it.
 * refresh() copies texts, enabled states, the stack page and the banner from MainWindowState on
 * every `changed` signal. The face painters read the state again each time they paint. Children
 * are placed by hand in place(): the stack at the top at a fixed height, and the banner below it
 * only when visible. heightForWidth reports the same arithmetic so the parent layout gives the
 * area room for a wrapped banner.
 */
#include "ui/main_window/action_area.h"

#include "ui/controls/press_scale_button.h"
#include "ui/look/animated_value.h"
#include "ui/look/palette.h"
#include "ui/look/symbols.h"
#include "ui/look/theme.h"
#include "ui/main_window/error_banner.h"
#include "ui/main_window/overall_progress_bar.h"
#include "window/content_view.h"
#include "window/main_window_state.h"
#include "window/upload_view_model.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QStackedWidget>

#include <algorithm>
#include <utility>

namespace vellomar {

namespace {

using Face = MainWindowState::MainButtonFace;

// The buttons' and the bar's face height; the banner starts this far below it.
constexpr int faceHeight = 40;
// Gap between the faces' bottom edge and the banner's top, in pixels.
constexpr int bannerGap = 6;

// Gradient ends and text colour for one main-button face. The swatches are called for their
// colours when painting.
struct FaceLook {
    palette::Swatch top, bottom;
    QColor text;
};

// Idle leaves the switch and, like any value the switch does not return for, gets the yellow look.
FaceLook lookOf(Face face) {
    switch (face) {
    case Face::cancelled:
        return {palette::grey, palette::greyDeep, palette::black()};
    case Face::failed:
        return {palette::stopRed, palette::stopRedDeep, palette::white()};
    case Face::partial:
        return {palette::warningOrange, palette::warningOrangeDeep, palette::white()};
    case Face::success:
        return {palette::successGreen, palette::successGreenDeep, palette::black()};
    case Face::idle:
        break;
    }
    return {palette::yellow, palette::yellowDeep, palette::black()};
}

// A rounded face with 8-pixel corners, coloured top to bottom over the face only, not the shadow
// room.
void paintGradient(QPainter& painter, const QRectF& face, const palette::Swatch& top, const palette::Swatch& bottom) {
    QPainterPath shape;
    shape.addRoundedRect(face, 8, 8);
    QLinearGradient gradient(face.topLeft(), face.bottomLeft());
    gradient.setColorAt(0, top());
    gradient.setColorAt(1, bottom());
    painter.fillPath(shape, gradient);
}

// The main button takes the width the 38-wide save-draft button leaves, 6 apart;
// each button keeps room around its face for its shadow.
class ButtonRow : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // Does nothing unless exactly two direct button children exist. It relies on the main button
    // being found first, as created in the constructor.
    void resizeEvent(QResizeEvent*) override {
        const QList<PressScaleButton*> buttons = findChildren<PressScaleButton*>(Qt::FindDirectChildrenOnly);
        if (buttons.size() != 2) {
            return;
        }
        const QMargins room = PressScaleButton::shadowMargins();
        const QRect faces = rect().marginsRemoved(room);
        // With faces 300 wide, the main face is 256 wide. faces.right() is left + 299, so the save
        // face starts at left + 262: a 6-pixel gap and 38 pixels to the right edge.
        const QRect main(faces.left(), faces.top(), faces.width() - 38 - 6, faces.height());
        const QRect save(faces.right() - 37, faces.top(), 38, faces.height());
        // The shadow margins are added back so each button's own rectangle includes its shadow
        // room.
        buttons.at(0)->setGeometry(main.marginsAdded(room));
        buttons.at(1)->setGeometry(save.marginsAdded(room));
    }
};

}  // namespace

// Fixed vertical policy with height-for-width, so the layout asks heightForWidth for each width.
// The height grows when the banner wraps.
ActionArea::ActionArea(MainWindowState& state, Scheduler& scheduler, QWidget* parent) : QWidget(parent), state_(state) {
    setObjectName(QStringLiteral("action_area"));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);

    // Laid out with room for the buttons' shadows; the faces line up with the rows.
    const QMargins room = PressScaleButton::shadowMargins();
    // The page order set by the addWidget calls below is what refresh's index 0 (buttons) and 1
    // (bar) rely on.
    stack_ = new QStackedWidget(this);
    buttons_ = new ButtonRow(stack_);

    mainButton_ = new PressScaleButton(buttons_);
    mainButton_->setObjectName(QStringLiteral("upload_button"));
    mainButton_->setFacePainter([this](QPainter& painter, const QRectF& face, const PressScaleButton& button) {
        // Read at paint time, so a face change shows as soon as refresh calls update().
        const FaceLook look = lookOf(state_.mainButtonFace());
        paintGradient(painter, face, look.top, look.bottom);
        // Dims only the symbol and text; the gradient is already drawn at full strength.
        painter.setOpacity(button.isEnabled() ? 1.0 : 0.6);
        const QString text = button.text();
        painter.setFont(theme::font(13, QFont::DemiBold));
        // Symbol (15) + gap (6) + text are centred as one block. Text 60 wide gives total 81, so
        // the symbol starts 40.5 left of centre and the text 21 further on. The extra pixel of
        // width keeps the last glyph from being clipped.
        const int textWidth = painter.fontMetrics().horizontalAdvance(text);
        const double total = 15 + 6 + textWidth;
        const double left = face.center().x() - total / 2;
        symbols::paint(painter, QRectF(left, face.center().y() - 7.5, 15, 15), state_.mainButtonSymbol(), look.text);
        painter.setPen(look.text);
        painter.drawText(QRectF(left + 21, face.top(), textWidth + 1, face.height()), Qt::AlignLeft | Qt::AlignVCenter,
                         text);
    });
    connect(mainButton_, &QAbstractButton::clicked, this, [this] { state_.pressMainButton(); });

    saveDraftButton_ = new PressScaleButton(buttons_);
    saveDraftButton_->setObjectName(QStringLiteral("save_draft_button"));
    // Starts at 1 so the first symbol shows full size, with no previous symbol to fade out.
    saveSymbolSwap_ = std::make_unique<AnimatedValue>(saveDraftButton_, 1.0);
    saveSymbol_ = state_.saveDraftSymbol();
    saveDraftButton_->setFacePainter([this](QPainter& painter, const QRectF& face, const PressScaleButton& button) {
        paintGradient(painter, face, palette::yellow, palette::yellowDeep);
        const double enabled = button.isEnabled() ? 1.0 : 0.6;
        // The new symbol grows in as the old one shrinks away.
        const double swap = std::clamp(saveSymbolSwap_->value(), 0.0, 1.0);
        // The old symbol is drawn at 1 − swap and the new at swap. At swap 0.5 both are 13.5 wide
        // at half opacity. An empty or fully faded symbol is skipped.
        for (const auto& [symbol, shown] : {std::pair{previousSaveSymbol_, 1.0 - swap}, std::pair{saveSymbol_, swap}}) {
            if (symbol.isEmpty() || shown <= 0) continue;
            // Side grows from 9 (shown 0) to 18 (shown 1).
            const double side = 18 * (0.5 + 0.5 * shown);
            painter.setOpacity(enabled * shown);
            symbols::paint(painter, QRectF(face.center().x() - side / 2, face.center().y() - side / 2, side, side),
                           symbol, palette::black());
        }
    });
    connect(saveDraftButton_, &QAbstractButton::clicked, this, [this] { state_.pressSaveDraft(); });

    auto* barHolder = new QWidget(stack_);
    auto* barLayout = new QVBoxLayout(barHolder);
    // The bar is inset by the same shadow margins, so its face lines up with the button faces.
    barLayout->setContentsMargins(room);
    bar_ = new OverallProgressBar(state_.view(), barHolder);
    barLayout->addWidget(bar_);
    connect(bar_, &QAbstractButton::clicked, this, [this] { state_.cancelAll(); });
    stack_->addWidget(buttons_);
    stack_->addWidget(barHolder);

    // Horizontal margins only, so the banner's edges line up with the faces. Its top is set by
    // place().
    banner_ =
        new ErrorBanner(QStringLiteral("error_banner"), scheduler, QMargins(room.left(), 0, room.right(), 0), this);
    // It overlaps the buttons' shadow room, so it lies above it.
    banner_->raise();

    connect(&state_, &MainWindowState::changed, this, &ActionArea::refresh);
    // Fills in texts, states and the page before the area is first shown.
    refresh();
}

void ActionArea::refresh() {
    const bool uploading = state_.showsOverallBar();
    stack_->setCurrentIndex(uploading ? 1 : 0);
    mainButton_->setText(state_.mainButtonText());
    mainButton_->setAccessibleName(state_.mainButtonText());
    mainButton_->setEnabled(state_.mainButtonEnabled());
    mainButton_->update();
    saveDraftButton_->setEnabled(state_.saveDraftEnabled());
    // The animation restarts only when the symbol really changes. It jumps to 0 and runs to 1 over
    // 250 ms. A change mid-swap makes the current symbol the previous one, and it jumps back to
    // full size.
    if (state_.saveDraftSymbol() != saveSymbol_) {
        previousSaveSymbol_ = saveSymbol_;
        saveSymbol_ = state_.saveDraftSymbol();
        saveSymbolSwap_->jumpTo(0);
        saveSymbolSwap_->moveTo(1.0, std::chrono::milliseconds(250));
    }
    saveDraftButton_->setAccessibleName(state_.view().drafts().draftSavedIndicator()
                                            ? QStringLiteral("Save draft, saved")
                                            : QStringLiteral("Save draft"));
    saveDraftButton_->update();

    // On a true result from follow, the layout is told to ask for the height again and the
    // children are placed again.
    if (banner_->follow(state_.view().vm().appLevelError())) {
        updateGeometry();
        place();
    }
}

ActionArea::~ActionArea() = default;

double ActionArea::saveSymbolSwap() const { return saveSymbolSwap_->value(); }

int ActionArea::heightForWidth(int width) const {
    const QMargins room = PressScaleButton::shadowMargins();
    // Without a visible banner the height is just the face with its shadow room. With one, the gap
    // and the banner's wrapped height sit between the face and the bottom shadow room.
    const int buttons = room.top() + faceHeight + room.bottom();
    if (!banner_->isVisibleTo(this)) return buttons;
    return room.top() + faceHeight + bannerGap + banner_->heightForWidth(width) + room.bottom();
}

QSize ActionArea::sizeHint() const {
    const int width = stack_->sizeHint().width();
    // Once laid out the current width is used; before that, the stack's own preferred width.
    return {width, heightForWidth(this->width() > 0 ? this->width() : width)};
}

void ActionArea::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    place();
}

void ActionArea::place() {
    const QMargins room = PressScaleButton::shadowMargins();
    // The stack always keeps the button height at the top, whatever the area's height.
    stack_->setGeometry(0, 0, width(), room.top() + faceHeight + room.bottom());
    // A hidden banner keeps its old geometry.
    if (banner_->isVisibleTo(this)) {
        const int top = room.top() + faceHeight + bannerGap;
        banner_->setGeometry(0, top, width(), banner_->heightForWidth(width()));
    }
}

}  // namespace vellomar
