// Feeds arbitrary channel packets, from peers claiming arbitrary channels, to the packet channel
// buffer of a four-player match (this peer produces channels 0 and 3), reading, appending and
// sending between them: nothing is read beyond what arrived, no packet it sends breaks the format,
// and nothing is written past its rings.
#include <cstddef>
#include <cstdint>

#include "src/game/online/packet_channel.h"

namespace {

class Sink : public Gumo::Online::PacketMediator {
public:
    bool Send(uint32_t, uint32_t, const uint8_t* packet, uint32_t size) override {
        if (size < 12 || size % 4 != 0 || size > 252 || packet[8] > 239) __builtin_trap();
        return true;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Sink sink;
    Gumo::Online::PacketChannelBuffer b;
    Gumo::Online::PacketChannelConfig c;
    c.channelCount = 4;
    c.localMask = 0b1001;
    if (!b.Init(c, &sink)) __builtin_trap();
    size_t at = 0;
    while (at + 2 <= size) {
        const uint32_t mask = data[at];
        const uint32_t n = data[at + 1];
        at += 2;
        const uint32_t len = static_cast<uint32_t>(n <= size - at ? n : size - at);
        b.Receive(data + at, len, mask);
        at += len;
        uint8_t v = static_cast<uint8_t>(at);
        b.Append(0, &v);
        b.Update();
        for (uint32_t ch = 0; ch < 4; ++ch) {
            if (b.ReadCount(ch) > b.Written(ch)) __builtin_trap();
            uint8_t out;
            if (ch == 1 || ch == 2) b.Read(ch, &out);
        }
        if ((at & 63) == 0) b.Reset();
    }
    return 0;
}
