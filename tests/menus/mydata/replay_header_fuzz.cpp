// Fuzz target: any bytes in place of the saved replay headers (368 bytes each) are checked, and
// those that pass become list entries without reading past a header: at most four players with
// character ids 0-23, names terminated within their 17 units, lists of at most 50 in date order.
// A short input is repeated to fill a header.
#include <cstdint>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "menus/mydata/replay_list.h"
#include "menus/mydata/replay_store.h"
#include "src/system/core/log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        gumo::log::SetSink([](gumo::log::Level, const std::string&) {});
        return true;
    }();
    (void)quiet;
    using namespace gumo::menu::mydata;
    std::vector<ReplayEntry> entries;
    std::vector<bool> own;
    // The input is cut into headers; a short input is repeated to fill one.
    std::vector<uint8_t> bytes(data, data + size);
    if (!bytes.empty())
        while (bytes.size() < kSavedReplayHeaderSize) bytes.insert(bytes.end(), data, data + std::min(size, kSavedReplayHeaderSize - bytes.size()));
    for (size_t at = 0; at + kSavedReplayHeaderSize <= bytes.size() && entries.size() < 120; at += kSavedReplayHeaderSize) {
        // Each header in its own buffer, so a read past it is caught.
        std::vector<uint8_t> header(bytes.begin() + static_cast<long>(at), bytes.begin() + static_cast<long>(at + kSavedReplayHeaderSize));
        const bool ok = CheckSavedReplayHeader(header.data(), nullptr);
        const uint32_t flags = header[12];
        ReplayEntry e = MakeReplayEntry(ok ? header.data() : nullptr, static_cast<int32_t>(entries.size()),
                                        static_cast<uint32_t>(entries.size() + 1), flags, !ok);
        if (e.playerCount > 4) std::abort();
        for (const ReplayPlayer& p : e.players) {
            if (p.character < 0 || p.character > 23) std::abort();
            if (std::char_traits<char16_t>::length(p.name) > static_cast<size_t>(kNameUnits)) std::abort();
        }
        if (std::char_traits<char16_t>::length(e.poster) > static_cast<size_t>(kNameUnits)) std::abort();
        own.push_back(header[16] == 0);
        entries.push_back(e);
    }
    const ReplayLists lists = SortReplayEntries(entries, own);
    for (const auto* list : {&lists.own, &lists.others}) {
        if (list->size() > static_cast<size_t>(kListCapacity)) std::abort();
        for (size_t i = 1; i < list->size(); ++i)
            if ((*list)[i - 1].dateKey < (*list)[i].dateKey) std::abort();
    }
    ListWindow w;
    w.count = static_cast<int32_t>(lists.own.size());
    for (size_t i = 0; i < size && i < 64; ++i) {
        w.Move(data[i] & 1 ? 1 : -1);
        if (w.count > 0 && (w.cursor < w.top || w.cursor >= w.top + kRows || w.cursor >= w.count)) std::abort();
    }
    return 0;
}
