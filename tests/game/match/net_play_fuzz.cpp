// Feeds arbitrary game packets from arbitrary members to the net play of a four-player room match
// (people in slots 0-2, slot 0 here, a CPU in slot 3 run here), stepping it between packets and
// taking what arrived.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "src/game/match/game_setting.h"
#include "src/game/match/manager.h"
#include "src/game/match/match_setup.h"
#include "src/game/match/net_play.h"

namespace {

// Accepts packets of up to 320 bytes and drops them. It ignores the receive handler, so input
// reaches net play just through the direct OnReceive calls below. Member 1 is the owner, which
// lets owner-only packets arrive from another machine.
class Link : public Gumo::NetLink {
public:
    uint32_t GetMemberCount() const override { return 3; }
    uint32_t GetOwnIndex() const override { return 0; }
    uint32_t GetOwnerIndex() const override { return 1; }
    bool SendToMember(uint32_t, const uint8_t*, uint32_t n) override { return n <= 320; }
    bool SendToAll(const uint8_t*, uint32_t n) override { return n <= 320; }
    bool SendUnreliableToMember(uint32_t, const uint8_t*, uint32_t n) override { return n <= 320; }
    void SetReceiveHandler(Handler, void*) override {}
    void SuspendQueue() override {}
    void ResumeQueue() override {}
    bool IsQueueSuspended() const override { return false; }
    void HandleConnectionLost() override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The fuzzer calls this function many times in one process; the setting store is prepared once
    // and shared by all inputs.
    static bool once = [] {
        Gumo::InitGameSettingStore();
        Gumo::SetupOnlineMatch(Gumo::kPlayRoom, 4, 0);
        Gumo::PlayerSettingRecord r = *Gumo::GetPlayerSetting(3);
        r.flags = static_cast<uint16_t>(r.flags | (4 << Gumo::kFlagCpuShift));
        Gumo::SetPlayerSetting(3, r);
        return true;
    }();
    (void)once;
    Link link;
    Gumo::Manager manager(1, 4);
    // Declared last so that it is destroyed first, while the link and manager it points to still
    // exist.
    Gumo::NetPlay net(0, &link, &manager);
    size_t at = 0;
    while (at + 2 <= size) {
        // Members 3 and 4 lie beyond the link's count of three, so unknown senders are tried too.
        const uint32_t member = data[at] % 5;
        // The top bit of the first byte adds 256, so lengths reach 511 and pass the 320-byte
        // limit.
        const uint32_t n = data[at + 1] + ((data[at] & 0x80) != 0 ? 256u : 0u);
        at += 2;
        // A packet is cut to the bytes left; the loop condition keeps at within size, so the
        // subtraction cannot wrap.
        const uint32_t len = static_cast<uint32_t>(n <= size - at ? n : size - at);
        net.OnReceive(member, data + at, len);
        at += len;
        net.Execute();
        for (uint32_t p = 0; p < 4; ++p) {
            uint8_t op;
            uint32_t value;
            uint8_t flag, owner;
            net.ReceiveOperation(p, &op);
            net.StepPlayerExchange(p);
            net.TakeHandicapChoice(p, &value);
            net.TakePauseState(&value, &flag, &owner);
        }
        net.TakeAgreedChoice();
        net.TakeAgreedFrame();
        net.RunBarrier();
    }
    return 0;
}
