#pragma once

#include <QString>
#include <QStringList>

namespace vellomar {

// What the program's command line asks for. Read before the application object
// exists, so --help, --version and a mistyped option need no display.
struct AppCommandLine {
    enum class Outcome { run, help, version, error };

    Outcome outcome = Outcome::error;
    // The help text, "Vellomar <version>", or one line saying what is wrong.
    QString message;

    // `arguments` as the process got them, the program first. The toolkit's
    // own options (-platform, -style, -session, …) pass through to it.
    static AppCommandLine parse(const QStringList& arguments, const QString& version);
};

}  // namespace vellomar
