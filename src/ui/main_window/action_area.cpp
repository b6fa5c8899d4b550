#include "ui/main_window/action_area.h"

#include "ui/controls/press_scale_button.h"
#include "ui/look/symbols.h"
#include "ui/look/theme.h"
#include "ui/main_window/copy_button.h"
#include "ui/main_window/overall_progress_bar.h"
#include "window/content_view.h"
#include "window/main_window_state.h"
#include "window/upload_view_model.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QStackedWidget>

namespace vellomar {

namespace {

using Face = MainWindowState::MainButtonFace;

struct FaceLook {
    QString top, bottom;
    QColor text;
};

FaceLook lookOf(Face face) {
    switch (face) {
    case Face::cancelled:
        return {QStringLiteral("#6B7280"), QStringLiteral("#4B5563"), Qt::black};
    case Face::failed:
        return {QStringLiteral("#FF3B30"), QStringLiteral("#D93026"), Qt::white};
    case Face::partial:
        return {QStringLiteral("#FF9500"), QStringLiteral("#E68600"), Qt::white};
    case Face::success:
        return {QStringLiteral("#22C55E"), QStringLiteral("#16A34A"), Qt::black};
    case Face::idle:
        break;
    }
    return {QStringLiteral("#F5C800"), QStringLiteral("#E6A800"), Qt::black};
}

void paintGradient(QPainter& painter, const QRectF& face, const QString& top, const QString& bottom) {
    QPainterPath shape;
    shape.addRoundedRect(face, 8, 8);
    QLinearGradient gradient(face.topLeft(), face.bottomLeft());
    gradient.setColorAt(0, theme::hex(top));
    gradient.setColorAt(1, theme::hex(bottom));
    painter.fillPath(shape, gradient);
}

// The main button takes the width the 38-wide save-draft button leaves, 6 apart;
// each button keeps room around its face for its shadow.
class ButtonRow : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void resizeEvent(QResizeEvent*) override {
        const QList<PressScaleButton*> buttons = findChildren<PressScaleButton*>(Qt::FindDirectChildrenOnly);
        if (buttons.size() != 2) {
            return;
        }
        const QMargins room = PressScaleButton::shadowMargins();
        const QRect faces = rect().marginsRemoved(room);
        const QRect main(faces.left(), faces.top(), faces.width() - 38 - 6, faces.height());
        const QRect save(faces.right() - 37, faces.top(), 38, faces.height());
        buttons.at(0)->setGeometry(main.marginsAdded(room));
        buttons.at(1)->setGeometry(save.marginsAdded(room));
    }
};

}  // namespace

ActionArea::ActionArea(MainWindowState& state, Scheduler& scheduler, QWidget* parent)
    : QWidget(parent), state_(state) {
    setObjectName(QStringLiteral("action_area"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    // The buttons' shadow room below them stands in for the spacing.
    column->setSpacing(0);

    // Laid out with room for the buttons' shadows; the faces line up with the rows.
    const QMargins room = PressScaleButton::shadowMargins();
    stack_ = new QStackedWidget(this);
    buttons_ = new ButtonRow(stack_);

    mainButton_ = new PressScaleButton(buttons_);
    mainButton_->setObjectName(QStringLiteral("upload_button"));
    mainButton_->setFacePainter([this](QPainter& painter, const QRectF& face, const PressScaleButton& button) {
        const FaceLook look = lookOf(state_.mainButtonFace());
        paintGradient(painter, face, look.top, look.bottom);
        painter.setOpacity(button.isEnabled() ? 1.0 : 0.6);
        const QString text = button.text();
        painter.setFont(theme::font(13, QFont::DemiBold));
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
    saveDraftButton_->setFacePainter([this](QPainter& painter, const QRectF& face, const PressScaleButton& button) {
        paintGradient(painter, face, QStringLiteral("#F5C800"), QStringLiteral("#E6A800"));
        painter.setOpacity(button.isEnabled() ? 1.0 : 0.6);
        symbols::paint(painter, QRectF(face.center().x() - 9, face.center().y() - 9, 18, 18), state_.saveDraftSymbol(),
                       Qt::black);
    });
    connect(saveDraftButton_, &QAbstractButton::clicked, this, [this] { state_.pressSaveDraft(); });

    auto* barHolder = new QWidget(stack_);
    auto* barLayout = new QVBoxLayout(barHolder);
    barLayout->setContentsMargins(room);
    bar_ = new OverallProgressBar(state_.view(), barHolder);
    barLayout->addWidget(bar_);
    connect(bar_, &QAbstractButton::clicked, this, [this] { state_.cancelAll(); });
    stack_->addWidget(buttons_);
    stack_->addWidget(barHolder);
    stack_->setFixedHeight(40 + room.top() + room.bottom());
    column->addWidget(stack_);

    banner_ = new QWidget(this);
    banner_->setObjectName(QStringLiteral("error_banner"));
    auto* bannerRow = new QHBoxLayout(banner_);
    bannerRow->setContentsMargins(room.left(), 0, room.right(), 0);
    bannerRow->setSpacing(4);
    bannerText_ = new QLabel(banner_);
    bannerText_->setObjectName(QStringLiteral("error_banner_text"));
    // Outside text: never markup.
    bannerText_->setTextFormat(Qt::PlainText);
    bannerText_->setWordWrap(true);
    bannerText_->setFont(theme::font(10));
    bannerText_->setStyleSheet(QStringLiteral("color: #EF4444;"));
    bannerText_->setMaximumHeight(QFontMetrics(bannerText_->font()).lineSpacing() * 2);
    bannerText_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    bannerRow->addWidget(bannerText_, 1, Qt::AlignTop);
    bannerCopy_ = new CopyButton(scheduler, banner_);
    bannerCopy_->setObjectName(QStringLiteral("error_banner_copy"));
    bannerRow->addWidget(bannerCopy_, 0, Qt::AlignTop);
    column->addWidget(banner_);

    connect(&state_, &MainWindowState::changed, this, &ActionArea::refresh);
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
    saveDraftButton_->setAccessibleName(state_.view().draftSavedIndicator() ? QStringLiteral("Save draft, saved")
                                                                            : QStringLiteral("Save draft"));
    saveDraftButton_->update();

    const std::optional<QString>& error = state_.view().vm().appLevelError();
    banner_->setVisible(error.has_value());
    if (error) {
        bannerText_->setText(*error);
        bannerCopy_->setMessage(*error);
        banner_->setAccessibleName(*error);
    }
}

}  // namespace vellomar
