/*
 * Wraps the process environment and derives the save folder from it. The other readers go through
 * GetEnv, so they treat an empty variable like an unset one. GetSaveDirectory tries its candidates
 * in order and moves on when a folder cannot be created.
 */
#include "src/platform/os/env.h"

#include <cerrno>
#include <cstdlib>

#include "src/platform/os/file.h"

namespace gumo::os {

bool GetEnv(const char* name, std::string* out) {
    if (!name) return false;
    const char* v = std::getenv(name);
    if (!v || !*v) return false;
    if (out) *out = v;
    return true;
}

bool SetEnv(const char* name, const char* value) {
    if (!name) return false;
    if (!value) return ::unsetenv(name) == 0;
    return ::setenv(name, value, 1) == 0;
}

long GetEnvInt(const char* name, long fallback) {
    std::string s;
    if (!GetEnv(name, &s)) return fallback;
    // strtol signals overflow through errno and does not clear it on success, so an older error
    // would otherwise look like a failed parse.
    errno = 0;
    char* end = nullptr;
    const long v = std::strtol(s.c_str(), &end, 10);
    if (errno != 0 || end == s.c_str() || *end != '\0') return fallback;
    return v;
}

std::string GetSaveDirectory() {
    std::string base;
    if (GetEnv("XDG_DATA_HOME", &base)) {
        // XDG requires an absolute path; a relative one is ignored.
        if (base[0] != '/') base.clear();
    }
    // Also reached when a relative XDG_DATA_HOME was dropped above.
    if (base.empty()) {
        std::string home;
        if (GetEnv("HOME", &home)) base = home + "/.local/share";
    }
    if (!base.empty()) {
        while (base.size() > 1 && base.back() == '/') base.pop_back();
        const std::string dir = base + "/GumoGumoTarvexium";
        if (CreateDirectories(dir)) return dir + "/";
    }
    CreateDirectories("gameAsset/steam");
    return "gameAsset/steam/";
}

}  // namespace gumo::os
