// The scrolling list of the online screens: a fixed number of visible rows (row layers of the
// owner's scene) showing a window of a longer item list, with a cursor row, a top index, row
// motions for entering, leaving, selection and press, and a delegate told when the cursor moves
// and when a row is decided. Derived lists keep the items and draw a row from them (UpdateRow).
//
// Rules:
// - ListWindow is the arithmetic alone (count, rows, top, cursor); the widget plays the motions.
//   The cursor never leaves the first or last item (no wrap); a move past the window scrolls by
//   one and redraws the rows instead of animating them; top never exceeds max(count - rows, 0).
// - A selection clamps the row to the last item of the window (a row without an item is never
//   selected).
// - Rows enter one after another: a row starts once the row above it is past frame 2 of its
//   motion, or after three frames in which that row stood at frame 0.
// - A press is refused while a selection motion is awaited, with no items, or with the cursor off
//   the items; when the press motion ends the delegate hears OnRowDecided (if notify is set).
// - Row motions: "in_on", "in_off"; "out_on", "out_off"; "loop_on", "loop_off"; "on", "off",
//   "press"; rows without an item play the empty-row motions of the list's style (2:
//   "in_no_replay", "out_no_replay", "loop_no_replay"; 3 and 4: "in_no_date", ...). Every start
//   restarts the motion.
// - Panels: each row's casts "list_panel0" and "list_panel1" show the image cell of the row's panel
//   kind (0 plain, 1 cursor row, 2 marked item, 3), a row without an item kind 0.
// - A row's panel cast follows its anchor cast (BindRow with casts, AlignRowsToAnchors).
// - Row texts: cell 0 of a row is a run-time glyph text (any script the font covers) attached to a
//   cast of the row layer; cells 1..3 are message boxes of the owner task, created once
//   (CreateRowMessageCell), showing a literal string in the box of a cast of the row layer. Texts
//   are placed on rows 0..9 only; a cell without its box shows nothing. A row's texts show only
//   while its layer is shown (message cells also only while the cast is not faded out).
// - At most kMaxRows rows; bounded per-frame work (text boxes are made once per cell); main thread
//   only.
#pragma once
#include <cstdint>
#include <memory>

#include "src/graphic/tidewalk/handles.h"

namespace gumo {
class MessageManager;
class SystemTextControl;
class TaskBase;
}  // namespace gumo

namespace gumo::menu::online {

class ListDelegate {
public:
    virtual ~ListDelegate() = default;
    virtual void OnRowDecided(int32_t /*row*/) {}
    virtual void OnCursorMoved(int32_t /*item*/) {}
};

enum class ListMove : int32_t { kStay = 0, kDeselect = 1, kUp = 2, kDown = 3 };

// Empty-row motions by style and phase (0 entering, 1 leaving, 2 steady).
const char* EmptyRowMotion(int32_t style, int32_t phase);
// The style SetEmptyRowStyle keeps: 1 -> 3, 2 -> 4, anything else 2.
int32_t EmptyRowStyleOf(int32_t style);
// The image cell of a panel kind (0..3; any other kind gives cell 0).
int32_t PanelCellOfKind(int32_t kind);

// The list's window over its items.
struct ListWindow {
    int32_t rows = 5;
    int32_t count = 0;
    int32_t top = 0;
    int32_t cursor = 0;  // visible row, -1 none

    int32_t Item() const { return top + cursor; }
    // Clamps a row to one that holds an item (or 0 when the window is empty).
    int32_t ClampRow(int32_t row) const;
    void SetCount(int32_t n);
    bool CanMove(ListMove move) const;
    enum class Result { kRefused, kNone, kMoved, kScrolled };
    Result Move(ListMove move);
    bool HasAbove() const { return top > 0; }
    bool HasBelow() const { return top + rows < count; }
};

// A decimal number on a row of digit casts: the cell (0..9) each of `digits` casts shows, or -1 for
// a hidden cast. A value past 10^digits - 1 shows that limit; 0 shows a single 0; the digits run
// from cast 0, or end at the last cast when right-aligned. At most 10 casts.
constexpr int32_t kMaxDigitCasts = 10;
void LayoutDigits(uint32_t value, int32_t digits, bool rightAligned, int32_t out[kMaxDigitCasts]);
// The same shown on the named image casts of a layer (a missing cast ends the walk).
void ShowNumberOnDigitLayers(const TideWalkLayerHandle& layer, const char* const* castNames, int32_t digits,
                             uint32_t value, bool rightAligned);

class ListObject {
public:
    static constexpr int32_t kMaxRows = 20;
    // Rows whose texts are placed, and the message cells of a row (1..kRowCells - 1).
    static constexpr int32_t kTextRows = 10;
    static constexpr int32_t kRowCells = 4;
    // Glyph size of a row's cell 0.
    static constexpr float kRowStringSize = 38.0f;

    // `owner` owns the row texts' boxes (none without an owner).
    explicit ListObject(int32_t rows, TaskBase* owner = nullptr);
    virtual ~ListObject();
    ListObject(const ListObject&) = delete;
    ListObject& operator=(const ListObject&) = delete;

    void SetDelegate(ListDelegate* delegate, bool notify) {
        delegate_ = delegate;
        notify_ = notify;
    }
    // The row's layer; its motions are played by the list.
    void BindRow(int32_t row, TideWalkLayerHandle layer);
    // The same with the row's panel cast, moved onto the anchor cast's world position.
    void BindRow(int32_t row, TideWalkLayerHandle layer, TideWalkCastHandle panel, TideWalkCastHandle anchor);
    // Every row's panel cast to its anchor's current world position (owners call it each frame
    // while anchors move).
    void AlignRowsToAnchors();
    void SetEmptyRowStyle(int32_t style) { emptyRowStyle_ = EmptyRowStyleOf(style); }
    int32_t emptyRowStyle() const { return emptyRowStyle_; }
    // Panel kinds of the rows: the cursor row's, the others' (marked or not), none past the items.
    void RefreshRowStates();
    void ResetPanelStyles();
    void Update();

    void SetItemCount(int32_t count, bool animate);
    // Places the window: top and cursor row brought inside the items (an empty list keeps top 0
    // and no cursor), then the rows redrawn and their panels refreshed (no motions).
    void SetWindow(int32_t top, int32_t cursor);
    void SelectRow(int32_t row, bool animate);
    // The list's answer for the direction: true when the cursor moved inside the window or nothing
    // could move; false after a scroll, a deselect or an unknown direction.
    bool MoveCursor(ListMove move);
    bool CanMoveCursor(ListMove move) const { return window_.CanMove(move); }
    bool PressCursorRow();
    void SetCursorShown(bool shown, bool apply);
    // false: the rows leave one after another; true: they enter again.
    void Show(bool show);
    void RedrawRows();

    bool busy() const { return busy_; }
    int32_t cursor() const { return window_.cursor; }
    int32_t top() const { return window_.top; }
    int32_t count() const { return window_.count; }
    int32_t rows() const { return window_.rows; }
    const ListWindow& window() const { return window_; }
    bool IsCascadeRunning() const { return cascadeRow_ >= 0; }

    // Row texts. Cell 1..3: makes the cell's message box with the font archive and, when given, the
    // message table; a negative cell shows the row's cell 0 again.
    void CreateRowMessageCell(int32_t row, int32_t cell, const char* fontArchive, const char* messageTable);
    // A literal string: cell 0 the run-time glyph text at kRowStringSize on the cast, 1..3 the
    // message cell in the cast's box.
    void SetRowString(const char16_t* text, int32_t row, int32_t cell, const char* castName);
    // Cell 0 (or less) clears the row's glyph text, 1..3 that message cell.
    void ClearRowCell(int32_t row, int32_t cell);
    // For tests: the string a cell shows ("" for none; messages show as their text).
    const char16_t* RowCellText(int32_t row, int32_t cell) const;
    bool HasRowMessageCell(int32_t row, int32_t cell) const;

protected:
    // Draws item top + row into the row's casts.
    virtual void UpdateRow(int32_t /*row*/) {}
    virtual bool IsItemMarked(int32_t /*item*/) const { return false; }
    // 1 when selected, else 2 when the item is marked, else 0.
    virtual int32_t GetRowPanelKind(int32_t item, bool selected) const {
        return selected ? 1 : IsItemMarked(item) ? 2 : 0;
    }
    // Shows the kind's cell on the row layer's "list_panel0" and "list_panel1".
    virtual void SetupPanels(TideWalkLayerHandle& layer, int32_t kind);
    TideWalkLayerHandle& RowLayer(int32_t row) { return rowLayer_[row]; }
    // Item fields a derived list keeps; RedrawRows clears fields 0..GetFieldCount()-1 of the items
    // past the count (text "" and value -1).
    virtual void SetItemText(int32_t /*item*/, int32_t /*field*/, const char16_t* /*text*/) {}
    virtual void SetItemValue(int32_t /*item*/, int32_t /*field*/, int32_t /*value*/) {}
    virtual int32_t GetFieldCount() const { return 3; }

private:
    void Play(int32_t row, const char* motion);
    bool RowMotionIs(int32_t row, const char* motion) const;
    bool RowEnded(int32_t row) const;
    void UpdateRowTexts();
    void ShowRowCell(int32_t row, int32_t cell, bool force = false);
    struct RowTexts;

    ListWindow window_;
    TaskBase* owner_ = nullptr;
    std::unique_ptr<RowTexts[]> texts_;
    ListDelegate* delegate_ = nullptr;
    bool notify_ = false;
    bool cursorShown_ = true;
    bool enteringIn_ = true;
    bool busy_ = false;
    int32_t onRow_ = -1, offRow_ = -1;
    int32_t waitRow_ = -1, waitKind_ = -1;
    int32_t cascadeRow_ = 0;
    uint8_t stallCount_ = 0;
    int32_t emptyRowStyle_ = 2;
    TideWalkLayerHandle rowLayer_[kMaxRows];
    TideWalkCastHandle rowPanel_[kMaxRows];
    TideWalkCastHandle rowAnchor_[kMaxRows];
};

}  // namespace gumo::menu::online
