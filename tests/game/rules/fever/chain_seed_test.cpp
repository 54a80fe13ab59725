// The chain seed: choosing a pattern and its variant, dropping it into a real field with its
// colours rotated, and the shipped patterns setting off their chains once dropped.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "tests/game/rules/fever/fever_owner.h"

namespace fevertest {
namespace {

using ChainSeed::Manager;
using ChainSeed::PatternFile;
using ChainSeed::PatternSet;

class SeedFixture : public ::testing::Test {
protected:
    void SetUp() override { Field::SetTuningSource(&tuning); }
    void TearDown() override { Field::SetTuningSource(nullptr); }

    // A fresh owner and plain field under the fever rule, using `patterns`.
    void Make(Manager* patterns, uint8_t colours, bool classic = false) {
        field.reset();
        owner = std::make_unique<FeverOwner>(patterns);
        owner->colours = colours;
        if (classic) {
            // The classic rule: its rule block, its field, and colours through the round's order.
            owner->rule = ClassicRuleBlock();
            owner->ruleKind = 1;
            owner->seedRule = 1;
            field = std::make_unique<Field::GumoFieldClassic>(owner.get());
        } else {
            field = std::make_unique<Field::GumoFieldBase>(owner.get());
        }
        owner->field = field.get();
        field->Start();
    }
    // The field's settle drops the selected pattern; runs until the next turn may start.
    void DropBySettle() {
        field->StartTurn(false);
        ASSERT_TRUE(Field::RunUntilResolved(*field, &fieldtest::TestOwner::StepThunk, owner.get(), 20000));
    }

    fieldtest::TestTuning tuning;
    std::unique_ptr<FeverOwner> owner;
    std::unique_ptr<Field::GumoFieldBase> field;
};

// A one-pattern file (number 3) of the given width, height and cells.
PatternFile OneFile(uint8_t colours, uint8_t width, uint8_t height, uint8_t keyColumn, uint8_t keyRow,
                    std::vector<uint8_t> cells) {
    PatternSet set;
    set.first = 3;
    set.width = width;
    set.height = height;
    set.colours = colours;
    set.patterns = {{{keyColumn, keyRow, std::move(cells)}}};
    PatternFile file;
    std::string error;
    EXPECT_TRUE(file.Load(ChainSeed::Write(set), 15, &error)) << error;
    return file;
}

// Colour count and whether the field is the classic rule's.
class ShippedDrops : public SeedFixture, public ::testing::WithParamInterface<std::tuple<int, bool>> {};

TEST_P(ShippedDrops, EveryDroppedPatternSetsOffItsChain) {
    const uint8_t n = static_cast<uint8_t>(std::get<0>(GetParam()));
    const bool classic = std::get<1>(GetParam());
    Manager patterns(0);
    const PatternFile& file = patterns.GetFile(n - 3);
    ASSERT_TRUE(file.IsLoaded());
    for (uint8_t chain = 3; chain <= 15; ++chain) {
        for (uint8_t v = 0; v < file.VariantCount(chain); ++v) {
            SCOPED_TRACE("colours " + std::to_string(n) + " pattern " + std::to_string(chain) + " variant " +
                         std::to_string(v));
            Make(&patterns, n, classic);
            owner->chainSeed.SelectPattern(chain, v);
            DropBySettle();
            ASSERT_FALSE(owner->chainSeed.IsPending());
            uint32_t kinds[78];
            ReadKinds(*field, kinds);
            // Every cell came down in its own place, all colours turned by one rotation.
            const ChainSeed::KeyCell key = owner->chainSeed.GetKeyCell();
            const uint32_t fieldKey = kinds[(key.row + 1) * 6 + key.column];
            const uint32_t patternKey = file.Cell(chain, v, key.column, key.row);
            ASSERT_GE(fieldKey, 1u);
            // Under the classic rule colour index c became the round's colour order entry c.
            uint32_t keyColour = fieldKey;
            if (classic) {
                keyColour = 0;
                for (uint32_t c = 1; c <= n; ++c)
                    if (owner->SeedClassicColour(c) == fieldKey) keyColour = c;
                ASSERT_GE(keyColour, 1u);
            }
            const uint32_t rot = (keyColour + n - patternKey) % n;
            for (int r = 0; r < 12; ++r) {
                for (int c = 0; c < 6; ++c) {
                    const uint32_t cell = file.Cell(chain, v, c, r);
                    const uint32_t colour = (cell - 1 + rot) % n + 1;
                    const uint32_t want = cell == 0 ? 0 : classic ? owner->SeedClassicColour(colour) : colour;
                    ASSERT_EQ(kinds[(r + 1) * 6 + c], want) << c << "," << r;
                }
            }
            // The trigger on top of the key cell sets off the chain the pattern stands for.
            kinds[key.row * 6 + key.column] = fieldKey;
            field->LoadPattern(kinds);
            ASSERT_TRUE(Field::RunUntilResolved(*field, &fieldtest::TestOwner::StepThunk, owner.get(), 40000));
            EXPECT_EQ(field->GetMaxChain(), chain);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Colours, ShippedDrops, ::testing::Combine(::testing::Values(3, 4, 5), ::testing::Bool()));

TEST_F(SeedFixture, RandomDrawsHappenOnlyWhereTheRulesPutThem) {
    Manager patterns(0);
    Make(&patterns, 4);
    const uint8_t count = owner->chainSeed.GetVariantCount(5);
    ASSERT_GE(count, 1);

    EXPECT_FALSE(owner->chainSeed.DropSeed());
    EXPECT_EQ(owner->draws, 0u) << "nothing selected: no draw";
    EXPECT_EQ(owner->chainSeed.GetDropCount(), 0);

    owner->chainSeed.SelectPattern(5, 0);
    EXPECT_EQ(owner->draws, 0u) << "a given variant draws nothing";
    owner->chainSeed.SelectPattern(5, 200);
    EXPECT_EQ(owner->chainSeed.GetVariant(), count - 1) << "variant above the last takes the last";
    owner->chainSeed.SelectPattern(5, -1);
    EXPECT_EQ(owner->draws, 1u) << "a random variant draws once";

    owner->chainSeed.SetColourBase(2);
    EXPECT_TRUE(owner->chainSeed.DropSeed());
    EXPECT_EQ(owner->draws, 2u) << "a drop draws its rotation even with a colour base";
    EXPECT_EQ(owner->chainSeed.GetDropCount(), 1);
    EXPECT_FALSE(owner->chainSeed.DropSeed()) << "the selection is used up";
    EXPECT_EQ(owner->draws, 2u);

    // Pattern numbers outside the file select its first or last pattern.
    const PatternFile& file = patterns.GetFile(1);
    uint8_t c = 0, r = 0;
    file.KeyCell(file.First(), 0, &c, &r);
    EXPECT_EQ(owner->chainSeed.SelectPattern(0, 0), uint16_t(c | r << 8));
    EXPECT_EQ(owner->chainSeed.GetVariantCount(0), file.VariantCount(file.First()));
    EXPECT_EQ(owner->chainSeed.GetVariantCount(200), file.VariantCount(file.Last()));
}

TEST_F(SeedFixture, ColourBaseFixesTheKeyColourAndIndicesWrap) {
    struct Case {
        uint8_t n, key, base;
        uint32_t rule;
        std::vector<uint32_t> kinds;  // columns 2..n+1 hold cells 1..n
    };
    const std::vector<Case> cases = {
        {4, 3, 2, 0, {4, 1, 2, 3}},  // r = 2 - 3 + 4 = 3
        {3, 1, 3, 0, {3, 1, 2}},     // r = 2: cells 1, 2, 3 drop as 3, 1, 2
        {5, 5, 5, 0, {1, 2, 3, 4, 5}},
        {4, 3, 2, 1, {2, 3, 5, 1}},  // classic: colour c is the round's colour order entry c
    };
    for (const Case& k : cases) {
        SCOPED_TRACE("colours " + std::to_string(k.n) + " rule " + std::to_string(k.rule));
        std::vector<uint8_t> cells(6, 0);
        cells[0] = k.key;
        for (uint8_t i = 1; i <= k.n && i < 6; ++i) cells[i] = i;
        Manager patterns(-1);
        patterns.SetFile(k.n - 3, OneFile(k.n, 6, 1, 0, 0, cells));
        Make(&patterns, k.n);
        owner->seedRule = k.rule;
        owner->chainSeed.SelectPattern(3, 0);
        owner->chainSeed.SetColourBase(k.base);
        ASSERT_TRUE(owner->chainSeed.DropSeed());
        const uint32_t keyKind = field->GetColumnObjects(1)->GetKind();
        EXPECT_EQ(keyKind, k.rule == 0 ? k.base : owner->classicOrder[k.base - 1]);
        for (size_t i = 0; i < k.kinds.size() && i < 5; ++i)
            EXPECT_EQ(field->GetColumnObjects(static_cast<int>(i) + 2)->GetKind(), k.kinds[i]) << i;
    }
}

TEST_F(SeedFixture, WidePatternsAreClippedAndRowsFallInTurn) {
    // 8 columns by 14 rows, every cell filled: only 6 columns and the lowest 12 rows drop.
    std::vector<uint8_t> cells(8 * 14);
    for (int r = 0; r < 14; ++r)
        for (int c = 0; c < 8; ++c) cells[static_cast<size_t>(r * 8 + c)] = static_cast<uint8_t>((c + r) % 4 + 1);
    Manager patterns(-1);
    patterns.SetFile(1, OneFile(4, 8, 14, 1, 13, cells));
    Make(&patterns, 4);
    owner->chainSeed.SelectPattern(3, 0);
    owner->chainSeed.SetColourBase(2);  // key cell (1, 13) holds 3: rotation 3
    ASSERT_TRUE(owner->chainSeed.DropSeed());
    for (int x = 1; x <= 6; ++x) EXPECT_EQ(field->GetColumnObjectCount(x), 12u) << x;
    // Column 2 (pattern column 1): pattern row 13 - k falls k x 4 frames after the bottom row.
    std::vector<std::pair<float, uint32_t>> got;
    for (Obj::GumoObjBase* p = field->GetColumnObjects(2); p != nullptr; p = p->GetListNext())
        got.emplace_back(p->GetDelay(), p->GetKind());
    ASSERT_EQ(got.size(), 12u);
    std::sort(got.begin(), got.end());
    for (int k = 0; k < 12; ++k) {
        const int row = 13 - k;
        EXPECT_FLOAT_EQ(got[static_cast<size_t>(k)].first, 4.0f * static_cast<float>(k));
        EXPECT_EQ(got[static_cast<size_t>(k)].second, static_cast<uint32_t>(((1 + row) % 4 + 3) % 4 + 1)) << row;
    }
    // The colour base was used up: the next drop is random again (and still draws once).
    owner->chainSeed.SelectPattern(3, 0);
    const uint32_t before = owner->draws;
    ASSERT_TRUE(owner->chainSeed.DropSeed());
    EXPECT_EQ(owner->draws, before + 1);
}

TEST_F(SeedFixture, DropCountStopsAt999) {
    Manager patterns(-1);
    patterns.SetFile(0, OneFile(3, 2, 1, 0, 0, {1, 0}));
    Make(&patterns, 3);
    for (int i = 0; i < 1005; ++i) {
        owner->chainSeed.SelectPattern(3, 0);
        owner->chainSeed.DropSeed();
        if (i % 8 == 7) field->DeleteAllObjects();
    }
    EXPECT_EQ(owner->chainSeed.GetDropCount(), 999);
}

TEST_F(SeedFixture, PlacedPatternsKeepTheirKindsAndDrawNothing) {
    Manager patterns(-1);
    patterns.SetFile(0, OneFile(3, 2, 2, 0, 0, {6, 0, 1, 9}));
    Make(&patterns, 3);
    owner->chainSeed.SelectPattern(3, 0);
    ASSERT_TRUE(owner->chainSeed.PlaceSeed());
    EXPECT_EQ(owner->draws, 0u);
    EXPECT_EQ(owner->chainSeed.GetDropCount(), 0);
    EXPECT_EQ(field->GetCell(1, 13)->kind, 6u);
    EXPECT_EQ(field->GetCell(1, 14)->kind, 1u);
    EXPECT_EQ(field->GetCell(2, 14)->kind, 9u);
    EXPECT_FALSE(owner->chainSeed.PlaceSeed());
}

TEST_F(SeedFixture, MissingPatternFilesIgnoreRequests) {
    Manager patterns(1);  // a set whose files are not shipped
    EXPECT_FALSE(patterns.GetFile(0).IsLoaded());
    Make(&patterns, 3);
    EXPECT_EQ(owner->chainSeed.SelectPattern(5, -1), 0);
    EXPECT_FALSE(owner->chainSeed.IsPending());
    EXPECT_FALSE(owner->chainSeed.DropSeed());
    EXPECT_EQ(owner->draws, 0u);
}

}  // namespace
}  // namespace fevertest
