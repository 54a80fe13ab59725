// My-data top menu (MydataMenuScreen): menu screen 4, made by the sequencer's screen factory table
// (RegisterMydataScreens) when the main menu's "My Data" panel is decided and whenever the stack
// returns here from one of its four sub-menus.
//
// Rules of this screen:
// - Four buttons in a row: player profile, records, viewing and options; left and right wrap. The
//   message window under them describes the highlighted button (my-data table, group 0, index
//   button + 1). The highlight is remembered for the run of the program.
// - Deciding a button plays its "press"; once that has ended the buttons leave ("next_*") with
//   the message window ("out") and the sequencer opens the button's screen on top of this one
//   (5, 6, 8, 7). The viewing menu always opens on its first page from here.
// - Back: the buttons and windows leave ("out_*", "out"); the screen first waits until the
//   saved-replay store is idle, then the sequencer goes back to the main menu. The remembered
//   button then returns to the first and the next visit is a fresh entry.
// - Entry motions: "in_on" / "in_off" on a fresh entry, "back_in_on" / "back_in_off" when coming
//   back from a sub-menu.
// - Pointer: hovering over a button moves the highlight there; a click decides it. The footer's
//   decide and back icons press those buttons.
// - The saved-replay store: found or made here, listing the replays of slots 1-100, and asked to
//   load the saved headers so that the viewing menu finds them ready.
// - A network error on the stack when the screen ends (its scene taking the player out) drops the
//   store made here, the remembered button and the fresh-entry state, as ReleaseMydataState does.
//
// States: (the base's 2 fade in, 4 start, 7 input loop, 0 leave)
// Motion waits (ids): 0 the message window came in; 3 a button's highlight ("on") ended; 2 the
//   decided button's "press" ended; 1 the message window went out.
// Motions ("mydata/mydata/mydata.narc", scene "mydata", draw layer 80):
//   buttons "player_panel", "seiseki_panel", "kansyou_panel", "option_panel": "in_on", "in_off",
//     "back_in_on", "back_in_off", "on" (waited, 3), "off", "loop_on", "loop_off", "press"
//     (waited, 2), "next_on", "next_off", "out_on", "out_off"
//   "message_window": "in" (waited, 0), "out" (waited, 1); text cast "sysfont0"
//   "index_mydata": "in", "out"
// Leaves to: screens 5, 6, 8, 7 (kept below them on the stack); back (kScreenBack). Writes first:
//   the viewing menu's page (0) for screen 8.
#include "menus/mydata/mydata_menu.h"

#include <cstring>
#include <memory>

#include "menus/frame/footer_click.h"
#include "menus/frame/menu_tw_task.h"
#include "menus/frame/sequencer.h"
#include "menus/mydata/replay_store.h"
#include "menus/mydata/text_manager.h"
#include "menus/mydata/viewing_state.h"
#include "src/graphic/text/cast_text_box.h"
#include "src/graphic/text/message_manager.h"
#include "src/graphic/tidewalk/scene_player.h"
#include "src/system/sound/audio_manager.h"
#include "src/system/user/rich_presence.h"

namespace gumo::menu::mydata {
namespace {

constexpr const char* kArchive = "mydata/mydata/mydata.narc";
constexpr const char* kScene = "mydata";
constexpr uint8_t kDrawLayer = 80;
constexpr uint8_t kTextDrawLayer = 20;
constexpr const char* kMessageLayer = "message_window";
constexpr const char* kMessageCast = "sysfont0";
constexpr const char* kIndexLayer = "index_mydata";
constexpr uint32_t kHintReturnDecision = 1;
constexpr int kSeSet = 2;
constexpr uint32_t kBgmCue = 1;
constexpr int32_t kSeDecide = 2001;
constexpr int32_t kSeBack = 2002;
constexpr int32_t kSeCursor = 2004;
constexpr int32_t kPresenceMydata = 9;

enum Button : int32_t {
    kButtonPlayer = 0,   // "player_panel" -> screen 5
    kButtonRecords = 1,  // "seiseki_panel" -> screen 6
    kButtonViewing = 2,  // "kansyou_panel" -> screen 8
    kButtonOptions = 3,  // "option_panel" -> screen 7
    kButtonCount = 4,
};

constexpr MenuCursorLink kLinks[kButtonCount] = {
    {"player_panel", -1, -1, 3, 1, 0, 0, 0, 0, 31},
    {"seiseki_panel", -1, -1, 0, 2, 0, 0, 0, 0, 31},
    {"kansyou_panel", -1, -1, 1, 3, 0, 0, 0, 0, 31},
    {"option_panel", -1, -1, 2, 0, 0, 0, 0, 0, 31},
};
constexpr MenuCursorLinkTable kLinkTable = MakeLinkTable(kLinks);
constexpr uint32_t kButtonScreens[kButtonCount] = {kScreenMydataPlayer, kScreenMydataRecords, kScreenMydataViewing,
                                                   kScreenMydataOptions};

// Pointer areas in fractions of the window: the four buttons, the footer's decide and back icons.
struct Area {
    int32_t id;
    float left, top, right, bottom;
};
constexpr int32_t kAreaDecide = 97;
constexpr int32_t kAreaBack = 98;
constexpr Area kAreas[] = {
    {0, 0.055f, 0.239f, 0.27f, 0.748f},
    {1, 0.28f, 0.213f, 0.494f, 0.714f},
    {2, 0.502328f, 0.182489f, 0.720605f, 0.691983f},
    {3, 0.729f, 0.149f, 0.95f, 0.665f},
    {kAreaDecide, kFooterDecide.left, kFooterDecide.top, kFooterDecide.right, kFooterDecide.bottom},
    {kAreaBack, kFooterBack.left, kFooterBack.top, kFooterBack.right, kFooterBack.bottom},
};

enum MotionMode : uint32_t { kModeFirst = 0, kModeBack = 1, kModeNext = 2, kModeLeave = 3 };
struct ModeMotions {
    const char* on;
    const char* off;
};
constexpr ModeMotions kModeMotions[] = {
    {"in_on", "in_off"}, {"back_in_on", "back_in_off"}, {"next_on", "next_off"}, {"out_on", "out_off"}};

enum WaitId : uint32_t {
    kWaitWindowIn = 0,
    kWaitWindowOut = 1,
    kWaitPress = 2,
    kWaitHighlight = 3,
};

enum TextFollow : uint32_t { kFollowNone = 0, kFollowIn = 1, kFollowOut = 2 };

MydataMenuMemory g_memory;

// The network manager exists and its error stack holds an entry.
bool AskNetworkError() {
    const MenuNetworkQueries& net = GetMenuNetworkQueries();
    return net.hasError && net.hasError();
}

class MydataMenuScreen final : public CommonPopupOwnerMenuTask {
public:
    MydataMenuScreen(MainMenuSeq* sequencer, MessageManager* messagesA, MessageManager* messagesB)
        : CommonPopupOwnerMenuTask(sequencer) {
        messagesA_ = messagesA;
        messagesB_ = messagesB;
        SetCursorTable(&kLinkTable);
        const int32_t remembered = g_memory.cursor >= 0 && g_memory.cursor < kButtonCount ? g_memory.cursor : 0;
        InitCursor(remembered);
        SetHintLayout(kHintReturnDecision);

        store_ = SavedReplayStore::Find();
        if (store_ == nullptr) {
            store_ = SavedReplayStore::Create();
            g_memory.storeOwned = true;
        }
        store_->SetListingMode(1);
        store_->RequestLoadSavedHeaders();

        if (ResTideWalkProject* project = LoadMenuProjectFile(this, kArchive)) {
            SetProject(project);
            auto* player = new TideWalkScenePlayerWithObserver(this, project, kScene, this);
            player->SetLayer(kDrawLayer);
            SetScenePlayer(player);
        }
        text_ = std::make_unique<CastTextBox>(this, 0, kTextDrawLayer, false);
        mode_ = g_memory.freshEntry ? kModeFirst : kModeBack;
        PlayMotions(true, remembered, false);
        if (GetScenePlayer() != nullptr) {
            TideWalkCastHandle cast = GetScenePlayer()->GetLayer(kMessageLayer).GetCast(kMessageCast);
            if (cast) text_->BindCast(cast, true);
        }
        text_->SetFontAndTable(kMydataFont, kMydataTable, 0);
        text_->ReadCastPosition();
        text_->ReadCastRotation();
        text_->ReadCastColor();
        text_->SetMessage(kMenuTextGroup, static_cast<uint32_t>(remembered + 1));
        text_->SetVisible(true);

        LoadSeBanksForSet(kSeSet);
        PlayBgm(0, kBgmCue);
        ResetViewingSavedState();
        SetRichPresenceKind(&presence_, kPresenceMydata);
        UpdateRichPresence(&presence_);
    }

    ~MydataMenuScreen() override {
        // A network error drops what the visits keep and the store this menu made.
        if (AskNetworkError()) {
            ReleaseOwnedReplayStore();
            g_memory.cursor = 0;
            g_memory.freshEntry = true;
            ResetViewingSavedState();
            store_ = nullptr;
        }
        text_.reset();
        StopAllSeImmediately();
        StopVoicesAndUnloadVoiceBanks();
        if (SavedReplayStore* store = SavedReplayStore::Find(); store != nullptr && store == store_) {
            store->SetListingMode(0);
            if (deleteStoreOnExit_) {
                SavedReplayStore::Destroy();
                g_memory.storeOwned = false;
            }
        }
    }

    void OnInputStart() override { WaitMotionByName(GetScenePlayer(), kMessageLayer, kWaitWindowIn); }

    void Update() override {
        if (follow_ != kFollowNone) PlaceText();
        if (leaving_) {
            if (store_ != nullptr && SavedReplayStore::Find() != store_) store_ = nullptr;
            if (store_ != nullptr) store_->Update();
            if (store_ != nullptr && store_->IsBusy()) return;
            leaving_ = false;
        }
        CommonPopupOwnerMenuTask::Update();
        if (store_ != nullptr && SavedReplayStore::Find() == store_) store_->Update();
    }

    uint32_t HitTestPointer(int x, int y) override {
        const float fx = static_cast<float>(x) / 1920.0f, fy = static_cast<float>(y) / 1080.0f;
        for (const Area& a : kAreas) {
            if (fx < a.left || fx >= a.right || fy < a.top || fy >= a.bottom) continue;
            if (a.id == kAreaDecide) return kHitDecide;
            if (a.id == kAreaBack) return kHitCancel;
            SetCursor(a.id);
            return kHitItem + static_cast<uint32_t>(a.id);
        }
        return kHitNone;
    }

    bool OnCursorMove(int32_t cursor) override {
        if (cursor < 0 || cursor >= kButtonCount) return false;
        PlayLayerMotion(kLinks[cursor].layer, kMotionOn);
        WaitMotionByName(GetScenePlayer(), kLinks[cursor].layer, kWaitHighlight);
        for (int32_t b = 0; b < kButtonCount; ++b)
            if (b != cursor && IsHighlighted(b)) PlayLayerMotion(kLinks[b].layer, kMotionOff);
        PlaySe(kSeCursor);
        return true;
    }

    void OnAction(uint32_t action, int32_t cursor) override {
        if (action == kActionDecide) {
            if (cursor < 0 || cursor >= kButtonCount) return;
            PlayLayerMotion(kLinks[cursor].layer, kMotionPress);
            WaitMotionByName(GetScenePlayer(), kLinks[cursor].layer, kWaitPress);
            for (int32_t b = 0; b < kButtonCount; ++b)
                if (b != cursor) PlayLayerMotion(kLinks[b].layer, kMotionLoopOff);
            g_memory.freshEntry = false;
            g_memory.cursor = cursor;
            PlaySe(kSeDecide);
        } else if (action == kActionCancel) {
            leaving_ = true;
            g_memory.cursor = -1;
            if (g_memory.storeOwned) deleteStoreOnExit_ = true;
            mode_ = kModeLeave;
            PlayMotions(false, GetCursor(), true);
            g_memory.freshEntry = true;
            PlaySe(kSeBack);
        }
    }

    bool OnWaitMotionEnd(const char*, uint32_t id) override {
        switch (id) {
            case kWaitWindowIn:
                PlaceText();
                follow_ = kFollowNone;
                FollowHighlight();
                return false;
            case kWaitHighlight:
                FollowHighlight();
                return false;
            case kWaitPress:
                mode_ = kModeNext;
                PlayMotions(false, g_memory.cursor, true);
                return true;
            case kWaitWindowOut:
                follow_ = kFollowNone;
                if (g_memory.cursor >= 0 && g_memory.cursor < kButtonCount) {
                    if (g_memory.cursor == kButtonViewing) SetViewingPage(kPageOwnReplays);
                    GoToMenu(kButtonScreens[g_memory.cursor], true);
                } else {
                    g_memory.cursor = 0;
                    BackMenu();
                }
                return false;
            default:
                return false;
        }
    }

    const CastTextBox* Description() const { return text_.get(); }

private:
    bool IsHighlighted(int32_t b) const {
        const char* layer = kLinks[b].layer;
        return IsLayerMotion(layer, kMotionOn) || IsLayerMotion(layer, kMotionLoopOn) ||
               IsLayerMotion(layer, kMotionInOn) || IsLayerMotion(layer, kMotionPress);
    }

    // The windows come in or go out and every button plays the motion of the mode (the button c
    // the highlighted one); armWait waits for the message window (id 0 in, 1 out).
    void PlayMotions(bool in, int32_t c, bool armWait) {
        if (armWait) WaitMotionByName(GetScenePlayer(), kMessageLayer, in ? kWaitWindowIn : kWaitWindowOut);
        PlayLayerMotion(kMessageLayer, in ? kMotionIn : kMotionOut);
        PlayLayerMotion(kIndexLayer, in ? kMotionIn : kMotionOut);
        const ModeMotions& m = kModeMotions[mode_];
        for (int32_t b = 0; b < kButtonCount; ++b) PlayLayerMotion(kLinks[b].layer, b == c ? m.on : m.off);
        if (GetScenePlayer() != nullptr) GetScenePlayer()->UpdateAnimation();
        follow_ = in ? kFollowIn : kFollowOut;
    }

    // Buttons that came to their highlight loop it, the others loop unlit; the message follows.
    void FollowHighlight() {
        int32_t lit = -1;
        for (int32_t b = 0; b < kButtonCount; ++b) {
            const char* layer = kLinks[b].layer;
            const bool on = IsLayerMotion(layer, kMotionOn) || IsLayerMotion(layer, kMotionInOn) ||
                            IsLayerMotion(layer, kMotionBackInOn);
            PlayLayerMotion(layer, on ? kMotionLoopOn : kMotionLoopOff);
            if (on) lit = b;
        }
        if (lit >= 0) {
            text_->SetMessage(kMenuTextGroup, static_cast<uint32_t>(lit + 1));
            PlaceText();
        }
    }

    void PlaceText() {
        text_->ReadCastPosition();
        text_->Apply();
    }

    SavedReplayStore* store_ = nullptr;
    bool deleteStoreOnExit_ = false;
    uint32_t mode_ = kModeFirst;
    bool leaving_ = false;
    std::unique_ptr<CastTextBox> text_;
    uint32_t follow_ = kFollowNone;
    RichPresenceState presence_;
};

}  // namespace

MydataMenuMemory& GetMydataMenuMemory() { return g_memory; }

const CastTextBox* GetMydataMenuDescription(const MainMenuBaseTask* screen) {
    const auto* menu = dynamic_cast<const MydataMenuScreen*>(screen);
    return menu != nullptr ? menu->Description() : nullptr;
}

MainMenuBaseTask* CreateMydataMenuScreen(MainMenuSeq* sequencer, MessageManager* messagesA, MessageManager* messagesB) {
    return new MydataMenuScreen(sequencer, messagesA, messagesB);
}

bool ReleaseOwnedReplayStore() {
    if (!g_memory.storeOwned) return false;
    SavedReplayStore::Destroy();
    g_memory.storeOwned = false;
    return true;
}

bool ReleaseMydataState(bool force) {
    if (!force && !AskNetworkError()) return false;
    const bool released = ReleaseOwnedReplayStore();
    g_memory.cursor = 0;
    g_memory.freshEntry = true;
    ResetViewingSavedState();
    return released;
}

void ResetMydataCursorMemory() { g_memory.cursor = 0; }

}  // namespace gumo::menu::mydata
