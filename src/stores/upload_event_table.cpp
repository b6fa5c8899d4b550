/*
 * Describes the upload_events table: how each UploadEvent field maps to a column and back, the
 * shared records() table used for inserts and reads, the names the store shows, and the ordered
 * schema migrations from v1 to v9. Most columns added after v1 are nullable with defaults, and
 * their readers treat NULL as the field's default through orDefault, so rows written under older
 * schemas still decode. The list columns never make a row fail: readListOrEmpty turns anything
 * unreadable into an empty list. Each migration adds or drops columns on the table that v1
 * creates.
 */
#include "stores/upload_event_table.h"

#include "platform/sqlite/sqlite_schema.h"
#include "stores/stored_values.h"

namespace vellomar::UploadEventTable {
namespace {

using namespace StoredValues;

// NULL leaves the field at its default, which is the fallback the table promises.
template <typename Field, bool (*read)(Field&, const SqlValue&)>
bool orDefault(Field& field, const SqlValue& value) {
    // A NULL skips read entirely, so the field keeps its UploadEvent default, such as true for
    // facebookPostedToFeed; a non-null value must still decode or the row fails.
    return value.isNull() || read(field, value);
}

// A list column never makes a row unreadable: anything but a JSON array of strings is an empty list.
bool readListOrEmpty(QStringList& field, const SqlValue& value) {
    const std::optional<QString> text = value.text();
    // NULL or non-text gives an empty list, and so do texts such as "[1]" or "oops"; the function
    // returns true in every case, so the row still decodes.
    field = text ? listFromText(*text).value_or(QStringList()) : QStringList();
    return true;
}

// Only date and the three list columns name a writer, dateValue or listText. Columns not wrapped
// in orDefault, such as date and the v1 booleans and texts, must hold a decodable value or the
// whole row fails.
QList<RecordColumn<UploadEvent>> columns() {
    using E = UploadEvent;
    return {
        recordColumn<&E::id, readOptionalInteger>(QStringLiteral("id")),
        recordColumn<&E::date, readDate, dateValue>(QStringLiteral("date")),
        recordColumn<&E::platforms, readListOrEmpty, listText>(QStringLiteral("platforms")),
        recordColumn<&E::hasCoverPhoto, readBool>(QStringLiteral("hasCoverPhoto")),
        recordColumn<&E::hasYouTubeDescription, readBool>(QStringLiteral("hasYouTubeDescription")),
        recordColumn<&E::tagCount, readInteger>(QStringLiteral("tagCount")),
        recordColumn<&E::tagsMode, readText>(QStringLiteral("tagsMode")),
        recordColumn<&E::instagramSharedToFeed, readBool>(QStringLiteral("instagramSharedToFeed")),
        recordColumn<&E::hasCaption, readBool>(QStringLiteral("hasCaption")),
        recordColumn<&E::videoTitle, readText>(QStringLiteral("videoTitle")),
        recordColumn<&E::youtubeURL, readOptionalText>(QStringLiteral("youtubeURL")),
        recordColumn<&E::instagramURL, readOptionalText>(QStringLiteral("instagramURL")),
        recordColumn<&E::facebookURL, readOptionalText>(QStringLiteral("facebookURL")),
        recordColumn<&E::linkedinURL, readOptionalText>(QStringLiteral("linkedinURL")),
        recordColumn<&E::failedPlatforms, readListOrEmpty, listText>(QStringLiteral("failedPlatforms")),
        recordColumn<&E::cancelledPlatforms, readListOrEmpty, listText>(QStringLiteral("cancelledPlatforms")),
        recordColumn<&E::facebookPostedToFeed, orDefault<bool, readBool>>(QStringLiteral("facebookPostedToFeed")),
        recordColumn<&E::linkedinVisibility, orDefault<QString, readText>>(QStringLiteral("linkedinVisibility")),
        recordColumn<&E::linkedinDisableResharing, orDefault<bool, readBool>>(
            QStringLiteral("linkedinDisableResharing")),
        recordColumn<&E::youtubePrivacy, orDefault<QString, readText>>(QStringLiteral("youtubePrivacy")),
        recordColumn<&E::titleLength, orDefault<qint64, readInteger>>(QStringLiteral("titleLength")),
        recordColumn<&E::captionLength, orDefault<qint64, readInteger>>(QStringLiteral("captionLength")),
        recordColumn<&E::descriptionLength, orDefault<qint64, readInteger>>(QStringLiteral("descriptionLength")),
        recordColumn<&E::instagramError, readOptionalText>(QStringLiteral("instagramError")),
        recordColumn<&E::youtubeError, readOptionalText>(QStringLiteral("youtubeError")),
        recordColumn<&E::facebookError, readOptionalText>(QStringLiteral("facebookError")),
        recordColumn<&E::linkedinError, readOptionalText>(QStringLiteral("linkedinError")),
        recordColumn<&E::tiktokAllowComment, orDefault<bool, readBool>>(QStringLiteral("tiktokAllowComment")),
        recordColumn<&E::tiktokAllowDuet, orDefault<bool, readBool>>(QStringLiteral("tiktokAllowDuet")),
        recordColumn<&E::tiktokAllowStitch, orDefault<bool, readBool>>(QStringLiteral("tiktokAllowStitch")),
    };
}

const QString text = QStringLiteral("TEXT");
const QString boolean = QStringLiteral("BOOLEAN");
const QString integer = QStringLiteral("INTEGER");

// Marks the column as required; date is the only required column given a NULL default, so a write
// must supply a date and the NULL that dateValue gives for a date it cannot hold is refused.
ColumnDefinition required(const QString& name, const QString& type, SqlValue defaultValue) {
    return {name, type, true, std::move(defaultValue)};
}

// Defaults to NULL, which the readers map to an absent optional or, through orDefault, to the
// field's default.
ColumnDefinition nullable(const QString& name, const QString& type, SqlValue defaultValue = SqlValue()) {
    return {name, type, false, std::move(defaultValue)};
}

// Adds the columns one by one, in list order, through separate addColumn calls.
void addColumns(SqliteConnection& connection, const QList<ColumnDefinition>& columns) {
    for (const ColumnDefinition& column : columns) {
        SqliteSchema::addColumn(connection, tableName, column);
    }
}

}  // namespace

// Built on the first call and shared by every later caller, including the repair worker through
// readAll, so the column list is set up only once.
const RecordTable<UploadEvent>& records() {
    static const RecordTable<UploadEvent> table(tableName, &UploadEvent::id, QStringLiteral("id"), columns(),
                                                RecordTable<UploadEvent>::Order{QStringLiteral("id"), false});
    return table;
}

// fileName and tableName come from the table's header; the two texts at the end are messages shown
// about the file.
StoreDatabase::Names names() {
    return {fileName, QStringLiteral("the upload history database"),
            QStringLiteral("The upload history could not be read: "),
            QStringLiteral("The upload history was written by a newer version of Vellomar, so it is shown read-only.")};
}

SqliteMigrator migrator() {
    SqliteMigrator migrator;
    // v1 includes instagramCrosspostedToFacebook, which has no UploadEvent field and is removed
    // again by v6.
    migrator.registerMigration(QStringLiteral("v1"), [](SqliteConnection& connection) {
        SqliteSchema::createTable(connection, tableName, QStringLiteral("id"),
                                  {
                                      required(QStringLiteral("date"), QStringLiteral("DATETIME"), SqlValue()),
                                      required(QStringLiteral("platforms"), text, "[]"),
                                      required(QStringLiteral("hasCoverPhoto"), boolean, false),
                                      required(QStringLiteral("hasYouTubeDescription"), boolean, false),
                                      required(QStringLiteral("tagCount"), integer, 0),
                                      required(QStringLiteral("tagsMode"), text, "none"),
                                      required(QStringLiteral("instagramSharedToFeed"), boolean, false),
                                      required(QStringLiteral("instagramCrosspostedToFacebook"), boolean, false),
                                      required(QStringLiteral("hasCaption"), boolean, false),
                                      required(QStringLiteral("videoTitle"), text, ""),
                                      nullable(QStringLiteral("youtubeURL"), text),
                                      nullable(QStringLiteral("instagramURL"), text),
                                      required(QStringLiteral("failedPlatforms"), text, "[]"),
                                      required(QStringLiteral("cancelledPlatforms"), text, "[]"),
                                  });
    });
    migrator.registerMigration(QStringLiteral("v2"), [](SqliteConnection& connection) {
        // No default, so rows from before v2 read as having no Facebook link.
        addColumns(connection, {nullable(QStringLiteral("facebookURL"), text)});
    });
    migrator.registerMigration(QStringLiteral("v3"), [](SqliteConnection& connection) {
        // These defaults equal the UploadEvent defaults, so older rows read back as they would
        // have been recorded by default.
        addColumns(connection, {
                                   nullable(QStringLiteral("tiktokAllowComment"), boolean, true),
                                   nullable(QStringLiteral("tiktokAllowDuet"), boolean, true),
                                   nullable(QStringLiteral("tiktokAllowStitch"), boolean, true),
                                   nullable(QStringLiteral("facebookPostedToFeed"), boolean, true),
                                   nullable(QStringLiteral("youtubePrivacy"), text, "public"),
                               });
    });
    migrator.registerMigration(QStringLiteral("v4"), [](SqliteConnection& connection) {
        // Older rows get 0 lengths, which also matches the struct's defaults.
        addColumns(connection, {
                                   nullable(QStringLiteral("titleLength"), integer, 0),
                                   nullable(QStringLiteral("captionLength"), integer, 0),
                                   nullable(QStringLiteral("descriptionLength"), integer, 0),
                               });
    });
    migrator.registerMigration(QStringLiteral("v5"), [](SqliteConnection& connection) {
        // No default, so rows from before v5 read as having no error text.
        addColumns(connection,
                   {nullable(QStringLiteral("instagramError"), text), nullable(QStringLiteral("youtubeError"), text)});
    });
    migrator.registerMigration(QStringLiteral("v6"), [](SqliteConnection& connection) {
        // Runs after v3 to v5, so those columns stay on the table when this column is removed.
        SqliteSchema::dropColumn(connection, tableName, QStringLiteral("instagramCrosspostedToFacebook"));
    });
    migrator.registerMigration(QStringLiteral("v7"), [](SqliteConnection& connection) {
        addColumns(connection, {nullable(QStringLiteral("linkedinURL"), text)});
    });
    migrator.registerMigration(QStringLiteral("v8"), [](SqliteConnection& connection) {
        addColumns(connection,
                   {nullable(QStringLiteral("facebookError"), text), nullable(QStringLiteral("linkedinError"), text)});
    });
    migrator.registerMigration(QStringLiteral("v9"), [](SqliteConnection& connection) {
        // "PUBLIC" and false equal the UploadEvent defaults for these fields.
        addColumns(connection, {
                                   nullable(QStringLiteral("linkedinVisibility"), text, "PUBLIC"),
                                   nullable(QStringLiteral("linkedinDisableResharing"), boolean, false),
                               });
    });
    // Returned by value; the store passes it to StoreDatabase, which runs these migrations when it
    // opens the database.
    return migrator;
}

}  // namespace vellomar::UploadEventTable
