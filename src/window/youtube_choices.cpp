/*
 * Fixed lists of YouTube categories and languages. Each list is a function-local static built on
 * the first call and returned by reference, so every caller shares the one table and nothing is
 * rebuilt later.
 */
#include "window/youtube_choices.h"

namespace vellomar::YouTubeChoices {

const QStringList& categories() {
    static const QStringList table{
        QStringLiteral("Entertainment"),   QStringLiteral("Music"),
        QStringLiteral("Gaming"),          QStringLiteral("Education"),
        QStringLiteral("Sports"),          QStringLiteral("People & Blogs"),
        QStringLiteral("Howto & Style"),   QStringLiteral("Science & Technology"),
        QStringLiteral("News & Politics"), QStringLiteral("Film & Animation"),
    };
    return table;
}

const QList<YouTubeLanguage>& languages() {
    // Each entry pairs the name shown with its two-letter code, and the defaulted operator==
    // compares both fields.
    static const QList<YouTubeLanguage> table{
        {QStringLiteral("Croatian"), QStringLiteral("hr")},  {QStringLiteral("English"), QStringLiteral("en")},
        {QStringLiteral("Serbian"), QStringLiteral("sr")},   {QStringLiteral("Bosnian"), QStringLiteral("bs")},
        {QStringLiteral("Slovenian"), QStringLiteral("sl")}, {QStringLiteral("German"), QStringLiteral("de")},
        {QStringLiteral("French"), QStringLiteral("fr")},    {QStringLiteral("Spanish"), QStringLiteral("es")},
        {QStringLiteral("Italian"), QStringLiteral("it")},   {QStringLiteral("Portuguese"), QStringLiteral("pt")},
    };
    return table;
}

}  // namespace vellomar::YouTubeChoices
