/*
 * Covers the per-platform advanced boxes: their default values, how they open and close, the
 * spacing and focus ring of the switch rows, which form field each control writes, and how stored
 * values the pickers don't list are shown and kept. Every test opens a PanelFixture first, and all
 * but one open the boxes before reaching their controls, because a box builds its content only
 * when opened. The helpers pick and showing act on and read a ChoicePicker the way a user would
 * see it.
 */
#include "panel_fixture.h"

#include "ui/controls/styled_text_field.h"
#include "ui/controls/toggle_pill.h"
#include "ui/form/advanced_box.h"
#include "ui/form/choice_picker.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace vellomar {
namespace {

using testing::PanelFixture;

constexpr Platform fb = Platform::facebook, ig = Platform::instagram, li = Platform::linkedin, yt = Platform::youtube;

class PlatformOptionsTest : public ::testing::Test {
protected:
    // Clicks every box header once, which opens a closed box.
    void openBoxes() {
        for (const char* box : {"facebook_box", "instagram_box", "linkedin_box", "youtube_box"}) {
            QTest::mouseClick(f.find<AdvancedBox>(box)->header(), Qt::LeftButton);
        }
    }

    // What a user's choice in the list does.
    void pick(const char* name, const QString& shown) {
        auto* picker = f.find<ChoicePicker>(name);
        const int index = picker->findText(shown);
        // A text the picker doesn't list fails here and ends this helper before any index is set.
        ASSERT_GE(index, 0) << shown.toStdString();
        picker->setCurrentIndex(index);
        // setCurrentIndex alone does not emit activated, so the signal is raised by hand to stand
        // in for a user's choice.
        Q_EMIT picker->activated(index);
    }

    QString showing(const char* name) { return f.find<ChoicePicker>(name)->currentText(); }

    PanelFixture f;
};

TEST_F(PlatformOptionsTest, BoxesOpenWithTheFormsValuesAndKeepTheirStateAcrossDeselection) {
    f.open({fb, ig, li, yt});
    auto* box = f.find<AdvancedBox>("youtube_box");
    // A closed box has built no pickers yet, and its chevron sits at 0 degrees until opening turns
    // it to 90.
    EXPECT_EQ(box->findChild<ChoicePicker*>(), nullptr);
    EXPECT_EQ(box->header()->chevronAngle(), 0);
    openBoxes();
    EXPECT_TRUE(f.window().panels().showsAdvanced(Platform::youtube));
    EXPECT_EQ(box->header()->chevronAngle(), 90);

    // A fresh window's values.
    for (const char* on : {"facebook_post_to_feed", "instagram_share_to_feed", "youtube_embeddable"}) {
        EXPECT_TRUE(f.find<TogglePill>(on)->isChecked()) << on;
    }
    for (const char* off : {"linkedin_disable_resharing", "youtube_made_for_kids", "youtube_age_restricted",
                            "youtube_paid_promo", "youtube_contains_ai"}) {
        EXPECT_FALSE(f.find<TogglePill>(off)->isChecked()) << off;
    }
    EXPECT_EQ(showing("linkedin_visibility"), QStringLiteral("Public"));
    EXPECT_EQ(showing("youtube_category"), QStringLiteral("Entertainment"));
    EXPECT_EQ(showing("youtube_privacy"), QStringLiteral("Public"));
    EXPECT_EQ(showing("youtube_language"), QStringLiteral("Croatian"));
    EXPECT_EQ(showing("youtube_title_language"), QStringLiteral("Croatian"));
    EXPECT_EQ(showing("youtube_license"), QStringLiteral("Standard YouTube"));
    EXPECT_EQ(f.find<QLineEdit>("youtube_location")->placeholderText(),
              QStringLiteral("e.g. Zagreb, Croatia (optional)"));

    // Deselecting and reselecting YouTube leaves its box open.
    f.form().removePlatform(yt);
    f.form().insertPlatform(yt);
    EXPECT_TRUE(box->isOpen());
    QTest::mouseClick(box->header(), Qt::LeftButton);
    // Closing removes the content by deferred deletion, so those events are flushed before
    // checking that no picker remains.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(box->isOpen());
    EXPECT_EQ(box->findChild<ChoicePicker*>(), nullptr);
}

TEST_F(PlatformOptionsTest, SwitchRowsSitTwelveApartAndTheKeyboardsRingTakesNoRoom) {
    f.open({yt});
    QTest::mouseClick(f.find<AdvancedBox>("youtube_box")->header(), Qt::LeftButton);
    const char* const rows[] = {"youtube_made_for_kids", "youtube_age_restricted", "youtube_paid_promo",
                                "youtube_contains_ai"};
    QList<QRect> places;
    for (const char* row : rows) places.append(f.find<TogglePill>(row)->geometry());
    for (int i = 0; i + 1 < places.size(); ++i) {
        EXPECT_EQ(places[i].height(), 18) << rows[i];
        // QRect::bottom is top + height - 1, so the gap is next top - bottom - 1; rows of 18
        // starting at 0 and 30 give 30 - 17 - 1 = 12.
        EXPECT_EQ(places[i + 1].top() - places[i].bottom() - 1, 12) << rows[i];
    }

    // Tab walks the switches; the ring shows around the one it reached, past its
    // edges, and no row moves.
    QWidget* content = f.find<TogglePill>(rows[0])->parentWidget();
    // Starts on the first switch; three Tab presses then reach switches 1 to 3 in order.
    f.find<TogglePill>(rows[0])->setFocus(Qt::TabFocusReason);
    for (int i = 1; i < 4; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* focused = QApplication::focusWidget();
        ASSERT_EQ(focused, f.find<TogglePill>(rows[i]));
        QList<QWidget*> shownRings;
        for (QWidget* ring : content->findChildren<QWidget*>(QStringLiteral("focus_ring"))) {
            if (ring->isVisible()) shownRings.append(ring);
        }
        // Exactly one focus ring is visible, the one around the switch just reached, and it
        // reaches above and below that switch.
        ASSERT_EQ(shownRings.size(), 1) << rows[i];
        EXPECT_LT(shownRings[0]->geometry().top(), focused->geometry().top()) << rows[i];
        EXPECT_GT(shownRings[0]->geometry().bottom(), focused->geometry().bottom()) << rows[i];
        // Showing the ring must not shift any row from where it was measured before focusing.
        for (int j = 0; j < places.size(); ++j) EXPECT_EQ(f.find<TogglePill>(rows[j])->geometry(), places[j]);
    }
}

TEST_F(PlatformOptionsTest, EachControlWritesItsOwnField) {
    f.open({fb, ig, li, yt});
    openBoxes();
    const UploadViewModel& form = f.form();
    const struct {
        const char* pill;
        std::function<bool()> field;
    } pills[] = {
        {"facebook_post_to_feed", [&] { return form.facebookPostToFeed(); }},
        {"instagram_share_to_feed", [&] { return form.shareToFeed(); }},
        {"linkedin_disable_resharing", [&] { return form.linkedinDisableResharing(); }},
        {"youtube_made_for_kids", [&] { return form.youtubeMadeForKids(); }},
        {"youtube_age_restricted", [&] { return form.youtubeAgeRestricted(); }},
        {"youtube_paid_promo", [&] { return form.youtubePaidPromo(); }},
        {"youtube_contains_ai", [&] { return form.youtubeContainsAI(); }},
        {"youtube_embeddable", [&] { return form.youtubeEmbeddable(); }},
    };
    // Each switch acts alike by pointer, Space, Return and a screen reader's Toggle or Press.
    for (const auto& c : pills) {
        // Operations run back to back on one switch, so each is checked against the value just
        // before it rather than against the default.
        for (const testing::Operation how : testing::allOperations()) {
            const bool before = c.field();
            testing::operate(f.find<TogglePill>(c.pill), how);
            EXPECT_EQ(c.field(), !before) << c.pill << " by " << testing::nameOf(how);
            EXPECT_EQ(f.find<TogglePill>(c.pill)->isChecked(), c.field()) << c.pill << " by " << testing::nameOf(how);
        }
    }

    const struct {
        const char* picker;
        QString shown;
        std::function<QString()> field;
        QString stored;
    } picks[] = {
        {"linkedin_visibility", QStringLiteral("All LinkedIn members"), [&] { return form.linkedinVisibility(); },
         QStringLiteral("LOGGED_IN")},
        {"youtube_category", QStringLiteral("People & Blogs"), [&] { return form.category(); },
         QStringLiteral("People & Blogs")},
        {"youtube_privacy", QStringLiteral("Unlisted"), [&] { return rawValue(form.privacy()); },
         QStringLiteral("unlisted")},
        {"youtube_language", QStringLiteral("Not set"), [&] { return form.youtubeLanguage(); }, QString()},
        {"youtube_title_language", QStringLiteral("German"), [&] { return form.youtubeTitleLanguage(); },
         QStringLiteral("de")},
        {"youtube_license", QStringLiteral("Creative Commons"), [&] { return form.youtubeLicense(); },
         QStringLiteral("creativeCommon")},
        {"youtube_license", QStringLiteral("Standard YouTube"), [&] { return form.youtubeLicense(); }, QString()},
    };
    for (const auto& c : picks) {
        pick(c.picker, c.shown);
        EXPECT_EQ(c.field(), c.stored) << c.picker;
        EXPECT_EQ(showing(c.picker), c.shown);
    }

    // Typed text reaches the form right away, with no separate commit step.
    QTest::keyClicks(f.find<QLineEdit>("youtube_location"), QStringLiteral("Split"));
    QTest::keyClicks(f.find<QLineEdit>("youtube_playlist_id"), QStringLiteral("PL9"));
    EXPECT_EQ(form.youtubeLocation(), QStringLiteral("Split"));
    EXPECT_EQ(form.youtubePlaylistId(), QStringLiteral("PL9"));
}

TEST_F(PlatformOptionsTest, UnknownStoredChoicesShowNoSelectionAndSurviveAutosave) {
    Draft draft;
    draft.date = f.clockStart;
    draft.platforms = {QStringLiteral("youtube")};
    draft.title = QStringLiteral("Old");
    // Neither this category nor the language code "xx" is in the pickers' lists, while "en" is.
    draft.category = QStringLiteral("Pets & Animals");
    draft.youtubeLanguage = QStringLiteral("xx");
    draft.youtubeTitleLanguage = QStringLiteral("en");
    f.open({yt});
    // Saved first so the draft has an id; loading it with that id lets the autosave later update
    // the same draft.
    const std::optional<qint64> id = f.drafts.save(draft);
    ASSERT_TRUE(id);
    draft.id = id;
    f.window().drafts().loadDraft(draft);
    QTest::mouseClick(f.find<AdvancedBox>("youtube_box")->header(), Qt::LeftButton);

    // An unlisted stored value shows as no selection, index -1, instead of falling back to the
    // first item.
    EXPECT_EQ(f.find<ChoicePicker>("youtube_category")->currentIndex(), -1);
    EXPECT_EQ(f.find<ChoicePicker>("youtube_language")->currentIndex(), -1);
    EXPECT_EQ(showing("youtube_title_language"), QStringLiteral("English"));
    // Changing another picker must leave the unlisted category and language in the form untouched.
    pick("youtube_privacy", QStringLiteral("Private"));
    EXPECT_EQ(f.form().category(), QStringLiteral("Pets & Animals"));
    EXPECT_EQ(f.form().youtubeLanguage(), QStringLiteral("xx"));

    // Once content is shown, advancing the test scheduler by 30 s and then 500 ms runs the
    // autosave, which rewrites the loaded draft, so the store still holds one draft with the new
    // privacy and the unlisted values.
    f.window().contentShown();
    f.scheduler.advance(30s);
    f.scheduler.advance(500ms);
    ASSERT_EQ(f.drafts.drafts().size(), 1);
    const Draft saved = f.drafts.drafts().first();
    EXPECT_EQ(saved.youtubePrivacy, QStringLiteral("private"));
    EXPECT_EQ(saved.category, QStringLiteral("Pets & Animals"));
    EXPECT_EQ(saved.youtubeLanguage, QStringLiteral("xx"));

    // Only the user's pick replaces it.
    pick("youtube_category", QStringLiteral("Music"));
    EXPECT_EQ(f.form().category(), QStringLiteral("Music"));
}

}  // namespace
}  // namespace vellomar
