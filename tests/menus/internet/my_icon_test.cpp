// The player icon slots of the online screens, on the generated icon archives: which archive file
// each part id shows, loading only what changed, the listener's textures, self-drawn slots that
// stay hidden until made visible, and one open archive per size however many slots use it.
#include <gtest/gtest.h>

#include <vector>

#include "menus/internet/my_icon.h"
#include "src/graphic/res_tex.h"
#include "src/graphic/sprite.h"
#include "src/system/file/archive.h"
#include "src/system/file/resdat.h"
#include "tests/menus/frame/menu_fixture.h"

namespace gumo::menu::testing {
namespace {

// Checks the icon task from two sides: the plain functions that map parts and sizes to files, and
// a live task run inside the menu fixture. Recorder stands in for a screen and stores every
// callback in arrival order, so a test can check both which parts were loaded and how often. The
// fixture brings up the file layer before a test body creates its task, and ends the task before
// that layer goes down.
class Recorder final : public InternetMyIconListener {
public:
    struct Call {
        uint32_t slot;
        int part;
        ResTex* texture;
    };
    void OnMyIconLoaded(uint32_t slot, int part, ResTex* texture) override { calls.push_back({slot, part, texture}); }
    std::vector<Call> calls;
};

class MyIconTest : public MenuFixture {
protected:
    void SetUp() override {
        MenuFixture::SetUp();
        file::FileSystemInit();
        file::ResDatInit();
    }
    // The task is killed and one more frame runs while the menu fixture and the file layer are
    // still up; only then are they torn down, the resource data before the file system it was
    // started after.
    void TearDown() override {
        if (icons != nullptr) icons->Kill();
        Frame();
        MenuFixture::TearDown();
        file::ResDatTerm();
        file::FileSystemTerm();
    }
    // Null until a test body creates the task, hence the check in TearDown; tests never delete it
    // themselves.
    InternetMyIconTask* icons = nullptr;
};

TEST(MyIconFiles, PartIdsToArchiveFiles) {
    struct Case {
        int part;
        uint32_t id;
        int file;
    };
    // The files lie back to back: backgrounds 0 to 29, characters 30 to 185, frames from 186. An
    // id past its part's range falls back to that part's id 0, so character 156 gives 30 and not
    // 186, which is a frame. An unknown part gives -1.
    const Case cases[] = {{kMyIconBackground, 0, 0},    {kMyIconBackground, 29, 29},  {kMyIconBackground, 30, 0},
                          {kMyIconCharacter, 0, 30},    {kMyIconCharacter, 155, 185}, {kMyIconCharacter, 156, 30},
                          {kMyIconFrame, 0, 186},       {kMyIconFrame, 29, 215},      {kMyIconFrame, 200, 186},
                          {3, 0, -1},                   {-1, 0, -1}};
    for (const Case& c : cases) EXPECT_EQ(MyIconFile(c.part, c.id), c.file) << c.part << "/" << c.id;
    EXPECT_STREQ(MyIconArchive(0), "common/playericon_LL.narc");
    EXPECT_STREQ(MyIconArchive(3), "common/playericon_SS.narc");
    EXPECT_EQ(MyIconArchive(4), nullptr);
}

TEST_F(MyIconTest, ListenerHearsEachChangedPartOnce) {
    Recorder recorder;
    icons = new InternetMyIconTask(nullptr);
    icons->AddIconSlot(1, 11, 12, 13, &recorder);
    EXPECT_EQ((icons->GetDummyTextureIds(0)), (std::array<uint32_t, 3>{11, 12, 13}));
    icons->SetMainIcon(156, 29, 29);  // character out of range: character 0
    // Fatal on a wrong count, because the lines below index the first three calls.
    ASSERT_EQ(recorder.calls.size(), 3u);
    EXPECT_EQ(recorder.calls[0].part, kMyIconBackground);
    EXPECT_EQ(recorder.calls[1].part, kMyIconCharacter);
    EXPECT_EQ(recorder.calls[2].part, kMyIconFrame);
    for (const auto& c : recorder.calls) {
        EXPECT_EQ(c.slot, 0u);
        ASSERT_NE(c.texture, nullptr);
        EXPECT_EQ(c.texture, icons->GetPartTexture(0, c.part));
        EXPECT_GT(c.texture->Width(), 0);
    }
    // The id kept is the one after the fallback, 0 rather than 156, so asking for character 0 next
    // counts as no change.
    EXPECT_EQ(icons->GetLoadedPart(0, kMyIconCharacter), 0);
    EXPECT_EQ(icons->GetLoadedPart(0, kMyIconBackground), 29);
    // The same ids again load nothing; a new character loads the character only.
    icons->SetMainIcon(0, 29, 29);
    EXPECT_EQ(recorder.calls.size(), 3u);
    icons->SetMainIcon(5, 29, 29);
    ASSERT_EQ(recorder.calls.size(), 4u);
    EXPECT_EQ(recorder.calls[3].part, kMyIconCharacter);
    EXPECT_EQ(icons->GetLoadedPart(0, kMyIconCharacter), 5);
}

TEST_F(MyIconTest, SelfDrawnSlotsShareTheirSizesArchiveAndShowOnlyWhenVisible) {
    icons = new InternetMyIconTask(nullptr);
    MyIconSlotDesc descs[3];
    descs[0].size = 2;
    descs[1].size = 2;
    descs[2].size = 3;
    icons->SetIconSlots(descs, 3);
    // Sizes 2, 2 and 3 need two archives, the first two slots sharing one.
    EXPECT_EQ(icons->OpenArchiveCount(), 2);
    icons->SetIcon(TideWalkCastHandle(), 1, 7, 3, 4);
    Frame();
    for (int part = 0; part < 3; ++part) {
        const Sprite* s = icons->GetPartSprite(1, part);
        ASSERT_NE(s, nullptr);
        EXPECT_NE(s->GetTexture(), nullptr);
        EXPECT_FALSE(s->IsVisible()) << "never made visible";
        EXPECT_FALSE(icons->GetPartSprite(0, part)->IsVisible()) << "no texture";
    }
    icons->SetIconVisible(1, true);
    Frame();
    for (int part = 0; part < 3; ++part) EXPECT_TRUE(icons->GetPartSprite(1, part)->IsVisible());
    // Slot 0 was never given an icon, so showing slot 1 leaves it without a texture.
    EXPECT_EQ(icons->GetPartSprite(0, 0)->GetTexture(), nullptr);
}

TEST_F(MyIconTest, ASizeBeyondTheArchivesLoadsNothingAndCallsNoOne) {
    Recorder recorder;
    icons = new InternetMyIconTask(nullptr);
    // Size 9 has no archive, yet the slot is still added and can be queried.
    icons->AddIconSlot(9, 0, 0, 0, &recorder);
    EXPECT_EQ(icons->OpenArchiveCount(), 0);
    icons->SetMainIcon(1, 1, 1);
    EXPECT_TRUE(recorder.calls.empty());
    // 255 is what a part reports while nothing is loaded; 0 would be a real id.
    EXPECT_EQ(icons->GetLoadedPart(0, kMyIconCharacter), 255);
}

}  // namespace
}  // namespace gumo::menu::testing
