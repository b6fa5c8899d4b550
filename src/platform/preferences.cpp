/*
 * Wraps one QSettings INI store behind a mutex, turns the format's loose types back into typed
 * optionals on read, and saves to disk after every write or removal. The constructor uses the
 * given path and notes up front whether the file or its folder is read-only. When the file check
 * warns, it backs the settings with a file in a temporary folder instead, so changes last only for
 * the run. Each write syncs, records the first failure as a save problem and signals it once, then
 * emits valueChanged for the key outside the lock.
 */
#include "platform/preferences.h"

#include "platform/settings_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaType>
#include <QStandardPaths>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace vellomar {
namespace {

// Lists are stored with a marker so an empty or one-element list survives the INI format.
const QString listMarker = QStringLiteral("@List:");

// As the effective user may write it; an absent path counts as writable.
bool writableOrAbsent(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    // AT_EACCESS checks against the effective user. errno is read only when the call failed, so
    // ENOENT means nothing exists there yet and a later write can create it.
    return ::faccessat(AT_FDCWD, name.constData(), W_OK, AT_EACCESS) == 0 || errno == ENOENT;
}

QString cannotSave(const QString& what) {
    return QStringLiteral("Preferences cannot be saved: %1; changes last until Vellomar quits.").arg(what);
}

// The file is replaced through a new file beside it, so its folder must be writable too.
QString readOnlyProblem(const QString& path) {
    // The file is checked before its folder, so a read-only file is named even when its folder is
    // read-only too.
    if (!writableOrAbsent(path)) {
        return cannotSave(path + QStringLiteral(" is read-only"));
    }
    const QString folder = QFileInfo(path).absolutePath();
    if (!writableOrAbsent(folder)) {
        return cannotSave(folder + QStringLiteral(" is read-only"));
    }
    return QString();
}

}  // namespace

Preferences::Preferences(QObject* parent) : Preferences(userFilePath(), parent) {}

Preferences::Preferences(const QString& iniPath, QObject* parent) : QObject(parent) {
    // QSettings reads its file as it is built: a named pipe there would hold the start for ever.
    const SettingsFile file =
        SettingsFile::check(iniPath, QStringLiteral("preferences are kept only until Vellomar quits."));
    warning_ = file.warning;
    // The check's warning decides which file backs the settings; path_ and saveProblem_ are set
    // only when the given file is used.
    if (warning_.isEmpty()) {
        path_ = iniPath;
        saveProblem_ = readOnlyProblem(iniPath);
        settings_ = std::make_unique<QSettings>(iniPath, QSettings::IniFormat);
        return;
    }
    scratch_ = std::make_unique<QTemporaryDir>();
    // scratch_ is declared before settings_, so it is destroyed after it, and the settings can
    // still write into the folder while they are destroyed.
    settings_ = std::make_unique<QSettings>(scratch_->filePath(QStringLiteral("Vellomar.ini")), QSettings::IniFormat);
}

Preferences::~Preferences() = default;

QString Preferences::userFilePath() {
    // Where QSettings keeps organisation and application "Vellomar" in INI form.
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    // An empty writable location falls back to the home folder's .config.
    if (base.isEmpty()) {
        base = QDir::homePath() + QStringLiteral("/.config");
    }
    return base + QStringLiteral("/Vellomar/Vellomar.ini");
}

bool Preferences::contains(const QString& key) const {
    std::lock_guard lock(mutex_);
    return settings_->contains(key);
}

std::optional<bool> Preferences::boolValue(const QString& key) const {
    const QVariant value = read(key);
    // A bool is accepted as it is; text counts only when it is exactly "true" or "false", so "1"
    // or "True" read as absent.
    if (value.typeId() == QMetaType::Bool) {
        return value.toBool();
    }
    if (value.typeId() == QMetaType::QString) {
        const QString text = value.toString();
        if (text == QStringLiteral("true")) {
            return true;
        }
        if (text == QStringLiteral("false")) {
            return false;
        }
    }
    return std::nullopt;
}

std::optional<QString> Preferences::stringValue(const QString& key) const {
    const QVariant value = read(key);
    if (value.typeId() != QMetaType::QString) {
        return std::nullopt;
    }
    const QString text = value.toString();
    // Text beginning with the list marker is a stored list with no items, so it is not handed out
    // as a string.
    if (text.startsWith(listMarker)) {
        return std::nullopt;
    }
    return text;
}

std::optional<QStringList> Preferences::stringListValue(const QString& key) const {
    const QVariant value = read(key);
    // Lists are written as [marker, items...]; QSettings gives a one-element list back as a string.
    QStringList items;
    // Three shapes are accepted: a string list, a variant list whose items must all be strings, or
    // a lone string. Example: setStringList(k, {}) stores [marker], which reads back as the bare
    // marker string, becomes items [marker] and returns an empty list.
    if (value.typeId() == QMetaType::QStringList) {
        items = value.toStringList();
    } else if (value.typeId() == QMetaType::QVariantList) {
        for (const QVariant& item : value.toList()) {
            if (item.typeId() != QMetaType::QString) {
                return std::nullopt;
            }
            items.append(item.toString());
        }
    } else if (value.typeId() == QMetaType::QString) {
        items = QStringList{value.toString()};
    } else {
        return std::nullopt;
    }
    // Without the leading marker, the value was not written by setStringList and reads as absent.
    if (items.isEmpty() || items.first() != listMarker) {
        return std::nullopt;
    }
    items.removeFirst();
    return items;
}

std::optional<QByteArray> Preferences::dataValue(const QString& key) const {
    const QVariant value = read(key);
    if (value.typeId() != QMetaType::QByteArray) {
        return std::nullopt;
    }
    return value.toByteArray();
}

std::optional<double> Preferences::doubleValue(const QString& key) const {
    const QVariant value = read(key);
    // Whole numbers are widened to double. Text must parse completely, so "2.5" reads as 2.5 and
    // "2.5x" as absent.
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Int ||
        value.typeId() == QMetaType::LongLong) {
        return value.toDouble();
    }
    if (value.typeId() == QMetaType::QString) {
        bool ok = false;
        const double number = value.toString().toDouble(&ok);
        if (ok) {
            return number;
        }
    }
    return std::nullopt;
}

std::optional<QDateTime> Preferences::dateValue(const QString& key) const {
    const QVariant value = read(key);
    if (value.typeId() != QMetaType::QDateTime) {
        return std::nullopt;
    }
    const QDateTime date = value.toDateTime();
    if (!date.isValid()) {
        return std::nullopt;
    }
    return date;
}

void Preferences::setBool(const QString& key, bool value) { write(key, value); }

void Preferences::setString(const QString& key, const QString& value) { write(key, value); }

void Preferences::setStringList(const QString& key, const QStringList& value) {
    // Example: {"a"} is stored as [marker, "a"], and {} as [marker] alone.
    QStringList stored{listMarker};
    stored.append(value);
    write(key, stored);
}

void Preferences::setData(const QString& key, const QByteArray& value) { write(key, value); }

void Preferences::setDouble(const QString& key, double value) { write(key, value); }

void Preferences::setDate(const QString& key, const QDateTime& value) { write(key, value); }

void Preferences::remove(const QString& key) {
    {
        std::lock_guard lock(mutex_);
        settings_->remove(key);
    }
    // Saving and signalling come after the lock is released, so a listener called directly can
    // read the preferences again without deadlocking on the mutex.
    saveAfterWrite();
    Q_EMIT valueChanged(key);
}

QString Preferences::saveProblem() const {
    std::lock_guard lock(mutex_);
    return saveProblem_;
}

void Preferences::saveAfterWrite() {
    bool found = false;
    {
        std::lock_guard lock(mutex_);
        settings_->sync();
        // Only the first failure is recorded and signalled; a problem already found at
        // construction means no signal is sent.
        if (settings_->status() != QSettings::NoError && saveProblem_.isEmpty()) {
            const QString problem = readOnlyProblem(path_);
            // When the permission checks find nothing, the sentence says instead that the file
            // could not be written.
            saveProblem_ = problem.isEmpty() ? cannotSave(path_ + QStringLiteral(" could not be written")) : problem;
            found = true;
        }
    }
    if (found) {
        Q_EMIT saveProblemFound();
    }
}

void Preferences::sync() {
    std::lock_guard lock(mutex_);
    // Flushes without checking the status, so a failure here sets no save problem and sends no
    // signal.
    settings_->sync();
}

QVariant Preferences::read(const QString& key) const {
    std::lock_guard lock(mutex_);
    return settings_->value(key);
}

void Preferences::write(const QString& key, const QVariant& value) {
    {
        std::lock_guard lock(mutex_);
        settings_->setValue(key, value);
    }
    saveAfterWrite();
    Q_EMIT valueChanged(key);
}

}  // namespace vellomar
