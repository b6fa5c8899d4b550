/*
 * Opens a TCP listener on loopback. The zeroed address leaves the port at 0, so the kernel picks
 * one when binding, and getsockname reads it back in network order.
 */
#pragma once

#include "platform/file_descriptor.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdint>

namespace vellomar::testing {

// A listening socket on 127.0.0.1 at a port the system picks; `port` receives it.
inline FileDescriptor listenOnLoopback(int backlog, int& port) {
    FileDescriptor listener(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener.get(), reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(listener.get(), reinterpret_cast<sockaddr*>(&address), &length);
    port = ntohs(address.sin_port);
    ::listen(listener.get(), backlog);
    return listener;
}

}  // namespace vellomar::testing
