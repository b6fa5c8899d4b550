#pragma once

#include "platform/sqlite/sqlite_connection.h"
#include "platform/sqlite/sqlite_database.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace vellomar {

// Ordered, named schema steps, each applied once per database. A step and the
// row that records it commit together; a failing step is rolled back and ends
// the run, and the next run starts again from it.
class SqliteMigrator {
public:
    using Step = std::function<void(SqliteConnection&)>;

    static inline const QString bookkeepingTable = QStringLiteral("schema_migrations");

    void registerMigration(const QString& identifier, Step step);
    QStringList identifiers() const;

    // Applies every registered step not yet recorded, in registration order.
    // False when a step failed; the steps before it stay applied.
    bool migrate(SqliteDatabase& database) const;

    // The identifiers recorded in database, in the order they were applied.
    static QStringList appliedMigrations(SqliteDatabase& database);
    // The recorded steps this migrator does not know: a newer version of the
    // program wrote the database. Throws SqliteError when it cannot be read.
    QStringList unknownSteps(SqliteDatabase& database) const;

private:
    struct Migration {
        QString identifier;
        Step step;
    };
    QList<Migration> migrations_;
};

}  // namespace vellomar
