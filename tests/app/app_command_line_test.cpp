#include "ui/panels/whats_new_content.h"

#include <QProcess>

#include <gtest/gtest.h>

using namespace vellomar;

// The real program, with no display to connect to: what these options answer
// comes before the application object, which would abort without one.
TEST(AppCommandLine, HelpVersionAndMistakesNeedNoDisplay) {
    const QString version = QStringLiteral("Vellomar ") + WhatsNewContent::versions().first().version + u'\n';
    const struct {
        QStringList arguments;
        int status;
        QString out;  // the start of standard output
        QString err;
    } cases[] = {
        {{"--help"}, 0, "Usage: vellomar [options]\n", ""},
        {{"--version"}, 0, version, ""},
        {{"-v"}, 0, version, ""},
        // The toolkit's own options are not ours to refuse.
        {{"-platform", "offscreen", "-style", "fusion", "--version"}, 0, version, ""},
        {{"--bogus"}, 2, "", "vellomar: Unknown option 'bogus'. Try 'vellomar --help'.\n"},
        {{"clip.mp4"}, 2, "", "vellomar: Unexpected argument 'clip.mp4'. Try 'vellomar --help'.\n"},
    };
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        environment.remove(QString::fromLatin1(name));
    }
    for (const auto& c : cases) {
        const std::string shown = c.arguments.join(u' ').toStdString();
        QProcess program;
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(VELLOMAR_EXECUTABLE), c.arguments);
        ASSERT_TRUE(program.waitForFinished(30000)) << shown;
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << shown;
        EXPECT_EQ(program.exitCode(), c.status) << shown;
        const QString out = QString::fromLocal8Bit(program.readAllStandardOutput());
        EXPECT_TRUE(c.out.isEmpty() ? out.isEmpty() : out.startsWith(c.out)) << shown << ": " << out.toStdString();
        EXPECT_EQ(QString::fromLocal8Bit(program.readAllStandardError()), c.err) << shown;
    }
}
