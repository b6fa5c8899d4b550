/*
 * Turns the relay's arguments and environment into a RelayCommandLine. parse registers the options
 * through Options, lets the parser read the arguments, and returns at once for help, version or
 * the first problem, which failure wraps as an error outcome. For a run it fills the config in a
 * fixed order: listen address, storage folder, limits, public address, then the token, with the
 * helpers writing straight into the result. A token file that others can read adds a warning
 * without stopping the run.
 */
#include "relay/relay_command_line.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <optional>

namespace vellomar {
namespace {

// Handed to setApplicationDescription, so it heads the help text above the option list.
const char* const description =
    "Relay server of Vellomar. The app uploads a video here in parts; Facebook and Instagram\n"
    "then fetch it from its public address, and the app deletes it afterwards. The relay also\n"
    "receives the Meta sign-in redirects and hands their codes to the app once.\n"
    "\n"
    "The bearer token must equal the app's relay token (at least 32 characters). It comes from\n"
    "--token-file, or else from the environment variable VELLOMAR_RELAY_TOKEN.\n"
    "\n"
    "Endpoints (all but the public fetch and the sign-in callbacks need the token):\n"
    "  POST /upload/init, PUT /upload/part, POST /upload/complete, POST /upload/abort\n"
    "  GET /file/<key> (public, byte ranges)   DELETE /file/<key>\n"
    "  GET /fb/callback, /ig/callback (browser)   GET /fb/poll, /ig/poll?state=...\n"
    "\n"
    "Serve it to the internet only behind an HTTPS front end, and pass that address as\n"
    "--public-url. Stored files and quiet uploads are removed after the expiry times below.";

// The result keeps its default config; main prints only the message for an error outcome and exits
// with 2.
RelayCommandLine failure(QString message) {
    RelayCommandLine result;
    result.outcome = RelayCommandLine::Outcome::error;
    result.message = std::move(message);
    return result;
}

// "HOST:PORT", the host optionally in brackets (IPv6).
bool parseListen(const QString& text, RelayConfig& config) {
    // The last colon splits host from port, so an IPv6 host keeps its own colons: "[::1]:8787"
    // gives "[::1]", stripped to "::1", with port 8787. No colon gives -1 and a leading colon
    // gives 0; both are refused because either leaves no host.
    const qsizetype colon = text.lastIndexOf(QLatin1Char(':'));
    if (colon <= 0) {
        return false;
    }
    QString host = text.left(colon);
    if (host.startsWith(QLatin1Char('[')) && host.endsWith(QLatin1Char(']'))) {
        host = host.mid(1, host.size() - 2);
    }
    bool ok = false;
    // toInt fails on an empty or non-numeric port, and host.isEmpty catches "[]:80". Port 0
    // passes, which the config takes as any free port.
    const int port = text.mid(colon + 1).toInt(&ok);
    if (!ok || host.isEmpty() || port < 0 || port > 65535) {
        return false;
    }
    config.host = host.toStdString();
    config.port = port;
    return true;
}

// The options the relay understands, added to `parser` in the order the help lists them.
struct Options {
    // help and version are added to the parser while the members are initialised, in declaration
    // order, so they come first. The other options are only built here and added in the body, with
    // maxOpenUploads last. An option without a default reads as empty when it is not given.
    explicit Options(QCommandLineParser& parser)
        : help(parser.addHelpOption()),
          version(parser.addVersionOption()),
          listen(QStringLiteral("listen"), QStringLiteral("Address to listen on (default 127.0.0.1:8787)."),
                 QStringLiteral("HOST:PORT"), QStringLiteral("127.0.0.1:8787")),
          storage(QStringLiteral("storage"), QStringLiteral("Folder for parts and stored files (required)."),
                  QStringLiteral("DIR")),
          publicUrl(QStringLiteral("public-url"),
                    QStringLiteral("Address the platforms fetch stored files from, such as "
                                   "https://relay.example.com (default http://HOST:PORT)."),
                    QStringLiteral("URL")),
          tokenFile(QStringLiteral("token-file"),
                    QStringLiteral("File holding the bearer token (else VELLOMAR_RELAY_TOKEN)."),
                    QStringLiteral("FILE")),
          uploadExpiry(QStringLiteral("upload-expiry"),
                       QStringLiteral("Minutes an open upload may go without a part before it is "
                                      "dropped (default 60)."),
                       QStringLiteral("MINUTES"), QStringLiteral("60")),
          fileExpiry(QStringLiteral("file-expiry"),
                     QStringLiteral("Hours a stored file is kept when the app does not delete it "
                                    "(default 24)."),
                     QStringLiteral("HOURS"), QStringLiteral("24")),
          maxConnections(QStringLiteral("max-connections"),
                         QStringLiteral("Open connections at most; idle ones are closed first "
                                        "(default 1000)."),
                         QStringLiteral("COUNT"), QStringLiteral("1000")),
          maxOpenUploads(QStringLiteral("max-open-uploads"),
                         QStringLiteral("Uploads open at once; a further start is asked to come "
                                        "back later (default 64)."),
                         QStringLiteral("COUNT"), QStringLiteral("64")) {
        parser.addOptions({listen, storage, publicUrl, tokenFile, uploadExpiry, fileExpiry, maxConnections});
        parser.addOption(maxOpenUploads);
    }

    const QCommandLineOption help;
    const QCommandLineOption version;
    const QCommandLineOption listen;
    const QCommandLineOption storage;
    const QCommandLineOption publicUrl;
    const QCommandLineOption tokenFile;
    const QCommandLineOption uploadExpiry;
    const QCommandLineOption fileExpiry;
    const QCommandLineOption maxConnections;
    const QCommandLineOption maxOpenUploads;
};

// The expiry times and caps into `config`; the sentence saying what is wrong, if anything.
std::optional<QString> readLimits(const QCommandLineParser& parser, const Options& options, RelayConfig& config) {
    // Anything toInt rejects, anything below 1 and anything above its limit becomes 0, which no
    // accepted value can be, so one check covers all four. For example, --upload-expiry 20000
    // exceeds a week (10080 minutes) and fails, as does --file-expiry 0.
    const auto positive = [&](const QCommandLineOption& option, int limit) {
        bool ok = false;
        const int value = parser.value(option).toInt(&ok);
        return ok && value >= 1 && value <= limit ? value : 0;
    };
    const int uploadMinutes = positive(options.uploadExpiry, 7 * 24 * 60);
    const int fileHours = positive(options.fileExpiry, 365 * 24);
    const int connections = positive(options.maxConnections, 100000);
    const int openUploads = positive(options.maxOpenUploads, 100000);
    // config is left untouched unless all four values pass. main may still lower maxConnections to
    // fit the open-file limit.
    if (uploadMinutes == 0 || fileHours == 0 || connections == 0 || openUploads == 0) {
        return QStringLiteral(
            "--upload-expiry, --file-expiry, --max-connections and --max-open-uploads want "
            "a whole number from 1 (a week, a year, 100000 at most).");
    }
    config.maxOpenUploads = static_cast<std::size_t>(openUploads);
    config.uploadExpiry = std::chrono::minutes(uploadMinutes);
    config.fileExpiry = std::chrono::hours(fileHours);
    config.maxConnections = static_cast<std::size_t>(connections);
    return std::nullopt;
}

// The bearer token into `result`, from the token file or else the environment; the
// sentence saying what is wrong, if anything.
std::optional<QString> readToken(const QCommandLineParser& parser, const Options& options,
                                 const QProcessEnvironment& environment, RelayCommandLine& result) {
    QString token;
    // When a token file is named, it is the only source: an empty file is an error rather than a
    // fall back to the environment. Its content is trimmed, so a trailing newline does not become
    // part of the token.
    if (parser.isSet(options.tokenFile)) {
        QFile file(parser.value(options.tokenFile));
        if (!file.open(QIODevice::ReadOnly)) {
            return QStringLiteral("Cannot read the token file %1.").arg(file.fileName());
        }
        token = QString::fromUtf8(file.readAll()).trimmed();
        // A file readable by group or others only adds a warning; the token read from it is still
        // used.
        if (QFileInfo(file).permissions() & (QFile::ReadGroup | QFile::ReadOther)) {
            result.warnings.append(QStringLiteral("%1 can be read by other users; make it readable only by you "
                                                  "(chmod 600).")
                                       .arg(file.fileName()));
        }
    } else {
        token = environment.value(QStringLiteral("VELLOMAR_RELAY_TOKEN")).trimmed();
    }
    if (token.isEmpty()) {
        return QStringLiteral("No token: give --token-file FILE or set VELLOMAR_RELAY_TOKEN.");
    }
    // The minimum counts UTF-8 bytes, not characters: sixteen two-byte characters make 32 bytes
    // and pass, while 31 ASCII characters fail.
    if (static_cast<std::size_t>(token.toUtf8().size()) < RelayConfig::minimumTokenLength) {
        return QStringLiteral(
                   "The token is too short: use at least %1 characters, such as the output of "
                   "\"openssl rand -hex 32\".")
            .arg(RelayConfig::minimumTokenLength);
    }
    // Stored as UTF-8, the same bytes the length check counted.
    result.config.token = token.toStdString();
    return std::nullopt;
}

}  // namespace

RelayCommandLine RelayCommandLine::parse(const QStringList& arguments, const QProcessEnvironment& environment) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QString::fromUtf8(description));
    const Options options(parser);

    // parse rather than process: an unknown option or a missing value comes back as errorText
    // instead of the parser printing and exiting on its own.
    if (!parser.parse(arguments)) {
        return failure(parser.errorText());
    }
    // Help and version win over everything checked after them, so --help with a bad --listen still
    // prints the help.
    if (parser.isSet(options.help)) {
        RelayCommandLine result;
        result.outcome = Outcome::help;
        result.message = parser.helpText();
        return result;
    }
    if (parser.isSet(options.version)) {
        RelayCommandLine result;
        result.outcome = Outcome::version;
        result.message = QStringLiteral("vellomar-relay ") + QCoreApplication::applicationVersion();
        return result;
    }
    // Only the first stray argument is named.
    if (!parser.positionalArguments().isEmpty()) {
        return failure(QStringLiteral("Unexpected argument: %1").arg(parser.positionalArguments().first()));
    }

    RelayCommandLine result;
    result.outcome = Outcome::run;
    if (!parseListen(parser.value(options.listen), result.config)) {
        return failure(QStringLiteral("--listen wants HOST:PORT, such as 127.0.0.1:8787."));
    }
    if (parser.value(options.storage).isEmpty()) {
        return failure(QStringLiteral("--storage DIR is required."));
    }
    result.config.storage = parser.value(options.storage).toStdString();

    // The limits are checked before the public address and the token, so the token file is read
    // only after every earlier option has passed.
    if (std::optional<QString> wrong = readLimits(parser, options, result.config)) {
        return failure(std::move(*wrong));
    }

    if (parser.isSet(options.publicUrl)) {
        const QUrl url(parser.value(options.publicUrl), QUrl::StrictMode);
        if (!url.isValid() || url.host().isEmpty() ||
            (url.scheme() != QStringLiteral("https") && url.scheme() != QStringLiteral("http"))) {
            return failure(QStringLiteral("--public-url wants an http or https address."));
        }
        // The text is kept as given, not as QUrl would normalise it.
        result.config.publicUrl = parser.value(options.publicUrl).toStdString();
    }

    // A token problem discards the result, and any warning already gathered goes with it;
    // otherwise the run result carries the warnings to main.
    if (std::optional<QString> wrong = readToken(parser, options, environment, result)) {
        return failure(std::move(*wrong));
    }
    return result;
}

}  // namespace vellomar
