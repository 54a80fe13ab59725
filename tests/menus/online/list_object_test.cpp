// The list widget: its window arithmetic (cursor, top, scrolling, no wrap, the last-item clamp) and
// its press and cursor notifications, without a scene (rows without layers end their motions at
// once).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "menus/online/list_object.h"

namespace gumo::menu::online {
namespace list_object_test {

using Result = ListWindow::Result;

// Drives the list first as plain arithmetic on ListWindow, then as a ListObject whose delegate
// records what it is told, and last checks the digit, empty-row and panel-cell helpers. In a
// window, top is the first item shown and cursor a row counted from it, so the selected item is
// top + cursor. The delegate hears of moves by item number but of decisions by row, and a decision
// arrives in an Update after PressCursorRow, not in the press itself. The ListObject tables build
// a fresh list for each case, so no position carries over between them.
struct Step {
    ListMove move;
    Result result;
    int32_t top, cursor;
};

TEST(ListWindow, FiveRowsOfTwelveItems) {
    ListWindow w;
    w.rows = 5;
    w.SetCount(12);
    // With 12 items in 5 rows the largest top is 12 - 5 = 7. Down first walks the cursor to row 4,
    // then scrolls with the cursor held there, until 7 + 4 = 11 is selected. kStay reports kMoved
    // though the position is unchanged, and kDeselect reports kRefused yet still sets the cursor
    // to -1.
    const Step steps[] = {
        {ListMove::kUp, Result::kNone, 0, 0},        // no wrap to the last item
        {ListMove::kDown, Result::kMoved, 0, 1},     {ListMove::kDown, Result::kMoved, 0, 2},
        {ListMove::kDown, Result::kMoved, 0, 3},     {ListMove::kDown, Result::kMoved, 0, 4},
        {ListMove::kDown, Result::kScrolled, 1, 4},  {ListMove::kDown, Result::kScrolled, 2, 4},
        {ListMove::kDown, Result::kScrolled, 3, 4},  {ListMove::kDown, Result::kScrolled, 4, 4},
        {ListMove::kDown, Result::kScrolled, 5, 4},  {ListMove::kDown, Result::kScrolled, 6, 4},
        {ListMove::kDown, Result::kScrolled, 7, 4},  {ListMove::kDown, Result::kNone, 7, 4},  // item 11
        {ListMove::kUp, Result::kMoved, 7, 3},       {ListMove::kStay, Result::kMoved, 7, 3},
        {ListMove::kDeselect, Result::kRefused, 7, -1},
    };
    // Each step starts where the one before left the window, so the order of the table matters and
    // one wrong step also upsets those after it.
    for (const Step& s : steps) {
        const Result r = w.Move(s.move);
        EXPECT_EQ(r, s.result) << "top " << w.top << " cursor " << w.cursor;
        EXPECT_EQ(w.top, s.top);
        EXPECT_EQ(w.cursor, s.cursor);
    }
}

TEST(ListWindow, ScrollsUpPastTheFirstRow) {
    ListWindow w;
    w.SetCount(12);
    // Item 3 is selected on the first row, so going up to item 2 has to lower top while the cursor
    // stays at 0.
    w.top = 3;
    w.cursor = 0;
    EXPECT_EQ(w.Move(ListMove::kUp), Result::kScrolled);
    EXPECT_EQ(w.top, 2);
    EXPECT_EQ(w.cursor, 0);
}

TEST(ListWindow, EmptyListHasNoCursor) {
    ListWindow w;
    w.SetCount(0);
    EXPECT_EQ(w.cursor, -1);
    // Even staying in place counts as a move that needs an item, so it is refused while the cursor
    // is -1.
    EXPECT_FALSE(w.CanMove(ListMove::kStay));
    EXPECT_EQ(w.Move(ListMove::kDown), Result::kNone);
    // A negative count is stored as 0, which keeps later sums with count from going below zero.
    w.SetCount(-4);
    EXPECT_EQ(w.count, 0);
}

TEST(ListWindow, ClampLandsOnTheLastItem) {
    ListWindow w;
    w.SetCount(3);
    struct Case {
        int32_t row, clamped;
    } cases[] = {{0, 0}, {2, 2}, {3, 2}, {4, 2}};
    for (const Case& c : cases) EXPECT_EQ(w.ClampRow(c.row), c.clamped) << c.row;
    // With no items the clamp gives 0, not -1, so a caller has to check the count before using the
    // result as an item.
    w.SetCount(0);
    EXPECT_EQ(w.ClampRow(3), 0);
}

// Keeps both kinds of call in order of arrival, so a test can compare whole sequences and notice a
// missing or repeated call.
class Recorder : public ListDelegate {
public:
    void OnRowDecided(int32_t row) override { decided.push_back(row); }
    void OnCursorMoved(int32_t item) override { moved.push_back(item); }
    std::vector<int32_t> decided, moved;
};

TEST(ListObject, TellsMovesAndDecisions) {
    ListObject list(5);
    Recorder r;
    list.SetDelegate(&r, true);
    list.SetItemCount(0, false);
    EXPECT_FALSE(list.PressCursorRow());
    // MoveCursor returns true here although nothing moves, and the delegate hears nothing: the
    // moves recorded below start at 1.
    EXPECT_TRUE(list.MoveCursor(ListMove::kDown));  // nothing to move to
    list.SetItemCount(12, false);
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(list.MoveCursor(ListMove::kDown));
    EXPECT_FALSE(list.MoveCursor(ListMove::kDown));  // the fifth scrolls
    // These are items, not rows: the fifth move leaves the cursor on row 4 but raises top to 1,
    // and 1 + 4 = 5 is reported.
    EXPECT_EQ(r.moved, (std::vector<int32_t>{1, 2, 3, 4, 5}));
    EXPECT_EQ(list.top(), 1);
    for (int i = 0; i < 4; ++i) list.Update();
    ASSERT_TRUE(list.PressCursorRow());
    EXPECT_FALSE(list.PressCursorRow());  // the press is awaited
    list.Update();
    // The decision carries row 4 although item 5 is selected, so a delegate needs top to find the
    // item. One entry shows that the refused second press left nothing behind.
    EXPECT_EQ(r.decided, (std::vector<int32_t>{4}));
}

// The second argument of SetDelegate switches the reporting of decisions, not the press:
// PressCursorRow still succeeds, but the Update after it tells the delegate nothing.
TEST(ListObject, NoDecisionWithoutNotify) {
    ListObject list(5);
    Recorder r;
    list.SetDelegate(&r, false);
    list.SetItemCount(3, false);
    for (int i = 0; i < 4; ++i) list.Update();
    ASSERT_TRUE(list.PressCursorRow());
    list.Update();
    EXPECT_TRUE(r.decided.empty());
}

TEST(ListObject, HiddenCursorKeepsItsPlace) {
    ListObject list(5);
    list.SetItemCount(4, false);
    list.SelectRow(2, false);
    list.SetCursorShown(false, true);
    EXPECT_EQ(list.cursor(), 2);
    list.SelectRow(7, false);  // past the items: the last item
    EXPECT_EQ(list.cursor(), 3);
}

// A window placed on a remembered position stays inside the items.
TEST(ListObject, SetWindowKeepsTheWindowInsideTheItems) {
    struct Case {
        int32_t count, top, cursor;
        int32_t wantTop, wantCursor;
    };
    // Top is held between 0 and count - rows, and the cursor is then held to a row that has an
    // item. For 12 items in 5 rows, top 9 becomes 7; for 3 items the limit on top is 0 and cursor
    // 4 becomes 2.
    const Case cases[] = {
        {12, 3, 2, 3, 2},    // inside
        {12, 9, 4, 7, 4},    // top past count - rows: the last window
        {12, -2, 7, 0, 4},   // negative top, cursor past the rows
        {3, 0, 4, 0, 2},     // fewer items than rows: the last item
        {8, 3, 4, 3, 4},     // the last item on the last row
        {0, 2, 1, 0, -1},    // no items: no cursor
    };
    for (const Case& c : cases) {
        ListObject list(5);
        list.SetItemCount(c.count, false);
        list.SetWindow(c.top, c.cursor);
        EXPECT_EQ(list.top(), c.wantTop) << c.count << " " << c.top << " " << c.cursor;
        EXPECT_EQ(list.cursor(), c.wantCursor) << c.count << " " << c.top << " " << c.cursor;
    }
}

// Fields past the count are cleared on a redraw: text "" and value -1 for each of the list's fields.
TEST(ListObject, RedrawClearsTheFieldsOfRowsPastTheCount) {
    // Stands in for a list with real fields: the overrides check each cleared value as it arrives
    // and note which item and field it was for.
    class Fields final : public ListObject {
    public:
        Fields() : ListObject(5) {}
        std::vector<std::pair<int32_t, int32_t>> texts, values;  // (item, field)

    protected:
        void SetItemText(int32_t item, int32_t field, const char16_t* text) override {
            EXPECT_EQ(text[0], u'\0');
            texts.emplace_back(item, field);
        }
        void SetItemValue(int32_t item, int32_t field, int32_t value) override {
            EXPECT_EQ(value, -1);
            values.emplace_back(item, field);
        }
        int32_t GetFieldCount() const override { return 2; }
    };
    Fields list;
    list.SetItemCount(3, false);
    list.RedrawRows();
    // Three items in five rows leave rows 3 and 4 empty, each with fields 0 and 1. The exact match
    // also shows that rows 0 to 2 are not cleared and that no field is cleared twice.
    const std::vector<std::pair<int32_t, int32_t>> want = {{3, 0}, {3, 1}, {4, 0}, {4, 1}};
    EXPECT_EQ(list.texts, want);
    EXPECT_EQ(list.values, want);
}

// Without an owner task no text cell is made; texts for rows past 9 or cells past 3 are refused.
TEST(ListObject, RowCellsNeedAnOwnerAndStayInRange) {
    // Twelve rows make row 11 a real row of the list, so its text is refused by the limit on text
    // cells and not by the row count.
    ListObject list(12);
    list.CreateRowMessageCell(0, 1, "vosk/text/network/networkpop_F2Japanese.narc", nullptr);
    EXPECT_FALSE(list.HasRowMessageCell(0, 1));
    list.SetRowString(u"abc", 0, 1, "list_sysfont1");
    list.SetRowString(u"abc", 11, 0, "list_sysfont0");
    list.SetRowString(u"abc", 0, 4, "list_sysfont0");
    EXPECT_EQ(std::u16string(list.RowCellText(0, 1)), u"");
    EXPECT_EQ(std::u16string(list.RowCellText(11, 0)), u"");
    EXPECT_EQ(std::u16string(list.RowCellText(0, 4)), u"");
    // Clearing a cell that was not made, or one on a row outside the list, has to return without
    // harm.
    list.ClearRowCell(0, 0);
    list.ClearRowCell(19, 2);
}

TEST(DigitCasts, Layout) {
    struct Case {
        uint32_t value;
        int32_t digits;
        bool right;
        std::vector<int32_t> cells;
    } cases[] = {
        {1234, 3, false, {9, 9, 9}},        // past the limit
        {7, 3, true, {-1, -1, 7}},          // right-aligned: the last cast
        {7, 3, false, {7, -1, -1}},
        {0, 3, false, {0, -1, -1}},         // a single 0
        {42, 4, true, {-1, -1, 4, 2}},
        {4294967295u, 10, false, {4, 2, 9, 4, 9, 6, 7, 2, 9, 5}},
        {5, 0, false, {}},
    };
    for (const Case& c : cases) {
        // The array is not cleared first, so LayoutDigits has to write each of the c.digits cells,
        // blanks included.
        int32_t out[kMaxDigitCasts];
        LayoutDigits(c.value, c.digits, c.right, out);
        EXPECT_EQ(std::vector<int32_t>(out, out + c.digits), c.cells) << c.value << " in " << c.digits;
    }
}

TEST(ListObject, EmptyRowStylesAndPanelCells) {
    struct Case {
        int32_t asked, kept;
        const char* in;
        const char* loop;
    } cases[] = {
        {0, 2, "in_no_replay", "loop_no_replay"}, {1, 3, "in_no_date", "loop_no_date"},
        {2, 4, "in_no_date", "loop_no_date"},     {3, 2, "in_no_replay", "loop_no_replay"},
        {-1, 2, "in_no_replay", "loop_no_replay"},
    };
    // Asking for 0, 1 or 2 keeps 2, 3 or 4; 3 and -1 end at 2, the style a new list has. Styles 3
    // and 4 share the "no_date" motions.
    for (const Case& c : cases) {
        ListObject list(5);
        EXPECT_EQ(list.emptyRowStyle(), 2);
        list.SetEmptyRowStyle(c.asked);
        EXPECT_EQ(list.emptyRowStyle(), c.kept) << c.asked;
        EXPECT_STREQ(EmptyRowMotion(list.emptyRowStyle(), 0), c.in);
        EXPECT_STREQ(EmptyRowMotion(list.emptyRowStyle(), 2), c.loop);
    }
    EXPECT_STREQ(EmptyRowMotion(3, 1), "out_no_date");
    EXPECT_STREQ(EmptyRowMotion(2, 1), "out_no_replay");
    // Kinds 1 to 3 map to the cell of the same number, and the kinds outside that range tried
    // here, 4 and -1, give cell 0.
    const int32_t cells[][2] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 0}, {-1, 0}};
    for (const auto& c : cells) EXPECT_EQ(PanelCellOfKind(c[0]), c[1]) << c[0];
}

}  // namespace list_object_test
}  // namespace gumo::menu::online
