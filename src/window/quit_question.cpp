/*
 * Finds the platforms still uploading and words the warning shown before quitting.
 * runningPlatforms calls the supplied progress function once per platform, in allPlatforms order.
 * explanation joins the display names of the platforms it is given.
 */
#include "window/quit_question.h"

#include <QStringList>

namespace vellomar::QuitQuestion {

QList<Platform> runningPlatforms(const std::function<UploadProgress(Platform)>& progressOf) {
    QList<Platform> running;
    for (const Platform platform : allPlatforms()) {
        if (progressOf(platform).isUploading()) {
            running.append(platform);
        }
    }
    return running;
}

QString explanation(const QList<Platform>& running) {
    QStringList names;
    for (const Platform platform : running) {
        names.append(displayName(platform));
    }
    const QString last = names.isEmpty() ? QString() : names.takeLast();
    // Three names give "A, B and C"; when only one name remains after takeLast, it stands alone.
    const QString listed = names.isEmpty() ? last : names.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last;
    // Only a count of exactly one takes the singular sentence; every other count takes the plural.
    return running.size() == 1 ? listed + QStringLiteral(" is still uploading. Quitting now cancels this upload.")
                               : listed + QStringLiteral(" are still uploading. Quitting now cancels these uploads.");
}

}  // namespace vellomar::QuitQuestion
