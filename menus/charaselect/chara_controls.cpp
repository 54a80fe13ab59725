/*
 * Drives the layers of the character select menu: title, cursors, icons, info panels, texts, OK
 * mark, control picker, team parts and timer. Callers request a change, which plays a named motion
 * or edits a named cast at once and often moves a small state number; Update, meant to be called
 * repeatedly, notices ended motions and advances that number. Several controls also pass through a
 * wait state after a placement or player motion, parking the state to resume in pendingState_.
 * Requests made during the wait only replace that parked value, and Update applies it when the
 * wait runs out.
 */
#include "menus/charaselect/chara_controls.h"

#include <algorithm>
#include <cstdio>

#include "menus/charaselect/chara_grid.h"
#include "src/graphic/text/message_manager.h"
#include "src/graphic/tidewalk/layer.h"

namespace gumo::menu::CharaSelect {
namespace {

constexpr const char* kLanguage = "Japanese";
constexpr uint8_t kMessageDrawLayer = 40;

// Players with parts in layouts 0..3.
constexpr uint8_t kPanelLimit[4] = {8, 2, 4, 8};

}  // namespace

// Maps a zero-based player and variant to an image cell. Player 0 has no variants, and -1 tells
// callers to leave the cast alone. With v = 0, player 1 gets cell 2 while players 2 and 3 get cell
// 1; higher players get cell 1 whatever v is.
int32_t CursorVariantCell(uint8_t player, uint8_t v) {
    switch (player) {
        case 0: return -1;
        case 1: return v + 2;
        case 2:
        case 3: return v + 1;
        default: return 1;
    }
}

// ---- LayerControlBase ----

void LayerControlBase::SetHidden(bool hidden) {
    hidden_ = hidden;
    SetLayerVisible(layer_, !hidden);
}

// A missing or empty layer counts as ended, so a caller waiting for a closing motion still
// finishes when there is nothing to play.
bool LayerControlBase::IsLayerAnimationEnded() const {
    return layer_ == nullptr || layer_->IsEmpty() || layer_->IsAnimationEnded();
}

// State 4 is the placement wait. The request is parked as pending state 1 so that the in motion
// does not start on the layer before the wait is over; the subclass Update calls this again
// afterwards, with state_ already moved off 4.
void LayerControlBase::RequestIn() {
    if (state_ == 4) {
        pendingState_ = 1;
        return;
    }
    state_ = 1;
    PlayIn();
}

// Same parking rule as RequestIn, with 2 as the parked state. The later of two requests made
// during one wait wins, since both write pendingState_.
void LayerControlBase::RequestOut() {
    if (state_ == 4) {
        pendingState_ = 2;
        return;
    }
    state_ = 2;
    PlayOut();
}

// Missing or empty layers are skipped here, which is why callers pass their layer without checking
// it. The state numbers they set change even when no motion plays.
void LayerControlBase::Play(TideWalkLayerHandle* layer, const char* motion, bool restart) {
    if (layer == nullptr || layer->IsEmpty()) return;
    layer->PlayAnimation(layer->GetAnimationId(motion), restart);
}

// A null layer yields a default-constructed handle, so callers can chain a cast operation without
// a branch of their own.
TideWalkCastHandle LayerControlBase::Cast(TideWalkLayerHandle* layer, const char* name) {
    return layer != nullptr ? layer->GetCast(name) : TideWalkCastHandle();
}

void LayerControlBase::SetCastCell(TideWalkLayerHandle* layer, const char* name, int32_t cell) {
    Cast(layer, name).SetImageCell(cell);
}

// Passes no scale pointer, as only the position is meant to be written.
void LayerControlBase::SetCastPosition(TideWalkLayerHandle* layer, const char* name, Point p) {
    const float pos[2] = {p.x, p.y};
    Cast(layer, name).SetPositionAndScale(pos, nullptr);
}

void LayerControlBase::SetLayerVisible(TideWalkLayerHandle* layer, bool visible) {
    if (layer != nullptr) layer->SetVisible(visible);
}

// Parks the current state and starts the wait. With alreadyWaiting set, the parked state is kept
// and just the count restarts; parking again would store the wait state itself as the state to
// resume.
void LayerControlBase::EnterWait(uint32_t waitState, bool alreadyWaiting) {
    if (!alreadyWaiting) {
        pendingState_ = state_;
        state_ = waitState;
    }
    waitFrames_ = 0;
}

// Returns false on the first call after EnterWait and true on the second, so a wait ends on the
// second Update. The test reads the count before it is incremented.
bool LayerControlBase::StepWait() {
    const bool ends = waitFrames_ > 0;
    ++waitFrames_;
    return ends;
}

// ---- LayerControlMenuTitle ----

void LayerControlMenuTitle::SetSubTitleLogo(int8_t flag, uint8_t mode) {
    int32_t cell = 0;
    switch (mode) {
        case 255: cell = flag != 0 ? 0 : 1; break;
        case 0: cell = 4; break;
        case 1: cell = 2; break;
        case 2: cell = 3; break;
        default: break;
    }
    SetCastCell(layer_, "sab_index_logo", cell);
}

void LayerControlMenuTitle::SetMainMenuLogo(uint32_t v) { SetCastCell(layer_, "mainmenu_logo", v == 1 ? 1 : 0); }

// ---- LayerControlCharaCursor ----

void LayerControlCharaCursor::SetHidden(bool hidden) {
    hidden_ = hidden;
    SetLayerVisible(layer_, !hidden);
    SetLayerVisible(cursorLayer_, !hidden);
}

// Plays the motion for the player number, "1p" for player 0, and waits before any state motion
// follows on the same layer. An earlier wait of either kind is extended rather than nested, which
// keeps the state parked by it.
void LayerControlCharaCursor::SetPlayer(uint8_t player) {
    if (cursorLayer_ == nullptr) return;
    player_ = player;
    EnterWait(kWaitPlayer, state_ == kWaitLabel || state_ == kWaitPlayer);
    SetLayerVisible(cursorLayer_, true);
    char motion[16];
    std::snprintf(motion, sizeof motion, "%dp", player + 1);
    Play(cursorLayer_, motion, false);
}

// Sets the target along with the position; otherwise the next Update would move the cursor back to
// the old target.
void LayerControlCharaCursor::SetPosition(Point p) {
    position_ = target_ = p;
    SetCastPosition(layer_, "cursor_nul", p);
    SetCastPosition(cursorLayer_, "cursor_nul", p);
}

// Moves to a target state, or parks it if a wait is running. In the second case the effect is left
// to Update, because playing it now would replace the player motion on the cursor layer. Asking
// for the state already held replays its effect without changing state.
void LayerControlCharaCursor::ApplyTarget(uint32_t target) {
    if (state_ != target) {
        if (state_ == kWaitLabel || state_ == kWaitPlayer) {
            pendingState_ = target;
        } else {
            pendingState_ = state_;
            state_ = target;
        }
    }
    if (state_ != kWaitLabel && state_ != kWaitPlayer) ApplyEffect(target);
}

// Makes the layers match a state. kInactive hides both layers, while kDecided hides only the label
// layer and leaves the cursor visible in its "loop_off" motion.
void LayerControlCharaCursor::ApplyEffect(uint32_t state) {
    switch (state) {
        case kActive:
            Play(cursorLayer_, "loop_on", false);
            break;
        case kInactive:
            SetLayerVisible(layer_, false);
            SetLayerVisible(cursorLayer_, false);
            break;
        case kDecided:
            SetLayerVisible(layer_, false);
            Play(cursorLayer_, "loop_off", false);
            break;
        default:
            break;
    }
}

// Ignored while hidden. The layers are shown again here because the kActive effect only plays a
// motion and would not undo the hiding done by kInactive; force does the same from other states.
void LayerControlCharaCursor::Activate(bool force) {
    if (hidden_) return;
    if (state_ == kInactive || force) {
        SetLayerVisible(layer_, true);
        SetLayerVisible(cursorLayer_, true);
    }
    ApplyTarget(kActive);
}

void LayerControlCharaCursor::Deactivate() { ApplyTarget(kInactive); }
void LayerControlCharaCursor::Decide() { ApplyTarget(kDecided); }

// Changes the label only while the cursor is active or about to be, and only when the mask differs
// from the last one applied. A mask with no motion name hides the label layer. A rejected call
// leaves stackMask_ untouched, so the same mask can be tried again later.
void LayerControlCharaCursor::SetStackLabel(uint32_t mask) {
    if (layer_ == nullptr || layer_->IsEmpty() || !IsIdle() || mask == stackMask_) return;
    char motion[16];
    charasel::StackLabelMotion(mask, motion);
    if (motion[0] != '\0') {
        Play(layer_, motion, false);
        SetLayerVisible(layer_, true);
    } else {
        SetLayerVisible(layer_, false);
    }
    stackMask_ = mask;
    // Once this wait ends, Update reapplies the parked kActive effect. If a player wait is already
    // running, its state number stays and only the count restarts.
    EnterWait(kWaitLabel, state_ == kWaitLabel || state_ == kWaitPlayer);
}

void LayerControlCharaCursor::SetCursorVariant(uint8_t v) {
    const int32_t cell = CursorVariantCell(player_, v);
    if (cursorLayer_ == nullptr || cell < 0) return;
    char name[16];
    std::snprintf(name, sizeof name, "cursor%dp", player_ + 1);
    SetCastCell(cursorLayer_, name, cell);
}

// Cell 1 is the plain look, written directly so that it also works for player 0, for whom
// CursorVariantCell gives -1.
void LayerControlCharaCursor::ResetCursorVariant() {
    if (cursorLayer_ == nullptr) return;
    char name[16];
    std::snprintf(name, sizeof name, "cursor%dp", player_ + 1);
    SetCastCell(cursorLayer_, name, 1);
}

// A wait that will resume in kActive counts as idle, so label changes can follow one another
// without waiting for the previous one to finish.
bool LayerControlCharaCursor::IsIdle() const {
    return state_ == kActive || ((state_ == kWaitLabel || state_ == kWaitPlayer) && pendingState_ == kActive);
}

void LayerControlCharaCursor::Update() {
    if (hidden_) return;
    // The state is restored before its effect is applied, and the wait state itself has no effect
    // of its own.
    if ((state_ == kWaitLabel || state_ == kWaitPlayer) && StepWait()) {
        state_ = pendingState_;
        ApplyEffect(state_);
    }
    // The cursor jumps straight to its target with no easing, and the position is written to both
    // layers so that label and cursor stay together.
    position_ = target_;
    SetCastPosition(layer_, "cursor_nul", position_);
    SetCastPosition(cursorLayer_, "cursor_nul", position_);
}

// ---- LayerControlCharaIcon ----

void LayerControlCharaIcon::SetLayout(int32_t kind) {
    if (kind == 0 || kind == 1) Play(layer_, "pos_1_2p", false);
    if (kind == 2 || kind == 3) Play(layer_, "pos_4p", false);
    EnterWait(4, false);
}

// Keeps one bit per grid slot and touches no cast. Slots outside the grid are ignored, which also
// keeps the shift in range.
void LayerControlCharaIcon::SetSlotFlag(uint8_t slot, bool on) {
    if (slot >= charasel::kGridCells) return;
    slotFlags_ = on ? slotFlags_ | (1u << slot) : slotFlags_ & ~(1u << slot);
}

// Updates the bit and the lock cast together. Slots count from 0 but cast names from 1, so slot 0
// drives "lock1".
void LayerControlCharaIcon::SetSlotLocked(uint8_t slot, bool locked) {
    if (slot >= charasel::kGridCells) return;
    lockMask_ = locked ? lockMask_ | (1u << slot) : lockMask_ & ~(1u << slot);
    char name[16];
    std::snprintf(name, sizeof name, "lock%d", slot + 1);
    Cast(layer_, name).SetVisible(locked);
}

// State 1 turns into 3 and starts the loop once the in motion ends. When a wait ends, a parked 1
// or 2 is replayed through the request methods; state_ must already hold the parked value by then,
// or they would see 4 and park the request again.
void LayerControlCharaIcon::Update() {
    if (state_ == 1 && layer_ != nullptr && !layer_->IsEmpty() && layer_->IsAnimationEnded()) {
        state_ = 3;
        Play(layer_, "loop", false);
    } else if (state_ == 4 && StepWait()) {
        state_ = pendingState_;
        switch (state_) {
            case 1:
                RequestIn();
                break;
            case 2:
                RequestOut();
                break;
            case 3:
                Play(layer_, "loop", false);
                break;
            default:
                break;
        }
    }
}

// ---- LayerControlCharaInfo ----

bool LayerControlCharaInfo::WithinLimit(uint8_t player) const {
    return layout_ >= 0 && layout_ < 4 && player < kPanelLimit[layout_];
}

// Builds the cast name for a player's part and returns false, leaving out unwritten, when the
// layout has no such player. Layout 0 uses the bare name, so players 0 to 7 resolve to the same
// cast there; in layout 2, player 1's "chara" becomes "chara_2p".
bool LayerControlCharaInfo::PartName(uint8_t player, const char* part, char* out, size_t size) const {
    if (!WithinLimit(player)) return false;
    if (layout_ == 0) {
        std::snprintf(out, size, "%s", part);
    } else {
        std::snprintf(out, size, "%s_%dp", part, player + 1);
    }
    return true;
}

// Ties each of the eight user name texts to its own cast, "sysfont_1p" to "sysfont_8p". A null
// layer is stored but attaches nothing.
void LayerControlCharaInfo::SetLayer(TideWalkLayerHandle* layer) {
    layer_ = layer;
    if (layer == nullptr) return;
    for (int i = 0; i < 8; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "sysfont_%dp", i + 1);
        texts_[i].Attach(*layer, name, 0);
    }
}

// The name texts have their own visibility, so they are switched along with the layer.
void LayerControlCharaInfo::SetHidden(bool hidden) {
    LayerControlBase::SetHidden(hidden);
    for (SystemTextControl& t : texts_) t.SetVisible(!hidden);
}

void LayerControlCharaInfo::Update() {
    for (SystemTextControl& t : texts_) t.Update();
}

// layout_ decides later how part names are built and which players are valid, so set it before
// touching panels. An unknown kind is still stored, and part calls then do nothing.
void LayerControlCharaInfo::SetLayout(int32_t kind) {
    layout_ = kind;
    switch (kind) {
        case 0: Play(layer_, "pos_1p", false); break;
        case 1: Play(layer_, "pos_2p", false); break;
        case 2:
        case 3: Play(layer_, "pos_4p", false); break;
        default: break;
    }
}

// Does not look at IsClosed, unlike SetPartCell. ClosePanel can therefore hide parts at any time,
// but a call with visible set can also show a part of a closed panel.
void LayerControlCharaInfo::SetPartVisible(uint8_t player, const char* part, bool visible) {
    char name[32];
    if (layer_ == nullptr || !PartName(player, part, name, sizeof name)) return;
    Cast(layer_, name).SetVisible(visible);
}

// A negative cell hides the part; zero or above shows it and sets the image. Closed panels and
// players outside the layout are ignored.
void LayerControlCharaInfo::SetPartCell(uint8_t player, const char* part, int32_t cell) {
    char name[32];
    if (layer_ == nullptr || IsClosed(player) || !PartName(player, part, name, sizeof name)) return;
    TideWalkCastHandle cast = Cast(layer_, name);
    if (cell >= 0) {
        cast.SetVisible(true);
        cast.SetImageCell(cell);
    } else {
        cast.SetVisible(false);
    }
}

// Five parts are common to the layouts, and layouts 1 and 2 add their own. In layouts 0 and 3 the
// player mark and user name keep their visibility.
void LayerControlCharaInfo::SetPanelHidden(uint8_t player, bool hidden) {
    for (const char* part : {"chara", "chara_name", "chara_spec", "chara_spec_name", "control_txt"})
        SetPartVisible(player, part, !hidden);
    if (layout_ == 1) {
        for (const char* part : {"player", "user_name"}) SetPartVisible(player, part, !hidden);
    } else if (layout_ == 2) {
        for (const char* part : {"team", "player", "user_name", "line"}) SetPartVisible(player, part, !hidden);
    }
}

// Hides the panel and records the player's bit in closedMask_. Layout 3 keeps its background
// visible. The mask has eight bits, hence the limit on the player.
void LayerControlCharaInfo::ClosePanel(uint8_t player) {
    if (layout_ != 3) SetPartVisible(player, "bg", false);
    SetPanelHidden(player, true);
    if (player < 8) closedMask_ = static_cast<uint8_t>(closedMask_ | (1u << player));
}

// Shows the picture and name cell for a character, or hides both when it is negative. WithinLimit
// has passed, so both PartName calls below succeed.
void LayerControlCharaInfo::ShowCharacter(uint8_t player, int8_t character) {
    if (layer_ == nullptr || IsClosed(player) || !WithinLimit(player)) return;
    // In layout 0 the players share one set of casts, so only player 0 may write to them here.
    if (layout_ == 0 && player != 0) return;
    char chara[32], name[32];
    PartName(player, "chara", chara, sizeof chara);
    PartName(player, "chara_name", name, sizeof name);
    for (const char* cast : {chara, name}) {
        TideWalkCastHandle c = Cast(layer_, cast);
        c.SetVisible(character >= 0);
        if (character >= 0) c.SetImageCell(character);
    }
}

// The name cells come kGridCells after the picture cells on their own cast, so character 3 uses
// cells 3 and 3 + kGridCells. The test for a negative character matters for the name: -1 plus the
// offset would be a valid-looking cell instead of a request to hide.
void LayerControlCharaInfo::ShowSpec(uint8_t player, int8_t character, bool show) {
    SetPartCell(player, "chara_spec", show ? character : -1);
    SetPartCell(player, "chara_spec_name", show && character >= 0 ? character + charasel::kGridCells : -1);
}

// Numbers 1 to 7 map to cells 2 to 8, since cells 0 and 1 belong to the two labels set below.
// Other numbers leave the label as it is.
void LayerControlCharaInfo::SetPlayerLabel(uint8_t player, uint16_t n) {
    if (n >= 1 && n <= 7) SetPartCell(player, "player", n + 1);
}

void LayerControlCharaInfo::SetPlayerLabelOther(uint8_t player) { SetPartCell(player, "player", 0); }
void LayerControlCharaInfo::SetPlayerLabelMain(uint8_t player) { SetPartCell(player, "player", 1); }
void LayerControlCharaInfo::SetControlLabel(uint8_t player, uint8_t cell) { SetPartCell(player, "control_txt", cell); }

void LayerControlCharaInfo::SetControlLabelVisible(uint8_t player, bool visible) {
    SetPartVisible(player, "control_txt", visible);
}

void LayerControlCharaInfo::SetTeam(uint8_t player, int32_t team) {
    if (layout_ == 2) SetPartCell(player, "team", team);
}

// Only records the bit in voiceMask_; no cast changes here.
void LayerControlCharaInfo::SetVoiceMark(uint8_t player, bool on) {
    if (layer_ == nullptr || IsClosed(player) || player >= 8 || !WithinLimit(player)) return;
    voiceMask_ = on ? static_cast<uint8_t>(voiceMask_ | (1u << player)) : static_cast<uint8_t>(voiceMask_ & ~(1u << player));
}

// The visibility change applies in any layout that has the player, but the motion exists for
// layout 3 alone. For player 0 it plays "loop_1p" or "style_1p", restarted each time.
void LayerControlCharaInfo::ShowPlayerMark(uint8_t player, bool loop) {
    SetPartVisible(player, "player", loop);
    if (layout_ != 3) return;
    char motion[32];
    std::snprintf(motion, sizeof motion, "%s_%dp", loop ? "loop" : "style", player + 1);
    Play(layer_, motion, true);
}

// Tints the panel's parent cast by giving red, green and blue the same value: 100 for dimmed, 255
// for full brightness.
void LayerControlCharaInfo::SetPanelDimmed(uint8_t player, bool dim) {
    char name[32];
    std::snprintf(name, sizeof name, "null_chara%dp", player + 1);
    const uint8_t v = dim ? 100 : 255;
    Cast(layer_, name).SetColorRGB(v, v, v);
}

Point LayerControlCharaInfo::GetPanelAnchor(uint8_t player) const {
    char name[32];
    std::snprintf(name, sizeof name, "null_chara%dp", player + 1);
    // Starts at zero, so the result is defined as (0, 0) if the getter writes nothing.
    float pos[2] = {0, 0};
    Cast(layer_, name).GetPositionAndScale(pos, nullptr);
    return {pos[0], pos[1]};
}

// Layout 3 has a dedicated cast, read in world coordinates. The other layouts fall back to the
// panel anchor, which is read with the plain position getter instead.
Point LayerControlCharaInfo::GetControlSelectPosition(uint8_t player) const {
    if (layout_ != 3) return GetPanelAnchor(player);
    char name[32];
    std::snprintf(name, sizeof name, "pos_control_select_%dp", player + 1);
    float pos[2] = {0, 0};
    Cast(layer_, name).GetWorldPositionAndScale(pos, nullptr);
    return {pos[0], pos[1]};
}

// Returns a default Point in layout 0 and for players outside the layout, so callers can't tell
// that case from a real position of the same value.
Point LayerControlCharaInfo::GetMarkOkPosition(uint8_t player) const {
    if (layout_ < 1 || layout_ > 3 || !WithinLimit(player)) return {};
    char name[32];
    std::snprintf(name, sizeof name, "pos_mark_ok_%dp", player + 1);
    float pos[2] = {0, 0};
    Cast(layer_, name).GetWorldPositionAndScale(pos, nullptr);
    return {pos[0], pos[1]};
}

// Does nothing until owner_ is set, because the text control needs it to set the text.
void LayerControlCharaInfo::SetUserName(uint8_t player, const char16_t* text) {
    if (player >= 8 || owner_ == nullptr) return;
    texts_[player].SetText(owner_, text, 0, 38.0f, 1.0f, false);
}

// Switches the "user_name" cast, in layouts 1 to 3 only. The text drawn for the name is a separate
// object, switched by SetUserNameTextVisible.
void LayerControlCharaInfo::SetUserNameVisible(uint8_t player, bool visible) {
    if (layer_ == nullptr || IsClosed(player) || layout_ < 1 || layout_ > 3) return;
    SetPartVisible(player, "user_name", visible);
}

void LayerControlCharaInfo::SetUserNameTextVisible(uint8_t player, bool visible) {
    if (player < 8) texts_[player].SetVisible(visible);
}

// ---- MessageTextControl ----

void MessageTextControl::LoadMessages(TaskBase* owner, const char* basePath) {
    for (int f = 0; f < 2; ++f) {
        auto* manager = new MessageManager(owner, 1, 0);
        char font[128], table[128];
        std::snprintf(font, sizeof font, "%s_F%d%s.narc", basePath, f, kLanguage);
        std::snprintf(table, sizeof table, "%s%s.mtx", basePath, kLanguage);
        manager->SetFontByName(font, 0);
        manager->LoadMessageTable(table, 0);
        manager->SetDrawLayer(kMessageDrawLayer);
        managers_[f] = manager;
    }
}

void MessageTextControl::Attach(const TideWalkLayerHandle& layer, const char* castName) {
    layer_.Assign(layer);
    cast_ = layer.GetCast(castName);
    parameter_.screen = screen_;
    parameter_.ReadFromCast(cast_);
    active_ = true;
}

// Gives null for a font type outside the two slots, and callers must check for it.
MessageManager* MessageTextControl::Current() const {
    return parameter_.fontType < 2 ? managers_[parameter_.fontType] : nullptr;
}

// Rereads the cast first, since its font type decides which manager takes the message. Group and
// index are remembered so that Update can rebuild the text; without a manager they keep their old
// values.
void MessageTextControl::SetMessage(uint16_t group, uint16_t index) {
    parameter_.screen = screen_;
    parameter_.ReadFromCast(cast_);
    MessageManager* manager = Current();
    if (manager == nullptr) return;
    group_ = group;
    index_ = index;
    manager->Clear();
    manager->SetMessage(group, index);
    ApplyTextCastParameterToMessage(manager, parameter_);
    active_ = true;
}

// Follows changes to the cast, such as those made by layer motions. The message is rebuilt only
// when the parameters differ from the last ones, which spares the work on unchanged frames.
void MessageTextControl::Update() {
    if (!active_) return;
    TextCastParameter fresh;
    fresh.screen = screen_;
    fresh.ReadFromCast(cast_);
    if (fresh.SameAs(parameter_)) return;
    parameter_ = fresh;
    if (MessageManager* manager = Current()) {
        manager->Clear();
        manager->SetMessage(group_, index_);
        ApplyTextCastParameterToMessage(manager, parameter_);
    }
}

// Clears both managers, as either may hold text, and drops active_ so that Update does not bring
// the message back. SetMessage or Attach turns it on again.
void MessageTextControl::Clear() {
    for (MessageManager* m : managers_)
        if (m != nullptr) m->Clear();
    active_ = false;
}

void MessageTextControl::SetVisible(bool visible) {
    for (MessageManager* m : managers_)
        if (m != nullptr) m->SetVisible(visible);
}

// ---- LayerControlCharaText ----

void LayerControlCharaText::SetLayer(TideWalkLayerHandle* layer) {
    layer_ = layer;
    if (layer != nullptr) text_.Attach(*layer, "sysfont");
}

void LayerControlCharaText::SetHidden(bool hidden) {
    LayerControlBase::SetHidden(hidden);
    text_.SetVisible(!hidden);
}

void LayerControlCharaText::LoadTexts(TaskBase* owner) { text_.LoadMessages(owner, "vosk/text/charatext/charatext"); }

// Converts the grid slot to a character, whose number is the message index in group 0. A slot
// without a character leaves the previous text in place.
void LayerControlCharaText::ShowCharacterText(uint8_t slot) {
    const int32_t character = charasel::GetCharacterAtGridSlot(slot);
    if (character >= 0) text_.SetMessage(0, static_cast<uint16_t>(character));
}

void LayerControlCharaText::Open() {
    Play(layer_, "in", false);
    state_ = 1;
}

void LayerControlCharaText::Close() {
    Play(layer_, "out", false);
    state_ = 2;
}

// Hiding and clearing wait for the out motion, so the text stays up while the layer leaves. State
// 0 is closed, 1 open and 2 closing.
void LayerControlCharaText::Update() {
    text_.Update();
    if (state_ == 2 && IsLayerAnimationEnded()) {
        SetHidden(true);
        state_ = 0;
        text_.Clear();
    }
}

// ---- LayerControlCharaOk ----

void LayerControlCharaOk::Open() {
    state_ = 0;
    SetHidden(false);
    Play(layer_, "in", true);
}

void LayerControlCharaOk::Close() {
    state_ = 1;
    Play(layer_, "out", false);
}

void LayerControlCharaOk::SetPosition(Point p) { SetCastPosition(layer_, "mark_ok", p); }

void LayerControlCharaOk::Update() {
    if (state_ == 1 && layer_ != nullptr && !layer_->IsEmpty() && layer_->IsAnimationEnded()) {
        SetHidden(true);
        state_ = 2;
    }
}

// ---- LayerControlControlSelect ----

void LayerControlControlSelect::Open() {
    state_ = 1;
    Play(layer_, "in", false);
    if (layer_ != nullptr && layer_->Get() != nullptr) layer_->Get()->SetFrame(0);
}

void LayerControlControlSelect::Close() {
    Play(layer_, "out", false);
    state_ = 3;
}

// Ignored unless fully open. The value wraps at both ends: right from kValues - 1 gives 0, and
// left from 0 gives kValues - 1. Zero is tested before subtracting so the value does not pass
// below it.
void LayerControlControlSelect::Step(bool right) {
    if (state_ != 2) return;
    if (right) {
        Play(layer_, "press_r", true);
        value_ = value_ + 1 >= kValues ? 0 : value_ + 1;
    } else {
        Play(layer_, "press_l", true);
        value_ = value_ == 0 ? kValues - 1 : value_ - 1;
    }
    SetCastCell(layer_, "control_txt", static_cast<int32_t>(value_));
}

// Works in any state and stores v without a range check, so the caller must keep it below kValues.
void LayerControlControlSelect::SetValue(uint32_t v) {
    value_ = v;
    SetCastCell(layer_, "control_txt", static_cast<int32_t>(v));
}

void LayerControlControlSelect::SetPosition(Point p) { SetCastPosition(layer_, "null_control", p); }

// Without a usable layer the motion never counts as ended, so the control stays in state 1 or 3.
void LayerControlControlSelect::Update() {
    const bool ended = layer_ != nullptr && !layer_->IsEmpty() && layer_->IsAnimationEnded();
    if (state_ == 1 && ended) {
        state_ = 2;
    } else if (state_ == 3 && ended) {
        SetHidden(true);
        state_ = 0;
    }
}

// ---- LayerControlTeamBg ----

void LayerControlTeamBg::Open() {
    state_ = 0;
    Play(layer_, "in", false);
}

void LayerControlTeamBg::Close() {
    state_ = 1;
    Play(layer_, "out", false);
}

// State 0 becomes 2 when the in motion ends. State 1, set by Close, is left alone and the layer is
// not hidden.
void LayerControlTeamBg::Update() {
    if (state_ == 0 && layer_ != nullptr && !layer_->IsEmpty() && layer_->IsAnimationEnded()) state_ = 2;
}

// ---- LayerControlTeamCursor ----

void LayerControlTeamCursor::SetHidden(bool hidden) {
    hidden_ = hidden;
    SetLayerVisible(layer_, !hidden);
    SetLayerVisible(arrowLayer_, !hidden);
}

// Shows both layers, then plays the player motion. State 3 is the wait that keeps the state
// motions, which use the same layer, from replacing it too early.
void LayerControlTeamCursor::SetPlayer(uint8_t player) {
    player_ = player;
    EnterWait(3, state_ == 3);
    SetHidden(false);
    char motion[16];
    std::snprintf(motion, sizeof motion, "%dp", player + 1);
    Play(layer_, motion, false);
}

// State 0 is active, 1 inactive, 2 decided and 3 the wait. During the wait only the parked target
// changes, and Update applies its effect later.
void LayerControlTeamCursor::ApplyTarget(uint32_t target) {
    if (state_ != target) {
        if (state_ == 3) {
            pendingState_ = target;
        } else {
            pendingState_ = state_;
            state_ = target;
        }
    }
    if (state_ != 3) ApplyEffect(target);
}

// States 1 and 2 hide both arrows. State 0 runs the arrow motion but does not show them, so the
// caller must turn on the ones it wants.
void LayerControlTeamCursor::ApplyEffect(uint32_t state) {
    switch (state) {
        case 0:
            Play(layer_, "loop_on", false);
            Play(arrowLayer_, "loop", false);
            break;
        case 1:
            Play(layer_, "loop_off", false);
            SetLeftArrowVisible(false);
            SetRightArrowVisible(false);
            break;
        case 2:
            Play(layer_, "press", false);
            SetLeftArrowVisible(false);
            SetRightArrowVisible(false);
            break;
        default:
            break;
    }
}

void LayerControlTeamCursor::Activate() { ApplyTarget(0); }
void LayerControlTeamCursor::Deactivate() { ApplyTarget(1); }
void LayerControlTeamCursor::Decide() { ApplyTarget(2); }

// A negative cell keeps the icon already shown.
void LayerControlTeamCursor::SetTeamIcon(int8_t cell) {
    if (cell >= 0) SetCastCell(layer_, "team_icon", cell);
}

void LayerControlTeamCursor::SetCursorVariant(uint8_t v) {
    const int32_t cell = CursorVariantCell(player_, v);
    if (cell < 0) return;
    char name[24];
    std::snprintf(name, sizeof name, "cursor%dp_team", player_ + 1);
    SetCastCell(layer_, name, cell);
}

void LayerControlTeamCursor::ResetCursorVariant() {
    char name[24];
    std::snprintf(name, sizeof name, "cursor%dp_team", player_ + 1);
    SetCastCell(layer_, name, 1);
}

void LayerControlTeamCursor::SetPosition(Point p) {
    position_ = p;
    for (const char* cast : {"team_icon", "cursor_nul", "icon_ok"}) SetCastPosition(layer_, cast, p);
    for (const char* cast : {"arrow_l", "arrow_r"}) SetCastPosition(arrowLayer_, cast, p);
}

// leftArrowShown_ remembers the last value written, so repeated calls skip the cast. Changing the
// cast elsewhere would put the two out of step.
void LayerControlTeamCursor::SetLeftArrowVisible(bool visible) {
    if (arrowLayer_ == nullptr || visible == leftArrowShown_) return;
    Cast(arrowLayer_, "arrow_l01").SetVisible(visible);
    leftArrowShown_ = visible;
}

void LayerControlTeamCursor::SetRightArrowVisible(bool visible) {
    if (arrowLayer_ == nullptr || visible == rightArrowShown_) return;
    Cast(arrowLayer_, "arrow_r01").SetVisible(visible);
    rightArrowShown_ = visible;
}

void LayerControlTeamCursor::Update() {
    if (state_ == 3 && StepWait()) {
        state_ = pendingState_;
        ApplyEffect(state_);
    }
}

// ---- LayerControlTimer ----

void LayerControlTimer::SetPlace(int32_t kind) {
    if (kind == 0) Play(layer_, "pos_chara", false);
    if (kind == 1) Play(layer_, "pos_team", false);
    EnterWait(4, false);
}

// Clamps to what two digits can show, then splits: 47 gives cells 4 and 7, 125 shows as 99, and a
// negative value shows as 00.
void LayerControlTimer::SetSeconds(int32_t n) {
    n = std::clamp(n, 0, 99);
    SetCastCell(layer_, "time_number0", n / 10);
    SetCastCell(layer_, "time_number1", n % 10);
}

// State 3 is the resting state, reached when an in or out motion ends. After a wait, a parked 1 or
// 2 is replayed as a request, and any other parked state settles at 3.
void LayerControlTimer::Update() {
    const bool ended = layer_ != nullptr && !layer_->IsEmpty() && layer_->IsAnimationEnded();
    if ((state_ == 1 || state_ == 2) && ended) {
        state_ = 3;
    } else if (state_ == 4 && StepWait()) {
        state_ = pendingState_;
        if (state_ == 1) {
            RequestIn();
        } else if (state_ == 2) {
            RequestOut();
        } else {
            state_ = 3;
        }
    }
}

}  // namespace gumo::menu::CharaSelect
