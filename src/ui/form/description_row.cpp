/*
 * Builds the YouTube description row: a DescriptionEditor inside a fixed-height rounded frame,
 * with a counter line below, all under a "Description" label that carries the YouTube badge. The
 * frame paints the background and a one-pixel border in the editor's borderColor. It repaints
 * whenever the editor emits borderColorChanged, and it hands clicks on its padding to the editor.
 * The counter follows the view model's description on each descriptionChanged, and once at
 * construction.
 */
#include "ui/form/description_row.h"

#include "core/models/platform.h"
#include "ui/form/counter_line.h"
#include "ui/form/description_editor.h"
#include "ui/form/labelled_row.h"
#include "ui/look/theme.h"
#include "window/content_view.h"
#include "window/form_rules.h"
#include "window/upload_view_model.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace vellomar {

namespace {

// The editor's 72-high rounded box: background, inner space and the border the editor asks for.
class DescriptionFrame : public QWidget {
public:
    // The editor becomes the frame's child here, so the frame's lifetime governs the editor's.
    DescriptionFrame(DescriptionEditor* editor, QWidget* parent) : QWidget(parent), editor_(editor) {
        setFixedHeight(72);
        auto* layout = new QVBoxLayout(this);
        // With the fixed height of 72, these 9-pixel top and bottom margins leave the editor 54
        // pixels of height.
        layout->setContentsMargins(12, 9, 12, 9);
        editor->setParent(this);
        layout->addWidget(editor);
        // qOverload picks the no-argument update, which schedules a full repaint so the new border
        // colour shows.
        connect(editor, &DescriptionEditor::borderColorChanged, this, qOverload<>(&QWidget::update));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF bounds(rect());
        QPainterPath shape;
        shape.addRoundedRect(bounds, 6, 6);
        painter.fillPath(shape, theme::toQColor(ContentView::inputBg()));
        QPainterPath border;
        // Insetting by half a pixel puts the 1-pixel pen on whole pixels inside the fill, and the
        // 5.5 radius keeps the border's curve in step with the fill's 6.
        border.addRoundedRect(bounds.adjusted(0.5, 0.5, -0.5, -0.5), 5.5, 5.5);
        painter.setPen(QPen(editor_->borderColor(), 1));
        painter.drawPath(border);
    }

    // Clicks in the frame's margins, outside the editor itself, still give the editor focus.
    void mousePressEvent(QMouseEvent*) override { editor_->setFocus(Qt::MouseFocusReason); }

private:
    DescriptionEditor* editor_;
};

}  // namespace

DescriptionRow::DescriptionRow(ContentView& view, QWidget* parent) : QWidget(parent), view_(view) {
    setObjectName(QStringLiteral("description_row"));
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    // Created without a parent; the frame built on the next line reparents it.
    editor_ = new DescriptionEditor(view);
    column->addWidget(new DescriptionFrame(editor_, content));
    counter_ = new CounterLine(content);
    counter_->setObjectName(QStringLiteral("description_counter"));
    column->addWidget(counter_);

    auto* row = new LabelledRow(QStringLiteral("Description"), content, this);
    row->setBadges({shortCode(Platform::youtube)});
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(row);

    const auto followDescription = [this] {
        counter_->setCounters({FormRules::descriptionCounter(view_.vm().description())});
    };
    connect(&view.vm(), &UploadViewModel::descriptionChanged, this, followDescription);
    // Run once now so the counter is correct before any descriptionChanged arrives.
    followDescription();
}

}  // namespace vellomar
