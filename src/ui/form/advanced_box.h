#pragma once

#include "ui/look/animated_value.h"

#include <QAbstractButton>
#include <QColor>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QVBoxLayout;

namespace vellomar {

// The header of an Advanced box: badge, "Advanced" and a chevron that turns down while open.
class AdvancedHeader : public QAbstractButton {
    Q_OBJECT
public:
    AdvancedHeader(const QString& badge, const QColor& badgeColour, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    void setOpen(bool open);
    // Degrees the chevron is turned: 0 closed, 90 open.
    double chevronAngle() const { return angle_.value(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString badge_;
    QColor badgeColour_;
    AnimatedValue angle_;
};

// A platform's collapsible box of options. Its controls exist only while it is
// open: `makeContent` builds them, with the current values, each time it opens.
// They fade in while sliding down from the header, and out the same way, as
// the box grows and shrinks on the header's spring.
class AdvancedBox : public QWidget {
    Q_OBJECT
public:
    using ContentFactory = std::function<QList<QWidget*>(QWidget* parent)>;

    AdvancedBox(const QString& badge, const QColor& badgeColour, ContentFactory makeContent, QWidget* parent = nullptr);
    ~AdvancedBox() override;

    AdvancedHeader* header() const { return header_; }
    // Opens or closes the box; the caller keeps the flag.
    void setOpen(bool open);
    bool isOpen() const { return content_ != nullptr; }
    // How far the content is shown: 0 closed, 1 open.
    double reveal() const;

Q_SIGNALS:
    // The header was clicked.
    void toggleRequested();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void followReveal(double reveal);

    ContentFactory makeContent_;
    AdvancedHeader* header_;
    QVBoxLayout* layout_;
    // Holds the content and shows as much of it as the reveal says.
    QWidget* clip_;
    QPointer<QWidget> content_;
    // A closed box's content on its way out.
    QPointer<QWidget> leaving_;
    std::unique_ptr<AnimatedValue> reveal_;
};

}  // namespace vellomar
