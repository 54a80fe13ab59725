#include "src/platform/store/store.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <memory>

#include "src/system/core/log.h"

namespace gumo::store {
namespace {

std::unique_ptr<SteamWrapper> g_wrapper;

// Creates every missing folder of an absolute path; true when the folder exists afterwards.
bool MakeFolders(const std::string& path) {
    for (size_t i = 1; i <= path.size(); ++i) {
        if (i != path.size() && path[i] != '/') continue;
        std::string part = path.substr(0, i);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// $XDG_DATA_HOME/GumoGumoTarvexium/, else $HOME/.local/share/GumoGumoTarvexium/, else the
// asset folder's steam/ beside the program's data.
std::string SettleSaveFolder() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    std::string base;
    if (xdg != nullptr && xdg[0] == '/') {
        base = xdg;
    } else if (home != nullptr && home[0] == '/') {
        base = std::string(home) + "/.local/share";
    }
    if (!base.empty()) {
        std::string folder = base + "/GumoGumoTarvexium";
        if (MakeFolders(folder)) return folder + "/";
        log::Warn("store: cannot create the save folder %s", folder.c_str());
    }
    return "gameAsset/steam/";
}

}  // namespace

bool SteamStartup() {
    if (g_wrapper) return true;
    auto wrapper = std::make_unique<SteamWrapper>();
    wrapper->saveFolder_ = SettleSaveFolder();
    g_wrapper = std::move(wrapper);
    log::Info("store: offline, save folder %s", g_wrapper->SaveFolder().c_str());
    return true;
}

void SteamShutdown() { g_wrapper.reset(); }

void SteamUpdate(SteamWrapper*) {}

SteamWrapper* GetSteamWrapper() { return g_wrapper.get(); }

}  // namespace gumo::store
