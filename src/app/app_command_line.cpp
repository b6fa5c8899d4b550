/*
 * Decides, before any application object exists, whether the process should run, print help, print
 * its version or stop with an error. parse() registers help and version, plus each toolkit option
 * as a hidden option, so a toolkit switch is accepted rather than reported as unknown, and its
 * value is consumed with it. The checks run in a fixed order: a parse failure, then help, then
 * version, then a leftover positional argument; only a line that passes all of them yields run.
 */
#include "app/app_command_line.h"

#include <QCommandLineParser>
#include <QFileInfo>

namespace vellomar {
namespace {

// takesValue says whether the next word belongs to the option, as with "-style fusion"; "-reverse"
// takes none.
struct ToolkitOption {
    const char* name;
    bool takesValue;
};

// The options Qt's application objects read for themselves; they are not ours to refuse.
constexpr ToolkitOption toolkitOptions[] = {
    {"platform", true},      {"platformpluginpath", true},
    {"platformtheme", true}, {"plugin", true},
    {"qmljsdebugger", true}, {"qwindowgeometry", true},
    {"qwindowicon", true},   {"qwindowtitle", true},
    {"reverse", false},      {"session", true},
    {"display", true},       {"geometry", true},
    {"style", true},         {"stylesheet", true},
    {"widgetcount", false},  {"nograb", false},
    {"dograb", false},
};

// Run is the only outcome built with an empty message.
AppCommandLine answer(AppCommandLine::Outcome kind, QString message) {
    AppCommandLine result;
    result.outcome = kind;
    result.message = std::move(message);
    return result;
}

}  // namespace

AppCommandLine AppCommandLine::parse(const QStringList& arguments, const QString& version) {
    // An empty list falls back to a fixed name; otherwise only the file name is kept, so
    // "/usr/bin/vellomar" gives "vellomar".
    const QString program = arguments.isEmpty() ? QStringLiteral("vellomar") : QFileInfo(arguments.first()).fileName();
    QCommandLineParser parser;
    // Qt's own options come with one dash: "-style fusion".
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(
        QStringLiteral("Publishes one video to YouTube, LinkedIn, Instagram and Facebook at once.\n"
                       "A second start brings the running Vellomar's window forward."));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Shows this help and exits."));
    const QCommandLineOption versionOption({QStringLiteral("v"), QStringLiteral("version")},
                                           QStringLiteral("Shows the version and exits."));
    parser.addOptions({help, versionOption});
    // A value name makes the parser take the option's argument with it instead of leaving it as a
    // positional argument.
    for (const ToolkitOption& toolkit : toolkitOptions) {
        QCommandLineOption option(QString::fromLatin1(toolkit.name), QString(),
                                  toolkit.takesValue ? QStringLiteral("value") : QString());
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }

    // Added to every error; for "vellomar" it reads " Try 'vellomar --help'.".
    const QString tryHelp = QStringLiteral(" Try '%1 --help'.").arg(program);
    if (!parser.parse(arguments)) {
        return answer(Outcome::error, parser.errorText() + tryHelp);
    }
    // Help is checked before version, so a line with both prints help.
    if (parser.isSet(help)) {
        // Parsed without an application object, the usage line lacks the program's name.
        QString text = parser.helpText();
        // Replaces everything before the first newline, the usage line, with one that names the
        // program.
        text.replace(0, text.indexOf(QLatin1Char('\n')), QStringLiteral("Usage: %1 [options]").arg(program));
        return answer(Outcome::help, text);
    }
    if (parser.isSet(versionOption)) {
        return answer(Outcome::version, QStringLiteral("Vellomar ") + version);
    }
    // Any positional argument is refused, and only the first one is named in the message.
    if (!parser.positionalArguments().isEmpty()) {
        return answer(Outcome::error,
                      QStringLiteral("Unexpected argument '%1'.").arg(parser.positionalArguments().first()) + tryHelp);
    }
    return answer(Outcome::run, QString());
}

}  // namespace vellomar
