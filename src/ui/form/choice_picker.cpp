/*
 * Binds a combo box to one stored text through a read and a write callback. The constructor adds
 * the items in the order of the choices, so an item's index is also its index in choices_, and
 * follow then selects the item whose value equals what read returns. Only the activated signal,
 * which Qt sends for user picks, writes back, so follow and setCurrentIndex never reach the store.
 * paintEvent lets the base draw the box, then paints the chevron over the drop-down area that the
 * style sheet leaves blank.
 */
#include "ui/form/choice_picker.h"

#include "ui/look/palette.h"
#include "ui/look/symbols.h"
#include "ui/look/theme.h"

#include <QPainter>

namespace vellomar {

ChoicePicker::ChoicePicker(const QList<Choice>& choices, std::function<QString()> read,
                           std::function<void(const QString&)> write, QWidget* parent)
    : QComboBox(parent), choices_(choices), read_(std::move(read)) {
    setFont(theme::font(13));
    setCursor(Qt::PointingHandCursor);
    // A menu-like pop-up; the indicator is drawn by paintEvent in the drop-down's room.
    setStyleSheet(QStringLiteral("QComboBox { color: %1; background: %2;"
                                 " border: 1px solid %3; border-radius: 6px; padding: 4px 10px;"
                                 " combobox-popup: 1; }"
                                 " QComboBox::drop-down { border: none; width: 22px; }"
                                 " QComboBox::down-arrow { image: none; width: 0; height: 0; }")
                      .arg(palette::white.hex(), palette::ink.rgba(51), palette::mutedInk.hex()));
    for (const Choice& choice : choices_) addItem(choice.shown);
    follow();
    connect(this, &QComboBox::activated, this, [this, write = std::move(write)](int index) {
        // The index maps straight into choices_ because the items were added in the same order,
        // and the range check drops any index outside it.
        if (index >= 0 && index < choices_.size()) write(choices_.at(index).value);
    });
}

// Example: a 120 by 30 picker puts the 12-pixel square at x 102, y 9, which leaves 6 pixels to the
// right edge.
QRect ChoicePicker::indicatorRect() const { return QRect(width() - 6 - 12, (height() - 12) / 2, 12, 12); }

void ChoicePicker::paintEvent(QPaintEvent* event) {
    QComboBox::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    symbols::paint(painter, indicatorRect(), QStringLiteral("chevron.up.chevron.down"), palette::white());
}

void ChoicePicker::follow() {
    const QString stored = read_();
    int index = -1;
    for (int i = 0; i < choices_.size(); ++i) {
        if (choices_.at(i).value == stored) {
            index = i;
            break;
        }
    }
    // setCurrentIndex does not emit activated, so following the store never calls write.
    setCurrentIndex(index);
}

}  // namespace vellomar
