// Pre-game settings (scene 9): between character select and the match, the players review the
// rule options, set their handicaps and presentation options, then start or go back. What it
// does frame by frame is written at the top of pregame_task.cpp.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "menus/frame/common_input.h"
#include "menus/pregame/pregame_sync.h"
#include "menus/pregame/pregame_widgets.h"
#include "menus/pregame/rule_items.h"
#include "src/game/match/game_setting.h"
#include "src/game/match/decoration_list.h"
#include "src/system/core/task.h"

namespace gumo {
class ResArchiveFont;
class ResTex;
class ResTideWalkProject;
namespace message {
class ResText;
}
class TideWalkScenePlayer;
}

namespace gumo::menu {
class BackgroundHolder;
class MenuFrame;
}

namespace gumo::menu::pregame {

inline constexpr const char* kCommonArchive = "menu/pregame_cmn.narc";
inline constexpr const char* kCommonScene = "gamesetting_cmn";
inline constexpr const char* kCurtainScene = "gamesetting_curtain";
inline constexpr const char* kLayoutArchives[4] = {"menu/pregame_1p2p.narc", "menu/pregame_1p2p.narc",
                                                   "menu/pregame_4p.narc", "menu/pregame_8p.narc"};
inline constexpr const char* kLayoutScenes[4] = {"gamesetting_1p2p", "gamesetting_1p2p", "gamesetting_4p",
                                                 "gamesetting_8p"};

// The built-in backgrounds and skins of the decoration catalogue; a background's picture on the
// options page is its place in the catalogue's order.
inline constexpr int kBuiltInBackgroundCount = Gumo::kDecorationBackgroundCount;
inline constexpr int kBuiltInSkinCount = Gumo::kDecorationSkinCount;

// The random choices of the presentation options, on the screen's lists.
// A random background: one of the list's first count - 5 entries, as the match views draw theirs
// (without add-ons the last five built-in ones are never drawn; add-ons follow the built-in
// entries and move the five left out onto the list's end); a list of five or fewer entries: any
// entry. -1 for an empty list.
int32_t PickRandomBackground(const std::vector<int32_t>& list);
// A random music entry other than entry 0 (no music); -1 when there is no other entry.
int32_t PickRandomBgm(const std::vector<int32_t>& list);

// The main page's row of buttons, which the art's placement motions lay out: side by side at one
// pitch, the row centred on the screen, in the order of the cursor (start, handicap, game
// settings, reset, options). X is the place of the index-th of count buttons on such a row.
struct MainButtonRow {
    static constexpr float kCentreX = 960.0f, kY = 770.0f, kPitch = 345.0f;
    static constexpr float kWidth = 330.0f, kHeight = 76.0f;
    // The x of the index-th of count buttons shown.
    static constexpr float X(int index, int count) {
        return kCentreX + (static_cast<float>(index) - static_cast<float>(count - 1) / 2.0f) * kPitch;
    }
};

// The background behind the screen, with a black curtain that cross-fades between backgrounds.
class PreGameSettingBg final : public TaskBase {
public:
    enum State : uint8_t { kBuild = 1, kSettle = 2, kReveal = 3, kIdle = 4, kCover = 5 };
    PreGameSettingBg(TaskBase* parent, uint32_t id, TideWalkScenePlayer* curtain);
    ~PreGameSettingBg() override;
    void Update() override;
    // Fades to black, rebuilds with the id, fades back.
    void RequestBackground(uint32_t id);
    uint32_t GetCurrentId() const { return currentId_; }
    uint8_t GetState() const { return state_; }
    int16_t GetAlpha() const { return alpha_; }

private:
    uint8_t state_ = 0;
    uint32_t currentId_;
    uint32_t requestedId_;
    int16_t alpha_ = 0;  // the curtain's
    int32_t waitFrames_ = 0;
    std::unique_ptr<BackgroundHolder> background_;
    TideWalkScenePlayer* curtain_;  // not owned
};

class PreGameSettingTask final : public TaskBase {
public:
    enum State : int32_t {
        kStateLoad = 0,
        kStateBuild = 1,
        kStateEnter = 2,
        kStateShow = 3,
        kStateFadeIn = 4,
        kStateInput = 5,
        kStateOut = 6,
        kStateAfter = 7,
        kStateLeaving = 8,
        kStateFadeOut = 9,
        kStateGone = 10,
        kStateSaveFailed = 11,  // the options could not be saved: told, then state 9
    };
    enum Page : uint32_t {
        kPageMain = 0,
        kPageMainReturn = 1,
        kPageItemEditor = 2,
        kPageItemEditorReturn = 3,
        kPageGameSetting = 4,
        kPageHandicap = 5,
        kPageOption = 6,
        kPageWait = 7,
    };
    enum Action : uint32_t {
        kActionNone = 0,
        kActionItemEditor = 2,
        kActionGameSetting = 4,
        kActionHandicap = 5,
        kActionOption = 6,
        kActionWait = 7,
        kActionStart = 8,
        kActionBack = 9,
    };
    enum MainButton : int8_t { kButtonStartMatch = 0, kButtonHandicap = 1, kButtonGameSetting = 2, kButtonReset = 3,
                               kButtonOptions = 4 };
    enum Layout : uint8_t { kLayout1P = 0, kLayout2P = 1, kLayout4P = 2, kLayout8P = 3 };
    static constexpr int kMaxSlots = 8;
    static constexpr int kItemLeft = 6;  // the item editor's cursor left the items
    static constexpr int32_t kSaveFailedFrames = 150;
    static constexpr int32_t kNoticeFrames = 180;
    static constexpr uint8_t kBrightnessScreen = 0;

    // input: the screen's input source (null: the input facade); link: the lobby's queue (null: offline).
    explicit PreGameSettingTask(TaskBase* parent, CommonInput* input = nullptr, PreGameLink* link = GetPreGameLink());
    ~PreGameSettingTask() override;
    void Update() override;

    // The player slots the screen shows (in a tournament the human entrants).
    int GetPlayerCount() const;
    Gumo::PlayerSettingRecord GetPlayerRecord(int slot) const;
    void SetPlayerRecord(int slot, const Gumo::PlayerSettingRecord& record);

    // Pointer hit code of the current page at a point in target pixels (0: nothing).
    uint32_t HitTestPointer(float x, float y) const;

    void SetInput(CommonInput* input) { input_ = input != nullptr ? input : &ownInput_; }

    // Read by tests.
    int32_t GetState() const { return state_; }
    uint32_t GetPage() const { return page_; }
    int8_t GetCursor() const { return cursor_; }
    int8_t GetItemCursor() const { return itemCursor_; }
    uint8_t GetLayout() const { return layout_; }
    const int16_t* GetValues() const { return values_; }
    uint8_t GetDecidedMask() const { return decidedMask_; }
    uint8_t GetReadyMask() const { return readyMask_; }
    bool IsLeaving() const { return leaving_; }
    bool IsUnlocked() const { return unlocked_; }
    bool IsMainButtonShown(int button) const { return mainButtons_[button].IsShown(); }
    const LayerControlGameItem& GetGameItem(int item) const { return gameItems_[item % 5]; }
    // Where a main button stands on the screen (x, y of its centre).
    void GetMainButtonPosition(int button, float xy[2]) const { mainButtons_[button].GetCastPosition("root", true, xy); }
    int GetHandicapLevel(int slot) const { return levels_[slot & 7]; }
    bool IsSaveNeeded() const { return saveNeeded_; }
    bool SaveFailed() const { return saveFailed_; }
    uint32_t GetRefusedEntries() const { return refusedEntries_; }
    // The notice and the rule's name as the player reads them (messages of the screen's table).
    std::string GetNoticeText() { return ShownText(notice_, "text"); }
    // The label on a slot's player panel ("YOU", "2P", "CPU 1"); empty for a slot not shown.
    const std::string& GetPanelLabel(int slot) const { return panelLabels_[slot & 7]; }
    std::string GetModeName() { return ShownText(mainSet_, "mode_name"); }
    std::string GetOptionsTitle() { return ShownText(optionSet_, "mode_name"); }
    LayerControlPlayerInfo& GetPlayerInfo() { return playerInfo_; }
    PreGameSettingBg* GetBackground() const { return background_; }
    // The width of the character picture the layout scene shows for a slot (0: the scene's own).
    int GetCharacterPictureWidth(int slot) const;
    // Test seam: writes the save blocks (tests replace it to make the write fail); answers success.
    static void SetSaveWriter(std::function<bool()> writer);

private:
    void SetState(int32_t state);
    // The pointer of a page's input step: the hit code, a click on something (taken), and
    // whether the pointer drives this frame (moved while in use, or a click hit something).
    struct PointerStep {
        uint32_t code = 0;
        bool click = false;
        bool drives = false;
    };
    PointerStep ReadPointer();
    bool pointerSeen_ = false;
    int pointerX_ = 0, pointerY_ = 0;
    bool IsOnline() const { return link_ != nullptr && link_->IsActive(); }
    bool IsOwner() const { return link_ != nullptr && link_->IsLobbyOwner(); }
    bool IsOnlineRoom() const;
    void InitModeFromSetting();
    void LoadResources();
    void BuildLayout();
    void StepState();
    // Every layer control once a frame (ended "out" motions hide their layers).
    void UpdateWidgets();
    void RunPageStep(int step);
    void AfterOut();
    void StartMatch(bool fromMain);
    void GoBack();
    uint32_t ChooseNextScene();
    // Whether the match scene of the chosen mode is built (Start is refused with a notice if not).
    bool IsStartAvailable() const;
    void RefuseStart();
    void FinishLeaving();

    // Main page and hidden controls.
    void EnterMainButtons();
    void ShowMainButtons();
    void UpdateMainPage();
    void LeaveMainPage();
    bool IsButtonHidden(int button) const;
    // The main items can be edited (the up arrow shows): a rule with items, the official
    // challenge's only once unlocked.
    bool IsEditorOpen() const;
    void StepUnlock();
    void ToggleAutoPlayHotkeys();
    void ApplyStartAutoPlay();
    void SetPlayerAutoPlay(int slot, bool on, bool strongest);
    // text: what tests read; message: the notice of the setup table the screen shows.
    void ShowNotice(uint16_t message);
    // The message a control's text cast shows, as UTF-8; empty when it shows none.
    std::string ShownText(LayerControl& control, const char* cast) const;

    // Rule items.
    LayerControlMainItem& MainItem(int i) {
        if (isChallengeSet_) return challengeItems_[static_cast<size_t>(i)];
        return mainItems_[static_cast<size_t>(i)];
    }
    LayerControlArrow& MainArrow() {
        return isChallengeSet_ ? static_cast<LayerControlArrow&>(challengeArrow_) : mainArrow_;
    }
    void EnterMainItems();
    void ShowMainItems();
    void ShowItemValue(LayerControlMainItem& item, int valueIndex);
    void OpenItemEditor(int item);
    void ShowItemEditor();
    void UpdateItemEditor();
    void LeaveItemEditor();
    void MoveEditorCursor(int item);
    void StepValue(int valueIndex, bool up, LayerControlArrow& arrow);
    void EnterGameSettingPage();
    void UpdateGameSettingPage();
    void LeaveGameSettingPage();
    void MoveGameCursor(int to);

    // Handicaps.
    void EnterHandicapPage();
    void ShowHandicapPage();
    void UpdateHandicapPage();
    void UpdateHandicapTogether();
    void UpdateHandicapInTurn();
    void UpdateHandicapOnline();
    void LeaveHandicapPage();
    // The pointer drives the slot this frame (false: the pads do); a click on its balloon or
    // arrows adds the decide, up or down bit.
    bool ReadHandicapPointer(int slot, uint32_t* bits);
    void StepHandicap(int slot, uint32_t bits);
    void DecideHandicap(int slot);
    void SetHandicapFocus(int slot, bool on);
    void ShowLevel(int slot, int level);
    // Places, shows and enters a slot's OK mark at its panel.
    void ShowOkMark(int slot);
    LayerControlHandiBalloon& Balloon(int slot);
    LayerControlHandiArrow& HandiArrow(int slot);
    const LayerControlHandiBalloon& Balloon(int slot) const { return const_cast<PreGameSettingTask*>(this)->Balloon(slot); }
    const LayerControlHandiArrow& HandiArrow(int slot) const { return const_cast<PreGameSettingTask*>(this)->HandiArrow(slot); }

public:
    // Read by tests: the balloon a slot uses on the handicap page.
    const LayerControlHandiBalloon& GetBalloon(int slot) const { return Balloon(slot); }
    const LayerControlOptionSet& GetOptionSet() const { return optionSet_; }
    // The presentation options' lists of ids (built-in entries, then the add-ons found).
    const std::vector<int32_t>& GetBackgroundList() const { return backgrounds_; }
    const std::vector<int32_t>& GetSkinList() const { return skins_; }
    const std::vector<int32_t>& GetBgmList() const { return bgms_; }
    // The option values (background, skin and music list index, -1 random; sounds).
    int32_t GetOptionValue(int kind) const { return optionValues_[kind & 3]; }
    // The width of the add-on icon in texture 0 (backgrounds) or 1 (skins) of the common scene;
    // 0 while none is loaded.
    int GetAddOnIconWidth(int slot) const;
    const LayerControlOptionItem& GetOptionItem(int i) const { return optionItems_[static_cast<size_t>(i & 3)]; }
    const LayerControlGameSet& GetGameSet() const { return gameSet_; }
    bool IsOkMarkShown(int slot) const { return okMarks_[static_cast<size_t>(slot & 7)].IsShown(); }

private:

    // Presentation options.
    void BuildStyleLists();
    void StartStyleAtLoad();
    void LoadStyleValues();
    void StoreStyleValues();
    void EnterOptionPage();
    void ShowOptionPage();
    void UpdateOptionPage();
    void LeaveOptionPage();
    void ShowOptionValue(int item);
    // The preview and the description of the option under the cursor (OK: none).
    void ShowOptionPreview();
    void MoveOptionCursor(int to);
    void PlayBgmPreview(int32_t cue);
    int32_t BgmOfIndex(int32_t index, int32_t pick) const;
    // The options page's picture number of a background list index (an add-on's: its id - 3).
    int32_t PictureOfBackground(int32_t index) const;
    // Puts add-on n's icon (a background picture number above 40, or a skin id of 15 and above)
    // into texture 0 (backgrounds) or 1 (skins) of the common scene; false when it cannot be
    // loaded (then the add-on cannot be chosen here).
    bool LoadAddOnIcon(int8_t kind, int32_t number);
    // Whether a list index of a background or skin may be shown: a built-in entry, or an add-on
    // whose icon loads.
    bool IsOptionSelectable(int8_t kind, int32_t index);
    int32_t loadedIcons_[2] = {-1, -1};  // the add-on number whose icon each texture holds

    // Online.
    void SendLocalEntry();
    void PublishValues();
    bool StepOnlineBeforeWidgets();
    bool StepFinalBarrier();
    void SyncMembers();
    void UpdateWaitPage();
    void LeaveWaitPage();

    void UpdatePlayerPanel();
    int ShownSlots() const;
    bool HasCpu() const;
    int HumanCount() const;

    CommonInput ownInput_;
    CommonInput* input_;
    PreGameLink* link_;

    int32_t state_ = kStateLoad;
    uint32_t page_ = kPageMain;
    uint32_t action_ = kActionNone;
    int32_t waitFrames_ = 0;
    uint32_t nextScene_;
    int8_t cursor_ = 0;
    int8_t itemCursor_ = 0;
    uint8_t layout_ = kLayout1P;
    bool tournament_ = false;
    bool officialChallenge_ = false;
    bool unlocked_ = false;
    uint8_t padStep_ = 0;
    uint8_t keyStep_ = 0;
    int32_t unlockWindow_ = 0;
    bool saveNeeded_ = false;
    bool saveFailed_ = false;
    int32_t saveFailedFrames_ = 0;
    RuleContext context_;
    int16_t values_[kRuleValueCount] = {};
    int16_t receivedValues_[kRuleValueCount] = {};
    bool haveOwnerValues_ = false;  // a member has taken the owner's values at least once
    uint8_t decidedMask_ = 0;
    uint8_t readyMask_ = 0;
    bool leaving_ = false;
    bool firstBarrier_ = false;
    bool finalBarrier_ = false;
    bool connectionLost_ = false;
    bool leaveForInvite_ = false;  // killed to let an accepted lobby invitation go on
    uint32_t holdFrames_ = 0;
    bool screenFaded_ = true;
    bool backAllowed_ = true;
    bool isChallengeSet_ = false;
    uint32_t refusedEntries_ = 0;
    std::array<int, kMaxSlots> levels_ = {};

    // Presentation options: lists of ids, option values (background, skin, BGM index; sounds),
    // their copies when the page was shown, the picks of random choices.
    std::vector<int32_t> backgrounds_, skins_, bgms_;
    int32_t optionValues_[4] = {0, 0, 0, 1};
    int32_t savedOptions_[4] = {0, 0, 0, 1};
    int32_t backgroundPick_ = 0, skinPick_ = 0, bgmPick_ = 0;
    int8_t optionKinds_[4] = {0, 1, 2, 3};

    std::array<std::string, 8> panelLabels_;
    int32_t noticeFrames_ = 0;

    // The screen's two fonts and its message table, shared by every text of its controls.
    std::unique_ptr<ResArchiveFont> fonts_[2];
    std::unique_ptr<message::ResText> table_;
    ScreenTexts texts_;
    void LoadTexts();
    // The characters' pictures of the shown slots, until the layout scene takes them.
    std::array<std::unique_ptr<ResTex>, kMaxSlots> characterTextures_;
    void LoadCharacterTextures();

    ResTideWalkProject* commonProject_ = nullptr;
    ResTideWalkProject* layoutProject_ = nullptr;
    TideWalkScenePlayer* commonScene_ = nullptr;
    TideWalkScenePlayer* layoutScene_ = nullptr;
    TideWalkScenePlayer* curtainScene_ = nullptr;
    PreGameSettingBg* background_ = nullptr;  // child task
    std::unique_ptr<MenuFrame> menuFrame_;

    std::array<LayerControlMainButton, 5> mainButtons_;
    LayerControlMainSet mainSet_;
    LayerControlMainSetText helpLine_;
    LayerControlMainUpArrow upArrow_;
    std::array<LayerControlMainItem, 5> mainItems_;
    std::array<LayerControlMainChallengeItem, 5> challengeItems_;
    LayerControlMainArrow mainArrow_, challengeArrow_;
    LayerControl newRule_;
    LayerControlHandiSet handiSet_;
    // Handicap balloons and arrows: the first set serves one to four players, the second eight.
    std::array<LayerControlHandiBalloon, 4> balloons_;
    std::array<LayerControlHandiArrow, 4> handiArrows_;
    std::array<LayerControlHandiBalloon, kMaxSlots> balloons8_;
    std::array<LayerControlHandiArrow, kMaxSlots> handiArrows8_;
    LayerControlOkMark commonOkMark_;
    LayerControlGameSet gameSet_, gameSet2_;
    std::array<LayerControlGameItem, 5> gameItems_;
    LayerControlGameArrow gameArrow_;
    LayerControlGameSetButton okButton_, resetButton_;
    LayerControlOptionSet optionSet_, optionSet2_;
    std::array<LayerControlOptionItem, 4> optionItems_;
    LayerControlPlayerInfo playerInfo_;
    LayerControl notice_;
    std::array<LayerControlOkMark, kMaxSlots> okMarks_;

public:
    // The screen's layer controls in binding order, which is also the order of their per-frame
    // update: each entry names its scene (0 common, 1 player count) and its layer, or the earlier
    // entry whose layer it copies (the copy is inserted at that layer's place).
    struct ControlBinding {
        LayerControl* control = nullptr;
        uint8_t scene = 0;
        const char* layer = nullptr;
        int8_t source = -1;
    };
    static constexpr int kControlCount = 69;
    const std::array<ControlBinding, kControlCount>& GetControlTable() const { return controlTable_; }
    bool IsControlBound(int entry) const { return controlTable_[entry].control->IsBound(); }

private:
    void BuildControlTable();
    std::array<ControlBinding, kControlCount> controlTable_;
};

// Registers the scene factory of scene 9.
void RegisterPreGameScene();

}  // namespace gumo::menu::pregame
