/*
 * Shows a room's rules as a summary of up to kRulePositions entries laid over the info panel.
 * Bytes of the room record are reordered into rule values, stored in the rule states of roomView_,
 * and read back from there for display. Each position owns one layer per layout, of which one is
 * visible at a time and follows an anchor cast of the panel. AddRuleSummaryLayers has to run
 * before the first summary, because the layer handles are looked up once and then kept.
 */
#include "menus/online/list_owner.h"

#include <algorithm>

#include "menus/frame/outgame_task.h"
#include "menus/frame/sequencer.h"
#include "src/graphic/tidewalk/scene_player.h"

namespace gumo::menu::online {
namespace list_owner {

namespace On = Gumo::Online;

// Entry 0 is the list; up, down, left and right lead to 1..4, and each leads back to 0.
constexpr MenuCursorLink kOwnerLinks[] = {
    {"none", 1, 2, 3, 4, 1, 1, 0, 0, 0}, {"none", -1, 0, -1, -1, 0, 0, 0, 0, 0},
    {"none", 0, -1, -1, -1, 0, 0, 0, 0, 0}, {"none", -1, -1, -1, 0, 0, 0, 0, 0, 0},
    {"none", -1, -1, 0, -1, 0, 0, 0, 0, 0},
};
constexpr MenuCursorLinkTable kOwnerLinkTable = MakeLinkTable(kOwnerLinks);

// This table and the two after it share one order, so a single layout index picks the matching
// layer, hit cast and label cast.
constexpr const char* kLayoutLayers[InternetListOwnerBase::kRuleLayouts] = {
    "info_panel_num0", "info_panel_num00", "info_panel_num000", "info_panel_txt"};
constexpr const char* kLayoutHits[InternetListOwnerBase::kRuleLayouts] = {
    "null_rule_panel0", "null_rule_panel00", "null_rule_panel000", "null_rule_panel"};
constexpr const char* kLayoutLabels[InternetListOwnerBase::kRuleLayouts] = {
    "rule_txt0a", "rule_txt00a", "rule_txt000a", "rule_txt0"};

// Takes an offset within the whole record, from which 54 is subtracted because ruleValues starts
// there. The low byte comes first: byte 62 reads entries 8 and 9, and 0x2C followed by 0x01 gives
// 300. The offset is not checked.
int32_t RecordU16(const On::RoomInfo& room, int32_t byte) {
    const int32_t i = byte - 54;
    return room.ruleValues[i] | (room.ruleValues[i + 1] << 8);
}

// A negative cell shows cell 0, and a missing layer or cast is skipped.
void ShowCell(const TideWalkLayerHandle& layer, const char* cast, int32_t cell) {
    if (!layer) return;
    if (TideWalkCastHandle c = layer.GetCast(cast)) c.SetImageCell(std::max(cell, 0));
}

}  // namespace list_owner

using namespace list_owner;

InternetListOwnerBase::InternetListOwnerBase(MainMenuSeq* sequencer)
    : CommonPopupOwnerMenuTask(sequencer), layerLists_(std::make_unique<InternetTideWalkExt>(5)) {
    SetCursorTable(&kOwnerLinkTable);
    SetHintLayout(1);
    whiteBox = true;
}

InternetListOwnerBase::~InternetListOwnerBase() {
    // The list goes first, then the handles taken from layerLists_ are released, and layerLists_
    // itself goes last, so no handle outlives its source.
    list_.reset();
    for (RuleSummaryItem& item : ruleItems_) {
        for (int32_t l = 0; l < kRuleLayouts; ++l) {
            item.layoutLayer[l].ReleaseRef();
            item.layoutHit[l].ReleaseRef();
        }
        item.anchor.ReleaseRef();
    }
    layerLists_.reset();
}

void InternetListOwnerBase::AddRuleSummaryLayers() {
    TideWalkScenePlayer* player = GetScenePlayer();
    if (player == nullptr) return;
    // Every position gets a layer of each layout, which lets a value change its layout later by
    // visibility alone.
    for (const char* layer : kLayoutLayers) layerLists_->AddList(player, layer, kRulePositions);
}

// Gives an empty handle without a scene player, so callers test the result.
TideWalkLayerHandle InternetListOwnerBase::InfoPanel() const {
    return GetScenePlayer() != nullptr ? GetScenePlayer()->GetLayer("info_panel") : TideWalkLayerHandle();
}

// Reorders the record's bytes into the order in which SetRuleSummaryValues stores them by index.
// The two rule types place their 16-bit values differently: type 1 reads them at bytes 62 and 64,
// the other at 60 and 62. The other type has one value fewer, and its last place is 0.
void InternetListOwnerBase::CollectRoomRuleValues(const On::RoomInfo& room, uint32_t ruleType, int32_t out[kRulePositions]) {
    const uint8_t* v = room.ruleValues;  // byte 54 of the record
    if (ruleType == 1) {
        const int32_t fever[kRulePositions] = {v[6], v[5], v[0], v[1], v[3], v[4], RecordU16(room, 62), v[2],
                                               RecordU16(room, 64)};
        std::copy(fever, fever + kRulePositions, out);
    } else {
        const int32_t classic[kRulePositions] = {v[5], v[4], v[0], v[1], RecordU16(room, 60), v[2], RecordU16(room, 62),
                                                 v[3], 0};
        std::copy(classic, classic + kRulePositions, out);
    }
}

// The ruleType given here only chooses how the record is read; the summary itself goes by
// roomView_.ruleType, so roomView_ must already describe the same room.
void InternetListOwnerBase::ShowRoomRules(const On::RoomInfo& room, uint32_t ruleType, bool hideValues) {
    int32_t values[kRulePositions];
    CollectRoomRuleValues(room, ruleType, values);
    SetRuleSummaryValues(values, kRulePositions, !hideValues);
}

// The order matters: the states are initialised before values are stored into them, and
// LayoutRuleSummary sets the item count and handles that ShowRuleSummaryValues then uses. Storing
// stops at the smaller of the rule count and n.
void InternetListOwnerBase::SetRuleSummaryValues(const int32_t* values, int32_t n, bool showValues) {
    const uint32_t ruleType = roomView_.ruleType == 1 ? 1 : 0;
    On::ResetClubRuleSettings(ruleType, showValues);
    On::InitClubRuleStates(roomView_.states);
    const int32_t count = static_cast<int32_t>(On::GetClubRuleItemCount());
    for (int32_t i = 0; i < count && i < n; ++i) On::SetClubRuleStoredValue(roomView_.states, i, values[i]);
    HideRuleSummaryItems();
    LayoutRuleSummary(ruleType);
    ShowRuleSummaryValues(roomView_);
}

void InternetListOwnerBase::HideRuleSummaryItems() {
    for (const char* layer : kLayoutLayers)
        for (int32_t p = 0; p < kRulePositions; ++p)
            if (TideWalkLayerHandle l = layerLists_->GetLayer(layer, p)) l.SetVisible(false);
}

void InternetListOwnerBase::ShowOnlyLayout(RuleSummaryItem& item) {
    for (int32_t l = 0; l < kRuleLayouts; ++l)
        if (item.layoutLayer[l]) item.layoutLayer[l].SetVisible(item.visible && l == item.layout);
}

// Moves only the layout in use, so it has to run again after a change of layout. The anchor's
// alpha is copied too, which makes the entry fade with the panel.
void InternetListOwnerBase::MoveOntoAnchor(RuleSummaryItem& item) {
    TideWalkCastHandle& hit = item.layoutHit[item.layout];
    if (!hit || !item.anchor) return;
    float pos[2] = {0, 0};
    item.anchor.GetWorldPositionAndScale(pos, nullptr);
    hit.SetPositionAndScale(pos, nullptr);
    hit.SetAlphaRecursive(item.anchor.GetGlobalAlpha());
}

// Repeats the placement for visible entries, since it is copied from the anchor and goes stale
// once the panel moves or fades.
void InternetListOwnerBase::FollowRuleAnchors() {
    for (int32_t p = 0; p < ruleItemCount_ && p < kRulePositions; ++p)
        if (ruleItems_[p].visible) MoveOntoAnchor(ruleItems_[p]);
}

void InternetListOwnerBase::LayoutRuleSummary(uint32_t ruleType) {
    // Handles are fetched on the first call only; layers added after that would not be picked up.
    if (!ruleItemsBound_) {
        ruleItemsBound_ = true;
        for (int32_t p = 0; p < kRulePositions; ++p)
            for (int32_t l = 0; l < kRuleLayouts; ++l) {
                ruleItems_[p].layoutLayer[l] = layerLists_->GetLayer(kLayoutLayers[l], p);
                if (ruleItems_[p].layoutLayer[l])
                    ruleItems_[p].layoutHit[l] = ruleItems_[p].layoutLayer[l].GetCast(kLayoutHits[l]);
            }
    }
    const int32_t count = static_cast<int32_t>(On::CountClubRuleItems(ruleType, On::kSelectInfo));
    ruleItemCount_ = count;
    uint32_t anchorCount = 0;
    const char* const* anchors = On::GetClubRuleRowAnchors(ruleType, On::kSelectInfo, &anchorCount);
    uint32_t positions[16];
    On::GetClubRuleListPositions(On::kSelectInfo, positions, 16);
    const uint32_t* kinds = On::GetClubRuleDisplayKinds();
    const On::ClubRuleListEntry* list = On::GetClubRuleList();
    const TideWalkLayerHandle panel = InfoPanel();
    for (int32_t p = 0; p < kRulePositions; ++p) {
        RuleSummaryItem& item = ruleItems_[p];
        if (p >= count) {
            item.visible = false;
            for (TideWalkLayerHandle& l : item.layoutLayer)
                if (l) l.SetVisible(false);
            continue;
        }
        // Without a panel or an anchor name the handle stays empty, and MoveOntoAnchor then leaves
        // the entry where it is.
        item.anchor = panel && anchors != nullptr && static_cast<uint32_t>(p) < anchorCount
                          ? panel.GetCast(anchors[p])
                          : TideWalkCastHandle();
        const uint32_t position = positions[p];
        item.textMode = kinds[position] == 3;
        // Numbers start in the one-digit layout; the value set later picks the final one.
        item.layout = item.textMode ? kRuleText : kRuleOneDigit;
        item.visible = true;
        ShowOnlyLayout(item);
        On::ClubRuleItem entry{};
        On::GetClubRuleItem(&entry, list[position].entry);
        // The label goes onto every layout, so a later switch of layout shows the right one
        // without setting it again.
        for (int32_t l = 0; l < kRuleLayouts; ++l) ShowCell(item.layoutLayer[l], kLayoutLabels[l], entry.id);
        MoveOntoAnchor(item);
    }
}

// Relies on the handles and ruleItemCount_ left by LayoutRuleSummary, so it runs after it.
void InternetListOwnerBase::ShowRuleSummaryValues(const ListOwnerRoomView& settings) {
    OnRoomNumberText(settings.roomNumberText);
    const uint32_t* kinds = On::GetClubRuleDisplayKinds();
    uint32_t positions[16];
    On::GetClubRuleListPositions(On::kSelectInfo, positions, 16);
    for (int32_t p = 0; p < ruleItemCount_ && p < kRulePositions; ++p) {
        RuleSummaryItem& item = ruleItems_[p];
        const uint32_t position = positions[p];
        item.textMode = kinds[position] == 3;
        item.layout = item.textMode ? kRuleText : kRuleOneDigit;
        item.visible = true;
        item.showValue = On::IsClubRuleKindShown();
        // A position above 10 reads no state and passes -1, which is shown as 0.
        SetRuleSummaryItemValue(p, position <= 10 ? settings.states[position].value : -1);
        // Setting the value may have switched the layout, so the newly chosen one is placed now.
        MoveOntoAnchor(item);
    }
}

void InternetListOwnerBase::SetRuleSummaryItemValue(int32_t position, int32_t value) {
    if (position < 0 || position >= kRulePositions) return;
    RuleSummaryItem& item = ruleItems_[position];
    // Digits of a value that never reaches the panel (no list position) stay at 0.
    const int32_t shown = std::max(value, 0);
    if (item.textMode) {
        ShowCell(item.layoutLayer[kRuleText], "rule_txt1", item.showValue ? shown : kRuleHiddenCell);
    } else {
        item.layout = DigitLayoutOf(shown);
        const TideWalkLayerHandle& l = item.layoutLayer[item.layout];
        switch (item.layout) {
            case kRuleOneDigit:
                ShowCell(l, "rule_num0a", shown % 10);
                break;
            case kRuleTwoDigits:
                ShowCell(l, "rule_num00a", shown % 10);
                ShowCell(l, "rule_num00b", shown / 10 % 10);
                break;
            // Cast "a" holds the ones, "b" the tens and "c" the hundreds: 250 shows 0, 5 and 2 on
            // them.
            default:
                ShowCell(l, "rule_num000a", shown % 10);
                ShowCell(l, "rule_num000b", shown / 10 % 10);
                ShowCell(l, "rule_num000c", shown / 100 % 10);
                break;
        }
    }
    // Runs after the layout is chosen, so the previous layout's layer is hidden.
    ShowOnlyLayout(item);
}

}  // namespace gumo::menu::online
