// The fever player's delayed additions and fever tables, the fever mode's players, and whole
// fever matches played headless.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "src/game/match/feedback.h"
#include "src/game/match/game_setting.h"
#include "src/game/match/manager.h"
#include "src/game/match/match_setup.h"
#include "src/game/rules/fever/fever_mode.h"
#include "src/game/rules/fever/fever_player.h"
#include "src/game/rules/player/fire.h"
#include "src/system/core/task.h"
#include "tools/matchsim/matchsim.h"

namespace {

using namespace Gumo;
using Player::FeverPlayer;

class FeverPlayers : public ::testing::Test {
protected:
    void SetUp() override {
        SetMatchAudio(nullptr);
        ResetMatchFeedback();
        InitGameSettingStore();
        ResetFeverModeSetting();
        SetupVersusMatch(0, 2, 0);
    }
    static std::unique_ptr<FeverPlayer> Make(int index) {
        auto p = std::make_unique<FeverPlayer>(nullptr, index, 0, 0);
        p->SetField(std::make_unique<Field::FeverField>(p.get(), p.get()));
        p->SetFeverGauge(std::make_unique<Fever::FeverGauge>(p->GetGaugeOwner()));
        p->SetFrame(100);
        return p;
    }
    // Frames until the receiver's fever time rises, stepping its field's work (0: never in 100).
    static uint32_t FramesUntilTimeRises(FeverPlayer* p) {
        const uint32_t before = p->GetFeverGauge()->GetTime();
        const uint32_t start = p->GetFrame();
        for (uint32_t f = start; f < start + 100; ++f) {
            p->SetFrame(f);
            p->GetField()->RunWorkTasks();
            if (p->GetFeverGauge()->GetTime() != before) {
                EXPECT_EQ(p->GetFeverGauge()->GetTime(), before + 60);
                return f - start;
            }
        }
        return 0;
    }
};

TEST_F(FeverPlayers, OffsetGarbageGivesFeverTimeOnlyWhenItMay) {
    struct Case {
        const char* what;
        float speed;
        bool full, inFever, self, disabled;
        uint32_t frames;  // 0: no addition
    };
    const Case cases[] = {
        {"speed 1", 1.0f, false, false, false, false, 32},
        {"speed 2", 2.0f, false, false, false, false, 16},
        {"time full", 1.0f, true, false, false, false, 0},
        {"in fever", 1.0f, false, true, false, false, 0},
        {"own garbage", 1.0f, false, false, true, false, 0},
        {"gauge disabled", 1.0f, false, false, false, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto source = Make(0);
        auto receiver = Make(1);
        receiver->GetField()->SetBaseSpeed(c.speed);
        while (c.full && !receiver->GetFeverGauge()->IsTimeFull()) receiver->GetFeverGauge()->AddBonusTime();
        if (c.inFever) receiver->SetInFever(true);
        receiver->SetFeverGaugeEnabled(!c.disabled);
        receiver->OnGarbageOffset(c.self ? receiver.get() : source.get());
        EXPECT_EQ(FramesUntilTimeRises(receiver.get()), c.frames);
    }
}

TEST_F(FeverPlayers, OffsettingFillsTheShownCountAtLaunchAndTheCountAfterLanding) {
    auto p = Make(0);
    Fever::FeverGauge* g = p->GetFeverGauge();
    // Launching an offsetting attack shows the gauge rise at once and schedules nothing yet.
    Field::LinkRecord rec{};
    rec.attack = 3;
    rec.chain = 1;
    Fire::OffsetFire(p.get(), rec, 100, 24);
    EXPECT_EQ(g->GetShownCount(), 1);
    EXPECT_EQ(g->GetCount(), 0);
    EXPECT_EQ(p->GetField()->GetWorkCount(), 0u);
    // The offset landing (NotifyOffsetSources) adds the count 32 frames later; the shown count
    // does not rise a second time.
    p->NotifyOffsetSources();
    EXPECT_EQ(g->GetShownCount(), 1);
    EXPECT_EQ(g->GetCount(), 0);
    for (uint32_t f = 101; f < 132; ++f) {
        p->SetFrame(f);
        p->GetField()->RunWorkTasks();
    }
    EXPECT_EQ(g->GetCount(), 0);
    p->SetFrame(132);
    p->GetField()->RunWorkTasks();
    EXPECT_EQ(g->GetCount(), 1);

    auto q = Make(1);
    q->SetFeverGaugeEnabled(false);
    Fire::OffsetFire(q.get(), rec, 100, 24);
    q->NotifyOffsetSources();
    EXPECT_EQ(q->GetFeverGauge()->GetShownCount(), 0);
    EXPECT_EQ(q->GetField()->GetWorkCount(), 0u);
}

TEST_F(FeverPlayers, FeverChainPowerAppliesOnlyInFever) {
    auto p = Make(0);
    p->InitPlayer();
    const uint32_t normal = p->GetChainPower(5);
    p->SetInFever(true);
    EXPECT_EQ(p->GetChainPower(5), 30u * 32);  // character 0's fever row: 0, 6, 11, 14, 19, 30, ...
    p->ApplyPowerPercent(150);
    EXPECT_EQ(p->GetChainPower(5), 30u * 32 * 150 / 100);
    p->SetInFever(false);
    EXPECT_EQ(p->GetChainPower(5), normal * 150 / 100);
    EXPECT_TRUE(p->GetFeverGauge()->IsCounting() == false);
}

TEST_F(FeverPlayers, TheModeBuildsFeverPlayersWithTheirHandicapCounts) {
    GetPlayerSetting(0)->flags = static_cast<u16>((GetPlayerSetting(0)->flags & ~kFlagHandicapMask) | 0);
    GetPlayerSetting(1)->flags = static_cast<u16>((GetPlayerSetting(1)->flags & ~kFlagHandicapMask) | 2);
    Manager manager(0, 2);
    GameMode::FeverMode mode;
    manager.SetGameMode(&mode);
    manager.SetSeed(5);
    manager.ResetRound();
    manager.ApplyPlayerColors();
    EXPECT_EQ(manager.GetRuleBlock().flags, 0x00029C93u);
    const uint8_t expected[2] = {3, 0};
    for (int n = 0; n < 2; ++n) {
        auto* p = dynamic_cast<FeverPlayer*>(manager.GetPlayer(n));
        ASSERT_NE(p, nullptr);
        EXPECT_NE(p->GetFeverField(), nullptr);
        EXPECT_NE(p->GetOjamaGaugeAt(1), nullptr);
        ASSERT_NE(p->GetChainSeed(), nullptr);
        EXPECT_GE(p->GetChainSeed()->GetVariantCount(5), 1) << "pattern set 0 is loaded";
        EXPECT_EQ(p->GetFeverGauge()->GetCount(), expected[n]);
    }
    // Only the classic rule's mode marks the cut-in object as classic.
    CutIn::Base cutIn;
    mode.SetCutIn(&cutIn);
    EXPECT_EQ(cutIn.classicRule, 0u);
    mode.SetCutIn(nullptr);
}

// An attack goes to the gauge its target took garbage into when the attacker's chain started
// attacking (the fever gauge, 1, for a target in fever time), and to gauge 0 once the target has
// left fever; a target that entered fever after the chain started keeps getting it in gauge 0.
TEST_F(FeverPlayers, AttacksGoToTheGaugeTheTargetUsedAsTheChainStartedAttacking) {
    struct Case {
        const char* what;
        u8 gaugeAtStart, gaugeAtLaunch;
        uint32_t inGauge0, inGauge1;
    };
    const Case cases[] = {
        {"out of fever throughout", 0, 0, 5, 0},
        {"in fever throughout", 1, 1, 0, 5},
        {"fever began after the chain started", 0, 1, 5, 0},
        {"fever ended before the attack left", 1, 0, 5, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Manager manager(0, 2);
        GameMode::FeverMode mode;
        manager.SetGameMode(&mode);
        manager.SetSeed(5);
        manager.ResetRound();
        manager.ApplyPlayerColors();
        auto* attacker = static_cast<FeverPlayer*>(manager.GetPlayer(0));
        auto* target = static_cast<FeverPlayer*>(manager.GetPlayer(1));
        target->SetCurrentGauge(c.gaugeAtStart);
        Field::GumoFieldBase* f = attacker->GetField();
        f->MarkAttackStarted(5);  // the first link that attacks
        EXPECT_EQ(f->GetPlayerByte(1), c.gaugeAtStart);
        EXPECT_EQ(f->GetPlayerByte(0), 0);
        target->SetCurrentGauge(c.gaugeAtLaunch);
        Field::LinkRecord rec;
        rec.attack = 5;
        rec.chain = 1;
        f->SendAttack(rec, 24);
        EXPECT_EQ(target->GetOjamaGaugeAt(0)->GetSourceTotal(0), c.inGauge0);
        EXPECT_EQ(target->GetOjamaGaugeAt(1)->GetSourceTotal(0), c.inGauge1);
        manager.EndRound();
    }
}

// The pulse's focus moves once per displayed frame by the match speed: its 8 units of travel
// take 8 / speed frames whatever the number of game steps in a frame, and the pause menu's task
// pause (task layers 2-7) holds it.
TEST_F(FeverPlayers, TheFocusMovesOncePerFrameByTheMatchSpeed) {
    struct Case {
        float speed;
        bool paused;
        int frames;  // frames of Update until the focus rests on its target (0: not in 40)
    };
    const Case cases[] = {{1.0f, false, 8}, {2.0f, false, 4}, {0.5f, false, 16}, {1.0f, true, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "speed " << c.speed << (c.paused ? ", paused" : ""));
        Manager manager(0, 2);
        GameMode::FeverMode mode;
        manager.SetGameMode(&mode);
        manager.SetSeed(5);
        manager.ResetRound();
        manager.ApplyPlayerColors();
        manager.BeginPlay();
        manager.SetSpeed(c.speed);
        auto* p = static_cast<FeverPlayer*>(manager.GetPlayer(0));
        Field::FeverField* f = p->GetFeverField();
        ASSERT_NE(f, nullptr);
        f->StartPulse();
        std::unique_ptr<gumo::TaskManager::Pause> pause;
        if (c.paused) pause.reset(gumo::TaskManager::CreatePause(nullptr, 252, 0));
        int frames = 0;
        for (int n = 1; n <= 40 && frames == 0; ++n) {
            manager.Update();
            if (f->GetFocusX() == 0.5f && f->GetFocusY() == 6.5f) frames = n;
        }
        EXPECT_EQ(frames, c.frames);
        if (c.paused) EXPECT_EQ(f->GetFocusX(), 0.0f);
        manager.EndRound();
    }
}

std::string Text(const MatchSim::Result& r) {
    std::string s;
    for (const auto& l : r.lines) s += l + "\n";
    return s + r.HashLine() + "\n";
}

TEST(FeverMatches, RoundsEndWithADecisionTheSameWayTwice) {
    // Seed 3 ends rounds by blowing a field out in the two-player match.
    for (int players : {2, 4}) {
        for (uint32_t seed : {3u}) {
            SCOPED_TRACE(std::to_string(players) + " players, seed " + std::to_string(seed));
            MatchSim::Options o;
            o.rule = 0;
            o.players = players;
            o.seed = seed;
            o.sets = 2;
            o.maxRoundSteps = 20000;
            const MatchSim::Result a = MatchSim::Run(o);
            EXPECT_EQ(Text(a), Text(MatchSim::Run(o)));
            ASSERT_FALSE(a.lines.empty());
            for (const std::string& line : a.lines) {
                int round = 0, winner = -2;
                unsigned steps = 0;
                ASSERT_EQ(std::sscanf(line.c_str(), "round %d winner %d steps %u", &round, &winner, &steps), 3) << line;
                EXPECT_LT(steps, o.maxRoundSteps) << line;  // ended by the rules, not cut off
                EXPECT_GE(winner, -1);
                EXPECT_LT(winner, players);
            }
            EXPECT_EQ(a.lines.back().find("winner -1"), std::string::npos) << Text(a);
        }
    }
}

TEST(FeverMatches, CpuPlayersPlayFeverMatchesToADecision) {
    MatchSim::Options o;
    o.rule = 0;
    o.players = 2;
    o.seed = 1;
    o.cpuLevels = {9, 3};
    o.maxRounds = 1;  // the CPU search is slow in the sanitizer build: one round is enough
    o.maxRoundSteps = 20000;
    const MatchSim::Result a = MatchSim::Run(o);
    EXPECT_EQ(Text(a), Text(MatchSim::Run(o)));
    ASSERT_FALSE(a.lines.empty());
    for (const std::string& line : a.lines) {
        unsigned steps = 0;
        ASSERT_EQ(std::sscanf(line.c_str(), "round %*d winner %*d steps %u", &steps), 1) << line;
        EXPECT_LT(steps, o.maxRoundSteps) << line;
        EXPECT_EQ(line.find("winner -1"), std::string::npos) << line;
    }
}

TEST(FeverMatches, APairLandingJustAboveTheVisibleRowsLocks) {
    // In this match a CPU's pair came to rest on a stack reaching row 3, a hair above it; counted
    // in row 3 it never landed and the round never ended.
    MatchSim::Options o;
    o.rule = 0;
    o.players = 2;
    o.seed = 2;
    o.cpuLevels = {9, 3};
    o.maxRounds = 2;
    o.maxRoundSteps = 20000;
    const MatchSim::Result a = MatchSim::Run(o);
    ASSERT_EQ(a.lines.size(), 2u);
    for (const std::string& line : a.lines) {
        unsigned steps = 0;
        ASSERT_EQ(std::sscanf(line.c_str(), "round %*d winner %*d steps %u", &steps), 1) << line;
        EXPECT_LT(steps, o.maxRoundSteps) << line;
    }
}

}  // namespace
