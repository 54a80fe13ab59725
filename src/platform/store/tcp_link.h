// The link to a `gumo-storehub` over TCP (standalone Asio on a thread of the link's own). It
// connects to "host:port", sends the hello first on each connection, and after a failed or lost
// connection tries again every second until it is destroyed.
#pragma once
#include <memory>
#include <string>

#include "src/platform/store/link.h"

namespace gumo::store {

// Splits "host:port"; false when the port is not 1..65535 or the host is empty.
bool SplitHostPort(const std::string& text, std::string* host, uint16_t* port);

std::unique_ptr<Link> MakeTcpLink(const std::string& hostPort);

}  // namespace gumo::store
