// Two to four game instances meeting through one in-process store hub: each peer has its own store
// client, store wrapper, matching module (and, when a test asks, a network manager whose session
// owns the module). Frame() runs one frame of the hub and of every peer.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "network/matching_inet.h"
#include "network/network_manager.h"
#include "network/network_result.h"
#include "network/steam_wrapper.h"
#include "src/game/match/game_setting.h"
#include "src/platform/store/inprocess_hub.h"
#include "src/system/save/save_file.h"

namespace gumo::net::testing {

struct Peer {
    std::string name;
    std::unique_ptr<store::Client> client;
    std::unique_ptr<SteamWrapper> wrapper;
    // Either a module of its own (with its own error stack) or the module of a session.
    std::unique_ptr<NetworkResult> errors;
    std::unique_ptr<MatchingInet_Win> ownModule;
    std::unique_ptr<NetworkManager> manager;
    std::vector<std::string> events;  // member callback: "joined 1", "left 2", "info 0"

    MatchingInet_Win& m() const {
        return ownModule ? *ownModule : static_cast<MatchingInet_Win&>(*manager->GetMatching());
    }
    NetworkResult& stack() const { return ownModule ? *errors : *manager->GetErrorStack(); }
    static void OnMember(void* context, uint32_t event, uint32_t index, const Gumo::Online::MemberInfo*) {
        static const char* names[] = {"joined", "left", "?", "info"};
        static_cast<Peer*>(context)->events.push_back(std::string(names[event & 3]) + " " + std::to_string(index));
    }
};

class MatchingFixture : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/gumo_matching_XXXXXX";
        dir_ = std::string(mkdtemp(tmpl)) + "/";
        Gumo::SetGameSettingServices({});
        Gumo::InitGameSettingStore();
        Gumo::ResetGameSaveRecord(Gumo::GetGameSaveRecord());
        Gumo::ResetNetworkSaveRecord(Gumo::GetNetworkSaveRecord());
        hub_ = std::make_unique<store::InProcessHub>(faults_);
    }
    void TearDown() override {
        SetSteamWrapper(nullptr);
        peers_.clear();
        hub_.reset();
        std::filesystem::remove_all(dir_);
    }
    // A peer with a matching module of its own (no session) or, with session, a network manager
    // started in internet mode whose modules work on the peer's wrapper.
    Peer& AddPeer(const std::string& name, bool session = false) {
        auto p = std::make_unique<Peer>();
        p->name = name;
        store::ClientConfig c;
        c.profile = name;
        c.persona = name;
        c.country = "JP";
        p->client = hub_->NewClient(c);
        p->wrapper = std::make_unique<SteamWrapper>(p->client.get(), dir_);
        p->wrapper->Init();
        if (session) {
            p->manager = std::make_unique<NetworkManager>(std::make_unique<NetworkModuleFactory>(p->wrapper.get()));
            p->manager->Start(NetworkManager::Mode::Internet);
        } else {
            p->errors = std::make_unique<NetworkResult>(0, 1);
            p->ownModule = std::make_unique<MatchingInet_Win>(p->wrapper.get());
            p->ownModule->SetErrorStack(p->errors.get());
        }
        p->m().SetSecondCallback(&Peer::OnMember, p.get());
        peers_.push_back(std::move(p));
        Peer& peer = *peers_.back();
        EXPECT_TRUE(Until([&] { return peer.wrapper->IsOnline() && peer.wrapper->RetryCount() == 0; }));
        if (session) { EXPECT_TRUE(Until([&] { return peer.manager->GetState() == NetworkManager::State::Running; })); }
        return peer;
    }
    void Frame() {
        hub_->Advance();
        for (auto& p : peers_) {
            p->client->RunCallbacks();
            p->wrapper->Update();
            if (p->manager) {
                p->manager->Update();
            } else if (p->ownModule) {
                p->ownModule->Update();
            }
        }
    }
    bool Until(const std::function<bool()>& done, int frames = 300) {
        for (int i = 0; i < frames; ++i) {
            if (done()) return true;
            Frame();
        }
        return done();
    }
    bool Idle(Peer& p) {
        return Until([&] { return !p.m().IsBusy(); });
    }
    // The owner lets guest into its lobby (a private room or a league lobby admits only the
    // invited, or whom a search showed it to); the hub has the invitation once this returns.
    void Invite(Peer& owner, Peer& guest) {
        ASSERT_TRUE(owner.m().InviteToLobby(guest.client->GetSteamID()));
        for (int i = 0; i < 3; ++i) Frame();
    }
    // A room lobby made by the first peer and joined by the others, in order.
    void MakeRoom(uint8_t limit, uint8_t ruleType = 0, uint8_t tag = 0) {
        Gumo::Online::RoomInfo room{};
        Gumo::Online::InitRoomRule(&room, ruleType, limit);
        room.roomTag = tag;
        ASSERT_TRUE(peers_[0]->m().CreateLobby(room, 0));
        ASSERT_TRUE(Idle(*peers_[0]));
        ASSERT_TRUE(peers_[0]->m().IsSucceeded());
        for (size_t i = 1; i < peers_.size(); ++i) {
            ASSERT_TRUE(peers_[i]->m().JoinLobby(peers_[0]->m().GetLobbyId()));
            ASSERT_TRUE(Idle(*peers_[i]));
            ASSERT_TRUE(peers_[i]->m().IsSucceeded()) << peers_[i]->name;
        }
        // Every table holds everybody.
        ASSERT_TRUE(Until([&] {
            for (auto& p : peers_)
                if (p->m().tableSize() != peers_.size()) return false;
            return true;
        }));
    }
    std::vector<uint64_t> Table(const Peer& p) const {
        std::vector<uint64_t> ids;
        for (uint32_t i = 0; i < p.m().tableSize(); ++i) ids.push_back(p.m().member(i).id);
        return ids;
    }

    store::InProcessFaults faults_;
    std::string dir_;
    std::unique_ptr<store::InProcessHub> hub_;
    std::vector<std::unique_ptr<Peer>> peers_;
};

}  // namespace gumo::net::testing
