// Walks the menu screens and their popups in Japanese and in English and checks what a player reads
// against what the screen does:
// - every key a footer or a key line names (a key cap of the footer, or "R: ..." / "X / R: ..." in
//   a text) is one the screen answers: Enter, Esc and the arrows (its buttons), or a key it reads;
// - every key the screen reads is named somewhere on it, Enter and Esc too where decide and cancel
//   change what it shows;
// - no key it answers is named under another scene's dimmer (greyed out as keys that do nothing);
// - no two texts of a settled frame overlap, unless one scene's project placed both (the boxes are
//   the glyph quads the renderer was handed, so the real fonts measure them), and no text placed by
//   code is drawn twice over itself; a text drawn below full alpha (fading in or out) is left out;
// - no opaque text is covered by an opaque panel (an image or slice cast's quad) that another
//   scene drew after it, nor by the box of another text of its own scene (a panel with a later
//   text on it); a panel is judged once it stands where it stood the frame before;
// - on every frame of the visit, settled or not: no text shows a character its font lacks (a
//   blank box), and a Japanese screen shows no English word (names, key caps and the abbreviations
//   Japanese menus use pass);
// - while a screen opens (from its request until it takes input), nothing flashes: no text or
//   panel comes up for a frame or two and is gone again.
// Frames are judged once they are settled (the same texts in the same places as the frame before),
// so that texts sliding past each other in a motion do not count, and while the screen takes input
// (idle, an open popup standing still, or its text entry reading the keys). What stands on a window
// over the screen (a popup, the invitation question) is judged apart from what lies below it.
// Every walk plays on the keyboard (an input facade over the walk's keys), as the footers' glyphs
// and the key names follow the device in use.
#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "lesson/academy.h"
#include "lesson/academy_scene.h"
#include "menus/academy/academy_menus.h"
#include "menus/boot/invite_question.h"
#include "menus/boot/system_dialog.h"
#include "menus/frame/background.h"
#include "menus/challenge/challenge_screens.h"
#include "menus/mydata/profile_menu.h"
#include "menus/online/online_screens.h"
#include "menus/options/options_menu.h"
#include "menus/pregame/pregame_task.h"
#include "menus/tournament/tournament_task.h"
#include "menus/station/station_link.h"
#include "menus/station/station_screens.h"
#include "menus/staffroll/staff_roll.h"
#include "menus/online/online_link.h"
#include "menus/online/room_link.h"
#include "menus/online/standby_link.h"
#include "network/matching_inet.h"
#include "network/network_manager.h"
#include "network/steam_wrapper.h"
#include "src/game/match/feedback.h"
#include "src/game/main/base.h"
#include "src/game/match/game_setting.h"
#include "src/game/match/manager.h"
#include "src/game/match/match_setup.h"
#include "src/game/rules/player/player.h"
#include "src/game/rules/player/rule_block.h"
#include "src/game/replay/replay_player.h"
#include "src/game/view/battle_history.h"
#include "src/game/view/match_root.h"
#include "src/game/view/replay_info.h"
#include "src/game/view/replay_play_speed.h"
#include "src/game/view/menu_link.h"
#include "src/game/view/point_display.h"
#include "src/game/view/result_window.h"
#include "src/game/match/league_record.h"
#include "src/game/main/services.h"
#include "src/game/view/stage_bg.h"
#include "src/game/toko/challenge_records.h"
#include "src/game/toko/challenge_result.h"
#include "src/game/toko/ranking_list.h"
#include "src/game/toko/ranking_result.h"
#include "src/game/toko/toko_displays.h"
#include "src/game/toko/toko_root.h"
#include "src/game/online/room_info.h"
#include "host/frame_loop.h"
#include "host/host.h"
#include "host/online_menu_link.h"
#include "host/station_link.h"
#include "src/platform/store/inprocess_hub.h"
#include "src/game/view/effect_dispatch.h"
#include "src/game/view/round_effects.h"
#include "tests/game/replay/synthetic_replay.h"
#include "tests/menus/shown_text/cast_string.h"
#include "tests/online_road/hub_client.h"
#include "src/graphic/res_tex.h"
#include "src/graphic/sprite.h"
#include "src/graphic/text/message_manager.h"
#include "src/graphic/text/shared_font.h"
#include "src/graphic/panel_probe.h"
#include "src/graphic/text_probe.h"
#include "src/graphic/window_mapping.h"
#include "src/platform/input/dik.h"
#include "src/platform/input/input_backend.h"
#include "src/platform/input/text_input.h"
#include "src/system/core/text.h"
#include "src/system/file/localize.h"
#include "src/system/input/input.h"
#include "src/system/input/input_pf.h"
#include "src/system/save/ext_save.h"
#include "src/system/save/save_file.h"
#include "src/system/save/save_io.h"
#include "src/system/text/mtx.h"
#include "src/system/text/system_text.h"
#include "tests/menus/mydata/mydata_fixture.h"
#include "tests/system/core/scene_stubs.h"

namespace gumo::menu::testing {
namespace {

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

// The keys a text names: the whole text when it is one key's name (a key cap; not with caps
// false), else each key of a key line's entries "K: what" and "K / K2: what" (entries split by
// runs of spaces or an ideographic space), and the keys a sentence lists ("Digits, Backspace,
// Enter, Esc.").
std::set<uint8_t> NamedKeysIn(const std::u16string& text, bool caps = true) {
    std::set<uint8_t> keys;
    std::u16string t = text;
    while (!t.empty() && (t.back() == u' ' || t.back() == u'\n')) t.pop_back();
    if (!caps) {
        // Key caps and key strips only: a key line or a sentence names keys.
    } else if (const int whole = KeyCodeOf(t); whole >= 0) {
        keys.insert(static_cast<uint8_t>(whole));
        return keys;
    }
    // A key with its one-word label on one cast ("D Clear", "F Fav"), as the key strips write them.
    if (const size_t space = t.find(u' ');
        caps && space != std::u16string::npos && t.find_first_of(u" :\uFF1A\n", space + 1) == std::u16string::npos &&
        space + 1 < t.size()) {
        if (const int key = KeyCodeOf(t.substr(0, space)); key >= 0) {
            keys.insert(static_cast<uint8_t>(key));
            return keys;
        }
    }
    // A sentence listing keys among other words ("Digits, Backspace, Enter, Esc."): the pieces
    // between its commas that are keys' names, when at least two are.
    for (size_t at = 0; at < t.size();) {
        size_t end = t.find_first_of(u".\u3002\n", at);
        if (end == std::u16string::npos) end = t.size();
        std::vector<uint8_t> listed;
        for (size_t from = at; from < end;) {
            size_t comma = t.find_first_of(u",\u3001", from);
            if (comma == std::u16string::npos || comma > end) comma = end;
            std::u16string piece = t.substr(from, comma - from);
            while (!piece.empty() && piece.front() == u' ') piece.erase(piece.begin());
            while (!piece.empty() && piece.back() == u' ') piece.pop_back();
            if (const int key = KeyCodeOf(piece); key >= 0) listed.push_back(static_cast<uint8_t>(key));
            from = comma + 1;
        }
        if (listed.size() >= 2) keys.insert(listed.begin(), listed.end());
        at = end + 1;
    }
    for (size_t at = 0; at < t.size();) {
        const size_t colon = t.find_first_of(u":\uFF1A", at);
        if (colon == std::u16string::npos) break;
        // The words before the colon, back to the start of the entry (two spaces, a line break or
        // the text's start).
        size_t start = t.rfind(u"  ", colon);
        start = start == std::u16string::npos || start < at ? at : start + 2;
        if (const size_t nl = t.rfind(u'\n', colon); nl != std::u16string::npos && nl + 1 > start) start = nl + 1;
        // Japanese lines part their entries with an ideographic space.
        if (const size_t ws = t.rfind(u'\u3000', colon); ws != std::u16string::npos && ws >= at && ws + 1 > start)
            start = ws + 1;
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

// A quad an image or slice cast drew, with how many texts of the frame were drawn before it.
struct DrawnPanel {
    PanelDrawBox box;
    size_t textsBefore;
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

// A glyph's alpha of 255.
constexpr float kOpaque = 254.5f / 255.0f;

// A text-cast string's codes (one or two bytes each, as the casts hold them) back to UTF-16.
std::u16string CastCodesText(const std::vector<uint32_t>& codes) {
    std::u16string bytes;
    for (uint32_t c : codes) {
        if (c > 0xFF) bytes.push_back(static_cast<char16_t>(c >> 8));
        bytes.push_back(static_cast<char16_t>(c & 0xFF));
    }
    return DecodeCastString(bytes);
}

// Latin words a Japanese screen writes as they stand: the keys' names as their caps print them,
// the pad's buttons, the abbreviations Japanese menus use (OK, ON and OFF, BGM, Lv, COM for a
// computer player, P of "1P", No., Ver.), the league's roman numerals, the game's and the walk's
// players' names. A single letter is a key or a button and always passes.
const char16_t* const kJapaneseLatinWords[] = {
    u"Enter", u"Esc", u"Space", u"Backspace", u"Tab", u"Shift", u"Ctrl", u"Alt", u"Insert", u"Delete", u"Home",
    u"End", u"PageUp", u"PageDown", u"NumLock", u"CapsLock", u"ScrollLock", u"Pause", u"PrintScreen", u"Num",
    u"LB", u"RB", u"LT", u"RT", u"START", u"BACK", u"OK", u"ON", u"OFF", u"BGM", u"SE", u"Lv", u"COM", u"No",
    u"ID", u"VS", u"Ver", u"II", u"III", u"IV", u"Gumo", u"Tarvexium", u"Bee",
};

// The characters' names (the character table's second group, the same in both languages), which
// Japanese screens write in Latin letters.
std::set<std::u16string> CharacterNames() {
    std::set<std::u16string> names;
    std::ifstream file(std::string(GUMO_PAINTED_WORDS_DIR) + "/charatext_ja.txt");
    const std::string source((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::vector<std::vector<std::u16string>> groups;
    std::string error;
    if (message::ParseMessageSource(source, &groups, &error) && groups.size() > 1)
        for (const std::u16string& n : groups[1]) names.insert(n);
    return names;
}

// The English words of a text shown on a Japanese screen: runs of two or more Latin letters that
// are none of the words above.
std::vector<std::u16string> EnglishWordsIn(const std::u16string& shown) {
    static const std::set<std::u16string> names = CharacterNames();
    // The player's own name is the player's (the store's persona; the test's local user here).
    std::u16string text = shown;
    if (const std::u16string own = Gumo::GetActiveUserName(); !own.empty())
        for (size_t at = text.find(own); at != std::u16string::npos; at = text.find(own, at))
            text.replace(at, own.size(), u" ");
    // So are the names of the display outputs (the video driver's and the monitors').
    for (const OutputEntry& output : GetOutputList()) {
        const std::u16string name = Utf8ToUtf16(output.name);
        if (name.empty()) continue;
        for (size_t at = text.find(name); at != std::u16string::npos; at = text.find(name, at))
            text.replace(at, name.size(), u" ");
    }
    auto latin = [](char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); };
    std::vector<std::u16string> words;
    for (size_t at = 0; at < text.size();) {
        if (!latin(text[at])) {
            ++at;
            continue;
        }
        size_t end = at;
        while (end < text.size() && latin(text[end])) ++end;
        const std::u16string word = text.substr(at, end - at);
        bool allowed = word.size() < 2 || names.count(word) != 0;
        for (const char16_t* w : kJapaneseLatinWords) allowed = allowed || word == w;
        if (!allowed) words.push_back(word);
        at = end;
    }
    return words;
}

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

// A keyboard made of the walk's input, behind the input facade every walk has (the lesson and the
// match read it; a screen's own input reads it until the walk hands the screen its own): the
// walk's held buttons are the keys the keyboard gives them (decide Return, cancel Escape, the
// arrows), with the keys the walk presses this frame; no pad, a mouse that never moves.
class WalkKeyboard final : public gumo::input::InputBackend {
public:
    explicit WalkKeyboard(const SetupInput* in) : in_(in) {}
    bool ProbePad(int) override { return false; }
    bool ReadPad(int, gumo::input::PadState*) override { return false; }
    void SetPadMotors(int, uint16_t, uint16_t) override {}
    bool ReadKeyboard(uint8_t state[256]) override {
        std::fill(state, state + 256, uint8_t{0});
        const struct {
            uint32_t button;
            uint8_t key;
        } kButtonKeys[] = {{kButtonA, 0x1C},  {kButtonB, 0x01},    {kButtonUp, 0xC8},
                           {kButtonDown, 0xD0}, {kButtonLeft, 0xCB}, {kButtonRight, 0xCD}};
        for (const auto& k : kButtonKeys)
            if ((in_->held & k.button) != 0) state[k.key] = 0x80;
        for (uint8_t k : in_->keys) state[k] = 0x80;
        return true;
    }
    bool ReadMouse(gumo::input::MouseState* out) override {
        *out = {};
        return true;
    }
    int TakeWheelDelta() override { return 0; }
    void SetRelativeMouse(bool) override {}
    // The keys' names, as the keyboard device gives them.
    bool GetKeyName(uint8_t code, std::string* name) override {
        const char* n = gumo::input::DikKeyName(code);
        if (n == nullptr) return false;
        *name = n;
        return true;
    }

private:
    const SetupInput* in_;
};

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
        SetPanelBoxObserver(&ScreenWalk::ObservePanel, this);
        // The names and texts the set-ups take from the game, as the game binds them.
        host::BindMatchServices();
        // The player plays on the keyboard: a press of Return makes keyboard and mouse the device
        // in use, which the footers' glyphs follow.
        gumo::CreateInput(std::make_unique<WalkKeyboard>(&in));
        ComeOnTheKeyboard();
    }
    void ComeOnTheKeyboard() {
        in.keys.insert(0x1C);
        gumo::UpdateInput();
        in.EndFrame();
        gumo::UpdateInput();
        in.polled.clear();
    }
    void TearDown() override {
        host::UnbindMatchServices();
        systext::FreeSystemText();
        gumo::DestroyInput();
        SetTextBoxObserver(nullptr, nullptr);
        SetPanelBoxObserver(nullptr, nullptr);
        for (uint32_t id : {kScreenMydataOptions, kScreenAcademyMenu, kScreenLessonTry, kScreenInternetMenu,
                            kScreenChallengeMenu, kScreenLeague, kScreenInternetMatching, kScreenLeagueStandby,
                            kScreenRateRanking, kScreenClubStandby, kScreenMydataPlayer, kScreenMydataRecords,
                            kScreenBroadcast, kScreenReplayPost, kScreenReplayPost2, kScreenClubPrev, kScreenClubSelect,
                            kScreenClubEntry, kScreenRoomMaking, kScreenClubMatching})
            RegisterMenuScreen(id, nullptr);
        MydataFixture::TearDown();
        file::SetLanguage(language_);
    }
    static void Observe(TextDrawPath path, const std::u16string& text, const TextDrawBox& box, void* user) {
        auto* self = static_cast<ScreenWalk*>(user);
        self->frame_.push_back({path == TextDrawPath::kTextCast ? DecodeCastString(text) : text, box, path});
    }
    static void ObservePanel(const PanelDrawBox& box, void* user) {
        auto* self = static_cast<ScreenWalk*>(user);
        self->panels_.push_back({box, self->frame_.size()});
    }
    // The scene of the popup window the screen has open over itself, or null (*open: whether one
    // is open). The options and profile screens open their popups on windows of their own.
    static const void* OpenPopupScene(CommonMenuTWTask* s, bool* open) {
        const TideWalkScenePlayer* window = nullptr;
        *open = false;
        if (auto* o = dynamic_cast<options::OptionsMenu*>(s); o != nullptr && o->PopupKind() != options::kPopupNone) {
            *open = true;
            window = o->PopupScene(o->PopupKind() == options::kPopupSaving ? 1 : 0);
        } else if (auto* p = dynamic_cast<mydata::ProfileMenu*>(s);
                   p != nullptr && p->GetPopup() != nullptr && p->GetPopup()->Kind() != mydata::kProfilePopupNone) {
            *open = true;
            window = p->Window(p->GetPopup()->Kind() == mydata::kProfilePopupSaving ? 1 : 0);
        } else if (auto* owner = dynamic_cast<CommonPopupOwnerMenuTask*>(s); owner != nullptr && owner->IsPopupOpen()) {
            *open = true;
            const PopupController* popup = owner->GetPopup(owner->GetCurrentPopup());
            window = popup != nullptr ? popup->GetScenePlayer() : nullptr;
        }
        return window != nullptr ? window->GetScene().get() : nullptr;
    }
    // The scene of the popup window open over the screen in this frame (texts: the frame's), or
    // null (*open: whether one is open).
    virtual const void* OpenWindowScene(const std::vector<DrawnText>& /*texts*/, bool* open) const {
        return OpenPopupScene(Screen(), open);
    }
    // A text entry of the screen reads the keys: the screen locks its own input meanwhile.
    static bool TextEntryOpen(CommonMenuTWTask* s) {
        return s->GetState() == OutgameTask::kStateInputLoop && !s->IsWaitPending() && gumo::input::IsTextInputActive();
    }
    // The screen takes input: idle, typing in its text entry, or an open popup of it standing still.
    static bool TakesInput() {
        CommonMenuTWTask* s = Screen();
        if (s == nullptr) return false;
        if (s->IsIdle() || TextEntryOpen(s)) return true;
        auto* owner = dynamic_cast<CommonPopupOwnerMenuTask*>(s);
        return owner != nullptr && s->GetState() == OutgameTask::kStateInputLoop && owner->IsPopupOpen() &&
               owner->IsPopupSettled();
    }
    // Whether a settled frame is judged: the visited screen is on top and takes input.
    virtual bool Judging() const { return TakesInput() && TopScreen() == visiting_; }
    // One frame, judged when it is settled and the screen takes input.
    void Tick(bool quiet = false) {
        frame_.clear();
        panels_.clear();
        BeforeFrame();
        StepFrame(quiet);
        const bool settled =
            frame_.size() == last_.size() &&
            std::equal(frame_.begin(), frame_.end(), last_.begin(), [](const DrawnText& a, const DrawnText& b) {
                return a.text == b.text && SameBox(a.box, b.box);
            });
        if (settled && Judging()) Judge(frame_);
        if (Walking()) EveryFrame();
        if (opening_) TrackOpening();
        // GUMO_WALK_FRAMES=1 prints the texts and the panels (alpha 0.3 up) of every frame of a screen's
        // opening (to see what flashes there).
        if (opening_ && std::getenv("GUMO_WALK_FRAMES") != nullptr) {
            std::printf("[ walk ] opening frame %d: settled %d judging %d\n", openingFrames_, settled, Judging());
            for (const DrawnText& t : frame_)
                std::printf("    %5.0f %5.0f %5.0f %5.0f %p a%.2f \"%s\"\n", t.box.left, t.box.top, t.box.right,
                            t.box.bottom, t.box.owner, t.box.alpha, WalkNarrow(t.text).c_str());
            for (const DrawnPanel& p : panels_)
                if (p.box.alpha >= 0.3f)
                    std::printf("    panel %5.0f %5.0f %5.0f %5.0f %p a%.2f blend %u after %zu texts\n", p.box.left,
                                p.box.top, p.box.right, p.box.bottom, p.box.owner, p.box.alpha, p.box.blend, p.textsBefore);
        }
        if (opening_) {
            ++openingFrames_;
            // The opening ends once the screen takes input; what still stands then is no flash.
            if (Judging()) opening_ = false, tracks_.clear();
        }
        // GUMO_WALK_DUMP=1 prints every hundredth frame's state and what moved in it, and every
        // fortieth judged frame's texts with their boxes (to see why a screen is never judged).
        if (++ticks_ % 100 == 0 && std::getenv("GUMO_WALK_DUMP") != nullptr) {
            auto* owner = dynamic_cast<CommonPopupOwnerMenuTask*>(Screen());
            std::printf("[ walk ] tick %d: settled %d input %d top %u (visiting %u), %zu texts; state %d wait %d lock %d popup %d\n",
                        ticks_, settled, TakesInput(), TopScreen(), visiting_, frame_.size(),
                        Screen() != nullptr ? static_cast<int>(Screen()->GetState()) : -1,
                        Screen() != nullptr && Screen()->IsWaitPending(), Screen() != nullptr && Screen()->IsInputLocked(),
                        owner != nullptr ? owner->GetCurrentPopup() : -9);
            for (size_t i = 0; i < frame_.size(); ++i)
                if (i >= last_.size() || frame_[i].text != last_[i].text || !SameBox(frame_[i].box, last_[i].box))
                    std::printf("    moved: %5.0f %5.0f \"%s\"\n", frame_[i].box.left, frame_[i].box.top,
                                WalkNarrow(frame_[i].text).c_str());
        }
        last_ = frame_;
        lastPanels_ = panels_;
    }
    void Ticks(int n) {
        for (int i = 0; i < n; ++i) Tick();
    }
    // The walk's language, as the start-up chooses it: the system texts (CPU and player names,
    // notices) are read in it; the player goes by the name the store gives (the hub's persona).
    static void UseLanguage(uint32_t language) {
        file::SetLanguage(language);
        systext::FreeSystemText();
        systext::LoadSystemText();
        Gumo::CopyName(Gumo::GetUserDataBlock(0)->name, u"Gumo", 0);
        Gumo::CopyName(Gumo::GetUserDataBlock(0)->name2, u"Gumo", 0);
    }
    // Whether this frame belongs to the visit (its screen on top): every such frame, settled or
    // not, is checked for glyphs its font lacks, for English words on a Japanese screen and, while
    // the screen opens, for flashes.
    virtual bool Walking() const { return TopScreen() == visiting_; }
    void EveryFrame() {
        const bool japanese = file::GetLanguage() == 0;
        for (const DrawnText& t : frame_) {
            if (t.box.Empty() || t.box.alpha <= 0) continue;
            if (!t.box.missingGlyphs.empty())
                faults_.insert("a glyph its font lacks (drawn as a blank box): \"" +
                               WalkNarrow(CastCodesText(t.box.missingGlyphs)) + "\" in \"" + WalkNarrow(t.text) + "\"");
            if (japanese)
                for (const std::u16string& w : EnglishWordsIn(t.text))
                    if (names_.count(w) == 0)
                        faults_.insert("an English word on the Japanese screen: \"" + WalkNarrow(w) + "\" in \"" +
                                       WalkNarrow(t.text) + "\"");
        }
    }
    // Flashes while a screen opens: a text or a panel that comes up out of nothing in one place
    // for a frame or two and is gone again before the screen takes input, with nothing of its
    // scene left where it stood (what moves in or on, changes in place, fades or stays is no
    // flash). What stood on the opening's first frame was there before it.
    struct Track {
        std::u16string text;  // empty for a panel
        TextDrawBox box;
        int frames;
        bool fromStart;
    };
    void BeginOpening() {
        opening_ = true;
        openingFrames_ = 0;
        tracks_.clear();
        tracking_ = false;
    }
    void TrackOpening() {
        const bool first = !tracking_;
        tracking_ = true;
        // Everything drawn this frame, and what of it is bright enough to flash.
        std::vector<Track> drawn, now;
        for (const DrawnText& t : frame_)
            if (!t.box.Empty()) drawn.push_back({t.text, t.box, 1, first});
        for (const DrawnPanel& p : panels_) {
            if (p.box.Empty()) continue;
            TextDrawBox b;
            b.left = p.box.left, b.top = p.box.top, b.right = p.box.right, b.bottom = p.box.bottom, b.owner = p.box.owner;
            b.alpha = p.box.blend == 0 ? p.box.alpha : 0;
            drawn.push_back({u"", b, 1, first});
        }
        // Only what stands on the screen can flash.
        for (const Track& d : drawn)
            if (d.box.alpha >= (d.text.empty() ? 0.3f : 0.2f) && d.box.right > 0 && d.box.left < 1920 &&
                d.box.bottom > 0 && d.box.top < 1080)
                now.push_back(d);
        auto sameSize = [](const TextDrawBox& a, const TextDrawBox& b) {
            return std::fabs((a.right - a.left) - (b.right - b.left)) < 1.5f &&
                   std::fabs((a.bottom - a.top) - (b.bottom - b.top)) < 1.5f;
        };
        for (Track& n : now) {
            bool stood = false;
            for (const Track& t : tracks_)
                if (t.text == n.text && t.box.owner == n.box.owner && SameBox(t.box, n.box)) {
                    n.frames = t.frames + 1;
                    n.fromStart = t.fromStart;
                    stood = true;
                }
            // What moved here from elsewhere (a text of its words, a panel of its size) did not
            // come up out of nothing.
            for (const Track& t : tracks_)
                if (!stood && t.box.owner == n.box.owner && (n.text.empty() ? t.text.empty() && sameSize(t.box, n.box) : t.text == n.text))
                    n.fromStart = true;
        }
        std::vector<Track> flashes;
        for (const Track& t : tracks_) {
            // What goes on: drawn again where it stood (at any alpha), moved (a panel of its size,
            // a text of its words), or changed in place.
            bool goesOn = false;
            for (const Track& d : drawn)
                goesOn = goesOn || (d.box.owner == t.box.owner &&
                                    (Overlap(d.box, t.box) || (t.text.empty() && d.text.empty() && sameSize(d.box, t.box)))) ||
                         (!t.text.empty() && d.text == t.text);
            if (goesOn || t.fromStart || t.frames > 2) continue;
            // A panel's quads that flash together are told as one panel.
            bool joined = false;
            for (Track& f : flashes)
                if (t.text.empty() && f.text.empty() && f.box.owner == t.box.owner && f.frames == t.frames) {
                    f.box.left = std::min(f.box.left, t.box.left), f.box.top = std::min(f.box.top, t.box.top);
                    f.box.right = std::max(f.box.right, t.box.right), f.box.bottom = std::max(f.box.bottom, t.box.bottom);
                    joined = true;
                }
            if (!joined) flashes.push_back(t);
        }
        for (const Track& f : flashes) {
            char where[64];
            std::snprintf(where, sizeof where, " at %.0f %.0f %.0f %.0f", f.box.left, f.box.top, f.box.right, f.box.bottom);
            faults_.insert("flashes for " + std::to_string(f.frames) + " frame(s) while the screen opens: " +
                           (f.text.empty() ? std::string("a panel") : "\"" + WalkNarrow(f.text) + "\"") + where);
        }
        tracks_ = std::move(now);
    }
    void Judge(const std::vector<DrawnText>& texts) {
        ++judged_;
        if (std::getenv("GUMO_WALK_DUMP") != nullptr && judged_ % 40 == 1) {
            std::printf("[ walk ] frame %d:\n", judged_);
            for (const DrawnText& t : texts)
                std::printf("    %5.0f %5.0f %5.0f %5.0f %p a%.2f \"%s\"\n", t.box.left, t.box.top, t.box.right,
                            t.box.bottom, t.box.owner, t.box.alpha, WalkNarrow(t.text).c_str());
            for (const DrawnPanel& p : panels_)
                std::printf("    panel %5.0f %5.0f %5.0f %5.0f %p a%.2f blend %u tex %d after %zu texts\n", p.box.left,
                            p.box.top, p.box.right, p.box.bottom, p.box.owner, p.box.alpha, p.box.blend,
                            p.box.textured ? 1 : 0, p.textsBefore);
        }
        // A key's name alone on the system text overlay is a value (the keyboard tab's cap of a
        // key binding), not a hint: the overlay names keys in key lines and sentences only.
        for (const DrawnText& t : texts)
            if (!IsValue(t))
                for (uint8_t k : NamedKeysIn(t.text, t.path != TextDrawPath::kSystemText)) named_.insert(k);
        // What stands on a window over the screen covers what lies below it: the texts of such a
        // window are judged among themselves only.
        std::vector<bool> over(texts.size(), false);
        // The scenes of such windows, and the popup's first text (panels drawn after it are on the
        // popup's window too).
        const void* popupScene = nullptr;
        const void* windowScene = nullptr;
        size_t popupFrom = texts.size();
        // An open popup: its scene is drawn last, and what is drawn from its scene's first text on
        // (its texts and the texts code places on it) is on its window. A frame where the popup's
        // scene shows no text cannot be split so.
        bool popupOpen = false;
        popupScene = OpenWindowScene(texts, &popupOpen);
        if (popupOpen) {
            for (size_t i = 0; i < texts.size() && popupFrom == texts.size(); ++i)
                if (popupScene != nullptr && texts[i].box.owner == popupScene) popupFrom = i;
            if (popupFrom == texts.size()) return;
            for (size_t i = popupFrom; i < texts.size(); ++i) over[i] = true;
        }
        // The invitation question, over every scene: its dialog's window and its message box (the
        // box ends with the question's last line). Not judged before its message shows.
        if (const boot::InviteQuestion* question = boot::GetInviteQuestion(); question != nullptr) {
            const std::u16string& asked = question->GetText();
            const size_t lastBreak = asked.find_last_of(u"\uF8FD\n");
            const std::u16string lastLine = lastBreak == std::u16string::npos ? asked : asked.substr(lastBreak + 1);
            const TideWalkScenePlayer* window =
                question->GetDialog() != nullptr ? question->GetDialog()->GetScenePlayer() : nullptr;
            windowScene = window != nullptr ? window->GetScene().get() : nullptr;
            bool shown = false;
            for (size_t i = 0; i < texts.size(); ++i) {
                if (texts[i].path == TextDrawPath::kMessageBox && !lastLine.empty() &&
                    texts[i].text.find(lastLine) != std::u16string::npos) {
                    over[i] = true;
                    shown = true;
                }
                if (windowScene != nullptr && texts[i].box.owner == windowScene) over[i] = true;
            }
            if (!shown) return;
            ++questionJudged_;
        }
        // Windows a visit's scene shows in front of itself (see StandsInFront): their own texts, and
        // the texts code places inside one of their panels drawn before the text, stand on them.
        if (FrontTextsStandOnTheirWindows()) {
            for (size_t i = 0; i < texts.size(); ++i) {
                const TextDrawBox& b = texts[i].box;
                if (b.owner != nullptr) {
                    over[i] = over[i] || StandsInFront(b.owner);
                    continue;
                }
                for (const DrawnPanel& p : panels_)
                    if (p.textsBefore <= i && StandsInFront(p.box.owner) && b.left >= p.box.left &&
                        b.right <= p.box.right && b.top >= p.box.top && b.bottom <= p.box.bottom)
                        over[i] = true;
            }
        }
        // A text drawn below full alpha is fading in or out (two lines cross-fading in one place):
        // only opaque texts are judged for overlaps.
        auto judged = [](const DrawnText& t) { return !t.box.Empty() && t.box.alpha >= kOpaque; };
        for (size_t i = 0; i < texts.size(); ++i) {
            const DrawnText& a = texts[i];
            if (!judged(a)) continue;
            for (size_t j = i + 1; j < texts.size(); ++j) {
                const DrawnText& b = texts[j];
                if (!judged(b) || !Overlap(a.box, b.box)) continue;
                if (over[i] != over[j]) continue;  // a window over the screen
                if (a.box.owner != nullptr && a.box.owner == b.box.owner) continue;  // the project placed both
                const bool twice = a.text == b.text;
                // The system text overlay draws an outlined text as copies a few pixels apart.
                if (twice && a.path == TextDrawPath::kSystemText && b.path == TextDrawPath::kSystemText &&
                    std::fabs(a.box.left - b.box.left) <= 10 && std::fabs(a.box.top - b.box.top) <= 10)
                    continue;
                faults_.insert(std::string(twice ? "drawn twice over itself: \"" : "texts overlap: \"") +
                               WalkNarrow(a.text) + "\"" + (twice ? "" : " and \"" + WalkNarrow(b.text) + "\""));
            }
        }
        // A panel drawn after an opaque text over it hides the text. Panels of the text's own scene
        // are its project's layering (a cursor frame, a row's highlight), unless the panel is the
        // box of another text (a text drawn after it stands on it): one text's box placed over
        // another text. A window over the screen covers what lies below it on purpose. A panel
        // below full alpha (a fade, a dimmer) or one not painted by alpha blending (an additive
        // glow) leaves the text readable; but a dimmer of another scene over a text that names keys
        // greys those keys out, as a footer does with the keys that do nothing now.
        for (const DrawnPanel& p : panels_) {
            if (p.box.Empty() || p.box.blend != 0) continue;
            // A panel on its way (sliding in or out over the texts) is no layout: only one that
            // stood in the same place the frame before is judged.
            const bool stood = std::any_of(lastPanels_.begin(), lastPanels_.end(), [&](const DrawnPanel& q) {
                return q.box.owner == p.box.owner && std::fabs(q.box.left - p.box.left) < 0.5f &&
                       std::fabs(q.box.top - p.box.top) < 0.5f && std::fabs(q.box.right - p.box.right) < 0.5f &&
                       std::fabs(q.box.bottom - p.box.bottom) < 0.5f;
            });
            if (!stood) continue;
            const bool panelOver = (popupScene != nullptr && (p.box.owner == popupScene || p.textsBefore > popupFrom)) ||
                                   (windowScene != nullptr && p.box.owner == windowScene) || StandsInFront(p.box.owner);
            TextDrawBox panelBox;
            panelBox.left = p.box.left, panelBox.top = p.box.top, panelBox.right = p.box.right,
            panelBox.bottom = p.box.bottom;
            char where[64];
            std::snprintf(where, sizeof where, " (panel %.0f %.0f %.0f %.0f)", p.box.left, p.box.top, p.box.right,
                          p.box.bottom);
            if (p.box.alpha < kOpaque) {
                // A window over the screen dims what lies below it, its keys with it: a popup, or a
                // scene whose own texts stand on its dimmer.
                bool window = popupOpen || windowScene != nullptr;
                for (size_t j = p.textsBefore; j < texts.size() && !window; ++j)
                    window = texts[j].box.owner == p.box.owner;
                if (p.box.alpha < 0.2f || window) continue;
                for (size_t i = 0; i < p.textsBefore && i < texts.size(); ++i) {
                    const DrawnText& t = texts[i];
                    if (!judged(t) || over[i] || !Overlap(t.box, panelBox)) continue;
                    if (t.box.owner != nullptr && t.box.owner == p.box.owner) continue;
                    for (uint8_t k : NamedKeysIn(t.text, t.path != TextDrawPath::kSystemText))
                        dimmed_.emplace(k, WalkNarrow(t.text) + where);
                }
                continue;
            }
            for (size_t i = 0; i < p.textsBefore && i < texts.size(); ++i) {
                const DrawnText& t = texts[i];
                if (!judged(t) || !Overlap(t.box, panelBox)) continue;
                if (panelOver && !over[i]) continue;  // a window over the screen
                if (t.box.owner != nullptr && t.box.owner == p.box.owner) {
                    // The project's layering, unless a later text stands on the panel.
                    for (size_t j = p.textsBefore; j < texts.size(); ++j)
                        if (judged(texts[j]) && Overlap(texts[j].box, panelBox) && over[j] == over[i]) {
                            faults_.insert("covered by the box of another text of its scene: \"" + WalkNarrow(t.text) +
                                           "\" under the box of \"" + WalkNarrow(texts[j].text) + "\"" + where);
                            break;
                        }
                    continue;
                }
                faults_.insert("covered by a panel of another scene: \"" + WalkNarrow(t.text) + "\"" + where);
            }
        }
    }
    // Opens the screen on top of the main menu and lets it settle.
    bool Open(uint32_t screen) {
        visiting_ = screen;
        BeginOpening();
        if (Screen() != nullptr) Screen()->SetInput(&quiet_);
        // As a screen's own decide leaves it: the main menu plays its way out and stays below.
        if (Screen() != nullptr) Screen()->GoToMenu(screen, true);
        else MainMenuSeq::RequestScreen(screen);
        // The screen below closes while the new one opens: this frame does not hand it the walk's
        // keys.
        Tick(true);
        for (int i = 0;
             i < 300 && !(TopScreen() == screen && Screen() != nullptr && (Screen()->IsIdle() || TextEntryOpen(Screen())));
             ++i)
            Tick();
        in.polled.clear();
        // What the screens below named or drew does not count for this one.
        named_.clear();
        dimmed_.clear();
        judged_ = 0;
        Ticks(10);
        return TopScreen() == screen;
    }
    // What a player sees change when a key works: the texts and where they stand, the screen on
    // top and its open popup.
    virtual std::string Look() const {
        std::string look;
        for (const DrawnText& t : last_) {
            char b[48];
            std::snprintf(b, sizeof b, "|%.0f %.0f|", t.box.left, t.box.top);
            look += WalkNarrow(t.text) + b;
        }
        bool open = false;
        OpenPopupScene(Screen(), &open);
        auto* owner = dynamic_cast<CommonPopupOwnerMenuTask*>(Screen());
        return look + "top " + std::to_string(TopScreen()) + " popup " + std::to_string(open) + " " +
               std::to_string(owner != nullptr ? owner->GetCurrentPopup() : -9);
    }
    void Press(uint32_t button) {
        const std::string before = Look();
        in.Press(button);
        Tick();
        in.Release(button);
        Ticks(24);
        // Decide and cancel are Enter and Esc on the keyboard: a screen they work on names them.
        if (Look() != before) {
            if (button == kButtonA) answered_.insert(0x1C);
            if (button == kButtonB) answered_.insert(0x01);
        }
    }
    // The faults of the key check: named keys the screen does not answer, read keys it names
    // nowhere (Enter and Esc where decide and cancel worked), keys named dimmed that work.
    void JudgeKeys(const std::set<uint8_t>& unnamedAllowed) {
        const std::set<uint8_t> buttons = {0x1C, 0x01, 0xC8, 0xD0, 0xCB, 0xCD};
        for (uint8_t k : named_)
            if (buttons.count(k) == 0 && in.polled.count(k) == 0)
                faults_.insert("names the key " + KeyNameOf(k) + " but does not answer it");
        for (uint8_t k : in.polled)
            if (named_.count(k) == 0 && buttons.count(k) == 0 && unnamedAllowed.count(k) == 0)
                faults_.insert("answers the key " + KeyNameOf(k) + " but names it nowhere");
        for (uint8_t k : answered_)
            if (named_.count(k) == 0 && unnamedAllowed.count(k) == 0)
                faults_.insert("answers the key " + KeyNameOf(k) + " but names it nowhere");
        for (const auto& [k, text] : dimmed_)
            if (buttons.count(k) != 0 || in.polled.count(k) != 0 || answered_.count(k) != 0)
                faults_.insert("names the key " + KeyNameOf(k) + " dimmed though it works: \"" + text);
    }
    std::string Report() const {
        std::string r;
        for (const std::string& f : faults_) r += "  " + f + "\n";
        return r;
    }

    // Opens the visit's screen in the language, walks its buttons and judges every settled frame.
    void Walk(const WalkVisit& visit, uint32_t language) {
        UseLanguage(language);
        BeginOpening();
        SceneSwitcher::Start(kSceneMainMenu);
        for (int i = 0; i < 300 && !(Screen() != nullptr && Screen()->IsIdle()); ++i) Tick();
        ASSERT_TRUE(Screen() != nullptr && Screen()->IsIdle()) << "the main menu did not take input";
        Ticks(40);
        if (visit.screen != kScreenMainMenu && !Open(visit.screen)) {
            if (!visit.counts) {
                std::printf("[ walk ] %s (not counted yet): did not open\n", visit.name);
                return;
            }
            FAIL() << visit.name << " did not open";
        }
        else in.polled.clear();
        AfterOpen();
        for (uint32_t b : visit.buttons) {
            for (int i = 0; i < 150 && TopScreen() == visit.screen && !TakesInput(); ++i)
                Tick();
            if (TopScreen() != visit.screen) break;  // the buttons left the screen
            Press(b);
        }
        Ticks(20);
        EXPECT_GT(judged_, 0) << "no settled frame of " << visit.name;
        Verdict(visit);
    }

    // Whether a text is a value the screen shows (a letter of a name being entered), which names
    // no key however it reads.
    virtual bool IsValue(const DrawnText&) const { return false; }
    // Whether a scene stands in front of the whole screen on purpose while it plays (a call such as
    // a round's start): its panels cover what lies below them as a window does.
    virtual bool StandsInFront(const void* /*scene*/) const { return false; }
    // Whether the scenes that stand in front are windows whose texts are judged among themselves
    // (their own and those code places on their panels), apart from what lies below them.
    virtual bool FrontTextsStandOnTheirWindows() const { return false; }
    // The visit's key check and its faults: they fail the test once the visit counts, and are
    // printed before.
    void Verdict(const WalkVisit& visit) {
        JudgeKeys(visit.unnamed);
        if (visit.counts) {
            EXPECT_TRUE(faults_.empty()) << visit.name << ":\n" << Report();
        } else if (!faults_.empty()) {
            std::printf("[ walk ] %s (not counted yet):\n%s", visit.name, Report().c_str());
        }
    }
    // One frame of the walk's: the screens read the walk's input (quiet: none).
    virtual void StepFrame(bool quiet) {
        if (quiet) {
            Frame();
            in.EndFrame();
        } else {
            Step();
        }
    }
    // What a visit waits for once its screen is open (a screen that signs in first).
    virtual void AfterOpen() {}
    // What comes before each frame (a scene's root task handed the walk's input).
    virtual void BeforeFrame() {}

    uint32_t language_ = 0;
    uint32_t visiting_ = kScreenMainMenu;
    bool opening_ = false;    // from a screen's request until it first takes input
    bool tracking_ = false;   // the opening's first frame has been seen
    int openingFrames_ = 0;
    std::vector<Track> tracks_;  // what the opening's last frame showed
    SetupInput quiet_;
    std::vector<DrawnText> frame_, last_;
    std::vector<DrawnPanel> panels_;  // this frame's panels, in drawing order
    std::vector<DrawnPanel> lastPanels_;  // the frame before's
    std::set<uint8_t> named_;
    std::set<uint8_t> answered_;                 // Enter and Esc, where decide and cancel worked
    std::map<uint8_t, std::string> dimmed_;     // keys named under another scene's dimmer, and where
    std::set<std::string> faults_;
    // Names a visit writes in Latin letters on a Japanese screen as they stand (a program's or a
    // library's name), besides those every screen may write.
    std::set<std::u16string> names_;
    int judged_ = 0;
    int questionJudged_ = 0;  // frames judged with the invitation question's message shown
    int ticks_ = 0;
};

// The panel judge on frames made by hand: a key line of one scene and a quad drawn around it.
class ScreenWalkJudge : public ScreenWalk {};

TEST_F(ScreenWalkJudge, TextsCoveredByAnotherScenesPanel) {
    const int line = 0, pad = 0;  // two scenes' stand-ins
    const void* lineScene = &line;
    const void* padScene = &pad;
    const struct {
        const char* what;
        const void* textOwner;
        float textAlpha;
        const void* panelOwner;
        size_t textsBefore;  // 0: the panel is drawn before the text, 1: after it
        float panelLeft, panelAlpha;
        uint32_t blend;
        bool fault;
    } cases[] = {
        {"another scene's pad drawn over the line", lineScene, 1, padScene, 1, 200, 1, 0, true},
        {"a panel drawn before the line (its backing)", lineScene, 1, padScene, 0, 200, 1, 0, false},
        {"the line's own scene (its layering)", lineScene, 1, lineScene, 1, 200, 1, 0, false},
        {"a translucent dimmer", lineScene, 1, padScene, 1, 200, 0.5f, 0, false},
        {"an additive glow", lineScene, 1, padScene, 1, 200, 1, 1, false},
        {"a panel touching the line's edge", lineScene, 1, padScene, 1, 297, 1, 0, false},
        {"a message box's text under a scene's panel", nullptr, 1, padScene, 1, 200, 1, 0, true},
        {"a text fading out under the panel", lineScene, 0.5f, padScene, 1, 200, 1, 0, false},
    };
    for (const auto& c : cases) {
        DrawnText text{u"Enter: next  A: auto  Esc: leave", {}, TextDrawPath::kTextCast};
        text.box.left = 100, text.box.top = 100, text.box.right = 300, text.box.bottom = 130;
        text.box.owner = c.textOwner;
        text.box.alpha = c.textAlpha;
        DrawnPanel panel{{}, c.textsBefore};
        panel.box.left = c.panelLeft, panel.box.top = 90, panel.box.right = 500, panel.box.bottom = 400;
        panel.box.owner = c.panelOwner;
        panel.box.alpha = c.panelAlpha;
        panel.box.blend = c.blend;
        faults_.clear();
        panels_ = lastPanels_ = {panel};
        Judge({text});
        EXPECT_EQ(!faults_.empty(), c.fault) << c.what << "\n" << Report();
    }
}

// A scene's label and value on one row: the value's box drawn over the label hides it, the row's
// highlight does not; a panel still on its way is not judged. A dimmer of another scene over a key
// line greys out keys that work; a window's dimmer (its own text stands on it) does so on purpose.
TEST_F(ScreenWalkJudge, TextsUnderAnotherTextsBoxAndKeysUnderADimmer) {
    const int row = 0, room = 0, window = 0;  // scenes' stand-ins
    auto text = [](const char16_t* words, float left, float right, const void* owner) {
        DrawnText t{words, {}, TextDrawPath::kTextCast};
        t.box.left = left, t.box.top = 100, t.box.right = right, t.box.bottom = 130, t.box.owner = owner;
        return t;
    };
    auto panel = [](float left, float right, const void* owner, size_t textsBefore, float alpha) {
        DrawnPanel p{{}, textsBefore};
        p.box.left = left, p.box.top = 90, p.box.right = right, p.box.bottom = 140, p.box.owner = owner;
        p.box.alpha = alpha;
        return p;
    };
    const struct {
        const char* what;
        std::vector<DrawnText> texts;
        DrawnPanel panel;
        bool stood;   // the panel stood there the frame before
        bool fault;   // Judge alone
        bool dimmed;  // the key check, Esc being a key every screen answers
    } cases[] = {
        {"the value's box over the label", {text(u"Rank", 100, 180, &row), text(u"Pebble I", 300, 400, nullptr)},
         panel(90, 700, &row, 1, 1), true, true, false},
        {"the value's box beside the label", {text(u"Rank", 100, 180, &row), text(u"Pebble I", 300, 400, nullptr)},
         panel(250, 700, &row, 1, 1), true, false, false},
        {"the row's highlight over the label, nothing on it", {text(u"Rank", 100, 180, &row)}, panel(90, 700, &row, 1, 1),
         true, false, false},
        {"the value's box sliding in", {text(u"Rank", 100, 180, &row), text(u"Pebble I", 300, 400, nullptr)},
         panel(90, 700, &row, 1, 1), false, false, false},
        {"a room's dimmer over the footer", {text(u"Esc", 100, 180, &row)}, panel(0, 1920, &room, 1, 0.7f), true,
         false, true},
        {"a window's dimmer over the footer", {text(u"Esc", 100, 180, &row), text(u"Yes", 900, 1000, &window)},
         panel(0, 1920, &window, 1, 0.5f), true, false, false},
    };
    for (const auto& c : cases) {
        faults_.clear();
        dimmed_.clear();
        panels_ = {c.panel};
        lastPanels_.clear();
        if (c.stood) lastPanels_ = panels_;
        Judge(c.texts);
        EXPECT_EQ(!faults_.empty(), c.fault) << c.what << "\n" << Report();
        faults_.clear();
        JudgeKeys({});
        EXPECT_EQ(!faults_.empty(), c.dimmed) << c.what << "\n" << Report();
    }
}

// The digit row's keys and the keypad's, which a number entry types with.
const std::set<uint8_t> kDigitKeys = {0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B,
                                      0x47, 0x48, 0x49, 0x4B, 0x4C, 0x4D, 0x4F, 0x50, 0x51, 0x52};

const WalkVisit kWalkVisits[] = {
    {kScreenMainMenu, "main_menu", {R, R, D, L, U, L}, {}, true},
    {kScreenSoloSelect, "solo_select", {D, D, U, U}, {}, true},
    {kScreenLocalSelect, "local_select", {D, D, U, U}, {}, true},
    {kScreenMydataMenu, "my_data", {R, D, L, U}, {}, true},
    {kScreenMydataPlayer, "profile", {A, D, D, D, A, B, X, B, U, U, U, R, B, R, A, R, A, B}, {}, true},
    {kScreenMydataRecords, "records", {R, R, R, R, R, D, R, D}, {}, true},
    {kScreenMydataOptions, "options", {D, R, B, B, R, D, D, B, R, D, B}, {}, true},
    {kScreenMydataViewing, "viewing", {D, U, R, D, U, R, D, U, R, D, U, R}, {}, true},
    // The keyboard tab: its key caps show the default layout's keys (Esc, F1, the left Ctrl...).
    {kScreenMydataOptions, "options_keyboard", {R, R, R, R, D, R, D}, {}, true},
    {kScreenAcademyMenu, "academy", {R, L, D, U}, {}, true},
    {kScreenChallengeMenu, "challenge_menu", {D, U, R, L}, {}, true},
    {kScreenLessonTry, "drill_select", {R, D, L, U, R}, {}, true},
};

// The invitation question over a screen: asked as the invitation follower asks it when a friend's
// invitation arrives, and judged once its message shows. It names only Enter and the arrows (the
// keys of its own input; the screen below reads nothing meanwhile), so the walk presses nothing.
class InviteWalk : public ScreenWalk {
protected:
    void AfterOpen() override {
        boot::AskInvitation(u"Bee", u"00-0000-0000-0042", [this](bool join) { answers_.push_back(join); });
        for (int i = 0; i < 200; ++i) {
            const boot::InviteQuestion* q = boot::GetInviteQuestion();
            if (q != nullptr && q->GetDialog() != nullptr && q->GetDialog()->GetState() == boot::SystemDialog::kStateChoice)
                break;
            Tick();
        }
        Ticks(20);
    }
    std::vector<bool> answers_;
};

class InviteWalkCase : public InviteWalk, public ::testing::WithParamInterface<uint32_t> {};

TEST_P(InviteWalkCase, KeysNamedAndAnsweredAndNoTextsOverlap) {
    Walk({kScreenMainMenu, "invite_question", {}, {}, true}, GetParam());
    EXPECT_GT(questionJudged_, 0) << "the question's message was never judged";
    EXPECT_TRUE(answers_.empty()) << "the question answered by itself";
}

INSTANTIATE_TEST_SUITE_P(Question, InviteWalkCase, ::testing::Values(0u, 1u),
                         [](const auto& info) { return std::string(info.param == 0 ? "ja" : "en"); });

// A scene that is not a menu screen (its own root task), opened by the scene switch and judged
// while it takes input, with the same judge.
class SceneWalk : public ScreenWalk {
protected:
    virtual void AttachInput() = 0;
    virtual bool SceneTakesInput() const = 0;
    bool Judging() const override { return SceneTakesInput(); }
    bool Walking() const override { return true; }
    // The scene's root task is made by the scene switch during a frame: it is handed the walk's
    // input before every frame, so no frame reads the real input layer.
    void BeforeFrame() override { AttachInput(); }
    // The match the scene is walked for, set up in the walk's language (the names of its CPUs
    // and people are texts of the system table).
    virtual void SetUpMatch() {}
    void WalkScene(uint32_t scene, const WalkVisit& visit, uint32_t language) {
        UseLanguage(language);
        SetUpMatch();
        BeginOpening();
        SceneSwitcher::Start(scene);
        for (int i = 0; i < 300 && !Judging(); ++i) Tick();
        ASSERT_TRUE(Judging()) << visit.name << " did not take input";
        Ticks(10);
        in.polled.clear();
        for (uint32_t b : visit.buttons) {
            for (int i = 0; i < 150 && !Judging(); ++i) Tick();
            Press(b);
        }
        Ticks(20);
        EXPECT_GT(judged_, 0) << "no settled frame of " << visit.name;
        Verdict(visit);
    }
};

// The pre-game settings of a two-player classic match against the computer, as character select
// leaves it. Its hidden controls (F9 held with G O M O G O M O unlocks the last handicaps) are not
// named on purpose.
class PreGameWalk : public SceneWalk {
protected:
    void SetUp() override {
        ScreenWalk::SetUp();
        Gumo::InitGameSettingStore();
        Gumo::ResetGumo2ModeSetting();
        Gumo::ResetGameSaveRecord(Gumo::GetGameSaveRecord());
        pregame::RegisterPreGameScene();
    }
    void TearDown() override {
        RegisterSceneFactory(kScenePreGameSetting, nullptr);
        ScreenWalk::TearDown();
    }
    void SetUpMatch() override { Gumo::SetupVersusCpuMatch(1, 2); }
    static pregame::PreGameSettingTask* Task() {
        return dynamic_cast<pregame::PreGameSettingTask*>(SceneSwitcher::GetRootTask());
    }
    void AttachInput() override {
        if (Task() != nullptr) Task()->SetInput(&in);
    }
    bool SceneTakesInput() const override {
        return Task() != nullptr && Task()->GetState() == pregame::PreGameSettingTask::kStateInput;
    }
};

class PreGameWalkCase : public PreGameWalk, public ::testing::WithParamInterface<uint32_t> {};

// F3 and F4 (auto play on every person's slot, normal or strongest) are hidden controls, as is the
// handicap unlock: the screen answers them with a trick notice and names them nowhere on purpose.
// When the cursor enters or leaves the rule rows, a row's help line and the main page's line
// cross-fade in one place; the judge skips texts below full alpha.
TEST_P(PreGameWalkCase, KeysNamedAndAnsweredAndNoTextsOverlap) {
    WalkScene(kScenePreGameSetting,
              {kScenePreGameSetting, "pregame", {D, D, U, U, R, L}, {0x43, 0x22, 0x18, 0x32, 0x3D, 0x3E}, true},
              GetParam());
}

// The pre-game settings of a local versus of two people: the second person has no user of the
// store behind the slot and goes by the numbered name of the player's language.
class PreGamePeopleWalkCase : public PreGameWalk, public ::testing::WithParamInterface<uint32_t> {
protected:
    void SetUpMatch() override { Gumo::SetupVersusMatch(1, 2, 0); }
};

TEST_P(PreGamePeopleWalkCase, KeysNamedAndAnsweredAndNoTextsOverlap) {
    WalkScene(kScenePreGameSetting,
              {kScenePreGameSetting, "pregame_people", {D, U, R, L}, {0x43, 0x22, 0x18, 0x32, 0x3D, 0x3E}, true},
              GetParam());
}

INSTANTIATE_TEST_SUITE_P(Scenes, PreGamePeopleWalkCase, ::testing::Values(0u, 1u), [](const auto& info) {
    return std::string(info.param == 0 ? "pregame_people_ja" : "pregame_people_en");
});

INSTANTIATE_TEST_SUITE_P(Scenes, PreGameWalkCase, ::testing::Values(0u, 1u),
                         [](const auto& info) { return std::string(info.param == 0 ? "pregame_ja" : "pregame_en"); });

// The tournament bracket of four entrants, the player and three computers, as the pre-game
// settings leave it; the match scene it may ask for is a stand-in.
class TournamentWalk : public SceneWalk {
protected:
    void SetUp() override {
        ScreenWalk::SetUp();
        Gumo::InitGameSettingStore();
        Gumo::ResetGumo2ModeSetting();
        Gumo::ResetFeverModeSetting();
        tournament::RegisterTournamentScene();
        stubs_.emplace();
    }
    void SetUpMatch() override { Gumo::Setup8PMatch(1, 4, 3); }
    void TearDown() override {
        stubs_.reset();
        RegisterSceneFactory(kSceneTournament, nullptr);
        ScreenWalk::TearDown();
    }
    static tournament::TournamentTask* Task() {
        return dynamic_cast<tournament::TournamentTask*>(SceneSwitcher::GetRootTask());
    }
    void AttachInput() override {
        if (Task() != nullptr && &Task()->Input() != &in) Task()->SetInput(&in);
    }
    bool SceneTakesInput() const override {
        return Task() != nullptr && Task()->GetState() == OutgameTask::kStateInputLoop;
    }
    std::optional<gumo::testing::StubScenes> stubs_;
};

class TournamentWalkCase : public TournamentWalk, public ::testing::WithParamInterface<uint32_t> {};

// The entry screen's footer names R (one person placed at random) and Enter (choose). Space, like
// the pad's start button, places every person left at random: a shortcut the footer does not show
// on either device, so it is read unnamed.
TEST_P(TournamentWalkCase, KeysNamedAndAnsweredAndNoTextsOverlap) {
    WalkScene(kSceneTournament, {kSceneTournament, "tournament", {R, L, D, U}, {0x39}, true}, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Scenes, TournamentWalkCase, ::testing::Values(0u, 1u),
                         [](const auto& info) { return std::string(info.param == 0 ? "tournament_ja" : "tournament_en"); });

// A tournament of three people to its end, as the pre-game settings leave it: the people place
// themselves at the cursor, confirm the bracket and play its two matches (the first person of a
// match claims with the pad's decide, the second with Enter; the match scene is a stand-in that
// comes back with the first side's win), the final's bye carries the champion to the ring, the
// champion's window comes and goes, and the screen leaves for the menus. Every settled frame on
// the way is judged.
class TournamentEndWalk : public TournamentWalk, public ::testing::WithParamInterface<uint32_t> {
protected:
    void SetUpMatch() override { Gumo::Setup8PMatch(1, 3, 0); }
    // The announcement of a match, the champion's window, the pause menu with its dimming and the
    // bracket's questions stand in front of the bracket while they show, as windows do.
    bool StandsInFront(const void* scene) const override {
        tournament::TournamentTask* t = Task();
        if (t == nullptr || scene == nullptr) return false;
        const TideWalkScenePlayer* dialog = t->Dialog() != nullptr ? t->Dialog()->GetScenePlayer() : nullptr;
        for (const TideWalkScenePlayer* p : {t->View().GetAnnouncePlayer(), t->View().GetChampionPlayer(),
                                             t->View().GetPausePlayer(), dialog})
            if (p != nullptr && p->GetScene().get() == scene) return true;
        return false;
    }
    bool FrontTextsStandOnTheirWindows() const override { return true; }
    // The stand-in of the match scene takes the request; the match's records come back with the
    // first side's win, and the tournament in return slot 0 is asked for again.
    void PlayMatch() {
        for (int i = 0; i < 120 && SceneSwitcher::GetCurrentScene() != kSceneBattle2P; ++i) Tick();
        ASSERT_EQ(SceneSwitcher::GetCurrentScene(), kSceneBattle2P);
        for (uint32_t n = 0; n < 2; ++n) {
            Gumo::PlayerSettingRecord r = *Gumo::GetPlayerSetting(n);
            r.flags = static_cast<uint16_t>(n == 0 ? (r.flags | Gumo::kFlagSetWon) : (r.flags & ~Gumo::kFlagSetWon));
            r.roundWins = n == 0 ? 2 : 0;
            r.setsWon = n == 0 ? 1 : 0;
            Gumo::SetPlayerSetting(n, r);
        }
        SceneSwitcher::Request(SceneSwitcher::GetReturnScene(0));
        for (int i = 0; i < 300 && !Judging(); ++i) Tick();
    }
};

TEST_P(TournamentEndWalk, ThreePeopleToTheChampionAndOut) {
    UseLanguage(GetParam());
    SetUpMatch();
    BeginOpening();
    SceneSwitcher::Start(kSceneTournament);
    for (int i = 0; i < 300 && !Judging(); ++i) Tick();
    ASSERT_TRUE(Judging()) << "the bracket did not take input";
    Ticks(10);
    in.polled.clear();
    int matches = 0, claims = 0;
    bool championShown = false;
    for (int guard = 0; guard < 2000; ++guard) {
        if (SceneSwitcher::GetRequestedScene() == kSceneBattle2P || SceneSwitcher::GetCurrentScene() == kSceneBattle2P) {
            ASSERT_NO_FATAL_FAILURE(PlayMatch());
            ++matches;
            claims = 0;
            continue;
        }
        tournament::TournamentTask* t = Task();
        if (t == nullptr) break;
        const uint16_t step = t->GetStep();
        if (step == tournament::TournamentTask::kStepFinished) {
            // Fading out to the match or to the menus.
            Tick();
            continue;
        }
        if (!Judging()) {
            Tick();
            continue;
        }
        championShown = championShown || (step == tournament::TournamentTask::kStepChampionShown && t->View().IsIdle());
        boot::SystemDialog* dialog = t->Dialog();
        if (dialog->GetState() == boot::SystemDialog::kStateChoice) {
            Press(dialog->GetCursor() == boot::SystemDialog::kCursorYes ? A : L);
        } else if (step == tournament::TournamentTask::kStepClaims && t->View().IsIdle()) {
            // The first person claims with the pad, the second with Enter (a device claims once).
            if (claims++ % 2 == 0) {
                Press(A);
            } else {
                in.keys.insert(0x1C);
                Tick();
                Ticks(24);
            }
        } else if (step == tournament::TournamentTask::kStepChampionShown && !t->View().IsIdle()) {
            Tick();
        } else {
            Press(A);
        }
    }
    EXPECT_EQ(matches, 2) << "three people play two matches";
    EXPECT_TRUE(championShown) << "the champion was never shown";
    EXPECT_EQ(SceneSwitcher::GetRequestedScene(), kSceneMainMenu);
    EXPECT_GT(judged_, 0) << "no settled frame of the tournament";
    Verdict({kSceneTournament, "tournament_end", {}, {0x39}, true});
}

INSTANTIATE_TEST_SUITE_P(Scenes, TournamentEndWalk, ::testing::Values(0u, 1u), [](const auto& info) {
    return std::string(info.param == 0 ? "tournament_end_ja" : "tournament_end_en");
});

// The staff roll (scene 16) from its start until its credits have passed, in the player's
// language: the credits come from the table of that language. The frames between two looks run
// without drawing (the show lasts 13620 frames); every look draws three frames in a row, so that
// the scrolling credits settle on one of them. On a Japanese screen the names of programs,
// libraries, licences and the game's font, which the credits write as they stand, pass.
class StaffRollWalk : public SceneWalk, public ::testing::WithParamInterface<uint32_t> {
protected:
    void SetUp() override {
        ScreenWalk::SetUp();
        staffroll::RegisterStaffRollScene();
        for (const char16_t* name :
             {u"gumo", u"assetgen", u"uibuild", u"chains", u"matchsim", u"storehub", u"Simple", u"DirectMedia",
              u"Layer", u"SDL", u"zlib", u"libepoxy", u"Mesa", u"MIT", u"FreeType", u"Fontconfig", u"libpng", u"PNG",
              u"Reference", u"Library", u"TinyXML", u"libcurl", u"curl", u"Asio", u"Boost", u"Software", u"SQLite",
              u"GoogleTest", u"Google", u"Benchmark", u"BSD", u"Apache", u"LLVM", u"Clang", u"CMake", u"Ninja", u"IPA",
              u"Gothic", u"Debian"})
            names_.insert(name);
    }
    void TearDown() override {
        RegisterSceneFactory(kSceneStaffRoll, nullptr);
        ScreenWalk::TearDown();
    }
    void AttachInput() override {}
    bool SceneTakesInput() const override {
        const staffroll::AdventureStaffRoll* roll = staffroll::GetStaffRoll();
        return roll != nullptr && roll->GetState() == staffroll::AdventureStaffRoll::kStateShow;
    }
    // A frame of the tasks without the draw.
    void Quiet() {
        SceneSwitcher::Step();
        TaskManager::Execute();
        ClearDrawLayerLists();
        TaskManager::DeleteKilled();
        in.EndFrame();
    }
};

TEST_P(StaffRollWalk, CreditsInTheLanguageToTheirEnd) {
    UseLanguage(GetParam());
    BeginOpening();
    SceneSwitcher::Start(kSceneStaffRoll);
    for (int i = 0; i < 300 && !Judging(); ++i) Tick();
    ASSERT_TRUE(Judging()) << "the staff roll did not start its show";
    staffroll::AdventureStaffRoll* roll = staffroll::GetStaffRoll();
    ASSERT_NE(roll, nullptr);
    bool running = false;
    int looks = 0;
    for (int i = 0; i < 400 && staffroll::GetStaffRoll() == roll && SceneTakesInput(); ++i) {
        running = running || roll->IsNamesRunning();
        if (running && !roll->IsNamesRunning()) break;  // the last credit has passed
        for (int f = 0; f < 40 && SceneTakesInput(); ++f) Quiet();
        Ticks(3);
        ++looks;
    }
    EXPECT_TRUE(running) << "the credits never ran";
    EXPECT_GT(looks, 100);
    EXPECT_GT(judged_, 0) << "no settled frame of the staff roll";
    Verdict({kSceneStaffRoll, "staff_roll", {}, {}, true});
}

INSTANTIATE_TEST_SUITE_P(Scenes, StaffRollWalk, ::testing::Values(0u, 1u), [](const auto& info) {
    return std::string(info.param == 0 ? "staff_roll_ja" : "staff_roll_en");
});

// A scene that reads the input facade: the facade is made over the walk's keyboard and updated
// before every frame, as the frame loop does, and every key the scene asks the facade about is
// noted as polled. The match's pictures and save data are set up as the game sets them up.
class FacadeSceneWalk : public SceneWalk {
protected:
    void SetUp() override {
        ScreenWalk::SetUp();
        VramSystemInit(256);
        Gumo::SetMatchAudio(nullptr);
        Gumo::InitGameSettingStore();
        Gumo::ResetGameSaveRecord(Gumo::GetGameSaveRecord());
        *Gumo::GetGameSaveOptions() &= ~Gumo::kOptionReplaySaveOffer;
        Gumo::ResetGumo2ModeSetting();
        Gumo::ResetFeverModeSetting();
        Gumo::P2P::SetStageBackgroundFactory([](TaskBase* owner, int id, bool wide) {
            struct Holder final : Gumo::P2P::StageBackground {
                std::unique_ptr<BackgroundHolder> holder;
            };
            std::unique_ptr<BackgroundHolder> h = CreateBackground(owner, static_cast<uint32_t>(id), wide);
            if (h == nullptr) return std::unique_ptr<Gumo::P2P::StageBackground>();
            auto stage = std::make_unique<Holder>();
            stage->holder = std::move(h);
            return std::unique_ptr<Gumo::P2P::StageBackground>(std::move(stage));
        });
        ASSERT_TRUE(MakeSaveData());
        gumo::Input::SetKeyQueryObserver([](uint8_t code, void* user) { static_cast<SetupInput*>(user)->polled.insert(code); },
                                         &in);
    }
    void TearDown() override {
        gumo::Input::SetKeyQueryObserver(nullptr, nullptr);
        ScreenWalk::TearDown();
        Gumo::P2P::SetStageBackgroundFactory(nullptr);
        save::ResetSaveAccounts();
        save::ResetSaveDataReady();
        save::DestroyExtSaveDataUtility();
        if (!saveFolder_.empty()) std::filesystem::remove_all(saveFolder_);
        ReleaseAllSharedGlyphs();
        VramSystemShutdown();
    }
    // Fresh save data in a folder of its own: the primary user's data file and the save-data
    // utility, which every frame steps.
    bool MakeSaveData() {
        char folder[] = "/tmp/gumo_walk_save_XXXXXX";
        if (mkdtemp(folder) == nullptr) return false;
        saveFolder_ = folder;
        save::SetSaveFolder(saveFolder_);
        save::SetSaveFileError(0);
        save::ResetSaveAccounts();
        save::ResetSaveDataReady();
        save::CreateExtSaveDataUtility();
        if (!save::SelectPrimaryUserSaveAccount(77)) return false;
        save::InitSaveData(save::kSaveFileSize);
        if (!save::CreateSaveFile(nullptr, nullptr, nullptr, nullptr) || !save::LoadSaveFile()) return false;
        save::ExtSaveDataUtility::GetInstance()->RefreshWorkingCopy();
        return true;
    }
    void AttachInput() override {
        gumo::UpdateInput();
        if (auto* u = save::ExtSaveDataUtility::GetInstance()) u->Update();
    }
    // A key pressed for one frame (a DirectInput code), then let go.
    void PressKey(uint8_t code) {
        in.keys.insert(code);
        Tick();
        Ticks(24);
    }
    // A walk step: a button, or a key (kKeyStep | code).
    static constexpr uint32_t kKeyStep = 0x10000;
    // As WalkScene, with the scene already asked for and keys among the steps.
    void WalkSteps(const WalkVisit& visit) {
        BeginOpening();
        for (int i = 0; i < 3000 && !Judging(); ++i) Tick();
        ASSERT_TRUE(Judging()) << visit.name << " did not take input";
        Ticks(10);
        in.polled.clear();
        for (uint32_t b : visit.buttons) {
            for (int i = 0; i < 600 && !Judging(); ++i) Tick();
            if ((b & kKeyStep) != 0) PressKey(static_cast<uint8_t>(b & 0xFF));
            else Press(b);
        }
        Ticks(20);
        EXPECT_GT(judged_, 0) << "no settled frame of " << visit.name;
        // In a match the keyboard plays through the key layout, read with the keyboard itself and
        // not asked key by key: a key of the layout that the screen names is one it answers.
        if (const gumo::Input::InputPf* pf = gumo::GetInputPf(); pf != nullptr && pf->MouseControlMode() == 1) {
            uint8_t layout[8][3] = {};
            pf->GetLayoutKeys(0, layout);
            for (const auto& action : layout)
                for (uint8_t k : action)
                    if (k != 0 && named_.count(k) != 0) in.polled.insert(k);
        }
        if (std::getenv("GUMO_WALK_DUMP") != nullptr) {
            std::string named, polled;
            for (uint8_t k : named_) named += " " + KeyNameOf(k);
            for (uint8_t k : in.polled) polled += " " + KeyNameOf(k);
            std::printf("[ walk ] %s names%s; reads%s\n", visit.name, named.c_str(), polled.c_str());
        }
        Verdict(visit);
    }
    // A match's pause menu is drawn in pictures: whether it is open is part of what a key changes.
    std::string Look() const override {
        auto* match = dynamic_cast<Gumo::P2P::cGumo2P*>(Gumo::Main::GetMatchTask());
        return ScreenWalk::Look() + (match != nullptr && match->IsPauseMenuActive() ? " paused" : "");
    }
    std::string saveFolder_;
};

// The beginner lesson as the academy opens it (the first lesson of the first category), in the
// academy scene the scene switch makes. Judged while the lesson plays and shows a message or the
// player's pair falls.
class LessonWalk : public FacadeSceneWalk {
protected:
    void SetUp() override {
        FacadeSceneWalk::SetUp();
        Gumo::P2P::RegisterMatchScenes();
        Gumo::Lesson::RegisterAcademyScene();
        Gumo::SetLessonSelection(Gumo::LessonSelection{0, 0, 0});
    }
    void TearDown() override {
        RegisterSceneFactory(kSceneAcademy, nullptr);
        RegisterSceneFactory(kSceneBattle2P, nullptr);
        FacadeSceneWalk::TearDown();
    }
    static Gumo::Lesson::AcademyMode* Task() {
        return dynamic_cast<Gumo::Lesson::AcademyMode*>(SceneSwitcher::GetRootTask());
    }
    static bool PairFalling() {
        Gumo::Manager* m = Gumo::GetManager();
        auto* p = m != nullptr ? dynamic_cast<Gumo::Player::GumoPlayerBase*>(m->GetPlayer(0)) : nullptr;
        return p != nullptr && p->HasPairInPlay();
    }
    // A message still typing is not settled (two frames may show the same few letters).
    bool SceneTakesInput() const override {
        const Gumo::Lesson::GumoAcademy* a = Gumo::Lesson::GumoAcademy::Get();
        if (Task() == nullptr || Task()->GetStep() != 1 || a == nullptr) return false;
        if (a->GetMessageManager() != nullptr && a->GetMessageManager()->HasText()) return false;
        return a->IsTextShown() || PairFalling();
    }
};

class LessonWalkCase : public LessonWalk, public ::testing::WithParamInterface<uint32_t> {};

// The lesson's key line names Enter (hurries the typing, then the next message), A (automatic
// advance on and off) and Esc (leaves the lesson; not pressed, the walk would end). The pair's
// own keys are the player's game controls, set in the options and not named here.
TEST_P(LessonWalkCase, KeysNamedAndAnsweredAndNoTextsOverlap) {
    UseLanguage(GetParam());
    ComeOnTheKeyboard();
    SceneSwitcher::Start(kSceneAcademy);
    WalkSteps({kSceneAcademy, "lesson", {A, kKeyStep | 0x1E, A, kKeyStep | 0x1E, A, R, L}, {}, true});
}

INSTANTIATE_TEST_SUITE_P(Scenes, LessonWalkCase, ::testing::Values(0u, 1u),
                         [](const auto& info) { return std::string(info.param == 0 ? "lesson_ja" : "lesson_en"); });

// A drill with the guide (the third drill: level 2), as the drill menu starts it: the drill window
// names the pause key (Esc opens the match's pause menu) and the guide's key (F9 held for a second
// restarts the drill with the guide; pressed once, it is read and nothing happens).
class DrillWalkCase : public LessonWalk, public ::testing::WithParamInterface<uint32_t> {
protected:
    // A drill's messages need no confirmation: it takes its keys once its pairs are played (after
    // the start call).
    bool SceneTakesInput() const override {
        const Gumo::Main::Base* match = Gumo::Main::GetMatchTask();
        return LessonWalk::SceneTakesInput() && match != nullptr && match->IsPlaying();
    }
};

TEST_P(DrillWalkCase, KeysNamedAndAnsweredAndNoTextsOverlap) {
    Gumo::SetLessonSelection(Gumo::LessonSelection{Gumo::Lesson::kDrillCategory, 2, 0});
    UseLanguage(GetParam());
    ComeOnTheKeyboard();
    SceneSwitcher::Start(kSceneAcademy);
    // Esc opens the pause menu at the end, which also takes F1, the keyboard's second pause key,
    // to close it again; the window names the pause by Esc.
    WalkSteps({kSceneAcademy, "drill", {kKeyStep | 0x43, R, L, B}, {0x3B}, true});
}

INSTANTIATE_TEST_SUITE_P(Scenes, DrillWalkCase, ::testing::Values(0u, 1u),
                         [](const auto& info) { return std::string(info.param == 0 ? "drill_ja" : "drill_en"); });

// The score challenge's ranking result, as a challenge played to its end leaves it: the player
// tops out at once, confirms the result window (Return) and enters a name. Walked while the name
// is entered: up and down step a letter, right and left move, decide goes to the next letter.
class ChallengeWalk : public FacadeSceneWalk {
protected:
    void SetUp() override {
        FacadeSceneWalk::SetUp();
        Gumo::Toko::RegisterTokoScenes();
        Gumo::ResetAdditionalSaveRecord(Gumo::GetAdditionalSaveRecord());
    }
    void TearDown() override {
        RegisterSceneFactory(kSceneEndlessPractice, nullptr);
        RegisterSceneFactory(kSceneEndlessPractice2, nullptr);
        FacadeSceneWalk::TearDown();
    }
    static Gumo::Toko::cGumoToko* Root() { return dynamic_cast<Gumo::Toko::cGumoToko*>(SceneSwitcher::GetRootTask()); }
    static Gumo::Toko::ChallengeRankingResultTask* Ranking() {
        Gumo::Toko::TokoDisp* disp = Root() != nullptr ? Root()->GetChallengeDisplay() : nullptr;
        return disp != nullptr ? disp->GetRankingResult() : nullptr;
    }
    bool SceneTakesInput() const override { return Ranking() != nullptr && Ranking()->GetState() == 3; }
    // The list's texts are the ranks, names and figures: the letters "A", "B"... of a name are no
    // key caps.
    bool IsValue(const DrawnText& t) const override {
        const Gumo::Toko::ChallengeRankingList* list = Ranking() != nullptr ? Ranking()->GetList() : nullptr;
        const TideWalkScenePlayer* player = list != nullptr ? list->GetScenePlayer() : nullptr;
        return player != nullptr && t.box.owner == player->GetScene().get();
    }
    // The name cursor is a picture: the letter it stands on is part of what a key changes.
    std::string Look() const override {
        return FacadeSceneWalk::Look() + " slot " + std::to_string(Ranking() != nullptr ? Ranking()->GetSlot() : -1);
    }
    // The challenge to its result: the player tops out once play has begun, and confirms the
    // result window.
    void PlayToTheRanking() {
        Gumo::ResetGumo2ModeSetting();
        Gumo::SetupChallengeMatch(1, Gumo::Toko::kChallengeScore);
        SceneSwitcher::Start(kSceneEndlessPractice2);
        for (int i = 0; i < 3000 && !(Root() != nullptr && Root()->GetState() == Gumo::Main::Base::kStatePlay); ++i) Tick();
        ASSERT_NE(Root(), nullptr);
        ASSERT_EQ(Root()->GetState(), Gumo::Main::Base::kStatePlay) << "the challenge did not begin";
        Gumo::Manager* m = Gumo::GetManager();
        auto* player = m != nullptr ? dynamic_cast<Gumo::Player::GumoPlayerBase*>(m->GetPlayer(0)) : nullptr;
        ASSERT_NE(player, nullptr);
        player->LoseByAttack();
        Gumo::Toko::TokoDisp* disp = Root()->GetChallengeDisplay();
        ASSERT_NE(disp, nullptr);
        for (int i = 0; i < 3000 && !(disp->GetResultWindow() != nullptr && disp->GetResultWindow()->GetState() == 6); ++i)
            Tick();
        ASSERT_TRUE(disp->GetResultWindow() != nullptr && disp->GetResultWindow()->GetState() == 6)
            << "the result window did not wait for its confirmation";
        Ticks(10);
        PressKey(0x1C);
    }
};

class ChallengeWalkCase : public ChallengeWalk, public ::testing::WithParamInterface<uint32_t> {};

TEST_P(ChallengeWalkCase, KeysNamedAndAnsweredAndNoTextsOverlap) {
    UseLanguage(GetParam());
    ComeOnTheKeyboard();
    ASSERT_NO_FATAL_FAILURE(PlayToTheRanking());
    WalkSteps({kSceneEndlessPractice2, "challenge_name_entry", {U, D, R, L, A}, {}, true});
}

INSTANTIATE_TEST_SUITE_P(Scenes, ChallengeWalkCase, ::testing::Values(0u, 1u), [](const auto& info) {
    return std::string(info.param == 0 ? "challenge_name_entry_ja" : "challenge_name_entry_en");
});

// The words of a painted-word table's line ("key = word | word | ..."), as the asset generator
// paints them into pictures; empty when the line is missing.
std::vector<std::u16string> PaintedWordList(uint32_t language, const std::string& key) {
    const std::string path = std::string(GUMO_PAINTED_WORDS_DIR) + (language == 0 ? "/painted_words_ja.txt" : "/painted_words.txt");
    std::ifstream file(path);
    std::vector<std::u16string> words;
    for (std::string line; std::getline(file, line);) {
        if (line.rfind(key + " = ", 0) != 0) continue;
        const std::string list = line.substr(key.size() + 3);
        for (size_t at = 0; at <= list.size();) {
            size_t bar = list.find('|', at);
            if (bar == std::string::npos) bar = list.size();
            std::string word = list.substr(at, bar - at);
            while (!word.empty() && word.front() == ' ') word.erase(word.begin());
            while (!word.empty() && word.back() == ' ') word.pop_back();
            std::u16string decoded;
            if (DecodeUtf8(word, &decoded)) words.push_back(decoded);
            at = bar + 1;
        }
        break;
    }
    return words;
}

// A replay of two players, staged as the loaded replay and played back in the match scene: the
// controls banner before the round, the button guides beside the fields, the speed overlay,
// the players' panels (P) and the battle history (A or G opens it, B closes it). The banner and
// the guides are pictures with their words painted in: a guide shown in a judged frame names the
// keys of its painted words (the keyboard's), as the key lines of the text do.
class ReplayWalk : public FacadeSceneWalk {
protected:
    void SetUp() override {
        FacadeSceneWalk::SetUp();
        Gumo::P2P::RegisterMatchScenes();
    }
    void TearDown() override {
        RegisterSceneFactory(kSceneBattle2P, nullptr);
        FacadeSceneWalk::TearDown();
    }
    // Stages a synthetic replay of one round as the loaded replay and asks for its playback.
    void StartPlayback() {
        std::vector<uint8_t> image = Gumo::Replay::Testing::MakeSyntheticReplay(2, 1, 3000);
        image.resize(save::kReplayRecordSize);
        auto* u = save::ExtSaveDataUtility::GetInstance();
        ASSERT_TRUE(u->RequestStageReplay(image.data()));
        for (int f = 0; f < 200 && u->IsBusy(); ++f) u->Update();
        ASSERT_NE(u->replay_record(), nullptr);
        SceneSwitcher::SetReturnScene(kSceneMainMenu, 0);
        Gumo::GetGameSetting()->playKind = 3;
        SceneSwitcher::Start(kSceneBattle2P);
    }
    static Gumo::P2P::cGumo2P* Root() { return dynamic_cast<Gumo::P2P::cGumo2P*>(SceneSwitcher::GetRootTask()); }
    static Gumo::P2P::ReplayBattleHistoryDrawObj* History() {
        Gumo::P2P::ReplayBattleHistoryTask* task = Root() != nullptr ? Root()->GetBattleHistory() : nullptr;
        return task != nullptr ? task->GetDrawObj() : nullptr;
    }
    // The playback takes input while the round plays or rests between phases (the banner), and
    // while the open battle history stands still.
    bool SceneTakesInput() const override {
        Gumo::P2P::cGumo2P* root = Root();
        if (root == nullptr || root->GetMatchManager() == nullptr) return false;
        if (const auto* history = History(); history != nullptr && history->IsOpen()) return history->IsIdle();
        return root->IsPlaying() || root->GetMatchManager()->IsPhaseIdle();
    }
    void AttachInput() override {
        if (SceneTakesInput()) NotePaintedKeys();
        FacadeSceneWalk::AttachInput();
    }
    // The keys the painted pictures shown now name (as the last frame left them).
    void NotePaintedKeys() {
        const uint32_t language = file::GetLanguage();
        auto name = [&](const std::u16string& key, const std::u16string& action) {
            // The Japanese pictures write the space bar's name in katakana.
            std::u16string k = key == u"\u30B9\u30DA\u30FC\u30B9" ? u"Space" : key;
            for (uint8_t code : NamedKeysIn(k + u": " + action)) named_.insert(code);
        };
        const std::vector<std::u16string> guideKeys = PaintedWordList(language, "match.replay_guide_keys");
        const std::vector<std::u16string> guides = PaintedWordList(language, "match.replay_guides");
        const Gumo::Replay::InfoButtonDisp* buttons = Gumo::Replay::InfoButtonDisp::Get();
        const Gumo::Replay::Player* replay = Gumo::Replay::GetReplayPlayer();
        if (buttons != nullptr && guideKeys.size() == 7 && guides.size() == 4) {
            // The keyboard's guides: pause (Space), speed (the arrows), player info (P); the
            // battle history's own guide (B) in their place while it is open.
            if (replay != nullptr && replay->IsHistoryShown()) {
                if (buttons->GetHistoryGuide() != nullptr && buttons->GetHistoryGuide()->IsVisible()) name(guideKeys[6], guides[3]);
                historySeen_ = true;
            } else if (buttons->GetGuideAlpha() > 0) {
                if (buttons->ShowsPauseGuide()) name(guideKeys[1], guides[0]);
                name(guideKeys[3], guides[1]);
                name(guideKeys[5], guides[2]);
            }
        }
        const std::vector<std::u16string> bannerKeys = PaintedWordList(language, "match.replay_banner_key");
        const std::vector<std::u16string> banner = PaintedWordList(language, "match.replay_banner");
        if (Root() != nullptr && Root()->GetPlaySpeed() != nullptr && Root()->GetPlaySpeed()->GetHintAlpha() > 0 &&
            bannerKeys.size() == banner.size() && !banner.empty()) {
            for (size_t i = 0; i < banner.size(); ++i) name(bannerKeys[i], banner[i]);
            bannerSeen_ = true;
        }
    }
    // The round's start call ("Ready?" with the players' emblems) stands in front of the fields and
    // the players' panels while it plays.
    bool StandsInFront(const void* scene) const override {
        auto* effects = Root() != nullptr ? dynamic_cast<Gumo::P2P::Effect2P*>(Root()->GetEffect()) : nullptr;
        auto* call = effects != nullptr ? dynamic_cast<Gumo::P2P::GameStartEffectBaseTask*>(effects->GetGameStartTask())
                                        : nullptr;
        return call != nullptr && call->GetScenePlayer() != nullptr && scene == call->GetScenePlayer()->GetScene().get();
    }
    bool historySeen_ = false, bannerSeen_ = false;  // taking input with the history open, the banner shown
};

class ReplayWalkCase : public ReplayWalk, public ::testing::WithParamInterface<uint32_t> {};

// Faster and slower (the arrows), pause and go on (Space), the players' panels shown and hidden
// (P), then the battle history: opened (A), one column right, a page (G), closed (B). Escape
// (the pause menu) is not pressed: the walk would leave the playback.
TEST_P(ReplayWalkCase, KeysNamedAndAnsweredAndNoTextsOverlap) {
    UseLanguage(GetParam());
    ComeOnTheKeyboard();
    ASSERT_NO_FATAL_FAILURE(StartPlayback());
    constexpr uint32_t kA = kKeyStep | 0x1E, kG = kKeyStep | 0x22, kB = kKeyStep | 0x30, kSpace = kKeyStep | 0x39,
                       kP = kKeyStep | 0x19;
    WalkSteps({kSceneBattle2P, "replay", {R, L, kSpace, kSpace, kP, kP, kA, R, kG, kB}, {}, true});
    ASSERT_NE(gumo::GetInputPf(), nullptr);
    EXPECT_TRUE(gumo::GetInputPf()->IsKeyboardPlayer(gumo::GetMainPlayer())) << "the walk played on the pad's pictures";
    EXPECT_TRUE(bannerSeen_) << "the controls banner was never judged";
    EXPECT_TRUE(historySeen_) << "the battle history never took input";
}

INSTANTIATE_TEST_SUITE_P(Scenes, ReplayWalkCase, ::testing::Values(0u, 1u),
                         [](const auto& info) { return std::string(info.param == 0 ? "replay_ja" : "replay_en"); });

// The end of an online league match as the match scene shows it: the win dialogue, and with it the
// league display of the player's standing (the rank step's name, the rating, the rank's wins and
// losses). The online layer is stood in for as league matching leaves it: a session that runs and
// a league match without a stake; the opponent tops out once play has begun. Judged while the
// league display stands shown; no key is pressed (it moves on by itself).
class LeagueResultWalk : public FacadeSceneWalk {
protected:
    struct LeagueSteps final : Gumo::Main::OfflineSteps {
        bool IsActive() const override { return true; }
    };
    struct LeagueLink final : Gumo::MatchMenuLink {
        bool IsActive() const override { return true; }
    };
    void SetUp() override {
        FacadeSceneWalk::SetUp();
        Gumo::P2P::RegisterMatchScenes();
        Gumo::SetMatchMenuLink(&link_);
        record_ = *Gumo::GetLeagueRecord();
        Gumo::LeagueRecord* r = Gumo::GetLeagueRecord();
        r->rate = 2345;
        r->rank = 4;
        r->rankWins = 3;
        r->rankLosses = 1;
    }
    void TearDown() override {
        *Gumo::GetLeagueRecord() = record_;
        Gumo::Main::SetOnlineStepsFactory(nullptr);
        Gumo::SetMatchMenuLink(nullptr);
        RegisterSceneFactory(kSceneBattle2P, nullptr);
        FacadeSceneWalk::TearDown();
    }
    static Gumo::P2P::cGumo2P* Root() { return dynamic_cast<Gumo::P2P::cGumo2P*>(SceneSwitcher::GetRootTask()); }
    static const Gumo::PointGetTypeLeague* League() {
        const Gumo::P2P::ResultWindowManager* windows = Gumo::P2P::ResultWindowManager::Get();
        return windows != nullptr ? dynamic_cast<const Gumo::PointGetTypeLeague*>(windows->GetPointDisplay()) : nullptr;
    }
    bool SceneTakesInput() const override { return League() != nullptr && League()->GetState() == 2; }
    // The league match to its end: the session's steps are the match scene's from its start; the
    // opponent tops out in every round once play has begun, until the match is won.
    void PlayToTheResult() {
        Gumo::SetupOnlineMatch(Gumo::kPlayLeague, 2, 0);
        // The members' names, as the lobby hands them over.
        const char16_t* names[2] = {u"Gumo", u"Bee"};
        for (uint32_t p = 0; p < 2; ++p) {
            Gumo::CopyName(Gumo::GetPlayerSetting(p)->name, names[p], 0);
            Gumo::CopyName(Gumo::GetPlayerSetting(p)->name2, names[p], 0);
        }
        Gumo::Main::SetOnlineStepsFactory([] { return std::unique_ptr<Gumo::Main::IOnlineSteps>(new LeagueSteps); });
        SceneSwitcher::Start(kSceneBattle2P);
        for (int round = 0; round < 5 && League() == nullptr; ++round) {
            for (int i = 0; i < 3000 && League() == nullptr &&
                            !(Root() != nullptr && Root()->GetState() == Gumo::Main::Base::kStatePlay);
                 ++i)
                Tick();
            if (League() != nullptr) break;
            ASSERT_NE(Root(), nullptr);
            ASSERT_EQ(Root()->GetState(), Gumo::Main::Base::kStatePlay) << "round " << round << " did not begin";
            ASSERT_EQ(Root()->GetLeagueResultKind(), 2u) << "the match does not end in the league display";
            Gumo::Manager* m = Gumo::GetManager();
            auto* opponent = m != nullptr ? dynamic_cast<Gumo::Player::GumoPlayerBase*>(m->GetPlayer(1)) : nullptr;
            ASSERT_NE(opponent, nullptr);
            opponent->LoseByAttack();
            for (int i = 0; i < 600 && League() == nullptr && Root()->GetState() == Gumo::Main::Base::kStatePlay; ++i) Tick();
        }
        ASSERT_NE(League(), nullptr) << "the match ended without the league display";
    }
    Gumo::LeagueRecord record_{};
    LeagueLink link_;
};

class LeagueResultWalkCase : public LeagueResultWalk, public ::testing::WithParamInterface<uint32_t> {};

TEST_P(LeagueResultWalkCase, KeysNamedAndAnsweredAndNoTextsOverlap) {
    UseLanguage(GetParam());
    ComeOnTheKeyboard();
    ASSERT_NO_FATAL_FAILURE(PlayToTheResult());
    WalkSteps({kSceneBattle2P, "league_result", {}, {}, true});
    ASSERT_NE(League(), nullptr) << "the league display was gone before the walk ended";
}

INSTANTIATE_TEST_SUITE_P(Scenes, LeagueResultWalkCase, ::testing::Values(0u, 1u), [](const auto& info) {
    return std::string(info.param == 0 ? "league_result_ja" : "league_result_en");
});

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

TEST_P(ScreenWalkCase, KeysNamedAndAnsweredAndNoTextsOverlap) { Walk(GetParam().visit, GetParam().language); }

INSTANTIATE_TEST_SUITE_P(Screens, ScreenWalkCase, ::testing::ValuesIn(WalkCases()), [](const auto& info) {
    return std::string(info.param.visit.name) + (info.param.language == 0 ? "_ja" : "_en");
});

// Alt+Enter on a screen, as the game takes it: the walk's frames run in the game's frame loop, the
// screen reads the input facade over the walk's keyboard (as every screen does in the game), the
// keyboard holds Alt and an Enter, and the window reports the Alt+Enter those keys make. The frame
// loop switches the stored screen mode at the end of that frame; the switch is all that happens:
// the screen shows what it showed, with no popup, dialog or screen opened by the Enter. Pressed
// twice (to full screen and back): the left Alt with Return, Alt let go first; the right Alt with
// the keypad's Enter.
struct AltEnterVisit {
    uint32_t screen;
    const char* name;
    std::vector<uint32_t> before;  // buttons pressed on the screen before the Alt+Enter
};

const AltEnterVisit kAltEnterVisits[] = {
    {kScreenMainMenu, "main_menu", {}},
    {kScreenSoloSelect, "solo_panels", {}},
    {kScreenSoloSelect, "solo_mode_popup", {A}},  // the classic panel decided: the play-kind popup
};

class AltEnterWalk : public ScreenWalk {
protected:
    class LoopWindow final : public host::WindowPort {
    public:
        void PumpEvents(const std::function<void(const os::WindowEvent&)>& onEvent) override {
            std::vector<os::WindowEvent> now;
            now.swap(next);
            for (const os::WindowEvent& e : now) onEvent(e);
        }
        void PostQuit() override {}
        void GetClientSize(int* w, int* h) const override { *w = 1280, *h = 720; }
        void GetPosition(int* x, int* y) const override { *x = 0, *y = 0; }
        void Minimize() override {}
        std::vector<os::WindowEvent> next;
    };
    class LoopRenderer final : public host::FrameRenderer {
    public:
        bool Init(void*, int, int) override { return true; }
        void Shutdown() override {}
        void Lock() override {}
        void Unlock() override {}
        void SetFramePacer(std::function<int()>) override {}
        bool PresentScene() override { return false; }
        void BeginScene() override {}
        void ApplyGraphicsConfig(const host::GraphicsConfig& c, bool) override { applied.push_back(c.fullScreen); }
        void AdvanceFrameCounter() override {}
        std::vector<bool> applied;  // the screen modes put into effect
    };
    class LoopSettings final : public host::SettingsPort {
    public:
        host::GraphicsConfig GetGraphicsConfig() override { return config; }
        void SetGraphicsConfig(const host::GraphicsConfig& c) override { config = c; }
        host::GraphicsConfig config;
    };
    // The walk's frame inside the loop: the input facade is updated before it (the loop's input
    // step) and the screen reads the facade.
    class LoopServices final : public host::FrameServices {
    public:
        explicit LoopServices(AltEnterWalk* walk) : walk_(walk) {}
        void UpdateInput() override { gumo::UpdateInput(); }
        void ExecuteTasks() override { walk_->FacadeFrame(); }

    private:
        AltEnterWalk* walk_;
    };
    class ManualClock final : public fps::Clock {
    public:
        uint64_t NowMs() override { return now; }
        void SleepMs(uint32_t ms) override { now += ms; }
        uint64_t now = 1000;
    };

    void SetUp() override {
        ScreenWalk::SetUp();
        settings_.config.fullScreen = false;
        loop_ = std::make_unique<host::FrameLoop>(window_, renderer_, settings_, services_, clock_);
    }
    void TearDown() override {
        loop_.reset();
        ScreenWalk::TearDown();
    }
    void StepFrame(bool quiet) override {
        if (!inLoop_) {
            ScreenWalk::StepFrame(quiet);
            return;
        }
        loop_->RunFrame();
    }
    // The solo selection's play-kind popup is a window over the rule panels: a scene of the screen's
    // own, drawn after them, which the walk's popup check does not know.
    const void* OpenWindowScene(const std::vector<DrawnText>& texts, bool* open) const override {
        if (const void* popup = ScreenWalk::OpenWindowScene(texts, open); *open) return popup;
        for (const DrawnText& t : texts)
            if (t.box.owner != nullptr &&
                static_cast<const TideWalk::Scene*>(t.box.owner)->GetName() == "style_select01_popup") {
                *open = true;
                return t.box.owner;
            }
        return nullptr;
    }
    void FacadeFrame() {
        if (CommonMenuTWTask* s = Screen(); s != nullptr && &s->Input() != &facade_) s->SetInput(&facade_);
        Frame();
        in.EndFrame();
    }
    void AfterOpen() override {
        for (uint32_t b : visit_->before) {
            for (int i = 0; i < 150 && !TakesInput(); ++i) Tick();
            Press(b);
        }
        for (int i = 0; i < 150 && !TakesInput(); ++i) Tick();
        Ticks(10);
        constexpr uint8_t kAlt = 0x38, kRightAlt = 0xB8, kReturn = 0x1C, kPadEnter = 0x9C;
        SwitchWith({{kAlt}, {kAlt, kReturn}, {kAlt, kReturn}, {kReturn}, {kReturn}, {}});
        SwitchWith({{kRightAlt}, {kRightAlt, kPadEnter}, {kRightAlt, kPadEnter}, {kRightAlt}, {}});
    }
    // One Alt+Enter: the keys held in each frame; the Enter that goes down with Alt held makes the
    // window's Alt+Enter.
    void SwitchWith(const std::vector<std::set<uint8_t>>& frames) {
        const std::string before = Look();
        const bool wasFullScreen = settings_.config.fullScreen;
        const size_t applied = renderer_.applied.size();
        inLoop_ = true;
        bool enterDown = false;
        for (const std::set<uint8_t>& keys : frames) {
            const bool enter = keys.count(0x1C) != 0 || keys.count(0x9C) != 0;
            if (enter && !enterDown && (keys.count(0x38) != 0 || keys.count(0xB8) != 0))
                window_.next.push_back({os::WindowEventType::AltEnter});
            enterDown = enter;
            in.keys = keys;
            Tick();
        }
        for (int i = 0; i < 10; ++i) Tick();
        inLoop_ = false;
        Ticks(20);
        ++switches_;
        EXPECT_NE(settings_.config.fullScreen, wasFullScreen) << "Alt+Enter " << switches_ << " switched the mode";
        EXPECT_EQ(renderer_.applied.size(), applied + 1) << "and put it into effect once";
        EXPECT_EQ(Look(), before) << "Alt+Enter " << switches_ << " changed what the screen shows";
    }

    const AltEnterVisit* visit_ = nullptr;
    int switches_ = 0;
    bool inLoop_ = false;
    CommonInput facade_;  // the game's input source of a screen: the input facade
    LoopWindow window_;
    LoopRenderer renderer_;
    LoopSettings settings_;
    LoopServices services_{this};
    ManualClock clock_;
    std::unique_ptr<host::FrameLoop> loop_;
};

struct AltEnterCase {
    size_t visit;
    uint32_t language;
};

class AltEnterWalkCase : public AltEnterWalk, public ::testing::WithParamInterface<AltEnterCase> {};

TEST_P(AltEnterWalkCase, SwitchesTheScreenModeAndNothingElse) {
    const AltEnterVisit& v = kAltEnterVisits[GetParam().visit];
    visit_ = &v;
    Walk({v.screen, v.name, {}, {}, true}, GetParam().language);
    EXPECT_EQ(switches_, 2);
}

std::vector<AltEnterCase> AltEnterCases() {
    std::vector<AltEnterCase> cases;
    for (uint32_t language : {0u, 1u})
        for (size_t v = 0; v < std::size(kAltEnterVisits); ++v) cases.push_back({v, language});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(AltEnter, AltEnterWalkCase, ::testing::ValuesIn(AltEnterCases()), [](const auto& info) {
    return std::string(kAltEnterVisits[info.param.visit].name) + (info.param.language == 0 ? "_ja" : "_en");
});

// The online screens with the links the game binds (its online, room, waiting-room and station
// links) over one in-process store hub: the player's own session and a second player, Bee, whose
// room the room list shows and who sits in the player's room or league lobby.
enum class HubSetup {
    kOffline,    // nothing started: the screen signs in itself
    kFirstTime,  // as kOffline, for a player who has not chosen a hometown
    kSignedIn,   // the session started and signed in
    kBeesRoom,   // signed in, and Bee has made a room
    kOwnRoom,    // signed in, in a room of the player's with Bee in it
    kLeaguePair, // signed in, in a league lobby of the player's with Bee in it
    // The matching waits, over a hub that has not answered yet: the store keeps the request under
    // way for as long as the screen is walked (the in-process hub answers within a frame, and the
    // screens move on at once).
    kLeagueSearch,  // signed in; the league search the matching screen starts stays under way
    kJoiningRoom,   // signed in, Bee has made a room, and the player's join of it is under way
};

struct HubVisit {
    WalkVisit visit;
    HubSetup setup;
};

class HubWalk : public ScreenWalk {
protected:
    void SetUp() override {
        ScreenWalk::SetUp();
        char tmpl[] = "/tmp/gumo_walk_hub_XXXXXX";
        dir_ = std::string(mkdtemp(tmpl)) + "/";
        Gumo::ResetNetworkSaveRecord(Gumo::GetNetworkSaveRecord());
        hub_ = std::make_unique<store::InProcessHub>();
        ownClient_ = hub_->NewClient(Config("Gumo"));
        ownWrapper_ = std::make_unique<net::SteamWrapper>(ownClient_.get(), dir_);
        net::SetSteamWrapper(ownWrapper_.get());
        ownWrapper_->Init();
        // Bee's session first: the last network manager made is the process's current one.
        bee_ = std::make_unique<test::HubClient>(hub_->NewClient(Config("Bee")), dir_, "Bee");
        net::CreateNetworkManager();
        host::BindOnlineMenus();
        host::BindStationMenus();
        afterStep = [this] { NetFrame(); };
    }
    void TearDown() override {
        afterStep = nullptr;
        ScreenWalk::TearDown();
        SetOnlineMenuLink(nullptr);
        SetRoomMenuLink(nullptr);
        SetStandbyLink(nullptr);
        station::SetStationLink(nullptr);
        bee_.reset();
        net::DeleteNetworkManager();
        net::SetSteamWrapper(nullptr);
        ownWrapper_.reset();
        ownClient_.reset();
        hub_.reset();
        std::filesystem::remove_all(dir_);
    }
    static store::ClientConfig Config(const std::string& name) { return test::TestProfile(name); }
    static net::MatchingInet_Win* Matching() { return test::ActiveMatching(); }
    // One frame of the hub, the player's session (as the frame loop runs it around the scene) and
    // Bee's.
    void NetFrame() {
        if (!hubHeld_) hub_->Advance();
        ownClient_->RunCallbacks();
        ownWrapper_->Update();
        net::NetworkManager* m = net::GetNetworkManager();
        if (startSession_ && !m->IsActive() && ownWrapper_->IsOnline() && ownWrapper_->RetryCount() == 0)
            m->Start(net::NetworkManager::Mode::Internet);
        if (m->IsActive()) m->Update();
        if (m->IsActive()) m->PostUpdate();
        bee_->Frame();
    }
    bool NetUntil(const std::function<bool()>& done, int frames = 400) {
        for (int i = 0; i < frames && !done(); ++i) NetFrame();
        return done();
    }
    void Prepare(HubSetup setup) {
        setup_ = setup;
        // A returning player: the first-visit notice seen, a hometown chosen (unless first time).
        Gumo::GetGameProgressFlags()[12] |= 0x10;
        if (setup != HubSetup::kFirstTime) *Gumo::GetGameSaveOptions() |= 0x100;
        ASSERT_TRUE(NetUntil([this] { return bee_->state() == test::HubClient::State::kIdle; })) << "Bee signed in";
        if (setup == HubSetup::kOffline || setup == HubSetup::kFirstTime) return;
        startSession_ = true;
        ASSERT_TRUE(NetUntil([] { return Matching() != nullptr && !Matching()->IsBusy(); })) << "signed in";
        if (setup == HubSetup::kBeesRoom) {
            ASSERT_TRUE(bee_->MakeRoom(4));
            ASSERT_TRUE(NetUntil([this] { return bee_->state() == test::HubClient::State::kWaiting; }));
        }
        if (setup == HubSetup::kOwnRoom) {
            Gumo::Online::RoomInfo room{};
            Gumo::Online::InitRoomRule(&room, 0, 4);
            net::GetNetworkManager()->SetRoomMode();
            ASSERT_TRUE(Matching()->CreateLobby(room, 0));
            ASSERT_TRUE(NetUntil([] { return !Matching()->IsBusy(); }));
            ASSERT_TRUE(Matching()->IsInLobby());
            ASSERT_TRUE(bee_->JoinRoomNumber(Matching()->GetLobbyId() & 0xFFFFFFFFull));
            ASSERT_TRUE(NetUntil([this] { return bee_->state() == test::HubClient::State::kWaiting; }));
        }
        if (setup == HubSetup::kLeaguePair) {
            Gumo::Online::RoomInfo room{};
            Gumo::Online::InitRoomRule(&room, 0, 2);
            ASSERT_TRUE(test::PairInLeagueLobby(*net::GetNetworkManager(), *bee_, room, [this] { NetFrame(); }))
                << bee_->EventText();
        }
        if (setup == HubSetup::kLeagueSearch) hubHeld_ = true;
        if (setup == HubSetup::kJoiningRoom) {
            ASSERT_TRUE(bee_->MakeRoom(4));
            ASSERT_TRUE(NetUntil([this] { return bee_->state() == test::HubClient::State::kWaiting; }));
            // The join through the room link the game binds, as the room list and the room number
            // entry start it before they open the wait.
            hubHeld_ = true;
            ASSERT_NE(GetRoomMenuLink(), nullptr);
            GetRoomMenuLink()->SetRoomMode();
            ASSERT_TRUE(GetRoomMenuLink()->JoinLobbyByNumber(bee_->roomNumber()));
            ASSERT_TRUE(Matching()->IsBusy());
        }
    }

    // The top menu signs in first: the walk starts on the hometown picker of a first-time player,
    // on the idle panels of a returning one.
    void AfterOpen() override {
        // The waiting room is walked at once, while Bee's arrival still plays (the cursor moved then
        // once stayed waiting for ever); elsewhere a first visit's notice comes up once the screen
        // has loaded.
        if (setup_ == HubSetup::kOwnRoom) return;
        if (setup_ != HubSetup::kOffline && setup_ != HubSetup::kFirstTime) {
            Ticks(60);
            return;
        }
        const int32_t popup = setup_ == HubSetup::kFirstTime ? 1 : -1;
        for (int i = 0; i < 600; ++i) {
            auto* top = dynamic_cast<CommonPopupOwnerMenuTask*>(Screen());
            if (top != nullptr && Matching() != nullptr && !Matching()->IsBusy() && top->GetCurrentPopup() == popup &&
                (popup < 0 ? top->IsIdle() : top->IsPopupSettled()))
                break;
            Tick();
        }
        Ticks(10);
    }

    HubSetup setup_ = HubSetup::kOffline;
    std::string dir_;
    std::unique_ptr<store::InProcessHub> hub_;
    std::unique_ptr<store::Client> ownClient_;
    std::unique_ptr<net::SteamWrapper> ownWrapper_;
    std::unique_ptr<test::HubClient> bee_;
    bool startSession_ = false;
    bool hubHeld_ = false;  // the hub answers nothing: requests stay under way
};

const HubVisit kHubVisits[] = {
    {{kScreenInternetMenu, "internet_menu", {R, R, D, L, U, L, L}, {}, true}, HubSetup::kOffline},
    {{kScreenInternetMenu, "hometown_picker", {R, D, R, U, L}, {}, true}, HubSetup::kFirstTime},
    {{kScreenClubPrev, "room_rule_type", {D, U, R, L}, {}, true}, HubSetup::kSignedIn},
    {{kScreenClubSelect, "room_list", {R, L, D, U}, {}, true}, HubSetup::kBeesRoom},
    {{kScreenRoomMaking, "room_making", {D, R, D, L, U, U}, {}, true}, HubSetup::kSignedIn},
    {{kScreenRateRanking, "rate_ranking", {R, L, D, U}, {}, true}, HubSetup::kSignedIn},
    {{kScreenLeague, "league_entry", {A, D, U, R, L}, {}, true}, HubSetup::kSignedIn},
    {{kScreenClubStandby, "room_waiting", {R, L, D, U}, {}, true}, HubSetup::kOwnRoom},
    {{kScreenBroadcast, "station", {A, D, U, R, L}, {}, true}, HubSetup::kSignedIn},
    {{kScreenReplayPost, "replay_post", {A, D, U, R, L}, {}, true}, HubSetup::kSignedIn},
    // The number window: the pad turns the last digit, adds one and deletes; the digit keys (row
    // and keypad) type, and the key line names them as "Digits".
    {{kScreenClubEntry, "room_number", {U, U, R, D, L, L}, kDigitKeys, true}, HubSetup::kSignedIn},
    // Left to the greeting button, decide opens the greeting picker, right and down in it, back
    // closes it, right to the ready button.
    {{kScreenLeagueStandby, "league_waiting", {L, A, R, D, B, R}, {}, true}, HubSetup::kLeaguePair},
    // The matching waits have no cursor and no cancel: the buttons change nothing.
    {{kScreenInternetMatching, "league_matching", {D, U, R, L}, {}, true}, HubSetup::kLeagueSearch},
    {{kScreenClubMatching, "room_matching", {D, U, R, L}, {}, true}, HubSetup::kJoiningRoom},
};

struct HubCase {
    HubVisit visit;
    uint32_t language;
};

std::vector<HubCase> HubCases() {
    std::vector<HubCase> cases;
    for (uint32_t language : {0u, 1u})
        for (const HubVisit& v : kHubVisits) cases.push_back({v, language});
    return cases;
}

class HubWalkCase : public HubWalk, public ::testing::WithParamInterface<HubCase> {};

TEST_P(HubWalkCase, KeysNamedAndAnsweredAndNoTextsOverlap) {
    ASSERT_NO_FATAL_FAILURE(Prepare(GetParam().visit.setup));
    Walk(GetParam().visit.visit, GetParam().language);
    // A matching wait walked over a held hub: once the hub answers, the wait moves on to its
    // waiting room (the search makes a league lobby of the player's; the join enters Bee's room).
    if (hubHeld_) {
        hubHeld_ = false;
        const uint32_t next = GetParam().visit.setup == HubSetup::kLeagueSearch ? kScreenLeagueStandby : kScreenClubStandby;
        for (int i = 0; i < 600 && TopScreen() != next; ++i) Tick();
        EXPECT_EQ(TopScreen(), next) << "the wait did not move on once the hub answered";
    }
}

INSTANTIATE_TEST_SUITE_P(Online, HubWalkCase, ::testing::ValuesIn(HubCases()), [](const auto& info) {
    return std::string(info.param.visit.visit.name) + (info.param.language == 0 ? "_ja" : "_en");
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
        // A sentence listing the keys, as the room number window's key line writes it.
        {u"Digits, Backspace, Enter, Esc. Pad: up/down, right adds", {0x0E, 0x1C, 0x01}},
        {u"\u6570\u5b57\u3001Backspace\u3001Enter\u3001Esc\u3002\u30d1\u30c3\u30c9:\u4e0a\u4e0b\u3067\u5909\u66f4", {0x0E, 0x1C, 0x01}},
        {u"No room has that number, or the room is full.", {}},
        {u"\u2190\u2192\uFF1A\u9078\u629E\u3000Enter\uFF1A\u6C7A\u5B9A", {0x1C}},  // the invitation's key line
        {u"A, then the next page.", {}},  // one key's name in a list is a word
    };
    for (const auto& c : cases) EXPECT_EQ(NamedKeysIn(c.text), c.keys) << WalkNarrow(c.text);
}

}  // namespace
}  // namespace gumo::menu::testing
