/*
 * Runs registered schema steps against a database and records each applied identifier in the
 * bookkeeping table. migrate() makes sure that table exists, reads what it lists, and then runs
 * each missing step in its own write transaction together with the insert that records it.
 * appliedMigrations and unknownSteps read the same table in rowid order.
 */
#include "platform/sqlite/sqlite_migrator.h"

#include "platform/sqlite/sqlite_error.h"
#include "platform/sqlite/sqlite_identifier.h"

#include <QSet>

namespace vellomar {
namespace {

// IF NOT EXISTS makes this harmless on every run.
void createBookkeeping(SqliteConnection& connection) {
    connection.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (\"identifier\" TEXT NOT NULL PRIMARY KEY)")
                           .arg(sqlIdentifier(SqliteMigrator::bookkeepingTable)));
}

QStringList readApplied(SqliteConnection& connection) {
    QStringList applied;
    // A database that was never migrated has no table. That reads as nothing applied, not as an
    // error.
    if (!connection.tableExists(SqliteMigrator::bookkeepingTable)) {
        return applied;
    }
    SqliteStatement statement = connection.prepare(QStringLiteral("SELECT \"identifier\" FROM %1 ORDER BY rowid")
                                                       .arg(sqlIdentifier(SqliteMigrator::bookkeepingTable)));
    while (statement.step()) {
        applied.append(statement.value(0).text().value_or(QString()));
    }
    return applied;
}

}  // namespace

void SqliteMigrator::registerMigration(const QString& identifier, Step step) {
    // Registration order is the order in which migrate applies the steps.
    migrations_.append({identifier, std::move(step)});
}

QStringList SqliteMigrator::identifiers() const {
    QStringList names;
    for (const Migration& migration : migrations_) {
        names.append(migration.identifier);
    }
    return names;
}

bool SqliteMigrator::migrate(SqliteDatabase& database) const {
    try {
        // This runs in its own transaction, so the table exists before the read below.
        database.write([](SqliteConnection& connection) { createBookkeeping(connection); });
        const QStringList appliedList =
            database.read([](SqliteConnection& connection) { return readApplied(connection); });
        // The set serves only for lookups; the order that matters comes from migrations_.
        const QSet<QString> applied(appliedList.begin(), appliedList.end());
        for (const Migration& migration : migrations_) {
            if (applied.contains(migration.identifier)) {
                continue;
            }
            // One transaction per step: a throw rolls back both the step and its record, ends the
            // loop and makes migrate return false.
            database.write([&](SqliteConnection& connection) {
                // Foreign keys are checked once, at the end of the step.
                connection.execute(QStringLiteral("PRAGMA defer_foreign_keys = ON"));
                migration.step(connection);
                SqliteStatement record = connection.prepare(
                    QStringLiteral("INSERT INTO %1 (\"identifier\") VALUES (?)").arg(sqlIdentifier(bookkeepingTable)));
                record.bind(1, migration.identifier);
                record.run();
            });
        }
    } catch (const SqliteError&) {
        // Only SqliteError is caught here; any other exception still propagates.
        return false;
    }
    return true;
}

QStringList SqliteMigrator::unknownSteps(SqliteDatabase& database) const {
    const QStringList known = identifiers();
    QStringList unknown = database.read([](SqliteConnection& connection) { return readApplied(connection); });
    // For example, recorded v1, v2, v5 against known v1 to v4 gives v5.
    unknown.removeIf([&](const QString& identifier) { return known.contains(identifier); });
    return unknown;
}

QStringList SqliteMigrator::appliedMigrations(SqliteDatabase& database) {
    try {
        return database.read([](SqliteConnection& connection) { return readApplied(connection); });
    } catch (const SqliteError&) {
        // An unreadable database gives an empty list, the same as one that was never migrated.
        return {};
    }
}

}  // namespace vellomar
