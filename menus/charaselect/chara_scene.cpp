// Character select: loading and building its two scenes, the footer hints, the pointer and the
// cursors that share a cell.
//
// Scenes: "menu/charaselect_icon.narc" scene "charaselect_icon" (grid, cursors, teams, timer) on
// draw layer 89 and the layout's "menu/charaselect_Np.narc" scene "charaselect_Np" (title,
// panels, ready marks, pad layout selectors, the one-player message window) on 90. The layer
// table (chara_layout.h) holds every layer the controls drive; players 1-7 get copies of the
// per-player layers inserted beside the original.
// Pointer: positions are target pixels, the scenes' design pixels (both players draw at (0, 0)).
// A left click over a footer hint presses its button in the next frame through the pointer
// device; Space presses decide-for-everyone, R random and a right click back.
#include <cmath>
#include <cstdio>

#include "menus/charaselect/chara_select.h"
#include "menus/frame/background.h"
#include "menus/frame/footer_click.h"
#include "menus/frame/menu_frame.h"
#include "menus/frame/menu_scene.h"
#include "src/graphic/graphic_funcs.h"
#include "src/graphic/tidewalk/project_resource.h"
#include "src/graphic/tidewalk/scene_player.h"
#include "src/system/sound/audio_manager.h"
#include "src/system/user/user_id.h"

namespace gumo::menu {
namespace {

using namespace charasel;

constexpr uint16_t kWhite555 = 0x7FFF;
constexpr uint32_t kStartHintLayout = 29;  // "random_alldecision_return_decision"
constexpr int32_t kFooterButtonSet = 1;
constexpr uint32_t kMenuBgm = 2;
constexpr int kSeSetCharaSelect = 2;
constexpr uint8_t kKeySpace = 0x39;
constexpr uint8_t kKeyR = 0x13;

// The footer's hints under the pointer (fractions of the screen) and the buttons a click on them
// presses: the character stage's lists of four and three boxes (outside and inside a lobby) and
// the team stage's list. Box numbers of the original layout: 50 random, 51 decide for everyone,
// 97 decide, 98 back (in a lobby: random), 99 the team stage's decide.
constexpr float kTop = 0.889f, kBottom = 0.935f;
constexpr FooterArea kBox50{kButtonY, 0.482f, kTop, 0.503f, 0.932f};
constexpr FooterArea kBox50Of3{kButtonY, 0.637f, 0.888f, 0.663f, 0.933f};
constexpr FooterArea kBox51{kButtonStart, 0.595f, 0.893f, 0.649f, 0.936f};
constexpr FooterArea kBox97{kButtonA, 0.835f, kTop, 0.875f, kBottom};
constexpr FooterArea kBox98{kButtonB, 0.745f, kTop, 0.785f, kBottom};
// In a lobby: 97 decides, 98 picks at random, the others press nothing.
constexpr FooterArea Silent(FooterArea a) { return {0, a.left, a.top, a.right, a.bottom}; }
// Keeps the rectangle and swaps only the button, so in a lobby the area of the back hint presses
// kButtonY instead of kButtonB.
constexpr FooterArea AsRandom(FooterArea a) { return {kButtonY, a.left, a.top, a.right, a.bottom}; }
constexpr FooterArea kCharacterBoxes4[] = {kBox50, kBox51, kBox97, kBox98};
constexpr FooterArea kCharacterBoxes3[] = {kBox50Of3, kBox97, kBox98};
// The silent boxes stay in the list because InjectHintClicks passes the same count for the lobby
// and the ordinary list. Each lobby list must therefore be as long as its counterpart, four here
// and three below.
constexpr FooterArea kLobbyBoxes4[] = {Silent(kBox50), Silent(kBox51), kBox97, AsRandom(kBox98)};
constexpr FooterArea kLobbyBoxes3[] = {Silent(kBox50Of3), kBox97, AsRandom(kBox98)};
constexpr FooterArea kTeamBoxes[] = {{kButtonStart, 0.595f, 0.893f, 0.649f, 0.936f},
                                     {kButtonB, 0.732f, 0.893f, 0.768f, 0.936f},
                                     {kButtonA, 0.827f, 0.893f, 0.864f, 0.928f}};

// The per-player layers: the named layer for player 0, inserted copies for players 1-7.
struct LayerRow {
    // Index into layers_ of the layer itself. A per-player row also fills index + 1 to index + 7,
    // so the layer table has to keep eight entries in a row for it.
    uint32_t index;
    // A null name makes BuildScene skip the row, as for the message window outside the one-player
    // layout.
    const char* name;
    bool icon;       // in the icon scene (else the layout scene)
    bool perPlayer;
};

}  // namespace

// Runs in the load stage directly before BuildScene, which needs the two projects and, for its
// first footer hints, menuFrame_. The destructor deletes the scene players before the projects
// they were built from.
void CharacterSelect::LoadResources() {
    iconProject_ = LoadMenuProjectFile(this, kIconArchive);
    // The bound protects the index into kLayoutArchives. Without a layout project BuildScene makes
    // no layout scene and skips that scene's rows.
    if (layout_ < 4) layoutProject_ = LoadMenuProjectFile(this, kLayoutArchives[layout_]);
    SetClearColor555(0, kWhite555);
    background_ = CreateMenuBackground(this);
    menuFrame_ = std::make_unique<MenuFrame>(this, false);
    if (layout_ == kLayout1P || IsOnlineMatch()) {
        menuFrame_->SetControllerLayersVisible(false);
    } else {
        menuFrame_->ResetControllerMasks();
        int users = 0;
        if (UserIdManager* manager = UserIdManager::GetInstance()) {
            UserRecord slots[4];
            manager->GetSlotUsers(slots);
            // Only the number of occupied slots matters, not which ones: users in the first and
            // third slot give users = 2, and the loop below sets bits 1 and 2.
            for (const UserRecord& u : slots) users += u.userId != 0 && u.slot != kNoSlot ? 1 : 0;
        }
        for (int p = 1; p <= users; ++p) menuFrame_->SetControllerBit(p);
        menuFrame_->UpdateControllerIcons(false);
    }
    menuFrame_->SetControllerPanelHidden(true);
    menuFrame_->SetHintLayout(kStartHintLayout);
    menuFrame_->SetButtonSet(kFooterButtonSet);
    menuFrame_->SetUserPanelVisible(false);
    menuFrame_->HideChangeButton();
    if (layout_ == kLayout1P) text_.LoadTexts(this);
    info_.SetOwner(this);
    LoadSeBanksForSet(kSeSetCharaSelect);
    // The voices follow the language when the menu music comes back; loading and starting keep a
    // cue already loaded or playing.
    if (GetBgmSlotCue(0) != kMenuBgm) UpdateVoiceLanguage();
    LoadBgm(0, kMenuBgm, false);
    StartBgm(0);
}

// Creates the scene players, fills layers_, ties the controls to it and then sets up the panels
// from the player records. It must be finished before the stage leaves kStageLoad, because from
// kStageOpen on Update runs all the controls every frame.
void CharacterSelect::BuildScene() {
    if (iconProject_ != nullptr) {
        iconScene_ = new TideWalkScenePlayer(this, iconProject_, kIconScene);
        iconScene_->SetLayer(kIconDrawLayer);
    }
    if (layoutProject_ != nullptr) {
        layoutScene_ = new TideWalkScenePlayer(this, layoutProject_, kLayoutScenes[layout_]);
        layoutScene_->SetLayer(kLayoutDrawLayer);
    }
    const LayerRow rows[] = {
        {kLayerTeamBg, kTeamBgLayer, true, false},
        {kLayerTeamPositions, kTeamPositionsLayer, true, false},
        {kLayerTeamCursor, kTeamCursorLayer, true, true},
        {kLayerArrow, kArrowLayer, true, true},
        {kLayerIcons, kIconLayer, true, false},
        {kLayerCellPositions, kCellPositionsLayer, true, false},
        {kLayerCursorTag, kCursorTagLayer, true, true},
        {kLayerCursorFrame, kCursorFrameLayer, true, true},
        {kLayerTitle, kTitleLayers[layout_], false, false},
        {kLayerMessageWindow, layout_ == kLayout1P ? kMessageWindowLayer : nullptr, false, false},
        {kLayerInfo, kInfoLayer, false, false},
        {kLayerMarkOk, kMarkOkLayer, false, true},
        {kLayerTimer, kTimerLayer, true, false},
        {kLayerControlSelect, kControlSelectLayer, false, true},
    };
    // Every layer found starts invisible, the copies too; the controls and the later stages show
    // what they need. A row whose scene or name is missing leaves its handles untouched.
    for (const LayerRow& row : rows) {
        TideWalkScenePlayer* scene = row.icon ? iconScene_ : layoutScene_;
        if (scene == nullptr || row.name == nullptr) continue;
        TideWalkLayerHandle& first = layers_[row.index];
        first = scene->GetLayer(row.name);
        first.SetVisible(false);
        // Copies are made only from a layer that was really found. Player p's copy goes to
        // row.index + p, the same sum the SetLayer calls below use.
        if (!row.perPlayer || first.IsEmpty()) continue;
        for (int p = 1; p < kMaxPlayers; ++p) {
            layers_[row.index + p] = scene->InsertLayerCopy(first);
            layers_[row.index + p].SetVisible(false);
        }
    }
    // The controls get pointers to the entries of layers_, not handles of their own, so an entry
    // replaced later is seen through the same address.
    title_.SetLayer(&layers_[kLayerTitle]);
    teamBg_.SetLayer(&layers_[kLayerTeamBg]);
    timer_.SetLayer(&layers_[kLayerTimer]);
    for (int p = 0; p < kMaxPlayers; ++p) {
        cursors_[p].SetLayer(&layers_[kLayerCursorTag + p]);
        cursors_[p].SetCursorLayer(&layers_[kLayerCursorFrame + p]);
        okMarks_[p].SetLayer(&layers_[kLayerMarkOk + p]);
        controlSelects_[p].SetLayer(&layers_[kLayerControlSelect + p]);
        teamCursors_[p].SetLayer(&layers_[kLayerTeamCursor + p]);
        teamCursors_[p].SetArrowLayer(&layers_[kLayerArrow + p]);
    }
    icons_.SetLayer(&layers_[kLayerIcons]);
    info_.SetLayer(&layers_[kLayerInfo]);
    text_.SetLayer(&layers_[kLayerMessageWindow]);
    icons_.SetHidden(false);
    info_.SetHidden(false);

    icons_.SetLayout(layout_);
    info_.SetLayout(layout_);
    TideWalkLayerHandle& cells = layers_[kLayerCellPositions];
    cells.SetVisible(true);
    // GetCellPosition reads the cell positions from the casts of this layer, so the pose of the
    // current layout has to be applied before a cell is looked up. The one- and two-player layouts
    // share one placement, the larger two the other.
    cells.PlayAnimation(cells.GetAnimationId(layout_ <= kLayout2P ? kGridPlace12 : kGridPlace4), false);
    cells.ApplyCurrentFrame();
    for (uint8_t cell = 0; cell < kGridCells; ++cell) {
        icons_.SetSlotFlag(cell, true);
        icons_.SetSlotLocked(cell, false);
    }

    // In the tournament this counts people only (playerCount less cpuCount), so the computers'
    // panels follow the people's. With three people and two computers, panels 0 to 2 are people, 3
    // and 4 get computer labels 1 and 2, and 5 to 7 lose their mark.
    const int count = GetPlayerCount();
    const uint8_t localSlot = Gumo::GetLocalPlayerSlot();
    const Gumo::GameSetting8PRecord& tournament = *Gumo::GetGameSetting8P();
    const uint32_t* options = Gumo::GetGameSaveOptions();
    uint16_t counter = 1;
    for (int i = 0; i < kMaxPlayers; ++i) {
        const auto p = static_cast<uint8_t>(i);
        info_.SetHidden(false);
        if (i >= count) {
            if (tournament_ && i >= count + tournament.cpuCount) {
                info_.ShowPlayerMark(p, false);
                if (layoutScene_ != nullptr) {
                    // At speed 0 the update brings the scene up to date without moving its
                    // animations on; the normal speed is put back straight after.
                    layoutScene_->SetSpeed(0);
                    layoutScene_->UpdateAnimation();
                    layoutScene_->SetSpeed(1.0f);
                }
            } else {
                info_.SetPlayerLabel(p, counter++);
            }
            if (layout_ != kLayout1P) info_.ClosePanel(p);
        } else {
            const Gumo::PlayerSettingRecord r = GetPlayerRecord(i);
            info_.SetPanelHidden(p, false);
            if (layout_ != kLayout1P) {
                // One person against computers gets the main label and the computers are numbered
                // in player order: a person in slot 0 with computers in 1 and 2 shows main, 1, 2.
                // With several people each person gets the other label instead.
                if (i == localSlot && hasCpu_ && !multiHuman_) {
                    info_.SetPlayerLabelMain(p);
                } else if (r.IsCpu()) {
                    info_.SetPlayerLabel(p, counter++);
                } else {
                    info_.SetPlayerLabelOther(p);
                }
            }
            if (r.IsCpu() || Gumo::GetGameSetting()->playKind == Gumo::kPlayLeague) {
                info_.SetControlLabelVisible(p, false);
            } else {
                // The pad layout is the four bits from bit 13 of the first option word; 0x4000
                // gives 2. The options belong to this machine, so every other player starts with
                // 0.
                uint32_t value = i == localSlot && options != nullptr ? (*options >> 13) & 0xF : 0;
                // Four bits can hold up to 15, so a stored value outside the selector's range
                // falls back to 0.
                if (value >= CharaSelect::LayerControlControlSelect::kValues) value = 0;
                info_.SetControlLabel(p, static_cast<uint8_t>(value));
            }
            if (!tournament_) {
                // Names are hidden only offline, when a single person plays alone or against
                // computers. Two people without computers leave hasCpu_ false and the layout above
                // one player, so their names stay.
                const bool hideName = !IsSessionActive() && !multiHuman_ && (hasCpu_ || layout_ == kLayout1P);
                info_.SetUserNameVisible(p, !hideName);
                info_.SetUserNameTextVisible(p, !hideName);
                if (!hideName) info_.SetUserName(p, r.name);
            }
        }
        okMarks_[i].SetHidden(true);
        players_[i].stage = kPlayerCharacter;
        cursors_[i].SetHidden(false);
        cursors_[i].SetPlayer(p);
        cursors_[i].SetPosition({2000, 0});
        teamCursors_[i].SetHidden(false);
        teamCursors_[i].SetPlayer(p);
        teamCursors_[i].SetPosition({2000, 0});
    }
    cells.SetVisible(true);
    timer_.SetHidden(true);
    // Input stays off until FadeIn has seen the fade and the opening motions end. Until then
    // UpdateHints clears the hint bits each frame.
    inputActive_ = false;
    hintBits_ = static_cast<uint8_t>(kHintDecide | (IsOnlineMatch() ? 0 : kHintReturn) |
                                     ((hasCpu_ && !multiHuman_) || layout_ == kLayout1P ? kHintDecideAll : 0));
    ApplyHintBits();
}

// Builds hintBits_ anew for a player stage, which also drops the random and voice bits;
// UpdateHints adds those back after the call. The hint to decide for everyone appears only where
// one person makes all the choices.
void CharacterSelect::SetHintStage(int32_t stage) {
    const bool onePicker = (hasCpu_ && !multiHuman_) || layout_ == kLayout1P;
    switch (stage) {
        case kPlayerCharacter:
            hintBits_ = static_cast<uint8_t>(kHintDecide | (IsOnlineMatch() ? 0 : kHintReturn) | (onePicker ? kHintDecideAll : 0));
            break;
        case 2:
            hintBits_ = static_cast<uint8_t>(kHintDecide | kHintReturn | (hasCpu_ || layout_ == kLayout1P ? kHintDecideAll : 0));
            break;
        case kPlayerCharacterOk:
        case kPlayerTeamOk:
            hintBits_ = kHintReturn;
            break;
        case kPlayerTeam:
            if (Gumo::GetGameSetting()->playKind != Gumo::kPlayLeague) {
                // Multiplied out this is !multiHuman_ && (hasCpu_ || layout_ == kLayout1P), the
                // same condition the league branch below writes directly.
                const bool all = !(multiHuman_ || (!hasCpu_ && layout_ != kLayout1P));
                hintBits_ = static_cast<uint8_t>(kHintDecide | kHintReturn | (all ? kHintDecideAll : 0));
            } else {
                // In a league session the team stage offers no way back; outside a session the
                // return hint stays.
                hintBits_ = static_cast<uint8_t>((IsSessionActive() ? kHintDecide : kHintDecide | kHintReturn) |
                                                 (!multiHuman_ && (hasCpu_ || layout_ == kLayout1P) ? kHintDecideAll : 0));
            }
            break;
        default:
            // A stage without a case, such as kPlayerPadLayout, leaves the footer as it was.
            return;
    }
    ApplyHintBits();
}

// Runs every frame after the player steps, so it sees the stages they have just set. The hints
// follow the local player in a session and the picker where one person chooses for all; with
// several people choosing at once nobody is tracked and the screen's own stage decides.
void CharacterSelect::UpdateHints() {
    if (!inputActive_) {
        hintBits_ = 0;
        ApplyHintBits();
        return;
    }
    int tracked = -1;
    int32_t stage = stage_ < kStageStartTeams ? kPlayerCharacter : kPlayerTeam;
    if (IsSessionActive()) {
        const int local = Gumo::GetLocalPlayerSlot();
        if (local < GetPlayerCount()) {
            tracked = local;
            stage = players_[local].stage;
        }
    } else if ((hasCpu_ && !multiHuman_) || layout_ == kLayout1P) {
        tracked = picker_;
        stage = players_[picker_].stage;
    }
    // The basic bits are rebuilt only when the stage changes; the random and voice bits depend on
    // more than the stage and are worked out again below each frame.
    if (stage != hintStage_) SetHintStage(stage);
    hintStage_ = stage;
    if (tracked >= 0) {
        hintBits_ = static_cast<uint8_t>(hintBits_ & ~kHintVoice);
        bool choosingLayout = false;
        if (IsSessionActive()) {
            choosingLayout = players_[tracked].stage == kPlayerPadLayout;
        } else {
            // Outside a session one player choosing a pad layout is enough to take the random hint
            // away, because the picker's stage alone does not show it.
            for (const SelectingPlayer& sp : players_)
                choosingLayout = choosingLayout || sp.stage == 2 || sp.stage == kPlayerPadLayout;
        }
        const bool random = stage_ == kStageCharacters && !choosingLayout;
        hintBits_ = static_cast<uint8_t>(random ? hintBits_ | kHintRandom : hintBits_ & ~kHintRandom);
    } else if (stage_ == kStageCharacters) {
        hintBits_ = static_cast<uint8_t>(voiceHint_ ? hintBits_ | kHintVoice : hintBits_ & ~kHintVoice);
        hintBits_ |= kHintRandom;
    } else {
        hintBits_ = static_cast<uint8_t>(hintBits_ & ~(kHintVoice | kHintRandom));
    }
    ApplyHintBits();
}

// The footer knows only fixed layouts, so the bits are translated into one. A combination without
// a layout (negative) leaves the present one standing, and an unchanged layout is not set again.
void CharacterSelect::ApplyHintBits() {
    const int32_t layout = HintLayoutOfBits(hintBits_);
    if (layout < 0 || !menuFrame_ || menuFrame_->GetHintLayout() == static_cast<uint32_t>(layout)) return;
    menuFrame_->SetHintLayout(static_cast<uint32_t>(layout));
}

void CharacterSelect::InjectHintClicks(int inputPlayer) {
    if (!input_->IsKeyboardPlayer(inputPlayer)) return;
    const Gumo::GameSettingRecord& g = *Gumo::GetGameSetting();
    // Local versus and the tournament show the list of three boxes, where the random hint sits
    // further right, so testing against the wrong list would miss it.
    const bool threeBoxes = (g.gameType == Gumo::kGameVersus && g.playKind == Gumo::kPlayLocal) ||
                            g.gameType == Gumo::kGameEightPlayers;
    const bool lobby = link_ != nullptr && link_->IsInLobby();
    uint32_t buttons = threeBoxes ? TakeFooterClick(*input_, lobby ? kLobbyBoxes3 : kCharacterBoxes3, 3)
                                  : TakeFooterClick(*input_, lobby ? kLobbyBoxes4 : kCharacterBoxes4, 4);
    AddHintKeys(&buttons);
}

void CharacterSelect::InjectHintClicksTeam(int inputPlayer) {
    if (!input_->IsKeyboardPlayer(inputPlayer)) return;
    // A click anywhere but on the decide-for-everyone and back hints decides.
    const FooterArea* area = FindFooterArea(*input_, kTeamBoxes, 3);
    uint32_t buttons = 0;
    // The hint under the pointer only chooses the button; a click is still needed. With no hint
    // there the result is kButtonA, so a click on a team in the picture decides.
    if (input_->TakeMouseClick(true)) buttons = area != nullptr ? area->button : kButtonA;
    AddHintKeys(&buttons);
}

// Adds the keys to whatever the click gave, so both count in the same frame: Space and R together
// pass on kButtonStart | kButtonY. With no button at all the pointer device is left alone.
void CharacterSelect::AddHintKeys(uint32_t* buttons) {
    if (input_->IsKeyTriggered(kKeySpace)) *buttons |= kButtonStart;
    if (input_->TakeRightClick(true)) *buttons |= kButtonB;
    if (input_->IsKeyTriggered(kKeyR)) *buttons |= kButtonY;
    if (*buttons != 0) input_->KeepPointerDevice(*buttons);
}

// Cells count from 0 but the casts from 1, so cell 0 reads "pos_cursor1". The position of
// "pos_cursor_nul" is added as the origin of the grid. The buffer holds any int: 10 letters, at
// most 11 characters of number and the terminator make 22.
CharaSelect::Point CharacterSelect::GetCellPosition(int cell) const {
    char name[24];
    std::snprintf(name, sizeof name, "pos_cursor%d", cell + 1);
    const TideWalkLayerHandle& layer = layers_[kLayerCellPositions];
    float at[2] = {0, 0}, origin[2] = {0, 0};
    layer.GetCast(name).GetPositionAndScale(at, nullptr);
    layer.GetCast("pos_cursor_nul").GetPositionAndScale(origin, nullptr);
    return {at[0] + origin[0], at[1] + origin[1]};
}

// Returns 0 for a miss, otherwise a code that has meaning only together with kind: 11 is cell 4
// for kind 0 but the left arrow for kind 2. Grid cells and teams are returned as their index plus
// 7.
int32_t CharacterSelect::HitTestPointer(uint32_t kind, float x, float y) const {
    const float p[2] = {x, y};
    switch (kind) {
        case 0: {
            float size[2] = {0, 0};
            // Each cell's target is a box the size of the cursor tag's "bg" cast, centred on the
            // cell, edges included. A width of 60 accepts 30 pixels to either side. Where boxes
            // overlap, the lowest cell wins.
            layers_[kLayerCursorTag].GetCast("bg").GetImageSize(size);
            for (int cell = 0; cell < kGridCells; ++cell) {
                const CharaSelect::Point c = GetCellPosition(cell);
                if (std::fabs(c.x - x) <= size[0] / 2 && std::fabs(c.y - y) <= size[1] / 2) return cell + 7;
            }
            return 0;
        }
        case 2: {
            // Only in the tournament does the pointer work on the picker's selector; otherwise it
            // is player 0's.
            const int q = tournament_ ? picker_ : 0;
            const TideWalkLayerHandle& layer = layers_[kLayerControlSelect + q];
            if (layer.GetCast("arrow_right").HitTest(p, false)) return 12;
            if (layer.GetCast("arrow_left").HitTest(p, false)) return 11;
            // The arrows are tested first and with the pointer as it is; "col" is tested relative
            // to the selector's place. With the anchor at (300, 200), a pointer at (320, 210) is
            // tested as (20, 10).
            const CharaSelect::Point anchor = info_.GetControlSelectPosition(static_cast<uint8_t>(q));
            const float relative[2] = {x - anchor.x, y - anchor.y};
            return layer.GetCast("col").HitTest(relative, false) ? 13 : 0;
        }
        case 3:
            for (int team = 0; team < kTeams; ++team)
                if (layers_[kLayerTeamBg].GetCast(kSuits[team]).HitTest(p, false)) return team + 7;
            return 0;
        default:
            return 0;
    }
}

// Gives cursors on the same spot one shared label, carried by the lowest-numbered player among
// them. Called each frame of the character stage, so the labels follow as cursors arrive and
// leave.
void CharacterSelect::UpdateCursorStacks() {
    auto counts = [](const CharaSelect::LayerControlCharaCursor& c) { return !c.IsHidden() && c.IsIdle(); };
    for (int i = 0; i < kMaxPlayers; ++i) {
        CharaSelect::LayerControlCharaCursor& cursor = cursors_[i];
        // A cursor that is hidden, not idle or without a cell is passed over and keeps the label
        // it had.
        if (!counts(cursor) || cursor.slot < 0) continue;
        const CharaSelect::Point at = cursor.GetPosition();
        uint32_t mask = 0;
        bool lower = false;
        for (int j = 0; j < kMaxPlayers; ++j) {
            const CharaSelect::Point other = cursors_[j].GetPosition();
            // The comparison goes by position, with less than one pixel of difference on both
            // axes, not by cell number. The cursor also meets itself here, so its own bit is
            // always in the mask.
            if (!counts(cursors_[j]) || std::fabs(other.x - at.x) >= 1.0f || std::fabs(other.y - at.y) >= 1.0f) continue;
            mask |= 1u << j;
            lower = lower || j < i;
        }
        // Players 0 and 2 together give mask 1 | 4 = 5: cursor 0 shows label 5 and cursor 2 gets
        // 0. A cursor standing alone gets just its own bit.
        cursor.SetStackLabel(lower ? 0 : mask);
    }
}

}  // namespace gumo::menu
