/*
 * Turns a window over a longer item list into row layers with motions, panel styles and texts. The
 * free functions and ListWindow do pure arithmetic on digits, motion names, top and cursor, while
 * ListObject applies the results to the scene. Calls such as Show, SelectRow and PressCursorRow
 * start motions and record what to wait for, and Update, run once per frame, carries them to their
 * end and then redraws or tells the delegate. Content drawing goes through the virtual UpdateRow,
 * which finds its item from the window's top, so top has to be set before the rows are redrawn.
 */
#include "menus/online/list_object.h"

#include <algorithm>
#include <string>

#include "menus/frame/text_placement.h"
#include "src/graphic/text/message_manager.h"
#include "src/graphic/text/system_text.h"
#include "src/graphic/tidewalk/layer.h"

namespace gumo::menu::online {
namespace list_object {

// What Update does once the awaited row's motion has ended: redraw all rows, stop the per-frame
// redraws of a selection, or report a decision. A value below 0 means nothing is awaited, and
// tests on waitKind_ rely on that sign.
enum WaitKind : int32_t { kWaitNone = -1, kWaitRedraw = 0, kWaitSelect = 1, kWaitDecide = 2 };
// Row texts draw at this layer; a message cell whose cast has faded below this alpha is hidden.
constexpr uint8_t kRowTextDrawLayer = 20;
constexpr uint8_t kRowTextMinAlpha = 48;

}  // namespace list_object

// Fills all kMaxDigitCasts entries of out, whatever digits is. With 3 digits, 42 gives 4, 2, -1
// from the left and -1, 4, 2 when right-aligned, and 1234 is held at 999.
void LayoutDigits(uint32_t value, int32_t digits, bool rightAligned, int32_t out[kMaxDigitCasts]) {
    digits = std::clamp(digits, 0, kMaxDigitCasts);
    for (int32_t i = 0; i < kMaxDigitCasts; ++i) out[i] = -1;
    if (digits == 0) return;
    // Ten digits make the limit 10^10, which does not fit in 32 bits.
    uint64_t limit = 1;
    for (int32_t i = 0; i < digits; ++i) limit *= 10;
    uint64_t v = value >= limit ? limit - 1 : value;
    int32_t own[kMaxDigitCasts];
    int32_t n = 0;
    // Digits come out lowest first, and the body runs at least once so that 0 still yields one
    // digit. The copy into out reverses them.
    do {
        own[n++] = static_cast<int32_t>(v % 10);
        v /= 10;
    } while (v != 0 && n < kMaxDigitCasts);
    const int32_t first = rightAligned && digits >= n ? digits - n : 0;
    for (int32_t i = 0; i < n && first + i < digits; ++i) out[first + i] = own[n - 1 - i];
}

void ShowNumberOnDigitLayers(const TideWalkLayerHandle& layer, const char* const* castNames, int32_t digits,
                             uint32_t value, bool rightAligned) {
    if (!layer || castNames == nullptr) return;
    int32_t cells[kMaxDigitCasts];
    LayoutDigits(value, digits, rightAligned, cells);
    // A digits of 0 or less runs no step, and castNames needs at least as many entries as the loop
    // visits.
    for (int32_t i = 0; i < std::min(digits, kMaxDigitCasts); ++i) {
        TideWalkCastHandle cast = layer.GetCast(castNames[i]);
        if (!cast) return;
        cast.SetVisible(cells[i] >= 0);
        if (cells[i] >= 0) cast.SetImageCell(cells[i]);
    }
}

const char* EmptyRowMotion(int32_t style, int32_t phase) {
    static constexpr const char* kReplay[3] = {"in_no_replay", "out_no_replay", "loop_no_replay"};
    static constexpr const char* kDate[3] = {"in_no_date", "out_no_date", "loop_no_date"};
    // A phase outside 0..2 is held to the nearest end, so the table index stays valid.
    const int32_t p = std::clamp(phase, 0, 2);
    return style == 3 || style == 4 ? kDate[p] : kReplay[p];
}

int32_t EmptyRowStyleOf(int32_t style) { return style == 1 ? 3 : style == 2 ? 4 : 2; }

int32_t PanelCellOfKind(int32_t kind) {
    static constexpr int32_t kCells[4] = {0, 1, 2, 3};
    return kind >= 0 && kind < 4 ? kCells[kind] : 0;
}

// With 5 rows, 3 items and top 0, row 4 becomes 2. With no items, row 0 stays 0, and a negative
// row passes through unchanged, so callers deal with "no row" themselves.
int32_t ListWindow::ClampRow(int32_t row) const {
    // A row at or past the last item moves onto the last item of the window.
    if (top + row >= count) row = std::min(std::max(count - top - 1, 0), rows - 1);
    return row;
}

// A new count puts the window back at its start: top 0 and cursor 0, or -1 when there are no
// items.
void ListWindow::SetCount(int32_t n) {
    count = std::max(n, 0);
    top = 0;
    cursor = count == 0 ? -1 : 0;
}

// Tests the item index rather than the row, so a step that would scroll the window counts as
// possible. Deselecting is not a move and gives false.
bool ListWindow::CanMove(ListMove move) const {
    int32_t n;
    switch (move) {
        case ListMove::kStay: n = cursor; break;
        case ListMove::kUp: n = cursor - 1; break;
        case ListMove::kDown: n = cursor + 1; break;
        default: return false;
    }
    return count > 0 && top + n >= 0 && top + n < count;
}

// Steps by item first and fits the window afterwards. With 5 rows, 8 items, top 0 and cursor 4, a
// step down aims at row 5, so top becomes 1 and the cursor stays on row 4. A step up from row 0
// with top 3 gives top 2 and cursor 0.
ListWindow::Result ListWindow::Move(ListMove move) {
    int32_t n;
    switch (move) {
        case ListMove::kStay: n = cursor; break;
        case ListMove::kUp: n = cursor - 1; break;
        case ListMove::kDown: n = cursor + 1; break;
        case ListMove::kDeselect: cursor = -1; return Result::kRefused;
        default: return Result::kRefused;
    }
    // This check comes before any change, so a refused step leaves top and cursor alone and the
    // scroll below cannot take top under 0.
    if (count == 0 || top + n < 0 || top + n >= count) return Result::kNone;
    if (n < 0) {
        top -= 1;
        cursor = 0;
        return Result::kScrolled;
    }
    if (n >= rows) {
        top = std::min(top + 1, std::max(count - rows, 0));
        cursor = rows - 1;
        return Result::kScrolled;
    }
    cursor = n;
    return Result::kMoved;
}

// The texts of one row: cell 0 a run-time glyph text, cells 1..3 message boxes of the owner task.
struct ListObject::RowTexts {
    SystemTextControl system;
    // The last string and cast given to SetRowString; a repeated call with the same pair is
    // skipped by comparing against them.
    std::u16string systemText;
    TideWalkCastHandle systemCast;
    bool systemShown = false;
    MessageManager* cells[kRowCells] = {};  // tasks under the owner; [0] unused
    TideWalkCastHandle cellCast[kRowCells];
    std::u16string cellText[kRowCells];
    // The visibility last sent to each box, so that ShowRowCell calls SetVisible only on a change.
    bool cellShown[kRowCells] = {};
};

// The text records are made for kTextRows rows whatever the row count is, so text access is
// bounded by kTextRows and not by rows alone. Until SetItemCount is called, the count equals the
// number of rows and each row counts as holding an item.
ListObject::ListObject(int32_t rows, TaskBase* owner) : owner_(owner), texts_(new RowTexts[kTextRows]) {
    window_.rows = std::clamp(rows, 1, kMaxRows);
    window_.count = window_.rows;
    for (int32_t r = 0; r < kTextRows; ++r) texts_[r].system.SetDrawLayer(list_object::kRowTextDrawLayer);
}

// The message boxes are tasks of the owner and go with it; the glyph texts go here.
ListObject::~ListObject() = default;

void ListObject::CreateRowMessageCell(int32_t row, int32_t cell, const char* fontArchive, const char* messageTable) {
    if (row < 0 || row >= kTextRows) return;
    RowTexts& t = texts_[row];
    if (cell < 0) {
        t.systemShown = true;
        t.system.SetVisible(true);
        return;
    }
    // An existing box is kept, so a repeated call neither makes a second task nor changes the font
    // or table of the first.
    if (cell < 1 || cell >= kRowCells || owner_ == nullptr || t.cells[cell] != nullptr) return;
    auto* m = new MessageManager(owner_, 1);
    if (fontArchive != nullptr) m->SetFontByName(fontArchive, 0);
    if (messageTable != nullptr) m->LoadMessageTable(messageTable, 0);
    m->SetDrawLayer(list_object::kRowTextDrawLayer);
    m->ClearShadow();
    m->SetSpeed(0);
    m->SetText(u"");
    // The box starts hidden to agree with cellShown, which is false at first; otherwise
    // ShowRowCell would see no change and leave it visible.
    m->SetVisible(false);
    t.cells[cell] = m;
}

// Cheap to call every frame from UpdateRow, because unchanged text on the same cast returns early.
// A null text counts as an empty one, and an unbound row or a cast not found leaves the cell as it
// was.
void ListObject::SetRowString(const char16_t* text, int32_t row, int32_t cell, const char* castName) {
    if (row < 0 || row >= kTextRows || row >= window_.rows || cell > 3 || castName == nullptr) return;
    if (text == nullptr) text = u"";
    RowTexts& t = texts_[row];
    if (!rowLayer_[row]) return;
    TideWalkCastHandle cast = rowLayer_[row].GetCast(castName);
    if (!cast) return;
    if (cell <= 0) {
        // The drawable must also agree with the text, present for a non-empty string and absent
        // for an empty one; if it does not, the text is set up again.
        if (t.systemText == text && t.systemCast == cast && (t.system.Drawable() != nullptr) == (text[0] != 0)) return;
        t.systemText = text;
        t.systemCast = cast;
        if (text[0] == 0) {
            t.system.Clear();
            return;
        }
        t.system.Attach(rowLayer_[row], castName, 0);
        t.system.SetText(owner_, text, 0, kRowStringSize, 1.0f, true);
        // The row's visibility is applied at once, so a text set on a hidden row does not show
        // until UpdateRowTexts sees the row shown.
        t.systemShown = rowLayer_[row].IsVisible();
        t.system.SetVisible(t.systemShown);
        return;
    }
    MessageManager* m = t.cells[cell];
    if (m == nullptr) return;
    if (t.cellText[cell] == text && t.cellCast[cell] == cast) return;
    t.cellCast[cell] = cast;
    t.cellText[cell] = text;
    PutStringInCastBox(m, ReadCastTextValues(cast), text, 0, list_object::kRowTextDrawLayer);
    // Forced, so the box's visibility is written even when cellShown already holds the same value.
    ShowRowCell(row, cell, true);
}

// Forgetting the stored string matters as much as clearing the glyphs: otherwise SetRowString with
// the same text would take it for unchanged and return early.
void ListObject::ClearRowCell(int32_t row, int32_t cell) {
    if (row < 0 || row >= kTextRows) return;
    RowTexts& t = texts_[row];
    if (cell <= 0) {
        t.system.Clear();
        t.systemText.clear();
        return;
    }
    if (cell >= kRowCells || t.cells[cell] == nullptr) return;
    t.cells[cell]->Clear();
    t.cells[cell]->SetVisible(false);
    t.cellText[cell].clear();
    t.cellShown[cell] = false;
}

// The pointer leads into the row's own string, so it holds only until that cell is set or cleared
// again.
const char16_t* ListObject::RowCellText(int32_t row, int32_t cell) const {
    if (row < 0 || row >= kTextRows || cell >= kRowCells) return u"";
    const RowTexts& t = texts_[row];
    if (cell <= 0) return t.system.Drawable() != nullptr ? t.systemText.c_str() : u"";
    return t.cells[cell] != nullptr ? t.cellText[cell].c_str() : u"";
}

bool ListObject::HasRowMessageCell(int32_t row, int32_t cell) const {
    return row >= 0 && row < kTextRows && cell >= 1 && cell < kRowCells && texts_[row].cells[cell] != nullptr;
}

// Every row's glyph text follows its cast; texts show only while their row is shown.
void ListObject::UpdateRowTexts() {
    // A list may have up to 20 rows while only 10 have text records, hence the smaller bound.
    for (int32_t r = 0; r < std::min(window_.rows, kTextRows); ++r) {
        RowTexts& t = texts_[r];
        const bool rowShown = rowLayer_[r] && rowLayer_[r].IsVisible();
        if (t.system.Drawable() != nullptr) {
            if (rowShown != t.systemShown) {
                t.systemShown = rowShown;
                t.system.SetVisible(rowShown);
            }
            t.system.Update();
        }
        for (int32_t c = 1; c < kRowCells; ++c) ShowRowCell(r, c);
    }
}

// A message cell shows while it has a text, its row is shown and its cast has not faded out.
void ListObject::ShowRowCell(int32_t row, int32_t cell, bool force) {
    RowTexts& t = texts_[row];
    MessageManager* m = t.cells[cell];
    if (m == nullptr) return;
    // The text test comes first because an empty cell may have no cast yet. With the limit at 48,
    // an alpha of 48 still shows and 47 hides.
    const bool shown = rowLayer_[row] && rowLayer_[row].IsVisible() && !t.cellText[cell].empty() && t.cellCast[cell] &&
                       t.cellCast[cell].GetGlobalAlpha() >= list_object::kRowTextMinAlpha;
    if (force || shown != t.cellShown[cell]) {
        t.cellShown[cell] = shown;
        m->SetVisible(shown);
    }
}

void ListObject::BindRow(int32_t row, TideWalkLayerHandle layer) {
    if (row < 0 || row >= window_.rows) return;
    // The layer is stored before UpdateRow, since the derived drawing reaches its casts through
    // it.
    rowLayer_[row] = layer;
    UpdateRow(row);
}

// The panel is moved before the row is drawn for the first time. Either cast may be empty: the row
// is still bound, and AlignRowsToAnchors passes over it.
void ListObject::BindRow(int32_t row, TideWalkLayerHandle layer, TideWalkCastHandle panel, TideWalkCastHandle anchor) {
    if (row < 0 || row >= window_.rows) return;
    rowPanel_[row] = panel;
    rowAnchor_[row] = anchor;
    if (panel && anchor) {
        float pos[2] = {0, 0};
        anchor.GetWorldPositionAndScale(pos, nullptr);
        rowPanel_[row].SetPositionAndScale(pos, nullptr);
    }
    BindRow(row, layer);
}

void ListObject::AlignRowsToAnchors() {
    for (int32_t r = 0; r < window_.rows; ++r) {
        if (!rowPanel_[r] || !rowAnchor_[r]) continue;
        float pos[2] = {0, 0};
        rowAnchor_[r].GetWorldPositionAndScale(pos, nullptr);
        rowPanel_[r].SetPositionAndScale(pos, nullptr);
    }
}

void ListObject::SetupPanels(TideWalkLayerHandle& layer, int32_t kind) {
    if (!layer) return;
    for (const char* name : {"list_panel0", "list_panel1"})
        if (TideWalkCastHandle c = layer.GetCast(name)) c.SetImageCell(PanelCellOfKind(kind));
}

// Rows past the items get kind 0 without a call to GetRowPanelKind. Only panels change here;
// motions and contents stay.
void ListObject::RefreshRowStates() {
    for (int32_t r = 0; r < window_.rows; ++r)
        SetupPanels(rowLayer_[r], window_.top + r < window_.count ? GetRowPanelKind(window_.top + r, r == window_.cursor) : 0);
}

void ListObject::ResetPanelStyles() {
    for (int32_t r = 0; r < window_.rows; ++r) SetupPanels(rowLayer_[r], 0);
}

// The row index is not checked, so callers pass 0..rows-1. An unbound row is skipped.
void ListObject::Play(int32_t row, const char* motion) {
    TideWalkLayerHandle& l = rowLayer_[row];
    if (!l) return;
    l.PlayAnimation(l.GetAnimationId(motion), true);
}

bool ListObject::RowMotionIs(int32_t row, const char* motion) const {
    const TideWalkLayerHandle& l = rowLayer_[row];
    return l && l.GetCurrentAnimationId() == l.GetAnimationId(motion);
}

// An unbound row and a looping motion both count as ended, so a wait cannot hang on a motion that
// has no end.
bool ListObject::RowEnded(int32_t row) const {
    const TideWalkLayerHandle& l = rowLayer_[row];
    return !l || l.IsAnimationEnded() || l.IsLooping();
}

// Runs four steps in order: texts, the row cascade, redraws of the rows changing selection, then
// the awaited motion. cascadeRow_ is the next row to start, equals rows while the last one
// finishes, and is negative when idle. It begins at 0 with enteringIn_ true, so a new list enters
// on its first updates even without Show.
void ListObject::Update() {
    using namespace list_object;
    const int32_t rows = window_.rows;
    UpdateRowTexts();
    if (cascadeRow_ >= 0) {
        for (int32_t r = 0; r < rows; ++r) UpdateRow(r);
        if (cascadeRow_ >= rows) {
            if (RowEnded(rows - 1)) {
                busy_ = false;
                // Setting the wait on a row that has just ended lets the check at the end of this
                // function redraw the rows in the same call.
                waitRow_ = rows - 1;
                waitKind_ = kWaitRedraw;
                cascadeRow_ = -2;
            }
        } else {
            bool go = true;
            if (cascadeRow_ > 0) {
                const TideWalkLayerHandle& prev = rowLayer_[cascadeRow_ - 1];
                // An unbound row reports frame 3, past the threshold, so it does not hold up the
                // rows below it.
                const float f = prev ? prev.Get()->GetFrame() : 3.0f;
                if (f > 2.0f) {
                    go = true;
                } else if (f == 0.0f) {
                    // A row standing at frame 0 holds the next one for two updates and lets it go
                    // on the third, as stallCount_ passes 1, 2 and 3.
                    go = ++stallCount_ > 2;
                } else {
                    go = false;
                }
            }
            if (go) {
                stallCount_ = 0;
                const int32_t r = cascadeRow_;
                const bool has = window_.top + r < window_.count;
                const char* motion;
                bool selected = false;
                // While entering, the cursor row plays "in_on" even with the cursor hidden; while
                // leaving, a hidden cursor makes it leave as "out_off" like the others.
                if (has && r == window_.cursor && (cursorShown_ || enteringIn_)) {
                    motion = enteringIn_ ? "in_on" : "out_on";
                    selected = true;
                } else if (has) {
                    motion = enteringIn_ ? "in_off" : "out_off";
                } else {
                    motion = EmptyRowMotion(emptyRowStyle_, enteringIn_ ? 0 : 1);
                }
                // Show hides the rows of an entering list, and each becomes visible only here,
                // when its turn comes.
                if (rowLayer_[r]) rowLayer_[r].SetVisible(true);
                Play(r, motion);
                SetupPanels(rowLayer_[r], GetRowPanelKind(window_.top + r, selected));
                cascadeRow_ += 1;
            }
        }
    }
    // The rows turning on and off are redrawn every frame until the selection wait ends and resets
    // both to -1.
    if (onRow_ >= 0) UpdateRow(onRow_);
    if (offRow_ >= 0) UpdateRow(offRow_);
    if (waitKind_ >= 0 && waitRow_ >= 0 && RowEnded(waitRow_)) {
        // The wait is copied and cleared before it is acted on, so a delegate that presses or
        // selects from its callback can set a new wait without it being refused or wiped.
        const int32_t kind = waitKind_;
        waitRow_ = 0;
        waitKind_ = kWaitNone;
        if (kind == kWaitRedraw) {
            RedrawRows();
        } else if (kind == kWaitSelect) {
            onRow_ = offRow_ = -1;
        } else if (kind == kWaitDecide && notify_ && delegate_ != nullptr) {
            // Passes the visible row, whereas OnCursorMoved gets the item index: with top 3 and
            // cursor 2 the delegate hears 2 here and 5 there.
            delegate_->OnRowDecided(window_.cursor);
        }
    }
}

void ListObject::SetItemCount(int32_t count, bool animate) {
    window_.SetCount(count);
    SelectRow(window_.cursor, animate);
}

void ListObject::SetWindow(int32_t top, int32_t cursor) {
    ListWindow& w = window_;
    if (w.count <= 0) {
        w.top = 0;
        w.cursor = -1;
    } else {
        w.top = std::clamp(top, 0, std::max(w.count - w.rows, 0));
        w.cursor = std::clamp(cursor, 0, w.rows - 1);
        // Matters for short lists: with 3 items in 5 rows, top becomes 0 and a requested cursor of
        // 4 becomes 2.
        if (w.top + w.cursor >= w.count) w.cursor = w.count - 1 - w.top;
    }
    RedrawRows();
    RefreshRowStates();
}

// A negative row deselects. Panel styles are set in both cases, but motions and waits only with
// animate, so a scroll can change the styles without restarting any motion.
void ListObject::SelectRow(int32_t row, bool animate) {
    using namespace list_object;
    if (row >= 0) row = window_.ClampRow(row);
    window_.cursor = row;
    int32_t turnedOff = -1;
    for (int32_t r = 0; r < window_.rows && animate; ++r) {
        const bool has = window_.top + r < window_.count;
        if (!has) {
            Play(r, EmptyRowMotion(emptyRowStyle_, 2));
        } else if (r == row) {
            Play(r, "on");
            onRow_ = r;
        } else if (RowMotionIs(r, "on") || RowMotionIs(r, "press")) {
            Play(r, "off");
            offRow_ = r;
            turnedOff = r;
        } else {
            Play(r, "loop_off");
        }
    }
    for (int32_t r = 0; r < window_.rows; ++r)
        SetupPanels(rowLayer_[r], window_.top + r < window_.count ? GetRowPanelKind(window_.top + r, r == row) : 0);
    if (animate) {
        // The wait prefers the row turning off and falls back to the selected one. It replaces a
        // pending wait, including that of a press.
        if (turnedOff >= 0) {
            waitRow_ = turnedOff;
            waitKind_ = kWaitSelect;
        } else if (row >= 0 && row < window_.rows) {
            waitRow_ = row;
            waitKind_ = kWaitSelect;
        }
    }
}

// Works on a copy of the window and takes over the result afterwards. With 5 rows, 8 items, top 0
// and cursor 4, kDown sets top 1, redraws, keeps row 4, reports item 5 and returns false. kStay on
// a valid row plays nothing but still reports, while a blocked step returns true and reports
// nothing.
bool ListObject::MoveCursor(ListMove move) {
    const int32_t before = window_.cursor;
    if (move == ListMove::kDeselect) {
        SelectRow(-1, true);
        return false;
    }
    if (move != ListMove::kStay && move != ListMove::kUp && move != ListMove::kDown) return false;
    ListWindow probe = window_;
    const ListWindow::Result r = probe.Move(move);
    if (r == ListWindow::Result::kNone) return true;
    bool result;
    if (r == ListWindow::Result::kScrolled) {
        // Top changes first, because RedrawRows and the clamp in SelectRow both count from it.
        window_.top = probe.top;
        RedrawRows();
        // Rows keep their motions; only their contents and panel styles change.
        SelectRow(probe.cursor, false);
        result = false;
    } else {
        SelectRow(probe.cursor, probe.cursor != before);
        result = true;
    }
    if (delegate_ != nullptr) delegate_->OnCursorMoved(window_.top + window_.cursor);
    return result;
}

// True means only that the press motion has started; the decision comes from a later Update once
// it ends. There is one wait slot, so a press is refused while another wait holds it.
bool ListObject::PressCursorRow() {
    using namespace list_object;
    const int32_t c = window_.cursor;
    if (waitKind_ >= 0 || window_.count == 0 || c < 0 || c >= window_.rows || window_.top + c >= window_.count)
        return false;
    Play(c, "press");
    waitRow_ = c;
    waitKind_ = kWaitDecide;
    return true;
}

void ListObject::SetCursorShown(bool shown, bool apply) {
    cursorShown_ = shown;
    if (!apply) return;
    if (shown) {
        SelectRow(window_.cursor, true);
    } else {
        // SelectRow(-1) overwrites the cursor, so it is put back afterwards and showing the cursor
        // again returns to the same row.
        const int32_t keep = window_.cursor;
        SelectRow(-1, true);
        window_.cursor = keep;
    }
}

// Only arms the cascade; Update starts the rows one by one. An entering list is first hidden and
// put into "out_off", while a leaving one stays as it is until each row's turn.
void ListObject::Show(bool show) {
    busy_ = true;
    cascadeRow_ = 0;
    stallCount_ = 0;
    enteringIn_ = show;
    if (show) {
        for (int32_t r = 0; r < window_.rows; ++r) {
            TideWalkLayerHandle& l = rowLayer_[r];
            if (!l) continue;
            l.PlayAnimation(l.GetAnimationId("out_off"), true);
            l.SetVisible(false);
        }
    }
}

// Clears the fields of items past the count before any row is drawn, so UpdateRow finds blanks
// there. With 3 items in 5 rows and top 0, items 3 and 4 are cleared.
void ListObject::RedrawRows() {
    for (int32_t r = 0; r < window_.rows; ++r) {
        const int32_t item = window_.top + r;
        if (item < window_.count) continue;
        for (int32_t f = 0; f < GetFieldCount(); ++f) {
            SetItemText(item, f, u"");
            SetItemValue(item, f, -1);
        }
    }
    for (int32_t r = 0; r < window_.rows; ++r) UpdateRow(r);
}

}  // namespace gumo::menu::online
