// Pre-game settings (PreGameSettingTask): scene 9, made by the scene factory after character
// select; it serves local matches, challenges, the endless mode, the local tournament and
// online room matches, as the game-setting store tells.
//
// Rules of this screen:
// - Pages: 0 main page (five buttons: start, handicap, game setting, reset, presentation
//   options; the five main items of the rule), 1 main page without its items' entry (after the
//   handicap and wait pages), 2 item editor (main items edited in place), 3 return from the
//   editor straight to the main page's input, 4 game-setting page (items 5-9), 5 handicaps,
//   6 presentation options, 7 wait page (online start).
// - Buttons are the main player's (player 0) unless a page says otherwise: 1 decide, 2 back,
//   8 start, 16/32/64/128 right/left/up/down, 256/512 shoulders. Sounds: 2001 decide, 2002
//   back, 2004 move or value change, 1034 the hidden auto-play controls.
// - Start asks for the match scene: 30 the tournament, 26 three or more player slots, 7 a
//   challenge, 6 the endless mode (the store's player count becomes 2), else 15. While that scene
//   is not built (no factory), the mode name says "not yet available" and Start only plays the
//   refusal sound 2005 and tells so in the notice; the player goes back. Back asks for
//   character select (8); in the endless mode the player count returns to 1. Online (a lobby
//   session) there is no way back.
// - Every change of an option is stored at once into the rule records; a changed presentation
//   option writes the "GAME" and "ADDI" blocks when the screen ends. A failed write is told on
//   the screen for kSaveFailedFrames before the screen goes on; the options stay for this run.
// - Online, only the lobby owner's rule values and start signal count (pregame_sync.h); every
//   received value is clamped to the rule item table. The handicap page lets each machine set
//   its own slot; the final barrier ends when a member leaves the lobby.
// - Hidden controls (every build): F3 / F4 switch every human to auto play / the strongest auto
//   play while the cursor is on the first button; holding L (and R) on a player's pad when the
//   match starts makes him and the later humans auto players (local solo, versus, demo and
//   lesson set-ups only); the official challenge's item unlocks with L or R held and the pad
//   sequence, or F9 held and the key sequence. Their notices are the shared notice's messages
//   (2, 3, 5, 8, 9, 12, 13 of "vosk/text/system/system_trick").
// - Texts: every name, value, label, line and notice is a message of the screen's table
//   "vosk/text/setup/setupJapanese.mtx" (localised to the current language) drawn on a text cast
//   in the fonts "vosk/text/setup/setup_F0Japanese.narc" and "_F1" (message_text.h); numbers and
//   player names are drawn as they are.
// - Controls: 69 layer controls in one table (BuildControlTable), bound and updated in its order;
//   the notice has a layer of its own. The handicap balloons and arrows of one to four players
//   are a set of four, those of eight players a set of eight. A balloon shows its player's plate:
//   the second art of the first set ("handset_2p_3p_4p") holds the plates of players 2 to 4, so
//   the balloons on it (player 2 of two, players 3 and 4 of four) are shifted by one.
// - The main page's buttons stand in a row under the rule panel: left and right move along them,
//   up enters the rule panel at its lowest item shown, down at its first.
// - The options window previews the option under the cursor (the stage's picture, the skin's
//   sample, the sign of music and sounds; nothing on OK) left of its rows.
// - Add-ons (src/system/file/add_on.h) follow the built-in backgrounds, skins and music of the
//   option lists. An add-on background's or skin's picture comes from the add-on folder into
//   texture 0 or 1 of the common scene when the option shows it; one whose picture does not load
//   cannot be chosen here.
// - Pictures: slot n's character is texture n of the one-, two- and four-player scenes, replaced
//   by the character's member of "menu/pregame_chr1p2p.narc" or "menu/pregame_chr4p.narc"
//   (chara_textures.h); the eight-player scene picks a cell of its own sheet.
//
// States: 0 load -> 1 build -> 2 page enter -> 3 page show (15 frames) -> 4 fade in -> 5 page
//   input -> 6 page out (15 frames) -> 7 after the out step: next page (2) or start / back ->
//   8 final barrier, music fade, saves -> (11 a failed save is told) -> 9 fade to white, scene
//   request -> 10 nothing.
// Motions ("menu/pregame_cmn.narc" scene "gamesetting_cmn", draw layer 90; layout project scene
//   "gamesetting_1p2p" | "gamesetting_4p" | "gamesetting_8p", draw layer 94; no motion is waited,
//   pages are timed by frames):
//   main buttons "top_btn_start", "top_btn_handset", "top_btn_gameset", "top_btn_reset",
//     "top_btn_picset": "pos_normal", "pos_challenge", "pos_tokoton", "in_on", "in_off",
//     "out_on", "out_off", "on", "off", "press"; main set "pos_top": "in", "out", "in_hande", "out_hande"; main items "top_set"
//     (+4 copies), "top_set_challenge" (+1): "in", "out", "style_exist_on", "style_exist_off",
//     "in_hande", "out_hande"; arrows "top_set_arrow", "top_set_arrow_challenge",
//     "gamepicset_arrow": "in", "out", "loop", "press_l", "press_r"; "top_arrow_l": "in", "out",
//     "loop", "press"; "top_set_text": "in", "out"; "pos_handset": "in", "out",
//     "pos_hand_1p|2p|4p|8p"; balloons "handset_1p_2p" (+1), "handset_2p_3p_4p" (+1),
//     "handset_left_8p" (+3), "handset_right_8p" (+3): "in", "out" (casts "null_hand", "hand_bg",
//     "lv_bg", "lv_bg01", "lv_bg02", "lv_mg"); "handset_arrow" (+3), "handset_arrow_8p" (+7):
//     "in", "out", "loop", "press_up", "press_down", "style_1p".."style_8p"; "top_new_rule",
//     "mark_ok": "in", "out"; "pos_gameset", "pos_picset", "gameset_set" (+4), "picset_set" (+3):
//     "in", "out", "style_not", "style_exist_on", "style_exist_off"; "pos_picset" also
//     "style_nothing", "style_bg", "style_gumo", "style_bgm_se" (casts "pic_bg", "skin_gm");
//     "gamepicset_btn",
//     "gameset_btn_reset": as the main buttons; "trick_notice": "in", "out";
//   layout scene: "chara_info": "in", "out", "in_hande", "out_hande"; "mark_ok" (+7): "in", "out".
// Leaves to: 30, 26, 7, 6 or 15; back: 8. Writes first: the rule records, the players' handicap
//   and auto-play fields, the style record, the save blocks "GAME" and "ADDI".
#include "menus/pregame/pregame_task.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "menus/frame/background.h"
#include "menus/frame/menu_frame.h"
#include "menus/frame/menu_scene.h"
#include "menus/frame/outgame_task.h"
#include "menus/frame/sequencer.h"
#include "menus/pregame/chara_textures.h"
#include "menus/setup/setup_screens.h"
#include "src/system/core/notice.h"
#include "src/game/rules/player/rule_block.h"
#include "src/game/skin/gumo_skin.h"
#include "src/graphic/draw_list.h"
#include "src/graphic/graphic_funcs.h"
#include "src/graphic/res_tex.h"
#include "src/graphic/text/font.h"
#include "src/graphic/tidewalk/scene_player.h"
#include "src/system/core/log.h"
#include "src/system/core/random.h"
#include "src/system/core/roster.h"
#include "src/system/core/scene.h"
#include "src/system/core/text.h"
#include "src/system/file/add_on.h"
#include "src/system/file/archive.h"
#include "src/system/save/save_file.h"
#include "src/system/text/mtx.h"
#include "src/system/sound/audio_manager.h"
#include "src/system/sound/sound_names.h"

namespace gumo::menu::pregame {
namespace {

constexpr int32_t kSeDecide = 2001;
constexpr int32_t kSeBack = 2002;
constexpr int32_t kSeMove = 2004;
constexpr int32_t kSeRefuse = 2005;
constexpr int32_t kSeHidden = 1034;

constexpr uint32_t kMaskDecide = 1, kMaskBack = 2, kMaskStart = 8, kMaskRight = 16, kMaskLeft = 32, kMaskUp = 64,
                   kMaskDown = 128, kMaskL = 256, kMaskR = 512;

constexpr int32_t kPageFrames = 15;
constexpr int32_t kHandicapLeaveFrames = 30;
constexpr int32_t kOptionLeaveFrames = 10;
constexpr int32_t kUnlockWindowFrames = 60;
constexpr uint32_t kHintHidden = 27;
constexpr uint8_t kCommonDrawLayer = 90;
constexpr uint8_t kLayoutDrawLayer = 94;
constexpr uint8_t kPlayerNameDrawLayer = 92;  // the names over their panels, under the common scene
constexpr uint8_t kCurtainDrawLayer = 122;
constexpr uint32_t kDefaultBgm = 6;
constexpr uint32_t kTournamentBgm = 34;
constexpr int kSeSetPreGame = 1;
constexpr uint8_t kKeyF3 = 0x3D, kKeyF4 = 0x3E;
// The hidden controls' messages of the shared notice (src/system/core/notice.h).
constexpr uint32_t kSharedNoticeAutoPlay = 2, kSharedNoticeStrongestPlay = 3, kSharedNoticeUnlocked = 5,
                   kSharedNoticeAutoOn = 8, kSharedNoticeStrongestOn = 9, kSharedNoticeAutoOff = 12,
                   kSharedNoticeStrongestOff = 13;
constexpr uint16_t kAutoPlayMark = 0x80;  // bit 7 of the layout byte
constexpr uint16_t kStrengthShift = 2;
constexpr uint16_t kStrengthMask = 0x3C;

constexpr const char* kButtonLayers[5] = {"top_btn_start", "top_btn_handset", "top_btn_gameset", "top_btn_reset",
                                          "top_btn_picset"};
constexpr const char* kButtonHitCasts[5] = {"start_on_mj", "handset_on_bg", "gameset_on_bg", "reset_on_bg",
                                            "picset_on_bg"};

// The official challenge's unlock: L or R held and these 24 pad presses (each within
// kUnlockWindowFrames of the one before), or F9 held and these 8 keys typed in order. Wrong
// presses do not count against either. The main page reads the same presses after the unlock's
// step, so the pad sequence holds none that does something there: no decide, start or back (with
// only start shown they would start the match or leave), and it ends on a button the page
// ignores (up or down would open the rule editor the unlock has just shown).
constexpr uint32_t kMaskX = 1024, kMaskY = 2048;
constexpr uint32_t kUnlockPad[24] = {kMaskUp,   kMaskUp,    kMaskDown, kMaskDown, kMaskLeft, kMaskRight,
                                     kMaskLeft, kMaskRight, kMaskY,    kMaskX,    kMaskUp,   kMaskDown,
                                     kMaskLeft, kMaskRight, kMaskX,    kMaskY,    kMaskUp,   kMaskUp,
                                     kMaskDown, kMaskDown,  kMaskLeft, kMaskRight, kMaskX,   kMaskY};
constexpr uint8_t kUnlockKeys[8] = {0x22, 0x18, 0x32, 0x18, 0x22, 0x18, 0x32, 0x18};  // G O M O G O M O
constexpr uint8_t kUnlockHeldKey = 0x43;                                                // F9


enum StyleFlag : uint8_t { kRandomBackground = 1, kRandomSkin = 2, kRandomBgm = 8 };
enum OptionKind : int8_t { kOptionBackground = 0, kOptionSkin = 1, kOptionBgm = 2, kOptionSound = 3 };

std::function<bool()>& SaveWriter() {
    static std::function<bool()> writer;
    return writer;
}

bool WriteOptionBlocks() {
    if (SaveWriter()) return SaveWriter()();
    const int game = save::WriteSaveBlockSync(save::kBlockGame, Gumo::GetGameSaveRecord(),
                                              static_cast<uint32_t>(Gumo::kGameSaveSize), true);
    const int addi = save::WriteSaveBlockSync(save::kBlockAdditional, Gumo::GetAdditionalSaveRecord(),
                                              static_cast<uint32_t>(Gumo::kAdditionalSaveSize), true);
    return game == save::kSaveOk && addi == save::kSaveOk;
}

int FindIn(const std::vector<int32_t>& list, int32_t id) {
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i] == id) return static_cast<int>(i);
    return -1;
}

// The match scene a start leads to (see the rules above).
uint32_t MatchSceneOf(const Gumo::GameSettingRecord& g) {
    if (g.gameType == Gumo::kGameEightPlayers) return kSceneTournament;
    if (g.playerCount >= 3) return kSceneBattle8P;
    if (g.challengeKind >= 0 && g.challengeKind <= 2) return kSceneEndlessPractice2;
    if (g.gameType == Gumo::kGameEndless) return kSceneEndlessPractice;
    return kSceneBattle2P;
}

}  // namespace

namespace pregame_task {

uint16_t HandicapMessage(int level) { return static_cast<uint16_t>(Gumo::ClampHandicapLevel(level)); }

// The user name as the record keeps it (up to its end).
std::u16string UserName(const Gumo::PlayerSettingRecord& r) {
    std::u16string name;
    for (char16_t c : Gumo::NameOf(r.name))
        if (c >= 0x20) name.push_back(c);
    return name;
}

}  // namespace pregame_task

int32_t PickRandomBackground(const std::vector<int32_t>& list) {
    if (list.empty()) return -1;
    constexpr size_t kKeptOut = 5;  // the list's last five entries are never drawn
    const size_t count = list.size();
    if (count <= kKeptOut) return list[SysRand(static_cast<uint16_t>(count))];
    return list[SysRand(static_cast<uint16_t>(count - kKeptOut))];
}

int32_t PickRandomBgm(const std::vector<int32_t>& list) {
    if (list.size() < 2) return -1;
    return list[1 + SysRand(static_cast<uint16_t>(list.size() - 1))];
}

void PreGameSettingTask::SetSaveWriter(std::function<bool()> writer) { SaveWriter() = std::move(writer); }

// ---- background ----

// The first background shows as soon as it is built: the curtain starts clear.
PreGameSettingBg::PreGameSettingBg(TaskBase* parent, uint32_t id, TideWalkScenePlayer* curtain)
    : TaskBase(1, parent), currentId_(id), requestedId_(id), curtain_(curtain) {
    if (curtain_ != nullptr) curtain_->SetAlpha(static_cast<uint8_t>(alpha_));
}

PreGameSettingBg::~PreGameSettingBg() = default;

void PreGameSettingBg::RequestBackground(uint32_t id) {
    requestedId_ = id;
    state_ = kCover;
}

void PreGameSettingBg::Update() {
    switch (state_) {
    case 0: state_ = kBuild; break;
    case kBuild:
        background_.reset();
        background_ = CreateBackground(this, currentId_, false);
        if (background_ == nullptr) {
            currentId_ = 0;
            background_ = CreateBackground(this, 0, false);
        }
        waitFrames_ = 0;
        state_ = kSettle;
        break;
    case kSettle:
        if (++waitFrames_ > 7) state_ = kReveal;
        break;
    case kReveal:
        alpha_ = static_cast<int16_t>(std::max(0, alpha_ - 16));
        if (curtain_ != nullptr) curtain_->SetAlpha(static_cast<uint8_t>(alpha_));
        if (alpha_ == 0) state_ = kIdle;
        break;
    case kCover:
        alpha_ = static_cast<int16_t>(std::min(255, alpha_ + 16));
        if (curtain_ != nullptr) curtain_->SetAlpha(static_cast<uint8_t>(alpha_));
        if (alpha_ == 255) {
            currentId_ = requestedId_;
            state_ = kBuild;
        }
        break;
    default: break;
    }
}

// ---- construction ----

PreGameSettingTask::PreGameSettingTask(TaskBase* parent, CommonInput* input, PreGameLink* link)
    : TaskBase(1, parent), input_(input != nullptr ? input : &ownInput_), link_(link),
      nextScene_(SceneSwitcher::GetPreviousScene()) {
    if (GetScreenBrightness(kBrightnessScreen) <= 0) SetScreenBrightness(kBrightnessScreen, -16);
    if (IsOnline()) link_->SetQueueHold(true);
    InitModeFromSetting();
    if (ResetRulesOnEntry() != 0) {
        ResetRulesOnEntry() = 0;
        ResetRuleValues(context_, true, true, values_);
    }
    BuildStyleLists();
    BuildControlTable();
    if (IsOnline()) link_->ClearLocalEntry();
    // Depths left by the screen before (a match view) would reorder this screen's layers.
    ResetDrawLayerDepths();
}

void PreGameSettingTask::BuildControlTable() {
    int n = 0;
    auto named = [&](LayerControl& c, uint8_t scene, const char* layer) { controlTable_[n++] = {&c, scene, layer, -1}; };
    auto copy = [&](LayerControl& c, int source) {
        controlTable_[n++] = {&c, controlTable_[source].scene, nullptr, static_cast<int8_t>(source)};
    };
    for (int b = 0; b < 5; ++b) named(mainButtons_[b], 0, kButtonLayers[b]);  // 0-4
    named(mainSet_, 0, "pos_top");                                             // 5
    named(mainItems_[0], 0, "top_set");                                        // 6
    for (int i = 1; i < 5; ++i) copy(mainItems_[i], 6);                        // 7-10
    named(mainArrow_, 0, "top_set_arrow");                                     // 11
    named(upArrow_, 0, "top_arrow_l");                                         // 12
    named(helpLine_, 0, "top_set_text");                                       // 13
    named(newRule_, 0, "top_new_rule");                                        // 14
    named(handiSet_, 0, "pos_handset");                                        // 15
    // 16-19: in the two-player layout player 2's balloon takes the second art (rows 17 and 18
    // exchange their balloons).
    const bool two = layout_ == kLayout2P;
    named(balloons_[0], 0, "handset_1p_2p");
    copy(two ? balloons_[2] : balloons_[1], 16);
    named(two ? balloons_[1] : balloons_[2], 0, "handset_2p_3p_4p");
    copy(balloons_[3], 18);
    named(balloons8_[0], 0, "handset_left_8p");   // 20
    copy(balloons8_[1], 20);                       // 21
    named(balloons8_[2], 0, "handset_right_8p");  // 22
    copy(balloons8_[3], 22);                       // 23
    copy(balloons8_[4], 20);                       // 24
    copy(balloons8_[5], 20);                       // 25
    copy(balloons8_[6], 22);                       // 26
    copy(balloons8_[7], 22);                       // 27
    named(handiArrows_[0], 0, "handset_arrow");    // 28
    for (int i = 1; i < 4; ++i) copy(handiArrows_[i], 28);
    named(handiArrows8_[0], 0, "handset_arrow_8p");  // 32
    for (int i = 1; i < kMaxSlots; ++i) copy(handiArrows8_[i], 32);
    named(commonOkMark_, 0, "mark_ok");            // 40
    named(gameSet_, 0, "pos_gameset");             // 41
    named(gameSet2_, 0, "pos_gameset");            // 42
    named(gameItems_[0], 0, "gameset_set");        // 43
    for (int i = 1; i < 5; ++i) copy(gameItems_[i], 43);
    named(gameArrow_, 0, "gamepicset_arrow");      // 48
    named(okButton_, 0, "gamepicset_btn");         // 49
    named(resetButton_, 0, "gameset_btn_reset");   // 50
    named(optionSet_, 0, "pos_picset");            // 51
    named(optionSet2_, 0, "pos_picset");           // 52
    named(optionItems_[0], 0, "picset_set");       // 53
    for (int i = 1; i < 4; ++i) copy(optionItems_[i], 53);
    named(playerInfo_, 1, "chara_info");           // 57
    named(okMarks_[0], 1, "mark_ok");              // 58
    for (int i = 1; i < kMaxSlots; ++i) copy(okMarks_[i], 58);
    named(challengeItems_[0], 0, "top_set_challenge");  // 66
    copy(challengeItems_[1], 66);                         // 67
    named(challengeArrow_, 0, "top_set_arrow_challenge");  // 68
}

PreGameSettingTask::~PreGameSettingTask() {
    StopAllBgm(false);
    StopVoicesAndUnloadVoiceBanks();
    if (IsOnline()) link_->SetQueueHold(false);
    delete commonScene_;
    delete layoutScene_;
    delete curtainScene_;
    delete commonProject_;
    delete layoutProject_;
    menuFrame_.reset();
    if (leaveForInvite_ && IsMenuInvitePending()) {
        // The menus resume at the main menu (panel 3) once the invitation has been joined.
        MenuReturnMemory& memory = GetMenuReturnMemory();
        memory.active = 0;
        memory.soloFlag = 0;
        memory.kind = 0;
        memory.cursor = 3;
        if (const auto& join = GetMenuNetworkQueries().beginJoin) join();
    }
}

bool PreGameSettingTask::IsOnlineRoom() const {
    return IsOnline() && Gumo::GetGameSetting()->playKind == Gumo::kPlayRoom;
}

int PreGameSettingTask::GetPlayerCount() const {
    if (tournament_) {
        const Gumo::GameSetting8PRecord& t = *Gumo::GetGameSetting8P();
        return std::clamp(t.playerCount - t.cpuCount, 0, kMaxSlots);
    }
    return std::clamp<int>(Gumo::GetGameSetting()->playerCount, 0, 4);
}

int PreGameSettingTask::ShownSlots() const { return GetPlayerCount(); }

Gumo::PlayerSettingRecord PreGameSettingTask::GetPlayerRecord(int slot) const {
    const auto n = static_cast<uint32_t>(slot & 7);
    if (tournament_ || slot >= 4) return *Gumo::GetPlayerSetting8P(n);
    return *Gumo::GetPlayerSetting(n);
}

void PreGameSettingTask::SetPlayerRecord(int slot, const Gumo::PlayerSettingRecord& record) {
    const auto n = static_cast<uint32_t>(slot & 7);
    if (tournament_ || slot >= 4) Gumo::SetPlayerSetting8P(n, record);
    else Gumo::SetPlayerSetting(n, record);
}

bool PreGameSettingTask::HasCpu() const {
    for (int s = 0; s < ShownSlots(); ++s)
        if (GetPlayerRecord(s).IsCpu()) return true;
    return false;
}

int PreGameSettingTask::HumanCount() const {
    int n = 0;
    for (int s = 0; s < ShownSlots(); ++s) n += GetPlayerRecord(s).IsCpu() ? 0 : 1;
    return n;
}

void PreGameSettingTask::InitModeFromSetting() {
    const Gumo::GameSettingRecord& g = *Gumo::GetGameSetting();
    layout_ = g.playerCount < 2 ? kLayout1P : g.playerCount == 2 ? kLayout2P : kLayout4P;
    if (g.gameType == Gumo::kGameEndless) layout_ = kLayout1P;
    if (g.gameType == Gumo::kGameEightPlayers) {
        layout_ = kLayout8P;
        tournament_ = true;
    }
    officialChallenge_ = g.challengeKind == 0;
    context_.mode = ModeFromSetting(g);
    context_.tournament = tournament_;
    context_.entrants = Gumo::GetGameSetting8P()->playerCount;
    if (tournament_) {
        optionKinds_[0] = kOptionSkin;
        optionKinds_[1] = kOptionSound;
        optionKinds_[2] = optionKinds_[3] = -1;
    }
    backAllowed_ = !IsOnline();
    for (int s = 0; s < kMaxSlots; ++s) levels_[s] = Gumo::ClampHandicapLevel(GetPlayerRecord(s).HandicapLevel());
}

void PreGameSettingTask::SetState(int32_t state) { state_ = state; }

// ---- resources and layout ----

void PreGameSettingTask::LoadResources() {
    commonProject_ = LoadMenuProjectFile(this, kCommonArchive);
    layoutProject_ = LoadMenuProjectFile(this, kLayoutArchives[layout_]);
    menuFrame_ = std::make_unique<MenuFrame>(this, false);
    menuFrame_->SetControllerPanelHidden(true);
    menuFrame_->SetControllerLayersVisible(false);
    menuFrame_->SetWhiteBoxVisible(false);
    menuFrame_->SetHintLayout(kHintHidden);
    menuFrame_->SetButtonSet(0);
    if (commonProject_ != nullptr) {
        curtainScene_ = new TideWalkScenePlayer(this, commonProject_, kCurtainScene);
        curtainScene_->SetLayer(kCurtainDrawLayer);
    }
    LoadTexts();
    LoadCharacterTextures();
    StartStyleAtLoad();
}

int PreGameSettingTask::GetCharacterPictureWidth(int slot) const {
    const TextureOverrideTable* table = layoutScene_ != nullptr ? layoutScene_->GetTextureOverrides() : nullptr;
    if (table == nullptr || slot < 0 || static_cast<size_t>(slot) >= table->entries.size()) return 0;
    const ResTex* texture = table->entries[static_cast<size_t>(slot)].texture;
    return texture != nullptr ? texture->Width() : 0;
}

int PreGameSettingTask::GetAddOnIconWidth(int slot) const {
    if (slot < 0 || slot > 1 || loadedIcons_[slot] < 0 || commonScene_ == nullptr) return 0;
    const TextureOverrideTable* table = commonScene_->GetTextureOverrides();
    if (table == nullptr || static_cast<size_t>(slot) >= table->entries.size()) return 0;
    const ResTex* texture = table->entries[static_cast<size_t>(slot)].texture;
    return texture != nullptr ? texture->Width() : 0;
}

void PreGameSettingTask::LoadCharacterTextures() {
    if (layout_ == kLayout8P) return;  // the eight-player panels pick cells of their own sheet
    const uint32_t archive = file::ArchiveOpen(kCharacterArchives[layout_], 0, false);
    if (archive == file::kInvalidArchiveId) {
        log::Warn("pre-game: %s could not be opened; the panels keep their plain pictures", kCharacterArchives[layout_]);
        return;
    }
    for (int s = 0; s < std::min(ShownSlots(), kMaxSlots); ++s) {
        const int32_t character = GetPlayerRecord(s).character;
        if (character < 0 || character >= kCharacterTextureCount) continue;
        characterTextures_[s] = ResTex::FromArchive(archive, character);
    }
    file::ArchiveRelease(archive);
}

void PreGameSettingTask::LoadTexts() {
    char path[96];
    for (int f = 0; f < 2; ++f) {
        fonts_[f] = std::make_unique<ResArchiveFont>(nullptr);
        std::snprintf(path, sizeof path, "%s_F%d%s.narc", kSetupTextBase, f, "Japanese");
        if (!fonts_[f]->Load(path, 0)) log::Error("pre-game: the font %s could not be read", path);
        texts_.fonts[f] = fonts_[f].get();
    }
    table_ = std::make_unique<message::ResText>();
    std::snprintf(path, sizeof path, "%s%s.mtx", kSetupTextBase, "Japanese");
    table_->LoadFile(path, 0);
    texts_.owner = this;
    texts_.table = table_.get();
}

void PreGameSettingTask::BuildLayout() {
    if (menuFrame_) menuFrame_->SetGameSetBoxVisible(true);
    for (const ControlBinding& b : controlTable_) b.control->SetTexts(&texts_);
    notice_.SetTexts(&texts_);
    if (commonProject_ != nullptr) {
        commonScene_ = new TideWalkScenePlayer(this, commonProject_, kCommonScene);
        commonScene_->SetLayer(kCommonDrawLayer);
    }
    if (layoutProject_ != nullptr) {
        layoutScene_ = new TideWalkScenePlayer(this, layoutProject_, kLayoutScenes[layout_]);
        layoutScene_->SetLayer(kLayoutDrawLayer);
    }
    auto bind = [](TideWalkScenePlayer* scene, LayerControl& control, const char* name) {
        if (scene == nullptr) return;
        control.Bind(scene->GetLayer(name));
        control.SetShown(false);
    };
    // Every entry of the table gets its layer (or a copy of an earlier entry's), hidden.
    for (const ControlBinding& b : controlTable_) {
        TideWalkScenePlayer* scene = b.scene == 0 ? commonScene_ : layoutScene_;
        if (scene == nullptr) continue;
        if (b.layer != nullptr) {
            b.control->Bind(scene->GetLayer(b.layer));
        } else {
            const TideWalkLayerHandle& source = controlTable_[b.source].control->Layer();
            if (!source.IsEmpty()) b.control->Bind(scene->InsertLayerCopy(source));
        }
        b.control->SetShown(false);
    }
    bind(commonScene_, notice_, "trick_notice");
    for (int b = 0; b < 5; ++b) mainButtons_[b].ShowMessage("label", kGroupButtons, static_cast<uint16_t>(b));
    okButton_.ShowMessage("label", kGroupButtons, kButtonOk);
    resetButton_.ShowMessage("label", kGroupButtons, kButtonGameReset);
    upArrow_.ShowMessage("label", kGroupButtons, kLineToEditor);

    mainSet_.SetShown(true);
    mainSet_.SetLayout(layout_);
    if (context_.mode >= 0) {
        const uint16_t name =
            static_cast<uint16_t>(context_.mode + (IsStartAvailable() ? 0 : kModeNameUnavailable));
        mainSet_.SetModeName(name);
        gameSet_.SetModeName(name);
        optionSet_.SetModeName(name);
    }
    // One to four players: the later players' balloons use the second art, whose plates begin
    // with player 2's colour.
    for (auto& balloon : balloons_) balloon.SetShift(false);
    if (layout_ == kLayout2P) balloons_[1].SetShift(true);
    if (layout_ == kLayout4P || layout_ == kLayout8P) {
        balloons_[2].SetShift(true);
        balloons_[3].SetShift(true);
    }
    commonOkMark_.SetShown(false);
    UpdatePlayerPanel();
    // Slot n's picture is texture n of the layout scene; the scene player owns it from here.
    for (int s = 0; s < kMaxSlots; ++s)
        if (characterTextures_[s] != nullptr && layoutScene_ != nullptr)
            layoutScene_->ReplaceTexture(s, characterTextures_[s].release(), true);
    cursor_ = 0;
}

void PreGameSettingTask::UpdatePlayerPanel() {
    playerInfo_.SetLayout(layout_);
    playerInfo_.SetShown(true);
    playerInfo_.SetTextDrawLayer(kPlayerNameDrawLayer);
    const int count = ShownSlots();
    const bool cpu = HasCpu();
    const int humans = HumanCount();
    const uint8_t local = Gumo::GetLocalPlayerSlot();
    int cpuNumber = 1;
    for (int s = 0; s < kMaxSlots; ++s) {
        const bool shown = s < count || (tournament_ && s < count + Gumo::GetGameSetting8P()->cpuCount);
        const uint8_t slot = static_cast<uint8_t>(s);
        playerInfo_.SetPanelVisible(slot, shown);
        panelLabels_[s].clear();
        if (!shown) {
            // The tournament's slots past its entrants are dimmed.
            if (tournament_) playerInfo_.PlayOnOff(slot, false);
            continue;
        }
        const Gumo::PlayerSettingRecord r = GetPlayerRecord(s);
        std::string label;
        if (s >= count) {
            // A computer entrant of the tournament: no level, no picture.
            playerInfo_.SetPlayerLabelCpu(slot, cpuNumber);
            label = "CPU " + std::to_string(cpuNumber++);
            playerInfo_.SetLevelVisible(slot, false);
            playerInfo_.SetCharacterHidden(slot, true);
            playerInfo_.PlayOnOff(slot, true);
        } else if (layout_ == kLayout1P || (s == local && cpu && humans <= 1)) {
            label = "YOU";
            playerInfo_.SetPlayerLabelMain(slot);
        } else if (!r.IsCpu()) {
            label = std::to_string(s + 1) + "P";
            playerInfo_.SetPlayerLabelOther(slot);
        } else {
            playerInfo_.SetPlayerLabelCpu(slot, cpuNumber);
            label = "CPU " + std::to_string(cpuNumber++);
        }
        panelLabels_[s] = label;
        playerInfo_.ShowCharacter(slot, Gumo::ClampCharacterId(r.character));
        ShowLevel(s, levels_[s]);
        playerInfo_.SetTeam(slot, tournament_ ? 0 : r.Team());
        const bool names = !tournament_ && s < 4 && ((!cpu && layout_ != kLayout1P) || (cpu && humans > 1));
        playerInfo_.SetUserNameVisible(slot, names);
        playerInfo_.SetTextVisible(slot, names);
        if (names) playerInfo_.SetUserName(slot, pregame_task::UserName(r));
    }
    if (layoutScene_ != nullptr) layoutScene_->UpdateAnimation();
}

void PreGameSettingTask::ShowLevel(int slot, int level) {
    playerInfo_.SetLevel(static_cast<uint8_t>(slot), static_cast<uint8_t>(pregame_task::HandicapMessage(level)));
}

// ---- per frame ----

void PreGameSettingTask::Update() {
    if (IsMenuInvitePending()) {
        if (BrightnessFadeToBlack(kBrightnessScreen, 16)) {
            leaveForInvite_ = true;
            Kill();
        }
        return;
    }
    if (IsOnline() && !StepOnlineBeforeWidgets()) return;
    UpdateWidgets();
    if (leaving_ && !finalBarrier_ && !StepFinalBarrier()) return;
    StepState();
    ToggleAutoPlayHotkeys();
    if (noticeFrames_ > 0 && --noticeFrames_ == 0) notice_.Out();
    if (IsOnline() && !(page_ == kPageWait && finalBarrier_)) SyncMembers();
    if (IsOnline() && state_ < kStateLeaving) SendLocalEntry();
    holdFrames_ = 0;
}

void PreGameSettingTask::UpdateWidgets() {
    for (const ControlBinding& b : controlTable_) b.control->Update();
    notice_.Update();
}

void PreGameSettingTask::StepState() {
    switch (state_) {
    case kStateLoad:
        LoadResources();
        SetState(kStateBuild);
        break;
    case kStateBuild:
        BuildLayout();
        waitFrames_ = 0;
        SetState(kStateEnter);
        break;
    case kStateEnter:
        RunPageStep(kStateEnter);
        SetState(kStateShow);
        break;
    case kStateShow:
        waitFrames_ = kPageFrames;
        if (page_ == kPageItemEditorReturn) {
            page_ = kPageMain;
            waitFrames_ = 0;
        } else {
            RunPageStep(kStateShow);
        }
        SetState(kStateFadeIn);
        break;
    case kStateFadeIn: {
        if (waitFrames_ > 0) --waitFrames_;
        if (GetScreenBrightness(kBrightnessScreen) >= -8 && GetScreenBrightness(kBrightnessScreen) <= 8)
            screenFaded_ = false;
        const bool normal = BrightnessFadeToNormal(kBrightnessScreen, 16);
        if (normal && waitFrames_ <= 0) {
            screenFaded_ = false;
            SetState(kStateInput);
        }
        break;
    }
    case kStateInput: RunPageStep(kStateInput); break;
    case kStateOut:
        if (--waitFrames_ <= 0) {
            waitFrames_ = kPageFrames;
            RunPageStep(kStateOut);
            SetState(kStateAfter);
        }
        break;
    case kStateAfter:
        if (--waitFrames_ <= 0) {
            waitFrames_ = 0;
            SetState(kStateEnter);
            AfterOut();
        }
        break;
    case kStateLeaving:
        if (!finalBarrier_) break;
        StopAllBgm(true);
        if (saveNeeded_ && !WriteOptionBlocks()) {
            log::Error("pre-game: the presentation options could not be saved");
            saveFailed_ = true;
            saveFailedFrames_ = kSaveFailedFrames;
            ShowNotice(kNoticeSaveFailed);
            SetState(kStateSaveFailed);
            break;
        }
        SetState(kStateFadeOut);
        break;
    case kStateSaveFailed:
        if (--saveFailedFrames_ <= 0 || input_->IsTriggered(0, kMaskDecide | kMaskStart)) {
            notice_.Out();
            SetState(kStateFadeOut);
        }
        break;
    case kStateFadeOut: {
        const float b = GetScreenBrightness(kBrightnessScreen);
        if (b < -8 || b > 8) screenFaded_ = true;
        if (BrightnessFadeToWhite(kBrightnessScreen, 16)) {
            screenFaded_ = true;
            FinishLeaving();
            SetState(kStateGone);
        }
        break;
    }
    default: break;
    }
}

void PreGameSettingTask::RunPageStep(int step) {
    switch (page_) {
    case kPageMain:
        if (step == kStateEnter) {
            EnterMainButtons();
            EnterMainItems();
        } else if (step == kStateShow) {
            ShowMainButtons();
            ShowMainItems();
        } else if (step == kStateInput) {
            UpdateMainPage();
        } else if (step == kStateOut) {
            LeaveMainPage();
            if (action_ == kActionItemEditor) waitFrames_ = 0;
        }
        break;
    case kPageMainReturn:
        if (step == kStateEnter) EnterMainButtons();
        else if (step == kStateShow) ShowMainButtons();
        break;
    case kPageItemEditor:
        if (step == kStateShow) {
            ShowItemEditor();
            waitFrames_ = 0;
        } else if (step == kStateInput) {
            UpdateItemEditor();
        } else if (step == kStateOut) {
            LeaveItemEditor();
            waitFrames_ = 0;
        }
        break;
    case kPageGameSetting:
        if (step == kStateEnter) EnterGameSettingPage();
        else if (step == kStateShow) for (auto& item : gameItems_) item.Play("in");
        else if (step == kStateInput) UpdateGameSettingPage();
        else if (step == kStateOut) LeaveGameSettingPage();
        break;
    case kPageHandicap:
        if (step == kStateEnter) EnterHandicapPage();
        else if (step == kStateShow) ShowHandicapPage();
        else if (step == kStateInput) UpdateHandicapPage();
        else if (step == kStateOut) LeaveHandicapPage();
        break;
    case kPageOption:
        if (step == kStateEnter) EnterOptionPage();
        else if (step == kStateShow) ShowOptionPage();
        else if (step == kStateInput) UpdateOptionPage();
        else if (step == kStateOut) LeaveOptionPage();
        break;
    case kPageWait:
        if (step == kStateEnter) {
            if (menuFrame_) menuFrame_->SetHintLayout(kHintHidden);
        } else if (step == kStateInput) {
            UpdateWaitPage();
        } else if (step == kStateOut) {
            LeaveWaitPage();
        }
        break;
    default: break;
    }
}

void PreGameSettingTask::AfterOut() {
    switch (page_) {
    case kPageMain:
        if (action_ == kActionStart) StartMatch(true);
        else if (action_ == kActionBack) GoBack();
        else page_ = action_;
        break;
    case kPageItemEditor: page_ = kPageItemEditorReturn; break;
    case kPageGameSetting:
    case kPageOption: page_ = kPageMain; break;
    case kPageHandicap: page_ = kPageMainReturn; break;
    case kPageWait:
        if (action_ == kActionStart) StartMatch(false);
        else page_ = kPageMainReturn;
        break;
    default: break;
    }
}

uint32_t PreGameSettingTask::ChooseNextScene() {
    const uint32_t scene = MatchSceneOf(*Gumo::GetGameSetting());
    if (scene == kSceneEndlessPractice) Gumo::SetPlayerCount(2);
    return scene;
}

bool PreGameSettingTask::IsStartAvailable() const { return HasSceneFactory(MatchSceneOf(*Gumo::GetGameSetting())); }

void PreGameSettingTask::RefuseStart() {
    PlaySe(kSeRefuse);
    ShowNotice(tournament_ ? kNoticeTournamentUnavailable : kNoticeModeUnavailable);
}

void PreGameSettingTask::StartMatch(bool fromMain) {
    nextScene_ = ChooseNextScene();
    if (fromMain) {
        leaving_ = true;
        ApplyStartAutoPlay();
    }
    if (!IsOnline()) finalBarrier_ = true;
    SetState(kStateLeaving);
}

void PreGameSettingTask::GoBack() {
    nextScene_ = kSceneCharacterSelect;
    leaving_ = true;
    if (Gumo::GetGameSetting()->gameType == Gumo::kGameEndless) Gumo::SetPlayerCount(1);
    if (!IsOnline()) finalBarrier_ = true;
    SetState(kStateLeaving);
}

void PreGameSettingTask::FinishLeaving() { SceneSwitcher::Request(nextScene_); }

void PreGameSettingTask::ShowNotice(uint16_t message) {
    notice_.ShowMessage("text", kGroupNotices, message);
    notice_.In();
    noticeFrames_ = kNoticeFrames;
}

std::string PreGameSettingTask::ShownText(LayerControl& control, const char* cast) const {
    MessageTextControl& text = control.Text(cast);
    const char16_t* message = text.IsMessage() && table_ != nullptr ? table_->GetMessage(text.Group(), text.Index()) : nullptr;
    std::u16string shown;
    for (const char16_t* p = message; p != nullptr && *p != 0 && *p != message::kCodeEnd; ++p) {
        if (!message::IsControlUnit(*p)) shown.push_back(*p);
        else if (message::ControlCodeOperands(*p) == 1 && p[1] != 0) ++p;  // a code's operand is no text
    }
    return Utf16ToUtf8(shown);
}

// ---- main page ----

bool PreGameSettingTask::IsEditorOpen() const {
    bool anyRange = false;
    for (int i = 0; i < kMainItemCount; ++i) anyRange |= GetRuleItem(context_.mode, i).max != 0;
    return context_.mode >= 0 && anyRange && (context_.mode != kModeOfficialChallenge || unlocked_);
}

bool PreGameSettingTask::IsButtonHidden(int b) const {
    const Gumo::GameSettingRecord& g = *Gumo::GetGameSetting();
    if (IsOnline() && !IsOwner()) return b == kButtonGameSetting || b == kButtonReset;
    if (g.gameType == Gumo::kGameEndless) return b == kButtonGameSetting || b == kButtonHandicap || b == kButtonReset;
    if (g.challengeKind < 0) return false;
    if (b == kButtonGameSetting) return true;
    return g.challengeKind == 0 && b != kButtonStartMatch;
}

void PreGameSettingTask::EnterMainButtons() {
    const char* placement = IsOnline() && !IsOwner()                              ? "pos_tokoton"
                            : Gumo::GetGameSetting()->gameType == Gumo::kGameEndless ? "pos_challenge"
                                                                                   : "pos_normal";
    for (auto& b : mainButtons_) {
        b.SetShown(true);
        b.Play(placement);
    }
}

void PreGameSettingTask::ShowMainButtons() {
    // The buttons stand where their placement motion (EnterMainButtons) put them.
    for (int b = 0; b < 5; ++b) {
        if (b == cursor_) mainButtons_[b].SetOn(true);
        else mainButtons_[b].SetOff(true);
        mainButtons_[b].SetShown(!IsButtonHidden(b));
        mainButtons_[b].PlayIn();
    }
    if (IsEditorOpen()) upArrow_.In();
    page_ = kPageMain;
}

void PreGameSettingTask::EnterMainItems() {
    LoadRuleValues(context_, values_);
    if (IsOnline() && IsOwner()) std::copy(values_, values_ + kRuleValueCount, receivedValues_);
    mainSet_.In();
    isChallengeSet_ = context_.mode >= kModeTimeChallenge;
    for (int i = 0; i < kMainItemCount; ++i) {
        LayerControlMainItem& item = MainItem(i);
        item.SetShown(true);
        item.PlaceAt(mainSet_.GetSetAnchor(static_cast<uint8_t>(i)));
        item.SetExists(IsItemPresent(context_, i));
        ShowItemValue(item, i);
        if (!IsItemPresent(context_, i) && !tournament_) item.SetShown(false);
    }
    if (context_.mode >= kModeTimeChallenge) StoreRuleValues(context_, values_);
    if (menuFrame_) menuFrame_->SetHintLayout(kHintHidden);
    playerInfo_.In();
}

void PreGameSettingTask::ShowMainItems() {
    if (IsButtonHidden(kButtonHandicap))
        for (int s = 0; s < kMaxSlots; ++s) playerInfo_.SetLevelVisible(static_cast<uint8_t>(s), false);
    for (int i = 0; i < kMainItemCount; ++i)
        if (MainItem(i).IsShown()) MainItem(i).Play("in");
}

void PreGameSettingTask::ShowItemValue(LayerControlMainItem& item, int v) {
    const int32_t kind = GetItemKind(context_, v);
    uint16_t group = kGroupItemNames, name = static_cast<uint16_t>(kind);
    if (context_.mode >= kModeTimeChallenge) {
        // The official challenge's only item has a name of its own.
        const bool official = context_.mode == kModeOfficialChallenge && kind == kChallengeTime;
        group = kGroupChallengeNames;
        name = static_cast<uint16_t>(official ? 3 : kind);
    }
    item.SetItem(kind, group, name);
    if (kind >= 0) item.SetValue(values_[v]);
}

void PreGameSettingTask::UpdateMainPage() {
    if (officialChallenge_ && !unlocked_) StepUnlock();
    const int8_t before = cursor_;
    const bool upShown = IsEditorOpen();
    const PointerStep pointer = ReadPointer();
    const uint32_t hit = pointer.code;
    const bool click = pointer.click;
    bool clickDecide = false;
    if (pointer.drives) {
        // The pointer path: a hover moves the cursor, a click decides; hidden buttons only spend it.
        static constexpr int8_t kCodeButtons[5] = {kButtonStartMatch, kButtonHandicap, kButtonGameSetting,
                                                   kButtonOptions, kButtonReset};
        if (hit >= 2 && hit <= 6 && !IsButtonHidden(kCodeButtons[hit - 2])) {
            cursor_ = kCodeButtons[hit - 2];
            clickDecide = click;
        } else if (hit >= 7 && hit <= 11 && click && IsItemPresent(context_, static_cast<int>(hit - 7)) &&
                   IsEditorOpen()) {
            OpenItemEditor(static_cast<int>(hit - 7));
            return;
        }
    } else if (input_->IsRepeated(0, kMaskLeft) || input_->IsRepeated(0, kMaskRight)) {
        // The buttons stand in a row under the rule panel: left and right move along it (with
        // wrap, over hidden ones).
        const int dir = input_->IsRepeated(0, kMaskLeft) ? -1 : 1;
        int c = cursor_;
        for (int n = 0; n < 5; ++n) {
            c = (c + dir + 5) % 5;
            if (!IsButtonHidden(c)) break;
        }
        cursor_ = static_cast<int8_t>(c);
    } else if (upShown && input_->IsRepeated(0, kMaskUp)) {
        // Up goes into the rule panel above at its lowest shown item, down round to its first.
        int item = kMainItemCount - 1;
        while (item > 0 && !IsItemPresent(context_, item)) --item;
        OpenItemEditor(item);
        return;
    } else if (upShown && input_->IsRepeated(0, kMaskDown)) {
        OpenItemEditor(0);
        return;
    }
    if (cursor_ != before) {
        mainButtons_[before].SetOff(true);
        mainButtons_[cursor_].SetOn(true);
        PlaySe(kSeMove);
    }
    const bool startAsked = input_->IsTriggered(0, kMaskStart) ||
                            ((input_->IsTriggered(0, kMaskDecide) || clickDecide) && cursor_ == kButtonStartMatch);
    if (startAsked && !IsStartAvailable()) {
        RefuseStart();
        return;
    }
    if (input_->IsTriggered(0, kMaskStart) || (IsOnline() && !IsOwner() && leaving_)) {
        mainButtons_[kButtonStartMatch].Press();
        PlaySe(kSeDecide);
        action_ = IsOnline() ? kActionWait : kActionStart;
        SetState(kStateOut);
        return;
    }
    if (input_->IsTriggered(0, kMaskDecide) || clickDecide) {
        mainButtons_[cursor_].Press();
        PlaySe(kSeDecide);
        switch (cursor_) {
        case kButtonStartMatch: action_ = IsOnline() ? kActionWait : kActionStart; break;
        case kButtonHandicap: action_ = kActionHandicap; break;
        case kButtonGameSetting: action_ = kActionGameSetting; break;
        case kButtonOptions: action_ = kActionOption; break;
        case kButtonReset: {
            ResetRuleValues(context_, true, false, values_);
            PublishValues();
            for (int i = 0; i < kMainItemCount; ++i)
                if (IsItemPresent(context_, i)) ShowItemValue(MainItem(i), i);
            return;
        }
        default: return;
        }
        SetState(kStateOut);
        return;
    }
    if (input_->IsTriggered(0, kMaskBack) && backAllowed_) {
        PlaySe(kSeBack);
        action_ = kActionBack;
        SetState(kStateOut);
    }
}

void PreGameSettingTask::LeaveMainPage() {
    if (action_ == kActionItemEditor) {
        upArrow_.Press();
        return;
    }
    if (action_ == kActionGameSetting || action_ == kActionOption || action_ == kActionStart) {
        for (auto& b : mainButtons_) b.Out();
        mainSet_.Out();
            for (int i = 0; i < kMainItemCount; ++i) MainItem(i).Out();
        upArrow_.Out();
        playerInfo_.Out();
    }
}

// ---- pointer ----

uint32_t PreGameSettingTask::HitTestPointer(float x, float y) const {
    uint32_t code = 0;
    switch (page_) {
    case kPageMain:
    case kPageItemEditor: {
        const LayerControl& arrow = isChallengeSet_ ? challengeArrow_ : mainArrow_;
        if (arrow.Hit("tab_arrow_right_shadow0", x, y, false)) code = 13;
        else if (arrow.Hit("tab_arrow_left_shadow0", x, y, false)) code = 12;
        for (int i = 0; i < kMainItemCount; ++i) {
            const LayerControl& item = isChallengeSet_ ? static_cast<const LayerControl&>(challengeItems_[i]) : mainItems_[i];
            if (code < 12 && item.IsShown() && item.Hit("set_bg", x, y, true)) code = 7 + i;
        }
        static constexpr uint32_t kButtonCodes[5] = {2, 3, 4, 6, 5};
        for (int b = 0; b < 5; ++b)
            if (mainButtons_[b].Hit(kButtonHitCasts[b], x, y, false)) return kButtonCodes[b];
        return code;
    }
    case kPageGameSetting:
        if (gameArrow_.Hit("tab_arrow_right_shadow0", x, y, false)) return 10;
        if (gameArrow_.Hit("tab_arrow_left_shadow0", x, y, false)) return 9;
        if (okButton_.Hit("set_on_bg", x, y, true)) code = 8;
        else if (resetButton_.Hit("set_on_bg", x, y, true)) code = 7;
        for (int i = 0; i < 5; ++i)
            if (gameItems_[i].Hit("set_bg", x, y, true)) code = 2 + i;
        return code;
    case kPageHandicap:
        for (int p = 0; p < ShownSlots(); ++p) {
            if (Balloon(p).Hit("lv_mg", x, y, true)) code = 2 + p;
            if (HandiArrow(p).Hit("arrow_up_shadow", x, y, false)) code = 10 + 2 * p;
            if (HandiArrow(p).Hit("arrow_down_shadow", x, y, false)) code = 11 + 2 * p;
        }
        return code;
    case kPageOption:
        if (gameArrow_.Hit("tab_arrow_right_shadow0", x, y, false)) return 9;
        if (gameArrow_.Hit("tab_arrow_left_shadow0", x, y, false)) return 8;
        if (okButton_.Hit("set_on_bg", x, y, true)) code = 7;
        for (int i = 0; i < 4; ++i)
            if (optionItems_[i].Hit("set_bg", x, y, true)) code = 2 + i;
        return code;
    default: return 0;
    }
}

PreGameSettingTask::PointerStep PreGameSettingTask::ReadPointer() {
    PointerStep p;
    const int x = input_->GetPointerX(), y = input_->GetPointerY();
    p.code = HitTestPointer(static_cast<float>(x), static_cast<float>(y));
    // Every click is taken, so that one on nothing of the page does not decide as the input
    // layer's decide press; it counts only over something the page hits.
    const bool click = input_->TakeMouseClick(true);
    p.click = click && p.code != 0;
    // The pointer hovers only on a frame it moved (not when the screen opens under it, nor while
    // it rests after a key press); a click counts wherever it rests.
    const bool moved = pointerSeen_ && (x != pointerX_ || y != pointerY_);
    pointerSeen_ = true;
    pointerX_ = x;
    pointerY_ = y;
    p.drives = (input_->IsMouseInUse() && moved) || p.click;
    return p;
}

// ---- item editor ----

void PreGameSettingTask::OpenItemEditor(int item) {
    PlaySe(kSeMove);
    action_ = kActionItemEditor;
    itemCursor_ = static_cast<int8_t>(item);
    SetState(kStateOut);
}

void PreGameSettingTask::ShowItemEditor() {
    mainButtons_[cursor_].SetOff(true);
    MainItem(itemCursor_).SetHighlight(true);
    MainArrow().PlaceAt(MainItem(itemCursor_).Cast("root"));
    MainArrow().In();
    if (!officialChallenge_) {
        helpLine_.SetRuleText(context_.mode, itemCursor_);
        helpLine_.In();
    }
}

void PreGameSettingTask::MoveEditorCursor(int item) {
    if (itemCursor_ < kMainItemCount) MainItem(itemCursor_).SetHighlight(false);
    itemCursor_ = static_cast<int8_t>(item);
    if (item != kItemLeft) {
        MainItem(item).SetHighlight(true);
        MainArrow().PlaceAt(MainItem(item).Cast("root"));
        helpLine_.SetRuleText(context_.mode, static_cast<int8_t>(item));
    } else {
        helpLine_.Out();
    }
    PlaySe(kSeMove);
}

void PreGameSettingTask::StepValue(int v, bool up, LayerControlArrow& arrow) {
    values_[v] = StepRuleValue(GetRuleItem(context_.mode, v), values_[v], up);
    if (up) arrow.PressRight();
    else arrow.PressLeft();
    PlaySe(kSeMove);
}

void PreGameSettingTask::UpdateItemEditor() {
    const PointerStep pointer = ReadPointer();
    if (pointer.drives) {
        static constexpr int8_t kCodeButtons[5] = {kButtonStartMatch, kButtonHandicap, kButtonGameSetting,
                                                   kButtonOptions, kButtonReset};
        const uint32_t code = pointer.code;
        if (code >= 2 && code <= 6) {
            // Onto a main button, as on the main page: the editor closes (storing) with the
            // cursor there.
            mainButtons_[cursor_].SetOff(true);
            cursor_ = kCodeButtons[code - 2];
            MoveEditorCursor(kItemLeft);
        } else if (code >= 7 && code <= 11 && IsItemPresent(context_, static_cast<int>(code - 7)) &&
                   static_cast<int>(code - 7) != itemCursor_) {
            MoveEditorCursor(static_cast<int>(code - 7));
        } else if ((code == 12 || code == 13) && pointer.click && itemCursor_ < kMainItemCount) {
            StepValue(itemCursor_, code == 13, MainArrow());
            ShowItemValue(MainItem(itemCursor_), itemCursor_);
        }
    } else if (input_->IsRepeated(0, kMaskUp)) {
        int c = itemCursor_;
        do {
            c = c == 0 ? kItemLeft : c - 1;
        } while (c != kItemLeft && !IsItemPresent(context_, c));
        MoveEditorCursor(c);
    } else if (input_->IsRepeated(0, kMaskDown)) {
        int c = itemCursor_;
        do {
            c = c == kMainItemCount - 1 ? kItemLeft : c + 1;
        } while (c != kItemLeft && !IsItemPresent(context_, c));
        MoveEditorCursor(c);
    } else if (itemCursor_ < kMainItemCount &&
               (input_->IsRepeated(0, kMaskLeft) || input_->IsRepeated(0, kMaskRight))) {
        StepValue(itemCursor_, input_->IsRepeated(0, kMaskRight), MainArrow());
        ShowItemValue(MainItem(itemCursor_), itemCursor_);
    }
    const bool start = input_->IsTriggered(0, kMaskStart);
    const bool back = input_->IsTriggered(0, kMaskBack) || (IsOnline() && leaving_);
    if (start || back || itemCursor_ == kItemLeft) {
        if (start) PlaySe(kSeDecide);
        else if (back) PlaySe(kSeBack);
        StoreRuleValues(context_, values_);
        PublishValues();
        SetState(kStateOut);
    }
}

void PreGameSettingTask::LeaveItemEditor() {
    if (itemCursor_ < kMainItemCount) MainItem(itemCursor_).SetHighlight(false);
    MainArrow().Out();
    mainButtons_[cursor_].SetOn(true);
    upArrow_.In();
    helpLine_.Out();
}

// ---- game-setting page: cursor 0-4 items (values 5-9), 5 reset, 6 OK ----

void PreGameSettingTask::EnterGameSettingPage() {
    LoadRuleValues(context_, values_);
    cursor_ = 6;
    gameSet_.In();
    gameSet_.SetDescription(context_.mode, kLineConfirm);
    for (int i = 0; i < 5; ++i) {
        LayerControlGameItem& item = gameItems_[i];
        // A game item the rule does not have stands greyed out in its row.
        item.SetShown(true);
        float pos[2];
        gameSet2_.GetSetPosition(static_cast<uint8_t>(i), pos);
        item.SetCastPosition("root", pos);
        item.SetExists(IsItemPresent(context_, 5 + i));
        ShowItemValue(item, 5 + i);
    }
    float pos[2];
    gameSet2_.GetButtonPosition(pos);
    okButton_.SetCastPosition("root", pos);
    gameSet2_.GetResetButtonPosition(pos);
    resetButton_.SetCastPosition("root", pos);
    okButton_.SetOn(true);
    okButton_.In();
    resetButton_.SetOff(true);
    resetButton_.In();
    gameArrow_.SetShown(false);
    if (menuFrame_) menuFrame_->SetHintLayout(kHintHidden);
}

void PreGameSettingTask::MoveGameCursor(int to) {
    const int from = cursor_;
    if (from < 5) gameItems_[from].SetHighlight(false);
    else (from == 5 ? resetButton_ : okButton_).SetOff(true);
    cursor_ = static_cast<int8_t>(to);
    if (to < 5) {
        gameItems_[to].SetHighlight(true);
        if (from >= 5) gameArrow_.In();
        gameArrow_.PlaceAt(gameItems_[to].Cast("root"));
        gameSet_.SetDescription(context_.mode, static_cast<int8_t>(5 + to));
    } else {
        (to == 5 ? resetButton_ : okButton_).SetOn(true);
        if (from < 5) gameArrow_.Out();
        gameSet_.SetDescription(context_.mode, static_cast<int8_t>(to == 6 ? kLineConfirm : kLineReset));
    }
    PlaySe(kSeMove);
}

void PreGameSettingTask::UpdateGameSettingPage() {
    auto present = [this](int c) { return c >= 5 || IsItemPresent(context_, 5 + c); };
    const PointerStep pointer = ReadPointer();
    bool clickDecide = false;
    if (pointer.drives) {
        const uint32_t code = pointer.code;
        if (code >= 2 && code <= 6 && present(static_cast<int>(code - 2)) && static_cast<int>(code - 2) != cursor_) {
            MoveGameCursor(static_cast<int>(code - 2));
        } else if (code == 7 || code == 8) {
            if (cursor_ != static_cast<int>(code - 2)) MoveGameCursor(static_cast<int>(code - 2));
            clickDecide = pointer.click;
        } else if ((code == 9 || code == 10) && pointer.click && cursor_ < 5) {
            StepValue(5 + cursor_, code == 10, gameArrow_);
            ShowItemValue(gameItems_[cursor_], 5 + cursor_);
        }
    } else if (input_->IsRepeated(0, kMaskUp)) {
        int c = cursor_;
        if (c >= 5) c = 4;
        else c = c == 0 ? 6 : c - 1;
        while (!present(c)) c = c == 0 ? 6 : c - 1;
        if (c != cursor_) MoveGameCursor(c);
    } else if (input_->IsRepeated(0, kMaskDown)) {
        int c = cursor_;
        if (c >= 5) c = 0;
        else c = c == 4 ? 6 : c + 1;
        while (!present(c)) c = c == 4 ? 6 : c + 1;
        if (c != cursor_) MoveGameCursor(c);
    } else if (cursor_ >= 5 && (input_->IsRepeated(0, kMaskLeft) || input_->IsRepeated(0, kMaskRight))) {
        MoveGameCursor(cursor_ == 5 ? 6 : 5);
    } else if (cursor_ < 5 && (input_->IsRepeated(0, kMaskLeft) || input_->IsRepeated(0, kMaskRight))) {
        StepValue(5 + cursor_, input_->IsRepeated(0, kMaskRight), gameArrow_);
        ShowItemValue(gameItems_[cursor_], 5 + cursor_);
    }
    const bool decide = input_->IsTriggered(0, kMaskDecide) || clickDecide;
    if (decide && cursor_ == 5) {
        resetButton_.Press();
        ResetRuleValues(context_, false, true, values_);
        PublishValues();
        for (int i = 0; i < 5; ++i)
            if (IsItemPresent(context_, 5 + i)) ShowItemValue(gameItems_[i], 5 + i);
        PlaySe(kSeMove);
        return;
    }
    if (input_->IsTriggered(0, kMaskStart) || (decide && cursor_ == 6)) {
        okButton_.Press();
        StoreRuleValues(context_, values_);
        PublishValues();
        SetState(kStateOut);
        PlaySe(kSeDecide);
        return;
    }
    if (input_->IsTriggered(0, kMaskBack) || (IsOnline() && leaving_)) {
        SetState(kStateOut);
        PlaySe(kSeBack);
    }
}

void PreGameSettingTask::LeaveGameSettingPage() {
    gameSet_.Out();
    for (auto& item : gameItems_) item.Out();
    okButton_.Out();
    resetButton_.Out();
    gameArrow_.Out();
    cursor_ = kButtonGameSetting;
}

// ---- hidden controls ----

void PreGameSettingTask::StepUnlock() {
    if (--unlockWindow_ < 0) padStep_ = 0;
    if (input_->IsHeld(0, kMaskL | kMaskR) && padStep_ < 24 && input_->IsTriggered(0, kUnlockPad[padStep_])) {
        ++padStep_;
        unlockWindow_ = kUnlockWindowFrames;
    }
    // The key sequence counts while F9 is held; the window does not reset it.
    if (input_->IsKeyHeld(kUnlockHeldKey) && keyStep_ < 8 && input_->IsKeyTriggered(kUnlockKeys[keyStep_])) {
        ++keyStep_;
        unlockWindow_ = kUnlockWindowFrames;
    }
    if (padStep_ >= 24 || keyStep_ >= 8) {
        unlocked_ = true;
        padStep_ = keyStep_ = 0;
        unlockWindow_ = 0;
        gumo::ShowNotice(kSharedNoticeUnlocked);
        upArrow_.In();
    }
}

void PreGameSettingTask::SetPlayerAutoPlay(int slot, bool on, bool strongest) {
    Gumo::PlayerSettingRecord r = GetPlayerRecord(slot);
    const bool cpu = r.IsCpu();
    const bool autoPlayer = cpu && (r.layout & kAutoPlayMark) != 0;
    if (cpu && !autoPlayer) return;
    if (on) {
        r.layout = static_cast<uint8_t>(r.layout | kAutoPlayMark);
        r.flags = static_cast<uint16_t>((r.flags & ~Gumo::kFlagCpuMask) | ((slot + 1) << Gumo::kFlagCpuShift));
        const int strength = strongest ? 9 : (Gumo::GetCharacterCpuParam(Gumo::ClampCharacterId(r.character)) >> 3) & 15;
        r.strength = static_cast<uint16_t>((r.strength & ~kStrengthMask) | ((strength << kStrengthShift) & kStrengthMask));
    } else {
        r.layout = static_cast<uint8_t>(r.layout & ~kAutoPlayMark);
        r.flags = static_cast<uint16_t>(r.flags & ~Gumo::kFlagCpuMask);
    }
    SetPlayerRecord(slot, r);
}

// The hidden auto-play controls work in local play of the solo, versus, demo and lesson types
// only (not in the endless mode, the five-to-eight-player set-up or a challenge).
static bool PreGameAutoPlayAllowed() {
    const Gumo::GameSettingRecord& g = *Gumo::GetGameSetting();
    return g.playKind == Gumo::kPlayLocal && g.gameType != Gumo::kGameEndless &&
           g.gameType != Gumo::kGameEightPlayers && g.gameType != Gumo::kGameChallenge;
}

void PreGameSettingTask::ToggleAutoPlayHotkeys() {
    if (!PreGameAutoPlayAllowed() || cursor_ != 0 || state_ >= kStateLeaving) return;
    const bool f3 = input_->IsKeyTriggered(kKeyF3);
    const bool f4 = input_->IsKeyTriggered(kKeyF4);
    if (!f3 && !f4) return;
    const bool strongest = f4;
    bool on = true;
    for (int s = 0; s < ShownSlots(); ++s) {
        const Gumo::PlayerSettingRecord r = GetPlayerRecord(s);
        if (!r.IsCpu()) break;
        if ((r.layout & kAutoPlayMark) != 0) {
            const bool wasStrongest = ((r.strength & kStrengthMask) >> kStrengthShift) == 9;
            on = strongest != wasStrongest;
            break;
        }
    }
    for (int s = 0; s < ShownSlots(); ++s) SetPlayerAutoPlay(s, on, strongest);
    PlaySe(kSeHidden);
    gumo::ShowNotice(strongest ? (on ? kSharedNoticeStrongestOn : kSharedNoticeStrongestOff)
                               : (on ? kSharedNoticeAutoOn : kSharedNoticeAutoOff));
    UpdatePlayerPanel();
}

void PreGameSettingTask::ApplyStartAutoPlay() {
    if (!PreGameAutoPlayAllowed() || cursor_ != 0) return;
    bool on = false, strongest = false, any = false;
    for (int s = 0; s < ShownSlots(); ++s) {
        if (GetPlayerRecord(s).IsCpu()) continue;
        if (input_->IsHeld(s, kMaskL)) {
            on = true;
            strongest = input_->IsHeld(s, kMaskR);
        }
        if (on) {
            SetPlayerAutoPlay(s, true, strongest);
            any = true;
        }
    }
    if (any) {
        PlaySe(kSeHidden);
        gumo::ShowNotice(strongest ? kSharedNoticeStrongestPlay : kSharedNoticeAutoPlay);
    }
}

// ---- handicaps ----

LayerControlHandiBalloon& PreGameSettingTask::Balloon(int slot) {
    return layout_ == kLayout8P ? balloons8_[slot & 7] : balloons_[slot & 3];
}

LayerControlHandiArrow& PreGameSettingTask::HandiArrow(int slot) {
    if (layout_ == kLayout8P) return handiArrows8_[slot & 7];
    return handiArrows_[slot & 3];
}

void PreGameSettingTask::EnterHandicapPage() {
    cursor_ = 0;
    handiSet_.SetShown(true);
    handiSet_.SetLayout(layout_);
    for (int s = 0; s < ShownSlots(); ++s) {
        Balloon(s).SetShown(true);
        Balloon(s).SetHandBackground(static_cast<uint32_t>(s));
        HandiArrow(s).SetShown(true);
        HandiArrow(s).PlayPlayerStyle(static_cast<uint8_t>(s));
    }
    playerInfo_.Play("in_hande");
    mainSet_.PlayHandicapIn();
    for (int i = 0; i < kMainItemCount; ++i) MainItem(i).Play("in_hande");
    for (auto& b : mainButtons_) b.Out();
    upArrow_.Out();
    decidedMask_ = 0;
}

void PreGameSettingTask::ShowHandicapPage() {
    handiSet_.Play("in");
    for (int s = 0; s < ShownSlots(); ++s) {
        float pos[2];
        handiSet_.GetHandPosition(static_cast<uint8_t>(s), pos);
        Balloon(s).SetBalloonPosition(pos);
        HandiArrow(s).SetArrowPosition(pos);
        Balloon(s).SetLevel(static_cast<uint8_t>(pregame_task::HandicapMessage(levels_[s])));
        bool active = !GetPlayerRecord(s).IsCpu() && (!tournament_ || s == 0);
        if (IsOnlineRoom()) active = s == Gumo::GetLocalPlayerSlot();
        if (active) {
            Balloon(s).In();
            HandiArrow(s).In();
        } else {
            Balloon(s).SetShown(false);
            HandiArrow(s).SetShown(false);
        }
    }
}

void PreGameSettingTask::StepHandicap(int slot, uint32_t bits) {
    if ((bits & (kMaskUp | kMaskDown)) == 0) return;
    const bool challenge = Gumo::GetGameSetting()->gameType == Gumo::kGameChallenge;
    int level = levels_[slot];
    const int dir = (bits & kMaskUp) != 0 ? -1 : 1;
    if (dir < 0) HandiArrow(slot).PressUp();
    else HandiArrow(slot).PressDown();
    level += dir;
    if (challenge && (level == 1 || level == 3)) level += dir;
    if (level < 0) level = 4;
    if (level > 4) level = 0;
    levels_[slot] = level;
    Balloon(slot).SetLevel(static_cast<uint8_t>(level));
    ShowLevel(slot, level);
    PlaySe(kSeMove);
}

void PreGameSettingTask::DecideHandicap(int slot) {
    PlaySe(kSeDecide);
    decidedMask_ = static_cast<uint8_t>(decidedMask_ | (1u << slot));
    Balloon(slot).Out();
    HandiArrow(slot).Out();
    ShowLevel(slot, levels_[slot]);
    ShowOkMark(slot);
}

void PreGameSettingTask::ShowOkMark(int slot) {
    float pos[2] = {0, 0};
    playerInfo_.GetMarkOkPosition(static_cast<uint8_t>(slot), pos);
    okMarks_[slot & 7].SetMarkPosition(pos);
    okMarks_[slot & 7].In();
}

void PreGameSettingTask::SetHandicapFocus(int slot, bool on) {
    if (on) {
        Balloon(slot).In();
        HandiArrow(slot).In();
        Balloon(slot).SetLevel(static_cast<uint8_t>(pregame_task::HandicapMessage(levels_[slot])));
    } else {
        Balloon(slot).Out();
        HandiArrow(slot).Out();
    }
}

void PreGameSettingTask::UpdateHandicapPage() {
    const bool cpu = HasCpu();
    const int humans = HumanCount();
    if (IsOnlineRoom()) UpdateHandicapOnline();
    else if (((cpu && humans > 1) || !cpu) && layout_ != kLayout1P && !tournament_) UpdateHandicapTogether();
    else UpdateHandicapInTurn();
    if (state_ != kStateInput) return;
    const int slots = ShownSlots();
    const uint8_t all = static_cast<uint8_t>((1u << slots) - 1);
    if ((decidedMask_ & all) != all) return;
    for (int s = 0; s < slots; ++s) {
        Gumo::PlayerSettingRecord r = GetPlayerRecord(s);
        r.flags = static_cast<uint16_t>((r.flags & ~Gumo::kFlagHandicapMask) | (levels_[s] & Gumo::kFlagHandicapMask));
        SetPlayerRecord(s, r);
    }
    waitFrames_ = IsOnlineRoom() ? 0 : kHandicapLeaveFrames;
    SetState(kStateOut);
}

bool PreGameSettingTask::ReadHandicapPointer(int slot, uint32_t* bits) {
    const PointerStep p = ReadPointer();
    if (!p.drives) return false;
    if (p.click && p.code == static_cast<uint32_t>(2 + slot)) *bits |= kMaskDecide;
    if (p.click && p.code == static_cast<uint32_t>(10 + 2 * slot)) *bits |= kMaskUp;
    if (p.click && p.code == static_cast<uint32_t>(11 + 2 * slot)) *bits |= kMaskDown;
    return true;
}

// Each human on his own pad; a CPU slot is edited by pad 0 while the cursor rests on it. With
// several humans and a CPU, deciding the cursor's slot moves the cursor to the next CPU slot.
void PreGameSettingTask::UpdateHandicapTogether() {
    const int slots = ShownSlots();
    const bool several = HasCpu() && HumanCount() > 1;
    for (int p = 0; p < slots; ++p) {
        const bool cpu = GetPlayerRecord(p).IsCpu();
        if (cpu && p != cursor_) continue;
        const int pad = cpu ? 0 : p;
        uint32_t bits = 0;
        bool decide;
        if (!ReadHandicapPointer(p, &bits) || bits == 0) {
            bits = input_->GetRepeated(pad) & (kMaskUp | kMaskDown);
            decide = input_->IsTriggered(pad, kMaskDecide) || input_->IsTriggered(pad, kMaskStart);
        } else {
            decide = (bits & kMaskDecide) != 0;
        }
        const bool open = (decidedMask_ & (1u << p)) == 0;
        if (open) StepHandicap(p, bits);
        if (!decide) continue;
        if (open) DecideHandicap(p);
        if (several && p == cursor_) {
            int c = cursor_;
            for (int n = 0; n < slots; ++n)
                if (++c >= slots || GetPlayerRecord(c).IsCpu()) break;
            if (c < slots) {
                cursor_ = static_cast<int8_t>(c);
                SetHandicapFocus(c, true);
            } else {
                cursor_ = static_cast<int8_t>(slots - 1);
            }
            break;
        }
    }
}

// Pad 0 goes through the slots in turn.
void PreGameSettingTask::UpdateHandicapInTurn() {
    const int slots = ShownSlots();
    uint32_t bits = 0;
    bool decide, all = false, cancel;
    if (ReadHandicapPointer(cursor_, &bits)) {
        decide = (bits & kMaskDecide) != 0;
        cancel = false;
    } else {
        bits = input_->GetRepeated(0);
        decide = input_->IsTriggered(0, kMaskDecide);
        cancel = input_->IsTriggered(0, kMaskBack);
        all = input_->IsTriggered(0, kMaskStart);
    }
    StepHandicap(cursor_, bits & (kMaskUp | kMaskDown));
    if (decide) {
        DecideHandicap(cursor_);
        if (cursor_ + 1 < slots) {
            ++cursor_;
            SetHandicapFocus(cursor_, true);
        }
    } else if (all) {
        for (int s = cursor_; s < slots; ++s) DecideHandicap(s);
    } else if (cancel) {
        if (cursor_ == 0) {
            PlaySe(kSeBack);
            SetState(kStateOut);
            return;
        }
        SetHandicapFocus(cursor_, false);
        --cursor_;
        decidedMask_ = static_cast<uint8_t>(decidedMask_ & ~(1u << cursor_));
        PlaySe(kSeBack);
        SetHandicapFocus(cursor_, true);
        okMarks_[cursor_].Out();
    }
}

// Online room: every machine sets its own slot's level; the others' arrive in their entries.
// Deciding (or back) leaves the page, so it never waits on the other machines.
void PreGameSettingTask::UpdateHandicapOnline() {
    const int local = Gumo::GetLocalPlayerSlot() & 7;
    StepHandicap(local, input_->GetRepeated(0) & (kMaskUp | kMaskDown));
    if (input_->IsTriggered(0, kMaskDecide | kMaskStart)) {
        DecideHandicap(local);
        Gumo::PlayerSettingRecord r = GetPlayerRecord(local);
        r.flags = static_cast<uint16_t>((r.flags & ~Gumo::kFlagHandicapMask) | levels_[local]);
        SetPlayerRecord(local, r);
        SetState(kStateOut);
    } else if (input_->IsTriggered(0, kMaskBack) || leaving_) {
        PlaySe(kSeBack);
        SetState(kStateOut);
    }
}

void PreGameSettingTask::LeaveHandicapPage() {
    handiSet_.Out();
    for (int s = 0; s < ShownSlots(); ++s) {
        Balloon(s).Out();
        HandiArrow(s).Out();
        if (!IsOnlineRoom()) okMarks_[s].Out();
        levels_[s] = GetPlayerRecord(s).HandicapLevel();
        ShowLevel(s, levels_[s]);
    }
    playerInfo_.Play("out_hande");
    mainSet_.PlayHandicapOut();
    for (int i = 0; i < kMainItemCount; ++i) MainItem(i).Play("out_hande");
    cursor_ = kButtonHandicap;
}

// ---- presentation options ----

void PreGameSettingTask::BuildStyleLists() {
    Gumo::DecorationItemList catalogue = Gumo::BuildDecorationItemList();
    backgrounds_ = std::move(catalogue.backgrounds);
    skins_ = std::move(catalogue.skins);
    bgms_ = std::move(catalogue.music);
    // Then the add-ons found in the add-on folder, in number order.
    int added[3] = {};
    for (int n = 0; n < file::kAddOnSlots; ++n) {
        const uint32_t background = kFirstAddOnBackground + static_cast<uint32_t>(n);
        if (IsAddOnBackgroundPresent(background)) {
            backgrounds_.push_back(static_cast<int32_t>(background));
            ++added[0];
        }
        const int skin = Gumo::Skin::kFirstAddOnSkin + n;
        if (skin <= Gumo::Skin::kLastAddOnSkin && Gumo::Skin::IsAddOnSkinPresent(skin)) {
            skins_.push_back(skin);
            ++added[1];
        }
        const uint32_t cue = sound::kFirstAddOnBgm + static_cast<uint32_t>(n);
        if (!sound::AddOnBgmFile(cue).empty()) {
            bgms_.push_back(static_cast<int32_t>(cue));
            ++added[2];
        }
    }
    if (added[0] + added[1] + added[2] > 0)
        log::Info("pre-game: add-ons found: %d backgrounds, %d skins, %d music", added[0], added[1], added[2]);
}

void PreGameSettingTask::StartStyleAtLoad() {
    Gumo::StyleOptionRecord* record = officialChallenge_ ? nullptr : Gumo::GetCurrentStyleOptionRecord();
    int32_t bg = -1;
    const bool bgRandom = record != nullptr && (record->randomFlags & kRandomBackground) != 0;
    if (tournament_ || officialChallenge_) bg = 0;
    else if (record != nullptr) bg = bgRandom ? PickRandomBackground(backgrounds_) : record->background;
    if (bg < 0 || FindIn(backgrounds_, bg) < 0) bg = 0;
    background_ = new PreGameSettingBg(this, static_cast<uint32_t>(bg), curtainScene_);
    if (record != nullptr) {
        if (bgRandom) record->randomBackground = static_cast<int16_t>(bg);
        else record->background = static_cast<int16_t>(bg);
    }
    LoadSeBanksForSet(kSeSetPreGame);

    int32_t cue = -1;
    bool on = true;
    const bool bgmRandom = record != nullptr && (record->randomFlags & kRandomBgm) != 0;
    if (record != nullptr) {
        if (bgmRandom) {
            cue = PickRandomBgm(bgms_);
        } else {
            cue = record->music;
        }
        on = record->musicOn == 1;
    }
    if (FindIn(bgms_, cue) < 1) cue = -1;
    if (on && cue < 0) cue = kDefaultBgm;
    if (tournament_) cue = kTournamentBgm;
    else if (officialChallenge_) cue = kDefaultBgm;
    if (cue >= 0 && (on || tournament_ || officialChallenge_)) {
        if (GetBgmSlotCue(0) != static_cast<uint32_t>(cue) || !IsBgmPlaying(0)) {
            // A new cue loads in the user's voice language (its sung parts).
            if (GetBgmSlotCue(0) != static_cast<uint32_t>(cue)) UpdateVoiceLanguage();
            LoadBgm(0, static_cast<uint32_t>(cue), false);
            StartBgm(0);
        }
    }
    if (record != nullptr) {
        if (bgmRandom) record->randomMusic = cue;
        else if (on) record->music = cue;
        if ((record->randomFlags & kRandomSkin) != 0 && !skins_.empty())
            record->randomSkin = static_cast<int16_t>(skins_[SysRand(static_cast<uint16_t>(skins_.size()))]);
        else if (record->skin < 0)
            record->skin = 0;
    }
}

void PreGameSettingTask::LoadStyleValues() {
    const Gumo::StyleOptionRecord* r = officialChallenge_ ? nullptr : Gumo::GetCurrentStyleOptionRecord();
    if (r == nullptr) return;
    if (tournament_) optionValues_[kOptionBackground] = 0;
    else if ((r->randomFlags & kRandomBackground) != 0) {
        optionValues_[kOptionBackground] = -1;
        backgroundPick_ = r->randomBackground;
    } else {
        optionValues_[kOptionBackground] = std::max(0, FindIn(backgrounds_, r->background));
    }
    if ((r->randomFlags & kRandomSkin) != 0) {
        optionValues_[kOptionSkin] = -1;
        skinPick_ = r->randomSkin;
    } else {
        optionValues_[kOptionSkin] = std::max(0, FindIn(skins_, r->skin));
    }
    if ((r->randomFlags & kRandomBgm) != 0) {
        optionValues_[kOptionBgm] = -1;
        bgmPick_ = r->randomMusic;
    } else if (r->musicOn == 0) {
        optionValues_[kOptionBgm] = 0;
    } else {
        const int i = FindIn(bgms_, r->music);
        optionValues_[kOptionBgm] = i < 0 ? static_cast<int32_t>(kDefaultBgm) : i;
    }
    optionValues_[kOptionSound] = r->soundOn != 0 ? 1 : 0;
}

void PreGameSettingTask::StoreStyleValues() {
    Gumo::StyleOptionRecord* r = officialChallenge_ ? nullptr : Gumo::GetCurrentStyleOptionRecord();
    if (r == nullptr) return;
    auto at = [](const std::vector<int32_t>& list, int32_t i) { return i >= 0 && i < static_cast<int32_t>(list.size()) ? list[i] : -1; };
    const int32_t bg = optionValues_[kOptionBackground];
    if (bg >= 0) {
        r->randomFlags = static_cast<uint8_t>(r->randomFlags & ~kRandomBackground);
        r->background = static_cast<int16_t>(at(backgrounds_, bg));
        r->randomBackground = -1;
    } else if ((r->randomFlags & kRandomBackground) == 0) {
        r->background = -1;
        r->randomFlags = static_cast<uint8_t>(r->randomFlags | kRandomBackground);
        r->randomBackground = static_cast<int16_t>(backgroundPick_);
    }
    const int32_t skin = optionValues_[kOptionSkin];
    if (skin < 0) {
        r->randomFlags = static_cast<uint8_t>(r->randomFlags | kRandomSkin);
        r->skin = -1;
        r->randomSkin = static_cast<int16_t>(skinPick_);
    } else {
        r->randomFlags = static_cast<uint8_t>(r->randomFlags & ~kRandomSkin);
        r->skin = static_cast<int16_t>(at(skins_, skin));
        r->randomSkin = -1;
    }
    const int32_t bgm = optionValues_[kOptionBgm];
    if (bgm < 0) {
        r->randomFlags = static_cast<uint8_t>(r->randomFlags | kRandomBgm);
        r->music = -1;
        r->randomMusic = bgmPick_;
    } else {
        r->randomFlags = static_cast<uint8_t>(r->randomFlags & ~kRandomBgm);
        r->music = at(bgms_, bgm);
        r->randomMusic = -1;
    }
    int32_t& inUse = (r->randomFlags & kRandomBgm) != 0 ? r->randomMusic : r->music;
    if (inUse < -1) {
        inUse = -1;
        r->musicOn = 0;
    } else {
        r->musicOn = 1;
    }
    r->soundOn = static_cast<uint8_t>(optionValues_[kOptionSound]);
}

void PreGameSettingTask::EnterOptionPage() {
    cursor_ = 4;
    // The description window starts with no preview and the OK line.
    optionSet_.SetShown(true);
    optionSet_.SetStyleKind(-1);
    optionSet_.SetOptionDescription(kLineConfirmOptions);
    optionSet_.SetShown(false);
    for (int i = 0; i < 4; ++i) {
        LayerControlOptionItem& item = optionItems_[i];
        item.SetShown(true);
        float pos[2];
        optionSet2_.GetSetPosition(static_cast<uint8_t>(i), pos);
        item.SetCastPosition("root", pos);
        const int8_t kind = optionKinds_[i];
        item.SetOnOffMode(false);
        item.SetExists(kind >= 0);
        if (kind >= 0) {
            item.SetKind(static_cast<uint32_t>(kind));
            item.SetValue(0);
            item.SetHighlight(false);
        }
    }
    float pos[2];
    optionSet2_.GetButtonPosition(pos);
    okButton_.SetCastPosition("root", pos);
    okButton_.SetOn(true);
    okButton_.In();
    gameArrow_.SetShown(false);
    if (menuFrame_) menuFrame_->SetHintLayout(kHintHidden);
}

// The value an option row shows: a background its picture number, a skin its id, music its
// place in the music table, sounds on or off; -1 random. An add-on shows its number.
void PreGameSettingTask::ShowOptionValue(int item) {
    const int8_t kind = optionKinds_[item];
    if (kind < 0) return;
    const int32_t v = optionValues_[kind];
    LayerControlOptionItem& row = optionItems_[item];
    switch (kind) {
    case kOptionBackground: {
        const int32_t picture = PictureOfBackground(v);
        if (picture >= LayerControlOptionSet::kRandomPicture) row.SetAddOnValue(picture - LayerControlOptionSet::kRandomPicture + 1);
        else row.SetValue(picture);
        optionSet_.SetPicture(picture);
        break;
    }
    case kOptionSkin: {
        const int32_t id = v >= 0 && v < static_cast<int32_t>(skins_.size()) ? skins_[static_cast<size_t>(v)] : -1;
        if (id >= Gumo::Skin::kFirstAddOnSkin) row.SetAddOnValue(id - Gumo::Skin::kFirstAddOnSkin + 1);
        else row.SetValue(id);
        optionSet_.SetSkin(id);
        break;
    }
    case kOptionBgm: {
        const int32_t cue = v >= 0 && v < static_cast<int32_t>(bgms_.size()) ? bgms_[static_cast<size_t>(v)] : -1;
        if (cue >= static_cast<int32_t>(sound::kFirstAddOnBgm)) row.SetAddOnValue(cue - static_cast<int32_t>(sound::kFirstAddOnBgm) + 1);
        else row.SetValue(v < 0 ? -1 : std::max(0, Gumo::FindBgmListIndex(cue)));
        break;
    }
    default: row.SetValue(v); break;
    }
}

int32_t PreGameSettingTask::PictureOfBackground(int32_t index) const {
    if (index < 0 || index >= static_cast<int32_t>(backgrounds_.size())) return -1;
    if (index < kBuiltInBackgroundCount) return index;
    return backgrounds_[static_cast<size_t>(index)] - 3;
}

bool PreGameSettingTask::LoadAddOnIcon(int8_t kind, int32_t number) {
    const bool background = kind == kOptionBackground;
    const int32_t n = number - (background ? LayerControlOptionSet::kRandomPicture : Gumo::Skin::kFirstAddOnSkin);
    if (n < 0 || n >= file::kAddOnSlots || commonScene_ == nullptr) return false;
    const int slot = background ? 0 : 1;
    if (loadedIcons_[slot] == n) return true;
    const std::string name = file::AddOnFileName(background ? "gamesetting_bg_icon_" : "gamesetting_skin_gm_icon_", n, ".narc");
    const std::string path = file::AddOnFile(QueryAddOnFolder(), name, file::kAddOnIconMaxBytes);
    if (path.empty()) {
        log::Warn("pre-game: add-on %s is missing; the add-on cannot be chosen", name.c_str());
        return false;
    }
    const uint32_t archive = file::ArchiveOpen(path.c_str(), 2, true);
    if (archive == file::kInvalidArchiveId) {
        log::Warn("pre-game: add-on %s does not open; the add-on cannot be chosen", name.c_str());
        return false;
    }
    std::unique_ptr<ResTex> icon = ResTex::FromArchive(archive, 0);
    file::ArchiveRelease(archive);
    if (icon == nullptr || icon->Width() == 0) {
        log::Warn("pre-game: add-on %s holds no picture; the add-on cannot be chosen", name.c_str());
        return false;
    }
    commonScene_->ReplaceTexture(slot, icon.release(), true);
    loadedIcons_[slot] = n;
    return true;
}

bool PreGameSettingTask::IsOptionSelectable(int8_t kind, int32_t index) {
    if (index < 0) return true;
    if (kind == kOptionBackground) {
        const int32_t picture = PictureOfBackground(index);
        return picture < LayerControlOptionSet::kRandomPicture || LoadAddOnIcon(kind, picture);
    }
    if (kind == kOptionSkin) {
        const int32_t id = index < static_cast<int32_t>(skins_.size()) ? skins_[static_cast<size_t>(index)] : -1;
        return id < Gumo::Skin::kFirstAddOnSkin || LoadAddOnIcon(kind, id);
    }
    return true;
}

void PreGameSettingTask::ShowOptionPreview() {
    if (cursor_ >= 4 || optionKinds_[cursor_] < 0) {
        optionSet_.SetStyleKind(-1);
        optionSet_.SetOptionDescription(kLineConfirmOptions);
        return;
    }
    static constexpr int32_t kStyleOfKind[4] = {0, 1, 2, 2};
    const int8_t kind = optionKinds_[cursor_];
    optionSet_.SetStyleKind(kStyleOfKind[kind]);
    optionSet_.SetOptionDescription(kind);
    ShowOptionValue(cursor_);
}

void PreGameSettingTask::ShowOptionPage() {
    LoadStyleValues();
    // An add-on whose icon does not load is not shown: the background becomes random, the skin
    // built-in skin 0.
    if (!IsOptionSelectable(kOptionBackground, optionValues_[kOptionBackground])) optionValues_[kOptionBackground] = -1;
    if (!IsOptionSelectable(kOptionSkin, optionValues_[kOptionSkin]))
        optionValues_[kOptionSkin] = std::max(0, FindIn(skins_, 0));
    optionSet_.In();
    for (int i = 0; i < 4; ++i) {
        optionItems_[i].Play("in");
        if (optionKinds_[i] < 0) continue;
        optionItems_[i].SetLocked(false);
        ShowOptionValue(i);
    }
    ShowOptionPreview();
    std::copy(optionValues_, optionValues_ + 4, savedOptions_);
}

void PreGameSettingTask::MoveOptionCursor(int to) {
    const int from = cursor_;
    if (from < 4) optionItems_[from].SetHighlight(false);
    else okButton_.SetOff(true);
    cursor_ = static_cast<int8_t>(to);
    if (to < 4) {
        optionItems_[to].SetHighlight(true);
        // Coming down from OK, the options' frame layer is started over where it stands.
        if (from >= 4 && commonScene_ != nullptr) commonScene_->RestartLayerAtCurrentFrame("pos_picset");
        if (from >= 4) gameArrow_.In();
        gameArrow_.PlaceAt(optionItems_[to].Cast("root"));
    } else {
        okButton_.SetOn(true);
        if (from < 4) gameArrow_.Out();
    }
    ShowOptionPreview();
    PlaySe(kSeMove);
}

int32_t PreGameSettingTask::BgmOfIndex(int32_t index, int32_t pick) const {
    if (index < 0) return pick;
    return index < static_cast<int32_t>(bgms_.size()) ? bgms_[index] : -1;
}

void PreGameSettingTask::PlayBgmPreview(int32_t cue) {
    if (tournament_) return;
    if (cue < 0) {
        StopBgm(0, false);
        return;
    }
    if (GetBgmSlotCue(0) != static_cast<uint32_t>(cue)) {
        UpdateVoiceLanguage();
        LoadBgm(0, static_cast<uint32_t>(cue), false);
        StartBgm(0);
    } else if (!IsBgmPlaying(0)) {
        StartBgm(0);
    }
}

void PreGameSettingTask::UpdateOptionPage() {
    auto present = [this](int c) { return c >= 4 || optionKinds_[c] >= 0; };
    const PointerStep pointer = ReadPointer();
    bool clickDecide = false;
    int step = 0;  // -1 down, 1 up
    if (pointer.drives) {
        const uint32_t code = pointer.code;
        if (code >= 2 && code <= 5 && present(static_cast<int>(code - 2)) && static_cast<int>(code - 2) != cursor_) {
            MoveOptionCursor(static_cast<int>(code - 2));
        } else if (code == 7) {
            if (cursor_ != 4) MoveOptionCursor(4);
            clickDecide = pointer.click;
        } else if ((code == 8 || code == 9) && pointer.click && cursor_ < 4) {
            step = code == 9 ? 1 : -1;
        }
    } else if (input_->IsRepeated(0, kMaskDown)) {
        int c = cursor_;
        do c = c >= 4 ? 0 : c + 1; while (!present(c) && c != cursor_);
        if (c != cursor_) MoveOptionCursor(c);
    } else if (input_->IsRepeated(0, kMaskUp)) {
        int c = cursor_;
        do c = c >= 4 ? 3 : c == 0 ? 4 : c - 1; while (!present(c) && c != cursor_);
        if (c != cursor_) MoveOptionCursor(c);
    } else if (input_->IsRepeated(0, kMaskLeft) || input_->IsRepeated(0, kMaskRight)) {
        step = input_->IsRepeated(0, kMaskRight) ? 1 : -1;
    }
    if (step != 0 && cursor_ < 4) {
        const bool up = step > 0;
        const int8_t kind = optionKinds_[cursor_];
        int32_t& v = optionValues_[kind];
        if (kind == kOptionSound) {
            v = v != 0 ? 0 : 1;
        } else {
            const auto& list = kind == kOptionBackground ? backgrounds_ : kind == kOptionSkin ? skins_ : bgms_;
            const int32_t n = static_cast<int32_t>(list.size());
            // An add-on whose icon does not load is stepped over.
            for (int32_t tries = 0; tries <= n; ++tries) {
                v = up ? (v + 1 >= n ? -1 : v + 1) : (v - 1 < -1 ? n - 1 : v - 1);
                if (IsOptionSelectable(kind, v)) break;
            }
        }
        if (up) gameArrow_.PressRight();
        else gameArrow_.PressLeft();
        PlaySe(kSeMove);
        ShowOptionValue(cursor_);
    }
    const bool decide = input_->IsTriggered(0, kMaskDecide) || clickDecide;
    // Decide on the music row plays its entry; random has no entry to play and stops the music.
    if (decide && cursor_ < 4 && optionKinds_[cursor_] == kOptionBgm)
        PlayBgmPreview(BgmOfIndex(optionValues_[kOptionBgm], -1));
    if (input_->IsTriggered(0, kMaskBack) || (IsOnline() && leaving_)) {
        std::copy(savedOptions_, savedOptions_ + 4, optionValues_);
        PlayBgmPreview(BgmOfIndex(savedOptions_[kOptionBgm], bgmPick_));
        SetState(kStateOut);
        PlaySe(kSeBack);
        return;
    }
    if (input_->IsTriggered(0, kMaskStart) || (decide && cursor_ == 4)) {
        okButton_.Press();
        bool changed = false;
        if (optionValues_[kOptionBackground] != savedOptions_[kOptionBackground]) {
            changed = true;
            int32_t id = optionValues_[kOptionBackground];
            if (id < 0) {
                backgroundPick_ = std::max(0, PickRandomBackground(backgrounds_));
                id = backgroundPick_;
            } else {
                id = backgrounds_[id];
            }
            if (background_ != nullptr) background_->RequestBackground(static_cast<uint32_t>(id));
        }
        if (optionValues_[kOptionSkin] != savedOptions_[kOptionSkin]) {
            changed = true;
            if (optionValues_[kOptionSkin] < 0 && !skins_.empty())
                skinPick_ = skins_[SysRand(static_cast<uint16_t>(skins_.size()))];
        }
        if (optionValues_[kOptionBgm] != savedOptions_[kOptionBgm]) {
            changed = true;
            if (optionValues_[kOptionBgm] < 0) bgmPick_ = PickRandomBgm(bgms_);
            if (!tournament_) PlayBgmPreview(BgmOfIndex(optionValues_[kOptionBgm], bgmPick_));
        }
        changed |= optionValues_[kOptionSound] != savedOptions_[kOptionSound];
        if (changed) {
            StoreStyleValues();
            saveNeeded_ = true;
        }
        waitFrames_ = kOptionLeaveFrames;
        SetState(kStateOut);
        PlaySe(kSeDecide);
    }
}

void PreGameSettingTask::LeaveOptionPage() {
    optionSet_.Out();
    for (auto& item : optionItems_) item.Out();
    okButton_.Out();
    gameArrow_.Out();
    cursor_ = kButtonOptions;
}

// ---- online ----

bool PreGameSettingTask::StepOnlineBeforeWidgets() {
    if (screenFaded_) {
        link_->SetQueueHold(true);
        ++holdFrames_;
        if (holdFrames_ > kHoldLimitFrames && !connectionLost_) {
            connectionLost_ = true;
            link_->HandleConnectionLost();
        }
        if (!link_->IsQueueRunning()) return false;
    } else {
        link_->SetQueueHold(false);
    }
    if (!firstBarrier_) {
        if (!link_->SyncPoint(kSyncFirst)) return false;
        firstBarrier_ = true;
    }
    if (finalBarrier_) return true;
    const int local = Gumo::GetLocalPlayerSlot();
    for (int m = 0; m < ShownSlots(); ++m) {
        if (m == local) continue;
        const uint8_t* bytes = link_->GetSlotEntry(static_cast<uint32_t>(m));
        if (bytes == nullptr) continue;
        const TakenEntry t = TakeEntry(bytes, link_->IsSlotOwner(static_cast<uint32_t>(m)), context_.mode);
        if (t.refused) ++refusedEntries_;
        if (!t.valid) continue;
        Gumo::PlayerSettingRecord r = GetPlayerRecord(m);
        r.flags = static_cast<uint16_t>((r.flags & ~Gumo::kFlagHandicapMask) | t.handicap);
        SetPlayerRecord(m, r);
        levels_[m] = t.handicap;
        readyMask_ = static_cast<uint8_t>(t.ready ? readyMask_ | (1u << m) : readyMask_ & ~(1u << m));
        if (t.fromOwner && !IsOwner()) {
            std::copy(t.values, t.values + kRuleValueCount, receivedValues_);
            haveOwnerValues_ = true;
            if (t.leaving) leaving_ = true;
        }
    }
    return true;
}

bool PreGameSettingTask::StepFinalBarrier() {
    if (!IsOnline()) {
        finalBarrier_ = true;
        return true;
    }
    if (connectionLost_) return false;
    for (int m = 0; m < ShownSlots(); ++m) {
        if (link_->IsSlotPresent(static_cast<uint32_t>(m))) continue;
        // A member left: nobody will reach the barrier, so the session ends here.
        connectionLost_ = true;
        link_->HandleConnectionLost();
        return false;
    }
    if (!link_->SyncPoint(kSyncFinal)) return false;
    finalBarrier_ = true;
    return true;
}

// The owner sends what it stored at once, so the members see every confirmed change.
void PreGameSettingTask::PublishValues() {
    if (IsOnline() && IsOwner()) std::copy(values_, values_ + kRuleValueCount, receivedValues_);
}

void PreGameSettingTask::SendLocalEntry() {
    uint8_t* out = link_->GetLocalEntry();
    if (out == nullptr) return;
    const int local = Gumo::GetLocalPlayerSlot() & 7;
    MemberEntry e;
    e.senderKind = IsOwner() ? 0 : 1;
    e.handicap = static_cast<uint8_t>(levels_[local]);
    e.flags = (readyMask_ & (1u << local)) != 0 ? kEntryReady : 0;
    if (IsOwner()) {
        if (leaving_) e.flags |= kEntryLeaving;
        std::copy(receivedValues_, receivedValues_ + kRuleValueCount, e.values);
    }
    e.Write(out);
}

void PreGameSettingTask::SyncMembers() {
    const bool marks = ((page_ == kPageMain || page_ == kPageMainReturn) && state_ >= kStateInput) || page_ == kPageWait;
    for (int p = 0; p < ShownSlots(); ++p) {
        const bool ready = marks && (readyMask_ & (1u << p)) != 0;
        LayerControlOkMark& mark = okMarks_[p];
        if (ready && !mark.IsShown()) ShowOkMark(p);
        else if (!ready) mark.Out();
        ShowLevel(p, levels_[p]);
    }
    if (IsOwner() || !haveOwnerValues_ || std::equal(values_, values_ + kRuleValueCount, receivedValues_)) return;
    std::copy(receivedValues_, receivedValues_ + kRuleValueCount, values_);
    StoreRuleValues(context_, values_);
    for (int i = 0; i < kMainItemCount; ++i)
        if (IsItemPresent(context_, i)) ShowItemValue(MainItem(i), i);
}

void PreGameSettingTask::UpdateWaitPage() {
    const int local = Gumo::GetLocalPlayerSlot() & 7;
    const bool back = input_->IsTriggered(0, kMaskBack);
    readyMask_ = static_cast<uint8_t>(readyMask_ | (1u << local));
    if (IsOwner()) {
        const uint8_t all = static_cast<uint8_t>((1u << ShownSlots()) - 1);
        if ((readyMask_ & all) == all) leaving_ = true;
    }
    if (leaving_) {
        action_ = kActionStart;
        SetState(kStateOut);
        PlaySe(kSeDecide);
        waitFrames_ = kHandicapLeaveFrames;
    } else if (back) {
        readyMask_ = static_cast<uint8_t>(readyMask_ & ~(1u << local));
        SetState(kStateOut);
        PlaySe(kSeBack);
    }
}

void PreGameSettingTask::LeaveWaitPage() {
    for (int p = 0; p < ShownSlots(); ++p) okMarks_[p].Out();
    if (action_ == kActionStart) {
        for (auto& b : mainButtons_) b.Out();
        mainSet_.Out();
        for (int i = 0; i < kMainItemCount; ++i) MainItem(i).Out();
        playerInfo_.Out();
    }
    cursor_ = 0;
}

// ---- scene factory ----

namespace {
TaskBase* PreGameSceneFactory(TaskBase* parent) { return new (std::nothrow) PreGameSettingTask(parent); }
}  // namespace

void RegisterPreGameScene() { RegisterSceneFactory(kScenePreGameSetting, &PreGameSceneFactory); }

}  // namespace gumo::menu::pregame
