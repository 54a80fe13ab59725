// The layer controls of the pre-game settings: one small object per layer of its two scenes
// that shows, hides, plays, places and labels that layer. A control without a layer (the layer
// is missing from the scene) ignores every operation, so a missing layer makes its part
// invisible and inert but never stops the screen. Its texts (messages of the screen's table,
// numbers, names) are drawn on its text casts by message text controls made on first use.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "menus/pregame/message_text.h"
#include "src/graphic/tidewalk/handles.h"

namespace gumo::menu::pregame {

class LayerControl {
public:
    LayerControl() = default;
    virtual ~LayerControl() = default;
    LayerControl(const LayerControl&) = delete;
    LayerControl& operator=(const LayerControl&) = delete;

    void Bind(const TideWalkLayerHandle& layer) { layer_.Assign(layer); }
    const TideWalkLayerHandle& Layer() const { return layer_; }
    bool IsBound() const { return !layer_.IsEmpty(); }

    void SetShown(bool shown);
    bool IsShown() const;
    // Plays a motion of the layer; the motion already playing keeps running unless restarted (the
    // presses and highlights restart theirs). A missing motion leaves the layer as it is.
    void Play(const char* motion, bool restart = false);
    bool IsMotionEnded() const;
    // Shows the layer and plays "in"; a shown layer plays "out" and hides once it has ended.
    virtual void In();
    virtual void Out();
    // Once a frame: the end of "out" hides the layer; the texts follow their casts.
    virtual void Update();
    // The root cast takes the world position of an anchor cast of another layer.
    void PlaceAt(const TideWalkCastHandle& anchor);
    // A text cast shows an ASCII string; an image cast shows a cell.
    void SetText(const char* cast, const std::string& text);
    // Texts of the screen's table on a text cast (see message_text.h).
    void SetTexts(const ScreenTexts* texts) { texts_ = texts; }
    void ShowMessage(const char* cast, uint16_t group, uint16_t index);
    void ShowNumberedMessage(const char* cast, uint16_t group, uint16_t index, int32_t number);
    void ShowLiteral(const char* cast, const std::u16string& text);
    void ShowValue(const char* cast, uint32_t kind, int32_t value);
    // The text control of a cast (made on first use).
    MessageTextControl& Text(const char* cast);
    void SetCell(const char* cast, int32_t cell);
    void SetCastShown(const char* cast, bool shown);
    TideWalkCastHandle Cast(const char* name) const;
    // A cast's position (x, y) in its parent (local) or on the screen (world); (0, 0) without
    // the layer or the cast.
    void GetCastPosition(const char* cast, bool world, float pos[2]) const;
    // Puts a cast at (x, y) in its parent; nothing without the layer or the cast.
    void SetCastPosition(const char* cast, const float pos[2]);
    // The point (target pixels) lies on the cast; hidden casts count only with includeHidden.
    bool Hit(const char* cast, float x, float y, bool includeHidden) const;

protected:
    // The texts follow the layer's visibility and their casts.
    void UpdateTexts();

private:
    TideWalkLayerHandle layer_;
    bool leaving_ = false;
    const ScreenTexts* texts_ = nullptr;
    std::vector<std::pair<std::string, std::unique_ptr<MessageTextControl>>> textCasts_;
};

// A button of the main page or of the game-setting and option pages. It is lit ("on") or not;
// a change asked for while a motion runs waits for the motion's end (the pending action).
// States: 0 idle, 1 entering, 2 leaving, 3 pressed, 4 turning on, 5 turning off.
class LayerControlMainButton : public LayerControl {
public:
    enum State : uint32_t { kIdle = 0, kEntering = 1, kLeaving = 2, kPressed = 3, kTurningOn = 4, kTurningOff = 5 };
    enum Pending : uint32_t { kPendingNone = 0, kPendingOut = 2, kPendingPress = 3, kPendingOn = 4, kPendingOff = 5 };
    // "in_on" or "in_off" by the lit state; entering. Visibility is the caller's.
    void PlayIn();
    // Idle: "out_on" or "out_off", leaving (hidden at its end); otherwise the out waits.
    void PlayOut();
    // Idle: "press", and lit once it has ended; otherwise the press waits.
    void Press();
    // Lit (unlit): idle, "on" ("off") at once (clearPending drops a waiting action); otherwise
    // it waits for the running motion.
    void SetOn(bool clearPending);
    void SetOff(bool clearPending);
    // In() shows the button and plays its entry; Out() is PlayOut.
    void In() override;
    void Out() override { PlayOut(); }
    void Update() override;
    bool IsOn() const { return on_; }
    uint32_t GetState() const { return state_; }
    uint32_t GetPendingAction() const { return pending_; }

private:
    uint32_t state_ = kIdle;
    uint32_t pending_ = kPendingNone;
    bool on_ = false;
};

// The OK and reset buttons of the game-setting and option pages.
class LayerControlGameSetButton : public LayerControlMainButton {};

// The value arrows of the items and the handicap arrows: an entry, then a loop; a press plays
// once and returns to the loop. States: 0 entering, 1 leaving, 2 and 3 pressed, 4 looping.
class LayerControlArrow : public LayerControl {
public:
    enum State : uint32_t { kEntering = 0, kLeaving = 1, kPressedUp = 2, kPressedDown = 3, kLooping = 4 };
    // Shows the arrow and plays "in".
    void In() override;
    // "out"; hidden at its end.
    void Out() override;
    void Press();
    void PressUp();
    void PressDown();
    // Only while pressed or looping (an entering or leaving arrow ignores them).
    void PressRight();
    void PressLeft();
    void Update() override;
    uint32_t GetState() const { return state_; }

private:
    uint32_t state_ = kLooping;
};
class LayerControlMainArrow : public LayerControlArrow {};
// The up and down arrows of a handicap balloon.
class LayerControlHandiArrow : public LayerControlArrow {
public:
    // The player's colours ("style_<n>p").
    void PlayPlayerStyle(uint8_t player);
    // Both arrows' anchors ("null_arrow_up_offset", "null_arrow_down_offset") at a point.
    void SetArrowPosition(const float pos[2]);
};
class LayerControlGameArrow : public LayerControlArrow {};

// The arrow that leads into the item editor. States: 0 entering, 1 leaving, 2 pressed, 3 looping;
// a press plays out, and a leaving arrow is hidden on the next update.
class LayerControlMainUpArrow : public LayerControl {
public:
    enum State : uint32_t { kEntering = 0, kLeaving = 1, kPressed = 2, kLooping = 3 };
    void In() override;
    void Out() override;
    void Press();
    void Update() override;
    uint32_t GetState() const { return state_; }

private:
    uint32_t state_ = kLooping;
};

// The frame of the five main items ("pos_top"): its placement by layout, the anchors of the
// items and the rule's name.
class LayerControlMainSet : public LayerControl {
public:
    // Layout 0 plays "pos_top1p", layouts 1-3 "pos_top2p_4p"; other values nothing.
    void SetLayout(int32_t kind);
    // The world position of item n's anchor ("pos_top_set<n + 1>").
    TideWalkCastHandle GetSetAnchor(uint8_t n) const;
    // The rule's name (a message of the mode-name group) on "mode_name".
    void SetModeName(uint16_t name) { ShowMessage("mode_name", kGroupModeNames, name); }
    void PlayHandicapIn() { Play("in_hande"); }
    void PlayHandicapOut() { Play("out_hande"); }
};

// The help line of the item editor ("top_set_text"): enters and leaves as the up arrow does.
class LayerControlMainSetText : public LayerControlMainUpArrow {
public:
    // Both non-negative: the line of item `item` of rule mode `mode`; otherwise no text.
    void SetRuleText(int8_t mode, int8_t item);
    // As the arrow, but hidden only once its out has ended.
    void Update() override;
};

// A rule item row: its name, its value (read by the value kind of its item kind, see
// ChooseValueText) and its look: absent ("style_not", no value shown), present
// ("style_exist_off") or under the cursor ("style_exist_on").
class LayerControlMainItem : public LayerControl {
public:
    // kind -1: absent. Otherwise the name message and the value kind of the kind.
    void SetItem(int32_t kind, uint16_t nameGroup, uint16_t nameIndex);
    virtual void SetExists(bool exists);
    void SetValue(int32_t value);
    // Present items only.
    virtual void SetHighlight(bool on);
    bool Exists() const { return exists_; }
    int32_t GetItem() const { return item_; }
    uint32_t GetValueKind() const { return valueKind_; }
    int32_t GetValue() const { return value_; }

protected:
    // The value kind of an item kind (the rule items' table).
    virtual uint32_t ValueKindOf(int32_t kind) const;

private:
    int32_t item_ = -1;
    uint32_t valueKind_ = 0;
    int32_t value_ = 0;
    bool exists_ = true;
};

// The challenge modes' items: on/off, the time limit index and the score target index.
class LayerControlMainChallengeItem : public LayerControlMainItem {
protected:
    uint32_t ValueKindOf(int32_t kind) const override;
};

// A game-setting page item: its highlight follows its mark (0 none, 1 on, 2 off).
class LayerControlGameItem : public LayerControlMainItem {
public:
    void SetExists(bool exists) override;
    void SetHighlight(bool on) override;
    uint8_t GetMark() const { return mark_; }

private:
    uint8_t mark_ = 0;
};

// The handicap page's frame: where each player's balloon stands, for one, two, four or eight
// players.
class LayerControlHandiSet : public LayerControl {
public:
    // 0 one player, 1 two, 2 four, 3 eight ("pos_hand_1p" .. "pos_hand_8p"); others nothing.
    void SetLayout(int32_t kind);
    // The place of player's balloon ("pos_hand<n>p", in the frame).
    void GetHandPosition(uint8_t player, float pos[2]) const;
};

// A player's handicap balloon: the level's name and gauge on a plate in the player's colour.
// Two arts serve one to four players: the first holds the colours of players 1 and 2, the
// second ("shifted") those of players 2 to 4, so a shifted balloon shows cell player - 1.
class LayerControlHandiBalloon : public LayerControl {
public:
    static constexpr uint8_t kLevelCount = 5;
    void SetShift(bool shift) { shift_ = shift; }
    bool GetShift() const { return shift_; }
    // Levels 0-4: the gauge cells ("lv_bg", "lv_bg01", "lv_bg02") and the level's name ("lv_mg");
    // a level past 4 changes nothing.
    void SetLevel(uint8_t level);
    uint8_t GetLevel() const { return level_; }
    // The plate of player n ("hand_bg"): cell n, or n - 1 on a shifted balloon (modulo 256).
    void SetHandBackground(uint32_t player);
    int32_t GetHandBackgroundCell() const { return handCell_; }
    // The balloon's anchor ("null_hand") at a point.
    void SetBalloonPosition(const float pos[2]);

private:
    bool shift_ = false;
    uint8_t level_ = 0;
    int32_t handCell_ = -1;
};

// A ready / decided mark: the common one and one per player panel.
class LayerControlOkMark : public LayerControl {
public:
    // The mark ("mark_ok") at a point.
    void SetMarkPosition(const float pos[2]);
};

// The game-setting page's window. The first shows the mode's name and the description line of
// the cursor; both give the places of the page's rows and buttons.
class LayerControlGameSet : public LayerControl {
public:
    // The mode's name on "mode_name" (a message of the mode-name group).
    void SetModeName(uint16_t name);
    // mode < 0 or item < 0: no description. Items 17 and 18 are the lines of the OK and reset
    // buttons (group 0); any other item the help line of the mode's item (group mode + 1).
    void SetDescription(int8_t mode, int8_t item);
    // Screen positions of the OK button, the reset button and row n (0-4).
    void GetButtonPosition(float pos[2]) const;
    void GetResetButtonPosition(float pos[2]) const;
    void GetSetPosition(uint8_t n, float pos[2]) const;
};

// The presentation options page's window: the description line, and a preview of the option
// under the cursor (the stage's picture, the gumo skin, or the music and sounds sign).
class LayerControlOptionSet : public LayerControl {
public:
    static constexpr int32_t kRandomPicture = 41;
    static constexpr int32_t kRandomSkin = 15;
    // The cells that show the loaded add-on icon (textures 0 and 1 of the common scene).
    static constexpr int32_t kAddOnPictureCell = 42;
    static constexpr int32_t kAddOnSkinCell = 16;
    void SetModeName(uint16_t name);
    // 19: the OK line (group 0); another v >= 0: the line of option kind v; v < 0: none.
    void SetOptionDescription(int8_t v);
    // The stage's picture ("pic_bg"): cell v, the random picture for v < 0, the add-on icon for
    // an add-on's picture number (above 40).
    void SetPicture(int32_t v);
    // The skin's sample ("skin_gm"): cell v, the random sample for v < 0, the add-on icon for an
    // add-on skin (15 and above).
    void SetSkin(int32_t v);
    // Which preview shows: -1 none, 0 stage, 1 skin, 2 music and sounds; others nothing.
    void SetStyleKind(int32_t kind);
    // Screen position of row n (0-3) and of the OK button.
    void GetSetPosition(uint8_t n, float pos[2]) const;
    void GetButtonPosition(float pos[2]) const;
    int32_t GetStyleKind() const { return styleKind_; }
    int32_t GetPicture() const { return picture_; }
    int32_t GetSkin() const { return skin_; }

private:
    int32_t styleKind_ = -1;
    int32_t picture_ = 0;
    int32_t skin_ = 0;
};

// A row of the presentation options page: the option's name ("set_name") and its value
// ("sysfont"); a locked row shows its lock text ("lock_text") in place of the value.
class LayerControlOptionItem : public LayerControl {
public:
    // 0 background, 1 skin, 2 music, 3 sounds.
    void SetKind(uint32_t kind);
    void SetOnOffMode(bool on) { onOffMode_ = on; }
    void SetLocked(bool locked);
    // Absent ("style_not", no value) or present ("style_exist_off").
    void SetExists(bool exists);
    void SetHighlight(bool on);
    // On/off mode: ON for v != 0, OFF for 0. Otherwise by kind: background v's name (random for
    // v < 0); skin v's name (random for v < 0); music: the number v + 1 (at most three digits), OFF
    // for 0, random for v < 0; sounds: ON for 1, OFF for 0. Other kinds leave the text.
    void SetValue(int32_t v);
    // An add-on's value: "Add-on" and its number (1 and up).
    void SetAddOnValue(int32_t number);
    // The row's anchor ("null_set") at a point.
    void SetItemPosition(const float pos[2]);
    uint32_t GetKind() const { return kind_; }
    int32_t GetValue() const { return value_; }
    bool Exists() const { return exists_; }
    bool IsLocked() const { return locked_; }

private:
    uint32_t kind_ = 0;
    int32_t value_ = 0;
    bool exists_ = true;
    bool onOffMode_ = false;
    bool locked_ = false;
};

// The player panels of the player-count scene: one set of parts per slot ("<part>_<n>p"), for up
// to two (layouts 0 and 1), four (layout 2) or eight (layout 3) players; a slot at or above the
// limit is ignored.
class LayerControlPlayerInfo : public LayerControl {
public:
    // The box a user name is fitted into.
    static constexpr float kUserNameBoxWidth = 340, kUserNameBoxHeight = 38;
    // 0 one player, 1 two, 2 four, 3 eight; a negative kind changes nothing.
    void SetLayout(int32_t kind);
    // Entry and exit of the panels, in the layout's style.
    void In() override;
    void Out() override;
    // The slot's parts: picture, name, label, plate, user name, line and level (team in layout 2).
    void SetPanelVisible(uint8_t player, bool visible);
    void SetLevel(uint8_t player, uint8_t level);
    void SetLevelVisible(uint8_t player, bool visible);
    // Labels: the own-slot label, the human label ("<n>P") and a numbered computer label.
    void SetPlayerLabelMain(uint8_t player);
    void SetPlayerLabelOther(uint8_t player);
    void SetPlayerLabelCpu(uint8_t player, int32_t number);
    // Four-player layout only (other layouts leave the part as it is); team 0 hides the label.
    void SetTeam(uint8_t player, int32_t team);
    // The character's picture (layout 3's cell; the other layouts show the texture the screen
    // swapped in) and its name plate's cell (0-23).
    void ShowCharacter(uint8_t player, int32_t character);
    void SetCharacterHidden(uint8_t player, bool hidden);
    // Slots 0-3: the name on its text cast ("sysfont_<n>p"), fitted into kUserNameBoxWidth x
    // kUserNameBoxHeight.
    void SetUserName(uint8_t player, const std::u16string& name);
    // The name's part of the panel ("user_name_<n>p", the strip the name is written on).
    void SetUserNameVisible(uint8_t player, bool visible);
    // The user-name texts of slots 0-3: shown or not, and their draw layer.
    void SetTextVisible(uint8_t player, bool visible);
    void SetTextDrawLayer(uint8_t layer);
    // Eight-player layout only: the slot's panel lights ("on_<n>p") or dims ("off_<n>p").
    void PlayOnOff(uint8_t player, bool on);
    // Screen position of the player's OK mark ("pos_mark_ok_<n>p"); unchanged past the limit.
    void GetMarkOkPosition(uint8_t player, float pos[2]) const;
    uint32_t GetLimit() const { return limit_; }
    int32_t GetLayout() const { return layout_; }
    uint8_t GetLevel(uint8_t player) const { return levels_[player & 7]; }

private:
    bool Within(uint8_t player) const { return player < limit_; }
    static std::string Part(const char* part, uint8_t player);
    int32_t layout_ = 0;
    uint32_t limit_ = 2;
    uint8_t levels_[8] = {};
};

}  // namespace gumo::menu::pregame
