// The base of the online screens that own a scrolling list (the room list, the broadcast station):
// a popup-owning menu screen that is at the same time its list's delegate. It owns the list and a
// layer-list object, gives the screen a five-entry cursor link table around the list, and draws
// the rule summary of a room in the scene's information panel.
//
// Rules:
// - Cursor links: entry 0 is the list; up, down, left and right lead to entries 1..4 (up and down
//   repeat when held). The derived screen turns a move to 1..4 into its own action and the cursor
//   stays on 0.
// - Rule summary: up to nine positions, each a copy (one per position) of four layout layers:
//   "info_panel_num0" (one digit), "info_panel_num00" (two), "info_panel_num000" (three) and
//   "info_panel_txt" (a text cell). A position shows exactly one layout: numbers by their size,
//   text items (and every item while values are hidden) the text layout. Labels are the image cell
//   of the item id ("rule_txt0a", "rule_txt00a", "rule_txt000a", "rule_txt0"); digits are image
//   cells 0..9; a text value is the image cell of its value, or cell 11 while values are hidden.
//   The positions sit on the anchors "pos_info_gumo2_0".."6" (classic, 7 items) or
//   "pos_info_fever_0".."7" (fever, 8 items) of "info_panel" and follow them (place and fade).
// - A room record's stored values are read from fixed bytes per rule type (ShowRoomRules); the
//   rule module brings them into range. A layer or cast the scene lacks leaves that item blank.
// - Main thread only.
#pragma once
#include <cstdint>
#include <memory>

#include "menus/frame/menu_tw_task.h"
#include "menus/internet/layer_list.h"
#include "menus/online/list_object.h"
#include "src/game/online/room_info.h"
#include "src/graphic/tidewalk/handles.h"

namespace gumo::menu {
class MainMenuSeq;
}

namespace gumo::menu::online {

// The room whose rules the information panel shows.
struct ListOwnerRoomView {
    uint32_t ruleType = 0;  // 0 classic, 1 fever
    Gumo::Online::ClubRuleItemState states[Gumo::Online::kRuleStates] = {};
    char16_t roomNumberText[18] = {u'-', 0};
};

class InternetListOwnerBase : public CommonPopupOwnerMenuTask, public ListDelegate {
public:
    static constexpr int32_t kRulePositions = 9;
    static constexpr int32_t kRuleLayouts = 4;
    // Layouts of a position.
    enum RuleLayout : uint8_t { kRuleOneDigit = 0, kRuleTwoDigits = 1, kRuleThreeDigits = 2, kRuleText = 3 };
    // The text cell shown while values are hidden.
    static constexpr int32_t kRuleHiddenCell = 11;

    struct RuleSummaryItem {
        TideWalkLayerHandle layoutLayer[kRuleLayouts];
        TideWalkCastHandle layoutHit[kRuleLayouts];
        TideWalkCastHandle anchor;
        uint8_t layout = kRuleOneDigit;
        bool textMode = false;
        bool showValue = true;
        bool visible = false;
    };

    explicit InternetListOwnerBase(MainMenuSeq* sequencer);
    ~InternetListOwnerBase() override;

    // The rules of a room record in the information panel (values hidden: the placeholders).
    void ShowRoomRules(const Gumo::Online::RoomInfo& room, uint32_t ruleType, bool hideValues);
    // The steps of it: stored values into roomView, then layout and values.
    void SetRuleSummaryValues(const int32_t* values, int32_t n, bool showValues);
    void LayoutRuleSummary(uint32_t ruleType);
    void ShowRuleSummaryValues(const ListOwnerRoomView& settings);
    void HideRuleSummaryItems();
    // Every shown position onto its anchor (place and fade); call once a frame.
    void FollowRuleAnchors();

    // For tests.
    const RuleSummaryItem& ruleItem(int32_t p) const { return ruleItems_[p]; }
    int32_t ruleItemCount() const { return ruleItemCount_; }
    bool listFocused() const { return listFocused_; }
    const ListObject* list() const { return list_.get(); }

    // The stored values of a record in list-position order (nine; the last is 0 for classic rooms).
    static void CollectRoomRuleValues(const Gumo::Online::RoomInfo& room, uint32_t ruleType, int32_t out[kRulePositions]);
    // The layout a value takes when shown as digits.
    static uint8_t DigitLayoutOf(int32_t value) {
        return value < 10 ? kRuleOneDigit : value < 100 ? kRuleTwoDigits : kRuleThreeDigits;
    }

protected:
    // The room-number text of roomView; nothing by default.
    virtual void OnRoomNumberText(const char16_t* /*text*/) {}
    // Registers the rule summary's layer copies (after the scene is loaded).
    void AddRuleSummaryLayers();
    void SetRuleSummaryItemValue(int32_t position, int32_t value);

    ListOwnerRoomView roomView_;
    bool listFocused_ = true;
    std::unique_ptr<ListObject> list_;
    std::unique_ptr<InternetTideWalkExt> layerLists_;

private:
    void ShowOnlyLayout(RuleSummaryItem& item);
    void MoveOntoAnchor(RuleSummaryItem& item);
    TideWalkLayerHandle InfoPanel() const;

    bool ruleItemsBound_ = false;
    RuleSummaryItem ruleItems_[kRulePositions];
    int32_t ruleItemCount_ = -1;
};

}  // namespace gumo::menu::online
