#pragma once

#include <QColor>
#include <QFont>
#include <QWidget>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace vellomar {

// The grouped form the settings tabs are drawn in: a column of sections, each a
// small header above a rounded box of rows, on the dark settings background.
namespace settings_look {

QColor secondary();
QColor tertiary();
QFont bodyFont();
QFont captionFont();
QFont caption2Font();

// A bordered button of the form, its text padded as the platform's regular buttons are.
QPushButton* borderedButton(const QString& text, const QString& objectName);

}  // namespace settings_look

// One section: its header and the box that holds its rows.
class SettingsSection : public QWidget {
    Q_OBJECT
public:
    SettingsSection(const QString& header, QWidget* parent = nullptr);

    // Appends a row, its content 6 below the line that separates it from the
    // row above and 6 above the next.
    void addRow(QWidget* row);
    // A row with `label` on the leading side and `value` on the trailing side.
    QWidget* addLabelledRow(const QString& label, QWidget* value);
    // A caption under the box.
    QLabel* setFooter(const QString& text);

private:
    QWidget* box_;
    QVBoxLayout* rows_;
    QLabel* footer_ = nullptr;
};

// The column of sections, with the form's margins.
class SettingsForm : public QWidget {
    Q_OBJECT
public:
    explicit SettingsForm(QWidget* parent = nullptr);

    SettingsSection* addSection(const QString& header, const QString& objectName);

private:
    QVBoxLayout* column_;
};

}  // namespace vellomar
