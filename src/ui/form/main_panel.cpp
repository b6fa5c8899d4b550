/*
 * Builds the fixed-width main panel, stacking an empty state and the form frame in one column and
 * showing only one of them. followSelection shows the empty state while the view model has no
 * selected platforms, and the form otherwise; it runs at construction and on every
 * selectedPlatformsChanged. The empty state's button opens the settings' general tab when a
 * settings navigator is present. The form frame puts a title and the Save as New and Reset buttons
 * above the UploadForm. Save as New is visible only while the drafts have a current draft ID.
 */
#include "ui/form/main_panel.h"

#include "core/settings_navigator.h"
#include "ui/controls/plain_label.h"
#include "ui/form/form_look.h"
#include "ui/form/upload_form.h"
#include "ui/look/palette.h"
#include "ui/look/symbols.h"
#include "ui/look/theme.h"
#include "window/content_view.h"
#include "window/form_reset.h"
#include "window/upload_view_model.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace vellomar {

namespace {

// "Save as New" and "Reset": white on the deep blue, never disabled.
QPushButton* smallAction(const QString& text, const char* name, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setFont(theme::font(12, QFont::Medium));
    button->setCursor(Qt::PointingHandCursor);
    // %1 takes white for the text and %2 takes deep blue for the background, in the order of the
    // arg call.
    button->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: %2; border: none; border-radius: 7px;"
                                         " padding: 6px 10px; }")
                              .arg(palette::white.hex(), palette::deepBlue.hex()));
    return button;
}

}  // namespace

MainPanel::MainPanel(const UiEnvironment& environment, QWidget* parent)
    : QWidget(parent), environment_(environment), view_(*environment.view) {
    setObjectName(QStringLiteral("main_panel"));
    setFixedWidth(panelWidth);
    // Filling from the palette's Window role gives the panel its background without a style sheet.
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, theme::toQColor(ContentView::mainBg()));
    setPalette(colours);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    emptyState_ = makeEmptyState();
    formFrame_ = makeFormFrame();
    layout->addWidget(emptyState_);
    layout->addWidget(formFrame_);
    // The trailing stretch keeps whichever part is visible at the top of the panel.
    layout->addStretch(1);

    connect(&view_.vm(), &UploadViewModel::selectedPlatformsChanged, this, &MainPanel::followSelection);
    // Run once so exactly one of the two parts is visible before the first selection change.
    followSelection();
}

QWidget* MainPanel::makeEmptyState() {
    auto* empty = new QWidget(this);
    empty->setObjectName(QStringLiteral("empty_state"));
    auto* column = new QVBoxLayout(empty);
    column->setContentsMargins(28, 120, 28, 0);
    column->setSpacing(14);
    auto* symbol = new QLabel(empty);
    symbol->setPixmap(symbols::pixmap(QStringLiteral("square.stack.3d.up"), QSize(32, 32), palette::white.alpha(102),
                                      devicePixelRatioF()));
    symbol->setAlignment(Qt::AlignCenter);
    auto* text = plainLabel(QStringLiteral("Connect a platform in Settings to get vellomaring."),
                            theme::font(13, QFont::Medium), palette::ink(), empty);
    text->setObjectName(QStringLiteral("empty_state_text"));
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    auto* open = new QPushButton(QStringLiteral("Open Settings"), empty);
    open->setObjectName(QStringLiteral("open_settings"));
    open->setFont(theme::font(13, QFont::DemiBold));
    open->setFlat(true);
    open->setCursor(Qt::PointingHandCursor);
    open->setStyleSheet(
        QStringLiteral("QPushButton { color: %1; border: none; background: transparent; }").arg(palette::yellow.hex()));
    column->addWidget(symbol);
    column->addWidget(text);
    column->addWidget(open, 0, Qt::AlignHCenter);
    connect(open, &QPushButton::clicked, this, [this] {
        // With no settings navigator in the environment, the button does nothing.
        if (environment_.settings) environment_.settings->open(SettingsNavigator::generalTab);
    });
    return empty;
}

QWidget* MainPanel::makeFormFrame() {
    auto* frame = new QWidget(this);
    frame->setObjectName(QStringLiteral("form_frame"));
    auto* column = new QVBoxLayout(frame);
    column->setContentsMargins(28, 28, 28, 28);
    column->setSpacing(0);

    auto* heading = new QHBoxLayout;
    heading->setSpacing(8);
    heading->addWidget(
        plainLabel(QStringLiteral("Video Details"), theme::font(18, QFont::Bold), palette::ink(), frame));
    heading->addStretch(1);
    saveAsNew_ = smallAction(QStringLiteral("Save as New"), "save_as_new", frame);
    auto* reset = smallAction(QStringLiteral("Reset"), "reset", frame);
    heading->addWidget(saveAsNew_);
    heading->addWidget(reset);
    column->addLayout(heading);

    column->addSpacing(12);
    auto* rule = new QWidget(frame);
    rule->setFixedHeight(1);
    // A one-pixel widget filled with the pane colour through its palette serves as the rule under
    // the heading.
    rule->setAutoFillBackground(true);
    QPalette ruleColour = rule->palette();
    ruleColour.setColor(QPalette::Window, palette::paneBlue());
    rule->setPalette(ruleColour);
    column->addWidget(rule);
    column->addSpacing(20);
    column->addWidget(new UploadForm(view_, frame));

    // The click is handed to the drafts object's saveDraft.
    connect(saveAsNew_, &QPushButton::clicked, this, [this] { view_.drafts().saveDraft(true); });
    connect(reset, &QPushButton::clicked, this, [this] { resetForm(view_); });
    // saveAsNew_ is assigned above before this lambda can run; the button shows only while a draft
    // ID is present.
    const auto followDraft = [this] { saveAsNew_->setVisible(view_.drafts().currentDraftID().has_value()); };
    connect(&view_.drafts(), &DraftEditing::currentDraftIDChanged, this, followDraft);
    // Run once so the button's visibility is right before any draft change.
    followDraft();
    return frame;
}

void MainPanel::followSelection() {
    // Both visibilities come from one test, so the two parts never show together or both hide.
    const bool none = view_.vm().selectedPlatforms().isEmpty();
    emptyState_->setVisible(none);
    formFrame_->setVisible(!none);
}

}  // namespace vellomar
