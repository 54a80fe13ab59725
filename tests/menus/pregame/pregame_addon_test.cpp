// Add-on content on the pre-game settings' options page, through the game's own add-on folder
// ("addon/" in the save folder, installed by the host): the add-ons found join the background,
// skin and music lists; stepping onto an add-on shows its icon; an add-on whose icon does not
// load is stepped over; the chosen add-on is stored.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "menus/pregame/pregame_task.h"
#include "menus/setup/setup_screens.h"
#include "src/game/match/game_setting.h"
#include "src/game/match/match_setup.h"
#include "src/game/rules/player/rule_block.h"
#include "src/game/skin/gumo_skin.h"
#include "src/graphic/dds.h"
#include "src/graphic/draw_list.h"
#include "src/graphic/graphic.h"
#include "src/graphic/graphic_funcs.h"
#include "host/host.h"
#include "src/platform/gpu/recording_device.h"
#include "src/system/core/scene.h"
#include "src/system/core/task.h"
#include "src/system/file/add_on.h"
#include "src/system/file/archive.h"
#include "src/system/file/file.h"
#include "src/system/file/narc.h"
#include "src/system/file/resdat.h"
#include "src/system/save/save_io.h"
#include "tests/graphic/dds_files.h"
#include "tests/menus/pregame/pad_input.h"
#include "tests/system/core/scene_stubs.h"

namespace gumo::menu::pregame {
namespace {

namespace fs = std::filesystem;

constexpr uint32_t kA = 1, kStart = 8, kRight = 16, kLeft = 32, kDown = 128;

class PreGameAddOns : public ::testing::Test {
protected:
    gumo::testing::StubScenes stubScenes_;
    void SetUp() override {
        auto device = std::make_unique<gpu::RecordingDevice>(1920, 1080);
        // These tests read neither texels nor the device's log of calls and draws.
        device->keepTexels = false;
        device->keepLog = false;
        ASSERT_TRUE(CreateGraphicDeviceWith(std::move(device)));
        SetFramePacer([] { return 1; });
        SetMainWindowHandle(nullptr);
        CreateGraphic();
        file::FileSystemInit();
        file::ResDatInit();
        TaskManager::Init();
        SceneSwitcher::Reset();
        ResetDrawLayers();
        SetScreenBrightness(0, 0.0f);
        Gumo::InitGameSettingStore();
        Gumo::ResetGumo2ModeSetting();
        Gumo::ResetFeverModeSetting();
        ResetRulesOnEntry() = 0;
        PreGameSettingTask::SetSaveWriter([] { return true; });
        saveFolder_ = fs::temp_directory_path() / ("gumo_pregame_addon_" + std::to_string(::getpid()));
        fs::create_directories(saveFolder_ / "addon" / "data");
        previousSaveFolder_ = save::GetSaveFolder();
        save::SetSaveFolder(saveFolder_.string() + "/");
        MakeAddOns();
        // The game's installer, as the run function calls it.
        host::BindAddOnContent();
    }
    void TearDown() override {
        PreGameSettingTask::SetSaveWriter(nullptr);
        TaskManager::Term();
        SceneSwitcher::Reset();
        ClearDrawLayerLists();
        file::ResDatTerm();
        file::FileSystemTerm();
        DestroyGraphic();
        ReleaseGraphicDevice();
        SetFramePacer(nullptr);
        file::SetAddOnFolder("");
        Gumo::Skin::SetSkinAddOnFolder("");
        save::SetSaveFolder(previousSaveFolder_);
        fs::remove_all(saveFolder_);
    }

    void Write(const std::string& name, const std::vector<uint8_t>& bytes) {
        std::ofstream(saveFolder_ / "addon" / "data" / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    void CopyAsset(const char* asset, const std::string& name) {
        fs::copy_file(file::BuildPath(asset, 0), saveFolder_ / "addon" / "data" / name);
    }
    // An icon archive: member 0 a 32 x 16 picture, or bytes that are no picture.
    static std::vector<uint8_t> Icon(bool picture) {
        std::vector<uint8_t> member =
            picture ? WriteDds(32, 16, gpu::Format::RGBA8, {std::vector<uint8_t>(32 * 16 * 4, 180)})
                    : std::vector<uint8_t>{'n', 'o', ' ', 'p', 'i', 'c', 't', 'u', 'r', 'e'};
        return file::narc::Write({member}, false);
    }
    // Backgrounds 1, 2 and 4 (ids 44, 45, 47): 1 with its icon, 2 with an icon that is no
    // picture, 4 without an icon. Skins 1 and 3 (ids 15, 17): 1 with its icon, 3 with a broken
    // one. Music 1 and 2 (cues 47, 48).
    void MakeAddOns() {
        for (const char* bg : {"bg_01.narc", "bg_02.narc", "bg_04.narc"}) CopyAsset("ingame_bg/bg_0002.narc", bg);
        Write("gamesetting_bg_icon_01.narc", Icon(true));
        Write("gamesetting_bg_icon_02.narc", Icon(false));
        std::vector<uint8_t> face(240, 0);
        const std::vector<uint8_t> sheet = WriteDds(4, 4, gpu::Format::RGBA8, {std::vector<uint8_t>(64, 200)});
        for (const char* n : {"01", "03"}) {
            Write(std::string("dlc_skin_face_p") + n + ".dat", face);
            Write(std::string("dlc_skin_p") + n + ".dat", sheet);
        }
        Write("gamesetting_skin_gm_icon_01.narc", Icon(true));
        Write("gamesetting_skin_gm_icon_03.narc", file::narc::Write({}, false));
        for (const char* bgm : {"bgm_01.narc", "bgm_02.narc"}) CopyAsset("sound/bgm/bgm_vz32forest.narc", bgm);
    }

    PreGameSettingTask* Open() {
        SceneSwitcher::Start(kSceneCharacterSelect);
        root_ = new TaskBase(0, nullptr);
        task_ = new PreGameSettingTask(root_, &input);
        for (int i = 0; i < 80 && task_->GetState() != PreGameSettingTask::kStateInput; ++i) Frame();
        EXPECT_EQ(task_->GetState(), PreGameSettingTask::kStateInput);
        return task_;
    }
    void Frame() {
        SceneSwitcher::Step();
        TaskManager::Execute();
        GetGraphic()->BeginFrame();
        GetGraphic()->SelectScreen(0, true);
        DrawRegisteredLayers(0);
        GetGraphic()->FlushBatches();
        ClearDrawLayerLists();
        TaskManager::DeleteKilled();
        input.EndFrame();
    }
    void Press(uint32_t mask) {
        input.Press(0, mask);
        Frame();
        input.Release(0, mask);
    }
    void Settle() {
        for (int i = 0; i < 90 && task_->GetState() != PreGameSettingTask::kStateInput; ++i) Frame();
    }
    // From the main page into the options page (left from Start wraps to the options button).
    void OpenOptions() {
        Press(kLeft);
        ASSERT_EQ(task_->GetCursor(), PreGameSettingTask::kButtonOptions);
        Press(kA);
        Settle();
        ASSERT_EQ(task_->GetPage(), PreGameSettingTask::kPageOption);
    }

    testing::PadInput input;
    fs::path saveFolder_;
    std::string previousSaveFolder_;
    TaskBase* root_ = nullptr;
    PreGameSettingTask* task_ = nullptr;
};

std::vector<int32_t> Range(int32_t from, int32_t to) {
    std::vector<int32_t> v;
    for (int32_t i = from; i <= to; ++i) v.push_back(i);
    return v;
}

TEST_F(PreGameAddOns, TheAddOnsFoundJoinTheListsAfterTheBuiltInEntries) {
    Gumo::SetupVersusCpuMatch(1, 2);
    auto* task = Open();
    const std::vector<int32_t>& backgrounds = task->GetBackgroundList();
    ASSERT_EQ(backgrounds.size(), 44u);
    EXPECT_EQ(std::vector<int32_t>(backgrounds.begin() + 41, backgrounds.end()), (std::vector<int32_t>{44, 45, 47}));
    std::vector<int32_t> skins = Range(0, 14);
    skins.push_back(15);
    skins.push_back(17);
    EXPECT_EQ(task->GetSkinList(), skins);
    const std::vector<int32_t>& music = task->GetBgmList();
    ASSERT_EQ(music.size(), 46u);
    EXPECT_EQ(music[0], -2);
    EXPECT_EQ(music[43], 46);
    EXPECT_EQ(music[44], 47);
    EXPECT_EQ(music[45], 48);
}

// Stepping up from the last built-in background: add-on 1 (its icon in texture 0, 32 pixels
// wide), then add-ons 2 (icon no picture) and 4 (no icon) are stepped over to random; down from
// random the same two are stepped over back to add-on 1, which OK stores.
TEST_F(PreGameAddOns, BackgroundsStepOntoTheAddOnWithAnIconAndOverTheOthers) {
    Gumo::SetupVersusCpuMatch(1, 2);
    Gumo::StyleOptionRecord* style = Gumo::GetCurrentStyleOptionRecord();
    style->randomFlags = 0;
    style->background = 38;  // the last of the built-in order (index 40)
    auto* task = Open();
    OpenOptions();
    Press(kDown);  // the background row
    EXPECT_EQ(task->GetOptionValue(0), 40);
    EXPECT_EQ(task->GetOptionSet().GetPicture(), 40);
    Press(kRight);
    EXPECT_EQ(task->GetOptionValue(0), 41);
    EXPECT_EQ(task->GetOptionSet().GetPicture(), 41) << "add-on 1's picture number: its id - 3";
    EXPECT_EQ(task->GetOptionItem(0).GetValue(), 1) << "shown as add-on 1";
    EXPECT_EQ(task->GetAddOnIconWidth(0), 32);
    Press(kRight);
    EXPECT_EQ(task->GetOptionValue(0), -1) << "add-ons 2 and 4 are stepped over";
    Press(kLeft);
    EXPECT_EQ(task->GetOptionValue(0), 41);
    Press(kStart);
    Settle();
    EXPECT_EQ(style->background, 44);
    for (int i = 0; i < 40; ++i) Frame();
    EXPECT_EQ(task->GetBackground()->GetCurrentId(), 44u) << "the add-on's own background behind the screen";
}

// Pictures of every kind a player may drop into the add-on folder as a background's icon: a PNG
// and a JPEG (made by ImageMagick; the picture reader takes them), a BC7 and a cube map DDS
// (written from the DDS tables; the DDS loader creates them). Each add-on is listed, and stepping
// onto it shows its picture, read through the game's own loading path.
TEST_F(PreGameAddOns, PicturesOfEveryKindShowAsTheirAddOnsIcon) {
    auto picture = [](const char* name) {
        std::ifstream f(std::string(GUMO_PICTURE_DIR) + "/" + name, std::ios::binary);
        return std::vector<uint8_t>{std::istreambuf_iterator<char>(f), {}};
    };
    const uint32_t faces[6] = {0xFF0000FF, 0x00FF00FF, 0x0000FFFF, 0xFFFF00FF, 0x00FFFFFF, 0xFF00FFFF};
    std::vector<uint8_t> bc7 = test::Bc7SolidBlock(127, 64, 0, 127);
    const std::vector<uint8_t> block = bc7;
    bc7.insert(bc7.end(), block.begin(), block.end());  // 8 x 4: two blocks
    const std::vector<std::vector<uint8_t>> icons = {
        picture("four.png"),                                       // 4 wide
        picture("solid.jpg"),                                      // 16 wide
        test::Dx10Dds(98, 3, 0, 1, 8, 4, 1, 1, bc7),               // 8 wide
        test::RgbaCubeDds(2, faces),                               // 2 wide
    };
    for (size_t i = 0; i < icons.size(); ++i) {
        ASSERT_GT(icons[i].size(), 0u);
        const std::string n = "0" + std::to_string(5 + i);
        CopyAsset("ingame_bg/bg_0002.narc", "bg_" + n + ".narc");
        Write("gamesetting_bg_icon_" + n + ".narc", file::narc::Write({icons[i]}, false));
    }
    Gumo::SetupVersusCpuMatch(1, 2);
    Gumo::StyleOptionRecord* style = Gumo::GetCurrentStyleOptionRecord();
    style->randomFlags = 0;
    style->background = 38;  // the last of the built-in order (index 40)
    auto* task = Open();
    const std::vector<int32_t>& backgrounds = task->GetBackgroundList();
    ASSERT_EQ(backgrounds.size(), 48u);
    EXPECT_EQ(std::vector<int32_t>(backgrounds.begin() + 44, backgrounds.end()), (std::vector<int32_t>{48, 49, 50, 51}));
    OpenOptions();
    Press(kDown);  // the background row
    Press(kRight);
    EXPECT_EQ(task->GetOptionValue(0), 41) << "add-on 1";
    const int widths[4] = {4, 16, 8, 2};
    for (int i = 0; i < 4; ++i) {
        Press(kRight);
        EXPECT_EQ(task->GetOptionValue(0), 44 + i) << "add-on " << 5 + i << " (2 and 4 are stepped over)";
        EXPECT_EQ(task->GetOptionItem(0).GetValue(), 5 + i);
        EXPECT_EQ(task->GetAddOnIconWidth(0), widths[i]) << "add-on " << 5 + i;
    }
    Press(kRight);
    EXPECT_EQ(task->GetOptionValue(0), -1);
}

// A stored add-on background whose icon does not load shows as random; a stored add-on skin
// whose icon does not load shows as skin 0. Stepping the skin from the last built-in one: add-on
// skin 1 (icon in texture 1), then add-on skin 3 (broken icon) is stepped over to random.
TEST_F(PreGameAddOns, AnAddOnWithoutItsIconIsNotShown) {
    Gumo::SetupVersusCpuMatch(1, 2);
    Gumo::StyleOptionRecord* style = Gumo::GetCurrentStyleOptionRecord();
    style->randomFlags = 0;
    style->background = 45;
    style->skin = 17;
    auto* task = Open();
    OpenOptions();
    EXPECT_EQ(task->GetOptionValue(0), -1);
    EXPECT_EQ(task->GetOptionValue(1), 0);
    Press(kDown);
    Press(kDown);  // the skin row
    Press(kLeft);  // skin 0 -> random
    Press(kLeft);  // random -> add-on skin 3 (stepped over) -> add-on skin 1
    EXPECT_EQ(task->GetOptionValue(1), 15);
    EXPECT_EQ(task->GetOptionSet().GetSkin(), 15);
    EXPECT_EQ(task->GetAddOnIconWidth(1), 32);
    Press(kRight);
    EXPECT_EQ(task->GetOptionValue(1), -1);
}

// The music row reaches the add-on music after the built-in entries (no icon needed); OK stores
// the add-on's cue.
TEST_F(PreGameAddOns, MusicStepsOntoTheAddOnMusic) {
    Gumo::SetupVersusCpuMatch(1, 2);
    Gumo::StyleOptionRecord* style = Gumo::GetCurrentStyleOptionRecord();
    style->randomFlags = 0;
    style->background = 3;
    style->skin = 0;
    style->music = 46;  // the last built-in entry (index 43)
    style->musicOn = 1;
    auto* task = Open();
    OpenOptions();
    EXPECT_EQ(task->GetOptionValue(2), 43);
    Press(kDown);
    Press(kDown);
    Press(kDown);  // the music row
    Press(kRight);
    EXPECT_EQ(task->GetOptionValue(2), 44);
    EXPECT_EQ(task->GetOptionItem(2).GetValue(), 1) << "shown as add-on 1";
    Press(kRight);
    EXPECT_EQ(task->GetOptionValue(2), 45);
    Press(kStart);
    Settle();
    EXPECT_EQ(style->music, 48);
    EXPECT_EQ(style->musicOn, 1);
}

}  // namespace
}  // namespace gumo::menu::pregame
