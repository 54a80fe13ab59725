// Walks the menu screens and their popups in Japanese and in English and checks what a player reads
// against what the screen does:
// - every key a footer or a key line names (a key cap of the footer, or "R: ..." / "X / R: ..." in
//   a text) is one the screen answers: Enter, Esc and the arrows (its buttons), or a key it reads;
// - every key the screen reads is named somewhere on it;
// - no two texts of a settled frame overlap, unless one scene's project placed both (the boxes are
//   the glyph quads the renderer was handed, so the real fonts measure them), and no text placed by
//   code is drawn twice over itself.
// Frames are judged once they are settled (the same texts in the same places as the frame before),
// so that texts sliding past each other in a motion do not count.
#include <iconv.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "menus/academy/academy_menus.h"
#include "menus/challenge/challenge_screens.h"
#include "menus/online/online_screens.h"
#include "menus/options/options_menu.h"
#include "menus/station/station_screens.h"
#include "src/graphic/text_probe.h"
#include "src/system/core/text.h"
#include "src/system/file/localize.h"
#include "tests/menus/mydata/mydata_fixture.h"

namespace gumo::menu::testing {
namespace {

// A text cast's string (its bytes one to a unit) back to UTF-16: Shift_JIS as the casts hold it.
std::u16string WalkDecodeCast(const std::u16string& bytes) {
    std::string in;
    for (char16_t b : bytes) in.push_back(static_cast<char>(b & 0xFF));
    iconv_t cd = iconv_open("UTF-16LE", "CP932");
    if (cd == reinterpret_cast<iconv_t>(-1)) return bytes;
    std::string out(in.size() * 4 + 4, '\0');
    char* src = in.data();
    char* dst = out.data();
    size_t inLeft = in.size(), outLeft = out.size();
    iconv(cd, &src, &inLeft, &dst, &outLeft);
    iconv_close(cd);
    std::u16string result;
    for (const char* p = out.data(); p + 1 < dst; p += 2)
        result.push_back(static_cast<char16_t>(static_cast<uint8_t>(p[0]) | (static_cast<uint8_t>(p[1]) << 8)));
    return result;
}

std::string WalkNarrow(const std::u16string& s) { return EncodeUtf8(s); }

// Keyboard keys by the names the game writes on its keys, with their DirectInput codes.
struct NamedKey {
    const char16_t* name;
    uint8_t code;
};
constexpr NamedKey kKeyNames[] = {
    {u"Enter", 0x1C}, {u"Esc", 0x01},   {u"Space", 0x39}, {u"Backspace", 0x0E}, {u"Tab", 0x0F},
    {u"A", 0x1E},     {u"B", 0x30},     {u"C", 0x2E},     {u"D", 0x20},         {u"E", 0x12},
    {u"F", 0x21},     {u"G", 0x22},     {u"H", 0x23},     {u"I", 0x17},         {u"J", 0x24},
    {u"K", 0x25},     {u"L", 0x26},     {u"M", 0x32},     {u"N", 0x31},         {u"O", 0x18},
    {u"P", 0x19},     {u"Q", 0x10},     {u"R", 0x13},     {u"S", 0x1F},         {u"T", 0x14},
    {u"U", 0x16},     {u"V", 0x2F},     {u"W", 0x11},     {u"X", 0x2D},         {u"Y", 0x15},
    {u"Z", 0x2C},     {u"F1", 0x3B},    {u"F2", 0x3C},    {u"F3", 0x3D},        {u"F4", 0x3E},
    {u"F9", 0x43},
};

int KeyCodeOf(const std::u16string& name) {
    for (const NamedKey& k : kKeyNames)
        if (name == k.name) return k.code;
    return -1;
}
std::string KeyNameOf(uint8_t code) {
    for (const NamedKey& k : kKeyNames)
        if (k.code == code) return WalkNarrow(k.name);
    char b[8];
    std::snprintf(b, sizeof b, "0x%02X", code);
    return b;
}

// The keys a text names: the whole text when it is one key's name (a key cap), else each key of
// a key line's entries "K: what" and "K / K2: what" (entries split by runs of spaces).
std::set<uint8_t> NamedKeysIn(const std::u16string& text) {
    std::set<uint8_t> keys;
    std::u16string t = text;
    while (!t.empty() && (t.back() == u' ' || t.back() == u'\n')) t.pop_back();
    if (const int whole = KeyCodeOf(t); whole >= 0) {
        keys.insert(static_cast<uint8_t>(whole));
        return keys;
    }
    // A key with its one-word label on one cast ("D Clear", "F Fav"), as the key strips write them.
    if (const size_t space = t.find(u' ');
        space != std::u16string::npos && t.find_first_of(u" :\uFF1A\n", space + 1) == std::u16string::npos &&
        space + 1 < t.size()) {
        if (const int key = KeyCodeOf(t.substr(0, space)); key >= 0) {
            keys.insert(static_cast<uint8_t>(key));
            return keys;
        }
    }
    for (size_t at = 0; at < t.size();) {
        const size_t colon = t.find_first_of(u":\uFF1A", at);
        if (colon == std::u16string::npos) break;
        // The words before the colon, back to the start of the entry (two spaces, a line break or
        // the text's start).
        size_t start = t.rfind(u"  ", colon);
        start = start == std::u16string::npos || start < at ? at : start + 2;
        if (const size_t nl = t.rfind(u'\n', colon); nl != std::u16string::npos && nl + 1 > start) start = nl + 1;
        std::u16string head = t.substr(start, colon - start);
        std::vector<std::u16string> names;
        bool allKeys = !head.empty();
        size_t from = 0;
        while (allKeys) {
            const size_t slash = head.find(u'/', from);
            std::u16string name = head.substr(from, slash == std::u16string::npos ? std::u16string::npos : slash - from);
            while (!name.empty() && name.front() == u' ') name.erase(name.begin());
            while (!name.empty() && name.back() == u' ') name.pop_back();
            if (KeyCodeOf(name) < 0) allKeys = false;
            else names.push_back(name);
            if (slash == std::u16string::npos) break;
            from = slash + 1;
        }
        if (allKeys)
            for (const std::u16string& n : names) keys.insert(static_cast<uint8_t>(KeyCodeOf(n)));
        at = colon + 1;
    }
    return keys;
}

struct DrawnText {
    std::u16string text;
    TextDrawBox box;
    TextDrawPath path;
};

bool SameBox(const TextDrawBox& a, const TextDrawBox& b) {
    return std::fabs(a.left - b.left) < 0.5f && std::fabs(a.top - b.top) < 0.5f && std::fabs(a.right - b.right) < 0.5f &&
           std::fabs(a.bottom - b.bottom) < 0.5f;
}

// Two boxes overlap when they share more than a sliver (glyph quads carry a pixel or two of
// padding around the ink).
bool Overlap(const TextDrawBox& a, const TextDrawBox& b) {
    const float w = std::min(a.right, b.right) - std::max(a.left, b.left);
    const float h = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
    return w > 4.0f && h > 4.0f;
}

class ScreenWalk : public MydataFixture {
protected:
    void SetUp() override {
        MydataFixture::SetUp();
        language_ = file::GetLanguage();
        options::RegisterOptionsScreen();
        RegisterAcademyScreens();
        online::RegisterOnlineScreens();
        RegisterChallengeScreens();
        station::RegisterStationScreens();
        SetTextBoxObserver(&ScreenWalk::Observe, this);
    }
    void TearDown() override {
        SetTextBoxObserver(nullptr, nullptr);
        for (uint32_t id : {kScreenMydataOptions, kScreenAcademyMenu, kScreenLessonTry, kScreenInternetMenu,
                            kScreenChallengeMenu, kScreenLeague, kScreenInternetMatching, kScreenLeagueStandby,
                            kScreenRateRanking, kScreenClubStandby, kScreenMydataPlayer, kScreenMydataRecords,
                            kScreenBroadcast, kScreenReplayPost, kScreenReplayPost2})
            RegisterMenuScreen(id, nullptr);
        MydataFixture::TearDown();
        file::SetLanguage(language_);
    }
    static void Observe(TextDrawPath path, const std::u16string& text, const TextDrawBox& box, void* user) {
        auto* self = static_cast<ScreenWalk*>(user);
        self->frame_.push_back({path == TextDrawPath::kTextCast ? WalkDecodeCast(text) : text, box, path});
    }
    // One frame, judged when it is settled and the screen takes input.
    void Tick() {
        frame_.clear();
        Step();
        const bool settled =
            frame_.size() == last_.size() &&
            std::equal(frame_.begin(), frame_.end(), last_.begin(), [](const DrawnText& a, const DrawnText& b) {
                return a.text == b.text && SameBox(a.box, b.box);
            });
        if (settled && Screen() != nullptr && Screen()->IsIdle() && TopScreen() == visiting_) Judge(frame_);
        last_ = frame_;
    }
    void Ticks(int n) {
        for (int i = 0; i < n; ++i) Tick();
    }
    void Judge(const std::vector<DrawnText>& texts) {
        ++judged_;
        for (const DrawnText& t : texts)
            for (uint8_t k : NamedKeysIn(t.text)) named_.insert(k);
        for (size_t i = 0; i < texts.size(); ++i) {
            const DrawnText& a = texts[i];
            if (a.box.Empty()) continue;
            for (size_t j = i + 1; j < texts.size(); ++j) {
                const DrawnText& b = texts[j];
                if (b.box.Empty() || !Overlap(a.box, b.box)) continue;
                if (a.box.owner != nullptr && a.box.owner == b.box.owner) continue;  // the project placed both
                const bool twice = a.text == b.text;
                faults_.insert(std::string(twice ? "drawn twice over itself: \"" : "texts overlap: \"") +
                               WalkNarrow(a.text) + "\"" + (twice ? "" : " and \"" + WalkNarrow(b.text) + "\""));
            }
        }
    }
    // Opens the screen on top of the main menu and lets it settle.
    bool Open(uint32_t screen) {
        visiting_ = screen;
        if (Screen() != nullptr) Screen()->SetInput(&quiet_);
        // As a screen's own decide leaves it: the main menu plays its way out and stays below.
        if (Screen() != nullptr) Screen()->GoToMenu(screen, true);
        else MainMenuSeq::RequestScreen(screen);
        Frame();
        in.EndFrame();
        for (int i = 0; i < 300 && !(TopScreen() == screen && Screen() != nullptr && Screen()->IsIdle()); ++i) Tick();
        in.polled.clear();
        Ticks(10);
        return TopScreen() == screen;
    }
    void Press(uint32_t button) {
        in.Press(button);
        Tick();
        in.Release(button);
        Ticks(24);
    }
    // The faults of the key check: named keys the screen does not answer, read keys it names nowhere.
    void JudgeKeys(const std::set<uint8_t>& unnamedAllowed) {
        const std::set<uint8_t> buttons = {0x1C, 0x01, 0xC8, 0xD0, 0xCB, 0xCD};
        for (uint8_t k : named_)
            if (buttons.count(k) == 0 && in.polled.count(k) == 0)
                faults_.insert("names the key " + KeyNameOf(k) + " but does not answer it");
        for (uint8_t k : in.polled)
            if (named_.count(k) == 0 && buttons.count(k) == 0 && unnamedAllowed.count(k) == 0)
                faults_.insert("answers the key " + KeyNameOf(k) + " but names it nowhere");
    }
    std::string Report() const {
        std::string r;
        for (const std::string& f : faults_) r += "  " + f + "\n";
        return r;
    }

    uint32_t language_ = 0;
    uint32_t visiting_ = kScreenMainMenu;
    SetupInput quiet_;
    std::vector<DrawnText> frame_, last_;
    std::set<uint8_t> named_;
    std::set<std::string> faults_;
    int judged_ = 0;
};

constexpr uint32_t U = kButtonUp, D = kButtonDown, L = kButtonLeft, R = kButtonRight, A = kButtonA, B = kButtonB,
                   X = kButtonX;

// A screen of the walk, opened from the main menu, the buttons walked on it (cancel closes what
// they open), the keys it may read without naming them (typing, hidden controls), and whether its
// faults fail the test: the screens being rebuilt elsewhere are walked and reported, and count
// once they land.
struct WalkVisit {
    uint32_t screen;
    const char* name;
    std::vector<uint32_t> buttons;
    std::set<uint8_t> unnamed;
    bool counts;
};

const WalkVisit kWalkVisits[] = {
    {kScreenMainMenu, "main_menu", {R, R, D, L, U, L}, {}, true},
    {kScreenSoloSelect, "solo_select", {D, D, U, U}, {}, true},
    {kScreenLocalSelect, "local_select", {D, D, U, U}, {}, true},
    {kScreenMydataMenu, "my_data", {R, D, L, U}, {}, true},
    {kScreenMydataPlayer, "profile", {A, D, D, D, A, B, X, B, U, U, U, R, B, R, A, R, A, B}, {}, false},
    {kScreenMydataRecords, "records", {R, R, R, R, R, D, R, D}, {}, true},
    {kScreenMydataOptions, "options", {D, R, B, B, R, D, D, B, R, D, B}, {}, false},
    {kScreenMydataViewing, "viewing", {D, U, R, D, U, R, D, U, R, D, U, R}, {}, true},
    {kScreenAcademyMenu, "academy", {R, L, D, U}, {}, true},
    // Needs an online link, which this fixture does not install: the menu leaves at once.
    {kScreenInternetMenu, "internet_menu", {D, U}, {}, false},
    {kScreenChallengeMenu, "challenge_menu", {D, U, R, L}, {}, true},
};

struct WalkCase {
    WalkVisit visit;
    uint32_t language;  // 0 Japanese, 1 English
};

std::vector<WalkCase> WalkCases() {
    std::vector<WalkCase> cases;
    for (uint32_t language : {0u, 1u})
        for (const WalkVisit& v : kWalkVisits) cases.push_back({v, language});
    return cases;
}

class ScreenWalkCase : public ScreenWalk, public ::testing::WithParamInterface<WalkCase> {};

TEST_P(ScreenWalkCase, KeysNamedAndAnsweredAndNoTextsOverlap) {
    const WalkCase& c = GetParam();
    file::SetLanguage(c.language);
    ASSERT_TRUE(StartMenus());
    Ticks(30);
    if (c.visit.screen != kScreenMainMenu && !Open(c.visit.screen)) {
        if (!c.visit.counts) {
            std::printf("[ walk ] %s (not counted yet): did not open\n", c.visit.name);
            return;
        }
        FAIL() << c.visit.name << " did not open";
    }
    else in.polled.clear();
    for (uint32_t b : c.visit.buttons) {
        for (int i = 0; i < 150 && TopScreen() == c.visit.screen && !(Screen() != nullptr && Screen()->IsIdle()); ++i)
            Tick();
        if (TopScreen() != c.visit.screen) break;  // the buttons left the screen
        Press(b);
    }
    Ticks(20);
    EXPECT_GT(judged_, 0) << "no settled frame of " << c.visit.name;
    JudgeKeys(c.visit.unnamed);
    if (c.visit.counts) {
        EXPECT_TRUE(faults_.empty()) << c.visit.name << ":\n" << Report();
    } else if (!faults_.empty()) {
        std::printf("[ walk ] %s (not counted yet):\n%s", c.visit.name, Report().c_str());
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, ScreenWalkCase, ::testing::ValuesIn(WalkCases()), [](const auto& info) {
    return std::string(info.param.visit.name) + (info.param.language == 0 ? "_ja" : "_en");
});

// The key-line reading itself, on the lines of the game's tables.
TEST(ScreenWalkKeys, KeyLinesAndKeyCaps) {
    const struct {
        const char16_t* text;
        std::set<uint8_t> keys;
    } cases[] = {
        {u"R: make a room   L: refresh   N: room number", {0x13, 0x26, 0x31}},
        {u"X / R:ルームをつくる   Y / L:更新", {0x2D, 0x13, 0x15, 0x26}},
        {u"Enter: next  A: auto  Esc: leave", {0x1C, 0x1E, 0x01}},
        {u"Space", {0x39}},
        {u"D Clear", {0x20}},             // a key strip's key and label
        {u"F \u304a\u6c17\u306b\u5165\u308a", {0x21}},
        {u"A new record", {}},            // a sentence, not a key strip
        {u"Rank: 5", {}},                 // a label with a value, no key
        {u"Time: 12:30", {}},
        {u"Left / Right: one column", {}},  // arrows are named as words, not keys of this check
    };
    for (const auto& c : cases) EXPECT_EQ(NamedKeysIn(c.text), c.keys) << WalkNarrow(c.text);
}

}  // namespace
}  // namespace gumo::menu::testing
