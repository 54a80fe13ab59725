/*
 * Shows text on the casts of a scene layer, as a table message or as a literal string, laid out
 * with the parameters read from the cast. The setters store what to show and end in Refresh, which
 * clears both font managers, fills the one for the cast's font type, then applies the fit box and
 * visibility. Numbers become literal strings first. Update runs Refresh again when the cast's
 * parameters have changed. Attach comes before the setters: it draws nothing itself, and Refresh
 * returns at once without a cast.
 */
#include "menus/pregame/message_text.h"

#include "menus/pregame/rule_items.h"
#include "src/graphic/text/message_manager.h"
#include "src/system/text/mtx.h"

namespace gumo::menu::pregame {
namespace message_text {

constexpr char16_t kNumberMark = u'\u25CB';

// Copying char by char is enough, as std::to_string gives only digits and a minus sign, which have
// the same values in UTF-16.
std::u16string Digits(int32_t number) {
    const std::string s = std::to_string(number);
    return std::u16string(s.begin(), s.end());
}

}  // namespace message_text

ValueText ChooseValueText(uint32_t kind, int32_t value) {
    auto message = [](uint16_t index) { return ValueText{false, index, 0}; };
    auto number = [](int32_t n) { return ValueText{true, 0, n}; };
    // The two special values are tested before the kind, so they win even for kinds that show a
    // number.
    if (value == kValueSecond) return message(5);
    if (value == kValueNotSet) return message(kValueUnset);
    switch (kind) {
    case 0: return number(value);
    case 1: return message(value == 0 ? kValueOff : value == 1 ? kValueOn : kValueOther);
    // The range is checked before the narrowing cast, so a negative or large value cannot wrap
    // onto another message; value 2 gives message 6.
    case 2: return message(value >= 0 && value <= 2 ? static_cast<uint16_t>(4 + value) : static_cast<uint16_t>(kValueOther));
    case 3: return message(value >= 0 && value <= 2 ? static_cast<uint16_t>(7 + value) : static_cast<uint16_t>(kValueOther));
    case 4: return number(GetChallengeTimeLimit(value));
    case 5: return number(GetChallengeScoreTarget(value));
    default: return message(kValueOther);
    }
}

// Only the first mark is replaced: two marks with number 12 give "12" and then the second mark
// unchanged. A null message gives an empty string.
std::u16string NumberedMessage(const char16_t* message, int32_t number) {
    std::u16string out;
    if (message == nullptr) return out;
    bool placed = false;
    // The body also steps p over a code's operand, but not when that unit is 0, so the terminator
    // is still met here.
    for (const char16_t* p = message; *p != 0 && *p != message::kCodeEnd; ++p) {
        if (!placed && *p == message_text::kNumberMark) {
            out += message_text::Digits(number);
            placed = true;
            continue;
        }
        out.push_back(*p);
        // A code's operand is copied as it stands, never taken for a mark.
        if (message::IsControlUnit(*p) && message::ControlCodeOperands(*p) == 1 && p[1] != 0) out.push_back(*++p);
    }
    return out;
}

void MessageTextControl::Attach(const TideWalkLayerHandle& layer, const char* cast) {
    layer_.Assign(layer);
    cast_ = layer_.IsEmpty() ? TideWalkCastHandle() : layer_.GetCast(cast);
    layerShown_ = !layer_.IsEmpty() && layer_.IsVisible();
    parameter_ = TextCastParameter();
    parameter_.ReadFromCast(cast_);
}

// The layer is also remembered, because the managers may not exist until the first Refresh.
void MessageTextControl::SetDrawLayer(uint8_t layer) {
    drawLayer_ = layer;
    for (MessageManager* m : managers_)
        if (m != nullptr) m->SetDrawLayer(layer);
}

void MessageTextControl::CreateManagers() {
    // Both managers are made together, so testing the first is enough. Without texts or an owner
    // nothing is made, and the next Refresh tries again.
    if (managers_[0] != nullptr || texts_ == nullptr || texts_->owner == nullptr) return;
    for (int f = 0; f < 2; ++f) {
        auto* manager = new MessageManager(texts_->owner, 1, 0);
        manager->SetFont(texts_->fonts[f], 0);
        manager->SetMessageTable(texts_->table);
        manager->SetDrawLayer(drawLayer_);
        manager->SetVisible(false);
        managers_[f] = manager;
    }
}

MessageManager* MessageTextControl::Manager() const {
    // The font type is the index into the managers; a type of 2 or more gives null, and Refresh
    // then leaves both cleared.
    return parameter_.fontType < 2 ? managers_[parameter_.fontType] : nullptr;
}

void MessageTextControl::SetMessage(uint16_t group, uint16_t index) {
    mode_ = kModeMessage;
    group_ = group;
    index_ = index;
    literal_.clear();
    Refresh();
}

// The number is put in once and the result kept as a literal, so a new number needs a new call.
void MessageTextControl::SetNumberedMessage(uint16_t group, uint16_t index, int32_t number) {
    const char16_t* message =
        texts_ != nullptr && texts_->table != nullptr ? texts_->table->GetMessage(group, index) : nullptr;
    SetLiteral(NumberedMessage(message, number));
}

void MessageTextControl::SetLiteral(const std::u16string& text) {
    mode_ = kModeLiteral;
    literal_ = text;
    Refresh();
}

void MessageTextControl::SetValueText(uint32_t kind, int32_t value) {
    const ValueText v = ChooseValueText(kind, value);
    if (v.literal) SetLiteral(message_text::Digits(v.number));
    else SetMessage(kGroupValues, v.index);
}

void MessageTextControl::Refresh() {
    if (cast_.IsEmpty()) return;
    CreateManagers();
    parameter_.ReadFromCast(cast_);
    // Both are cleared because the font type may have changed, which would leave the old text in
    // the other manager.
    for (MessageManager* m : managers_)
        if (m != nullptr) m->Clear();
    MessageManager* manager = Manager();
    if (manager == nullptr) return;
    if (mode_ == kModeMessage) manager->SetMessage(group_, index_);
    else if (mode_ == kModeLiteral) manager->SetText(literal_.c_str());
    ApplyTextCastParameterToMessage(manager, parameter_);
    if (fitWidth_ > 0 || fitHeight_ > 0) {
        const char16_t* shown = manager->CurrentText();
        const float width = manager->GetTextWidth(shown), height = manager->GetTextHeight(shown);
        // The fit goes into a copy, since Update compares parameter_ with the cast's own values. A
        // width of 200 in a box of 150 multiplies scaleX by 0.75.
        TextCastParameter fitted = parameter_;
        if (fitWidth_ > 0 && width > fitWidth_) fitted.scaleX *= fitWidth_ / width;
        if (fitHeight_ > 0 && height > fitHeight_) fitted.scaleY *= fitHeight_ / height;
        if (fitted.scaleX != parameter_.scaleX || fitted.scaleY != parameter_.scaleY)
            ApplyTextCastParameterToMessage(manager, fitted);
    }
    ApplyVisible();
}

// Zero or less means no limit on that axis. The box takes effect at the next Refresh.
void MessageTextControl::SetFitBox(float width, float height) {
    fitWidth_ = width > 0 ? width : 0;
    fitHeight_ = height > 0 ? height : 0;
}

void MessageTextControl::ApplyVisible() {
    for (int f = 0; f < 2; ++f)
        if (managers_[f] != nullptr)
            managers_[f]->SetVisible(IsShown() && mode_ != kModeNone && static_cast<uint32_t>(f) == parameter_.fontType);
}

void MessageTextControl::SetLayerShown(bool shown) {
    if (layerShown_ == shown) return;
    layerShown_ = shown;
    ApplyVisible();
}

void MessageTextControl::SetCastShown(bool shown) {
    if (castShown_ == shown) return;
    castShown_ = shown;
    ApplyVisible();
}

void MessageTextControl::Update() {
    // Cast changes are not followed while hidden; parameter_ keeps the old values, so the first
    // Update after showing finds the difference.
    if (mode_ == kModeNone || cast_.IsEmpty() || !IsShown()) return;
    TextCastParameter fresh;
    fresh.screen = parameter_.screen;
    fresh.ReadFromCast(cast_);
    if (fresh.SameAs(parameter_)) return;
    Refresh();
}

}  // namespace gumo::menu::pregame
