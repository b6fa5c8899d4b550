/*
 * Posts notifications to the freedesktop notification server through asynchronous D-Bus calls. For
 * each request identifier it keeps the id the server returned, so a later request with the same
 * identifier is sent with that id and replaces the shown notification. The GetCapabilities reply
 * decides whether bodies are escaped as markup, and until it arrives they are escaped. The first
 * call to requestAuthorization or post subscribes to NotificationClosed, whose handler drops the
 * mapping of a closed notification so the next post creates a new one.
 */
#include "platform/notifications/desktop_notification_center.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace vellomar {
namespace {

const QString serverService = QStringLiteral("org.freedesktop.Notifications");
const QString serverPath = QStringLiteral("/org/freedesktop/Notifications");
const QString serverInterface = QStringLiteral("org.freedesktop.Notifications");

struct SoundHints {
    NotificationSound sound;
    uchar urgency;  // 1 normal, 2 critical
    const char* soundName;
};

constexpr SoundHints soundHints[] = {
    {NotificationSound::standard, 1, "message-new-instant"},
    {NotificationSound::critical, 2, "dialog-warning"},
};

// A sound with no entry in the table falls back to the first, standard entry.
const SoundHints& hintsFor(NotificationSound sound) {
    for (const SoundHints& hints : soundHints) {
        if (hints.sound == sound) {
            return hints;
        }
    }
    return soundHints[0];
}

// Bodies may carry text from a server; a markup-reading notification server
// must show it as text.
QString escapedMarkup(const QString& text) {
    QString escaped;
    escaped.reserve(text.size());
    // Only &, < and > are replaced, and quotes pass through: "a<b & c" becomes "a&lt;b &amp; c".
    for (const QChar character : text) {
        switch (character.unicode()) {
        case u'&':
            escaped += QLatin1String("&amp;");
            break;
        case u'<':
            escaped += QLatin1String("&lt;");
            break;
        case u'>':
            escaped += QLatin1String("&gt;");
            break;
        default:
            escaped += character;
        }
    }
    return escaped;
}

}  // namespace

DesktopNotificationCenter::DesktopNotificationCenter(QDBusConnection connection, QString iconName, QObject* parent)
    : QObject(parent), connection_(std::move(connection)), iconName_(std::move(iconName)) {}

void DesktopNotificationCenter::listen() {
    // Not when built: the subscription asks the bus, and the program's start need not wait for it.
    if (listening_) {
        return;
    }
    listening_ = true;
    connection_.connect(serverService, serverPath, serverInterface, QStringLiteral("NotificationClosed"), this,
                        SLOT(forgetClosed(uint, uint)));
}

void DesktopNotificationCenter::requestAuthorization(std::function<void(bool granted)> answer) {
    listen();
    const QDBusMessage call =
        QDBusMessage::createMethodCall(serverService, serverPath, serverInterface, QStringLiteral("GetCapabilities"));
    // The watcher is parented to this object and deleted later from its own finished handler, so
    // each pending call frees its watcher once answered.
    auto* watcher = new QDBusPendingCallWatcher(connection_.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, answer = std::move(answer)](QDBusPendingCallWatcher* finished) {
                finished->deleteLater();
                const QDBusPendingReply<QStringList> reply = *finished;
                if (reply.isError()) {
                    answer(false);
                    return;
                }
                // A server that lists no body-markup capability gets bodies unescaped from then
                // on.
                bodyMarkup_ = reply.value().contains(QStringLiteral("body-markup"));
                answer(true);
            });
}

void DesktopNotificationCenter::post(const NotificationRequest& request) {
    listen();
    const SoundHints& sound = hintsFor(request.sound);
    const QVariantMap hints{
        {QStringLiteral("urgency"), QVariant::fromValue(sound.urgency)},
        {QStringLiteral("sound-name"), QString::fromLatin1(sound.soundName)},
    };
    // value_or(true) means that before any capabilities reply, or when requestAuthorization was
    // never called, the body is escaped.
    const QString body = bodyMarkup_.value_or(true) ? escapedMarkup(request.body) : request.body;
    // Notify arguments in order: application name, id to replace (0 asks for a new notification
    // when the identifier has no mapping), icon, summary, body, no actions, hints, and expire
    // timeout -1.
    QDBusMessage call =
        QDBusMessage::createMethodCall(serverService, serverPath, serverInterface, QStringLiteral("Notify"));
    // The user info has no place on this server and nothing reads it back.
    call << applicationName << serverIds_.value(request.identifier, 0u) << iconName_ << request.title << body
         << QStringList() << hints << -1;
    auto* watcher = new QDBusPendingCallWatcher(connection_.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, identifier = request.identifier](QDBusPendingCallWatcher* finished) {
                finished->deleteLater();
                const QDBusPendingReply<uint> reply = *finished;
                // A server that refuses or is gone changes nothing for the caller.
                if (!reply.isError()) {
                    // The id is stored by identifier, overwriting any earlier one. Two posts in
                    // flight for one identifier both carry the id known when they were sent, and
                    // the last reply to arrive wins.
                    serverIds_.insert(identifier, reply.value());
                }
            });
}

void DesktopNotificationCenter::forgetClosed(uint serverId, uint /*reason*/) {
    // Removes every identifier mapped to that id. erase returns the next iterator, so the loop
    // steps forward itself only when it keeps an entry.
    for (auto entry = serverIds_.begin(); entry != serverIds_.end();) {
        entry = entry.value() == serverId ? serverIds_.erase(entry) : std::next(entry);
    }
}

}  // namespace vellomar
