/*
 * Captures what a running application could expose: Qt log messages, bytes written to standard
 * error, and widget and clipboard texts sampled on demand. While it lives, LeakWatch swaps in its
 * own message handler and routes descriptor 2 through a pipe that a reader thread copies onward,
 * keeping its own copy; the destructor restores both. leaksIn, databaseTexts and filesHolding
 * search collected texts, an SQLite file's text and blob values, or a folder's files for known
 * secrets, returning lines that name where each turned up.
 */
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSet>
#include <QStringList>
#include <QTextEdit>
#include <QWidget>

#include <sqlite3.h>
#include <unistd.h>

#include <mutex>
#include <string>
#include <thread>

namespace vellomar::testing {

// Collects what the application lets out where anyone may read it: every Qt
// log message, everything written to standard error (passed on as well), and
// every text its widgets and the clipboard showed when sampled.
class LeakWatch {
public:
    LeakWatch() {
        // instance_ lets the static message handler find this watch; being static, it points at
        // one watch at a time.
        instance_ = this;
        previousHandler_ = qInstallMessageHandler(&LeakWatch::record);
        int ends[2];
        // If pipe fails, original_ stays -1: standard error is left alone and not captured, and
        // the destructor skips the restore.
        if (::pipe(ends) == 0) {
            // The original descriptor is kept so the tee can still pass bytes to the real standard
            // error and the destructor can put it back.
            original_ = ::dup(STDERR_FILENO);
            ::dup2(ends[1], STDERR_FILENO);
            ::close(ends[1]);
            // The write end's own descriptor was closed just before, so descriptor 2 is the pipe's
            // only writer and restoring it ends the reader's loop.
            reader_ = std::thread([this, in = ends[0]] { tee(in); });
        }
    }
    ~LeakWatch() {
        if (original_ >= 0) {
            // Standard error goes back; the pipe's last writer is gone and the tee ends.
            ::dup2(original_, STDERR_FILENO);
            // Must follow the dup2: while descriptor 2 still points at the pipe, read never sees
            // end-of-file and the join would block.
            reader_.join();
            ::close(original_);
        }
        qInstallMessageHandler(previousHandler_);
        instance_ = nullptr;
    }
    LeakWatch(const LeakWatch&) = delete;
    LeakWatch& operator=(const LeakWatch&) = delete;

    // Every text of every widget, window title and the clipboard, now.
    void sampleWindows() {
        // Texts are gathered into a local set without the lock and merged once; shown_ only grows,
        // so anything seen at any sampling stays in shown(). Qt widgets may only be read from the
        // GUI thread.
        QSet<QString> seen;
        const auto add = [&](const QString& text) {
            if (!text.isEmpty()) seen.insert(text);
        };
        for (QWidget* widget : QApplication::allWidgets()) {
            add(widget->windowTitle());
            add(widget->toolTip());
            add(widget->accessibleName());
            add(widget->accessibleDescription());
            if (auto* label = qobject_cast<QLabel*>(widget)) add(label->text());
            if (auto* button = qobject_cast<QAbstractButton*>(widget)) add(button->text());
            // QLineEdit::text returns the real contents even in password echo mode, so masked
            // fields are checked too.
            if (auto* line = qobject_cast<QLineEdit*>(widget)) add(line->text());
            if (auto* text = qobject_cast<QTextEdit*>(widget)) add(text->toPlainText());
            if (auto* text = qobject_cast<QPlainTextEdit*>(widget)) add(text->toPlainText());
        }
        add(QGuiApplication::clipboard()->text());
        std::lock_guard lock(mutex_);
        shown_.unite(seen);
    }

    QString logs() const {
        std::lock_guard lock(mutex_);
        // Log messages come first, one per line, then everything standard error carried, decoded
        // as UTF-8.
        return messages_.join(u'\n') + u'\n' + QString::fromUtf8(stderr_);
    }
    QStringList shown() const {
        std::lock_guard lock(mutex_);
        return shown_.values();
    }

private:
    // A plain static function so it can serve as a QtMessageHandler; messages are recorded only
    // while a watch exists and are then passed to the previously installed handler, if any.
    static void record(QtMsgType type, const QMessageLogContext& context, const QString& message) {
        if (LeakWatch* watch = instance_) {
            std::lock_guard lock(watch->mutex_);
            watch->messages_.append(message);
        }
        if (previousHandler_) previousHandler_(type, context, message);
    }

    void tee(int in) {
        char buffer[4096];
        for (;;) {
            const ssize_t got = ::read(in, buffer, sizeof buffer);
            // Zero means every writer has closed the pipe; an error also ends the loop.
            if (got <= 0) break;
            // Bytes are passed on first, so standard error still shows them while a copy is kept.
            [[maybe_unused]] const ssize_t passed = ::write(original_, buffer, static_cast<size_t>(got));
            std::lock_guard lock(mutex_);
            stderr_.append(buffer, got);
        }
        ::close(in);
    }

    static inline LeakWatch* instance_ = nullptr;
    static inline QtMessageHandler previousHandler_ = nullptr;
    mutable std::mutex mutex_;
    QStringList messages_;
    QByteArray stderr_;
    QSet<QString> shown_;
    int original_ = -1;
    std::thread reader_;
};

// Where each secret turns up among `texts`: "<where>: <secret>" lines.
inline QStringList leaksIn(const QString& where, const QStringList& texts, const QStringList& secrets) {
    // For each secret only the first text holding it is reported, cut to 200 characters, so a
    // secret repeated in many texts gives one line.
    QStringList found;
    for (const QString& secret : secrets) {
        for (const QString& text : texts) {
            if (text.contains(secret)) {
                found.append(where + QStringLiteral(": ") + secret + QStringLiteral(" in \"") + text.left(200) +
                             QStringLiteral("\""));
                break;
            }
        }
    }
    return found;
}

// Every text value of every row of every table of an SQLite file, as "table.column: value".
inline QStringList databaseTexts(const QString& path) {
    QStringList texts;
    sqlite3* database = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &database, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        // sqlite3_open_v2 may return a handle even when it fails, so it is closed here as well.
        sqlite3_close(database);
        return {QStringLiteral("cannot open ") + path};
    }
    QStringList tables;
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(database, "SELECT name FROM sqlite_master WHERE type = 'table'", -1, &statement, nullptr);
    while (sqlite3_step(statement) == SQLITE_ROW) {
        tables.append(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0))));
    }
    sqlite3_finalize(statement);
    for (const QString& table : tables) {
        // The table name is wrapped in double quotes so names that need quoting still form a valid
        // query.
        const QByteArray query = "SELECT * FROM \"" + table.toUtf8() + '"';
        sqlite3_prepare_v2(database, query.constData(), -1, &statement, nullptr);
        while (sqlite3_step(statement) == SQLITE_ROW) {
            for (int column = 0; column < sqlite3_column_count(statement); ++column) {
                // Only TEXT and BLOB values can hold a secret string; integers, reals and NULL are
                // skipped.
                if (sqlite3_column_type(statement, column) != SQLITE_TEXT &&
                    sqlite3_column_type(statement, column) != SQLITE_BLOB) {
                    continue;
                }
                // sqlite3_column_blob is called before sqlite3_column_bytes, so the count matches
                // the returned bytes for text and blob values alike.
                const auto* bytes = static_cast<const char*>(sqlite3_column_blob(statement, column));
                texts.append(table + u'.' + QString::fromUtf8(sqlite3_column_name(statement, column)) +
                             QStringLiteral(": ") + QString::fromUtf8(bytes, sqlite3_column_bytes(statement, column)));
            }
        }
        sqlite3_finalize(statement);
    }
    sqlite3_close(database);
    return texts;
}

// The files under `folder` (recursively) whose bytes hold a secret, but those in `allowed`.
inline QStringList filesHolding(const QString& folder, const QStringList& secrets, const QStringList& allowed = {}) {
    QStringList found;
    QDirIterator files(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        // allowed is matched against whole paths as the iterator yields them, the folder joined
        // with the relative path.
        if (allowed.contains(path)) continue;
        QFile file(path);
        // A file that cannot be opened is skipped without being reported.
        if (!file.open(QIODevice::ReadOnly)) continue;
        const QByteArray bytes = file.readAll();  // settings and small databases only
        for (const QString& secret : secrets) {
            // Each secret is tested separately, so a file holding two secrets appears twice.
            if (bytes.contains(secret.toUtf8())) found.append(path + QStringLiteral(": ") + secret);
        }
    }
    return found;
}

}  // namespace vellomar::testing
