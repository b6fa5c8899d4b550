#include "ui/form/choice_picker.h"

#include "ui/look/theme.h"

namespace vellomar {

ChoicePicker::ChoicePicker(const QList<Choice>& choices, std::function<QString()> read,
                           std::function<void(const QString&)> write, QWidget* parent)
    : QComboBox(parent), choices_(choices), read_(std::move(read)) {
    setFont(theme::font(13));
    setCursor(Qt::PointingHandCursor);
    setStyleSheet(QStringLiteral("QComboBox { color: white; background: rgba(10, 42, 53, 51);"
                                 " border: 1px solid #1a6a85; border-radius: 6px; padding: 4px 10px; }"
                                 " QComboBox::drop-down { border: none; width: 18px; }"));
    for (const Choice& choice : choices_) addItem(choice.shown);
    follow();
    connect(this, &QComboBox::activated, this, [this, write = std::move(write)](int index) {
        if (index >= 0 && index < choices_.size()) write(choices_.at(index).value);
    });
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
    setCurrentIndex(index);
}

}  // namespace vellomar
