#include "src/platform/store/identity.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "src/platform/common/log.h"
#include "src/platform/store/client.h"

namespace gumo::store {
namespace identity_file {

constexpr char kMagic[8] = {'G', 'U', 'M', 'O', 'K', 'E', 'Y', '1'};
constexpr size_t kFileBytes = sizeof(kMagic) + kSecretKeyBytes;
constexpr char kSignInContext[] = "gumo-storehub sign-in 2";

// Fills *id from a secret key, checking that its public half is the one its seed makes.
bool FromSecret(const uint8_t* secret, Identity* id) {
  uint8_t seed[crypto_sign_SEEDBYTES];
  crypto_sign_ed25519_sk_to_seed(seed, secret);
  Identity made;
  crypto_sign_seed_keypair(made.publicKey.data(), made.secretKey.data(), seed);
  sodium_memzero(seed, sizeof(seed));
  bool same = sodium_memcmp(made.secretKey.data(), secret, kSecretKeyBytes) == 0;
  if (same) {
    made.valid = true;
    *id = made;
  }
  sodium_memzero(made.secretKey.data(), made.secretKey.size());
  return same;
}

bool WriteAll(int fd, const uint8_t* p, size_t n) {
  while (n > 0) {
    ssize_t w = ::write(fd, p, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    p += w;
    n -= size_t(w);
  }
  return true;
}

}  // namespace identity_file

bool CryptoReady() {
  static const bool ready = sodium_init() >= 0;
  return ready;
}

Identity NewIdentity() {
  Identity id;
  if (!CryptoReady()) return id;
  crypto_sign_keypair(id.publicKey.data(), id.secretKey.data());
  id.valid = true;
  return id;
}

Identity IdentityFromText(const std::string& text) {
  Identity id;
  if (!CryptoReady()) return id;
  uint8_t seed[crypto_sign_SEEDBYTES];
  crypto_generichash(seed, sizeof(seed), reinterpret_cast<const uint8_t*>(text.data()), text.size(), nullptr, 0);
  crypto_sign_seed_keypair(id.publicKey.data(), id.secretKey.data(), seed);
  sodium_memzero(seed, sizeof(seed));
  id.valid = true;
  return id;
}

KeyFile LoadOrCreateIdentity(const std::string& path, Identity* out) {
  namespace f = identity_file;
  *out = Identity{};
  if (!CryptoReady()) return KeyFile::kFailed;
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd >= 0) {
    uint8_t buf[f::kFileBytes + 1];
    size_t got = 0;
    for (;;) {
      ssize_t r = ::read(fd, buf + got, sizeof(buf) - got);
      if (r < 0 && errno == EINTR) continue;
      if (r <= 0) break;
      got += size_t(r);
      if (got == sizeof(buf)) break;
    }
    ::fchmod(fd, 0600);  // the owner's alone, whatever it was made with
    ::close(fd);
    bool ok = got == f::kFileBytes && std::memcmp(buf, f::kMagic, sizeof(f::kMagic)) == 0 &&
              f::FromSecret(buf + sizeof(f::kMagic), out);
    sodium_memzero(buf, sizeof(buf));
    if (!ok) {
      log::Warn("store: the identity key file %s is damaged; it is left as it is and the store stays offline",
                path.c_str());
      return KeyFile::kFailed;
    }
    return KeyFile::kLoaded;
  }
  if (errno != ENOENT) {
    log::Warn("store: the identity key file %s cannot be read (%s); the store stays offline", path.c_str(),
              std::strerror(errno));
    return KeyFile::kFailed;
  }
  Identity made = NewIdentity();
  // A name of this attempt's own: two processes making the same profile's key at once never
  // write into (or link) each other's half-written file.
  uint8_t tag[8];
  randombytes_buf(tag, sizeof(tag));
  char suffix[40];
  std::snprintf(suffix, sizeof(suffix), ".new.%d.%02x%02x%02x%02x%02x%02x%02x%02x", int(::getpid()), tag[0], tag[1],
                tag[2], tag[3], tag[4], tag[5], tag[6], tag[7]);
  std::string tmp = path + suffix;
  int w = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  bool ok = w >= 0;
  if (ok) {
    uint8_t buf[f::kFileBytes];
    std::memcpy(buf, f::kMagic, sizeof(f::kMagic));
    std::memcpy(buf + sizeof(f::kMagic), made.secretKey.data(), kSecretKeyBytes);
    ok = f::WriteAll(w, buf, sizeof(buf)) && ::fsync(w) == 0;
    sodium_memzero(buf, sizeof(buf));
    ok = ::close(w) == 0 && ok;
    // Never replaces a key file that appeared meanwhile (another instance made one).
    ok = ok && ::link(tmp.c_str(), path.c_str()) == 0;
    ::unlink(tmp.c_str());
  }
  if (!ok) {
    log::Warn("store: a new identity key could not be written to %s; the store stays offline", path.c_str());
    return KeyFile::kFailed;
  }
  *out = made;
  return KeyFile::kCreated;
}

uint64_t UserIdForKey(const std::array<uint8_t, kPublicKeyBytes>& publicKey) {
  uint8_t hash[crypto_generichash_BYTES];
  CryptoReady();
  crypto_generichash(hash, sizeof(hash), publicKey.data(), publicKey.size(), nullptr, 0);
  uint32_t account = uint32_t(hash[0]) | uint32_t(hash[1]) << 8 | uint32_t(hash[2]) << 16 | uint32_t(hash[3]) << 24;
  return MakeId(1, 1, 1, account == 0 ? 1 : account);
}

uint64_t RandomUserId() {
  CryptoReady();
  uint32_t account = 0;
  while (account == 0) account = randombytes_random();
  return MakeId(1, 1, 1, account);
}

std::vector<uint8_t> SignInMessage(const std::vector<uint8_t>& challenge, uint64_t user) {
  constexpr size_t kContext = sizeof(identity_file::kSignInContext);
  std::vector<uint8_t> m(kContext + challenge.size() + 8);
  std::memcpy(m.data(), identity_file::kSignInContext, kContext);
  for (size_t i = 0; i < challenge.size(); ++i) m[kContext + i] = challenge[i];
  for (size_t i = 0; i < 8; ++i) m[kContext + challenge.size() + i] = uint8_t(user >> (8 * i));
  return m;
}

std::vector<uint8_t> Sign(const Identity& id, const std::vector<uint8_t>& message) {
  std::vector<uint8_t> sig(kSignatureBytes);
  if (!id.valid || !CryptoReady()) return {};
  crypto_sign_detached(sig.data(), nullptr, message.data(), message.size(), id.secretKey.data());
  return sig;
}

bool Verify(const std::vector<uint8_t>& publicKey, const std::vector<uint8_t>& message,
            const std::vector<uint8_t>& signature) {
  if (publicKey.size() != kPublicKeyBytes || signature.size() != kSignatureBytes || !CryptoReady()) return false;
  return crypto_sign_verify_detached(signature.data(), message.data(), message.size(), publicKey.data()) == 0;
}

std::vector<uint8_t> RandomChallenge() {
  std::vector<uint8_t> c(kChallengeBytes);
  CryptoReady();
  randombytes_buf(c.data(), c.size());
  return c;
}

uint64_t SecureRandom64() {
  uint64_t v = 0;
  CryptoReady();
  randombytes_buf(&v, sizeof v);
  return v;
}

}  // namespace gumo::store
