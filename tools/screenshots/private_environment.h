#pragma once

#include <QTemporaryDir>

namespace vellomar {

// Points HOME, the XDG folders and the session bus away from the user's own
// settings, data and secret store, and fixes the time zone and language, so
// nothing real is read or written and the pictures come out the same on
// every machine. Call before the application object exists.
class PrivateEnvironment {
public:
    PrivateEnvironment();
    bool isValid() const { return home_.isValid(); }

private:
    QTemporaryDir home_;
};

}  // namespace vellomar
