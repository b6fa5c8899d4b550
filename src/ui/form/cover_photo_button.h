#pragma once

#include "ui/look/animated_color.h"
#include "window/form_field.h"

#include <QAbstractButton>
#include <QColor>

namespace vellomar {

class ContentView;

// "Choose" or "Replace": opens the cover picker. It takes part in the form's
// focus order: Tab hands the focus on; Space and Return open the picker.
class CoverPhotoButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit CoverPhotoButton(ContentView& view, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QColor borderColor() const { return borderFade_.value(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool event(QEvent* event) override;

private:
    void followFocusState();
    void animateBorder();

    ContentView& view_;
    AnimatedColor borderFade_;
};

}  // namespace vellomar
