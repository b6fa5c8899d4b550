#include <QCoreApplication>
#include <QApplication>
#include <QStandardPaths>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>

// One main for every test program: a widgets application on the offscreen
// platform, so timers, signals and widgets work without a display.
int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Settings and data land under ~/.qttest, so a test that forgets to pass
    // its own folder never writes into the developer's real ones.
    QStandardPaths::setTestModeEnabled(true);
    ::testing::InitGoogleMock(&argc, argv);
    QApplication application(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("VellomarTests"));
    QCoreApplication::setApplicationName(QStringLiteral("VellomarTests"));
    return RUN_ALL_TESTS();
}
