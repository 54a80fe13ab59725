// Feeds arbitrary queue messages (handshake, frames, all-equal and unchanged frames) from
// arbitrary members to a running lock-step message queue of four members, stepping it between
// messages and reading its entries.
#include <cstddef>
#include <cstdint>

#include "network/matching.h"
#include "network/message_queue.h"

namespace {

using namespace gumo::net;

class FuzzMatching : public BaseMatching {
public:
    bool IsBusy() const override { return false; }
    bool IsSucceeded() const override { return true; }
    void Start() override {}
    void Terminate() override {}
    uint32_t GetOwnIndex() const override { return 0; }
    uint32_t GetMemberCount() const override { return 4; }
    void LeaveLobby(uint8_t) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzMatching m;
    m.StartQueue(0, 0);
    m.queue()->Update();  // initialise
    size_t at = 0;
    while (at + 4 <= size) {
        const uint32_t member = data[at] % 5;
        const uint16_t type = static_cast<uint16_t>(1 + data[at + 1] % 5);
        const uint16_t length = static_cast<uint16_t>(data[at + 2] | ((data[at + 3] & 1) << 8));
        at += 4;
        const uint16_t n = static_cast<uint16_t>(length <= size - at ? length : size - at);
        m.queue()->Receive(member, type, data + at, n);
        at += n;
        m.queue()->Update();
        for (uint32_t k = 0; k < 5; ++k) {
            if (uint8_t* e = m.GetMemberEntry(k)) e[0] ^= 1;
            if (uint8_t* e = m.GetMemberEntryAt(k, m.GetLocalFrame())) e[1] ^= 1;
        }
        if (uint8_t* e = m.GetLocalEntry()) e[63] = static_cast<uint8_t>(at);
        m.Barrier(16);
        m.SyncCommand(3);
    }
    return 0;
}
