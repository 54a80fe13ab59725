// Shared set-up of the online screens' tests: the set-up screens' fixture (menu sequence, scripted
// input, generated assets) with the online screens registered over a fake online link that is
// stepped after every frame, and a bare popup owner screen for the popups' tests.
#pragma once
#include <gtest/gtest.h>

#include <vector>

#include "menus/online/online_link.h"
#include "menus/online/online_screens.h"
#include "tests/menus/online/fake_link.h"
#include "tests/menus/setup/setup_fixture.h"

namespace gumo::menu::testing {

// A popup owner that records what its popups answered.
class ProbeScreen final : public CommonPopupOwnerMenuTask {
public:
    explicit ProbeScreen(MainMenuSeq* seq) : CommonPopupOwnerMenuTask(seq) {}
    void OnPopupResult(int32_t, uint32_t result) override { results.push_back(result); }
    void OnPopupClosed(int32_t, uint32_t result) override {
        closedResults.push_back(result);
        ++closedCount;
    }
    std::vector<uint32_t> results, closedResults;
    int closedCount = 0;
};

class OnlineFixture : public SetupFixture {
protected:
    void SetUp() override {
        SetupFixture::SetUp();
        SetOnlineMenuLink(&link);
        online::RegisterOnlineScreens();
        afterStep = [this] { link.Tick(); };
    }
    void TearDown() override {
        SetOnlineMenuLink(nullptr);
        for (uint32_t id : {kScreenInternetMenu, kScreenLeague, kScreenInternetMatching, kScreenLeagueStandby,
                            kScreenRateRanking})
            RegisterMenuScreen(id, nullptr);
        SetupFixture::TearDown();
    }
    // The probe as menu screen 12, running and idle.
    ProbeScreen* MakeProbe() {
        RegisterMenuScreen(kScreenInternetMenu, [](MainMenuSeq* seq, MessageManager*, MessageManager*) -> MainMenuBaseTask* {
            return new ProbeScreen(seq);
        });
        SceneSwitcher::Start(kSceneNetworkTop);
        StepUntil([] { return Screen() != nullptr && Screen()->IsIdle(); });
        return dynamic_cast<ProbeScreen*>(Screen());
    }
    // The running scene's root task when it is an out-of-menu screen (the error scene).
    OutgameTask* Root() {
        auto* root = dynamic_cast<OutgameTask*>(SceneSwitcher::GetRootTask());
        if (root != nullptr && &root->Input() != &in) root->SetInput(&in);
        return root;
    }

    FakeOnlineLink link;
};

}  // namespace gumo::menu::testing
