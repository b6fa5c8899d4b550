#include <QCoreApplication>
#include <QApplication>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>

// One main for every test program: a widgets application on the offscreen
// platform, so timers, signals and widgets work without a display.
int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleMock(&argc, argv);
    QApplication application(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("VellomarTests"));
    QCoreApplication::setApplicationName(QStringLiteral("VellomarTests"));
    return RUN_ALL_TESTS();
}
