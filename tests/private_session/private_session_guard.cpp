#include <QByteArray>
#include <QtGlobal>

#include <gtest/gtest.h>

namespace {

// These tests write to the Secret Service and own bus names: they run only on
// the private bus that run_in_private_session.sh starts, never on a user's own.
class PrivateSessionGuard : public ::testing::Environment {
public:
    void SetUp() override {
        const QByteArray bus = qgetenv("DBUS_SESSION_BUS_ADDRESS");
        ASSERT_FALSE(bus.isEmpty()) << "no session bus";
        ASSERT_EQ(bus, qgetenv("VELLOMAR_PRIVATE_SESSION_BUS"))
            << "not on a private session bus: run through run_in_private_session.sh";
    }
};

const auto* const guard = ::testing::AddGlobalTestEnvironment(new PrivateSessionGuard);

}  // namespace
