// Texts of the pre-game settings: a message of the screen's table, a number, or a literal text
// drawn on a text cast of one of its layers, in the screen's two fonts.
//
// Rules:
// - The screen loads one message table and two fonts ("vosk/text/setup/setup..."; the loaders
//   put the current language into the names) and hands them to every text through ScreenTexts.
// - A text follows its cast: position, scale, rotation, colour (so the layer's fades), the font
//   type (user data "font_type" 0 or 1) and the alignments ("font_align_h", "font_align_v").
//   It is placed again only when one of them changed.
// - A text shows only while its layer is shown and its cast was not hidden by the screen.
// - Numbered messages put the number in place of the first circle mark of the message.
// - Value texts choose between a message of group 0 and a literal number (see SetValueText).
// - Main thread only. The two message boxes are tasks under the screen and die with it.
#pragma once
#include <cstdint>
#include <string>

#include "src/graphic/text/system_text.h"
#include "src/graphic/tidewalk/handles.h"

namespace gumo {
class MessageManager;
class ResFontBase;
class TaskBase;
namespace message {
class ResText;
}
}  // namespace gumo

namespace gumo::menu::pregame {

inline constexpr const char* kSetupTextBase = "vosk/text/setup/setup";
inline constexpr uint8_t kSetupTextDrawLayer = 40;

// Groups of the setup message table.
enum SetupGroup : uint16_t {
    kGroupValues = 0,      // values and page lines
    kGroupHelpBase = 1,    // + rule mode: one help line per item
    kGroupOptionHelp = 8,  // the options page's line per option
    kGroupBackgrounds = 9,
    kGroupSkins = 10,
    kGroupItemNames = 11,
    kGroupChallengeNames = 12,
    kGroupOptionNames = 13,
    kGroupModeNames = 14,
    kGroupHandicaps = 15,
    kGroupLabels = 16,
    kGroupNotices = 17,
    kGroupButtons = 18,  // main buttons 0-4, then kButtonOk, kButtonGameReset, kLineToEditor
    kSetupGroupCount = 19,
};
// Messages of group 0.
enum ValueMessage : uint16_t {
    kValueOther = 0,
    kValueUnset = 1,
    kValueOn = 2,
    kValueOff = 3,
    kValueAddOn = 10,  // an add-on background, skin or music; the circle takes its number
    kValueRandom = 16,
    kLineConfirm = 17,
    kLineReset = 18,
    kLineConfirmOptions = 19,
};
// Messages of the label group.
enum LabelMessage : uint16_t { kLabelYou = 0, kLabelPlayer = 1, kLabelCpu = 2, kLabelTeam = 3, kLabelTrack = 4,
                               kLabelNoMusic = 5 };
// Messages of the notice group.
enum NoticeMessage : uint16_t {
    kNoticeSaveFailed = 0,
    kNoticeModeUnavailable = 1,
    kNoticeTournamentUnavailable = 2,
};
enum ButtonMessage : uint16_t { kButtonOk = 5, kButtonGameReset = 6, kLineToEditor = 7 };
// Mode names: the mode, + kModeNameUnavailable when its match is not built.
inline constexpr uint16_t kModeNameUnavailable = 7;

// What the screen shares with every text.
struct ScreenTexts {
    TaskBase* owner = nullptr;
    ResFontBase* fonts[2] = {nullptr, nullptr};
    message::ResText* table = nullptr;
};

// What a value text shows: a message of group 0, or a literal number.
struct ValueText {
    bool literal = false;
    uint16_t index = 0;  // message of group 0
    int32_t number = 0;  // literal
};
// The value texts of the rule items: -2 (second special value) message 5, -1 (not set)
// message 1; kind 0 the number; kind 1 0 off (3), 1 on (2), else 0; kind 2 0-2 as 4-6, kind 3
// 0-2 as 7-9, else 0; kind 4 the challenge time limit and kind 5 the score target of the index.
ValueText ChooseValueText(uint32_t kind, int32_t value);
// The message with the number in place of its first circle mark (the message as it is when it
// has none); an empty text for a null message.
std::u16string NumberedMessage(const char16_t* message, int32_t number);

class MessageTextControl {
public:
    MessageTextControl() = default;
    MessageTextControl(const MessageTextControl&) = delete;
    MessageTextControl& operator=(const MessageTextControl&) = delete;

    // The cast the text follows (an empty layer or a missing cast: the text is never shown).
    void Attach(const TideWalkLayerHandle& layer, const char* cast);
    void SetTexts(const ScreenTexts* texts) { texts_ = texts; }
    void SetMessage(uint16_t group, uint16_t index);
    void SetNumberedMessage(uint16_t group, uint16_t index, int32_t number);
    void SetLiteral(const std::u16string& text);
    void SetValueText(uint32_t kind, int32_t value);
    // Shown while both the layer and the cast are shown.
    void SetLayerShown(bool shown);
    void SetCastShown(bool shown);
    // Once a frame: placed again when the cast moved or changed.
    void Update();
    // A box (pixels) the text is fitted into: a wider or taller text is scaled down on that axis
    // until it fits; 0 leaves the axis as the cast gives it.
    void SetFitBox(float width, float height);
    // The draw layer of the text (the setup texts' layer until set).
    void SetDrawLayer(uint8_t layer);
    uint8_t GetDrawLayer() const { return drawLayer_; }

    // Read by tests.
    bool IsMessage() const { return mode_ == kModeMessage; }
    uint16_t Group() const { return group_; }
    uint16_t Index() const { return index_; }
    const std::u16string& Literal() const { return literal_; }
    bool IsShown() const { return layerShown_ && castShown_; }
    bool IsCastShown() const { return castShown_; }
    MessageManager* Manager() const;

private:
    enum Mode : uint8_t { kModeNone, kModeMessage, kModeLiteral };
    void CreateManagers();
    void Refresh();
    void ApplyVisible();

    const ScreenTexts* texts_ = nullptr;
    TideWalkLayerHandle layer_;
    TideWalkCastHandle cast_;
    TextCastParameter parameter_;
    MessageManager* managers_[2] = {nullptr, nullptr};  // tasks under the screen
    Mode mode_ = kModeNone;
    uint16_t group_ = 0, index_ = 0;
    std::u16string literal_;
    bool layerShown_ = false, castShown_ = true;
    uint8_t drawLayer_ = kSetupTextDrawLayer;
    float fitWidth_ = 0, fitHeight_ = 0;
};

}  // namespace gumo::menu::pregame
