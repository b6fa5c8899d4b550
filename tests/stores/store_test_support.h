#pragma once

#include "platform/sqlite/sqlite_database.h"
#include "stores/reel_link_resolver.h"
#include "stores/upload_event.h"

#include <QDateTime>
#include <QMap>
#include <QStringList>

#include <gtest/gtest.h>

#include <mutex>
#include <optional>
#include <semaphore>

namespace vellomar::testing {

// Runs fixed SQL on a database file, the way an older version or a damaged file would leave it.
inline void executeOnFile(const QString& path, const QStringList& statements) {
    std::shared_ptr<SqliteDatabase> database = SqliteDatabase::openFile(path);
    ASSERT_TRUE(database);
    database->withConnection([&](SqliteConnection& connection) {
        for (const QString& sql : statements) {
            connection.execute(sql);
        }
    });
}

inline QStringList columnsOf(const QString& path, const QString& table) {
    std::shared_ptr<SqliteDatabase> database = SqliteDatabase::openFile(path);
    return database->withConnection([&](SqliteConnection& connection) { return connection.columnNames(table); });
}

inline QDateTime utc(const QString& text) {
    QDateTime date = QDateTime::fromString(text, Qt::ISODateWithMs);
    date.setTimeSpec(Qt::UTC);
    return date;
}

inline UploadEvent event(const QStringList& platforms, const QDateTime& date = utc(QStringLiteral("2024-05-06T10:00:00"))) {
    UploadEvent e;
    e.date = date;
    e.platforms = platforms;
    return e;
}

// Stands in for the Facebook post-link helpers: reel links contain the marker,
// "/videos/" links name their last path component, and look-ups answer from a table.
class FakeReelLinks : public ReelLinkResolver {
public:
    static inline const QString marker = QStringLiteral("facebook.com/reel/");

    bool isReelLink(const QString& storedLink) const override { return storedLink.contains(marker); }

    std::optional<QString> storedObjectId(const QString& storedLink) const override {
        if (!storedLink.contains(QStringLiteral("/videos/"))) {
            return std::nullopt;
        }
        const QStringList parts = storedLink.split(QLatin1Char('/'), Qt::SkipEmptyParts);
        return parts.isEmpty() ? std::nullopt : std::optional<QString>(parts.last());
    }

    std::optional<QString> fetchReelLink(const QString& objectId, const QString& pageToken,
                                         const std::optional<QString>& pageId) override {
        if (gated) {
            gate.acquire();
        }
        std::lock_guard lock(mutex);
        lookups.append(objectId);
        tokens.append(pageToken);
        pageIds.append(pageId.value_or(QStringLiteral("<none>")));
        return answers.contains(objectId) ? std::optional<QString>(answers.value(objectId)) : std::nullopt;
    }

    QStringList lookupsSoFar() {
        std::lock_guard lock(mutex);
        return lookups;
    }

    QMap<QString, QString> answers;
    bool gated = false;
    std::counting_semaphore<16> gate{0};
    std::mutex mutex;
    QStringList lookups;
    QStringList tokens;
    QStringList pageIds;
};

}  // namespace vellomar::testing
