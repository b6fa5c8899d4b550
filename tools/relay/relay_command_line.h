#pragma once

#include "relay/relay_config.h"

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace vellomar {

// What the relay's command line (and its environment) asks for.
struct RelayCommandLine {
    enum class Outcome { run, help, version, error };

    Outcome outcome = Outcome::error;
    RelayConfig config;
    // The help text, "vellomar-relay <version>", or the sentence saying what is wrong.
    QString message;
    QStringList warnings;

    static RelayCommandLine parse(const QStringList& arguments, const QProcessEnvironment& environment);
};

}  // namespace vellomar
