// Room rule-type screen: menu screen 21, reached from the network top menu's club panel. The player
// chooses the rule type of the rooms to look for (classic or fever) on two panels side by side,
// may open a hint window for the highlighted rule, and goes on to the room list (19) or back.
//
// Rules of this screen:
// - The choice is stored in the online menu state (1 classic, 2 fever) when decide is pressed; a
//   player who chose fever before starts on the fever panel. Building the screen clears the room
//   making screen's saved settings, so a new rule type starts from defaults.
// - The panels' entry motions follow the stored entry family: 0 "in_on"/"in_off", 1
//   "out_on"/"out_off", 2 "next_on"/"next_off", 3 "back_in_on"/"back_in_off" (coming back from the
//   room list); the cursor's panel takes the "_on" motion.
// - With the hint open, left and right do nothing, decide only plays the refuse sound, and back or
//   the hint button (Y, key H) closes it.
// - The first time ever, an explanation (popup 0) opens when the panels have entered; the flag
//   that it was shown is written to the save at once.
// - Pointer (idle, no screen motion, no popup): hovering a panel moves the cursor to it; a click on
//   a panel or the footer's decide hint decides, on its hint entry opens or closes the hint
//   window, on its back hint backs out; a click anywhere else does nothing.
// - Offline, the offline error is raised every frame and nothing else happens.
//
// States: the base's (7 input loop); screenWait_ -1 none, 0 entering, 1 leaving.
// Motions ("menu/ruleselect.narc", scene "ruleselect"): "gumotwo_panel", "fever_panel" (families
//   above, "on" waited kWaitOn, "off", "loop_on", "loop_off", "press" waited kWaitPress); "slogo_gumotwo",
//   "slogo_fever", "message_window" (text "sysfont0"), "index" "in"/"out"; "window_hint" "in"
//   (waited kWaitHintIn) / "out" (waited kWaitHintOut), text "sysfont1".
// Leaves to: screen 19 (kept below), or back.
#include <cstring>

#include "menus/frame/menu_scene.h"
#include "menus/frame/text_placement.h"
#include "menus/internet/internet_popup.h"
#include "menus/online/pointer_areas.h"
#include "menus/online/room_screens.h"
#include "menus/online/room_ui.h"
#include "src/game/match/game_setting.h"
#include "src/game/online/online_menu_state.h"
#include "src/graphic/text/message_manager.h"
#include "src/graphic/tidewalk/layer.h"
#include "src/graphic/tidewalk/scene_player.h"
#include "src/system/core/log.h"
#include "src/system/save/save_file.h"
#include "src/system/sound/audio_manager.h"

namespace gumo::menu::online {
namespace room_rule_type {

namespace On = Gumo::Online;

constexpr const char* kArchive = "menu/ruleselect.narc";
constexpr const char* kPanels[2] = {"gumotwo_panel", "fever_panel"};
constexpr const char* kLogos[2] = {"slogo_gumotwo", "slogo_fever"};
// Main-menu table, group 0: the message window and the hint of each rule.
constexpr uint32_t kMessages[2] = {45, 47};
constexpr uint32_t kHints[2] = {46, 48};
constexpr uint8_t kTextDrawLayer = 40;

constexpr MenuCursorLink kLinks[] = {
    {"gumotwo_panel", -1, -1, 1, 1, 0, 0, 0, 0, 0},
    {"fever_panel", -1, -1, 0, 0, 0, 0, 0, 0, 0},
};
constexpr MenuCursorLinkTable kLinkTable = MakeLinkTable(kLinks);

// Pointer areas: the two panels (0, 1) and the footer's hint, decide and back hints.
enum AreaId : int32_t { kAreaHint = 50, kAreaDecide = 97, kAreaBack = 98 };
constexpr PointerArea kAreas[] = {
    {0, 0.04f, 0.221f, 0.49f, 0.69f},          {1, 0.51f, 0.16f, 0.95f, 0.633f},
    {kAreaHint, 0.641f, 0.892f, 0.662f, 0.931f}, {kAreaDecide, 0.826f, 0.892f, 0.863f, 0.935f},
    {kAreaBack, 0.73f, 0.889f, 0.769f, 0.935f},
};

enum WaitId : uint32_t { kWaitIn = 0, kWaitOut = 1, kWaitPress = 2, kWaitOn = 3, kWaitHintIn = 4, kWaitHintOut = 5 };
enum ExitKind : uint32_t { kExitNone = 0, kExitBack = 1, kExitList = 2 };
constexpr uint8_t kKeyH = 0x23;
// The explanation's flag in the game progress flags: bit 6 of the fourth 32-bit word.
constexpr size_t kFirstVisitWord = 12;
constexpr uint32_t kFirstVisitBit = 1u << 6;
constexpr uint32_t kExplanationPopup = 21;

class RuleTypeScreen final : public RoomScreenBase {
public:
    RuleTypeScreen(MainMenuSeq* sequencer, MessageManager* a, MessageManager* b) : RoomScreenBase(sequencer) {
        messagesA_ = a;
        messagesB_ = b;
        SetCursorTable(&kLinkTable);
        On::SetRoomSettingsSaved(0);
        LoadScene(kArchive, "ruleselect");
        ShowLayer("window_hint", false);
        ReservePopups(1);
        RegisterPopup(0, CreateInternetPopup(kExplanationPopup, this));
        if (TideWalkLayerHandle index = Layer("index")) {
            for (const char* pose : {"typ_internet", "sab_index_off"}) {
                index.PlayAnimation(index.GetAnimationId(pose), true);
                index.ApplyCurrentFrame();
            }
        }
        cursor_ = On::GetClubRuleTypeChoice() == 2 ? 1 : 0;
        InitCursor(static_cast<int32_t>(cursor_));
        SetInputLock(true);
        PlayScreenMotions(true);
        SetHintLayout(0);
        whiteBox = true;
        LoadSeBanksForSet(2);
        PlayBgm(0, 4);
        StartBgm(0);
    }

    void Update() override {
        if (!CheckOnline()) return;
        if (Input().IsKeyTriggered(kKeyH) && IsIdle()) OnAction(kActionY, GetCursor());
        Pointer();
        CommonPopupOwnerMenuTask::Update();
        if (screenWait_ >= 0) PutText(messagesA_, "message_window", "sysfont0", kMessages[cursor_]);
        if (hintTextPending_) PutText(messagesB_, "window_hint", "sysfont1", kHints[cursor_]);
        if (screenWait_ >= 0) {
            bool ended = HasEnded("message_window") && HasEnded("index");
            for (const char* p : kPanels) ended = ended && HasEnded(p);
            if (ended) {
                const int32_t id = screenWait_;
                screenWait_ = -1;
                OnWaitMotionEnd(nullptr, static_cast<uint32_t>(id));
            }
        }
    }

    bool OnCursorMove(int32_t panel) override {
        if (hintOpen_ || panel < 0 || panel > 1) return false;
        const uint32_t old = cursor_;
        cursor_ = static_cast<uint32_t>(panel);
        Play(kPanels[cursor_], kMotionOn);
        // Both panels settle into their loops once the highlight has come.
        WaitMotionByName(GetScenePlayer(), kPanels[cursor_], kWaitOn);
        if (old != cursor_) Play(kPanels[old], kMotionOff);
        ShowLogo(kMotionIn);
        PutText(messagesA_, "message_window", "sysfont0", kMessages[cursor_]);
        PlaySe(kRoomSeMove);
        return true;
    }

    void OnAction(uint32_t action, int32_t) override {
        if (hintOpen_) {
            if (action == kActionDecide) {
                PlaySe(kRoomSeRefuse);
            } else if (action == kActionCancel || action == kActionY) {
                PlaySe(kRoomSeBack);
                Play("window_hint", kMotionOut);
                hintTextPending_ = true;
                WaitMotionByName(GetScenePlayer(), "window_hint", kWaitHintOut);
            }
            return;
        }
        if (exitKind_ != kExitNone) return;
        if (action == kActionDecide) {
            Play(kPanels[cursor_], kMotionPress);
            WaitMotionByName(GetScenePlayer(), kPanels[cursor_], kWaitPress);
            On::SetClubRuleTypeChoice(cursor_ + 1);
            PlaySe(kRoomSeDecide);
        } else if (action == kActionCancel) {
            exitKind_ = kExitBack;
            SetInputLock(true);
            On::SetClubPrevCursor(1);
            PlayScreenMotions(false);
            PlaySe(kRoomSeBack);
        } else if (action == kActionY) {
            PlaySe(kRoomSeDecide);
            hintOpen_ = true;
            hintTextPending_ = true;
            if (TideWalkLayerHandle hint = Layer("window_hint")) {
                hint.SetVisible(true);
                hint.PlayAnimation(hint.GetAnimationId(cursor_ == 0 ? "typ_gumotwo" : "typ_fever"), true);
                hint.ApplyCurrentFrame();
            }
            Play("window_hint", kMotionIn);
            WaitMotionByName(GetScenePlayer(), "window_hint", kWaitHintIn);
        }
    }

    bool OnWaitMotionEnd(const char*, uint32_t id) override {
        switch (id) {
            case kWaitIn:
                ShowExplanationOnce();
                AttachToMenuFrame(3);
                SetInputLock(false);
                [[fallthrough]];
            case kWaitOn:
                for (uint32_t i = 0; i < 2; ++i) Play(kPanels[i], i == cursor_ ? kMotionLoopOn : kMotionLoopOff, false);
                PutText(messagesA_, "message_window", "sysfont0", kMessages[cursor_]);
                break;
            case kWaitPress:
                exitKind_ = kExitList;
                SetInputLock(true);
                On::SetClubPrevCursor(2);
                PlayScreenMotions(false);
                break;
            case kWaitOut:
                if (exitKind_ == kExitList) {
                    On::SetClubPrevCursor(3);
                    log::Info("online: room rule type %u chosen", cursor_);
                    GoToMenu(kScreenClubSelect, true);
                } else {
                    On::SetClubPrevCursor(0);
                    BackMenu();
                }
                break;
            case kWaitHintIn:
                hintTextPending_ = false;
                break;
            case kWaitHintOut:
                hintTextPending_ = false;
                if (messagesB_ != nullptr) messagesB_->Clear();
                hintOpen_ = false;
                ShowLayer("window_hint", false);
                break;
            default:
                break;
        }
        return false;
    }

    uint32_t cursor() const { return cursor_; }

private:
    // The pointer, before the base reads the buttons (idle, no screen motion, no popup): hovering a
    // panel moves the cursor to it; a click on a panel or on the footer's decide hint decides, on
    // the hint's hint opens or closes the hint window, on the back hint goes back. A click anywhere
    // else does nothing.
    void Pointer() {
        if (!IsIdle() || screenWait_ >= 0 || GetCurrentPopup() >= 0) return;
        CommonInput& in = Input();
        const bool click = in.TakeMouseClick(true);
        const int32_t hit = HitPointerArea(in, kAreas);
        if (in.IsMouseInUse() && (hit == 0 || hit == 1) && hit != static_cast<int32_t>(cursor_) && OnCursorMove(hit))
            SetCursor(hit);
        if (!click || hit < 0) return;
        in.KeepPointerDevice(hit == kAreaHint ? kButtonY : hit == kAreaBack ? kButtonB : kButtonA);
    }
    void ShowExplanationOnce() {
        uint8_t* flags = Gumo::GetGameProgressFlags();
        uint32_t word = 0;
        if (flags == nullptr || GetPopup(0) == nullptr) return;
        std::memcpy(&word, flags + kFirstVisitWord, sizeof word);
        if ((word & kFirstVisitBit) != 0) return;
        OpenPopup(0);
        word |= kFirstVisitBit;
        std::memcpy(flags + kFirstVisitWord, &word, sizeof word);
        save::WriteSaveBlock(0, Gumo::GetGameSaveRecord(), static_cast<uint32_t>(Gumo::kGameSaveSize), true);
    }
    void PutText(MessageManager* box, const char* layer, const char* cast, uint32_t message) {
        TideWalkLayerHandle l = Layer(layer);
        if (box != nullptr && l) ShowMessageAtCast(box, ReadCastTextValues(l.GetCast(cast)), 0, message, kTextDrawLayer);
    }
    void PlayScreenMotions(bool in) {
        screenWait_ = in ? kWaitIn : kWaitOut;
        Play("message_window", in ? kMotionIn : kMotionOut);
        Play("index", in ? kMotionIn : kMotionOut);
        ShowLogo(in ? kMotionIn : kMotionOut);
        if (!in && messagesA_ != nullptr) messagesA_->Clear();
        static constexpr const char* kFamilies[4][2] = {
            {"in_on", "in_off"}, {"out_on", "out_off"}, {"next_on", "next_off"}, {"back_in_on", "back_in_off"}};
        uint32_t family = On::GetClubPrevCursor();
        if (family >= 4) family = 0;
        for (uint32_t i = 0; i < 2; ++i) Play(kPanels[i], kFamilies[family][i == cursor_ ? 0 : 1]);
    }
    void ShowLogo(const char* motion) {
        for (uint32_t i = 0; i < 2; ++i) {
            if (i == cursor_) {
                Play(kLogos[i], motion);
            } else {
                ShowLayer(kLogos[i], false);
            }
        }
    }

    uint32_t cursor_ = 0;
    int32_t screenWait_ = -1;
    uint32_t exitKind_ = kExitNone;
    bool hintOpen_ = false;
    bool hintTextPending_ = false;
};

}  // namespace room_rule_type

MainMenuBaseTask* CreateRoomRuleTypeScreen(MainMenuSeq* sequencer, MessageManager* a, MessageManager* b) {
    return new room_rule_type::RuleTypeScreen(sequencer, a, b);
}

}  // namespace gumo::menu::online
