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
// the on/off switch and Done. A popup: a click outside it, on its anchor too,
// only closes it. Every change goes straight to the form model.
class DefaultTagsPopover : public QFrame {
    Q_OBJECT
public:
    explicit DefaultTagsPopover(UploadViewModel& form, QWidget* parent = nullptr);

    // Shown beside `anchor`, on its trailing side, kept on the anchor's screen.
    void popUpAt(const QWidget& anchor);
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
    void followInput();

    UploadViewModel& form_;
    QLabel* counter_;
    TogglePill* enabled_;
    QWidget* list_;
    QVBoxLayout* listLayout_;
    QLineEdit* input_;
    QPushButton* add_;
};

}  // namespace vellomar
