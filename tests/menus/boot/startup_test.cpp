// The boot's start-up on the real save layer and real worker threads, in a temporary save folder:
// the first start writes data.bin, the second loads it without writing, and a file that cannot be
// read or is damaged is kept and reported, never overwritten.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "menus/boot/overlays.h"
#include "menus/boot/startup_save.h"
#include "menus/boot/system_dialog.h"
#include "src/system/core/subthread.h"
#include "src/system/save/ext_save.h"
#include "src/system/save/save_file.h"
#include "src/system/save/save_io.h"
#include "src/system/user/trophy.h"
#include "tests/menus/boot/boot_fixture.h"

namespace gumo::boot::testing {
namespace {

namespace fs = std::filesystem;

class Startup : public BootFixture {
protected:
    void SetUp() override {
        BootFixture::SetUp();
        char tmpl[] = "/tmp/gumo_boot_XXXXXX";
        dir_ = mkdtemp(tmpl);
        save::SetSaveFolder(dir_);
        save::SetSaveFileError(0);
        save::ResetSaveAccounts();
        save::ResetSaveDataReady();
        save::CreateExtSaveDataUtility();
        CreateTrophySystem({});
        // The boot's first scene needs no screen here.
        for (uint32_t id = kSceneLogo; id <= kSceneDemoPlay; ++id) RegisterSceneFactory(id, nullptr);
    }
    void TearDown() override {
        TaskManager::Term();
        SystemStartupTeardown();
        DeleteTrophySystem();
        save::ResetSaveAccounts();
        save::DestroyExtSaveDataUtility();
        save::SetSaveWriteCutForTest(-1);
        fs::remove_all(dir_);
        BootFixture::TearDown();
    }
    std::string SavePath() const { return dir_ + "/" + save::kSaveFileName; }
    std::vector<uint8_t> FileBytes() const {
        std::ifstream in(SavePath(), std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // Task passes only (the scene switch is checked, not stepped), real time between frames so
    // that the workers can finish.
    void Pass() {
        ServeAllocRequests();  // the frame loop's service of the save threads' memory
        TaskManager::Execute();
        TaskManager::DeleteKilled();
        input.EndFrame();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Runs the boot until it has started the first scene (or asks something); false on time-out.
    bool BootUntil(const std::function<bool()>& done) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            Pass();
        }
        return true;
    }
    PlatformStartupSaveTask* SaveTask() const {
        auto* platform = static_cast<PlatformStartupTask*>(GetSystemStartupTask() != nullptr
                                                                ? GetSystemStartupTask()->FirstChild()
                                                                : nullptr);
        return platform != nullptr ? static_cast<PlatformStartupSaveTask*>(platform->GetSaveTask()) : nullptr;
    }
    // Boots and answers a dialog of the save task with a decide on its default.
    bool BootAnsweringDialogs(bool pressRight = false) {
        CreateSystemStartupTask();
        return BootUntil([&] {
            if (PlatformStartupSaveTask* task = SaveTask()) {
                if (SystemDialog* d = task->GetDialog(); d != nullptr && d->GetState() == SystemDialog::kStateChoice) {
                    d->SetInput(&input);
                    asked.push_back(task->GetFailure());
                    if (pressRight) input.Press(menu::kButtonRight);
                    Pass();
                    input.Press(menu::kButtonA);
                }
            }
            return SceneSwitcher::IsEnabled();
        });
    }
    std::string dir_;
    std::vector<uint32_t> asked;
};

TEST_F(Startup, FirstStartWritesTheSaveFileAndTheSecondLoadsItWithoutWriting) {
    CreateSystemStartupTask();
    uint32_t done = 0;
    ASSERT_TRUE(BootUntil([&] {
        if (PlatformStartupSaveTask* t = SaveTask()) done = t->GetDone();
        return SceneSwitcher::IsEnabled();
    }));
    EXPECT_EQ(done, PlatformStartupSaveTask::kCreated);
    EXPECT_EQ(SceneSwitcher::GetCurrentScene(), kSceneAttention);
    EXPECT_EQ(fs::file_size(SavePath()), 9857024u);
    EXPECT_TRUE(GetTrophySystem()->IsEnabled());
    EXPECT_EQ(GetSystemStartupTask(), nullptr) << "the boot tasks remove themselves";
    ASSERT_NE(GetSaveIcon(), nullptr);
    EXPECT_NE(GetTrickDisp(), nullptr);
    EXPECT_NE(GetConnectingIcon(), nullptr);

    // The second start of the program.
    const std::vector<uint8_t> first = FileBytes();
    const uint32_t writes = save::GetSaveFileWriteCount();
    TaskManager::Term();
    TaskManager::Init();
    SystemStartupTeardown();
    save::ResetSaveAccounts();
    CreateSystemStartupTask();
    ASSERT_TRUE(BootUntil([&] {
        if (PlatformStartupSaveTask* t = SaveTask()) done = t->GetDone();
        return SceneSwitcher::IsEnabled();
    }));
    EXPECT_EQ(done, PlatformStartupSaveTask::kLoaded);
    EXPECT_EQ(save::GetSaveFileWriteCount(), writes);
    EXPECT_EQ(FileBytes(), first);
    EXPECT_TRUE(save::IsSaveDataReady());
    EXPECT_TRUE(problems.empty()) << problems.front();
}

TEST_F(Startup, AnUnreadableSaveFileIsKeptAndThePlayerAsked) {
    fs::create_directory(SavePath());  // there, but no file that can be read
    ASSERT_TRUE(BootAnsweringDialogs());
    EXPECT_EQ(asked, (std::vector<uint32_t>{PlatformStartupSaveTask::kFailureRead}));
    EXPECT_TRUE(fs::is_directory(SavePath())) << "never replaced";
    EXPECT_FALSE(save::IsSaveDataReady()) << "the player chose to play on without saving";
    EXPECT_EQ(SceneSwitcher::GetCurrentScene(), kSceneAttention);
}

TEST_F(Startup, RetryReadsTheFileOnceItCanBeRead) {
    fs::create_directory(SavePath());
    CreateSystemStartupTask();
    ASSERT_TRUE(BootUntil([&] {
        PlatformStartupSaveTask* t = SaveTask();
        return t != nullptr && t->GetDialog() != nullptr && t->GetDialog()->GetState() == SystemDialog::kStateChoice;
    }));
    SystemDialog* dialog = SaveTask()->GetDialog();
    dialog->SetInput(&input);
    fs::remove(SavePath());  // the player makes room in the meantime
    input.Press(menu::kButtonLeft);  // from "no" to "yes"
    Pass();
    EXPECT_EQ(dialog->GetCursor(), SystemDialog::kCursorYes);
    input.Press(menu::kButtonA);
    uint32_t done = 0;
    ASSERT_TRUE(BootUntil([&] {
        if (PlatformStartupSaveTask* t = SaveTask()) done = t->GetDone();
        return SceneSwitcher::IsEnabled();
    }));
    EXPECT_EQ(done, PlatformStartupSaveTask::kCreated) << "read again: no file, so a fresh one";
    EXPECT_EQ(fs::file_size(SavePath()), 9857024u);
}

TEST_F(Startup, ADamagedBlockIsSalvagedWithACopyAndTold) {
    CreateSystemStartupTask();
    ASSERT_TRUE(BootUntil([] { return SceneSwitcher::IsEnabled(); }));
    TaskManager::Term();
    TaskManager::Init();
    SystemStartupTeardown();
    save::ResetSaveAccounts();
    // One byte of the ADDI block (at 8752) changed: its check fails.
    std::vector<uint8_t> bytes = FileBytes();
    bytes[8752 + 100] ^= 0x5A;
    std::ofstream(SavePath(), std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));

    ASSERT_TRUE(BootAnsweringDialogs());
    EXPECT_EQ(asked, (std::vector<uint32_t>{PlatformStartupSaveTask::kFailureNone})) << "told once, nothing asked";
    EXPECT_FALSE(save::ListDamagedCopies(save::kSaveFileName).empty()) << "the damaged file was copied";
    EXPECT_EQ(fs::file_size(SavePath()), 9857024u);
    EXPECT_TRUE(save::IsSaveDataReady());
    std::vector<uint8_t> addi(409600);
    EXPECT_EQ(save::ReadSaveBlock(save::kBlockAdditional, addi.data(), 409600), save::kSaveOk)
        << "the fresh ADDI record was written back";
}

TEST_F(Startup, AFailedCreationIsAskedAndNoSavingLeavesNoFile) {
    save::SetSaveWriteCutForTest(0);  // every write stops short
    ASSERT_TRUE(BootAnsweringDialogs());
    EXPECT_EQ(asked, (std::vector<uint32_t>{PlatformStartupSaveTask::kFailureCreate}));
    EXPECT_FALSE(save::IsSaveDataReady());
    EXPECT_FALSE(fs::exists(SavePath()) && fs::file_size(SavePath()) == 9857024u);
}

}  // namespace
}  // namespace gumo::boot::testing
