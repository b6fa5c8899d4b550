/*
 * Describes how Draft records map to the drafts table and how that table's schema is built.
 * columns() pairs each Draft field with its column name and read function. records() builds one
 * shared table description from those pairs, and names() supplies the store's file name and the
 * texts shown to the user. migrator() registers steps v1 to v4, which together produce exactly the
 * columns that columns() names.
 */
#include "stores/draft_table.h"

#include "platform/sqlite/sqlite_schema.h"
#include "stores/stored_values.h"

namespace vellomar::DraftTable {
namespace {

using namespace StoredValues;

// One entry for each of Draft's 27 fields, and each column name equals its field name. Optional
// fields use the readOptional functions. Only date and platforms pass a third template argument.
QList<RecordColumn<Draft>> columns() {
    return {
        recordColumn<&Draft::id, readOptionalInteger>(QStringLiteral("id")),
        recordColumn<&Draft::date, readDate, dateValue>(QStringLiteral("date")),
        recordColumn<&Draft::platforms, readList, listText>(QStringLiteral("platforms")),
        recordColumn<&Draft::title, readText>(QStringLiteral("title")),
        recordColumn<&Draft::caption, readText>(QStringLiteral("caption")),
        recordColumn<&Draft::description, readText>(QStringLiteral("description")),
        recordColumn<&Draft::tags, readText>(QStringLiteral("tags")),
        recordColumn<&Draft::videoFileName, readOptionalText>(QStringLiteral("videoFileName")),
        recordColumn<&Draft::videoBookmark, readOptionalBlob>(QStringLiteral("videoBookmark")),
        recordColumn<&Draft::coverFileName, readOptionalText>(QStringLiteral("coverFileName")),
        recordColumn<&Draft::coverBookmark, readOptionalBlob>(QStringLiteral("coverBookmark")),
        recordColumn<&Draft::shareToFeed, readBool>(QStringLiteral("shareToFeed")),
        recordColumn<&Draft::category, readText>(QStringLiteral("category")),
        recordColumn<&Draft::youtubePrivacy, readText>(QStringLiteral("youtubePrivacy")),
        recordColumn<&Draft::youtubeLanguage, readText>(QStringLiteral("youtubeLanguage")),
        recordColumn<&Draft::youtubeTitleLanguage, readText>(QStringLiteral("youtubeTitleLanguage")),
        recordColumn<&Draft::youtubeLicense, readText>(QStringLiteral("youtubeLicense")),
        recordColumn<&Draft::youtubeEmbeddable, readBool>(QStringLiteral("youtubeEmbeddable")),
        recordColumn<&Draft::youtubeMadeForKids, readBool>(QStringLiteral("youtubeMadeForKids")),
        recordColumn<&Draft::youtubeAgeRestricted, readBool>(QStringLiteral("youtubeAgeRestricted")),
        recordColumn<&Draft::youtubePaidPromo, readBool>(QStringLiteral("youtubePaidPromo")),
        recordColumn<&Draft::youtubeContainsAI, readBool>(QStringLiteral("youtubeContainsAI")),
        recordColumn<&Draft::youtubeLocation, readText>(QStringLiteral("youtubeLocation")),
        recordColumn<&Draft::youtubePlaylistId, readText>(QStringLiteral("youtubePlaylistId")),
        recordColumn<&Draft::facebookPostToFeed, readBool>(QStringLiteral("facebookPostToFeed")),
        recordColumn<&Draft::linkedinVisibility, readText>(QStringLiteral("linkedinVisibility")),
        recordColumn<&Draft::linkedinDisableResharing, readBool>(QStringLiteral("linkedinDisableResharing")),
    };
}

// A NOT NULL column with the given default. A null SqlValue, as used for date, writes no DEFAULT
// clause.
ColumnDefinition required(const QString& name, const QString& type, SqlValue defaultValue) {
    return {name, type, true, std::move(defaultValue)};
}

// A nullable column with no default, so a row that lacks the value holds NULL.
ColumnDefinition optional(const QString& name, const QString& type) { return {name, type, false, SqlValue()}; }

const QString text = QStringLiteral("TEXT");
const QString boolean = QStringLiteral("BOOLEAN");

}  // namespace

const RecordTable<Draft>& records() {
    // A function-local static, built once on the first call (C++ makes that initialization
    // thread-safe); every caller gets the same instance by reference.
    static const RecordTable<Draft> table(tableName, &Draft::id, QStringLiteral("id"), columns(),
                                          RecordTable<Draft>::Order{QStringLiteral("date"), true});
    return table;
}

StoreDatabase::Names names() {
    return {fileName, QStringLiteral("the drafts database"), QStringLiteral("The saved drafts could not be read: "),
            QStringLiteral("The saved drafts were written by a newer version of Vellomar, so they are shown "
                           "read-only.")};
}

SqliteMigrator migrator() {
    // Identifiers are what the database records. A database that recorded an identifier never runs
    // that step again, so a shipped step must keep both its name and its body.
    SqliteMigrator migrator;
    migrator.registerMigration(QStringLiteral("v1"), [](SqliteConnection& connection) {
        // v1 creates the table with id as its auto-incremented key. date has no default, so every
        // insert must supply it. platforms defaults to '[]', and the other required text columns
        // default to ''.
        SqliteSchema::createTable(connection, tableName, QStringLiteral("id"),
                                  {
                                      required(QStringLiteral("date"), QStringLiteral("DATETIME"), SqlValue()),
                                      required(QStringLiteral("platforms"), text, "[]"),
                                      required(QStringLiteral("title"), text, ""),
                                      required(QStringLiteral("caption"), text, ""),
                                      required(QStringLiteral("description"), text, ""),
                                      required(QStringLiteral("tags"), text, ""),
                                      optional(QStringLiteral("videoFileName"), text),
                                      optional(QStringLiteral("videoBookmark"), QStringLiteral("BLOB")),
                                      optional(QStringLiteral("coverFileName"), text),
                                      optional(QStringLiteral("coverBookmark"), QStringLiteral("BLOB")),
                                  });
    });
    migrator.registerMigration(QStringLiteral("v2"), [](SqliteConnection& connection) {
        // bool values are held as integers, so required("shareToFeed", boolean, true) gives
        // "shareToFeed" BOOLEAN NOT NULL DEFAULT 1, and false gives DEFAULT 0.
        const QList<ColumnDefinition> added{
            required(QStringLiteral("shareToFeed"), boolean, true),
            required(QStringLiteral("facebookPostToFeed"), boolean, true),
            required(QStringLiteral("category"), text, "Entertainment"),
            required(QStringLiteral("youtubePrivacy"), text, "public"),
            required(QStringLiteral("youtubeLanguage"), text, "hr"),
            required(QStringLiteral("youtubeTitleLanguage"), text, "hr"),
            required(QStringLiteral("youtubeLicense"), text, ""),
            required(QStringLiteral("youtubeEmbeddable"), boolean, true),
            required(QStringLiteral("youtubeMadeForKids"), boolean, false),
            required(QStringLiteral("youtubeAgeRestricted"), boolean, false),
            required(QStringLiteral("youtubePaidPromo"), boolean, false),
            required(QStringLiteral("youtubeContainsAI"), boolean, false),
            required(QStringLiteral("youtubeLocation"), text, ""),
            required(QStringLiteral("youtubePlaylistId"), text, ""),
        };
        // The columns are added one ALTER TABLE at a time inside the step's single transaction, so
        // a failure partway leaves none of them added.
        for (const ColumnDefinition& column : added) {
            SqliteSchema::addColumn(connection, tableName, column);
        }
    });
    migrator.registerMigration(QStringLiteral("v3"), [](SqliteConnection& connection) {
        // v3 adds three columns, but Draft has fields only for the first two.
        SqliteSchema::addColumn(connection, tableName, required(QStringLiteral("linkedinVisibility"), text, "PUBLIC"));
        SqliteSchema::addColumn(connection, tableName,
                                required(QStringLiteral("linkedinDisableResharing"), boolean, false));
        SqliteSchema::addColumn(connection, tableName, required(QStringLiteral("linkedinVideoDescription"), text, ""));
    });
    migrator.registerMigration(QStringLiteral("v4"), [](SqliteConnection& connection) {
        // v4 removes the third v3 column. A database that already recorded v3 still runs v4,
        // because each identifier is checked on its own.
        SqliteSchema::dropColumn(connection, tableName, QStringLiteral("linkedinVideoDescription"));
    });
    return migrator;
}

}  // namespace vellomar::DraftTable
