// The animated parts of the character-select screen: one small control per part of its two UI
// scenes, each holding a layer (or two) of the screen's layer table, a state and the operations
// that play the layer's motions and set its casts. The screen owns the controls, hands each its
// layer once the scenes are built and calls their Update once a frame (order: chara_select.cpp).
//
// Rules:
// - A control never owns its layers; a control without a layer still changes its state, and a
//   missing cast or motion is no error (nothing happens to it).
// - Playing a motion looks its name up on the layer; restart only where a call says so.
// - A wait state makes a change take effect one frame late: entering it keeps the previous state
//   as the pending one; the second Update after entering makes the pending state current and
//   does what the control lists for it.
// - Names with a player number use the player index + 1 ("1p" .. "8p").
// - Main thread only.
#pragma once
#include <array>
#include <cstdint>

#include "src/graphic/text/system_text.h"
#include "src/graphic/tidewalk/handles.h"

namespace gumo {
class MessageManager;
class TaskBase;
}

namespace gumo::menu::CharaSelect {

// Positions are in the scenes' design pixels (x right, y down).
struct Point {
    float x = 0, y = 0;
};

class LayerControlBase {
public:
    virtual ~LayerControlBase() = default;
    virtual void Update() {}
    virtual void SetLayer(TideWalkLayerHandle* layer) { layer_ = layer; }
    virtual void SetHidden(bool hidden);

    // True without a layer, else once the layer's motion has ended.
    bool IsLayerAnimationEnded() const;
    void PlayIn() { Play(layer_, "in", false); }
    void PlayOut() { Play(layer_, "out", false); }
    // In the wait state (4) the pending state becomes entering (1) / leaving (2); otherwise the
    // state changes at once and "in" / "out" plays.
    void RequestIn();
    void RequestOut();

    uint32_t GetState() const { return state_; }
    bool IsHidden() const { return hidden_; }
    TideWalkLayerHandle* GetLayer() const { return layer_; }

protected:
    static void Play(TideWalkLayerHandle* layer, const char* motion, bool restart);
    static TideWalkCastHandle Cast(TideWalkLayerHandle* layer, const char* name);
    static void SetCastCell(TideWalkLayerHandle* layer, const char* name, int32_t cell);
    static void SetCastPosition(TideWalkLayerHandle* layer, const char* name, Point p);
    static void SetLayerVisible(TideWalkLayerHandle* layer, bool visible);
    // Enters a wait state: the pending state keeps the current one (unless already waiting).
    void EnterWait(uint32_t waitState, bool alreadyWaiting);
    // One Update of a wait: true on the call that ends it.
    bool StepWait();

    uint32_t state_ = 0;
    uint32_t pendingState_ = 0;
    TideWalkLayerHandle* layer_ = nullptr;
    bool hidden_ = false;
    uint32_t waitFrames_ = 0;
};

// The screen's title: "index_charaselect_1p|2p|4p|8p".
class LayerControlMenuTitle : public LayerControlBase {
public:
    // The rule or challenge under the title: mode 255 (no challenge) shows cell 0 for a nonzero
    // flag (classic rule) and 1 otherwise; challenges 0, 1, 2 show cells 4, 2, 3.
    void SetSubTitleLogo(int8_t flag, uint8_t mode);
    // 1: team select; anything else: character select.
    void SetMainMenuLogo(uint32_t v);
};

// A player's cursor on the grid: the tag layer ("chara_cursor", the player labels above the
// cell) and the cursor layer ("chara_cursor_p", the frame in the player's colour).
// States: 0 active, 1 inactive, 2 decided, 3 waiting after a label change, 4 waiting after a
// player change.
class LayerControlCharaCursor : public LayerControlBase {
public:
    enum State : uint32_t { kActive = 0, kInactive = 1, kDecided = 2, kWaitLabel = 3, kWaitPlayer = 4 };

    void Update() override;
    void SetHidden(bool hidden) override;
    void SetCursorLayer(TideWalkLayerHandle* layer) { cursorLayer_ = layer; }
    void SetPlayer(uint8_t player);
    void SetPosition(Point p);
    Point GetPosition() const { return position_; }
    // Nothing at all while hidden; force (or the inactive state) shows both layers first.
    void Activate(bool force);
    void Deactivate();
    void Decide();
    // The players standing on this cursor's cell (bits 0..7); plays the label motion. Acts only
    // with a tag layer, while idle, and when the mask changed.
    void SetStackLabel(uint32_t mask);
    // The computer label of the cursor frame (player 1: v + 2, players 2 and 3: v + 1, 4-7: 1;
    // player 0 keeps his); Reset shows the person's label (cell 1).
    void SetCursorVariant(uint8_t v);
    void ResetCursorVariant();
    bool IsIdle() const;

    int8_t slot = -1;  // the grid cell under the cursor, written by the screen
    uint32_t GetStackMask() const { return stackMask_; }
    uint8_t GetPlayer() const { return player_; }

private:
    void ApplyTarget(uint32_t target);
    void ApplyEffect(uint32_t state);

    TideWalkLayerHandle* cursorLayer_ = nullptr;
    Point position_, target_;
    uint32_t stackMask_ = 0;
    uint8_t player_ = 0;
};

// The icon grid "chara_icon". States: 0 initial, 1 entering, 2 leaving, 3 shown, 4 waiting.
class LayerControlCharaIcon : public LayerControlBase {
public:
    void Update() override;
    // Layouts 0 and 1 play "pos_1_2p", 2 and 3 "pos_4p"; then the wait state.
    void SetLayout(int32_t kind);
    void SetSlotFlag(uint8_t slot, bool on);
    // Shows the lock mark "lock<slot + 1>" of a cell.
    void SetSlotLocked(uint8_t slot, bool locked);
    uint32_t GetSlotFlags() const { return slotFlags_; }

private:
    uint32_t slotFlags_ = 0;
    uint32_t lockMask_ = 0;
};

// The player panels "chara_info". A part is the cast of that name in the one-player layout and
// "<part>_<n>p" in the others, where only players below 2, 4 and 8 (layouts 1, 2, 3) have
// parts; other players are ignored. A closed panel is ignored by the operations that say so.
class LayerControlCharaInfo : public LayerControlBase {
public:
    void Update() override;
    void SetLayer(TideWalkLayerHandle* layer) override;
    void SetHidden(bool hidden) override;
    void SetOwner(TaskBase* owner) { owner_ = owner; }
    void SetLayout(int32_t kind);
    int32_t GetLayout() const { return layout_; }

    void SetPartVisible(uint8_t player, const char* part, bool visible);
    // Unless closed: a cell >= 0 shows the part with that cell, a negative one hides it.
    void SetPartCell(uint8_t player, const char* part, int32_t cell);
    void SetPanelHidden(uint8_t player, bool hidden);
    void ClosePanel(uint8_t player);
    bool IsClosed(uint8_t player) const { return player < 8 && (closedMask_ & (1u << player)) != 0; }
    void ShowCharacter(uint8_t player, int8_t character);
    void ShowSpec(uint8_t player, int8_t character, bool show);
    // Computer n (1-7) of the match: cell n + 1.
    void SetPlayerLabel(uint8_t player, uint16_t n);
    void SetPlayerLabelOther(uint8_t player);  // another person: cell 0
    void SetPlayerLabelMain(uint8_t player);   // the main local user: cell 1
    void SetControlLabel(uint8_t player, uint8_t cell);
    void SetControlLabelVisible(uint8_t player, bool visible);
    // Four-player layout only; a negative team hides it.
    void SetTeam(uint8_t player, int32_t team);
    void SetVoiceMark(uint8_t player, bool on);
    bool IsVoiceMarkSet(uint8_t player) const { return player < 8 && (voiceMask_ & (1u << player)) != 0; }
    void ShowPlayerMark(uint8_t player, bool loop);
    void SetPanelDimmed(uint8_t player, bool dim);
    Point GetPanelAnchor(uint8_t player) const;
    Point GetControlSelectPosition(uint8_t player) const;
    Point GetMarkOkPosition(uint8_t player) const;
    void SetUserName(uint8_t player, const char16_t* text);
    void SetUserNameVisible(uint8_t player, bool visible);
    void SetUserNameTextVisible(uint8_t player, bool visible);

private:
    // The part's cast name of a player, or false when the player has no parts.
    bool PartName(uint8_t player, const char* part, char* out, size_t size) const;
    bool WithinLimit(uint8_t player) const;

    int32_t layout_ = 0;
    uint8_t voiceMask_ = 0;
    uint8_t closedMask_ = 0;
    TaskBase* owner_ = nullptr;
    std::array<SystemTextControl, 8> texts_;
};

// A message of a table placed on a text cast, in two fonts (the cast's "font_type" 0 or 1).
class MessageTextControl {
public:
    MessageTextControl() = default;
    virtual ~MessageTextControl() = default;
    MessageTextControl(const MessageTextControl&) = delete;
    MessageTextControl& operator=(const MessageTextControl&) = delete;

    // "<base>_F0Japanese.narc" / "_F1" and "<base>Japanese.mtx" into two message boxes that are
    // tasks under the owner (draw layer 40).
    virtual void LoadMessages(TaskBase* owner, const char* basePath);
    // While shown, the text follows its cast (placed again only when the cast changed).
    virtual void Update();
    virtual void Clear();
    virtual void SetVisible(bool visible);
    void Attach(const TideWalkLayerHandle& layer, const char* castName);
    void SetMessage(uint16_t group, uint16_t index);
    bool IsActive() const { return active_; }
    MessageManager* GetManager(int fontType) const { return fontType == 0 || fontType == 1 ? managers_[fontType] : nullptr; }

private:
    MessageManager* Current() const;

    TideWalkLayerHandle layer_;
    TideWalkCastHandle cast_;
    TextCastParameter parameter_;
    uint8_t screen_ = 0;
    MessageManager* managers_[2] = {nullptr, nullptr};  // tasks under the owner
    bool active_ = false;
    uint16_t group_ = 0, index_ = 0;
};

// The one-player layout's message window with the character's description.
// States: 0 idle, 1 open, 2 closing.
class LayerControlCharaText : public LayerControlBase {
public:
    void Update() override;
    void SetLayer(TideWalkLayerHandle* layer) override;
    void SetHidden(bool hidden) override;
    void LoadTexts(TaskBase* owner);
    void ShowCharacterText(uint8_t slot);
    void Open();
    void Close();
    MessageTextControl& Text() { return text_; }

private:
    MessageTextControl text_;
};

// A player's ready mark "mark_ok". States: 0 shown, 1 closing, 2 closed.
class LayerControlCharaOk : public LayerControlBase {
public:
    void Update() override;
    void Open();
    void Close();
    void SetPosition(Point p);
};

// A player's pad button layout selector "control_select", values 0-8.
// States: 0 hidden, 1 entering, 2 live, 3 leaving.
class LayerControlControlSelect : public LayerControlBase {
public:
    static constexpr uint32_t kValues = 9;
    void Update() override;
    void Open();
    void Close();
    // Live only: one value right or left, wrapping.
    void Step(bool right);
    void SetValue(uint32_t v);
    uint32_t GetValue() const { return value_; }
    void SetPosition(Point p);
    void MarkChosen() { chosen_ = true; }
    bool IsChosen() const { return chosen_; }

private:
    uint32_t value_ = 0;
    bool chosen_ = false;
};

// The team selection's background "teamselecct_bg". States: 0 entering, 1 leaving, 2 shown.
class LayerControlTeamBg : public LayerControlBase {
public:
    void Update() override;
    void Open();
    void Close();
};

// A player's cursor of the team selection: the icon layer ("team_cursor_icon", the character's
// picture) and the arrow layer ("arrow"). States: 0 active, 1 inactive, 2 decided, 3 waiting.
class LayerControlTeamCursor : public LayerControlBase {
public:
    void Update() override;
    void SetHidden(bool hidden) override;
    void SetArrowLayer(TideWalkLayerHandle* layer) { arrowLayer_ = layer; }
    void SetPlayer(uint8_t player);
    void Activate();
    void Deactivate();
    void Decide();
    void SetTeamIcon(int8_t cell);
    void SetCursorVariant(uint8_t v);
    void ResetCursorVariant();
    void SetPosition(Point p);
    void SetLeftArrowVisible(bool visible);
    void SetRightArrowVisible(bool visible);

    int8_t team = 0;  // the kept team, written and read by the screen

private:
    void ApplyTarget(uint32_t target);
    void ApplyEffect(uint32_t state);

    TideWalkLayerHandle* arrowLayer_ = nullptr;
    uint8_t player_ = 0;
    bool rightArrowShown_ = true;
    bool leftArrowShown_ = true;
    Point position_;
};

// The countdown "time" of online matches. States: 0 initial, 1 entering, 2 leaving, 3 idle,
// 4 waiting.
class LayerControlTimer : public LayerControlBase {
public:
    void Update() override;
    // 0 by the grid ("pos_chara"), 1 by the teams ("pos_team"); then the wait state.
    void SetPlace(int32_t kind);
    // Clamped to 0..99, two digits.
    void SetSeconds(int32_t n);
};

// The cell variant rule shared by the two cursors' computer labels.
int32_t CursorVariantCell(uint8_t player, uint8_t v);

}  // namespace gumo::menu::CharaSelect
