#include "ui/form/upload_form.h"

#include "core/services/platform_service.h"
#include "core/services/facebook_service.h"
#include "core/services/instagram_service.h"
#include "core/services/linkedin_service.h"
#include "core/services/youtube_service.h"
#include "ui/form/advanced_box.h"
#include "ui/form/caption_row.h"
#include "ui/form/cover_photo_row.h"
#include "ui/form/description_row.h"
#include "ui/form/form_look.h"
#include "ui/form/platform_options.h"
#include "ui/form/tags_row.h"
#include "ui/form/title_row.h"
#include "ui/look/theme.h"
#include "window/content_view.h"
#include "window/upload_view_model.h"

#include <QVBoxLayout>

namespace vellomar {

namespace {

constexpr int itemSpacing = 10;

}  // namespace

UploadForm::UploadForm(ContentView& view, QWidget* parent) : QWidget(parent), view_(view) {
    setObjectName(QStringLiteral("upload_form"));
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);

    items_.append({FormItem::title, new TitleRow(view, this), 0, -6});
    items_.append({FormItem::captionAndCover, new CaptionRow(view, this), 0, -6});
    items_.append({FormItem::captionAndCover, new CoverPhotoRow(view, this), 0, 6});
    items_.append({FormItem::descriptionAndTags, new DescriptionRow(view, this), 0, -6});
    items_.append({FormItem::descriptionAndTags, new TagsRow(view, this), 0, -6});
    addBox(FormItem::facebookBox, QStringLiteral("FB"), &ContentView::showFacebookAdvanced,
           &ContentView::setShowFacebookAdvanced, &ContentView::showFacebookAdvancedChanged,
           &platform_options::facebook, "facebook_box");
    addBox(FormItem::instagramBox, QStringLiteral("IG"), &ContentView::showInstagramAdvanced,
           &ContentView::setShowInstagramAdvanced, &ContentView::showInstagramAdvancedChanged,
           &platform_options::instagram, "instagram_box");
    addBox(FormItem::linkedinBox, QStringLiteral("in"), &ContentView::showLinkedInAdvanced,
           &ContentView::setShowLinkedInAdvanced, &ContentView::showLinkedInAdvancedChanged,
           &platform_options::linkedin, "linkedin_box");
    addBox(FormItem::youtubeBox, QStringLiteral("YT"), &ContentView::showYouTubeAdvanced,
           &ContentView::setShowYouTubeAdvanced, &ContentView::showYouTubeAdvancedChanged,
           &platform_options::youtube, "youtube_box");

    connect(&view.vm(), &UploadViewModel::selectedPlatformsChanged, this, &UploadForm::followSelection);
    for (PlatformService* service : std::initializer_list<PlatformService*>{
             &view.instagram(), &view.youtube(), &view.facebook(), &view.linkedin()}) {
        connect(service, &PlatformService::progressChanged, this, &UploadForm::followUploads);
    }
    followSelection();
}

AdvancedBox* UploadForm::addBox(FormItem kind, const QString& badge, bool (ContentView::*isOpen)() const,
                                void (ContentView::*setOpen)(bool), void (ContentView::*openChanged)(),
                                QList<QWidget*> (*makeContent)(ContentView&, QWidget*), const char* name) {
    auto* box = new AdvancedBox(
        badge, theme::toQColor(ContentView::platformBadgeColor(badge)),
        [this, makeContent](QWidget* parent) { return makeContent(view_, parent); }, this);
    box->setObjectName(QString::fromLatin1(name));
    connect(box, &AdvancedBox::toggleRequested, this, [this, isOpen, setOpen] { (view_.*setOpen)(!(view_.*isOpen)()); });
    connect(&view_, openChanged, box, [this, box, isOpen] { box->setOpen((view_.*isOpen)()); });
    box->setOpen((view_.*isOpen)());
    items_.append({kind, box, 4, 0});
    return box;
}

void UploadForm::followSelection() {
    const QList<Platform>& selected = view_.vm().selectedPlatforms();
    while (QLayoutItem* item = layout_->takeAt(0)) delete item;
    // A box or layout has no negative spacing: each gap is worked out from the items around it.
    std::optional<int> previousBottom;
    for (const Item& item : items_) {
        const bool shown = FormRules::isShown(item.kind, selected);
        item.widget->setVisible(shown);
        if (!shown) continue;
        const int gap = previousBottom ? itemSpacing + *previousBottom + item.topPadding : item.topPadding;
        if (gap > 0) layout_->addSpacing(gap);
        layout_->addWidget(item.widget);
        previousBottom = item.bottomPadding;
    }
    followUploads();
}

void UploadForm::followUploads() {
    for (const Item& item : items_) form_look::setDimmed(item.widget, FormRules::isDisabled(item.kind, view_));
}

}  // namespace vellomar
