/*
 * Drives the scene layers of the pre-game screen by name: a control plays motions on its layer,
 * sets image cells and fills text casts with messages, numbers or literal text. Calls such as In,
 * Press and Out start a motion and note a state; the per-frame Update carries that state on and
 * hides the layer when an exit is over. Texts live in separate MessageTextControl objects, so each
 * change of a layer's visibility has to be passed on to them. Layouts and item kinds select
 * motions, cast names and value formats, so they are set before the values that depend on them.
 */
#include "menus/pregame/pregame_widgets.h"

#include <algorithm>

namespace gumo::menu::pregame {

// Showing cancels an exit in progress; otherwise the next Update after the motion's end would hide
// the layer again. The texts receive IsShown() rather than the argument, so on an unbound control
// they stay hidden even when shown is true.
void LayerControl::SetShown(bool shown) {
    if (shown) leaving_ = false;
    if (IsBound()) layer_.SetVisible(shown);
    for (auto& t : textCasts_) t.second->SetLayerShown(IsShown());
}

bool LayerControl::IsShown() const { return IsBound() && layer_.IsVisible(); }

// A motion the layer does not have is ignored and the current one goes on, so callers may ask for
// motions that exist only in some layers. The frame is applied at once, so that cast positions
// read right after the call already follow the new motion.
void LayerControl::Play(const char* motion, bool restart) {
    if (!IsBound()) return;
    const uint32_t id = layer_.GetAnimationId(motion);
    if (id == 0xFFFFFFFFu) return;
    layer_.PlayAnimation(id, restart);
    layer_.ApplyCurrentFrame();
}

// An unbound control counts as ended; a state machine waiting for a motion then moves on instead
// of waiting forever.
bool LayerControl::IsMotionEnded() const { return !IsBound() || layer_.IsAnimationEnded(); }

void LayerControl::In() {
    SetShown(true);
    Play("in");
    leaving_ = false;
}

// Does nothing on a hidden layer or during a running exit, so repeated calls do not restart the
// motion. leaving_ is set even if the layer has no "out" motion; Update then hides it once its
// current motion has ended.
void LayerControl::Out() {
    if (!IsShown() || leaving_) return;
    Play("out");
    leaving_ = true;
}

void LayerControl::Update() {
    if (leaving_ && IsMotionEnded()) {
        leaving_ = false;
        SetShown(false);
    }
    UpdateTexts();
}

void LayerControl::UpdateTexts() {
    for (auto& t : textCasts_) {
        t.second->SetLayerShown(IsShown());
        t.second->Update();
    }
}

// Finds the text control of a cast or creates it on first use. The control must be bound by then,
// because the new text is attached to layer_ and given texts_ only here. The vector holds
// pointers, so a returned reference stays valid when later casts make it grow.
MessageTextControl& LayerControl::Text(const char* cast) {
    for (auto& t : textCasts_)
        if (t.first == cast) return *t.second;
    auto text = std::make_unique<MessageTextControl>();
    text->SetTexts(texts_);
    text->Attach(layer_, cast);
    textCasts_.emplace_back(cast, std::move(text));
    return *textCasts_.back().second;
}

void LayerControl::ShowMessage(const char* cast, uint16_t group, uint16_t index) { Text(cast).SetMessage(group, index); }

void LayerControl::ShowNumberedMessage(const char* cast, uint16_t group, uint16_t index, int32_t number) {
    Text(cast).SetNumberedMessage(group, index, number);
}

void LayerControl::ShowLiteral(const char* cast, const std::u16string& text) { Text(cast).SetLiteral(text); }

void LayerControl::ShowValue(const char* cast, uint32_t kind, int32_t value) { Text(cast).SetValueText(kind, value); }

// Moves the layer's root to the anchor's world x and y while keeping the root's own z and scale.
// The world values are written as the root's own position, so they match only if nothing above the
// root shifts it.
void LayerControl::PlaceAt(const TideWalkCastHandle& anchor) {
    TideWalkCastHandle root = Cast("root");
    if (anchor.IsEmpty() || root.IsEmpty()) return;
    float pos[3] = {0, 0, 0};
    float scale[3] = {1, 1, 1};
    anchor.GetWorldPositionAndScale(pos, scale);
    float own[3] = {0, 0, 0};
    float ownScale[3] = {1, 1, 1};
    root.GetPositionAndScale(own, ownScale);
    own[0] = pos[0];
    own[1] = pos[1];
    root.SetPositionAndScale(own, ownScale);
    layer_.ApplyCurrentFrame();
}

void LayerControl::SetText(const char* cast, const std::string& text) {
    TideWalkCastHandle c = Cast(cast);
    if (!c.IsEmpty()) c.SetText(text.c_str());
}

void LayerControl::SetCell(const char* cast, int32_t cell) {
    TideWalkCastHandle c = Cast(cast);
    if (!c.IsEmpty()) c.SetImageCell(cell);
}

void LayerControl::SetCastShown(const char* cast, bool shown) {
    TideWalkCastHandle c = Cast(cast);
    if (c.IsEmpty()) return;
    // A text cast only marks its text's place and stays hidden itself: the text is shown or hidden.
    uint32_t fontType = 0;
    // Only the presence of "font_type" matters here; the value read is not used.
    if (c.GetUserDataInt("font_type", &fontType)) Text(cast).SetCastShown(shown);
    else c.SetVisible(shown);
}

TideWalkCastHandle LayerControl::Cast(const char* name) const {
    if (!IsBound()) return TideWalkCastHandle();
    return layer_.GetCast(name);
}

// The position is zeroed first, so an unbound control or a missing cast gives (0, 0) and not stale
// values. world chooses between the scene position and the one relative to the cast's parent.
void LayerControl::GetCastPosition(const char* cast, bool world, float pos[2]) const {
    pos[0] = pos[1] = 0;
    TideWalkCastHandle c = Cast(cast);
    if (c.IsEmpty()) return;
    float p[3] = {0, 0, 0};
    float scale[3] = {1, 1, 1};
    if (world) c.GetWorldPositionAndScale(p, scale);
    else c.GetPositionAndScale(p, scale);
    pos[0] = p[0];
    pos[1] = p[1];
}

// Reads the cast's position first so that z and scale survive; pos is relative to the parent, as
// GetCastPosition returns it with world false.
void LayerControl::SetCastPosition(const char* cast, const float pos[2]) {
    TideWalkCastHandle c = Cast(cast);
    if (c.IsEmpty()) return;
    float p[3] = {0, 0, 0};
    float scale[3] = {1, 1, 1};
    c.GetPositionAndScale(p, scale);
    p[0] = pos[0];
    p[1] = pos[1];
    c.SetPositionAndScale(p, scale);
    layer_.ApplyCurrentFrame();
}

// includeHidden lifts the test on the layer's visibility and is also passed to the cast's own
// test, so hidden areas can still be hit.
bool LayerControl::Hit(const char* cast, float x, float y, bool includeHidden) const {
    if (!IsBound() || (!includeHidden && !layer_.IsVisible())) return false;
    TideWalkCastHandle c = Cast(cast);
    const float point[2] = {x, y};
    return !c.IsEmpty() && c.HitTest(point, includeHidden);
}

// ---- buttons ----

void LayerControlMainButton::PlayIn() {
    Play(on_ ? "in_on" : "in_off");
    state_ = kEntering;
    pending_ = kPendingNone;
}

void LayerControlMainButton::In() {
    SetShown(true);
    PlayIn();
}

// A button runs one motion at a time. A request made while it is busy goes into pending_, which
// holds a single entry, so the latest request replaces the earlier one.
void LayerControlMainButton::PlayOut() {
    if (state_ != kIdle) {
        pending_ = kPendingOut;
        return;
    }
    Play(on_ ? "out_on" : "out_off");
    state_ = kLeaving;
    pending_ = kPendingNone;
}

// on_ is left alone here and becomes true when Update runs the pending SetOn. For example, SetOff
// during the press replaces kPendingOn with kPendingOff, and the button plays "off" after the
// press and never lights.
void LayerControlMainButton::Press() {
    if (state_ != kIdle) {
        pending_ = kPendingPress;
        return;
    }
    Play("press");
    state_ = kPressed;
    pending_ = kPendingOn;  // lit once the press has ended
}

// on_ changes at once even if the motion has to wait, so an entry or exit started meanwhile picks
// the right variant. Update passes clearPending as true because it is running the pending request
// itself; left in place, that request would play again after each "on".
void LayerControlMainButton::SetOn(bool clearPending) {
    on_ = true;
    if (state_ != kIdle) {
        pending_ = kPendingOn;
        return;
    }
    Play("on");
    state_ = kTurningOn;
    if (clearPending) pending_ = kPendingNone;
}

// Mirror of SetOn: the flag drops now, the motion waits for an idle button, and clearPending
// removes the request that Update is carrying out.
void LayerControlMainButton::SetOff(bool clearPending) {
    on_ = false;
    if (state_ != kIdle) {
        pending_ = kPendingOff;
        return;
    }
    Play("off");
    state_ = kTurningOff;
    if (clearPending) pending_ = kPendingNone;
}

void LayerControlMainButton::Update() {
    // The end of an exit does not run pending_: a request made while leaving is not played then,
    // and the next PlayIn discards it.
    if (state_ == kLeaving) {
        if (IsMotionEnded()) {
            SetShown(false);
            state_ = kIdle;
        }
    } else if (state_ != kIdle && IsMotionEnded()) {
        // The state must be idle before the switch, since each of these calls would otherwise just
        // queue itself again.
        state_ = kIdle;
        switch (pending_) {
        case kPendingOut: PlayOut(); break;
        case kPendingPress: Press(); break;
        case kPendingOn: SetOn(true); break;
        case kPendingOff: SetOff(true); break;
        default: break;
        }
    }
    UpdateTexts();
}

// ---- arrows ----

void LayerControlArrow::In() {
    SetShown(true);
    state_ = kEntering;
    Play("in");
}

void LayerControlArrow::Out() {
    if (state_ == kLeaving) return;  // an out already running is not restarted
    state_ = kLeaving;
    Play("out");
}

// Ignored during an exit, so the arrow still gets hidden. Restarting the motion lets quick
// repeated presses each show from the first frame.
void LayerControlArrow::Press() {
    if (state_ == kLeaving) return;
    state_ = kPressedUp;
    Play("press", true);
}

void LayerControlArrow::PressUp() {
    if (state_ == kLeaving) return;
    state_ = kPressedUp;
    Play("press_up", true);
}

void LayerControlArrow::PressDown() {
    if (state_ == kLeaving) return;
    state_ = kPressedDown;
    Play("press_down", true);
}

// Compares states by number, unlike the other presses, so the order of the state enum decides
// which states accept a left or right press. Right shares kPressedUp and left shares kPressedDown;
// only the motions differ.
void LayerControlArrow::PressRight() {
    if (state_ < kPressedUp) return;
    state_ = kPressedUp;
    Play("press_r", true);
}

void LayerControlArrow::PressLeft() {
    if (state_ < kPressedUp) return;
    state_ = kPressedDown;
    Play("press_l", true);
}

// When an entry or press ends, "loop" starts once, and kLooping then keeps it from being started
// again each frame. After an exit kLooping is only the resting state of the hidden arrow; no
// motion is played.
void LayerControlArrow::Update() {
    if (state_ == kLeaving) {
        if (IsMotionEnded()) {
            SetShown(false);
            state_ = kLooping;
        }
    } else if (state_ != kLooping && IsMotionEnded()) {
        state_ = kLooping;
        Play("loop");
    }
    UpdateTexts();
}

// player counts from 0 and the motion names from 1: player 0 plays "style_1p".
void LayerControlHandiArrow::PlayPlayerStyle(uint8_t player) {
    const std::string motion = "style_" + std::to_string(player + 1) + "p";
    Play(motion.c_str());
}

// Both offset casts get the same position; the distance between the up and down arrows has to come
// from the scene.
void LayerControlHandiArrow::SetArrowPosition(const float pos[2]) {
    SetCastPosition("null_arrow_up_offset", pos);
    SetCastPosition("null_arrow_down_offset", pos);
}

// Layout 0 has a placement of its own, 1 to 3 share one, and any other number leaves the placement
// as it is.
void LayerControlMainSet::SetLayout(int32_t kind) {
    if (kind == 0) Play("pos_top1p");
    else if (kind >= 1 && kind <= 3) Play("pos_top2p_4p");
}

// n counts from 0, so 0 gives "pos_top_set1". The handle can be passed to PlaceAt, which ignores
// an empty one.
TideWalkCastHandle LayerControlMainSet::GetSetAnchor(uint8_t n) const {
    return Cast(("pos_top_set" + std::to_string(n + 1)).c_str());
}

// Each mode has its own message group, numbered from kGroupHelpBase, and the item is the index in
// it. A negative mode or item hides the line.
void LayerControlMainSetText::SetRuleText(int8_t mode, int8_t item) {
    if (mode >= 0 && item >= 0) {
        Text("text").SetCastShown(true);
        ShowMessage("text", static_cast<uint16_t>(kGroupHelpBase + mode), static_cast<uint16_t>(item));
    } else {
        Text("text").SetCastShown(false);
    }
}

void LayerControlMainUpArrow::In() {
    state_ = kEntering;
    SetShown(true);
    Play("in");
}

void LayerControlMainUpArrow::Out() {
    state_ = kLeaving;
    Play("out");
}

void LayerControlMainUpArrow::Press() {
    if (state_ == kLeaving) return;
    state_ = kPressed;
    Play("press", true);
}

// A press does not wait for its motion: the first Update after Press starts the exit and the
// second hides the arrow.
void LayerControlMainUpArrow::Update() {
    if (state_ == kEntering && IsMotionEnded()) {
        state_ = kLooping;
        Play("loop");
    } else if (state_ == kLeaving) {
        // The arrow goes at once: the frame after its out begins it is hidden.
        SetShown(false);
        state_ = kLooping;
    } else if (state_ == kPressed) {
        Out();
    }
    UpdateTexts();
}

// Holds back the base Update, which would hide the layer, and with it the text, one frame into the
// exit.
void LayerControlMainSetText::Update() {
    // The help line stays until its out has ended (its text is drawn apart from the layer).
    if (GetState() == kLeaving && !IsMotionEnded()) {
        UpdateTexts();
        return;
    }
    LayerControlMainUpArrow::Update();
}

// ---- items ----

void LayerControlMainItem::SetItem(int32_t kind, uint16_t nameGroup, uint16_t nameIndex) {
    if (kind < 0) {
        Play("style_not");
        Text("set_name").SetCastShown(false);
        Text("sysfont").SetCastShown(false);
        exists_ = false;
        item_ = -1;
        return;
    }
    Text("set_name").SetCastShown(true);
    ShowMessage("set_name", nameGroup, nameIndex);
    valueKind_ = ValueKindOf(kind);
    item_ = kind;
}

// Playing "style_exist_off" also removes a highlight, so SetHighlight belongs after this call.
void LayerControlMainItem::SetExists(bool exists) {
    Play(exists ? "style_exist_off" : "style_not");
    Text("sysfont").SetCastShown(exists);
    exists_ = exists;
}

void LayerControlMainItem::SetValue(int32_t value) {
    value_ = value;
    ShowValue("sysfont", valueKind_, value);
}

// Skipped for an absent row, because the highlight motions would replace "style_not" and make the
// row appear.
void LayerControlMainItem::SetHighlight(bool on) {
    if (!exists_ || !IsBound()) return;
    Play(on ? "style_exist_on" : "style_exist_off", true);
}

// The result is the kind passed to ShowValue. The table is indexed by rule item and needs an entry
// for a new one; numbers outside 0 to 23 fall back to 0.
uint32_t LayerControlMainItem::ValueKindOf(int32_t kind) const {
    static constexpr uint8_t kKinds[24] = {0, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 1, 1, 0, 1, 1, 2, 2, 0, 2, 3, 1, 0, 1};
    return kind >= 0 && kind < 24 ? kKinds[kind] : 0;
}

// Challenge items number their kinds separately, 0 to 2, and so need their own table.
uint32_t LayerControlMainChallengeItem::ValueKindOf(int32_t kind) const {
    static constexpr uint8_t kKinds[3] = {1, 4, 5};
    return kind >= 0 && kind < 3 ? kKinds[kind] : 0;
}

// mark_ is 0 for an absent row, 1 for a highlighted one and 2 for a plain one; SetHighlight relies
// on the 0 to leave absent rows alone.
void LayerControlGameItem::SetExists(bool exists) {
    LayerControlMainItem::SetExists(exists);
    mark_ = exists ? 2 : 0;
}

void LayerControlGameItem::SetHighlight(bool on) {
    if (mark_ == 0) return;
    Play(on ? "style_exist_on" : "style_exist_off", true);
    mark_ = on ? 1 : 2;
}

// ---- handicaps ----

void LayerControlHandiSet::SetLayout(int32_t kind) {
    static constexpr const char* kPlaces[4] = {"pos_hand_1p", "pos_hand_2p", "pos_hand_4p", "pos_hand_8p"};
    if (kind >= 0 && kind < 4) Play(kPlaces[kind]);
}

// Gives the position relative to the parent, the same form SetBalloonPosition writes. The
// placement comes from the motion SetLayout plays, so the layout is chosen first. Player 0 reads
// "pos_hand1p".
void LayerControlHandiSet::GetHandPosition(uint8_t player, float pos[2]) const {
    const std::string cast = "pos_hand" + std::to_string(player + 1) + "p";
    GetCastPosition(cast.c_str(), false, pos);
}

// A level out of range is dropped and the old one stays. One index serves the three background
// cells and the message, so pictures and texts must keep the same order.
void LayerControlHandiBalloon::SetLevel(uint8_t level) {
    if (level >= kLevelCount) return;
    level_ = level;
    for (const char* cast : {"lv_bg", "lv_bg01", "lv_bg02"}) SetCell(cast, level);
    ShowMessage("lv_mg", kGroupHandicaps, level);
}

// With shift_ set, the cells start one player later: player 3 gets cell 2. Player 0 would wrap
// round in unsigned arithmetic and end as cell 255.
void LayerControlHandiBalloon::SetHandBackground(uint32_t player) {
    handCell_ = static_cast<int32_t>((player - (shift_ ? 1u : 0u)) % 256u);
    SetCell("hand_bg", handCell_);
}

void LayerControlHandiBalloon::SetBalloonPosition(const float pos[2]) { SetCastPosition("null_hand", pos); }

void LayerControlOkMark::SetMarkPosition(const float pos[2]) { SetCastPosition("mark_ok", pos); }

// ---- game-setting and option windows ----

void LayerControlGameSet::SetModeName(uint16_t name) { ShowMessage("mode_name", kGroupModeNames, name); }

// The confirm and reset lines come from the common values group, whatever the mode, but a negative
// mode still hides them. Other items use the help group of their mode.
void LayerControlGameSet::SetDescription(int8_t mode, int8_t item) {
    MessageTextControl& text = Text("sysfont");
    if (mode < 0 || item < 0) {
        text.SetCastShown(false);
        return;
    }
    text.SetCastShown(true);
    if (item == kLineConfirm || item == kLineReset) text.SetMessage(kGroupValues, static_cast<uint16_t>(item));
    else text.SetMessage(static_cast<uint16_t>(kGroupHelpBase + mode), static_cast<uint16_t>(item));
}

void LayerControlGameSet::GetButtonPosition(float pos[2]) const { GetCastPosition("pos_gamepicset_btn", true, pos); }

void LayerControlGameSet::GetResetButtonPosition(float pos[2]) const {
    GetCastPosition("pos_gameset_btn_reset", true, pos);
}

// World position of row n, counted from 0: n = 0 reads "pos_gameset_set1".
void LayerControlGameSet::GetSetPosition(uint8_t n, float pos[2]) const {
    const std::string cast = "pos_gameset_set" + std::to_string(n + 1);
    GetCastPosition(cast.c_str(), true, pos);
}

void LayerControlOptionSet::SetModeName(uint16_t name) { ShowMessage("mode_name", kGroupModeNames, name); }

// v is an index into the option help, except kLineConfirmOptions, which is taken from the values
// group, and negative numbers, which hide the text.
void LayerControlOptionSet::SetOptionDescription(int8_t v) {
    MessageTextControl& text = Text("sysfont");
    if (v < 0) {
        text.SetCastShown(false);
        return;
    }
    text.SetCastShown(true);
    if (v == kLineConfirmOptions) text.SetMessage(kGroupValues, kLineConfirmOptions);
    else text.SetMessage(kGroupOptionHelp, static_cast<uint16_t>(v));
}

// A negative v shows the random picture. Numbers from kRandomPicture upwards are add-ons and share
// one cell, so the number does not choose the image here: the add-on's icon has to be in the
// texture already. picture_ keeps v itself, not the cell.
void LayerControlOptionSet::SetPicture(int32_t v) {
    picture_ = v;
    SetCastShown("pic_bg", true);
    SetCell("pic_bg", v < 0 ? kRandomPicture : v >= kRandomPicture ? kAddOnPictureCell : v);
}

// Works as SetPicture does, with the skin's own limits and cells.
void LayerControlOptionSet::SetSkin(int32_t v) {
    skin_ = v;
    SetCastShown("skin_gm", true);
    SetCell("skin_gm", v < 0 ? kRandomSkin : v >= kRandomSkin ? kAddOnSkinCell : v);
}

// The table is shifted by one so that -1 selects "style_nothing" and 2 selects "style_bgm_se".
// Other kinds are recorded but leave the last style showing.
void LayerControlOptionSet::SetStyleKind(int32_t kind) {
    static constexpr const char* kStyles[4] = {"style_nothing", "style_bg", "style_gumo", "style_bgm_se"};
    styleKind_ = kind;
    if (kind >= -1 && kind <= 2) Play(kStyles[kind + 1]);
}

void LayerControlOptionSet::GetSetPosition(uint8_t n, float pos[2]) const {
    const std::string cast = "pos_picset_set" + std::to_string(n + 1);
    GetCastPosition(cast.c_str(), true, pos);
}

void LayerControlOptionSet::GetButtonPosition(float pos[2]) const { GetCastPosition("pos_gamepicset_btn", true, pos); }

// ---- option rows ----

void LayerControlOptionItem::SetKind(uint32_t kind) {
    kind_ = kind;
    ShowMessage("set_name", kGroupOptionNames, static_cast<uint16_t>(kind));
}

// Either text is shown only if the row exists. SetExists applies the same two conditions, so the
// order of the two calls does not matter.
void LayerControlOptionItem::SetLocked(bool locked) {
    locked_ = locked;
    Text("sysfont").SetCastShown(!locked && exists_);
    // A locked row shows the "other value" mark where its value stood.
    if (locked) ShowMessage("lock_text", kGroupValues, kValueOther);
    Text("lock_text").SetCastShown(locked && exists_);
}

void LayerControlOptionItem::SetExists(bool exists) {
    Play(exists ? "style_exist_off" : "style_not");
    exists_ = exists;
    Text("set_name").SetCastShown(exists);
    Text("sysfont").SetCastShown(exists && !locked_);
    Text("lock_text").SetCastShown(exists && locked_);
}

void LayerControlOptionItem::SetHighlight(bool on) { Play(on ? "style_exist_on" : "style_exist_off", true); }

// on/off mode overrides the kind. Otherwise a negative background, skin or music value means
// random, and the random texts of backgrounds and skins sit at the same index as their random
// pictures.
void LayerControlOptionItem::SetValue(int32_t v) {
    value_ = v;
    MessageTextControl& text = Text("sysfont");
    if (onOffMode_) {
        text.SetMessage(kGroupValues, v != 0 ? kValueOn : kValueOff);
        return;
    }
    switch (kind_) {
    case 0: text.SetMessage(kGroupBackgrounds, static_cast<uint16_t>(v < 0 ? LayerControlOptionSet::kRandomPicture : v)); break;
    case 1: text.SetMessage(kGroupSkins, static_cast<uint16_t>(v < 0 ? LayerControlOptionSet::kRandomSkin : v)); break;
    case 2:
        if (v < 0) {
            text.SetMessage(kGroupValues, kValueRandom);
        } else if (v == 0) {
            text.SetMessage(kGroupValues, kValueOff);
        } else {
            // The track's number, at most three digits.
            std::string digits = std::to_string(static_cast<int64_t>(v) + 1);
            digits.resize(std::min<size_t>(digits.size(), 3));
            text.SetLiteral(std::u16string(digits.begin(), digits.end()));
        }
        break;
    // The messages run opposite to the values: 0 takes index 3 and 3 takes index 0. Anything else
    // shows the "other value" text.
    case 3: text.SetMessage(kGroupValues, static_cast<uint16_t>(v >= 0 && v <= 3 ? 3 - v : kValueOther)); break;
    default: break;
    }
}

// Add-ons have no name in the table and show a common message with their number. value_ then holds
// that number, not a list index.
void LayerControlOptionItem::SetAddOnValue(int32_t number) {
    value_ = number;
    Text("sysfont").SetNumberedMessage(kGroupValues, kValueAddOn, number);
}

void LayerControlOptionItem::SetItemPosition(const float pos[2]) { SetCastPosition("null_set", pos); }

// ---- player panels ----

std::string LayerControlPlayerInfo::Part(const char* part, uint8_t player) {
    return std::string(part) + "_" + std::to_string(player + 1) + "p";
}

// Call this before the other methods, which choose motions and casts by layout_ and slots by
// limit_. The one-player layout also gets two slots; layout 2 has four and layout 3 eight.
void LayerControlPlayerInfo::SetLayout(int32_t kind) {
    if (kind < 0) return;
    layout_ = kind;
    limit_ = kind <= 1 ? 2u : kind == 2 ? 4u : 8u;
}

void LayerControlPlayerInfo::In() {
    SetShown(true);
    Play(layout_ == 0 ? "in_style_1p" : layout_ == 1 ? "in_style_2p" : "in");
}

void LayerControlPlayerInfo::Out() {
    if (!IsShown()) return;
    LayerControl::Out();  // hidden once the exit has ended
    // Replaces the plain "out" the base may have started. The base call is still needed because it
    // sets leaving_, which makes Update hide the panels when this motion ends.
    Play(layout_ == 0 ? "out_style_1p" : layout_ == 1 ? "out_style_2p" : "out");
}

// Each layout has a different set of casts: layout 3 skips the background, name and line, and only
// layout 2 has a team. Showing a panel also shows its team mark and character, so SetTeam with 0
// or SetCharacterHidden must follow it to take effect. The text in "sysfont" is left to
// SetTextVisible.
void LayerControlPlayerInfo::SetPanelVisible(uint8_t player, bool visible) {
    if (!Within(player)) return;
    for (const char* part : {"chara", "chara_name", "player"}) SetCastShown(Part(part, player).c_str(), visible);
    if (layout_ != 3)
        for (const char* part : {"bg", "user_name", "line"}) SetCastShown(Part(part, player).c_str(), visible);
    SetLevelVisible(player, visible);
    if (layout_ == 2) SetCastShown(Part("team", player).c_str(), visible);
}

// levels_ keeps the level as given, while the display stops at cell 4: level 7 is stored as 7 and
// drawn as 4.
void LayerControlPlayerInfo::SetLevel(uint8_t player, uint8_t level) {
    if (!Within(player)) return;
    levels_[player] = level;
    const int32_t cell = level < 4 ? level : 4;
    SetCell(Part("lv_bg", player).c_str(), cell);
    SetCell((Part("lv_bg", player) + "01").c_str(), cell);
    ShowMessage(Part("lv_mg", player).c_str(), kGroupHandicaps, static_cast<uint16_t>(cell));
}

void LayerControlPlayerInfo::SetTextVisible(uint8_t player, bool visible) {
    if (Within(player) && player < 4) Text(Part("sysfont", player).c_str()).SetCastShown(visible);
}

void LayerControlPlayerInfo::SetTextDrawLayer(uint8_t layer) {
    // Both bounds count: the two small layouts stop at two slots, and the eight-player one at the
    // four name texts handled here.
    for (uint8_t p = 0; p < 4 && p < limit_; ++p) Text(Part("sysfont", p).c_str()).SetDrawLayer(layer);
}

void LayerControlPlayerInfo::PlayOnOff(uint8_t player, bool on) {
    if (Within(player) && layout_ == 3) Play(Part(on ? "on" : "off", player).c_str(), true);
}

void LayerControlPlayerInfo::SetLevelVisible(uint8_t player, bool visible) {
    if (!Within(player)) return;
    SetCastShown(Part("lv_bg", player).c_str(), visible);
    SetCastShown((Part("lv_bg", player) + "01").c_str(), visible);
    SetCastShown(Part("lv_mg", player).c_str(), visible);
}

void LayerControlPlayerInfo::SetPlayerLabelMain(uint8_t player) {
    if (Within(player)) ShowMessage(Part("player", player).c_str(), kGroupLabels, kLabelYou);
}

// The label counts from 1, so slot 1 reads "2P".
void LayerControlPlayerInfo::SetPlayerLabelOther(uint8_t player) {
    if (Within(player)) ShowNumberedMessage(Part("player", player).c_str(), kGroupLabels, kLabelPlayer, player + 1);
}

// number is the caller's own count of CPU players and need not match the slot.
void LayerControlPlayerInfo::SetPlayerLabelCpu(uint8_t player, int32_t number) {
    if (Within(player)) ShowNumberedMessage(Part("player", player).c_str(), kGroupLabels, kLabelCpu, number);
}

void LayerControlPlayerInfo::SetTeam(uint8_t player, int32_t team) {
    // Only the four-player panels show a team.
    if (!Within(player) || layout_ != 2) return;
    SetCastShown(Part("team", player).c_str(), team != 0);
    if (team != 0) ShowNumberedMessage(Part("team", player).c_str(), kGroupLabels, kLabelTeam, team);
}

// Numbers outside 0 to 23 are ignored and the previous character stays.
void LayerControlPlayerInfo::ShowCharacter(uint8_t player, int32_t character) {
    if (!Within(player) || character < 0 || character >= 24) return;
    // The eight-player panels pick the cell; the others show the texture the screen swapped in.
    if (layout_ == 3) SetCell(Part("chara", player).c_str(), character);
    SetCell(Part("chara_name", player).c_str(), character);
}

void LayerControlPlayerInfo::SetCharacterHidden(uint8_t player, bool hidden) {
    if (!Within(player)) return;
    SetCastShown(Part("chara", player).c_str(), !hidden);
    SetCastShown(Part("chara_name", player).c_str(), !hidden);
}

// Only the first four slots take a name. It is shown as given and not looked up in the message
// table.
void LayerControlPlayerInfo::SetUserName(uint8_t player, const std::u16string& name) {
    if (!Within(player) || player >= 4) return;
    const std::string cast = Part("sysfont", player);
    Text(cast.c_str()).SetFitBox(kUserNameBoxWidth, kUserNameBoxHeight);
    ShowLiteral(cast.c_str(), name);
}

// pos is not written for a slot outside the layout, so the caller must give it a starting value; a
// missing cast gives (0, 0).
void LayerControlPlayerInfo::GetMarkOkPosition(uint8_t player, float pos[2]) const {
    if (Within(player)) GetCastPosition(Part("pos_mark_ok", player).c_str(), true, pos);
}

// Switches the "user_name" cast only; the name text itself is in "sysfont" and follows
// SetTextVisible.
void LayerControlPlayerInfo::SetUserNameVisible(uint8_t player, bool visible) {
    if (Within(player)) SetCastShown(Part("user_name", player).c_str(), visible);
}

}  // namespace gumo::menu::pregame
