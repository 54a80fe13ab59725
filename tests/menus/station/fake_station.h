// A stand-in for the broadcast station's data manager that the station screens' tests drive:
// posted lists and saved replays the test sets, requests that take a set number of frames and
// succeed or fail as told, and a record of what the screens asked for.
#pragma once
#include <cstdint>
#include <cstring>
#include <vector>

#include "menus/station/station_link.h"
#include "src/system/save/ext_save.h"

namespace gumo::menu::testing {

// Simulates one asynchronous request at a time by counting frames. A request method calls Begin,
// which stores a countdown and the outcome; Update steps the countdown, and IsBusy and IsDone
// report it. Counters and copied data change as soon as a request is accepted, while its success
// or failure shows only when the countdown ends.
class FakeStationLink : public station::StationLink {
public:
    struct Entry {
        std::vector<uint8_t> header;  // 368 bytes
        uint64_t owner = 0;
        bool isNew = false;
    };
    // --- what the test sets ---
    std::vector<Entry> lists[4];
    std::vector<std::vector<uint8_t>> saved;  // 368-byte headers, listed in this order
    std::vector<uint8_t> replay;              // what a download or a read gives (92784 bytes)
    int requestFrames = 3;
    int postFrames = 3;
    bool refreshOk = true, downloadOk = true, postOk = true, readOk = true;
    uint64_t own = 0;

    // --- what the screens did ---
    bool manager = false;
    // The refresh, download, post and read counts rise for accepted requests, including those set
    // to fail; a request refused while another runs leaves them alone.
    int created = 0, destroyed = 0, refreshes = 0, downloads = 0, posts = 0, reads = 0, flagWrites = 0;
    uint32_t downloadIndex = 0, downloadKind = 0, postListed = 0;
    // Working copy of the flag word in each saved header. It is empty until RequestSavedHeaders
    // sizes it, so SavedFlags gives 0 and SetSavedFlags does nothing before then.
    std::vector<uint32_t> flags;  // per saved replay

    bool CreateManager() override {
        if (manager) return false;
        manager = true;
        ++created;
        return true;
    }
    bool HasManager() override { return manager; }
    void DestroyManager() override {
        if (manager) ++destroyed;
        manager = false;
    }
    void Update() override {
        // With busy_ at 3, the third call reaches 0 and publishes the outcome. Calls while idle
        // stop at the first test and keep the last result.
        if (busy_ > 0 && --busy_ == 0) done_ = pendingOk_;
    }
    bool IsBusy() override { return busy_ > 0; }
    bool IsDone() override { return done_; }

    bool RequestRefresh() override {
        if (!Begin(requestFrames, refreshOk)) return false;
        ++refreshes;
        return true;
    }
    uint32_t ListCount(uint32_t kind) override { return kind < 4 ? static_cast<uint32_t>(lists[kind].size()) : 0; }
    const uint8_t* EntryHeader(uint32_t kind, uint32_t index) override {
        return kind < 4 && index < lists[kind].size() ? lists[kind][index].header.data() : nullptr;
    }
    uint64_t EntryOwner(uint32_t kind, uint32_t index) override {
        return kind < 4 && index < lists[kind].size() ? lists[kind][index].owner : 0;
    }
    bool IsEntryNew(uint32_t kind, uint32_t index) override {
        return kind < 4 && index < lists[kind].size() && lists[kind][index].isNew;
    }
    bool RequestDownload(uint8_t* destination, uint32_t index, uint32_t kind) override {
        // Begin stands last so that a bad kind or index is refused without starting a countdown.
        if (kind >= 4 || index >= lists[kind].size() || !Begin(requestFrames, downloadOk)) return false;
        ++downloads;
        downloadIndex = index;
        downloadKind = kind;
        // The destination must hold 92784 bytes and is filled at once, before IsBusy turns false.
        // A shorter replay is still accepted but copies nothing.
        if (downloadOk && replay.size() >= 92784) std::memcpy(destination, replay.data(), 92784);
        return true;
    }
    uint64_t OwnUserId() override { return own; }

    void SetListingMode(uint8_t) override {}
    bool RequestSavedHeaders() override {
        // The flags are reloaded before Begin is asked, so bits not yet written back by
        // WriteFlagsNow are lost even when the request is refused.
        flags.resize(saved.size());
        for (size_t i = 0; i < saved.size(); ++i) std::memcpy(&flags[i], saved[i].data() + 12, 4);
        return Begin(requestFrames, true);
    }
    int32_t ListedCount() override { return static_cast<int32_t>(saved.size()); }
    const uint8_t* SavedHeader(uint32_t listed) override { return listed < saved.size() ? saved[listed].data() : nullptr; }
    uint32_t SavedFlags(uint32_t listed) override { return listed < flags.size() ? flags[listed] : 0; }
    void SetSavedFlags(uint32_t listed, uint32_t bits) override {
        if (listed < flags.size()) flags[listed] |= bits;
    }
    void WriteFlagsNow(uint32_t listed) override {
        ++flagWrites;
        if (listed < saved.size()) std::memcpy(saved[listed].data() + 12, &flags[listed], 4);
    }
    bool RequestPost(uint32_t listed) override {
        if (!Begin(postFrames, postOk)) return false;
        ++posts;
        postListed = listed;
        return true;
    }
    bool RequestReadSaved(uint32_t listed) override {
        if (listed >= saved.size() || !Begin(requestFrames, readOk)) return false;
        ++reads;
        if (readOk && replay.size() >= 92784) {
            if (save::ExtSaveDataUtility* u = save::ExtSaveDataUtility::GetInstance()) {
                u->RequestStageReplay(replay.data());
                // Staging is driven to its end here, within ten updates at most, instead of being
                // spread over the test's frames.
                for (int i = 0; i < 10 && u->IsBusy(); ++i) u->Update();
            }
        }
        return true;
    }

private:
    bool Begin(int frames, bool ok) {
        if (busy_ > 0) return false;
        // A count of 0 would never make Update's step from 1 to 0, leaving done_ false, so a
        // request lasts at least one frame.
        busy_ = frames > 0 ? frames : 1;
        done_ = false;
        pendingOk_ = ok;
        return true;
    }
    int busy_ = 0;
    bool done_ = true;
    bool pendingOk_ = true;
};

}  // namespace gumo::menu::testing
