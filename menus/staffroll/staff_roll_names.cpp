/*
 * Scrolls the credit strip over a given number of steps, showing its entries through a ring of
 * reused slots. Build has to run before Step: it makes the text boxes, measures the line and the
 * images, and prepares each entry's text or image handles. Step then derives the strip position,
 * lets StartEntry give the next due entry a slot, and has UpdateSlot place the active slots until
 * the last entry finishes and sets done_.
 */
#include "menus/staffroll/staff_roll_names.h"

#include <algorithm>
#include <cmath>

#include "src/graphic/text/message_manager.h"
#include "src/system/core/task.h"

namespace gumo::staffroll {
namespace {

constexpr uint16_t kBoxTaskLayer = 1;

}  // namespace

// A duration of 0 becomes 1 because Build and Step divide by it.
StaffRollNameManager::StaffRollNameManager(TaskBase* owner, uint32_t namesDuration)
    : owner_(owner), duration_(namesDuration == 0 ? 1 : namesDuration) {}

StaffRollNameManager::~StaffRollNameManager() {
    for (TaskHandle& box : boxes_) box.KillTask();
}

MessageManager* StaffRollNameManager::GetBox(int slot) const { return boxes_[slot].As<MessageManager>(); }

void StaffRollNameManager::Build(const std::vector<std::u16string>& lines, CreditImages* images,
                                 int32_t languageGroup) {
    for (TaskHandle& handle : boxes_) {
        auto* box = new MessageManager(owner_, kBoxTaskLayer, kBoxCapacity);
        handle.Assign(box);
        box->SetScreen(0);
        box->SetDrawLayer(kDrawLayer);
        box->SetFontByName(kCreditsFont, 0);
        box->SetLineGap(kLineGap);
        box->SetUpdateStopped(true);
        box->SetSpeed(0);
        box->SetDefaultSpeed(0);
        box->SetVisible(false);
    }
    // Measured only after the font and line gap are set on the box. The lower bound of 0 keeps the
    // conversion to unsigned defined.
    lineHeight_ = static_cast<uint32_t>(std::max(0.0f, std::trunc(GetBox(0)->GetLineStep())));
    strip_ = BuildCreditStrip(lines, lineHeight_, [images](uint32_t image) {
        if (images == nullptr) return -1.0f;
        const TideWalkCastHandle cast = images->GetLogoCast(image);
        if (cast.IsEmpty()) return -1.0f;
        float size[2] = {0, 0};
        cast.GetImageSize(size);
        return std::trunc(size[1]);
    });
    texts_.assign(strip_.entries.size(), {});
    layers_.assign(strip_.entries.size(), {});
    casts_.assign(strip_.entries.size(), {});
    for (size_t i = 0; i < strip_.entries.size(); ++i) {
        const CreditEntry& e = strip_.entries[i];
        if (e.kind == CreditKind::kImage) {
            // images is not null here: without it the height callback returned -1 and no image
            // entry was made.
            layers_[i] = images->GetLogoLayer(e.image);
            casts_[i] = images->GetLogoCast(e.image);
        } else {
            texts_[i] = BuildCreditText(lines[e.line], languageGroup);
        }
    }
    speed_ = strip_.length / static_cast<float>(duration_);
    cursor_ = 0;
    done_ = strip_.entries.empty();
}

void StaffRollNameManager::Step() {
    ++steps_;
    // Computed from the step count instead of adding up speed_, so rounding does not build up. A
    // strip of 3000 over 6000 steps gives 0, 1, 1, 2 for steps 1 to 4; a repeated position needs
    // no redraw.
    const double exact = static_cast<double>(strip_.length) * steps_ / duration_;
    const int32_t p = static_cast<int32_t>(std::min(exact, 2147483647.0));
    if (p == lastPosition_) return;
    lastPosition_ = position_ = p;
    // At most one entry starts per call. Others already due wait for later steps and still come in
    // at the right height, because placement uses startY.
    if (cursor_ < strip_.entries.size() && static_cast<float>(p) >= strip_.entries[cursor_].startY) StartEntry();
    if (done_) return;
    for (int k = 0; k < kSlots; ++k) UpdateSlot(k);
}

void StaffRollNameManager::StartEntry() {
    // Slots are taken in turn without asking whether one is still active, so kSlots has to cover
    // the entries on screen at one time.
    const int k = nextSlot_;
    Slot& slot = slots_[k];
    const CreditEntry& e = strip_.entries[cursor_];
    MessageManager* box = GetBox(k);
    if (box != nullptr) box->SetVisible(true);
    slot = Slot{};
    slot.active = true;
    slot.entry = cursor_;
    if (e.kind == CreditKind::kImage) {
        slot.layer = layers_[cursor_];
        slot.cast = casts_[cursor_];
        slot.layer.SetVisible(true);
        slot.cast.SetDisplayFlag(true);
        if (e.stopY > 0) slot.stopY = e.stopY;
    } else if (box != nullptr) {
        const int style = e.kind == CreditKind::kHeading ? 1 : 0;
        box->SetColor(kTextColor[style]);
        box->SetShadowColor(kShadowColor[style]);
    }
    ++cursor_;
    slot.last = cursor_ == strip_.entries.size();
    nextSlot_ = (k + 1) % kSlots;
}

void StaffRollNameManager::FinishSlot(Slot& slot) {
    slot.active = false;
    // Once done_ is set, Step returns before updating the slots, so whatever is still shown stays
    // where it is.
    if (slot.last) done_ = true;
}

void StaffRollNameManager::UpdateSlot(int k) {
    Slot& slot = slots_[k];
    if (!slot.active) return;
    const CreditEntry& e = strip_.entries[slot.entry];
    const float p = static_cast<float>(position_);
    if (e.kind != CreditKind::kImage) {
        MessageManager* box = GetBox(k);
        if (box == nullptr) {
            FinishSlot(slot);
            return;
        }
        box->Clear();
        if (p < e.endY) {
            const int style = e.kind == CreditKind::kHeading ? 1 : 0;
            const float x = kColumnX[style][e.column];
            box->SetPosition(x, kScreenHeight - (p - e.startY));
            box->SetText(texts_[slot.entry].c_str());
            box->AlignX(x, e.column);
            box->UpdateReveal();
        } else {
            box->SetVisible(false);
            box->UpdateReveal();
            FinishSlot(slot);
        }
        return;
    }
    // The scene's centred coordinates (y up) of the image, as design pixels (y down).
    const auto move = [&] {
        // The two flips cancel out: with startY 3000 and position 3200, fromBottom is 880,
        // centredY is -340 and the y passed on is 880.
        const int16_t fromBottom = static_cast<int16_t>(static_cast<int32_t>(kScreenHeight - (p - e.startY)));
        const float centredY = 540.0f - static_cast<float>(fromBottom);
        const float pos[2] = {960.0f + kImageX, 540.0f - centredY};
        slot.cast.SetPositionAndScale(pos, nullptr);
    };
    // Only the last entry can stop, and it stays visible. An image 2 with entries after it scrolls
    // on to endY and is hidden.
    if (slot.last && p >= slot.stopY) {
        move();
        FinishSlot(slot);
    } else if (p >= e.endY) {
        slot.layer.SetVisible(false);
        slot.cast.SetDisplayFlag(false);
        FinishSlot(slot);
    } else {
        move();
    }
}

}  // namespace gumo::staffroll
