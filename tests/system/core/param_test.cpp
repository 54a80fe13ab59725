/*
 * Checks the parameter registry behind ParameterEditor: one instance made on demand, records found
 * by name and type, and free reader functions that give a fallback when there is no instance. A
 * look-up may answer from a remembered record, and readers may keep values while the revision
 * stands still, so the later tests change the registry between look-ups and compare the answers.
 * The instance is shared by the tests, so the fixture destroys it after each one.
 */
#include "src/system/core/param.h"

#include <cstring>

#include <gtest/gtest.h>

namespace gumo::ParamEdit {
namespace {

class ParamTest : public ::testing::Test {
protected:
    // The first test expects to find no instance, so a test must not leave one behind. Some tests
    // destroy it themselves, so this call also has to accept that it is already gone.
    void TearDown() override { ParameterEditor::DestroyInstance(); }
};

TEST_F(ParamTest, LifecycleOfTheInstance) {
    EXPECT_EQ(ParameterEditor::GetInstance(), nullptr);
    ParameterEditor* e = ParameterEditor::GetOrCreate();
    EXPECT_EQ(ParameterEditor::GetOrCreate(), e);
    EXPECT_EQ(e->Count(), 0u);
    ParameterEditor::DestroyInstance();
    EXPECT_EQ(ParameterEditor::GetInstance(), nullptr);
    EXPECT_EQ(GetIntParam("SeWaitFrame", -1), -1);  // readers outside a match get the fallback
}

TEST_F(ParamTest, DefaultsInOrder) {
    ParameterEditor* e = ParameterEditor::GetOrCreate();
    e->RegisterDefaults();
    ASSERT_EQ(e->Count(), 12u);
    EXPECT_EQ(e->At(0)->name, "GroundAnimSpeedRatio");
    EXPECT_EQ(e->At(11)->name, "numOjamaForFieldDamage");
    EXPECT_FLOAT_EQ(e->Find("OjamaFallPowerRatio", kParamFloat)->AsFloat(), 0.13f);
    EXPECT_EQ(*static_cast<int32_t*>(e->Find("numOjamaForFieldDamage", kParamInt)->minimum), 1);
    // The fallbacks, -1 here and 0 below, differ from the registered values, so a failed look-up
    // cannot pass for a found one.
    EXPECT_EQ(GetIntParam("ControllWaitFrame", -1), 1);
    EXPECT_FLOAT_EQ(GetFloatParam("GumoEraseSpeedRatio", 0), 1.03f);
}

TEST_F(ParamTest, FindByNameAndType) {
    ParameterEditor* e = ParameterEditor::GetOrCreate();
    e->RegisterDefaults();
    // A name has to match in full and in case: the lower-case form and the one short of its last
    // letter are both missed. The type has to match too, unless it is kParamAnyType.
    struct Case {
        const char* name;
        uint32_t type;
        bool found;
    } cases[] = {
        {"SeWaitFrame", kParamInt, true},   {"SeWaitFrame", kParamFloat, false},
        {"SeWaitFrame", kParamAnyType, true}, {"sewaitframe", kParamAnyType, false},
        {"SeWaitFram", kParamAnyType, false}, {nullptr, kParamAnyType, false},
    };
    for (const Case& c : cases) {
        const Parameter* p = e->Find(c.name, c.type);
        EXPECT_EQ(p != nullptr, c.found) << (c.name ? c.name : "(null)") << " " << c.type;
        if (p) {
            EXPECT_EQ(p->AsInt(), 22);
        }
    }
    // The first registered record wins over a later one of the same name.
    e->RegisterInt("SeWaitFrame", 99, 120, 0, 1);
    EXPECT_EQ(e->Find("SeWaitFrame", kParamInt)->AsInt(), 22);
    e->Clear();
    EXPECT_EQ(e->Find("SeWaitFrame", kParamAnyType), nullptr);
}

// Repeated look-ups answer from a remembered record; the answer must still follow the registry
// (cleared and refilled) and the caller's text (one buffer holding different names in turn).
TEST_F(ParamTest, RepeatedLookUpsFollowTheRegistryAndTheName) {
    ParameterEditor* e = ParameterEditor::GetOrCreate();
    e->RegisterDefaults();
    const char* name = "FireWaitFrame";
    EXPECT_EQ(e->Find(name, kParamInt)->AsInt(), 30);
    EXPECT_EQ(e->Find(name, kParamInt)->AsInt(), 30);
    e->Clear();
    EXPECT_EQ(e->Find(name, kParamInt), nullptr);
    e->RegisterInt("FireWaitFrame", 7, 120, 0, 1);
    EXPECT_EQ(e->Find(name, kParamInt)->AsInt(), 7);
    char buffer[32] = "FireWaitFrame";
    EXPECT_EQ(e->Find(buffer, kParamInt)->AsInt(), 7);
    e->RegisterInt("SeWaitFrame", 3, 120, 0, 1);
    // The buffer keeps its address while its text changes, so a remembered record matched by
    // pointer alone would still give 7.
    std::strcpy(buffer, "SeWaitFrame");
    EXPECT_EQ(e->Find(buffer, kParamInt)->AsInt(), 3);
    std::strcpy(buffer, "NoSuchFrame");
    EXPECT_EQ(e->Find(buffer, kParamInt), nullptr);
}

// Readers keep the values they read while the revision stands still: every change must move it,
// and a look-up must not.
TEST_F(ParamTest, RevisionMovesWithEveryChangeOnly) {
    uint64_t last = ParameterEditor::Revision();
    // Each call compares with the revision seen by the call before it and then stores the new one,
    // so it covers just the steps in between.
    const auto moved = [&last]() {
        const uint64_t now = ParameterEditor::Revision();
        const bool changed = now != last;
        last = now;
        return changed;
    };
    ParameterEditor* e = ParameterEditor::GetOrCreate();
    EXPECT_TRUE(moved());
    e->RegisterDefaults();
    EXPECT_TRUE(moved());
    EXPECT_NE(e->Find("SeWaitFrame", kParamInt), nullptr);
    EXPECT_EQ(GetIntParam("SeWaitFrame", -1), 22);
    EXPECT_FALSE(moved());
    EXPECT_TRUE(e->SetInt("SeWaitFrame", 4));
    EXPECT_TRUE(moved());
    EXPECT_EQ(GetIntParam("SeWaitFrame", -1), 4);
    EXPECT_TRUE(e->SetFloat("GumoEraseSpeedRatio", 2.5f));
    EXPECT_TRUE(moved());
    EXPECT_FLOAT_EQ(GetFloatParam("GumoEraseSpeedRatio", 0), 2.5f);
    // Wrong type or unknown name: nothing set, nothing moved.
    EXPECT_FALSE(e->SetFloat("SeWaitFrame", 1.0f));
    EXPECT_FALSE(e->SetInt("NoSuchFrame", 1));
    EXPECT_FALSE(moved());
    EXPECT_EQ(GetIntParam("SeWaitFrame", -1), 4);
    e->RegisterInt("Extra", 1, 2, 0, 1);
    EXPECT_TRUE(moved());
    e->Clear();
    EXPECT_TRUE(moved());
    // The revision is read afterwards with no instance left, so the counter has to outlive the
    // instance. Destroying counts as a change because the records behind the kept values are gone.
    ParameterEditor::DestroyInstance();
    EXPECT_TRUE(moved());
}

}  // namespace
}  // namespace gumo::ParamEdit
