// The station screens' link over the broadcast station's data manager: every call reaches the
// manager that exists now (none: empty answers, refused requests).
#include "host/station_link.h"

#include "menus/station/station_link.h"
#include "menus/station/station_screens.h"
#include "network/broadcast_station.h"
#include "network/steam_wrapper.h"

namespace gumo::host {
namespace station_link {

using net::NetworkRadioManager;

// Holds no state of its own: each call asks M() again instead of keeping a pointer, so a manager
// destroyed and created anew between two calls is picked up without rebinding.
class StationServicesLink final : public menu::station::StationLink {
public:
    bool CreateManager() override {
        // Read before Create runs, since the answer is about the moment before the call: true says
        // that no manager existed, not that Create succeeded.
        const bool made = NetworkRadioManager::Get() == nullptr;
        NetworkRadioManager::Create();
        return made;
    }
    bool HasManager() override { return M() != nullptr; }
    void DestroyManager() override { NetworkRadioManager::Destroy(); }
    void Update() override {
        if (M() != nullptr) M()->Update();
    }
    bool IsBusy() override { return M() != nullptr && M()->IsBusy(); }
    // With no manager both IsBusy and IsDone are false, so a caller that waits for IsDone has to
    // check HasManager as well.
    bool IsDone() override { return M() != nullptr && M()->IsDone(); }

    bool RequestRefresh() override { return M() != nullptr && M()->RequestRefresh(); }
    uint32_t ListCount(uint32_t kind) override {
        return M() != nullptr ? static_cast<uint32_t>(M()->GetReplayList(kind).records.size()) : 0;
    }
    const uint8_t* EntryHeader(uint32_t kind, uint32_t index) override {
        const net::ReplayInfoRecord* r = Entry(kind, index);
        return r != nullptr ? r->header : nullptr;
    }
    uint64_t EntryOwner(uint32_t kind, uint32_t index) override {
        const net::ReplayInfoRecord* r = Entry(kind, index);
        return r != nullptr ? r->ownerId : 0;
    }
    // The manager takes the index first and the kind second, the reverse of this method; both are
    // uint32_t here, so the compiler would not catch a swap.
    bool IsEntryNew(uint32_t kind, uint32_t index) override { return M() != nullptr && M()->IsEntryNew(index, kind); }
    bool RequestDownload(uint8_t* destination, uint32_t index, uint32_t kind) override {
        return M() != nullptr && M()->RequestDownload(destination, index, kind);
    }
    // Asks the Steam wrapper, not the manager, so it can answer while no manager exists; 0 stands
    // for no wrapper.
    uint64_t OwnUserId() override {
        const net::SteamWrapper* w = net::GetSteamWrapper();
        return w != nullptr ? w->GetOwnUserId() : 0;
    }

    void SetListingMode(uint8_t mode) override {
        if (M() != nullptr) M()->SetListingMode(mode);
    }
    bool RequestSavedHeaders() override { return M() != nullptr && M()->RequestSavedHeaders(); }
    int32_t ListedCount() override { return M() != nullptr ? M()->GetListedCount() : 0; }
    const uint8_t* SavedHeader(uint32_t listed) override { return M() != nullptr ? M()->GetSavedReplayHeader(listed) : nullptr; }
    uint32_t SavedFlags(uint32_t listed) override { return M() != nullptr ? M()->GetSavedReplayFlags(listed) : 0; }
    void SetSavedFlags(uint32_t listed, uint32_t bits) override {
        if (M() != nullptr) M()->SetSavedReplayFlags(listed, bits);
    }
    void WriteFlagsNow(uint32_t listed) override {
        if (M() != nullptr) M()->WriteFlagsNow(listed);
    }
    bool RequestPost(uint32_t listed) override { return M() != nullptr && M()->RequestPost(listed); }
    bool RequestReadSaved(uint32_t listed) override { return M() != nullptr && M()->RequestReadSaved(listed); }

private:
    static NetworkRadioManager* M() { return NetworkRadioManager::Get(); }
    static const net::ReplayInfoRecord* Entry(uint32_t kind, uint32_t index) {
        if (M() == nullptr) return nullptr;
        const net::ReplayInfoList& l = M()->GetReplayList(kind);
        // The result points into the list's own storage, so use it at once: a change to the
        // records can leave it dangling. With 3 records, indexes 0 to 2 give an entry and 3 gives
        // null; an empty list always gives null.
        return index < l.records.size() ? &l.records[index] : nullptr;
    }
};

}  // namespace station_link

menu::station::StationLink* GetStationServicesLink() {
    // Built on the first call and kept until the program exits, so callers share one object and
    // must not delete it.
    static station_link::StationServicesLink link;
    return &link;
}

void BindStationMenus() {
    menu::station::SetStationLink(GetStationServicesLink());
    menu::station::RegisterStationScreens();
}

}  // namespace gumo::host
