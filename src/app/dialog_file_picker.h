#pragma once

#include "window/file_picker.h"

#include <QStringList>

namespace vellomar {

// The open panel as a QFileDialog: one existing file, the accepted types as
// one name filter, opening at the requested place, the message as its title.
class DialogFilePicker final : public FilePicker {
public:
    FilePickerAnswer pickFile(const FilePickerRequest& request) override;

    // One filter that accepts every file name pattern of the types, e.g.
    // "Videos (*.mp4 *.mov …)"; "video/*" stands for every video type.
    static QString nameFilter(const QStringList& acceptedTypes);
};

}  // namespace vellomar
