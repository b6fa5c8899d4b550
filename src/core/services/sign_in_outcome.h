#pragma once

#include <QString>

namespace vellomar {

// What became of the latest browser sign-in a backend started, so a caller can
// tell its own sign-in's end from credentials that were stored before it.
struct SignInOutcome {
    enum class State {
        none,     // no sign-in started, or the last one was cancelled or replaced without ending
        waiting,  // started and not ended yet
        stored,   // ended and stored what it received
        failed,   // ended with `error`
    };

    State state = State::none;
    // The sentence for the user when failed; never holds a credential.
    QString error;

    bool operator==(const SignInOutcome&) const = default;

    static SignInOutcome waitingOne() { return {State::waiting, QString()}; }
    static SignInOutcome storedOne() { return {State::stored, QString()}; }
    static SignInOutcome failedWith(const QString& error) { return {State::failed, error}; }
};

}  // namespace vellomar
