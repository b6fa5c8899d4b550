#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QObject>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <mutex>
#include <optional>

namespace vellomar {

// The only way code reads or writes user preferences. QSettings has no change
// signal and its INI files read booleans back as text and one-element lists as
// a plain string; this object normalises both and tells listeners of every write.
// A stored value of the wrong type reads as absent. Safe from any thread;
// listeners on other threads get the signal queued.
class Preferences : public QObject {
    Q_OBJECT
public:
    // The user's own preferences (organisation and application "Vellomar").
    explicit Preferences(QObject* parent = nullptr);
    // Preferences in a file of the caller's choosing (tests use a temporary one).
    // Something at the path that is no regular file, or a file that cannot be
    // read, is left alone: the preferences then last only for this run.
    explicit Preferences(const QString& iniPath, QObject* parent = nullptr);
    ~Preferences() override;

    // "$XDG_CONFIG_HOME/Vellomar/Vellomar.ini".
    static QString userFilePath();
    // Why the file was left alone, naming it; empty when it is used.
    const QString& warning() const { return warning_; }
    // The sentence that says changes cannot be saved into the file, found when
    // built (a read-only file or folder) or when a write failed; empty while
    // they can. Changes are still kept for this run.
    QString saveProblem() const;

    bool contains(const QString& key) const;
    std::optional<bool> boolValue(const QString& key) const;
    std::optional<QString> stringValue(const QString& key) const;
    std::optional<QStringList> stringListValue(const QString& key) const;
    std::optional<QByteArray> dataValue(const QString& key) const;
    std::optional<double> doubleValue(const QString& key) const;
    std::optional<QDateTime> dateValue(const QString& key) const;

    void setBool(const QString& key, bool value);
    void setString(const QString& key, const QString& value);
    void setStringList(const QString& key, const QStringList& value);
    void setData(const QString& key, const QByteArray& value);
    void setDouble(const QString& key, double value);
    void setDate(const QString& key, const QDateTime& value);
    void remove(const QString& key);

    void sync();

Q_SIGNALS:
    void valueChanged(const QString& key);
    // A write failed where none was known to fail; emitted once, from the writing thread.
    void saveProblemFound();

private:
    QVariant read(const QString& key) const;
    void write(const QString& key, const QVariant& value);
    // Saves at once, so a failure is known while the user still sees the change.
    void saveAfterWrite();

    // One QSettings object is not safe across threads; a backend may write from its task.
    mutable std::mutex mutex_;
    QString path_;
    QString warning_;
    QString saveProblem_;
    // Holds the stand-in file while the real one is left alone.
    std::unique_ptr<QTemporaryDir> scratch_;
    std::unique_ptr<QSettings> settings_;
};

}  // namespace vellomar
