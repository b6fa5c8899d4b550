/*
 * Builds the settings window: a document-mode tab view holding a General tab and one account tab
 * per served platform, with centred tabs and a dark palette. fitSelectedTab recomputes the
 * window's fixed size from FittingTabWidget's hint for the current page. It runs at construction,
 * on every tab change, on each show, and, queued, whenever the current page posts a layout request
 * that the event filter sees. Each tab change stores the tab's tag in preferences, and
 * selectStoredTab restores it. Indices map to tags through SettingsNavigator::tabNames, so the tab
 * order built here has to match that list.
 */
#include "ui/settings/settings_window.h"

#include "core/settings_navigator.h"
#include "platform/preferences.h"
#include "ui/controls/keyboard_press.h"
#include "ui/look/palette.h"
#include "ui/look/symbols.h"
#include "ui/panels/accessible_role.h"
#include "ui/settings/account_tab.h"
#include "ui/settings/general_settings_tab.h"

#include <QApplication>
#include <QLayout>
#include <QProxyStyle>
#include <QShortcut>
#include <QTabBar>
#include <QShowEvent>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace vellomar {
namespace {

// A tab view as tall as its selected page; QTabWidget itself takes the tallest.
class FittingTabWidget : public QTabWidget {
public:
    using QTabWidget::QTabWidget;

    // The preferred hint measures the page's preferred height, and the minimum hint below measures
    // its minimum height.
    QSize sizeHint() const override { return fitted(false); }
    QSize minimumSizeHint() const override { return fitted(true); }

private:
    // Width is always the widget's own width, which the window fixes. Height is bar plus page plus
    // 2; for example, a 30-pixel bar and a 400-pixel page give 432.
    QSize fitted(bool minimum) const {
        const QWidget* page = currentWidget();
        int pageHeight = 0;
        if (page && page->hasHeightForWidth()) {
            // A wrapped text's size hint guesses at its width, which left the
            // window padded or cut; at the page's real width the height is exact.
            pageHeight = std::max(page->minimumSizeHint().height(), page->heightForWidth(width()));
        } else if (page) {
            // A page without height-for-width uses its minimum or preferred hint, matching
            // whichever hint was asked for.
            pageHeight = (minimum ? page->minimumSizeHint() : page->sizeHint()).height();
        }
        // A tab bar hidden within the tab view adds no height.
        const int bar = tabBar()->isVisibleTo(this) ? tabBar()->sizeHint().height() : 0;
        return {width(), bar + pageHeight + 2};
    }
};

// The tab bar sits in the middle of the window, as a preferences window's does.
class CentredTabsStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* answer) const override {
        // Only the tab-bar alignment is overridden; every other hint comes from the base style.
        if (hint == SH_TabBar_Alignment) return Qt::AlignHCenter;
        return QProxyStyle::styleHint(hint, option, widget, answer);
    }
};

// An empty icon is returned when the symbol set lacks the name, so the tab shows only its title.
QIcon iconFor(const QString& symbol) {
    return symbols::has(symbol) ? symbols::icon(symbol, palette::white()) : QIcon();
}

// Roles not set here keep QPalette's defaults. Disabled text and button text are white at alpha
// 90, so they read as dimmed on the dark ground.
QPalette darkPalette() {
    QPalette palette;
    palette.setColor(QPalette::Window, palette::settingsGround());
    palette.setColor(QPalette::WindowText, palette::white());
    palette.setColor(QPalette::Base, palette::settingsBase());
    palette.setColor(QPalette::AlternateBase, palette::settingsAlternate());
    palette.setColor(QPalette::Text, palette::white());
    palette.setColor(QPalette::Button, palette::settingsButton());
    palette.setColor(QPalette::ButtonText, palette::white());
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, palette::white.alpha(90));
    palette.setColor(QPalette::Disabled, QPalette::WindowText, palette::white.alpha(90));
    palette.setColor(QPalette::Highlight, palette::amber());
    palette.setColor(QPalette::HighlightedText, palette::black());
    return palette;
}

}  // namespace

SettingsWindow::SettingsWindow(const UiEnvironment& environment, QWidget* parent)
    : QWidget(parent, Qt::Window), environment_(environment) {
    setObjectName(QStringLiteral("settings_window"));
    setWindowTitle(QStringLiteral("Vellomar Settings"));
    setPalette(darkPalette());
    // Filling the background makes the window paint its palette's Window colour instead of staying
    // transparent.
    setAutoFillBackground(true);
    controls::pressButtonsWithReturn();
    installAccessibleRoles();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 8, 0, 0);
    tabs_ = new FittingTabWidget(this);
    tabs_->setObjectName(QStringLiteral("settings_tabs"));
    tabs_->setDocumentMode(true);
    tabs_->setFixedWidth(fixedWidth);
    // The bar spans the window in document mode; its tabs sit in its middle.
    auto* centred = new CentredTabsStyle(QApplication::style()->name());
    centred->setParent(this);
    tabs_->setStyle(centred);
    tabs_->tabBar()->setStyle(centred);
    layout->addWidget(tabs_);

    // General is index 0, which selectStoredTab falls back to for any unknown tag.
    tabs_->addTab(new GeneralSettingsTab(environment), iconFor(QStringLiteral("gear")), QStringLiteral("General"));
    for (const Platform platform : servedPlatforms()) {
        tabs_->addTab(new AccountTab(platform, environment), iconFor(symbolName(platform)), displayName(platform));
    }
    // Every page is watched, but eventFilter acts only on layout requests from the current one.
    for (int i = 0; i < tabs_->count(); ++i) {
        tabs_->widget(i)->installEventFilter(this);
    }

    // The stored tag is looked up by index; QList::value gives an empty string for an index past
    // tabNames. The window is then refitted to the new page.
    connect(tabs_, &QTabWidget::currentChanged, this, [this](int index) {
        if (environment_.preferences) {
            environment_.preferences->setString(SettingsNavigator::selectedTabKey,
                                                SettingsNavigator::tabNames().value(index));
        }
        fitSelectedTab();
    });
    if (environment_.settings) {
        connect(environment_.settings, &SettingsNavigator::openRequested, this, [this] {
            // A hidden window ignores the request; open() or showEvent pick the stored tab when it
            // next appears.
            if (isVisible()) {
                selectStoredTab();
            }
        });
    }
    // The stored tab is selected before the first fit, so the initial size is measured on the page
    // that will be shown.
    selectStoredTab();
    fitSelectedTab();
}

// Gives an empty string when the current index is outside tabNames.
QString SettingsWindow::selectedTab() const { return SettingsNavigator::tabNames().value(tabs_->currentIndex()); }

void SettingsWindow::selectStoredTab() {
    // Having no preferences and having no stored value both lead to the General tab.
    const QString stored = environment_.preferences
                               ? environment_.preferences->stringValue(SettingsNavigator::selectedTabKey)
                                     .value_or(SettingsNavigator::generalTab)
                               : SettingsNavigator::generalTab;
    // A tag that names no tab opens General.
    const qsizetype index = SettingsNavigator::tabNames().indexOf(stored);
    tabs_->setCurrentIndex(index < 0 ? 0 : static_cast<int>(index));
}

void SettingsWindow::fitSelectedTab() {
    // Exactly as big as the selected tab wants: 540 wide, never resized by hand.
    const QMargins margins = layout()->contentsMargins();
    // The layout margins are added to the tab view's size: with margins 0, 8, 0, 0 the window is
    // 540 wide and 8 taller than the tab view's hint.
    setFixedSize(fixedWidth + margins.left() + margins.right(),
                 tabs_->sizeHint().height() + margins.top() + margins.bottom());
}

bool SettingsWindow::eventFilter(QObject* watched, QEvent* event) {
    // A section that comes or goes changes the page's height, and so the window's.
    if (event->type() == QEvent::LayoutRequest && watched == tabs_->currentWidget()) {
        // The call is queued so the fit runs after the layout has handled the request, with
        // up-to-date geometry; each request queues its own call.
        QMetaObject::invokeMethod(this, &SettingsWindow::fitSelectedTab, Qt::QueuedConnection);
    }
    // The event is passed on, never consumed, so the page's layout still handles it.
    return QWidget::eventFilter(watched, event);
}

void SettingsWindow::open() {
    // Only a hidden window returns to the stored tab; a visible one stays on whatever tab is
    // showing.
    if (!isVisible()) {
        selectStoredTab();
    }
    show();
    raise();
    activateWindow();
}

void SettingsWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Spontaneous shows come from the window system, such as restoring a minimised window, and
    // keep the current tab.
    if (!event->spontaneous()) {
        selectStoredTab();  // for a caller that shows the window without open()
    }
    fitSelectedTab();
}

QShortcut* SettingsWindow::installOpenShortcut(QWidget& window, SettingsNavigator& settings) {
    auto* shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma), &window);
    // A window-wide context makes the shortcut fire anywhere in the main window, not only in the
    // focused widget.
    shortcut->setContext(Qt::WindowShortcut);
    // The navigator is the connection's context, so the connection ends when the navigator is
    // destroyed; the shortcut itself is owned by the window.
    QObject::connect(shortcut, &QShortcut::activated, &settings, [&settings] { settings.open(); });
    return shortcut;
}

}  // namespace vellomar
