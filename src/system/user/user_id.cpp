/*
 * Derives a set of up to four local users from the number of connected pads and keeps a record of
 * each, telling listeners about every change. The backend lists who came and went since its last
 * rebuild; the registry's Update turns that list into record changes and events, in a fixed order:
 * removals, additions, slot and sign-in changes, then slots lost and gained. Update ends by
 * settling the user-left flag, which lives in file-level state beside the watch and the guard
 * count, so these outlast the registry object.
 */
#include "src/system/user/user_id.h"

#include <cstring>

#include "src/system/core/text.h"

namespace gumo {
namespace {

// The address of each string serves as the user's id (see UserId), so the four texts must stay
// distinct; the text is also the fallback name.
const char* const kUserNames[4] = {"user1", "user2", "Player 3", "Player 4"};
const char* const kNetworkIds[4] = {"user1 network id", "user2 network id", "P3NID", "P4NID"};

// A function-local static is built on first use, so a source can be installed even during static
// initialisation.
std::function<std::u16string()>& PersonaSource() {
  static std::function<std::u16string()> source;
  return source;
}

UserIdManager* g_manager = nullptr;
bool g_matchUserLeft = false;
std::function<bool()> g_userLeftWatch;
int32_t g_deviceLossGuard = 0;

}  // namespace

void SetPersonaNameSource(std::function<std::u16string()> source) {
  PersonaSource() = std::move(source);
}

// ---------------------------------------------------------------------------------------------
// Backend

UserIdManagerWin::UserIdManagerWin(std::function<bool(int)> padConnected)
    : padConnected_(std::move(padConnected)) {}

uint64_t UserIdManagerWin::UserId(int index) {
  return index >= 0 && index < 4 ? reinterpret_cast<uintptr_t>(kUserNames[index]) : 0;
}

// Users are counted, not tied to pads. From one user, two connected pads give want = 3, so users 1
// and 2 are added; if either pad then goes, user 2 is removed. User 0 never appears in these
// lists, as count_ starts at 1 and want is at least 1.
int UserIdManagerWin::RebuildUserList() {
  std::memset(added_, 0, sizeof added_);
  std::memset(removed_, 0, sizeof removed_);
  int want = 1;
  for (int p = 0; p < 4; ++p) {
    if (padConnected_ && padConnected_(p)) ++want;
  }
  // Four pads would make five users, but UserId has ids for indexes 0-3 only.
  if (want > 4) want = 4;
  int a = 0, r = 0;
  while (count_ > want) removed_[r++] = UserId(--count_);
  while (count_ < want) added_[a++] = UserId(count_++);
  return kUserOk;
}

int UserIdManagerWin::GetUserIds(uint64_t out[4]) {
  if (out == nullptr) return kUserNullOut;
  for (int i = 0; i < 4; ++i) out[i] = i < count_ ? UserId(i) : 0;
  return kUserOk;
}

int UserIdManagerWin::GetUserList(uint64_t out[8]) {
  if (out == nullptr) return kUserNullOut;
  std::memcpy(out, added_, sizeof added_);
  std::memcpy(out + 4, removed_, sizeof removed_);
  return kUserOk;
}

uint64_t UserIdManagerWin::GetPrimaryUserId() { return UserId(0); }

// An unknown id still returns kUserOk with kNoSlot in out, so callers test the index, not the
// status. Ids of users not present at the moment also match.
int UserIdManagerWin::GetUserIndex(uint64_t id, int32_t* out) {
  if (out == nullptr) return kUserNullOut;
  *out = kNoSlot;
  for (int i = 0; i < 4; ++i) {
    if (id != 0 && id == UserId(i)) *out = i;
  }
  return kUserOk;
}

int UserIdManagerWin::GetUserName(uint64_t id, char16_t* out, size_t size) {
  if (out == nullptr) return kUserNullOut;
  int32_t index;
  GetUserIndex(id, &index);
  if (index == kNoSlot) return kUserUnknown;
  std::u16string name;
  if (index == 0 && PersonaSource()) name = PersonaSource()();
  // Covers an unset source, an empty persona name and users 1-3.
  if (name.empty()) name = Utf8ToUtf16(kUserNames[index]);
  WideStrCopy(out, size, name.c_str());
  return kUserOk;
}

int UserIdManagerWin::GetSignInState(uint64_t id, int32_t* out) {
  if (out == nullptr) return kUserNullOut;
  (void)id;
  *out = signedIn_ ? 2 : 0;
  return kUserOk;
}

int UserIdManagerWin::GetNetworkId(uint64_t id, const char** out) {
  if (out == nullptr) return kUserNullOut;
  int32_t index;
  GetUserIndex(id, &index);
  if (index == kNoSlot) return kUserUnknown;
  *out = kNetworkIds[index];
  return kUserOk;
}

// ---------------------------------------------------------------------------------------------
// Registry

UserIdManager* UserIdManager::GetInstance() { return g_manager; }

UserIdManager::~UserIdManager() { delete backend_; }

// The slot starts at kNoSlot, so the next Update sees a difference and reports the slot as gained.
// The name is copied only here; a persona source set later doesn't change an existing record.
UserRecord UserIdManager::MakeRecord(uint64_t id) const {
  UserRecord r;
  r.userId = id;
  r.slot = kNoSlot;
  r.flags = 1;
  backend_->GetUserName(id, r.name, 18);
  return r;
}

// The event points at the caller's record, so listeners must copy what they want to keep. One
// removed during dispatch is still called from the copy and must stay alive until it ends.
void UserIdManager::Notify(const UserRecord& r, int32_t kind) {
  UserInfoEvent e{&r, kind};
  auto copy = listeners_;  // a listener may remove itself
  for (auto& [l, ctx] : copy) l->OnUserInfoEvent(e, ctx);
}

// Old records are dropped without removal events, while listeners stay registered. A null backend
// leaves the registry empty and Update idle.
void UserIdManager::SetBackend(UserIdManagerBase* backend) {
  delete backend_;
  backend_ = backend;
  listeners_.reserve(32);
  records_.clear();
  if (backend_ == nullptr) return;
  uint64_t ids[4];
  backend_->GetUserIds(ids);
  for (uint64_t id : ids) {
    if (id == 0) continue;
    auto it = records_.emplace(id, MakeRecord(id)).first;
    Notify(it->second, kUserAdded);
  }
}

void UserIdManager::Update() {
  if (backend_ == nullptr) return;
  backend_->RebuildUserList();
  uint64_t list[8];
  backend_->GetUserList(list);
  bool slotUserLeft = false;
  std::vector<UserRecord> lost, gained;
  for (int i = 4; i < 8; ++i) {
    auto it = records_.find(list[i]);
    if (list[i] == 0 || it == records_.end()) continue;
    // Both events go out before the erase, while the record and its old slot can still be read.
    if (it->second.slot != kNoSlot) {
      Notify(it->second, kUserSlotLost);
      slotUserLeft = true;
    }
    Notify(it->second, kUserRemoved);
    records_.erase(it);
  }
  for (int i = 0; i < 4; ++i) {
    if (list[i] == 0 || records_.count(list[i]) != 0) continue;
    auto it = records_.emplace(list[i], MakeRecord(list[i])).first;
    Notify(it->second, kUserAdded);
  }
  // Lost and gained events wait until every record has its new slot, so listeners that look up
  // slots see the final layout. The lost copy keeps the old slot; the gained copy is taken before
  // sign-in is refreshed. Listeners must not replace the backend here, as that clears the map
  // being walked.
  for (auto& [id, r] : records_) {
    int32_t index = kNoSlot;
    backend_->GetUserIndex(id, &index);
    if (index != r.slot) {
      if (r.slot != kNoSlot) lost.push_back(r);
      r.slot = index;
      if (index != kNoSlot) gained.push_back(r);
      Notify(r, kUserSlotChanged);
    }
    int32_t state = 0;
    backend_->GetSignInState(id, &state);
    if (state != r.signInState) {
      r.signInState = state;
      // Cleared first, so any state but 2 leaves no stale network id.
      r.networkId = nullptr;
      if (state == 2) backend_->GetNetworkId(id, &r.networkId);
      Notify(r, kUserSignInChanged);
    }
  }
  for (const UserRecord& r : lost) Notify(r, kUserSlotLost);
  for (const UserRecord& r : gained) Notify(r, kUserSlotGained);
  // Only removals count as leaving, not slot changes in the loop above. The watch is asked only
  // when a slot holder left and no guard is held.
  ApplyUserLeftUpdate(slotUserLeft,
                      slotUserLeft && g_deviceLossGuard == 0 && g_userLeftWatch && g_userLeftWatch());
}

bool IsMatchUserLeft() { return g_matchUserLeft; }
void SetMatchUserLeft(bool left) { g_matchUserLeft = left; }

// A removal is listed for one update only, so the next update without one clears the flag; it must
// be read before then.
void ApplyUserLeftUpdate(bool slotUserLeft, bool matchWatches) {
  if (!slotUserLeft) {
    g_matchUserLeft = false;
  } else if (matchWatches) {
    g_matchUserLeft = true;
  }
}

bool MatchWatchesUserLeft(uint32_t gameType, uint32_t playKind) {
  return (gameType == 1 && playKind == 0) || gameType == 4;
}

void SetUserLeftWatch(std::function<bool()> watches) { g_userLeftWatch = std::move(watches); }

void HoldDeviceLossGuard() { ++g_deviceLossGuard; }
void ReleaseDeviceLossGuard() {
  // A surplus release at zero is ignored, but one made while others hold the guard takes away a
  // hold of theirs.
  if (g_deviceLossGuard > 0) --g_deviceLossGuard;
}
int32_t GetDeviceLossGuardCount() { return g_deviceLossGuard; }

uint64_t UserIdManager::GetUserIdOfSlot(int32_t slot) const {
  // Rejecting kNoSlot keeps users without a slot from matching each other's shared value 4.
  if (slot < 0 || slot >= kNoSlot) return 0;
  for (const auto& [id, r] : records_) {
    if (r.slot == slot) return id;
  }
  return 0;
}

int32_t UserIdManager::GetSlotOfUser(uint64_t id) const {
  auto it = records_.find(id);
  return it == records_.end() ? kNoSlot : it->second.slot;
}

bool UserIdManager::GetUserRecord(uint64_t id, UserRecord* out) const {
  auto it = records_.find(id);
  if (id == 0 || it == records_.end() || out == nullptr) return false;
  *out = it->second;
  return true;
}

void UserIdManager::GetSlotUsers(UserRecord out[4]) const {
  for (int s = 0; s < 4; ++s) {
    // GetUserRecord leaves out untouched on failure, so a free slot's entry is reset here to id 0
    // and kNoSlot.
    out[s] = UserRecord{};
    uint64_t id = GetUserIdOfSlot(s);
    if (id != 0) GetUserRecord(id, &out[s]);
  }
}

int UserIdManager::AddListener(UserInfoEventListener* listener, uintptr_t context) {
  listeners_.emplace_back(listener, context);
  return 0;
}

// Drops only the first matching entry, whatever its context; a listener added twice is called
// twice per event and needs two removals.
int UserIdManager::RemoveListener(UserInfoEventListener* listener) {
  for (auto it = listeners_.begin(); it != listeners_.end(); ++it) {
    if (it->first == listener) {
      listeners_.erase(it);
      return 0;
    }
  }
  return -1;
}

// On success the caller owns the backend; on failure out isn't written.
int CreateUserIdBackend(std::function<bool(int)> padConnected, UserIdManagerBase** out) {
  auto* b = new UserIdManagerWin(std::move(padConnected));
  int status = b->Init();
  if (status != kUserOk) {
    delete b;
    return status;
  }
  *out = b;
  return kUserOk;
}

// A second call does nothing until DeleteUserIdManager has run. If the backend fails, the registry
// still exists, without users.
void CreateUserIdManager(std::function<bool(int)> padConnected) {
  if (g_manager != nullptr) return;
  g_manager = new UserIdManager();
  UserIdManagerBase* backend = nullptr;
  if (CreateUserIdBackend(std::move(padConnected), &backend) == kUserOk) {
    g_manager->SetBackend(backend);
  }
}

void DeleteUserIdManager() {
  delete g_manager;
  g_manager = nullptr;
}

}  // namespace gumo
