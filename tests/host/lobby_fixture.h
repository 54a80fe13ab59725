// Game instances for the host's lobby links: two to four peers with network sessions meet in a
// room of the in-process store hub and start the lobby's lock-step queue; each instance keeps its
// own game-setting store (Machines: a task that runs just before the instance's screen swaps it in).
#pragma once
#include <functional>
#include <string>

#include "src/game/match/match_setup.h"
#include "tests/menus/charaselect/chara_fixture.h"
#include "tests/network/matching_fixture.h"

namespace gumo::host::testing {

class LobbyFixture : public net::testing::MatchingFixture {
protected:
    // count peers in one room with the queue running; the store of instance i is set up for an
    // online match of the play kind with count people, its local slot its member index.
    void Meet(int count, uint32_t playKind) {
        for (int i = 0; i < count; ++i) AddPeer("p" + std::to_string(i), true);
        MakeRoom(static_cast<uint8_t>(count));
        for (auto& p : peers_) p->m().StartQueue(0, 0);
        ASSERT_TRUE(Until([&] {
            for (auto& p : peers_)
                if (!p->m().IsQueueStarted()) return false;
            return true;
        }));
        machines_.Resize(count);
        for (int i = 0; i < count; ++i) {
            Gumo::SetupOnlineMatch(playKind, static_cast<uint8_t>(count), static_cast<uint8_t>(Slot(i)));
            machines_.Keep(i);
        }
    }
    // The getter a link of the instance asks for its network manager.
    std::function<net::NetworkManager*()> ManagerOf(int peer) const {
        net::testing::Peer* p = peers_[static_cast<size_t>(peer)].get();
        return [p] { return p->manager.get(); };
    }
    int Slot(int peer) const { return static_cast<int>(peers_[static_cast<size_t>(peer)]->m().GetOwnIndex()); }

    menu::testing::Machines machines_;
};

}  // namespace gumo::host::testing
