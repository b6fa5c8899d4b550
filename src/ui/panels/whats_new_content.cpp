/*
 * Holds the fixed text behind the What's New panel: a version history and a list of tips. Each
 * table is a function-local static built on the first call and returned by const reference.
 * Callers therefore share one copy for the whole run and may keep the reference. The text contains
 * non-ASCII characters such as dashes and an arrow, so the file must stay UTF-8 encoded for
 * QStringLiteral to produce them correctly.
 */
#include "ui/panels/whats_new_content.h"

namespace vellomar::WhatsNewContent {

// Each entry is a version string, a month label and that release's change lines, listed newest
// first. The month label repeats across entries, so only the version string tells them apart. A
// new release belongs at the top to keep that order.
const QList<Version>& versions() {
    static const QList<Version> table{
        {QStringLiteral("1.0.0"),
         QStringLiteral("June 2026"),
         {QStringLiteral("LinkedIn added — visibility controls, resharing toggle, and video description"),
          QStringLiteral("What's New panel with full version history"),
          QStringLiteral("App Hacks — hidden tips and keyboard shortcuts in one place"),
          QStringLiteral("Clear All and Reset buttons on History and Analytics")}},
        {QStringLiteral("0.9.0"),
         QStringLiteral("June 2026"),
         {QStringLiteral("Upload History shows clickable links back to each published post"),
          QStringLiteral("Analytics dashboard with per-platform counts and content stats"),
          QStringLiteral("History cards show expandable error details per platform"),
          QStringLiteral("Fixed progress bar staying filled after a cancelled upload"),
          QStringLiteral("Fixed platform badge order in History cards")}},
        {QStringLiteral("0.8.0"),
         QStringLiteral("May 2026"),
         {QStringLiteral("Drafts — save and reload your full setup including video and cover photo"),
          QStringLiteral("Autosave every 30 seconds while a draft is active"),
          QStringLiteral("Save Draft button next to Upload for quick access"),
          QStringLiteral("Fixed Instagram OAuth token not refreshing on expiry"),
          QStringLiteral("Fixed tags field resetting when switching platforms")}},
        {QStringLiteral("0.7.0"),
         QStringLiteral("May 2026"),
         {QStringLiteral("YouTube advanced settings — category, privacy, language, license, and more"),
          QStringLiteral("Cover photo picker for Instagram, Facebook and YouTube"),
          QStringLiteral("Drag to reorder platforms in the sidebar"),
          QStringLiteral("Fixed Facebook video upload failing on files larger than 1 GB"),
          QStringLiteral("Fixed YouTube upload stalling when description contained special characters")}},
        {QStringLiteral("0.6.0"),
         QStringLiteral("May 2026"),
         {QStringLiteral("Cancel any platform mid-upload without stopping the others"),
          QStringLiteral("Tray icon shows live upload percentage"),
          QStringLiteral("Upload button shows elapsed time after completion"),
          QStringLiteral("Fixed Instagram caption counter showing wrong character limit"),
          QStringLiteral("Fixed window title not resetting after upload completes")}},
        {QStringLiteral("0.5.0"),
         QStringLiteral("May 2026"),
         {QStringLiteral("Upload videos to Facebook, Instagram and YouTube simultaneously"),
          QStringLiteral("OAuth for all three platforms — tokens stored in the system keyring"),
          QStringLiteral("Instagram share-to-feed toggle"), QStringLiteral("Facebook feed post toggle"),
          QStringLiteral("Tray icon showing live upload state"),
          QStringLiteral("Desktop notifications on upload complete or failed")}},
    };
    // Function-local static initialisation runs once even if several threads make the first call
    // together, so the table is never built twice.
    return table;
}

// Each tip is a symbol name, a title and a body sentence. Symbol names may repeat: the first two
// tips both use "keyboard", so a symbol does not identify a tip.
const QList<Hack>& hacks() {
    static const QList<Hack> table{
        {QStringLiteral("keyboard"), QStringLiteral("Ctrl+U — Upload"),
         QStringLiteral("Keyboard shortcut to start uploading to all selected platforms.")},
        {QStringLiteral("keyboard"), QStringLiteral("Ctrl+O — Open File"),
         QStringLiteral("Keyboard shortcut to open a video file from your computer.")},
        {QStringLiteral("bookmark.fill"), QStringLiteral("Save Draft"),
         QStringLiteral("Click the bookmark button to save your current setup as a named draft.")},
        {QStringLiteral("clock.arrow.circlepath"), QStringLiteral("Autosave"),
         QStringLiteral("Your form autosaves every 30 seconds so you never lose a draft.")},
        {QStringLiteral("arrow.up.arrow.down"), QStringLiteral("Drag to Reorder"),
         QStringLiteral("Drag platform buttons in the sidebar to set your preferred upload order.")},
        {QStringLiteral("photo"), QStringLiteral("Cover Photo"),
         QStringLiteral("Set a custom thumbnail — used for FB, IG, LinkedIn and YT.")},
        {QStringLiteral("xmark.circle"), QStringLiteral("Cancel Anytime"),
         QStringLiteral("Each platform can be cancelled independently mid-upload without stopping the others.")},
        {QStringLiteral("link"), QStringLiteral("History Links"),
         QStringLiteral("After uploading, click ↗ next to any platform in History to open the post directly.")},
        {QStringLiteral("chart.bar.fill"), QStringLiteral("Stats"),
         QStringLiteral("Track your total uploads, success rate, and activity per platform in the Stats tab.")},
        {QStringLiteral("lock.fill"), QStringLiteral("Keyring Secure"),
         QStringLiteral(
             "OAuth tokens are stored in your system keyring and never sent anywhere outside your computer.")},
        {QStringLiteral("bolt.fill"), QStringLiteral("Local-first uploads"),
         QStringLiteral("Video stays on your computer until upload. LinkedIn and YouTube post direct; Instagram and "
                        "Facebook use a brief relay step for Meta.")},
        {QStringLiteral("square.on.square"), QStringLiteral("Multi-Platform"),
         QStringLiteral("Upload to Facebook, Instagram, LinkedIn and YouTube simultaneously in one go.")},
    };
    // Returned by reference to the static, so the twelve tips are never copied and keep their
    // order here.
    return table;
}

}  // namespace vellomar::WhatsNewContent
