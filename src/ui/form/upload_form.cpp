/*
 * Assembles the upload form as an ordered list of items: title, caption, cover photo, description,
 * tags, and one Advanced box per platform. Each item is tagged with the FormItem kind that
 * FormRules uses to decide whether it shows. On each selection change the layout is emptied and
 * refilled with only the shown items, with gaps worked out from each item's paddings. Box openness
 * follows the window panels' per-platform flag. Each service's progress signal re-dims the items
 * that FormRules marks disabled.
 */
#include "ui/form/upload_form.h"

#include "core/services/platform_service.h"
#include "ui/form/advanced_box.h"
#include "ui/form/cover_photo_row.h"
#include "ui/form/description_row.h"
#include "ui/form/form_look.h"
#include "ui/form/platform_options.h"
#include "ui/form/tags_row.h"
#include "ui/form/text_line_row.h"
#include "ui/look/theme.h"
#include "window/content_view.h"
#include "window/upload_view_model.h"

#include <QVBoxLayout>

namespace vellomar {

namespace {

// Base gap between two shown neighbours, before their paddings are added.
constexpr int itemSpacing = 10;

}  // namespace

UploadForm::UploadForm(ContentView& view, QWidget* parent) : QWidget(parent), view_(view) {
    setObjectName(QStringLiteral("upload_form"));
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);

    // Append order is display order. The last two values are top and bottom padding, and a
    // negative value pulls the neighbours closer.
    items_.append({FormItem::title, TextLineRow::title(view, this), 0, -6});
    items_.append({FormItem::captionAndCover, TextLineRow::caption(view, this), 0, -6});
    items_.append({FormItem::captionAndCover, new CoverPhotoRow(view, this), 0, 6});
    items_.append({FormItem::descriptionAndTags, new DescriptionRow(view, this), 0, -6});
    items_.append({FormItem::descriptionAndTags, new TagsRow(view, this), 0, -6});
    addBox(FormItem::facebookBox, shortCode(Platform::facebook), Platform::facebook, &platform_options::facebook,
           "facebook_box");
    addBox(FormItem::instagramBox, shortCode(Platform::instagram), Platform::instagram, &platform_options::instagram,
           "instagram_box");
    addBox(FormItem::linkedinBox, shortCode(Platform::linkedin), Platform::linkedin, &platform_options::linkedin,
           "linkedin_box");
    addBox(FormItem::youtubeBox, shortCode(Platform::youtube), Platform::youtube, &platform_options::youtube,
           "youtube_box");
    connect(&view.panels(), &WindowPanels::showsAdvancedChanged, this, &UploadForm::followBoxes);
    followBoxes();

    connect(&view.vm(), &UploadViewModel::selectedPlatformsChanged, this, &UploadForm::followSelection);
    for (PlatformService* service : view.services().all()) {
        connect(service, &PlatformService::progressChanged, this, &UploadForm::followUploads);
    }
    followSelection();
}

AdvancedBox* UploadForm::addBox(FormItem kind, const QString& badge, Platform platform,
                                QList<QWidget*> (*makeContent)(ContentView&, QWidget*), const char* name) {
    auto* box = new AdvancedBox(
        badge, theme::toQColor(ContentView::platformBadgeColor(badge)),
        [this, makeContent](QWidget* parent) { return makeContent(view_, parent); }, this);
    box->setObjectName(QString::fromLatin1(name));
    // The header only flips the panel flag; the box itself opens or closes when
    // showsAdvancedChanged reaches followBoxes.
    connect(box, &AdvancedBox::toggleRequested, this,
            [this, platform] { view_.panels().setShowsAdvanced(platform, !view_.panels().showsAdvanced(platform)); });
    boxes_.append({box, platform});
    // A box asks for 4 above it and no bottom padding; after the tags (bottom -6) that gives 10 -
    // 6 + 4 = 8.
    items_.append({kind, box, 4, 0});
    return box;
}

void UploadForm::followBoxes() {
    for (const Box& box : boxes_) box.box->setOpen(view_.panels().showsAdvanced(box.platform));
}

// Deleting a layout item removes its entry without deleting the widget, so the layout can be
// rebuilt in fixed order whatever was shown before.
void UploadForm::followSelection() {
    const QList<Platform>& selected = view_.vm().selectedPlatforms();
    while (QLayoutItem* item = layout_->takeAt(0)) delete item;
    // A box or layout has no negative spacing: each gap is worked out from the items around it.
    std::optional<int> previousBottom;
    for (const Item& item : items_) {
        const bool shown = FormRules::isShown(item.kind, selected);
        item.widget->setVisible(shown);
        if (!shown) continue;
        // The first shown item gets only its own top padding. For example, title (bottom -6) then
        // caption (top 0) gives 10 - 6 + 0 = 4, and cover (bottom 6) then description (top 0)
        // gives 16. A gap at or below zero adds no spacer.
        const int gap = previousBottom ? itemSpacing + *previousBottom + item.topPadding : item.topPadding;
        if (gap > 0) layout_->addSpacing(gap);
        layout_->addWidget(item.widget);
        previousBottom = item.bottomPadding;
    }
    // Re-dims after the relayout so that items shown just now get their current state.
    followUploads();
}

void UploadForm::followUploads() {
    // Every item is re-dimmed, shown or not, so a hidden item is already right when it next
    // appears.
    for (const Item& item : items_) form_look::setDimmed(item.widget, FormRules::isDisabled(item.kind, view_));
}

}  // namespace vellomar
