/*
 * Tests the upload panel's form rows as a PanelFixture opens them for chosen platforms. It covers
 * which rows and advanced boxes show and in what order, per-platform length limits and their
 * counters, and the cover picker's checks. It also covers dimming while a platform uploads,
 * eliding, the advanced box's reveal and the Tab and Return focus order. Tests change the form
 * through f.form() or type through QTest, then read back both the model and the widgets, so each
 * checks that the two agree after the change.
 */
#include "panel_fixture.h"

#include "ui/controls/styled_text_field.h"
#include "ui/form/advanced_box.h"
#include "ui/form/choice_picker.h"
#include "ui/form/counter_line.h"
#include "ui/form/cover_photo_button.h"
#include "ui/form/description_editor.h"
#include "ui/form/labelled_row.h"
#include "ui/form/form_look.h"
#include "ui/look/palette.h"
#include "ui/look/theme.h"
#include "window/tags_counter.h"

#include <QClipboard>
#include <QGraphicsOpacityEffect>
#include <QLayout>
#include <QStyleOptionComboBox>
#include <QLabel>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace vellomar {
namespace {

using testing::PanelFixture;

// Short names for the four platforms used in the selections below.
constexpr Platform fb = Platform::facebook, ig = Platform::instagram, li = Platform::linkedin, yt = Platform::youtube;

// Each counter becomes its text with "!" appended when it warns, so text and warning compare in
// one list.
QStringList counterTexts(CounterLine* line) {
    QStringList texts;
    for (const FormCounter& counter : line->counters())
        texts.append(counter.text + (counter.warning ? QStringLiteral("!") : QString()));
    return texts;
}

class FormRowsTest : public ::testing::Test {
protected:
    PanelFixture f;
};

// Instagram and LinkedIn need caption and cover but no title, description or tags. The layout is
// activated so row positions are current before they are compared.
TEST_F(FormRowsTest, RowsAndBoxesFollowTheSelectionInTheirOrder) {
    f.open({ig, li});
    const auto top = [&](const char* name) { return f.find<QWidget>(name)->mapTo(f.panel.get(), QPoint()).y(); };
    EXPECT_FALSE(f.shown("title_row") || f.shown("description_row") || f.shown("tags_row"));
    EXPECT_FALSE(f.shown("facebook_box") || f.shown("youtube_box"));
    ASSERT_TRUE(f.shown("caption_row") && f.shown("cover_row") && f.shown("instagram_box") && f.shown("linkedin_box"));
    f.panel->layout()->activate();
    EXPECT_LT(top("caption_row"), top("cover_row"));
    EXPECT_LT(top("cover_row"), top("instagram_box"));
    EXPECT_LT(top("instagram_box"), top("linkedin_box"));

    // Changing the selection in the model is enough, and the rows follow without reopening the
    // panel. Badges and counters list Facebook before YouTube though the selection names YouTube
    // first.
    f.form().setSelectedPlatforms({yt, fb});
    EXPECT_TRUE(f.shown("title_row") && f.shown("description_row") && f.shown("facebook_box") &&
                f.shown("youtube_box"));
    EXPECT_EQ(f.find<QWidget>("title_row")->findChild<LabelledRow*>()->badges(),
              (QStringList{QStringLiteral("FB"), QStringLiteral("YT")}));
    EXPECT_EQ(counterTexts(f.find<CounterLine>("title_counters")),
              (QStringList{QStringLiteral("FB 0/255"), QStringLiteral("YT 0/100")}));
}

// At 254 characters, "XY" typed at position 10 would make 256, so the last character is dropped:
// 10 + 2 + 243 = 255, with the cursor at 12 after the Y. That edit also hides the title error, and
// both counters warn, FB at its own limit and YT over its 100.
TEST_F(FormRowsTest, TitleIsCutAtTheLimitWhereTheUserTypesAndTheErrorGoesWithTheFirstEdit) {
    f.open({fb, yt});
    auto* title = f.find<StyledTextField>("title_field");
    f.form().setTitle(QStringLiteral("a").repeated(254));
    EXPECT_EQ(title->text().size(), 254);

    f.window().startUpload();  // no video: nothing but the video error
    f.window().setShowTitleError(true);
    EXPECT_TRUE(f.shown("title_error"));
    EXPECT_EQ(f.find<QLabel>("title_error")->text(), QStringLiteral("Title is required for YouTube and Facebook"));

    title->setCursorPosition(10);
    QTest::keyClicks(title, QStringLiteral("XY"));
    const QString expected =
        QStringLiteral("a").repeated(10) + QStringLiteral("XY") + QStringLiteral("a").repeated(243);
    EXPECT_EQ(f.form().title(), expected);
    EXPECT_EQ(title->text(), expected);
    EXPECT_EQ(title->cursorPosition(), 12);
    EXPECT_FALSE(f.window().showTitleError());
    EXPECT_FALSE(f.shown("title_error"));
    EXPECT_EQ(counterTexts(f.find<CounterLine>("title_counters")),
              (QStringList{QStringLiteral("FB 255/255!"), QStringLiteral("YT 255/100!")}));

    // Pasting past the limit keeps the first 255 characters, each emoji whole.
    const QString thumb = QStringLiteral("\U0001F44D\U0001F3FD");
    title->clear();
    title->insert(thumb.repeated(300));
    EXPECT_EQ(f.form().title(), thumb.repeated(255));
}

// Adding Instagram lowers the caption limit to 2200 without cutting the 2800 characters already
// there. The cut comes with the next keystroke: "Z" at the start keeps Z plus the first 2199 c,
// with the cursor at 1. The LinkedIn counter warns at 2800 of 3000 but not at 2200.
TEST_F(FormRowsTest, CaptionLimitFollowsTheSelectionAtTheNextEdit) {
    f.open({li});
    auto* caption = f.find<StyledTextField>("caption_field");
    caption->insert(QStringLiteral("c").repeated(2800));
    EXPECT_EQ(f.form().caption().size(), 2800);
    EXPECT_EQ(counterTexts(f.find<CounterLine>("caption_counters")), QStringList{QStringLiteral("in 2800/3000!")});

    f.form().insertPlatform(ig);
    EXPECT_EQ(f.form().caption().size(), 2800);
    EXPECT_EQ(counterTexts(f.find<CounterLine>("caption_counters")),
              (QStringList{QStringLiteral("IG/FB 2800/2200!"), QStringLiteral("in 2800/3000!")}));
    caption->setCursorPosition(0);
    QTest::keyClicks(caption, QStringLiteral("Z"));
    EXPECT_EQ(f.form().caption(), QStringLiteral("Z") + QStringLiteral("c").repeated(2199));
    EXPECT_EQ(caption->cursorPosition(), 1);
    EXPECT_EQ(counterTexts(f.find<CounterLine>("caption_counters")),
              (QStringList{QStringLiteral("IG/FB 2200/2200!"), QStringLiteral("in 2200/3000")}));
    // Counter colours follow the warning flag.
    const QList<QLabel*> labels = f.find<CounterLine>("caption_counters")->labels();
    // The IG/FB label warns in the field error colour, and the quiet LinkedIn label uses the
    // secondary colour.
    EXPECT_EQ(labels.at(0)->palette().color(QPalette::WindowText), palette::fieldError());
    EXPECT_EQ(labels.at(1)->palette().color(QPalette::WindowText), form_look::secondary());
}

// Pasting five X at position 2 into 4998 d would make 5003, so three characters go from the end:
// dd, XXXXX, then 4993 d, with the cursor at 7. A single Ctrl+Z undoes the paste and the cut
// together.
TEST_F(FormRowsTest, DescriptionCutKeepsTheCursorAndTheUndoHistory) {
    f.open({yt});
    auto* editor = f.find<DescriptionEditor>("description_editor");
    const QString before = QStringLiteral("d").repeated(4998);
    f.form().setDescription(before);
    EXPECT_EQ(editor->toPlainText(), before);

    QTextCursor cursor = editor->textCursor();
    cursor.setPosition(2);
    editor->setTextCursor(cursor);
    QApplication::clipboard()->setText(QStringLiteral("XXXXX"));
    editor->paste();
    const QString cut = QStringLiteral("ddXXXXX") + QStringLiteral("d").repeated(4993);
    EXPECT_EQ(f.form().description(), cut);
    EXPECT_EQ(editor->toPlainText(), cut);
    EXPECT_EQ(editor->textCursor().position(), 7);
    EXPECT_EQ(f.find<CounterLine>("description_counter")->counters().first(),
              (FormCounter{QStringLiteral("YT 5000/5000"), true}));

    QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(editor->toPlainText(), before);
    EXPECT_EQ(f.form().description(), before);

    // Typing at the limit in the middle drops the last character, the cursor stays after the new one.
    f.form().setDescription(QStringLiteral("e").repeated(5000));
    cursor.setPosition(1);
    editor->setTextCursor(cursor);
    QTest::keyClicks(editor, QStringLiteral("Q"));
    EXPECT_EQ(f.form().description(), QStringLiteral("eQ") + QStringLiteral("e").repeated(4998));
    EXPECT_EQ(editor->textCursor().position(), 2);
    QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(f.form().description(), QStringLiteral("e").repeated(5000));
}

// Tags the form writes from the defaults update the field until the user types. After that the
// text belongs to the user, and a new default leaves it alone. The counter reads 12 for the 15 raw
// characters, so it is not the raw length.
TEST_F(FormRowsTest, TypedTagsAreTheUsersWhileTagsTheModelWritesAreOnlyShown) {
    f.form().addDefaultTag(QStringLiteral("news"));
    f.open({yt});
    auto* tags = f.find<StyledTextField>("tags_field");
    EXPECT_EQ(tags->text(), QStringLiteral("news"));

    f.form().addDefaultTag(QStringLiteral("daily"));
    EXPECT_EQ(tags->text(), QStringLiteral("news, daily"));
    EXPECT_FALSE(f.form().tagsManuallyEdited());

    tags->end(false);
    QTest::keyClicks(tags, QStringLiteral(",  x"));
    EXPECT_EQ(f.form().tags(), QStringLiteral("news, daily,  x"));
    EXPECT_TRUE(f.form().tagsManuallyEdited());
    EXPECT_EQ(f.find<CounterLine>("tags_counter")->counters().first().text, QStringLiteral("12/500"));
    f.form().addDefaultTag(QStringLiteral("more"));
    EXPECT_EQ(tags->text(), QStringLiteral("news, daily,  x"));

    // The raw text is cut at 500 even though the counter reads less.
    tags->clear();
    // 510 characters of "a ," are cut at 500 raw characters, while the counter reads lower.
    tags->insert(QStringLiteral("a ,").repeated(170));
    EXPECT_EQ(f.form().tags().size(), 500);
    EXPECT_LT(TagsCounter::count(f.form().tags()), 500);
}

TEST_F(FormRowsTest, CoverPickerShowsTheFileAndItsAdvisoryChecks) {
    f.open({ig});
    // Writes a file of the given size into the fixture folder, queues a picker answer pointing at
    // it and clicks the cover button.
    const auto choose = [&](const QString& name, qint64 bytes) {
        const QString path = f.folder.filePath(name);
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.resize(bytes);
        file.close();
        f.picker.answers.append({true, QUrl::fromLocalFile(path)});
        QTest::mouseClick(f.find<CoverPhotoButton>("cover_button"), Qt::LeftButton);
    };
    EXPECT_EQ(f.find<CoverPhotoButton>("cover_button")->text(), QStringLiteral("Choose"));
    EXPECT_TRUE(f.shown("cover_hint"));

    // 5242880 is 5 × 1024 × 1024 and passes, while one byte more warns. 6000000 / 1048576 ≈ 5.72
    // shows as 5.7. CAPS.JPG passes, so the format check ignores case, and the markup-like name is
    // shown as plain text. Warnings are advisory: the cover is set in every case.
    const struct {
        const char* name;
        qint64 bytes;
        QString size, warning;
    } cases[] = {
        {"exact.png", 5242880, QStringLiteral("\u00b7 5.0 MB"), QString()},
        {"large.png", 5242881, QStringLiteral("\u00b7 5.0 MB"), QStringLiteral("Image exceeds 5 MB limit")},
        {"CAPS.JPG", 1000, QStringLiteral("\u00b7 0.0 MB"), QString()},
        {"photo.heic", 6000000, QStringLiteral("\u00b7 5.7 MB"), QStringLiteral("Only JPG and PNG are supported")},
        {"noextension", 10, QStringLiteral("\u00b7 0.0 MB"), QStringLiteral("Only JPG and PNG are supported")},
        {"<b>bold<i>.png", 10, QStringLiteral("\u00b7 0.0 MB"), QString()},
    };
    for (const auto& c : cases) {
        choose(QString::fromUtf8(c.name), c.bytes);
        EXPECT_EQ(f.form().coverURL()->fileName(), QString::fromUtf8(c.name));
        EXPECT_EQ(f.find<CoverPhotoButton>("cover_button")->text(), QStringLiteral("Replace"));
        EXPECT_FALSE(f.shown("cover_hint"));
        EXPECT_EQ(f.find<QLabel>("cover_name")->toolTip(), QString::fromUtf8(c.name));
        EXPECT_EQ(f.find<QLabel>("cover_name")->textFormat(), Qt::PlainText);
        EXPECT_EQ(f.find<QLabel>("cover_size")->text(), c.size) << c.name;
        EXPECT_EQ(f.shown("cover_warning"), !c.warning.isEmpty()) << c.name;
        if (!c.warning.isEmpty()) {
            EXPECT_EQ(f.find<QLabel>("cover_warning")->text(), c.warning);
        }
    }
    EXPECT_EQ(f.picker.requests.last().message, QStringLiteral("Choose a cover photo / thumbnail"));

    // A file that went away keeps its name and format check, without size.
    QFile::remove(f.form().coverURL()->toLocalFile());
    // With the file gone, the size hides but the .tiff format warning still shows. Removing the
    // cover then clears it and all its lines.
    f.form().setCoverURL(QUrl::fromLocalFile(f.folder.filePath(QStringLiteral("gone.tiff"))));
    EXPECT_FALSE(f.shown("cover_size"));
    EXPECT_EQ(f.find<QLabel>("cover_warning")->text(), QStringLiteral("Only JPG and PNG are supported"));

    QTest::mouseClick(f.find<QToolButton>("cover_remove"), Qt::LeftButton);
    EXPECT_EQ(f.form().coverURL(), std::nullopt);
    EXPECT_EQ(f.find<CoverPhotoButton>("cover_button")->text(), QStringLiteral("Choose"));
    EXPECT_TRUE(f.shown("cover_hint"));
    EXPECT_FALSE(f.shown("cover_warning"));
}

// A shared row dims when any platform that uses it is uploading. YouTube alone dims the title,
// though Facebook uses it too, and LinkedIn alone dims caption and cover. dimmed also checks that
// each dimmed item is disabled with a 0.5 opacity effect, and that items without that effect stay
// enabled.
TEST_F(FormRowsTest, ItemsOfAnUploadingPlatformAreDimmedAndInert) {
    f.open({fb, ig, li, yt});
    const auto dimmed = [&](const char* name) {
        QWidget* widget = f.find<QWidget>(name);
        auto* effect = qobject_cast<QGraphicsOpacityEffect*>(widget->graphicsEffect());
        const bool half = effect && effect->opacity() == 0.5;
        EXPECT_EQ(half, !widget->isEnabled()) << name;
        return !widget->isEnabled();
    };
    f.service(yt).setProgress(UploadProgress::uploading(10, QStringLiteral("Uploading")));
    EXPECT_TRUE(dimmed("title_row") && dimmed("description_row") && dimmed("tags_row") && dimmed("youtube_box"));
    EXPECT_FALSE(dimmed("caption_row") || dimmed("cover_row") || dimmed("facebook_box") || dimmed("linkedin_box"));

    f.service(li).setProgress(UploadProgress::uploading(5, QStringLiteral("Uploading")));
    EXPECT_TRUE(dimmed("caption_row") && dimmed("cover_row") && dimmed("linkedin_box"));
    EXPECT_FALSE(dimmed("facebook_box") || dimmed("instagram_box"));

    f.service(yt).setProgress(UploadProgress::idle());
    f.service(li).setProgress(UploadProgress::idle());
    for (const char* name :
         {"title_row", "caption_row", "cover_row", "description_row", "tags_row", "youtube_box", "linkedin_box"}) {
        EXPECT_FALSE(dimmed(name));
    }
}

// The label's real content width decides the text. Names that fit are shown whole. The rest are
// elided in the middle with an ellipsis, keep their first and last three characters and fit the
// width. The test also checks that the common names do fit, so a narrower label fails here first.
TEST_F(FormRowsTest, CoverNamesAreCutInTheMiddleOnlyWhereTheyDoNotFitTheLabelsRealWidth) {
    f.open({ig});
    const QStringList common = {"big.png",         "photo.jpeg",     "frame.png",    "thumbnail.jpg",
                                "cover.png",       "a.jpg",          "IMG_2041.JPG", "thumb.png",
                                "poster.jpg",      "still.jpeg",     "shot.png",     "title-card.png",
                                "cover-final.jpg", "DSC00417.JPG",   "reel.png",     "first-frame.jpeg",
                                "hero.jpg",        "frame_0001.png", "banner.png",   "art.jpg"};
    const QStringList tooLong = {"the-cover-photo-for-our-harbour-sunrise-video-final-version-two.png",
                                 "WhatsApp Image 2026-06-12 at 10.30.45 (1) copy copy final.jpeg"};
    for (const QString& name : common + tooLong) {
        f.form().setCoverURL(QUrl::fromLocalFile(f.folder.filePath(name)));
        // Lets pending events run so the label has its width and text before it is measured.
        testing::processEventsFor(5);
        auto* label = f.find<QLabel>("cover_name");
        const QFontMetricsF metrics(label->font());
        const double room = label->contentsRect().width();
        const bool fits = metrics.horizontalAdvance(name) <= room;
        EXPECT_EQ(fits, common.contains(name)) << name.toStdString() << " in " << room;
        if (fits) {
            EXPECT_EQ(label->text(), name);
        } else {
            EXPECT_TRUE(label->text().contains(QChar(0x2026))) << label->text().toStdString();
            EXPECT_TRUE(label->text().startsWith(name.left(3)) && label->text().endsWith(name.right(3)));
            EXPECT_LE(metrics.horizontalAdvance(label->text()), room);
        }
    }
}

// A control inside a dimmed item shows at the item's 50 %, not dimmed a second time.
TEST_F(FormRowsTest, ControlsOfADimmedBoxShowAtHalfOpacity) {
    f.open({li, yt});
    // Both boxes are opened so their controls exist. Only YouTube uploads, so its controls should
    // read 0.5 and LinkedIn's 1.0.
    for (const char* box : {"linkedin_box", "youtube_box"}) {
        QTest::mouseClick(f.find<AdvancedBox>(box)->header(), Qt::LeftButton);
    }
    f.service(yt).setProgress(UploadProgress::uploading(10, QStringLiteral("Uploading")));
    // What reaches the screen: the effects of the widget and its ancestors, times what it draws itself.
    const auto shownOpacity = [&](const char* name) {
        QWidget* widget = f.find<QWidget>(name);
        double opacity = 1.0;
        for (QWidget* at = widget; at; at = at->parentWidget()) {
            if (auto* effect = qobject_cast<QGraphicsOpacityEffect*>(at->graphicsEffect()))
                opacity *= effect->opacity();
        }
        // This is the strongest alpha the widget paints itself, scaled to 0..1. A control that
        // also drew itself faint would read below 0.5.
        const QImage drawn = widget->grab().toImage();
        int strongest = 0;
        for (int y = 0; y < drawn.height(); ++y) {
            for (int x = 0; x < drawn.width(); ++x) strongest = std::max(strongest, drawn.pixelColor(x, y).alpha());
        }
        return opacity * strongest / 255.0;
    };
    for (const char* name : {"youtube_made_for_kids", "youtube_category"}) {
        EXPECT_NEAR(shownOpacity(name), 0.5, 0.01) << name;
    }
    for (const char* name : {"linkedin_disable_resharing", "linkedin_visibility"}) {
        EXPECT_NEAR(shownOpacity(name), 1.0, 0.01) << name;
    }
}

// SH_ComboBox_Popup asks the style for a menu-style list. The indicator must lie in the right half
// and hold more than six bright, mostly opaque pixels.
TEST_F(FormRowsTest, PickersAreMenusWithADropDownIndicator) {
    f.open({li});
    QTest::mouseClick(f.find<AdvancedBox>("linkedin_box")->header(), Qt::LeftButton);
    auto* picker = f.find<ChoicePicker>("linkedin_visibility");
    QStyleOptionComboBox option;
    option.initFrom(picker);
    EXPECT_TRUE(picker->style()->styleHint(QStyle::SH_ComboBox_Popup, &option, picker));
    // The chevrons are drawn, in white, at the trailing end.
    const QImage drawn = picker->grab().toImage();
    const QRect indicator = picker->indicatorRect();
    EXPECT_GT(indicator.left(), picker->width() / 2);
    int white = 0;
    for (int y = indicator.top(); y <= indicator.bottom(); ++y) {
        for (int x = indicator.left(); x <= indicator.right(); ++x) {
            const QColor pixel = drawn.pixelColor(x, y);
            if (pixel.lightness() > 200 && pixel.alpha() > 200) ++white;
        }
    }
    EXPECT_GT(white, 6);
}

// When closed, reveal is 0 and the content widget does not exist. Opening builds it and takes
// reveal to 1, and at rest it sits at y 0 with no effect. Closing deletes it through a deferred
// delete, which is delivered by hand before waiting.
TEST_F(FormRowsTest, AdvancedContentFadesInFromTheHeaderAndOutAgain) {
    f.open({yt});
    auto* box = f.find<AdvancedBox>("youtube_box");
    EXPECT_EQ(box->reveal(), 0.0);
    QTest::mouseClick(box->header(), Qt::LeftButton);
    testing::processEventsFor(5);
    // At rest open: all of it shown, in place under the header, drawn without an effect.
    auto* content = box->findChild<QWidget*>(QStringLiteral("advanced_content"));
    ASSERT_TRUE(content);
    EXPECT_EQ(box->reveal(), 1.0);
    EXPECT_EQ(content->graphicsEffect(), nullptr);
    EXPECT_EQ(content->y(), 0);
    // The box asks for its header and the whole content (the test window may be too short to give it).
    EXPECT_EQ(content->parentWidget()->sizeHint().height(), content->height());
    EXPECT_EQ(box->sizeHint().height(), box->header()->sizeHint().height() + content->height());

    QTest::mouseClick(box->header(), Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    testing::processEventsFor(5);
    EXPECT_EQ(box->reveal(), 0.0);
    EXPECT_EQ(box->findChild<QWidget*>(QStringLiteral("advanced_content")), nullptr);
    EXPECT_EQ(box->sizeHint().height(), box->header()->sizeHint().height());
}

// A click from the description or the cover button into a text field leaves the
// keyboard there: the widget left behind must not clear the state the field claims.
TEST_F(FormRowsTest, AClickIntoAFieldFromAnyFormWidgetKeepsTheFocusThere) {
    f.open({fb, ig, li, yt});
    ContentView& view = f.window();
    auto* title = f.find<QWidget>("title_field");
    // Each starting field is focused through the view, then the title is clicked. The title must
    // end up with both the keyboard and the view's state.
    for (const FormField from : {FormField::description, FormField::coverPhoto, FormField::caption}) {
        view.setFocusedField(from);
        ASSERT_NE(QApplication::focusWidget(), title);
        title->setFocus(Qt::MouseFocusReason);
        QCoreApplication::processEvents();
        EXPECT_EQ(QApplication::focusWidget(), title) << static_cast<int>(from);
        EXPECT_EQ(view.focusedField(), FormField::title) << static_cast<int>(from);
    }
}

// The order runs title, caption, cover, description and tags, then YouTube's location and playlist
// ID. Return advances from single-line fields and the cover button. In the description it adds a
// line break instead, and Tab there moves on without typing a tab.
TEST_F(FormRowsTest, TabAndReturnFollowTheFormOrder) {
    f.open({fb, ig, li, yt});
    ContentView& view = f.window();
    const auto press = [](int key) {
        QWidget* focused = QApplication::focusWidget();
        if (focused) QTest::keyClick(focused, Qt::Key(key));
        return focused;
    };
    view.setFocusedField(FormField::title);
    EXPECT_EQ(QApplication::focusWidget(), f.find<QWidget>("title_field"));
    press(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), f.find<QWidget>("caption_field"));
    press(Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), f.find<QWidget>("cover_button"));
    EXPECT_EQ(view.focusedField(), FormField::coverPhoto);
    EXPECT_EQ(f.find<CoverPhotoButton>("cover_button")->borderColor(), palette::amber());
    press(Qt::Key_Tab);
    auto* editor = f.find<DescriptionEditor>("description_editor");
    EXPECT_EQ(QApplication::focusWidget(), editor);
    press(Qt::Key_Return);  // a line break, not a move
    EXPECT_EQ(QApplication::focusWidget(), editor);
    EXPECT_EQ(f.form().description(), QStringLiteral("\n"));
    press(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), f.find<QWidget>("tags_field"));
    EXPECT_FALSE(f.form().description().contains(QLatin1Char('\t')));

    // The YouTube box is closed: Location is asked for but not there, so nothing keeps the focus.
    press(Qt::Key_Tab);
    EXPECT_EQ(view.focusedField(), FormField::location);
    EXPECT_EQ(QApplication::focusWidget(), nullptr);

    // Opening the box creates the location field, so Return from tags now lands on it.
    QTest::mouseClick(f.find<AdvancedBox>("youtube_box")->header(), Qt::LeftButton);
    view.setFocusedField(FormField::tags);
    press(Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), f.find<QWidget>("youtube_location"));
    press(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), f.find<QWidget>("youtube_playlist_id"));
    press(Qt::Key_Tab);
    // Tab from the last field clears both the view's state and the keyboard focus.
    EXPECT_EQ(view.focusedField(), std::nullopt);
    EXPECT_EQ(QApplication::focusWidget(), nullptr);

    // Without YouTube the cover button is the last field.
    f.form().setSelectedPlatforms({ig});
    view.setFocusedField(FormField::coverPhoto);
    press(Qt::Key_Tab);
    EXPECT_EQ(view.focusedField(), std::nullopt);
}

}  // namespace
}  // namespace vellomar
