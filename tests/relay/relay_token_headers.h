#pragma once

#include "running_relay.h"

#include <httplib.h>

#include <string>

namespace vellomar::testing {

// The test relay's token, as a raw request's header line and as a client's headers.
inline const std::string bearer = std::string("Authorization: Bearer ") + RunningRelay::token + "\r\n";
inline const httplib::Headers withToken{{"Authorization", std::string("Bearer ") + RunningRelay::token}};

}  // namespace vellomar::testing
