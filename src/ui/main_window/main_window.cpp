/*
 * Builds the fixed window: a row of the sidebar and a cross-fading main area, above a status bar.
 * The window state is made from the environment's view, scheduler and settings, and is handed to
 * the sidebar. The main area always keeps the scrolled form page. followPanel() adds a freshly
 * made side panel for the active panel tag and fades to it, or back to the form, and drops the
 * previous panel. An application-wide event filter takes Ctrl+U and Ctrl+O ahead of focused
 * widgets, and the first show tells the content view that content is shown.
 */
#include "ui/main_window/main_window.h"

#include "platform/required.h"
#include "ui/controls/keyboard_press.h"
#include "ui/form/main_panel.h"
#include "ui/look/palette.h"
#include "ui/look/theme.h"
#include "ui/main_window/cross_fade.h"
#include "ui/main_window/sidebar.h"
#include "ui/main_window/status_bar.h"
#include "ui/panels/accessible_role.h"
#include "ui/panels/side_panels.h"
#include "window/content_view.h"
#include "window/main_window_state.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollArea>

namespace vellomar {

namespace {

constexpr int windowWidth = 800;
constexpr int windowHeight = 600;
constexpr int mainAreaWidth = 533;

// Ctrl+U and Ctrl+O, whatever else claims them.
enum class WindowKey { none, upload, openFile };

// Only Ctrl on its own counts, with the keypad flag masked off. Ctrl+U gives upload, Ctrl+Shift+U
// gives none, and Ctrl+O typed with a keypad modifier still gives openFile.
WindowKey windowKeyOf(const QKeyEvent& event) {
    if ((event.modifiers() & ~Qt::KeypadModifier) != Qt::ControlModifier) {
        return WindowKey::none;
    }
    if (event.key() == Qt::Key_U) {
        return WindowKey::upload;
    }
    if (event.key() == Qt::Key_O) {
        return WindowKey::openFile;
    }
    return WindowKey::none;
}

}  // namespace

MainWindow::MainWindow(const UiEnvironment& environment, QWidget* parent) : QWidget(parent), environment_(environment) {
    setObjectName(QStringLiteral("main_window"));
    setFixedSize(windowWidth, windowHeight);
    ContentView& view = *environment_.view;
    // Only the scheduler goes through required() with a message; the view and the settings are
    // dereferenced without a check.
    Scheduler& scheduler = required(environment_.scheduler, "the main window needs a scheduler");
    // The state must exist before the sidebar is made, since the sidebar receives it by reference.
    state_ = std::make_unique<MainWindowState>(view, scheduler, *environment_.settings);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* row = new QHBoxLayout();
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(new Sidebar(environment_, *state_, this));

    mainArea_ = new CrossFadeStack(180, this);
    mainArea_->setObjectName(QStringLiteral("main_area"));
    mainArea_->setFixedWidth(mainAreaWidth);
    auto* scroll = new QScrollArea(mainArea_);
    scroll->setObjectName(QStringLiteral("main_panel_scroll"));
    // The bars are hidden; the wheel still scrolls.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    // The form and the what's-new page stand on the window's blue.
    QPalette blue = palette();
    blue.setColor(QPalette::Window, palette::windowBlue());
    mainArea_->setPalette(blue);
    mainArea_->setAutoFillBackground(true);
    scroll->setPalette(blue);
    scroll->viewport()->setPalette(blue);
    scroll->viewport()->setAutoFillBackground(true);
    scroll->setWidget(new MainPanel(environment_, scroll));
    // The scroll area, not the panel inside it, is the page the stack shows and returns to when no
    // side panel is open.
    formPage_ = scroll;
    mainArea_->addWidget(formPage_);
    row->addWidget(mainArea_);
    column->addLayout(row, 1);
    column->addWidget(new StatusBar(view, this));

    connect(&view.panels(), &WindowPanels::activePanelTagChanged, this, &MainWindow::followPanel);
    connect(state_.get(), &MainWindowState::windowTitleChanged, this, &MainWindow::followTitle);
    // Called once directly, so the current panel and title apply without waiting for a change
    // signal.
    followPanel();
    followTitle();
    // Ctrl+U and Ctrl+O must reach the window before a focused field claims them.
    qApp->installEventFilter(this);
    controls::pressButtonsWithReturn();
    installAccessibleRoles();
}

MainWindow::~MainWindow() {
    qApp->removeEventFilter(this);
    // The views hold the window state; they go before it does.
    qDeleteAll(findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly));
}

void MainWindow::followPanel() {
    // A side panel is made anew each time it is opened and goes when it closes.
    QWidget* closing = panelPage_;
    panelPage_ = SidePanels::make(environment_.view->panels().activePanelTag(), environment_, mainArea_);
    if (panelPage_) {
        mainArea_->addWidget(panelPage_);
    }
    mainArea_->showPage(panelPage_ ? panelPage_ : formPage_);
    if (closing) {
        mainArea_->removeWidget(closing);
        closing->deleteLater();
    }
}

void MainWindow::followTitle() { setWindowTitle(state_->windowTitle()); }

void MainWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Runs once: the selection upkeep and the autosave start with the content.
    environment_.view->contentShown();
}

// Only ShortcutOverride and KeyPress events, sent to widgets inside this window and matching one
// of the two keys, are taken; all others pass on unchanged.
bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress) {
        return QWidget::eventFilter(watched, event);
    }
    auto* widget = qobject_cast<QWidget*>(watched);
    // Widgets whose top-level window is another one, such as a separate dialog, keep their keys.
    if (!widget || widget->window() != this) {
        return QWidget::eventFilter(watched, event);
    }
    auto* key = static_cast<QKeyEvent*>(event);
    const WindowKey windowKey = windowKeyOf(*key);
    if (windowKey == WindowKey::none) {
        return QWidget::eventFilter(watched, event);
    }
    if (type == QEvent::ShortcutOverride) {
        // Let the key press come through to this filter, whatever the focus.
        event->accept();
        return true;
    }
    // Auto-repeats are swallowed without acting, so holding Ctrl+U down starts one upload.
    if (!key->isAutoRepeat()) {
        if (windowKey == WindowKey::upload) {
            state_->uploadShortcut();
        } else {
            state_->openFileShortcut();
        }
    }
    return true;
}

// The whole window is filled with the same blue the main area uses, under the sidebar and status
// bar.
void MainWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette::windowBlue());
}

}  // namespace vellomar
