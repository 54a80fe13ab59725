// Local users: a registry of the users on this machine with their player slots, and listeners
// told when users appear, disappear or change slot.
//
// Rules:
// - The backend decides which users exist: one user for keyboard and mouse plus one per
//   connected pad, at most four, with fixed ids and names; user 0 carries the persona name.
// - Ids are stable for the run and never 0. Slots are 0-3; 4 means none.
// - Main thread only (the input update drives UserIdManager::Update).
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace gumo {

inline constexpr int32_t kNoSlot = 4;

struct UserRecord {
  uint64_t userId = 0;
  char16_t name[18] = {};
  int32_t slot = kNoSlot;
  uint32_t flags = 0;        // bit 0: taken from the backend
  int32_t signInState = 0;   // 2 = signed in
  const char* networkId = nullptr;
};

enum UserEventKind : int32_t {
  kUserAdded = 0,
  kUserRemoved = 1,
  kUserSlotChanged = 2,
  kUserSlotGained = 3,  // a user took a player slot
  kUserSlotLost = 4,    // a user gave up or lost a player slot (a pad went away): the menus
                        // that count devices and the running match's user-left flag react
  kUserSignInChanged = 5,
};

struct UserInfoEvent {
  const UserRecord* record;
  int32_t kind;
};

class UserInfoEventListener {
 public:
  virtual ~UserInfoEventListener() = default;
  virtual void OnUserInfoEvent(const UserInfoEvent& event, uintptr_t context) = 0;
};

// Status codes of the backend.
inline constexpr int kUserOk = 0;
inline constexpr int kUserUnknown = -1;
inline constexpr int kUserNotSupported = -2;
inline constexpr int kUserNullOut = -3;

class UserIdManagerBase {
 public:
  virtual ~UserIdManagerBase() = default;
  virtual int Init() = 0;
  virtual int RebuildUserList() = 0;
  virtual int GetUserIds(uint64_t out[4]) = 0;
  virtual int GetUserList(uint64_t out[8]) = 0;  // 4 added, then 4 removed (0 = none)
  virtual uint64_t GetPrimaryUserId() = 0;
  virtual int GetUserName(uint64_t id, char16_t* out, size_t size) = 0;
  virtual int GetUserIndex(uint64_t id, int32_t* out) = 0;
  virtual int GetSignInState(uint64_t id, int32_t* out) = 0;
  virtual int GetNetworkId(uint64_t id, const char** out) = 0;
};

// The users of this platform (four synthetic users).
class UserIdManagerWin : public UserIdManagerBase {
 public:
  explicit UserIdManagerWin(std::function<bool(int pad)> padConnected);
  int Init() override { return kUserOk; }
  int RebuildUserList() override;
  int GetUserIds(uint64_t out[4]) override;
  int GetUserList(uint64_t out[8]) override;
  uint64_t GetPrimaryUserId() override;
  int GetUserName(uint64_t id, char16_t* out, size_t size) override;
  int GetUserIndex(uint64_t id, int32_t* out) override;
  int GetSignInState(uint64_t id, int32_t* out) override;
  int GetNetworkId(uint64_t id, const char** out) override;
  int UserCount() const { return count_; }
  static uint64_t UserId(int index);

 private:
  std::function<bool(int)> padConnected_;
  uint64_t added_[4] = {};
  uint64_t removed_[4] = {};
  bool signedIn_ = false;
  int32_t count_ = 1;
};

class UserIdManager {
 public:
  static UserIdManager* GetInstance();
  void SetBackend(UserIdManagerBase* backend);  // takes ownership
  UserIdManagerBase* Backend() const { return backend_; }
  void Update();
  uint64_t GetUserIdOfSlot(int32_t slot) const;
  int32_t GetSlotOfUser(uint64_t id) const;
  bool GetUserRecord(uint64_t id, UserRecord* out) const;
  void GetSlotUsers(UserRecord out[4]) const;
  int AddListener(UserInfoEventListener* listener, uintptr_t context = 0);
  int RemoveListener(UserInfoEventListener* listener);
  size_t UserCount() const { return records_.size(); }

  ~UserIdManager();

 private:
  friend void CreateUserIdManager(std::function<bool(int)>);
  friend void DeleteUserIdManager();
  void Notify(const UserRecord& r, int32_t kind);
  UserRecord MakeRecord(uint64_t id) const;

  UserIdManagerBase* backend_ = nullptr;
  std::map<uint64_t, UserRecord> records_;
  std::vector<std::pair<UserInfoEventListener*, uintptr_t>> listeners_;
};

// The running match's user-left flag. At the end of every registry update: when a user holding
// a player slot left and the coming match watches for that, the flag is set; when no such user
// left, it is cleared (otherwise it stays). The match task reads it.
bool IsMatchUserLeft();
// Test seam: the game sets the flag only through the update.
void SetMatchUserLeft(bool left);
void ApplyUserLeftUpdate(bool slotUserLeft, bool matchWatches);
// A local versus match (game type 1, play kind 0) and the five-to-eight-player matches (game
// type 4) watch for users leaving.
bool MatchWatchesUserLeft(uint32_t gameType, uint32_t playKind);
// Answers whether the coming match watches (the game-setting store's owner installs it); unset:
// none does.
void SetUserLeftWatch(std::function<bool()> watches);
// The open-menu count: menu screens that handle a lost device themselves (the main menu, the
// local multiplayer selection, the challenge ranking menu) hold the device-loss guard while they
// exist; while anyone holds it a user leaving a slot does not set the match's user-left flag.
// Every hold is released once.
void HoldDeviceLossGuard();
void ReleaseDeviceLossGuard();
int32_t GetDeviceLossGuardCount();

// Where user 0's shown name comes from (the store's persona name); "user1" when unset.
void SetPersonaNameSource(std::function<std::u16string()> source);

// Creates the registry with the platform backend (padConnected answers the input layer's
// connection flags). DeleteUserIdManager releases both.
void CreateUserIdManager(std::function<bool(int pad)> padConnected);
void DeleteUserIdManager();
// Creates and initialises a backend; a non-zero status deletes it and is returned.
int CreateUserIdBackend(std::function<bool(int pad)> padConnected, UserIdManagerBase** out);

}  // namespace gumo
