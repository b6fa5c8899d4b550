/*
 * Builds each platform's option controls as lists of widgets, each bound both ways to the
 * UploadViewModel through member-function pointers. A getter reads the value, a setter is called
 * on the user's change, and a change signal tells the control to follow. Switches block their own
 * signals while following, so a model update is not written back. Text fields write only on
 * textEdited and follow through showText. Pickers get read and write functions and follow through
 * their own slot. Each public function returns its platform's controls, parented to the given
 * widget.
 */
#include "ui/form/platform_options.h"

#include "ui/controls/styled_text_field.h"
#include "ui/controls/toggle_pill.h"
#include "ui/form/choice_picker.h"
#include "ui/form/form_look.h"
#include "ui/form/labelled_row.h"
#include "ui/look/palette.h"
#include "window/content_view.h"
#include "window/upload_view_model.h"

#include <QFrame>
#include <QSignalBlocker>

namespace vellomar::platform_options {

namespace {

using Flag = bool (UploadViewModel::*)() const;
using SetFlag = void (UploadViewModel::*)(bool);
using Text = const QString& (UploadViewModel::*)() const;
using SetText = void (UploadViewModel::*)(QString);
using Changed = void (UploadViewModel::*)();

// Builds a toggle pill that shows the model flag and writes it back when the user toggles it.
QWidget* optionSwitch(const QString& label, const char* name, UploadViewModel& form, Flag get, SetFlag set,
                      Changed changed, QWidget* parent) {
    auto* pill = new TogglePill(label, parent);
    pill->setObjectName(QString::fromLatin1(name));
    const auto follow = [pill, &form, get] {
        // Blocking the pill's signals while setting it stops toggled from calling the setter with
        // the value just read.
        const QSignalBlocker filling(pill);
        pill->setChecked((form.*get)());
    };
    // Filled before the connections are made, so the first state is the model's.
    follow();
    // The form is the context object, so this connection is dropped if the form is destroyed.
    QObject::connect(pill, &QAbstractButton::toggled, &form, [&form, set](bool on) { (form.*set)(on); });
    // Each change signal reruns follow, which reads the flag again through the getter.
    QObject::connect(&form, changed, pill, follow);
    return pill;
}

QWidget* pickerRow(const QString& label, const char* name, const QList<Choice>& choices, UploadViewModel& form,
                   std::function<QString()> read, std::function<void(const QString&)> write, Changed changed,
                   QWidget* parent) {
    // The picker starts without a parent; the LabelledRow built below reparents it.
    auto* picker = new ChoicePicker(choices, std::move(read), std::move(write));
    picker->setObjectName(QString::fromLatin1(name));
    picker->setAccessibleName(label);
    // Each change of the model's value calls the picker's follow.
    QObject::connect(&form, changed, picker, &ChoicePicker::follow);
    return new LabelledRow(label, picker, parent);
}

QWidget* textPickerRow(const QString& label, const char* name, const QList<Choice>& choices, UploadViewModel& form,
                       Text get, SetText set, Changed changed, QWidget* parent) {
    // Turns the getter and setter pointers into the read and write functions pickerRow expects.
    return pickerRow(
        label, name, choices, form, [&form, get] { return (form.*get)(); },
        [&form, set](const QString& value) { (form.*set)(value); }, changed, parent);
}

QWidget* textRow(const QString& label, const QString& placeholder, FormField field, const char* name, ContentView& view,
                 Text get, SetText set, Changed changed, QWidget* parent) {
    UploadViewModel& form = view.vm();
    auto* text = new StyledTextField(view, field, placeholder);
    text->setObjectName(QString::fromLatin1(name));
    text->setAccessibleName(label);
    // The field is filled before textEdited is connected, and setText does not emit textEdited in
    // any case.
    text->setText((form.*get)());
    // Advancing moves the view's focus to the field after this one in the form's order.
    text->setOnAdvance([&view, field] { view.setFocusedField(view.nextFormField(field)); });
    // textEdited fires only for the user's edits, so text the model writes back does not loop into
    // the setter.
    QObject::connect(text, &QLineEdit::textEdited, &form, [&form, set](const QString& typed) { (form.*set)(typed); });
    // showText does nothing when the field already holds the model's text, so echoing the user's
    // own edit leaves the cursor alone.
    QObject::connect(&form, changed, text, [text, &form, get] { form_look::showText(text, (form.*get)()); });
    return new LabelledRow(label, text, parent);
}

QWidget* separator(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFixedHeight(1);
    // The separator is a one-pixel line in muted ink at alpha 102 of 255, drawn through a style
    // sheet.
    line->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(palette::mutedInk.rgba(102)));
    return line;
}

QList<Choice> languageChoices() {
    // "Not set" carries an empty value, so an empty language in the model maps to it.
    QList<Choice> choices{{QStringLiteral("Not set"), QString()}};
    for (const YouTubeLanguage& language : ContentView::youtubeLanguages()) {
        choices.append({language.name, language.code});
    }
    return choices;
}

}  // namespace

QList<QWidget*> facebook(ContentView& view, QWidget* parent) {
    UploadViewModel& form = view.vm();
    return {optionSwitch(QStringLiteral("Also post to feed"), "facebook_post_to_feed", form,
                         &UploadViewModel::facebookPostToFeed, &UploadViewModel::setFacebookPostToFeed,
                         &UploadViewModel::facebookPostToFeedChanged, parent)};
}

QList<QWidget*> instagram(ContentView& view, QWidget* parent) {
    UploadViewModel& form = view.vm();
    return {optionSwitch(QStringLiteral("Share to Instagram Feed"), "instagram_share_to_feed", form,
                         &UploadViewModel::shareToFeed, &UploadViewModel::setShareToFeed,
                         &UploadViewModel::shareToFeedChanged, parent)};
}

QList<QWidget*> linkedin(ContentView& view, QWidget* parent) {
    UploadViewModel& form = view.vm();
    // The pickers show the labels, while the model holds the uppercase values beside them.
    const QList<Choice> visibility{{QStringLiteral("Public"), QStringLiteral("PUBLIC")},
                                   {QStringLiteral("Connections only"), QStringLiteral("CONNECTIONS")},
                                   {QStringLiteral("All LinkedIn members"), QStringLiteral("LOGGED_IN")}};
    return {
        textPickerRow(QStringLiteral("Visibility"), "linkedin_visibility", visibility, form,
                      &UploadViewModel::linkedinVisibility, &UploadViewModel::setLinkedinVisibility,
                      &UploadViewModel::linkedinVisibilityChanged, parent),
        optionSwitch(QStringLiteral("Disable resharing"), "linkedin_disable_resharing", form,
                     &UploadViewModel::linkedinDisableResharing, &UploadViewModel::setLinkedinDisableResharing,
                     &UploadViewModel::linkedinDisableResharingChanged, parent),
    };
}

QList<QWidget*> youtube(ContentView& view, QWidget* parent) {
    UploadViewModel& form = view.vm();
    QList<Choice> categories;
    // Categories use the same string as label and value.
    for (const QString& category : ContentView::youtubeCategories()) categories.append({category, category});
    // Privacy choices carry PrivacyLevel raw values, because the picker deals only in strings.
    const QList<Choice> privacy{{QStringLiteral("Public"), rawValue(PrivacyLevel::isPublic)},
                                {QStringLiteral("Unlisted"), rawValue(PrivacyLevel::unlisted)},
                                {QStringLiteral("Private"), rawValue(PrivacyLevel::isPrivate)}};
    // The standard licence is stored as an empty string.
    const QList<Choice> licences{{QStringLiteral("Standard YouTube"), QString()},
                                 {QStringLiteral("Creative Commons"), QStringLiteral("creativeCommon")}};
    using VM = UploadViewModel;
    // The list groups the controls, with a separator between the picker, switch and text-field
    // groups.
    return {
        textPickerRow(QStringLiteral("Category"), "youtube_category", categories, form, &VM::category, &VM::setCategory,
                      &VM::categoryChanged, parent),
        pickerRow(
            QStringLiteral("Privacy"), "youtube_privacy", privacy, form, [&form] { return rawValue(form.privacy()); },
            [&form](const QString& value) {
                // A value that does not parse as a privacy level leaves the model unchanged.
                if (const std::optional<PrivacyLevel> level = privacyLevelFromRawValue(value)) form.setPrivacy(*level);
            },
            &VM::privacyChanged, parent),
        separator(parent),
        optionSwitch(QStringLiteral("Made for Kids"), "youtube_made_for_kids", form, &VM::youtubeMadeForKids,
                     &VM::setYoutubeMadeForKids, &VM::youtubeMadeForKidsChanged, parent),
        optionSwitch(QStringLiteral("Age Restriction (18+)"), "youtube_age_restricted", form, &VM::youtubeAgeRestricted,
                     &VM::setYoutubeAgeRestricted, &VM::youtubeAgeRestrictedChanged, parent),
        optionSwitch(QStringLiteral("Contains Paid Promotion"), "youtube_paid_promo", form, &VM::youtubePaidPromo,
                     &VM::setYoutubePaidPromo, &VM::youtubePaidPromoChanged, parent),
        optionSwitch(QStringLiteral("AI / Synthetic Content"), "youtube_contains_ai", form, &VM::youtubeContainsAI,
                     &VM::setYoutubeContainsAI, &VM::youtubeContainsAIChanged, parent),
        separator(parent),
        textPickerRow(QStringLiteral("Video Language"), "youtube_language", languageChoices(), form,
                      &VM::youtubeLanguage, &VM::setYoutubeLanguage, &VM::youtubeLanguageChanged, parent),
        textPickerRow(QStringLiteral("Metadata Language"), "youtube_title_language", languageChoices(), form,
                      &VM::youtubeTitleLanguage, &VM::setYoutubeTitleLanguage, &VM::youtubeTitleLanguageChanged,
                      parent),
        textPickerRow(QStringLiteral("License"), "youtube_license", licences, form, &VM::youtubeLicense,
                      &VM::setYoutubeLicense, &VM::youtubeLicenseChanged, parent),
        optionSwitch(QStringLiteral("Allow Embedding"), "youtube_embeddable", form, &VM::youtubeEmbeddable,
                     &VM::setYoutubeEmbeddable, &VM::youtubeEmbeddableChanged, parent),
        separator(parent),
        textRow(QStringLiteral("Location"), QStringLiteral("e.g. Zagreb, Croatia (optional)"), FormField::location,
                "youtube_location", view, &VM::youtubeLocation, &VM::setYoutubeLocation, &VM::youtubeLocationChanged,
                parent),
        textRow(QStringLiteral("Playlist ID"), QStringLiteral("YouTube playlist ID (optional)"), FormField::playlistId,
                "youtube_playlist_id", view, &VM::youtubePlaylistId, &VM::setYoutubePlaylistId,
                &VM::youtubePlaylistIdChanged, parent),
    };
}

}  // namespace vellomar::platform_options
