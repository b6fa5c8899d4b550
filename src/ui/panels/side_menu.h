#pragma once

#include "ui/look/animated_value.h"
#include "ui/ui_environment.h"

#include <QAbstractButton>
#include <QList>
#include <QWidget>

namespace vellomar {

class PressScaleButton;

// One entry of the side menu: its symbol and label on a rounded face that
// turns dark while its panel is shown.
class MenuEntryButton : public QAbstractButton {
    Q_OBJECT
public:
    MenuEntryButton(const QString& symbol, const QString& label, const QString& tag, QWidget* parent = nullptr);

    const QString& tag() const { return tag_; }
    void setActive(bool active);
    bool isActive() const { return active_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString symbol_;
    QString tag_;
    bool active_ = false;
    AnimatedValue fade_;  // 0 resting, 1 active
};

// The menu shown in the sidebar in place of its body: Saved, History and
// Stats at the top, What's New and the donation entry at the bottom.
class SideMenu : public QWidget {
    Q_OBJECT
public:
    explicit SideMenu(const UiEnvironment& environment, QWidget* parent = nullptr);

    QList<MenuEntryButton*> entries() const { return entries_; }
    // None when the installation set no donation page.
    PressScaleButton* donationButton() const { return donation_; }

private:
    void followActiveTag();

    UiEnvironment environment_;
    QList<MenuEntryButton*> entries_;
    PressScaleButton* donation_ = nullptr;
};

}  // namespace vellomar
