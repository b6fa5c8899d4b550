/*
 * Builds the window's left column: a header with the icon, the wordmark and the gear, then a
 * cross-fading stack that shows either the normal body (drop zone, scrolling platform rows, action
 * area) or the side menu page with its own error banner. The gear only asks the state to toggle
 * the menu; the column follows back through WindowPanels::showSidebarMenuChanged into followMenu,
 * which picks the page, renames the gear and repaints it. The Sidebar itself is the rows' stage,
 * so a swelling or dragged row is drawn over the column.
 */
#include "ui/main_window/sidebar.h"

#include "platform/required.h"
#include "ui/controls/focus_ring.h"
#include "ui/look/palette.h"
#include "ui/look/symbols.h"
#include "ui/look/theme.h"
#include "ui/main_window/action_area.h"
#include "ui/main_window/cross_fade.h"
#include "ui/main_window/error_banner.h"
#include "ui/main_window/platform_rows.h"
#include "ui/main_window/platform_rows_area.h"
#include "ui/main_window/video_drop_zone_view.h"
#include "ui/panels/side_menu.h"
#include "window/content_view.h"
#include "window/main_window_state.h"
#include "window/upload_view_model.h"
#include "window/video_drop_zone.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

namespace vellomar {

namespace {

// The gear: the side menu's switch, on a darker square while the menu is open.
class MenuButton : public QAbstractButton {
public:
    // The button keeps no open state of its own; it reads the panels' state each time it paints,
    // and followMenu asks for that repaint.
    MenuButton(ContentView& view, QWidget* parent) : QAbstractButton(parent), view_(view) {
        setObjectName(QStringLiteral("menu_button"));
        setCursor(Qt::PointingHandCursor);
        setFixedSize(30, 30);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The darker square follows the menu being open, not a checked or pressed state of the
        // button.
        if (view_.panels().showSidebarMenu()) {
            QPainterPath shape;
            shape.addRoundedRect(QRectF(rect()), 7, 7);
            painter.fillPath(shape, palette::deepBlue());
        }
        // An inset of 7 on each side of the 30 by 30 button leaves a 16 by 16 gear.
        symbols::paint(painter, QRectF(rect()).adjusted(7, 7, -7, -7), QStringLiteral("gearshape.fill"),
                       palette::paleInk());
        // Drawn last so the ring lies over the square, with the same 7-point corner radius.
        if (focus_ring::shown(*this)) focus_ring::paintWithin(painter, QRectF(rect()), 7);
    }

private:
    ContentView& view_;
};

// The wordmark with its hard shadow.
class Wordmark : public QWidget {
public:
    explicit Wordmark(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("wordmark"));
        setAccessibleName(text());
        const QFontMetrics metrics(theme::displayFont(20));
        // Four extra points each way leave room for the shadow drawn 2 points down and right of
        // the text.
        setFixedSize(metrics.horizontalAdvance(text()) + 4, metrics.height() + 4);
    }
    static QString text() { return QStringLiteral("VELLOMAR"); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setFont(theme::displayFont(20));
        // The text keeps 2 points clear at the right and bottom, so the copy shifted by 2, 2 for
        // the shadow still lies inside the widget.
        const QRectF bounds = QRectF(rect()).adjusted(0, 0, -2, -2);
        // The shadow is drawn first so the yellow text covers it.
        painter.setPen(palette::black.alpha(89));
        painter.drawText(bounds.translated(2, 2), Qt::AlignLeft | Qt::AlignVCenter, text());
        painter.setPen(palette::yellow());
        painter.drawText(bounds, Qt::AlignLeft | Qt::AlignVCenter, text());
    }
};

}  // namespace

Sidebar::Sidebar(const UiEnvironment& environment, MainWindowState& state, QWidget* parent)
    : QWidget(parent), state_(state) {
    setObjectName(QStringLiteral("sidebar"));
    setFixedWidth(columnWidth);
    ContentView& view = state.view();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QHBoxLayout();
    header->setContentsMargins(14, 14, 14, 0);
    header->setSpacing(6);
    auto* icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("header_icon"));
    icon->setPixmap(theme::headerIconPixmap(28, devicePixelRatioF()));
    icon->setFixedSize(28, 28);
    header->addWidget(icon);
    header->addWidget(new Wordmark(this));
    header->addStretch(1);
    menuButton_ = new MenuButton(view, this);
    // The page does not change here; it changes when the panels report the new state to
    // followMenu.
    connect(menuButton_, &QAbstractButton::clicked, this, [this] { state_.toggleMenu(); });
    header->addWidget(menuButton_);
    column->addLayout(header);

    body_ = new CrossFadeStack(200, this);
    normalBody_ = new QWidget(body_);
    normalBody_->setObjectName(QStringLiteral("sidebar_body"));
    auto* body = new QVBoxLayout(normalBody_);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    auto* zone = new VideoDropZone(view.vm(), normalBody_);
    auto* zoneView = new VideoDropZoneView(state, *zone, normalBody_);
    body->addSpacing(20);
    auto* zoneRow = new QHBoxLayout();
    zoneRow->setContentsMargins(14, 0, 14, 0);
    zoneRow->addWidget(zoneView);
    body->addLayout(zoneRow);
    // Rows that outgrow the column still keep their own spacing from the drop zone.
    body->addSpacing(6);
    body->addStretch(1);
    // The rows and the action area share this one scheduler from the environment.
    Scheduler& scheduler = required(environment.scheduler, "the side column needs a scheduler");
    // A swelling or dragged row is drawn over the column, where the rows show.
    auto* rows = new PlatformRows(state, scheduler, this, normalBody_);
    auto* rowsRow = new QHBoxLayout();
    // The rows' scroll bar lies in the right inset.
    rowsRow->setContentsMargins(14, 0, 14 - PlatformRowsArea::barGap - PlatformRowsArea::barWidth, 0);
    rowsRow->addWidget(new PlatformRowsArea(state, rows, normalBody_));
    body->addLayout(rowsRow);
    auto* actions = new ActionArea(state, scheduler, normalBody_);
    auto* actionsRow = new QHBoxLayout();
    // The action area keeps its buttons' shadow room inside the 14-point inset.
    actionsRow->setContentsMargins(14 - 8, 8 - 6, 14 - 8, 14 - 12);
    actionsRow->addWidget(actions);
    body->addLayout(actionsRow);
    body_->addWidget(normalBody_);

    auto* menuPage = new QWidget(body_);
    auto* menuLayout = new QVBoxLayout(menuPage);
    // The menu keeps its own inset.
    menuLayout->setContentsMargins(0, 0, 0, 0);
    menu_ = new SideMenu(environment, menuPage);
    menuLayout->addWidget(menu_, 1);
    // The window's error shows while the menu covers the action area, so a failure in a side panel is seen there.
    auto* menuBanner =
        new ErrorBanner(QStringLiteral("menu_error_banner"), scheduler, QMargins(14, 0, 14, 14), menuPage);
    menuLayout->addWidget(menuBanner);
    // Run on every state change and once at once, so the banner is right from the start.
    const auto followError = [this, menuBanner] { menuBanner->follow(state_.view().vm().appLevelError()); };
    connect(&state_, &MainWindowState::changed, menuBanner, followError);
    followError();
    body_->addWidget(menuPage);
    column->addWidget(body_, 1);

    connect(&view.panels(), &WindowPanels::showSidebarMenuChanged, this, &Sidebar::followMenu);
    // Called once here so the first page and the gear's name match the state before any change
    // arrives.
    followMenu();
}

void Sidebar::followMenu() {
    const bool open = state_.view().panels().showSidebarMenu();
    // The stack holds the page around the menu, not the menu itself.
    body_->showPage(open ? menu_->parentWidget() : normalBody_);
    menuButton_->setAccessibleName(open ? QStringLiteral("Close menu") : QStringLiteral("Open menu"));
    menuButton_->update();
}

void Sidebar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette::paneBlue());
    // A one-point deep-blue line marks the column's right edge.
    painter.fillRect(QRect(width() - 1, 0, 1, height()), palette::deepBlue());
}

}  // namespace vellomar
