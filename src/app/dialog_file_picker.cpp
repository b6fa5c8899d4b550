#include "app/dialog_file_picker.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QSet>

namespace vellomar {
namespace {

QList<QMimeType> typesFor(const QString& name) {
    const QMimeDatabase database;
    if (name.endsWith(QStringLiteral("/*"))) {
        const QString prefix = name.chopped(1);
        QList<QMimeType> matching;
        for (const QMimeType& type : database.allMimeTypes()) {
            if (type.name().startsWith(prefix)) {
                matching.append(type);
            }
        }
        return matching;
    }
    const QMimeType type = database.mimeTypeForName(name);
    return type.isValid() ? QList<QMimeType>{type} : QList<QMimeType>{};
}

QString kindLabel(const QStringList& acceptedTypes) {
    const auto all = [&](const QString& prefix) {
        // "Videos" or "Images" only when every accepted type has that prefix; an empty or mixed
        // list gets the generic label.
        return !acceptedTypes.isEmpty() && std::all_of(acceptedTypes.begin(), acceptedTypes.end(),
                                                       [&](const QString& t) { return t.startsWith(prefix); });
    };
    if (all(QStringLiteral("video/"))) {
        return QStringLiteral("Videos");
    }
    if (all(QStringLiteral("image/"))) {
        return QStringLiteral("Images");
    }
    return QStringLiteral("Supported files");
}

}  // namespace

QString DialogFilePicker::nameFilter(const QStringList& acceptedTypes) {
    QStringList patterns;
    QSet<QString> seen;
    for (const QString& name : acceptedTypes) {
        for (const QMimeType& type : typesFor(name)) {
            for (const QString& pattern : type.globPatterns()) {
                // A glob listed by more than one type appears once, at the place where it was
                // first seen.
                if (!seen.contains(pattern)) {
                    seen.insert(pattern);
                    patterns.append(pattern);
                }
            }
        }
    }
    // No known type, or an empty list, still leaves a usable filter instead of one that matches
    // nothing.
    if (patterns.isEmpty()) {
        return QStringLiteral("All files (*)");
    }
    return kindLabel(acceptedTypes) + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
}

FilePickerAnswer DialogFilePicker::pickFile(const FilePickerRequest& request) {
    QFileDialog dialog(QApplication::activeWindow());
    dialog.setObjectName(QStringLiteral("file_picker"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setNameFilter(nameFilter(request.acceptedTypes));
    if (!request.message.isEmpty()) {
        dialog.setWindowTitle(request.message);
    }
    // A folder is opened as it is; for a file, its folder is opened and the file is selected only
    // if it exists.
    if (request.startLocation) {
        const QFileInfo start(*request.startLocation);
        if (start.isDir()) {
            dialog.setDirectory(start.absoluteFilePath());
        } else {
            dialog.setDirectory(start.absolutePath());
            if (start.exists()) {
                dialog.selectFile(start.fileName());
            }
        }
    }
    // Cancelling returns a default-constructed answer.
    if (dialog.exec() != QDialog::Accepted) {
        return {};
    }
    const QStringList chosen = dialog.selectedFiles();
    FilePickerAnswer answer;
    answer.confirmed = true;
    // confirmed stays true even if the selection came back empty, leaving url unset.
    if (!chosen.isEmpty()) {
        answer.url = QUrl::fromLocalFile(chosen.first());
    }
    return answer;
}

}  // namespace vellomar
