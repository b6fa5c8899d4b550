#pragma once

#include "window/file_picker.h"

#include <QList>

namespace vellomar::testing {

// Answers each open panel with the next scripted answer (a cancel once they
// run out) and keeps every request it was shown.
class ScriptedFilePicker final : public FilePicker {
public:
    FilePickerAnswer pickFile(const FilePickerRequest& request) override {
        requests.append(request);
        return answers.isEmpty() ? FilePickerAnswer{} : answers.takeFirst();
    }

    QList<FilePickerAnswer> answers;
    QList<FilePickerRequest> requests;
};

}  // namespace vellomar::testing
