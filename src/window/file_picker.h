#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

namespace vellomar {

// What an open panel for one file (never a folder) is asked to show.
struct FilePickerRequest {
    // MIME type names in order of preference; "video/*" and "image/*" stand for every type of the kind.
    QStringList acceptedTypes;
    QString message;
    // A file or folder to open at; none lets the desktop choose.
    std::optional<QString> startLocation;

    bool operator==(const FilePickerRequest&) const = default;
};

struct FilePickerAnswer {
    bool confirmed = false;
    std::optional<QUrl> url;  // may be none even when confirmed

    bool operator==(const FilePickerAnswer&) const = default;
};

// The modal open panel; the application installs a dialog, tests a scripted one.
class FilePicker {
public:
    virtual ~FilePicker() = default;
    virtual FilePickerAnswer pickFile(const FilePickerRequest& request) = 0;
};

}  // namespace vellomar
