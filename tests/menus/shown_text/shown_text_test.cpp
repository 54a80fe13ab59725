// Walks the menu screens and their popups in Japanese and checks every text the renderer is handed
// (message boxes, text casts of the UI scenes, the system text overlay) against the message tables
// of the asset folder. A shown text passes when it is one table message (numbers and the allowed
// literals below standing in for its placeholders), or a window of at least eight characters of
// one (a fitted or scrolling text). Where a table has a Japanese and an English version, a shown
// text that is a message of the English version only (not of the Japanese one) fails: a Japanese
// player must see the Japanese text there, not merely some table's text.
#include <dirent.h>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "menus/academy/academy_menus.h"
#include "menus/boot/boot.h"
#include "menus/boot/boot_screens.h"
#include "menus/charaselect/chara_select.h"
#include "menus/pregame/pregame_task.h"
#include "menus/staffroll/staff_roll.h"
#include "menus/challenge/challenge_screens.h"
#include "menus/mydata/mydata_menu.h"
#include "menus/online/online_screens.h"
#include "menus/options/options_menu.h"
#include "menus/station/station_screens.h"
#include "menus/boot/system_dialog.h"
#include "menus/tournament/tournament_task.h"
#include "src/game/match/game_setting.h"
#include "src/game/match/match_setup.h"
#include "src/system/core/random.h"
#include "tests/menus/shown_text/cast_string.h"
#include "tests/menus/charaselect/chara_fixture.h"
#include "tests/menus/frame/menu_golden.h"
#include "tests/menus/pregame/pad_input.h"
#include "tests/system/core/scene_stubs.h"
#include "src/graphic/text_probe.h"
#include "src/system/file/localize.h"
#include "src/system/text/mtx.h"
#include "tests/menus/mydata/mydata_fixture.h"

namespace gumo::menu::testing {
namespace {
constexpr const char* kAssetRoot = "gameAsset/steam/gameAsset/";

// Texts shown without a table: the player's own names, the names the system gives (the display
// adapter; the audio devices are the table's "Default" and "No Audio" here) and the figures the
// screens format. Digits are always allowed (a run of them is one placeholder), so are these
// symbols around them.
const char* const kAllowedLiterals[] = {"Player", "Guest", "headless DISPLAY1"};
const std::u16string kAllowedSymbols = u"#/:.,-+%()xX×~'\"!?<>[]";

bool IsSpace(char16_t c) { return c == u' ' || c == u'\n' || c == u'\r' || c == u'\t' || c == u'\u3000'; }

// Whitespace dropped, every run of digits and every placeholder ("○", "%d", "%2d", "%s") one '#';
// in a table's text also a "×" (the day's place of the rate ranking's date; in a shown text it
// stands as itself, as in "1920 × 1080").
std::u16string Normalise(const std::u16string& s, bool table = false) {
    std::u16string out;
    for (size_t i = 0; i < s.size(); ++i) {
        const char16_t c = s[i];
        if (IsSpace(c)) continue;
        bool hash = false;
        if (c >= u'0' && c <= u'9') {
            while (i + 1 < s.size() && s[i + 1] >= u'0' && s[i + 1] <= u'9') ++i;
            hash = true;
        } else if (c == u'\u25CB' || (table && c == u'\u00D7')) {
            hash = true;
        } else if (c == u'%') {
            size_t j = i + 1;
            while (j < s.size() && s[j] >= u'0' && s[j] <= u'9') ++j;
            if (j < s.size() && (s[j] == u'd' || s[j] == u's' || s[j] == u'u')) {
                i = j;
                hash = true;
            }
        }
        if (hash) {
            if (out.empty() || out.back() != u'#') out.push_back(u'#');
        } else {
            out.push_back(c);
        }
    }
    return out;
}

std::u16string Widen(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }

std::string Narrow(const std::u16string& s) {
    std::string out;
    for (char16_t c : s) {
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

class TableTexts {
public:
    // Every table of the asset folder in Japanese: "...Japanese.mtx" and tables without a language.
    void LoadAll(const std::string& dir) {
        DIR* d = opendir(dir.c_str());
        if (d == nullptr) return;
        while (dirent* e = readdir(d)) {
            const std::string name = e->d_name;
            if (name == "." || name == "..") continue;
            const std::string path = dir + "/" + name;
            if (e->d_type == DT_DIR) {
                LoadAll(path);
                continue;
            }
            if (name.size() < 4 || name.compare(name.size() - 4, 4, ".mtx") != 0) continue;
            static const char* const kOtherLanguages[] = {"English", "French", "German", "Spanish",
                                                          "Korean", "Chinese"};
            bool other = false;
            for (const char* l : kOtherLanguages) other = other || name.find(l) != std::string::npos;
            if (!other) Load(path, &texts_);
            const size_t english = name.find("English.mtx");
            if (english != std::string::npos && english + 11 == name.size()) {
                // Only the messages the Japanese version lacks (a "Ver. ○" reads the same in both).
                std::set<std::u16string> japanese, english_texts;
                Load(dir + "/" + name.substr(0, english) + "Japanese.mtx", &japanese);
                if (japanese.empty()) continue;
                Load(path, &english_texts);
                for (const std::u16string& t : english_texts)
                    if (japanese.count(t) == 0) englishOnly_.insert(t);
            }
        }
        closedir(d);
    }
    size_t Count() const { return texts_.size(); }
    size_t EnglishOnlyCount() const { return englishOnly_.size(); }
    // True when the text is a message of an English table that its Japanese version does not hold.
    bool IsEnglishOnly(const std::u16string& shown) const { return englishOnly_.count(Normalise(shown)) != 0; }

    bool Accepts(const std::u16string& shown) const {
        if (Matches(Normalise(shown))) return true;
        std::u16string s = shown;
        for (const char* lit : kAllowedLiterals) {
            const std::u16string w = Widen(lit);
            for (size_t at = s.find(w); at != std::u16string::npos; at = s.find(w, at + 1)) s.replace(at, w.size(), u"0");
        }
        return Matches(Normalise(s));
    }

private:
    bool Matches(const std::u16string& n) const {
        if (n.empty()) return true;
        if (std::all_of(n.begin(), n.end(), [](char16_t c) { return kAllowedSymbols.find(c) != std::u16string::npos; }))
            return true;
        if (texts_.count(n) != 0) return true;
        if (n.size() >= 8)
            for (const std::u16string& t : texts_)
                if ((t + t).find(n) != std::u16string::npos) return true;
        return false;
    }
    static void Load(const std::string& path, std::set<std::u16string>* texts) {
        std::ifstream f(path, std::ios::binary);
        std::vector<uint8_t> image((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
        message::ResText table;
        if (!table.Relocate(std::move(image))) return;
        std::vector<char16_t> buf(4096);
        for (uint32_t g = 0; g < table.GroupCount(); ++g)
            for (uint32_t m = 0; m < table.MessageCount(g); ++m) {
                message::CopyMessagePlain(buf.data(), buf.size(), table.GetMessage(g, m));
                const std::u16string n = Normalise(buf.data(), true);
                if (!n.empty()) texts->insert(n);
            }
    }
    std::set<std::u16string> texts_;
    std::set<std::u16string> englishOnly_;
};

class ShownTextWalk : public MydataFixture {
protected:
    void SetUp() override {
        MydataFixture::SetUp();
        language_ = file::GetLanguage();
        file::SetLanguage(0);
        options::RegisterOptionsScreen();
        RegisterAcademyScreens();
        online::RegisterOnlineScreens();
        RegisterChallengeScreens();
        station::RegisterStationScreens();
        tables_.LoadAll(std::string(kAssetRoot) + "vosk");
        SetTextDrawObserver(&ShownTextWalk::Observe, this);
    }
    void TearDown() override {
        SetTextDrawObserver(nullptr, nullptr);
        for (uint32_t id : {kScreenMydataOptions, kScreenAcademyMenu, kScreenLessonTry, kScreenInternetMenu,
                            kScreenChallengeMenu, kScreenLeague, kScreenInternetMatching, kScreenLeagueStandby,
                            kScreenRateRanking, kScreenClubStandby, kScreenMydataPlayer, kScreenMydataRecords,
                            kScreenBroadcast, kScreenReplayPost, kScreenReplayPost2})
            RegisterMenuScreen(id, nullptr);
        MydataFixture::TearDown();
        file::SetLanguage(language_);
    }
    static void Observe(TextDrawPath path, const std::u16string& text, void* user) {
        auto* self = static_cast<ShownTextWalk*>(user);
        const std::u16string t = path == TextDrawPath::kTextCast ? DecodeCastString(text) : text;
        if (self->tables_.IsEnglishOnly(t)) {
            self->failures_[self->where_].insert("English where a Japanese table exists: " + Narrow(t));
            return;
        }
        if (self->tables_.Accepts(t)) return;
        self->failures_[self->where_].insert(Narrow(t));
    }
    // Opens the screen on top of the current one and lets it settle (a screen that waits for a
    // connection never takes input: its texts are still recorded).
    bool Open(uint32_t screen, const std::string& where) {
        where_ = where;
        // The screen below closes while the new one opens: it reads no more of the walk's keys.
        if (Screen() != nullptr) Screen()->SetInput(&quiet_);
        MainMenuSeq::RequestScreen(screen);
        CloseCurrent();
        const bool ok =
            StepUntil([&] { return TopScreen() == screen && Screen() != nullptr && Screen()->IsIdle(); }, 300);
        Steps(10);
        return ok;
    }
    void Back() {
        where_ = "main menu";
        if (Screen() != nullptr) Screen()->SetInput(&quiet_);
        MainMenuSeq::RequestScreen(kScreenBack);
        CloseCurrent();
        StepUntil([&] { return Screen() != nullptr && Screen()->IsIdle(); }, 300);
        Steps(5);
    }
    // One frame without handing the walk's input to the current screen: the sequencer moves it to
    // its closing place, where it keeps the quiet input.
    void CloseCurrent() {
        Frame();
        in.EndFrame();
    }
    // Presses a button (or a row of them) and lets the screen answer for a while.
    void Walk(const std::string& where, std::initializer_list<uint32_t> buttons, int frames = 30) {
        where_ = where;
        for (uint32_t b : buttons) {
            Press(b);
            Steps(frames);
        }
    }

    TableTexts tables_;
    uint32_t language_ = 0;
    SetupInput quiet_;
    std::vector<std::string> visited_;
    std::string where_ = "main menu";
    std::map<std::string, std::set<std::string>> failures_;
    std::string Report() const {
        std::string r;
        for (const auto& [where, texts] : failures_) {
            r += where + ":\n";
            for (const std::string& t : texts) r += "  \"" + t + "\"\n";
        }
        return r;
    }
};

constexpr uint32_t U = kButtonUp, D = kButtonDown, L = kButtonLeft, R = kButtonRight, A = kButtonA, B = kButtonB,
                   X = kButtonX;

// A screen of the walk, opened from the main menu, and the keys walked on it (cancel closes what
// they open; a key that leaves the screen ends its walk).
struct Visit {
    uint32_t screen;
    const char* name;
    std::vector<uint32_t> keys;
};

const Visit kVisits[] = {
    {kScreenMainMenu, "main menu", {R, R, D, L, U, L}},
    {kScreenSoloSelect, "solo select", {D, D, U, U}},
    {kScreenLocalSelect, "local select", {D, D, U, U}},
    {kScreenMydataMenu, "my data", {R, D, L, U}},
    // The profile: on the icon tab OK without a change (nothing changed), the reset question, a
    // changed row and the discard question (yes); then the other tabs' rows.
    {kScreenMydataPlayer,
     "profile",
     {A, D, D, D, A, B, X, B, U, U, U, R, B, R, A, R, A, D, D, D, B, R, A, R, B, R, A, D, D, D, D, B}},
    // The records pages.
    {kScreenMydataRecords, "records", {R, R, R, R, R, D, R, D}},
    // The options: on the basic tab a changed row and the discard question (no), the change saved
    // (saving, saved), the reset question (no), OK without a change (nothing changed); a new screen
    // mode tried and the discard question (yes); OK on the unchanged mouse tab (nothing changed);
    // the other tabs' rows, a changed pad layout and keyboard layout dropped.
    {kScreenMydataOptions,
     "options",
     {D, R, B, B, D, D, D, D, D, A, U, U, B, X, B, D, D, D, D, D, A, B, B,
      R, D, D, D, D, R, D, A, B, B, R, A,
      R, D, D, D, D, A, B, B,
      R, D, R, B, R, A,
      R, D, R, R, R, D, B, R, A,
      R, D, B}},
    // The viewing pages: the replay lists, the staff-roll page and the music player.
    {kScreenMydataViewing, "viewing", {D, U, R, D, U, R, D, U, R, D, U, R}},
    {kScreenAcademyMenu, "academy", {R, L, D, U}},
    {kScreenInternetMenu, "internet menu", {D, U}},
    {kScreenChallengeMenu, "challenge menu", {D, U, R, L}},
    {kScreenLeague, "league", {}},
    {kScreenRateRanking, "rate ranking", {}},
    {kScreenBroadcast, "station", {}},
    {kScreenReplayPost, "replay post", {}},
};

class ShownTextScreen : public ShownTextWalk, public ::testing::WithParamInterface<Visit> {};

TEST_P(ShownTextScreen, EveryShownTextComesFromATable) {
    const Visit& v = GetParam();
    ASSERT_GT(tables_.Count(), 100u);
    ASSERT_GT(tables_.EnglishOnlyCount(), 50u);  // the English-only texts of the my-data and set-up tables
    ASSERT_TRUE(StartMenus());
    Steps(30);
    if (v.screen != kScreenMainMenu) Open(v.screen, v.name);
    for (uint32_t k : v.keys) {
        StepUntil([&] { return TopScreen() != v.screen || (Screen() != nullptr && Screen()->IsIdle()); }, 150);
        if (TopScreen() != v.screen) break;  // the keys left the screen
        Walk(v.name, {k}, 25);
    }
    // Back to the main menu.
    if (v.screen != kScreenMainMenu && TopScreen() == v.screen) Back();
    EXPECT_TRUE(StepUntil([&] { return TopScreen() == kScreenMainMenu && Screen() != nullptr && Screen()->IsIdle(); }, 300));
    EXPECT_TRUE(failures_.empty()) << Report();
}

INSTANTIATE_TEST_SUITE_P(Screens, ShownTextScreen, ::testing::ValuesIn(kVisits), [](const auto& info) {
    std::string name = info.param.name;
    for (char& c : name)
        if (c == ' ') c = '_';
    return name;
});

// The scenes outside the menu screens, walked in Japanese: the title and its quit question, character
// select of two people (characters, pad layouts, ready), the pre-game settings of a match against
// a computer (its pages) and the staff roll to its end. The people's own names (the set-up's and the
// local users' names) pass.
class ShownTextScenes : public MenuGoldenFixture {
protected:
    void SetUp() override {
        MenuGoldenFixture::SetUp();
        language_ = file::GetLanguage();
        file::SetLanguage(0);
        SysRandSetState(2026);
        Gumo::InitGameSettingStore();
        Gumo::ResetGumo2ModeSetting();
        Gumo::ResetFeverModeSetting();
        Gumo::ResetGameSaveRecord(Gumo::GetGameSaveRecord());
        stubs_.emplace();
        tables_.LoadAll(std::string(kAssetRoot) + "vosk");
        SetTextDrawObserver(&ShownTextScenes::Observe, this);
    }
    void TearDown() override {
        SetTextDrawObserver(nullptr, nullptr);
        if (TaskBase* root = SceneSwitcher::GetRootTask()) root->Kill();
        for (int i = 0; i < 4; ++i) Step();
        for (uint32_t id : {uint32_t{kSceneTitle}, uint32_t{kScenePreGameSetting}, uint32_t{kSceneStaffRoll}})
            RegisterSceneFactory(id, nullptr);
        stubs_.reset();
        MenuGoldenFixture::TearDown();
        file::SetLanguage(language_);
    }
    static void Observe(TextDrawPath path, const std::u16string& text, void* user) {
        auto* self = static_cast<ShownTextScenes*>(user);
        const std::u16string t = path == TextDrawPath::kTextCast ? DecodeCastString(text) : text;
        ++self->drawn_;
        for (uint32_t e = 0; e < 8; ++e) {
            const Gumo::PlayerSettingRecord* r = Gumo::GetPlayerSetting8P(e);
            if (r != nullptr && !r->IsCpu() && t == Gumo::NameOf(r->name)) return;
        }
        for (uint32_t u = 0; u < 4; ++u)
            if (t == Gumo::GetUserName(u)) return;
        if (self->tables_.IsEnglishOnly(t)) self->failures_.insert("English where a Japanese table exists: " + Narrow(t));
        else if (!self->tables_.Accepts(t)) self->failures_.insert(Narrow(t));
    }
    // A frame of the tasks, drawn every drawEvery_-th time (what a screen shows stays for many
    // frames).
    void Step() {
        if (++frame_ % drawEvery_ == 0) {
            Frame();
        } else {
            SceneSwitcher::Step();
            TaskManager::Execute();
            ClearDrawLayerLists();
            TaskManager::DeleteKilled();
        }
        pads_.EndFrame();
        input_.EndFrame();
    }
    void Steps(int n) {
        for (int i = 0; i < n; ++i) Step();
    }
    // A tap of a button of a player, on character select's pads and the pre-game's input alike.
    void Tap(int player, uint32_t mask) {
        pads_.Press(player, mask);
        input_.Press(player, mask);
        Step();
        pads_.Release(player, mask);
        input_.Release(player, mask);
        Step();
    }
    std::string Report() const {
        std::string r;
        for (const std::string& t : failures_) r += "  \"" + t + "\"\n";
        return r;
    }

    std::optional<gumo::testing::StubScenes> stubs_;
    PadsInput pads_;
    pregame::testing::PadInput input_;
    TableTexts tables_;
    uint32_t language_ = 0;
    int frame_ = 0;
    int drawEvery_ = 3;
    int drawn_ = 0;
    std::set<std::string> failures_;
};

TEST_F(ShownTextScenes, TitleAndItsQuitQuestion) {
    ASSERT_GT(tables_.Count(), 100u);
    boot::RegisterBootScenes();
    SceneSwitcher::Start(kSceneTitle);
    Steps(120);
    auto* title = dynamic_cast<boot::TitleTask*>(SceneSwitcher::GetRootTask());
    ASSERT_NE(title, nullptr);
    // Along the items, then the quit question (cancel) and back.
    title->SetInput(&input_);
    for (uint32_t k : {kButtonLeft, kButtonRight, kButtonRight, kButtonLeft, kButtonDown, kButtonUp, kButtonB}) {
        Tap(0, k);
        Steps(30);
    }
    Tap(0, kButtonLeft);
    Steps(30);
    EXPECT_TRUE(failures_.empty()) << Report();
}

TEST_F(ShownTextScenes, CharacterSelectOfTwoPeople) {
    ASSERT_GT(tables_.Count(), 100u);
    Gumo::SetupVersusMatch(1, 2, 0);
    auto* screen = new CharacterSelect(nullptr, &pads_, nullptr);
    for (int i = 0; i < 120 && !(screen->GetStage() == CharacterSelect::kStageCharacters && screen->IsInputActive()); ++i)
        Step();
    ASSERT_EQ(screen->GetStage(), CharacterSelect::kStageCharacters);
    // Each person moves, chooses a character, looks at the pad layouts and is ready.
    for (int p = 0; p < 2; ++p)
        for (uint32_t k : {kButtonRight, kButtonDown, kButtonA, kButtonRight, kButtonLeft, kButtonA}) {
            Tap(p, k);
            Steps(12);
        }
    Steps(60);
    EXPECT_GT(drawn_, 0);
    EXPECT_TRUE(failures_.empty()) << Report();
    screen->Kill();
}

// The pre-game settings of one person against a computer: the main page, the game settings along
// their rows, and back.
TEST_F(ShownTextScenes, PreGameSettingsAndTheirPages) {
    ASSERT_GT(tables_.Count(), 100u);
    Gumo::SetupVersusCpuMatch(1, 2);
    pregame::RegisterPreGameScene();
    SceneSwitcher::Start(kScenePreGameSetting);
    for (int i = 0; i < 6 && SceneSwitcher::GetRootTask() == nullptr; ++i) Step();
    auto* task = dynamic_cast<pregame::PreGameSettingTask*>(SceneSwitcher::GetRootTask());
    ASSERT_NE(task, nullptr);
    task->SetInput(&input_);
    Steps(60);
    // Along the main page's buttons into the game settings, along their rows, and back.
    for (uint32_t k : {kButtonRight, kButtonRight, kButtonA, kButtonDown, kButtonRight, kButtonLeft, kButtonDown,
                       kButtonDown, kButtonRight, kButtonB, kButtonLeft, kButtonLeft, kButtonLeft}) {
        Tap(0, k);
        Steps(20);
    }
    EXPECT_GT(drawn_, 0);
    EXPECT_TRUE(failures_.empty()) << Report();
}

TEST_F(ShownTextScenes, StaffRollToItsEnd) {
    ASSERT_GT(tables_.Count(), 100u);
    staffroll::RegisterStaffRollScene();
    SceneSwitcher::Start(kSceneStaffRoll);
    for (int i = 0; i < 6 && staffroll::GetStaffRoll() == nullptr; ++i) Step();
    staffroll::AdventureStaffRoll* roll = staffroll::GetStaffRoll();
    ASSERT_NE(roll, nullptr);
    drawEvery_ = 30;  // a credit stays up far longer than half a second
    for (int i = 0; i < 30000 && staffroll::GetStaffRoll() != nullptr &&
                    roll->GetState() <= staffroll::AdventureStaffRoll::kStateShow;
         ++i)
        Step();
    EXPECT_GT(drawn_, 0);
    EXPECT_TRUE(failures_.empty()) << Report();
}

// The tournament (a scene of its own): one person and three CPUs with the match for third place,
// walked in Japanese from the bracket through the person's matches (one of them without a
// winner), the drawn CPU matches, the pause menu and the champion to the end.
class ShownTextTournament : public MenuGoldenFixture {
protected:
    void SetUp() override {
        MenuGoldenFixture::SetUp();
        language_ = file::GetLanguage();
        file::SetLanguage(0);
        SysRandSetState(2026);
        Gumo::InitGameSettingStore();
        Gumo::ResetGumo2ModeSetting();
        Gumo::ResetFeverModeSetting();
        tournament::RegisterTournamentScene();
        stubs_.emplace();
        tables_.LoadAll(std::string(kAssetRoot) + "vosk");
        SetTextDrawObserver(&ShownTextTournament::Observe, this);
    }
    void TearDown() override {
        SetTextDrawObserver(nullptr, nullptr);
        stubs_.reset();
        MenuGoldenFixture::TearDown();
        file::SetLanguage(language_);
    }
    static void Observe(TextDrawPath path, const std::u16string& text, void* user) {
        auto* self = static_cast<ShownTextTournament*>(user);
        std::u16string t = path == TextDrawPath::kTextCast ? DecodeCastString(text) : text;
        ++self->drawn_;
        // The people's own names (the set-up's) are theirs to choose.
        for (uint32_t e = 0; e < 8; ++e) {
            const Gumo::PlayerSettingRecord* r = Gumo::GetPlayerSetting8P(e);
            if (r != nullptr && !r->IsCpu() && t == Gumo::NameOf(r->name)) return;
        }
        // A score: its label (a message) followed by the two numbers joined by a dash.
        const std::u16string n = Normalise(t);
        if (n.size() > 3 && n.compare(n.size() - 3, 3, u"#-#") == 0) t = t.substr(0, t.find_last_not_of(u"0123456789 -") + 1);
        if (self->tables_.IsEnglishOnly(t)) self->failures_.insert("English where a Japanese table exists: " + Narrow(t));
        else if (!self->tables_.Accepts(t)) self->failures_.insert(Narrow(t));
    }
    tournament::TournamentTask* Task() { return dynamic_cast<tournament::TournamentTask*>(SceneSwitcher::GetRootTask()); }
    // A frame of the tasks, drawn every third time (what a screen shows stays for many frames).
    void Step() {
        if (++frame_ % 3 == 0) {
            Frame();
        } else {
            SceneSwitcher::Step();
            TaskManager::Execute();
            ClearDrawLayerLists();
            TaskManager::DeleteKilled();
        }
        input_.EndFrame();
        if (SceneSwitcher::GetRequestedScene() == kSceneBattle2P) matchRequested_ = true;
    }
    void Press(uint32_t mask) {
        input_.Press(0, mask);
        Step();
        input_.Release(0, mask);
        Step();
    }
    tournament::TournamentTask* Attach() {
        for (int i = 0; i < 10 && Task() == nullptr; ++i) Step();
        tournament::TournamentTask* t = Task();
        if (t != nullptr) t->SetInput(&input_);
        for (int i = 0; i < 40 && t != nullptr && t->GetState() != OutgameTask::kStateInputLoop; ++i) Step();
        return t;
    }
    // Until the step: questions answered yes, A now and then to hurry the waits, every frame drawn
    // now and then.
    bool RunTo(tournament::TournamentTask* t, uint16_t step, int limit = 6000) {
        for (int f = 0; f < limit; ++f) {
            if (t->GetStep() == step) return true;
            boot::SystemDialog* d = t->Dialog();
            if (d->GetState() == boot::SystemDialog::kStateChoice) {
                for (int i = 0; i < 6; ++i) Step();  // the question is drawn
                if (d->GetCursor() != boot::SystemDialog::kCursorYes) Press(kButtonLeft);
                else Press(kButtonA);
                continue;
            }
            if (f % 9 == 0) Press(kButtonA);
            else Step();
        }
        return t->GetStep() == step;
    }
    // The person's announced match claimed on the keyboard, played elsewhere, and its result
    // written back as the match leaves it.
    tournament::TournamentTask* PlayPersonsMatch(tournament::TournamentTask* t, int winner) {
        if (!RunTo(t, tournament::TournamentTask::kStepClaims)) return nullptr;
        for (int i = 0; i < 60 && !t->View().IsIdle(); ++i) Step();
        for (int i = 0; i < 12; ++i) Step();
        input_.keys.insert(28);  // Enter
        Step();
        Step();
        for (int i = 0; i < 300 && !matchRequested_; ++i) Step();
        if (!matchRequested_) return nullptr;
        for (int i = 0; i < 60 && SceneSwitcher::GetCurrentScene() != kSceneBattle2P; ++i) Step();
        for (uint32_t n = 0; n < 2; ++n) {
            Gumo::PlayerSettingRecord r = *Gumo::GetPlayerSetting(n);
            if (static_cast<int>(n) == winner) r.flags |= Gumo::kFlagSetWon;
            r.roundWins = static_cast<int>(n) == winner ? 2 : 1;
            r.setsWon = static_cast<int>(n) == winner ? 1 : 0;
            Gumo::SetPlayerSetting(n, r);
        }
        matchRequested_ = false;
        SceneSwitcher::Request(SceneSwitcher::GetReturnScene(0));
        return Attach();
    }
    std::string Report() const {
        std::string r;
        for (const std::string& t : failures_) r += "  \"" + t + "\"\n";
        return r;
    }

    std::optional<gumo::testing::StubScenes> stubs_;
    pregame::testing::PadInput input_;
    TableTexts tables_;
    uint32_t language_ = 0;
    int frame_ = 0;
    int drawn_ = 0;
    bool matchRequested_ = false;
    std::set<std::string> failures_;
};

TEST_F(ShownTextTournament, EveryShownTextComesFromATable) {
    using tournament::TournamentTask;
    ASSERT_GT(tables_.Count(), 100u);
    Gumo::Setup8PMatch(1, 4, 3);
    Gumo::GameSetting8PRecord s = *Gumo::GetGameSetting8P();
    s.tournamentFlag = 1;  // the match for third place
    Gumo::SetGameSetting8P(s);
    SceneSwitcher::Start(kSceneTournament);
    TournamentTask* t = Attach();
    ASSERT_NE(t, nullptr);
    // The bracket: the person placed with A, the CPUs placed, the bracket confirmed.
    ASSERT_TRUE(RunTo(t, TournamentTask::kStepEntry, 200));
    for (int i = 0; i < 60 && !t->View().IsIdle(); ++i) Step();
    Press(kButtonA);
    // The pause menu on the bracket, closed with its first item.
    ASSERT_TRUE(RunTo(t, TournamentTask::kStepNextMatch));
    Press(kButtonStart);
    for (int i = 0; i < 30; ++i) Step();
    Press(kButtonDown);
    for (int i = 0; i < 10; ++i) Step();
    Press(kButtonUp);
    Press(kButtonA);
    for (int i = 0; i < 30; ++i) Step();
    // The person's first match without a winner (it counts as won by its first position); the
    // other CPU match drawn; the final and the match for third place; the champion and the end.
    t = PlayPersonsMatch(t, -1);
    ASSERT_NE(t, nullptr);
    for (int i = 0; i < 60; ++i) Step();
    t = PlayPersonsMatch(t, 0);
    ASSERT_NE(t, nullptr);
    ASSERT_TRUE(RunTo(t, TournamentTask::kStepChampionShown));
    for (int i = 0; i < 90; ++i) Step();
    ASSERT_TRUE(RunTo(t, TournamentTask::kStepFinished));
    EXPECT_GT(drawn_, 0);
    EXPECT_TRUE(failures_.empty()) << Report();
}

}  // namespace
}  // namespace gumo::menu::testing
