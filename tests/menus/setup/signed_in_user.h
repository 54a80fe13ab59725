// A user backend with one signed-in user on player slot 0: rich presence is sent for signed-in
// users only, and the platform's own backend signs nobody in.
#pragma once
#include <cstddef>
#include <cstdint>

#include "src/system/user/user_id.h"

namespace gumo::menu::testing {

// One signed-in user on player slot 0 (rich presence is sent for signed-in users only).
class SignedInUser final : public UserIdManagerBase {
public:
    int Init() override { return kUserOk; }
    int RebuildUserList() override { return kUserOk; }
    int GetUserIds(uint64_t out[4]) override {
        out[0] = kId;
        out[1] = out[2] = out[3] = 0;
        return kUserOk;
    }
    int GetUserList(uint64_t out[8]) override {
        for (int i = 0; i < 8; ++i) out[i] = i == 0 && !listed_ ? kId : 0;
        listed_ = true;
        return kUserOk;
    }
    uint64_t GetPrimaryUserId() override { return kId; }
    int GetUserName(uint64_t, char16_t* out, size_t size) override {
        if (size > 0) out[0] = 0;
        return kUserOk;
    }
    int GetUserIndex(uint64_t id, int32_t* out) override {
        *out = id == kId ? 0 : kNoSlot;
        return kUserOk;
    }
    int GetSignInState(uint64_t, int32_t* out) override {
        *out = 2;
        return kUserOk;
    }
    int GetNetworkId(uint64_t, const char** out) override {
        *out = "player";
        return kUserOk;
    }
    static constexpr uint64_t kId = 0x1100001;

private:
    bool listed_ = false;
};

}  // namespace gumo::menu::testing
