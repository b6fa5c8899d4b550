#pragma once

#include "bench_measure.h"
#include "bench_server.h"
#include "core/relay/relay_uploader.h"

#include <QString>

#include <cstdint>
#include <string>
#include <vector>

// The Facebook and Instagram runs' Graph API stand-in and the curl reference
// of their transfer to the relay.
namespace vellomar::bench::meta_reference {

// Accepts every step at once: Page 111's reels, Instagram account 178's media.
ServedReply graphAnswer(const ServedRequest& request, const std::string& base);

// Before the clock: the relay's 5 MiB parts of `video`, cut from a private copy into `folder`.
std::vector<QString> prepareParts(const QString& video, const QString& folder);

// The same private copy, kept until the parts are sent as the run keeps its
// own, then one curl process sending the prepared parts over one connection,
// between the relay's opening and closing calls and the file's deletion, as the
// run deletes it (made through our client: they need the answers' ids). Its
// files go to `folder`.
Measure curlParts(const RelayUploader& relay, const QString& video, const std::vector<QString>& parts,
                  const QString& folder);

}  // namespace vellomar::bench::meta_reference
