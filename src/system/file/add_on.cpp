/*
 * Stores the add-on folder name and resolves add-on file names to real paths under its "data"
 * subfolder. AddOnFile works on the folder passed to it, not on the stored one. Every refusal
 * comes back as an empty string.
 */
#include "src/system/file/add_on.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "src/system/core/log.h"

namespace gumo::file {
namespace {

std::string g_addOnFolder;

// Separators are not in the allowed set and a leading dot is refused, so a name cannot be ".." or
// contain a path.
bool IsPlainAddOnName(const std::string& name) {
    if (name.empty() || name.size() > kAddOnNameMaxLength || name[0] == '.') return false;
    for (char c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                        c == '-' || c == '.';
        if (!ok) return false;
    }
    return true;
}

// Whether path lies inside folder (both canonical): folder itself is not inside.
bool IsInside(const std::filesystem::path& path, const std::filesystem::path& folder) {
    auto p = path.begin();
    for (auto f = folder.begin(); f != folder.end(); ++f, ++p) {
        if (f->empty()) continue;  // a trailing separator
        // Compares whole path components, so "/a/data2" does not count as inside "/a/data".
        if (p == path.end() || *p != *f) return false;
    }
    return p != path.end();
}

}  // namespace

void SetAddOnFolder(const std::string& folder) {
    if (folder.size() > kAddOnFolderMaxLength) {
        log::Warn("add-on: the folder name is longer than %zu characters; no add-on content", kAddOnFolderMaxLength);
        // An overlong name also drops the earlier folder, rather than leaving it in force.
        g_addOnFolder.clear();
        return;
    }
    g_addOnFolder = folder;
}

const std::string& GetAddOnFolder() { return g_addOnFolder; }

std::string AddOnFile(const std::string& folder, const std::string& name, uint64_t maxBytes) {
    if (folder.empty() || folder.size() > kAddOnFolderMaxLength || !IsPlainAddOnName(name)) return {};
    namespace fs = std::filesystem;
    std::error_code ec;
    // Both paths are made canonical, with links resolved, so that IsInside compares real
    // locations. This fails when the target does not exist.
    const fs::path data = fs::canonical(fs::path(folder) / "data", ec);
    if (ec) return {};
    const fs::path wanted = fs::path(folder) / "data" / name;
    const fs::path real = fs::canonical(wanted, ec);
    if (ec) return {};
    // The name holds no separator, so it takes a link inside "data" to end up elsewhere.
    if (!IsInside(real, data)) {
        log::Warn("add-on: %s leads out of the add-on folder; it is ignored", name.c_str());
        return {};
    }
    const fs::file_status status = fs::status(real, ec);
    if (ec || !fs::is_regular_file(status)) return {};
    const uintmax_t size = fs::file_size(real, ec);
    if (ec) return {};
    if (size > maxBytes) {
        log::Warn("add-on: %s is larger than %llu bytes; it is ignored", name.c_str(),
                  static_cast<unsigned long long>(maxBytes));
        return {};
    }
    // Hands out the resolved path, the one the checks were made on.
    return real.string();
}

// Slots count from 0 but file numbers from 1, with at least two digits: "bgm", 4 and ".ogg" give
// "bgm05.ogg".
std::string AddOnFileName(const char* prefix, int n, const char* suffix) {
    if (n < 0 || n >= kAddOnSlots || prefix == nullptr || suffix == nullptr) return {};
    char number[8];
    std::snprintf(number, sizeof number, "%02d", n + 1);
    return std::string(prefix) + number + suffix;
}

}  // namespace gumo::file
