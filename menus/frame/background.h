// Background scenes: the built-in table of 44 backgrounds, add-on backgrounds 44-143 and the
// holder that shows one.
//
// Rules:
// - A background id 0..43 names a row of BackgroundTable: the archive that holds the project
//   (member 0) and its texture pack (member 1, none for rows 34-38). Row 2 is the menu frame's
//   own scene ("common/button.narc"); rows 0, 1 and 3 share "ingame_bg/bg_0001.narc".
// - Ids 44..143 are add-on backgrounds: "<add-on folder>/data/bg_NN.narc" with NN = id - 43 (at
//   least two digits), opened outside the asset folder and only as the add-on rules allow
//   (src/system/file/add_on.h). Without an add-on folder, for any other id or when the archive
//   does not open, CreateBackground gives nothing.
// - A holder shows the project's default scene on draw layer 127 (110 for the menu frame, layer
//   kind 3), advancing on its own. Its scene player is a work item of the owner task, so the
//   holder must not outlive that task.
// - Main thread only.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "src/graphic/tidewalk/project.h"

namespace gumo {
class ResTideWalkProject;
class TaskBase;
class TideWalkScenePlayer;
}

namespace gumo::menu {

constexpr uint32_t kBackgroundCount = 44;
constexpr uint32_t kFirstAddOnBackground = 44;
constexpr uint32_t kLastAddOnBackground = 143;
constexpr uint32_t kMenuFrameBackground = 2;
constexpr uint32_t kLayerKindFrame = 3;
constexpr uint8_t kBackgroundDrawLayer = 127;
constexpr uint8_t kFrameDrawLayer = 110;

struct BackgroundRow {
    uint32_t kind;         // 1 for row 1, else 0
    const char* archive;
    uint32_t projectEntry;
    int32_t textureEntry;  // -1: no texture pack member
};

// The row of an id below 44, else null.
const BackgroundRow* GetBackgroundRow(uint32_t id);
// The archive path of an add-on background id (44..143) under an add-on folder; empty for other
// ids or an empty folder.
std::string AddOnBackgroundPath(const std::string& addOnFolder, uint32_t id);
// Where the add-on content lies (empty: no add-on content). Unset: none. The host installs the
// game's add-on folder.
void SetAddOnFolderQuery(std::function<std::string()> query);
// The folder the installed query names (empty without one).
std::string QueryAddOnFolder();
// Whether add-on background id (44..143) has an archive that may be opened.
bool IsAddOnBackgroundPresent(uint32_t id);

class BackgroundHolder {
public:
    // Takes the project resource (owned). layerKind kLayerKindFrame draws on layer 110, any other
    // kind on 127.
    BackgroundHolder(TaskBase* owner, ResTideWalkProject* project, uint32_t layerKind);
    virtual ~BackgroundHolder();
    BackgroundHolder(const BackgroundHolder&) = delete;
    BackgroundHolder& operator=(const BackgroundHolder&) = delete;

    bool IsReady() const { return player_ != nullptr; }
    void SetVisible(bool visible);
    // Shows or hides one layer of the scene.
    void SetLayerVisible(const char* layer, bool visible);
    TideWalkScenePlayer* GetScenePlayer() const { return player_; }

private:
    ResTideWalkProject* project_ = nullptr;
    TideWalkScenePlayer* player_ = nullptr;
};

// The holder of a background id (see the rules), or null. wide changes nothing visible.
std::unique_ptr<BackgroundHolder> CreateBackground(TaskBase* owner, uint32_t id, bool wide = false);
// The shared menu background "common/menu_bg.narc".
std::unique_ptr<BackgroundHolder> CreateMenuBackground(TaskBase* owner);
// The scene of background row 2 on the frame's draw layer 110.
std::unique_ptr<BackgroundHolder> CreateFrameHolder(TaskBase* owner);

}  // namespace gumo::menu
