#pragma once

#include <QComboBox>
#include <QList>
#include <QString>

#include <functional>

namespace vellomar {

// One option of a picker: what it shows and the value it stores.
struct Choice {
    QString shown;
    QString value;
};

// A pop-up menu over fixed choices, bound to one stored text: the chosen
// option with an up-and-down chevron at its trailing end, opening as a menu
// with the current option over the picker. It writes only when the user picks;
// a stored value that none of the choices holds shows as no selection and
// stays stored.
class ChoicePicker : public QComboBox {
    Q_OBJECT
public:
    ChoicePicker(const QList<Choice>& choices, std::function<QString()> read, std::function<void(const QString&)> write,
                 QWidget* parent = nullptr);

    // Shows the stored value again; call when it changes.
    void follow();
    // Where the drop-down indicator is drawn.
    QRect indicatorRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QList<Choice> choices_;
    std::function<QString()> read_;
};

}  // namespace vellomar
