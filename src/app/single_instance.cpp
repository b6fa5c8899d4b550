/*
 * Decides whether this start is the first instance. claim() tries the session bus and falls back
 * to LocalInstanceLock in the runtime folder only when the bus is unusable or refuses the name. On
 * the bus, the first start owns the name and exports Activate, while a later start calls Activate
 * on the owner and reports handedOver. On both paths the first instance ends up emitting
 * activationRequested.
 */
#include "app/single_instance.h"

#include "app/local_instance_lock.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QStandardPaths>

namespace vellomar {
namespace {

const QString applicationInterface = QStringLiteral("org.freedesktop.Application");

// Both errors mean the name has no owner at this moment, so registering it again can succeed.
bool ownerIsGone(const QDBusMessage& answer) {
    return answer.errorName() == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown") ||
           answer.errorName() == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner");
}

}  // namespace

SingleInstance::SingleInstance() : SingleInstance(Places()) {}

SingleInstance::SingleInstance(Places places) : places_(std::move(places)) {}

SingleInstance::~SingleInstance() = default;

// Called over the bus by a later start; the platform data is not used.
void SingleInstance::Activate(const QVariantMap& platformData) {
    Q_UNUSED(platformData);
    Q_EMIT activationRequested();
}

// A nullopt from the bus means it could not decide, which is the only case that reaches the local
// lock.
SingleInstance::Claim SingleInstance::claim() {
    if (const std::optional<Claim> claimed = claimOnSessionBus()) {
        return *claimed;
    }
    return claimLocally();
}

std::optional<SingleInstance::Claim> SingleInstance::claimOnSessionBus() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface()) {
        return std::nullopt;
    }
    // The object first, so a caller that sees the name always finds it.
    if (!bus.registerObject(places_.objectPath, this, QDBusConnection::ExportScriptableSlots)) {
        return std::nullopt;
    }
    // A name whose owner just died is free again a moment later: try once more.
    for (int attempt = 0; attempt < 3; ++attempt) {
        // DontQueueService makes a taken name report at once instead of waiting in line for
        // ownership. If all three rounds find an owner that vanishes before answering Activate,
        // the start fails with the keeps-starting message.
        const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> registered =
            bus.interface()->registerService(places_.busName, QDBusConnectionInterface::DontQueueService,
                                             QDBusConnectionInterface::DontAllowReplacement);
        if (!registered.isValid()) {
            // The bus will not let us own a name (a confined session): the local lock does the job.
            bus.unregisterObject(places_.objectPath);
            return std::nullopt;
        }
        if (registered.value() == QDBusConnectionInterface::ServiceRegistered) {
            return Claim::first;
        }
        QDBusMessage call = QDBusMessage::createMethodCall(places_.busName, places_.objectPath, applicationInterface,
                                                           QStringLiteral("Activate"));
        call << QVariantMap();
        // Blocks for at most patience, counted in milliseconds, for the owner's reply.
        const QDBusMessage answer = bus.call(call, QDBus::Block, static_cast<int>(places_.patience.count()));
        if (answer.type() == QDBusMessage::ReplyMessage) {
            // This process hands over and ends, so it takes its object off the bus again.
            bus.unregisterObject(places_.objectPath);
            return Claim::handedOver;
        }
        if (!ownerIsGone(answer)) {
            problem_ =
                QStringLiteral("Another Vellomar is running but did not answer (%1).").arg(answer.errorMessage());
            return Claim::failed;
        }
    }
    problem_ = QStringLiteral("Another Vellomar keeps starting and stopping; try again.");
    return Claim::failed;
}

SingleInstance::Claim SingleInstance::claimLocally() {
    // An empty runtimeFolder in Places means the standard runtime location.
    const QString folder = places_.runtimeFolder.isEmpty()
                               ? QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation)
                               : places_.runtimeFolder;
    local_ = std::make_unique<LocalInstanceLock>(folder);
    connect(local_.get(), &LocalInstanceLock::activationRequested, this, &SingleInstance::activationRequested);
    switch (local_->take()) {
    case LocalInstanceLock::Result::first:
        return Claim::first;
    case LocalInstanceLock::Result::failed:
        // Better one start without the guard than none at all.
        problem_ = local_->failure() + QStringLiteral(" A second start will not be noticed.");
        return Claim::first;
    case LocalInstanceLock::Result::taken:
        break;
    }
    // The lock is taken, so the holder is asked to show its window. If it cannot be reached, the
    // lock's message becomes problem_.
    if (local_->askHolderToActivate(places_.patience)) {
        return Claim::handedOver;
    }
    problem_ = local_->failure();
    return Claim::failed;
}

}  // namespace vellomar
