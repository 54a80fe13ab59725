// A store identity: an Ed25519 key pair (libsodium) and the user id derived from its public key.
//
// Rules:
// - The secret key is kept in one file of the save folder, readable by its owner only (0600),
//   and is never logged or shown. A missing key file means a new identity: a fresh pair is made
//   and written (atomically, through a temporary file). A key file that exists but cannot be
//   read or is malformed is never overwritten: the instance gets no identity and stays offline,
//   so a passing fault never throws away a player's identity.
// - The id a key derives: universe 1, individual, instance 1, account = the first four bytes of
//   the BLAKE2b hash of the public key (little-endian; 1 if that is 0). It passes IsValidUserId.
//   Offline, it is the player's id.
// - A hub assigns each key its user id once and keeps it: a key it has bound keeps its id; a new
//   key gets the id it derives when that is free, else a fresh unused one. The client takes the
//   id the hub's welcome names (32-bit accounts collide between keys, so a derived id is only a
//   first choice).
// - Sign-in: the hub sends a fresh random challenge; the client signs SignInMessage(challenge,
//   user), user being the id its hello named, and the hub checks the signature against the
//   public key the hello carried.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace gumo::store {

constexpr size_t kPublicKeyBytes = 32;
constexpr size_t kSecretKeyBytes = 64;
constexpr size_t kSignatureBytes = 64;
constexpr size_t kChallengeBytes = 32;

struct Identity {
  std::array<uint8_t, kPublicKeyBytes> publicKey{};
  std::array<uint8_t, kSecretKeyBytes> secretKey{};
  bool valid = false;
};

// False when libsodium cannot start (then nothing here works).
bool CryptoReady();
// A fresh key pair, kept in memory only.
Identity NewIdentity();
// The key pair grown from a text: the same text always gives the same pair. Anyone who knows the
// text holds the key, so it serves only where repeatable identities matter more than secrecy
// (test clients, the in-process hub); the game keeps a random key in its save folder.
Identity IdentityFromText(const std::string& text);

enum class KeyFile { kLoaded, kCreated, kFailed };
// Loads the key pair at path, or makes and writes one when the file does not exist.
KeyFile LoadOrCreateIdentity(const std::string& path, Identity* out);

uint64_t UserIdForKey(const std::array<uint8_t, kPublicKeyBytes>& publicKey);
// An id of the same form with a random account (never 0).
uint64_t RandomUserId();

// What a client signs to prove its identity to a hub.
std::vector<uint8_t> SignInMessage(const std::vector<uint8_t>& challenge, uint64_t user);
std::vector<uint8_t> Sign(const Identity& id, const std::vector<uint8_t>& message);
bool Verify(const std::vector<uint8_t>& publicKey, const std::vector<uint8_t>& message,
            const std::vector<uint8_t>& signature);
std::vector<uint8_t> RandomChallenge();
// 64 bits from the system's secure random source (what the hub's lobby ids are drawn from).
uint64_t SecureRandom64();

}  // namespace gumo::store
