#pragma once

#include <QObject>
#include <QString>
#include <QVariantMap>

#include <chrono>
#include <memory>
#include <optional>

namespace vellomar {

class LocalInstanceLock;

// One Vellomar per user: two would share the same databases, preferences and
// keyring items. The first process owns a well-known name on the session bus
// and answers org.freedesktop.Application.Activate on it; where no session bus
// answers, a lock and a socket in the user's runtime folder stand in. A later
// start asks the first to bring its main window forward and ends. A crashed
// process leaves nothing behind that blocks a start: the bus frees its name,
// the kernel its lock.
class SingleInstance : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Application")
public:
    enum class Claim { first, handedOver, failed };

    struct Places {
        QString busName = QStringLiteral("me.vellomar.Vellomar");
        QString objectPath = QStringLiteral("/me/vellomar/Vellomar");
        // Empty: the user's runtime folder.
        QString runtimeFolder;
        // How long a later start waits for the first one to answer.
        std::chrono::milliseconds patience{10000};
    };

    SingleInstance();
    explicit SingleInstance(Places places);
    ~SingleInstance() override;

    // Once, after the application object and before any window. Blocks while
    // it waits for the first process's answer.
    Claim claim();
    // Why the claim failed, or why this first process cannot keep a second
    // one out; empty when all is well.
    const QString& problem() const { return problem_; }

public Q_SLOTS:
    // Called over the bus by a later start.
    Q_SCRIPTABLE void Activate(const QVariantMap& platformData);

Q_SIGNALS:
    // A later start asked for the main window.
    void activationRequested();

private:
    std::optional<Claim> claimOnSessionBus();
    Claim claimLocally();

    Places places_;
    std::unique_ptr<LocalInstanceLock> local_;
    QString problem_;
};

}  // namespace vellomar
