#pragma once

#include <QFrame>

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace vellomar {

class TogglePill;
class UploadViewModel;

// The default YouTube tags: the list with a remove button each, an add field,
// the on/off switch and Done. A popup beside its anchor with an arrow on its
// leading edge pointing at it: a click outside it, on its anchor too, only
// closes it. Every change goes straight to the form model.
class DefaultTagsPopover : public QFrame {
    Q_OBJECT
public:
    explicit DefaultTagsPopover(UploadViewModel& form, QWidget* parent = nullptr);

    static constexpr int panelWidth = 260;
    static constexpr int arrowLength = 8;

    // Shown beside `anchor`, on its trailing side, kept on the anchor's screen.
    void popUpAt(const QWidget& anchor);
    // The arrow's tip, in the popover's own coordinates: level with the anchor's
    // middle, kept off the panel's rounded corners.
    QPoint arrowTip() const;
    // Adds what the field holds, unless it is blank or the list is full.
    void addTag();
    bool addDisabled() const;

Q_SIGNALS:
    void closed();

protected:
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void followTags();
    void followEnabled();
    void followInput();

    UploadViewModel& form_;
    QLabel* counter_;
    TogglePill* enabled_;
    QWidget* list_;
    QVBoxLayout* listLayout_;
    QLineEdit* input_;
    QPushButton* add_;
    // The anchor's middle on the screen.
    int anchorY_ = 0;
};

}  // namespace vellomar
