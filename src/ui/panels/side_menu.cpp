/*
 * Builds the sidebar menu: an entry button for each top entry, a stretch, What's New at the
 * bottom, and a donation button when the deployment names a donation page. The window's panels
 * hold the active tag. A toggled entry works out the next tag with
 * SideMenuEntries::tagAfterPressing and sets it. followActiveTag copies the tag back into each
 * entry's checked and highlighted state, after a press and whenever activePanelTagChanged fires.
 */
#include "ui/panels/side_menu.h"

#include "platform/deployment_settings.h"
#include "ui/controls/focus_ring.h"
#include "ui/controls/press_scale_button.h"
#include "ui/look/palette.h"
#include "ui/look/symbols.h"
#include "ui/look/theme.h"
#include "window/content_view.h"
#include "window/side_menu_entries.h"

#include <QPainter>
#include <QPainterPath>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace vellomar {
namespace {

constexpr std::chrono::milliseconds activeFade{150};

}  // namespace

MenuEntryButton::MenuEntryButton(const QString& symbol, const QString& label, const QString& tag, QWidget* parent)
    : QAbstractButton(parent), symbol_(symbol), tag_(tag), fade_(this) {
    setText(label);
    setAccessibleName(label);
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFont(theme::font(13, QFont::Medium));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// The signal blocker keeps the toggled handler, which writes the active panel, from running for a
// state the window set.
void MenuEntryButton::setActive(bool active) {
    {
        // Filled from the window's state: not the user's press.
        const QSignalBlocker filling(this);
        setChecked(active);
    }
    // setChecked runs every time, so a press that left an entry out of step with the active tag is
    // set back; the fade starts only when the highlight really changes.
    if (active == active_) return;
    active_ = active;
    // The fade runs toward 1 for the active entry over 150 ms, and paintEvent blends the fill and
    // the ink by its value.
    fade_.moveTo(active ? 1.0 : 0.0, activeFade);
}

QSize MenuEntryButton::sizeHint() const {
    const QFontMetrics metrics(font());
    // A 12 inset, an 18-wide symbol slot, a 10 gap, the text and 12 at the right, with 10 above
    // and below: 80-wide text gives 132.
    return {12 + 18 + 10 + metrics.horizontalAdvance(text()) + 12, metrics.height() + 20};
}

void MenuEntryButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(rect());
    QPainterPath shape;
    shape.addRoundedRect(bounds, 8, 8);
    painter.fillPath(shape, theme::blend(palette::paneBlue(), palette::deepInk(), fade_.value()));
    painter.setPen(QPen(palette::deepBlue(), 1));
    // The 1-wide border lies half a pixel inside with a radius 0.5 smaller, so the line stays
    // within the filled shape.
    painter.drawRoundedRect(bounds.adjusted(0.5, 0.5, -0.5, -0.5), 7.5, 7.5);

    const QColor ink = theme::blend(palette::ink(), palette::white(), fade_.value());
    // The 13-pixel symbol is centred in the 18-wide slot, 2.5 in from its left, and centred in
    // height.
    symbols::paint(painter, QRectF(12 + (18 - 13) / 2.0, (height() - 13) / 2.0, 13, 13), symbol_, ink);
    painter.setPen(ink);
    painter.setFont(font());
    // The text starts at 40, after the inset, slot and gap, and keeps 12 free at the right.
    painter.drawText(QRectF(12 + 18 + 10, 0, width() - 40 - 12, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
    if (focus_ring::shown(*this)) focus_ring::paintWithin(painter, bounds, 8);
}

SideMenu::SideMenu(const UiEnvironment& environment, QWidget* parent) : QWidget(parent), environment_(environment) {
    setObjectName(QStringLiteral("side_menu"));
    setAccessibleName(QStringLiteral("Menu"));
    auto* layout = new QVBoxLayout(this);
    // The menu's own inset below the sidebar's header, 14 at the sides and 20
    // at the top; the sidebar adds none, and the donation button's shadow
    // spreads into it.
    layout->setContentsMargins(14, 20, 14, 0);
    layout->setSpacing(6);

    const auto addEntry = [this, layout](const SideMenuEntry& entry, const QString& label) {
        auto* button = new MenuEntryButton(entry.symbol, label, entry.tag, this);
        button->setObjectName(QStringLiteral("menu_") + entry.tag);
        // `toggled`: a screen reader's Toggle flips the entry without a click.
        connect(button, &QAbstractButton::toggled, this, [this, button] {
            WindowPanels& panels = environment_.view->panels();
            // Calling followActiveTag directly puts every entry in line with the tag just set,
            // whether or not a change signal follows.
            panels.setActivePanelTag(SideMenuEntries::tagAfterPressing(panels.activePanelTag(), button->tag()));
            followActiveTag();
        });
        entries_.append(button);
        layout->addWidget(button);
    };
    for (const SideMenuEntry& entry : SideMenuEntries::top()) addEntry(entry, entry.label);
    layout->addStretch(1);
    addEntry(SideMenuEntries::whatsNew(), SideMenuEntries::whatsNewLabel());

    const std::optional<QUrl> page =
        environment_.deployment ? environment_.deployment->donationPage() : std::optional<QUrl>();
    if (page) {
        donation_ = new PressScaleButton(this);
        donation_->setObjectName(QStringLiteral("menu_donation"));
        donation_->setText(QStringLiteral("Buy me a coffee"));
        donation_->setAccessibleName(QStringLiteral("Buy me a coffee"));
        donation_->setAccessibleDescription(QStringLiteral("Opens the donation page in the browser"));
        donation_->setFont(theme::font(13, QFont::DemiBold));
        const QFontMetrics metrics(donation_->font());
        const QMargins shadow = PressScaleButton::shadowMargins();
        // Room for the face, text plus 20, and for the shadow margins around it.
        donation_->setMinimumHeight(metrics.height() + 20 + shadow.top() + shadow.bottom());
        donation_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        donation_->setFacePainter([](QPainter& painter, const QRectF& face, const PressScaleButton& button) {
            QPainterPath shape;
            shape.addRoundedRect(face, 8, 8);
            theme::fillPrimaryGradient(painter, shape, face);
            painter.setPen(palette::black());
            painter.setFont(theme::font(13));
            // The cup sits in the same 18-wide slot at 12 as the entries' symbols, and the text
            // starts at 40, so the two line up.
            painter.drawText(QRectF(face.left() + 12, face.top(), 18, face.height()), Qt::AlignCenter,
                             QStringLiteral("☕"));
            painter.setFont(button.font());
            painter.drawText(QRectF(face.left() + 40, face.top(), face.width() - 52, face.height()),
                             Qt::AlignLeft | Qt::AlignVCenter, button.text());
        });
        const QUrl address = *page;
        connect(donation_, &QAbstractButton::clicked, this, [this, address] {
            // openUrl may be unset; a click then does nothing.
            if (environment_.openUrl) environment_.openUrl(address);
        });
        // Its face as wide as the entries, 6 below What's New.
        layout->addWidget(new FaceSlot(donation_, this));
    }
    // 8 above the bottom, with or without the donation button.
    layout->addSpacing(8);

    connect(&environment_.view->panels(), &WindowPanels::activePanelTagChanged, this, &SideMenu::followActiveTag);
    // Run once here so the entries show the panel already active when the menu is built.
    followActiveTag();
}

void SideMenu::followActiveTag() {
    for (MenuEntryButton* entry : std::as_const(entries_)) {
        entry->setActive(entry->tag() == environment_.view->panels().activePanelTag());
    }
}

}  // namespace vellomar
