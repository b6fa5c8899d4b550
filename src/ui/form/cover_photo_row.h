#pragma once

#include <QWidget>

class QLabel;
class QToolButton;

namespace vellomar {

class ContentView;
class CoverPhotoButton;
class LabelledRow;

// The cover image: the picker button, the chosen file's name and size with a
// remove button, and an advisory line for a format or size the platforms may refuse.
class CoverPhotoRow : public QWidget {
    Q_OBJECT
public:
    explicit CoverPhotoRow(ContentView& view, QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void followCover();

    ContentView& view_;
    LabelledRow* row_;
    CoverPhotoButton* button_;
    QLabel* hint_;
    QLabel* name_;
    QLabel* size_;
    QToolButton* remove_;
    QWidget* warning_;
    QLabel* warningText_;
};

}  // namespace vellomar
