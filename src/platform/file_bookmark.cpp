/*
 * Turns an existing absolute path into bytes made of a "VBM" header, a version byte and the
 * cleaned UTF-8 path, and turns such bytes back into the path plus a flag saying whether anything
 * is still there.
 */
#include "platform/file_bookmark.h"

#include <QDir>
#include <QFileInfo>
#include <QStringDecoder>

namespace vellomar {
namespace {

// "VBM", then the form's version, then the path as UTF-8.
const QByteArray magic("VBM");
constexpr char version = 1;

}  // namespace

std::optional<QByteArray> FileBookmark::create(const QString& absolutePath) {
    if (absolutePath.isEmpty() || !QDir::isAbsolutePath(absolutePath) || !QFileInfo::exists(absolutePath)) {
        return std::nullopt;
    }
    QByteArray bookmark = magic;
    bookmark.append(version);
    // cleanPath folds "." and ".." parts, so "/a/../b/./c" is stored as "/b/c".
    bookmark.append(QDir::cleanPath(absolutePath).toUtf8());
    return bookmark;
}

std::optional<FileBookmark::Resolved> FileBookmark::resolve(const QByteArray& bookmark) {
    // At least one path byte must follow the header and the version byte.
    if (!bookmark.startsWith(magic) || bookmark.size() <= magic.size() + 1 || bookmark.at(magic.size()) != version) {
        return std::nullopt;
    }
    // Stateless decoding that reports errors makes invalid UTF-8 rejected, not replaced.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString path = decoder.decode(bookmark.mid(magic.size() + 1));
    if (decoder.hasError() || !QDir::isAbsolutePath(path) || path.contains(QChar(0))) {
        return std::nullopt;
    }
    // A missing file still resolves, only flagged as stale, so the caller keeps the path.
    return Resolved{path, !QFileInfo::exists(path)};
}

}  // namespace vellomar
