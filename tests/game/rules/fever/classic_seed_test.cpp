// Stored chain patterns for players of the classic rule: the boost level's pattern at the start
// of a round, dropped into the player's real classic field in the round's colour order, and no
// pattern after a classic all clear.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "src/game/match/game_setting.h"
#include "src/game/match/manager.h"
#include "src/game/match/match_setup.h"
#include "src/game/rules/fever/chain_seed.h"
#include "src/game/rules/player/game_mode.h"
#include "src/game/rules/player/player.h"

namespace {

using namespace Gumo;
using Player::GumoPlayerBase;

// A two-player classic match whose player 0 has the given boost level, ready to play its round.
struct ClassicMatch {
    explicit ClassicMatch(int boostLevel, u32 seed = 3) {
        InitGameSettingStore();
        ResetGameSaveRecord(GetGameSaveRecord());
        ResetGumo2ModeSetting();
        SetupVersusMatch(1, 2, 0);
        for (u32 n = 0; n < 2; ++n) GetPlayerSetting(n)->flags = kNormalHandicap;
        GetPlayerSetting(0)->boost = static_cast<u16>(boostLevel << 1);
        manager = std::make_unique<Manager>(1, 2);
        mode = std::make_unique<GameMode::Gumo2Mode>();
        manager->SetGameMode(mode.get());
        manager->ResetMatch();
        manager->SetSeed(seed);
        manager->ResetRound();
        manager->ApplyPlayerColors();
        P()->GetField()->Start();
    }
    ~ClassicMatch() {
        manager->EndRound();
        mode.reset();
        manager.reset();
        ResetGumo2ModeSetting();
    }
    GumoPlayerBase* P() { return static_cast<GumoPlayerBase*>(manager->GetPlayer(0)); }
    Field::GumoFieldBase* F() { return P()->GetField(); }

    static void Step(void* self) {
        auto* m = static_cast<ClassicMatch*>(self);
        m->P()->SetFrame(m->P()->GetFrame() + 1);
        m->F()->Update();
    }
    // Runs the field's resolve cycle (the pattern falls at its end) until the next turn may start.
    void Resolve(bool start) {
        if (start) F()->StartTurn(false);
        ASSERT_TRUE(Field::RunUntilResolved(*F(), &Step, this, 20000));
    }
    // Kinds of rows 2..14, columns 1..6, as a chain tool field line lays them out.
    void ReadKinds(uint32_t kinds[78]) {
        for (int row = 2; row <= 14; ++row)
            for (int c = 1; c <= 6; ++c) kinds[(row - 2) * 6 + c - 1] = F()->GetCell(c, row)->kind;
    }

    std::unique_ptr<Manager> manager;
    std::unique_ptr<GameMode::Gumo2Mode> mode;
};

TEST(ClassicChainSeed, BoostLevelsDropTheirPatternInTheRoundsColoursAndItFires) {
    struct Case {
        int level;
        uint8_t chain;  // the chain it sets off; 0: no pattern
    };
    // Levels above 5 ask for pattern 0, which takes the file's first pattern (3).
    const Case cases[] = {{0, 0}, {1, 3}, {2, 3}, {3, 4}, {4, 4}, {5, 5}, {6, 3}, {7, 3}};
    for (const Case& k : cases) {
        SCOPED_TRACE("boost level " + std::to_string(k.level));
        ClassicMatch m(k.level, 3 + static_cast<u32>(k.level));
        ChainSeed::GumoChainSeedBase* seed = m.P()->GetChainSeed();
        ASSERT_NE(seed, nullptr);
        ASSERT_EQ(seed->IsPending(), k.chain != 0);
        // The other player has no boost and no pattern.
        EXPECT_FALSE(static_cast<GumoPlayerBase*>(m.manager->GetPlayer(1))->GetChainSeed()->IsPending());
        m.Resolve(true);
        uint32_t kinds[78];
        m.ReadKinds(kinds);
        if (k.chain == 0) {
            for (uint32_t kind : kinds) ASSERT_EQ(kind, 0u);
            EXPECT_EQ(seed->GetDropCount(), 0);
            continue;
        }
        ASSERT_EQ(seed->GetChain(), k.level > 5 ? 0 : k.chain);
        EXPECT_FALSE(seed->IsPending());
        EXPECT_EQ(seed->GetDropCount(), 1);

        // Every cell landed in its own place; colour index c became entry c - 1 of the round's
        // colour order (colour buffer 0), after one rotation of the indices.
        const uint32_t n = m.P()->GetNext()->GetColourCount();
        const ColorBuf::Base* order = m.manager->GetColorBuf(0);
        ASSERT_NE(order, nullptr);
        const ChainSeed::PatternFile& file = m.mode->GetChainSeedManager().GetFile(static_cast<int>(n) - 3);
        ASSERT_TRUE(file.IsLoaded());
        const ChainSeed::KeyCell key = seed->GetKeyCell();
        const uint32_t fieldKey = kinds[(key.row + 1) * 6 + key.column];
        uint32_t keyIndex = 0;
        for (uint32_t c = 1; c <= n; ++c)
            if (order->GetColourAt(static_cast<int>(c) - 1) == fieldKey) keyIndex = c;
        ASSERT_GE(keyIndex, 1u) << "the key cell's kind is one of the round's colours";
        const uint32_t rot = (keyIndex + n - file.Cell(seed->GetChain(), seed->GetVariant(), key.column, key.row)) % n;
        for (int r = 0; r < 12; ++r) {
            for (int c = 0; c < 6; ++c) {
                const uint32_t cell = file.Cell(seed->GetChain(), seed->GetVariant(), c, r);
                const uint32_t want = cell == 0 ? 0 : order->GetColourAt(static_cast<int>((cell - 1 + rot) % n));
                ASSERT_EQ(kinds[(r + 1) * 6 + c], want) << "column " << c << " row " << r;
            }
        }

        // The trigger on top of the key cell sets off exactly the pattern's chain.
        kinds[key.row * 6 + key.column] = fieldKey;
        m.F()->LoadPattern(kinds);
        m.Resolve(false);
        EXPECT_EQ(m.F()->GetMaxChain(), k.chain);
    }
}

TEST(ClassicChainSeed, AClassicAllClearDropsNoPattern) {
    ClassicMatch m(0);
    // One group of four at the bottom: erasing it clears the field.
    uint32_t kinds[78] = {};
    const uint32_t colour = m.manager->GetColorBuf(0)->GetColourAt(0);
    for (int c = 0; c < 4; ++c) kinds[12 * 6 + c] = colour;
    m.F()->LoadPattern(kinds);
    m.Resolve(false);
    EXPECT_EQ(m.F()->GetAllClearCount(), 1u);
    EXPECT_FALSE(m.P()->GetChainSeed()->IsPending());
    EXPECT_EQ(m.P()->GetChainSeed()->GetDropCount(), 0);
    for (int x = 1; x <= 6; ++x) EXPECT_EQ(m.F()->GetColumnObjectCount(x), 0u) << x;
}

TEST(ClassicChainSeed, InAPlayedRoundThePatternFallsAfterTheFirstPairLands) {
    ClassicMatch m(3);
    ChainSeed::GumoChainSeedBase* seed = m.P()->GetChainSeed();
    ASSERT_TRUE(seed->IsPending());
    const uint32_t n = m.P()->GetNext()->GetColourCount();
    const ChainSeed::PatternFile& file = m.mode->GetChainSeedManager().GetFile(static_cast<int>(n) - 3);
    uint32_t cells = 0;
    for (int r = 0; r < 12; ++r)
        for (int c = 0; c < 6; ++c) cells += file.Cell(seed->GetChain(), seed->GetVariant(), c, r) != 0;
    m.manager->BeginPlay();
    // Nobody steers: the first pair falls by itself, lands, and the pattern follows it down.
    int steps = 0;
    while (seed->GetDropCount() == 0 && steps < 3000) {
        m.manager->Update();
        ++steps;
    }
    ASSERT_EQ(seed->GetDropCount(), 1) << "no drop within " << steps << " steps";
    while (!m.F()->IsControllerMode() && steps < 6000) {
        m.manager->Update();
        ++steps;
    }
    uint32_t pieces = 0;
    for (int x = 1; x <= 6; ++x) pieces += m.F()->GetColumnObjectCount(x);
    EXPECT_EQ(pieces, cells + 2) << "the pair and every cell of the pattern";
}

}  // namespace
