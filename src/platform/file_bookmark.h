#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace vellomar {

// A lasting reference to a file the user chose, kept in drafts and preferences.
// Linux has no sandbox bookmarks: the bytes are a small versioned form of the
// absolute path, and a file no longer at that path resolves as stale.
class FileBookmark {
public:
    struct Resolved {
        QString path;
        bool stale = false;  // nothing exists at path any more

        bool operator==(const Resolved&) const = default;
    };

    // The bookmark of an existing file; none for a relative path or a missing file.
    static std::optional<QByteArray> create(const QString& absolutePath);
    // None when the bytes are not a bookmark this program wrote.
    static std::optional<Resolved> resolve(const QByteArray& bookmark);
};

}  // namespace vellomar
