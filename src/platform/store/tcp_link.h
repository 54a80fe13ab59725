// The link to a `gumo-storehub` over TCP (standalone Asio on a thread of the link's own). It
// connects to "host:port", sends the hello first on each connection, and after a failed or lost
// connection tries again every second until it is destroyed.
//
// With a CA file the link speaks TLS only: the hub's certificate must chain to that CA and name
// the host (or IP address) the link connects to; a hub that fails either is never talked to and
// the link keeps trying. A CA file that cannot be read leaves the link offline, never plain.
#pragma once
#include <memory>
#include <string>

#include "src/platform/store/link.h"

namespace gumo::store {

// Splits "host:port"; false when the port is not 1..65535 or the host is empty.
bool SplitHostPort(const std::string& text, std::string* host, uint16_t* port);

// caFile: PEM file of the certificate authority the hub's certificate must chain to (empty:
// plain TCP).
std::unique_ptr<Link> MakeTcpLink(const std::string& hostPort, const std::string& caFile = "");

}  // namespace gumo::store
