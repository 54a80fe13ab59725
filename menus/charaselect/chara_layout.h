// Names of the character-select screen's assets, shared by the screen, its tests and the asset
// generator: archives, scenes, the layer table, and the casts and motions the screen plays.
#pragma once
#include <cstdint>

namespace gumo::menu::charasel {

inline constexpr const char* kIconArchive = "menu/charaselect_icon.narc";
inline constexpr const char* kIconScene = "charaselect_icon";
// By layout 0-3 (one, two, four and eight player panels).
inline constexpr const char* kLayoutArchives[4] = {"menu/charaselect_1p.narc", "menu/charaselect_2p.narc",
                                                    "menu/charaselect_4p.narc", "menu/charaselect_8p.narc"};
inline constexpr const char* kLayoutScenes[4] = {"charaselect_1p", "charaselect_2p", "charaselect_4p",
                                                  "charaselect_8p"};
inline constexpr const char* kTitleLayers[4] = {"index_charaselect_1p", "index_charaselect_2p", "index_charaselect_4p",
                                                 "index_charaselect_8p"};
inline constexpr uint8_t kLayoutDrawLayer = 90;
inline constexpr uint8_t kIconDrawLayer = 89;

// The character descriptions of the one-player layout's message window (group 0, one message
// per character) and the fonts of its two font types.
inline constexpr const char* kCharaTextBase = "vosk/text/charatext/charatext";

// Layers of the icon scene.
inline constexpr const char* kTeamBgLayer = "teamselecct_bg";
inline constexpr const char* kTeamPositionsLayer = "pos_team_cursor";
inline constexpr const char* kTeamCursorLayer = "team_cursor_icon";
inline constexpr const char* kArrowLayer = "arrow";
inline constexpr const char* kIconLayer = "chara_icon";
inline constexpr const char* kCellPositionsLayer = "pos_chara_cursor";
inline constexpr const char* kCursorTagLayer = "chara_cursor";
inline constexpr const char* kCursorFrameLayer = "chara_cursor_p";
inline constexpr const char* kTimerLayer = "time";
// Layers of the layout scenes.
inline constexpr const char* kMessageWindowLayer = "message_window";
inline constexpr const char* kInfoLayer = "chara_info";
inline constexpr const char* kMarkOkLayer = "mark_ok";
inline constexpr const char* kControlSelectLayer = "control_select";

// The team suits of the team background, teams 0-3.
inline constexpr const char* kSuits[4] = {"spade", "heart", "dia", "clover"};

// The layer table: where each layer (or each player's copy) stands.
enum LayerIndex : uint32_t {
    kLayerTeamBg = 0,
    kLayerTeamPositions = 1,
    kLayerTeamCursor = 2,   // + player
    kLayerArrow = 10,       // + player
    kLayerIcons = 18,
    kLayerCellPositions = 19,
    kLayerCursorTag = 20,   // + player
    kLayerCursorFrame = 28, // + player
    kLayerTitle = 36,
    kLayerMessageWindow = 37,
    kLayerInfo = 38,
    kLayerMarkOk = 39,      // + player
    kLayerTimer = 47,
    kLayerUnused = 48,
    kLayerControlSelect = 49,  // + player
    kLayerCount = 57,
};

// Layout motions of the icon scene (grid and cell anchors) and of the panels.
inline constexpr const char* kGridPlace12 = "pos_1_2p";
inline constexpr const char* kGridPlace4 = "pos_4p";
inline constexpr const char* kPanelPlaces[4] = {"pos_1p", "pos_2p", "pos_4p", "pos_4p"};

// Cells of the title's casts.
inline constexpr int32_t kSubTitleCells = 5;   // classic, fever, score, time, official challenge
inline constexpr int32_t kMainLogoCells = 2;   // character select, team select
// Cells of a panel's "player" part: another person, the main user, computers 1-7.
inline constexpr int32_t kPlayerLabelCells = 9;
// Pad button layouts.
inline constexpr int32_t kControlLayouts = 9;

}  // namespace gumo::menu::charasel
