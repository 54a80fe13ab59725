/*
 * Turns the headers of a saved-replay store into two sorted, capped lists and keeps a five-row
 * window over one of them. BuildReplayLists walks the store, MakeReplayEntry decodes one header
 * into an entry, and SortReplayEntries splits, orders and cuts the result. The favourite helpers
 * and ListWindow work on finished lists; the window holds numbers only, so its owner must set
 * count before calling it.
 */
#include "menus/mydata/replay_list.h"

#include <algorithm>
#include <cstring>

#include "src/game/online/online_records.h"
#include "src/system/core/bytes.h"
#include "src/system/core/log.h"

namespace gumo::menu::mydata {
namespace {

// Header fields (offsets in the header).
constexpr uint32_t kVersion = 4, kGameType = 5, kRule = 6, kPlayerCount = 7, kOrigin = 16, kTags = 18,
                   kPlayTime = 22, kRecorded = 32, kSummaries = 40, kPoster = 316, kPosted = 352;
// Player summary fields.
constexpr uint32_t kSummarySize = 64, kSummaryName = 0, kSummaryCharacter = 36, kSummaryCpu = 45,
                   kSummaryWinner = 57;
constexpr int32_t kCharacterCount = 24;

// The output needs kNameUnits + 1 units: a name without a zero fills indexes 0 to 16 and the
// terminator goes to index 17.
void CopyName(char16_t* out, const uint8_t* p) {
    int32_t i = 0;
    for (; i < kNameUnits; ++i) {
        const char16_t c = static_cast<char16_t>(bytes::Le16(p + 2 * i));
        if (c == 0) break;
        out[i] = c;
    }
    out[i] = 0;
}

// Codes 1 to 11 become image cells 0 to 10; any other code becomes -1, which means no tag.
int32_t Tag(uint8_t code) { return code >= 1 && code <= 11 ? code - 1 : -1; }

}  // namespace

// Year 24, month 3, day 5, 14:07 gives 2024 * 100000000 + 3000000 + 50000 + 1400 + 7 =
// 202403051407, so comparing keys as numbers compares dates.
uint64_t ReplayDateKey(const uint8_t* h, uint32_t at) {
    uint64_t year = bytes::Le16(h + at);
    if (year < 1000) year += 2000;
    return year * 100000000ull + uint64_t{h[at + 2]} * 1000000ull + uint64_t{h[at + 3]} * 10000ull +
           uint64_t{h[at + 4]} * 100ull + h[at + 5];
}

ReplayEntry MakeReplayEntry(const uint8_t* h, int32_t listed, uint32_t slot, uint32_t flags, bool damaged) {
    ReplayEntry e;
    e.listed = listed;
    e.slot = slot;
    e.damaged = damaged || h == nullptr;
    // A damaged entry leaves before the header is read, which may be null here; its dateKey stays
    // 0 and sorts behind real dates.
    if (e.damaged) return e;
    e.isNew = (flags & kReplayFlagViewed) == 0;
    e.favourite = (flags & kReplayFlagFavourite) != 0;
    const bool own = h[kOrigin] == 0;
    const uint32_t at = own ? kRecorded : kPosted;
    e.dateKey = ReplayDateKey(h, at);
    // Taken back from the key, so a stored year 24 is shown as 2024.
    e.year = static_cast<uint32_t>(e.dateKey / 100000000ull);
    e.month = h[at + 2];
    e.day = h[at + 3];
    e.hour = h[at + 4];
    e.minute = h[at + 5];
    e.gameType = h[kGameType];
    // The kind of match, each player's style and computer byte, read as the broadcast station's
    // list reads a header.
    Gumo::Online::ReplayToukouData read;
    read.SetFromReplayHeader(h);
    e.matchKind = read.GetMatchType();
    // Runs over four players whatever the player count is; present stays false for those the later
    // loop does not reach.
    for (uint32_t p = 0; p < 4; ++p) {
        e.players[p].style = read.GetPlayerLowBits(p);
        e.players[p].cpuByte = read.GetPlayerCpuLevel(p);
        const int32_t flag = read.GetPlayer(p)->GetCode();
        e.players[p].flag = flag >= 0 && flag <= 4 ? flag : 0;
    }
    e.rule = h[kRule];
    e.version = h[kVersion] == 22 ? 1 : h[kVersion] == 23 ? 2 : 0;
    // Limited before the loop below, since players has four elements.
    e.playerCount = std::min<uint32_t>(h[kPlayerCount], 4);
    e.playSeconds = bytes::Le16(h + kPlayTime);
    e.tags[0] = Tag(h[kTags]);
    e.tags[1] = Tag(h[kTags + 1]);
    for (uint32_t p = 0; p < e.playerCount; ++p) {
        const uint8_t* s = h + kSummaries + p * kSummarySize;
        ReplayPlayer& pl = e.players[p];
        pl.present = true;
        pl.computer = s[kSummaryCpu] != 0;
        pl.winner = s[kSummaryWinner] != 0;
        // Read as signed, so 0xFFFF becomes -1 and falls back to character 0 like ids from 24 up.
        const int32_t c = static_cast<int16_t>(bytes::Le16(s + kSummaryCharacter));
        pl.character = c >= 0 && c < kCharacterCount ? c : 0;
        CopyName(pl.name, s + kSummaryName);
        if (pl.computer) e.hasCpu = true;
    }
    CopyName(e.poster, h + kPoster);
    return e;
}

// An entry without a matching isOwn element goes to the others.
ReplayLists SortReplayEntries(std::vector<ReplayEntry> entries, const std::vector<bool>& isOwn) {
    ReplayLists lists;
    for (size_t i = 0; i < entries.size(); ++i) (i < isOwn.size() && isOwn[i] ? lists.own : lists.others).push_back(entries[i]);
    for (auto* list : {&lists.own, &lists.others}) {
        // Newest first; a damaged entry (key 0) last; equal keys in slot order.
        std::stable_sort(list->begin(), list->end(), [](const ReplayEntry& a, const ReplayEntry& b) {
            if (a.dateKey != b.dateKey) return a.dateKey > b.dateKey;
            return a.slot < b.slot;
        });
        // The cut follows the sort, so the oldest entries go. With 63 own and 20 other replays, 13
        // own ones are dropped and leftOut is 13.
        if (static_cast<int32_t>(list->size()) > kListCapacity) {
            lists.leftOut += static_cast<int32_t>(list->size()) - kListCapacity;
            list->resize(kListCapacity);
        }
    }
    return lists;
}

ReplayLists BuildReplayLists(const SavedReplayStore& store) {
    std::vector<ReplayEntry> entries;
    std::vector<bool> own;
    for (int32_t k = 0; k < store.GetListedCount(); ++k) {
        const uint8_t* h = store.GetSavedReplayHeader(k);
        const bool damaged = store.IsDamaged(k);
        // The store index k is kept in the entry because sorting changes its position, while later
        // store requests need the index.
        entries.push_back(MakeReplayEntry(h, k, store.GetSlot(k), store.GetSavedReplayFlags(k), damaged));
        // A damaged slot's origin byte cannot be trusted (a reset slot reads 0): it is listed with
        // the own replays, where the player can delete it.
        own.push_back(damaged || h == nullptr || h[kOrigin] == 0);
    }
    ReplayLists lists = SortReplayEntries(std::move(entries), own);
    if (lists.leftOut > 0) log::Warn("my data: %d saved replays past the 50 of their list are not listed", lists.leftOut);
    return lists;
}

int32_t CountFavourites(const std::vector<ReplayEntry>& list) {
    int32_t n = 0;
    for (const ReplayEntry& e : list) n += e.favourite ? 1 : 0;
    return n;
}

// With 40 marks set, a marked entry can still be unmarked but an unmarked one is refused.
bool CanToggleFavourite(const std::vector<ReplayEntry>& list, int32_t p) {
    if (p < 0 || p >= static_cast<int32_t>(list.size())) return true;
    if (list[static_cast<size_t>(p)].favourite) return true;
    return CountFavourites(list) < kFavouriteLimit;
}

// The step back comes before the range check, so even a move by 0 repairs the window: count 7 and
// top 3 give top 2. With count 12, top 0 and cursor 4, a move by 1 gives cursor 5 and top 1.
bool ListWindow::Move(int32_t delta) {
    if (top >= 1 && top + kRows > count) --top;
    const int32_t next = cursor + delta;
    if (next < 0 || next >= count) return false;
    cursor = next;
    if (top > next) top = next;
    if (next >= top + VisibleRows()) top = std::min(top + 1, count - VisibleRows());
    return true;
}

void ListWindow::RemovedAtCursor() {
    if (count <= 0) {
        count = 0;
        cursor = 0;
        top = 0;
        return;
    }
    // With top 5 and cursor 8 of ten entries, removal leaves count 9: the cursor stays at 8, now
    // the last entry, and top drops to 4, so five rows stay filled.
    if (cursor >= count - 1) {
        cursor = count - 1;
        if (top > 0) --top;
    }
}

void ListWindow::RemovedAt(int32_t p) {
    (void)p;
    RemovedAtCursor();
}

}  // namespace gumo::menu::mydata
