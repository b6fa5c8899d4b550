/*
 * Builds the What's New panel: a scrolling column whose header holds a title and a toggle button,
 * then a version line, one card per changelog entry and a two-column grid of tip cards. Both
 * sections are built once in the constructor. setShowHacks only chooses which one is visible,
 * making the title, toggle text and visibility changes together inside a cross-fade over the
 * scroller. showHacks_ is the single flag that each toggle reads and flips.
 */
#include "ui/panels/whats_new_panel.h"

#include "ui/controls/plain_label.h"
#include "ui/look/cross_fade_picture.h"
#include "ui/look/motion.h"
#include "ui/look/palette.h"
#include "ui/look/symbols.h"
#include "ui/look/theme.h"
#include "ui/panels/card_frame.h"
#include "ui/panels/panel_chrome.h"
#include "ui/panels/symbol_view.h"
#include "ui/panels/whats_new_content.h"
#include "window/side_menu_entries.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace vellomar {
namespace {

// The toggle switches between the two sections with an ease-in-out of 0.18 s.
constexpr std::chrono::milliseconds toggleDuration{180};

QColor ink() { return palette::ink(); }
QColor muted() { return palette::mutedInk(); }

// Word wrap lets long changelog items and tip descriptions break across lines at the card's width
// instead of widening the card.
QLabel* wrapped(const QString& text, const QFont& font, const QColor& color, QWidget* parent) {
    QLabel* label = plainLabel(text, font, color, parent);
    label->setWordWrap(true);
    return label;
}

// Builds one card per changelog entry. The heading row shows the version in bold and the date
// muted, pushed left by the stretch. Each item gets its own row, with the bullet aligned to the
// top so it stays beside the first line when the text wraps, and the text label taking stretch 1
// to fill the width. An entry with no items yields just the heading.
QWidget* versionCard(const WhatsNewContent::Version& entry, QWidget* parent) {
    auto* card = new CardFrame(parent);
    card->setObjectName(QStringLiteral("version_card"));
    card->setAccessibleName(QStringLiteral("Version ") + entry.version);
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(8);
    auto* heading = new QHBoxLayout();
    heading->setSpacing(8);
    heading->addWidget(plainLabel(entry.version, theme::font(13, QFont::Bold), ink(), card));
    heading->addWidget(plainLabel(entry.date, theme::font(11), muted(), card));
    heading->addStretch(1);
    layout->addLayout(heading);
    auto* items = new QVBoxLayout();
    items->setSpacing(5);
    for (const QString& item : entry.items) {
        auto* row = new QHBoxLayout();
        row->setSpacing(6);
        row->addWidget(plainLabel(QStringLiteral("·"), theme::font(13, QFont::Bold), muted(), card), 0, Qt::AlignTop);
        QLabel* text = wrapped(item, theme::font(13), ink(), card);
        text->setObjectName(QStringLiteral("version_item"));
        row->addWidget(text, 1);
        items->addLayout(row);
    }
    layout->addLayout(items);
    return card;
}

// The tip's symbol on a yellow rounded square.
class HackBadge : public QLabel {
public:
    HackBadge(const QString& symbol, QWidget* parent) : QLabel(parent), symbol_(symbol) { setFixedSize(28, 28); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        // A corner radius of 7 on the 28×28 fixed size gives the rounded square.
        shape.addRoundedRect(QRectF(rect()), 7, 7);
        painter.fillPath(shape, palette::yellow());
        // The 16×16 symbol box is inset 6 px on each side, which centres it in the 28×28 badge (6
        // + 16 + 6 = 28).
        symbols::paint(painter, QRectF(6, 6, 16, 16), symbol_, palette::deepInk());
    }

private:
    QString symbol_;
};

// Builds a tip card with the badge, bold title and wrapped, muted description stacked downwards.
// The trailing stretch keeps them at the top when the card is given more height than it needs.
QWidget* hackCard(const WhatsNewContent::Hack& hack, QWidget* parent) {
    auto* card = new CardFrame(parent);
    card->setObjectName(QStringLiteral("hack_card"));
    card->setAccessibleName(hack.title);
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(6);
    auto* badge = new HackBadge(hack.symbol, card);
    badge->setAccessibleName(hack.title);
    layout->addWidget(badge);
    QLabel* title = plainLabel(hack.title, theme::font(12, QFont::Bold), ink(), card);
    title->setObjectName(QStringLiteral("hack_title"));
    layout->addWidget(title);
    QLabel* text = wrapped(hack.description, theme::font(11), muted(), card);
    text->setObjectName(QStringLiteral("hack_text"));
    layout->addWidget(text);
    layout->addStretch(1);
    return card;
}

}  // namespace

WhatsNewPanel::WhatsNewPanel(const UiEnvironment&, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("whats_new_panel"));
    setAccessibleName(QStringLiteral("What's New"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    QVBoxLayout* column = nullptr;
    // Through the out parameter, scroller hands back the column layout inside the scroll area. Its
    // parent widget, owner, is what the labels and sections below are parented to.
    scroller_ = PanelChrome::scroller(this, &column);
    outer->addWidget(scroller_);
    QWidget* owner = column->parentWidget();

    toggle_ = PanelChrome::addHeader(column, QString(), QString());
    toggle_->setObjectName(QStringLiteral("hacks_toggle"));
    // The header title is looked up by its object name, and setShowHacks rewrites its text, so
    // this relies on the header using that name.
    title_ = owner->findChild<QLabel*>(QStringLiteral("panel_title"));
    // Each click asks for the opposite of the current state, so the button works both as "App
    // Hacks" and as the close button.
    connect(toggle_, &QPushButton::clicked, this, [this] { setShowHacks(!showHacks_); });
    column->addSpacing(20);

    auto* content = new QVBoxLayout();
    content->setSpacing(20);
    version_ =
        plainLabel(QStringLiteral("Version ") + SideMenuEntries::applicationVersion(), theme::font(11), muted(), owner);
    version_->setObjectName(QStringLiteral("whats_new_version"));
    version_->setContentsMargins(0, 0, 0, 4);
    content->addWidget(version_);

    changelog_ = new QWidget(owner);
    auto* versions = new QVBoxLayout(changelog_);
    versions->setContentsMargins(0, 0, 0, 0);
    versions->setSpacing(12);
    for (const WhatsNewContent::Version& entry : WhatsNewContent::versions()) {
        versions->addWidget(versionCard(entry, changelog_));
    }
    content->addWidget(changelog_);

    hacks_ = new QWidget(owner);
    hacks_->setObjectName(QStringLiteral("hacks_grid"));
    auto* grid = new QGridLayout(hacks_);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setVerticalSpacing(10);
    // Equal stretch on both columns makes the two tip columns equally wide.
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    const QList<WhatsNewContent::Hack>& hacks = WhatsNewContent::hacks();
    for (int i = 0; i < hacks.size(); ++i) {
        // Tips fill the grid row by row, two to a row: index 0 goes to (0,0), 1 to (0,1) and 2 to
        // (1,0). An odd count leaves the right cell of the last row empty.
        grid->addWidget(hackCard(hacks.at(i), hacks_), i / 2, i % 2);
    }
    content->addWidget(hacks_);
    column->addLayout(content);
    column->addStretch(1);

    // showHacks_ is set to true first so that setShowHacks(false) gets past its early return and
    // fills in the version-history texts and visibility. Without this step the title and toggle
    // would keep their empty header text and both sections would stay visible.
    showHacks_ = true;
    setShowHacks(false);
}

void WhatsNewPanel::setShowHacks(bool show) {
    // Asking for the current state does nothing, so no needless fade is started.
    if (show == showHacks_) return;
    showHacks_ = show;
    // showHacks_ changes at once, so showsHacks() reports the new state straight away. The visible
    // texts and section switch are applied in the callback handed to crossFade, with the duration
    // taken from motion::duration and an in-out quadratic curve.
    crossFade(scroller_, motion::duration(toggleDuration), QEasingCurve::InOutQuad, [this, show] {
        title_->setText(show ? QStringLiteral("App Hacks") : QStringLiteral("What's New"));
        title_->setAccessibleName(title_->text());
        toggle_->setText(show ? QStringLiteral("✕") : QStringLiteral("App Hacks"));
        toggle_->setAccessibleName(show ? QStringLiteral("Close App Hacks") : QStringLiteral("App Hacks"));
        // The version line and the changelog are hidden together whenever the tips are shown, so
        // exactly one of the two sections is visible.
        version_->setVisible(!show);
        changelog_->setVisible(!show);
        hacks_->setVisible(show);
    });
}

}  // namespace vellomar
