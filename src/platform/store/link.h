// A client's connection to a hub: the offline client has none, tests use the in-process hub's
// link, the game the TCP link. Frames are whole (length prefix included) when sent; received
// frame bodies start at the type byte.
//
// Rules: Send and Poll are called from the client's thread only; a link may do its I/O on a
// thread of its own. Events come out of Poll in the order they happened: kUp when a connection
// is made (the hello frame given to Start has already gone out on it), the frames it brought,
// kDown when it is lost (frames sent while down are dropped). After kDown the link connects
// again by itself.
#pragma once
#include <cstdint>
#include <vector>

namespace gumo::store {

class Link {
 public:
  struct Event {
    enum Kind { kUp, kDown, kFrame } kind;
    std::vector<uint8_t> body;
  };
  virtual ~Link() = default;
  // Starts connecting; hello is sent first on every connection.
  virtual void Start(std::vector<uint8_t> hello) = 0;
  virtual void Send(std::vector<uint8_t> frame) = 0;
  virtual void Poll(std::vector<Event>* out) = 0;
  // Drops the current connection (a malformed frame, or a test).
  virtual void Drop() = 0;
};

}  // namespace gumo::store
