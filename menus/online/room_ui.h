// What the room screens share: their scene (one project per screen, loaded from an archive of the
// generated set), layer and cast lookups, motions, text casts, the offline check and the screen
// ids they lead to.
//
// Rules:
// - Every room screen is a popup owner of the main-menu sequencer; it loads its project in its
//   constructor and keeps it for its lifetime (the base deletes player and project).
// - A missing layer or cast is no error: the call does nothing (the asset test finds every name).
// - Offline (the store does not answer) the screen raises the offline error every frame and does
//   nothing else; the network error scene takes over.
// - Main thread only.
#pragma once
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "menus/frame/menu_tw_task.h"
#include "menus/frame/sequencer.h"
#include "menus/online/list_owner.h"
#include "src/graphic/tidewalk/handles.h"

namespace gumo {
class SystemTextControl;
class TaskBase;
class TideWalkScenePlayer;
namespace message {
class ResText;
}
}  // namespace gumo

namespace gumo::menu {
class OnlineMenuLink;
class RoomMenuLink;
}

namespace gumo::menu::online {

constexpr int32_t kRoomSeDecide = 2001, kRoomSeBack = 2002, kRoomSeMove = 2004, kRoomSeRefuse = 2005;
constexpr uint8_t kRoomDrawLayer = 80;

// Shows or hides a cast, and with it the box and word of a badge (casts NAME_bg and NAME_txt).
void ShowCastTree(const TideWalkLayerHandle& layer, const char* cast, bool shown);

// A rule item as the room screens show one, on a layer holding its label ("rule_txt0a": image cell
// = the item id) and four value groups of which exactly one is shown: "rule0" ("rule_num0a" the
// units), "rule00" ("rule_num00a" units, "rule_num00b" tens) or "rule000" ("rule_num000a", "b", "c":
// units, tens, hundreds) for the number kinds 0..2 by the value's size (below 10, below 100,
// otherwise), "ruletxt" ("rule_txt1": image cell = the value) for kind 3. Digits are image cells
// 0..9; a negative value shows 0. Casts the layer lacks are left alone.
void ShowRuleItemCells(const TideWalkLayerHandle& layer, int32_t itemId, uint32_t kind, int32_t value);

// Room making's information panel, for tests: the layer of rule position p (empty past the count).
class RoomInfoRuleView {
public:
    virtual ~RoomInfoRuleView() = default;
    virtual int32_t InfoRuleCount() const = 0;
    virtual TideWalkLayerHandle InfoRuleLayer(int32_t p) const = 0;
    virtual TideWalkCastHandle InfoRuleAnchor(int32_t p) const = 0;
};

// Room making's pages and option popup, for tests.
class RoomMakingView {
public:
    virtual ~RoomMakingView() = default;
    // Row r of the current page (empty past its rows), the anchor of "setting_panel" it stands on,
    // and the page's anchor (whose alpha the rows take).
    virtual TideWalkLayerHandle PageRowLayer(int32_t r) const = 0;
    virtual TideWalkCastHandle PageRowAnchor(int32_t r) const = 0;
    virtual TideWalkCastHandle PageAnchor() const = 0;
    // The option popup's buttons by its cursor (0 and 1 the option rows, 2 OK) and its arrows (0
    // left, 1 right).
    virtual TideWalkLayerHandle OptionButtonLayer(int32_t i) const = 0;
    virtual TideWalkLayerHandle OptionArrowLayer(int32_t side) const = 0;
    virtual TideWalkLayerHandle OptionWindowLayer() const = 0;
};

// The room list's rows, for tests: row r's layer and the anchor of "list_offset" it stands on.
class RoomListView {
public:
    virtual ~RoomListView() = default;
    virtual TideWalkLayerHandle ListRowLayer(int32_t r) const = 0;
    virtual TideWalkCastHandle ListRowAnchor(int32_t r) const = 0;
};

// The room screens' message table ("vosk/text/network/clubJapanese.mtx", localised): its groups.
enum RoomTextGroup : uint32_t {
    kRoomTextLabels = 0, kRoomTextTags = 1, kRoomTextPeople = 2, kRoomTextPages = 3, kRoomTextOptions = 4,
    kRoomTextRuleItems = 5, kRoomTextWords = 6, kRoomTextBadges = 7,
};
enum RoomTextLabel : uint32_t {
    kLabelRoomList = 0, kLabelRoomMaking = 1, kLabelRoomOptions = 2, kLabelMakeRoom = 3, kLabelOk = 4,
    kLabelOptionRoom = 5, kLabelOptionSignal = 6, kLabelListKeys = 7, kLabelClassic = 8, kLabelFever = 9,
    kLabelNoValue = 10, kLabelRoomNumber = 11, kLabelNumberKeys = 12, kLabelNoSuchRoom = 13, kLabelNoSuchOrFullRoom = 14,
    kLabelNoticeBack = 15,
};
// Group kRoomTextBadges: the words painted into the marks (0 near, 3 the quick drop style).
// The system text that says a search found nothing.
constexpr uint32_t kSystemTextNoResults = 26;

// Texts on the text casts of a screen's scene, drawn with the run-time glyph font (so that room
// titles and names in any script the font covers show as they are). A text follows its cast (place,
// scale, colour, fades) and shows only while its layer is shown; a layer's texts go with it.
class RoomTexts {
public:
    RoomTexts(TaskBase* owner, uint8_t drawLayer);
    ~RoomTexts();
    RoomTexts(const RoomTexts&) = delete;
    RoomTexts& operator=(const RoomTexts&) = delete;

    // Loads the room screens' table in the current language.
    void LoadTable();
    // Message (group, index) of the table; empty when the table lacks it.
    std::u16string Message(uint32_t group, uint32_t index) const;
    // Shows the text on the cast of the player's layer (empty: nothing shown).
    void Set(TideWalkScenePlayer* player, const char* layer, const char* cast, const std::u16string& text,
             float size = 32.0f);
    void SetMessage(TideWalkScenePlayer* player, const char* layer, const char* cast, uint32_t group, uint32_t index,
                    float size = 32.0f) {
        Set(player, layer, cast, Message(group, index), size);
    }
    // The text shown on a cast ("" when none), for tests.
    std::u16string Shown(const char* layer, const char* cast) const;
    bool IsShown(const char* layer, const char* cast) const;
    // Once a frame: texts follow their casts and their layers' visibility.
    void Update();

private:
    struct Entry;
    Entry* Find(const std::string& key) const;
    TaskBase* owner_;
    uint8_t drawLayer_;
    std::unique_ptr<message::ResText> table_;
    std::vector<std::unique_ptr<Entry>> entries_;
};

// UTF-8 bytes of a UTF-16 text (logs).
std::string Utf8OfText(const std::u16string& text);

// The room screens' base over a popup-owning screen (Base: CommonPopupOwnerMenuTask, or
// InternetListOwnerBase for the room list, which owns a list).
template <class Base>
class RoomScreenBaseOf : public Base {
public:
    explicit RoomScreenBaseOf(MainMenuSeq* sequencer);
    ~RoomScreenBaseOf() override;

protected:
    // Loads the archive's project and plays its scene; false when the archive is missing.
    bool LoadScene(const char* archive, const char* scene);
    TideWalkLayerHandle Layer(const char* name) const;
    void Play(const char* layer, const char* motion, bool restart = true);
    bool IsPlaying(const char* layer, const char* motion) const;
    bool HasEnded(const char* layer) const;
    void SetText(const char* layer, const char* cast, const std::string& text);
    void ShowCast(const char* layer, const char* cast, bool shown);
    void ShowLayer(const char* layer, bool shown);
    // Plays the motion only when the layer is shown (a hidden layer stays hidden).
    void PlayIfShown(const char* layer, const char* motion, bool restart = true);
    // Starts the motion and applies its first frame at once (the layer is shown): a pose whose
    // values stay until a motion that tracks them plays.
    void Pose(const char* layer, const char* motion);
    // The layer's current motion at its end frame.
    void JumpToEnd(const char* layer);
    // Notes a motion started on a layer the screen holds by handle (a copy of a scene layer).
    void NoteMotion(const std::string& layer, const char* motion);
    // The image cell a cast of the scene shows (a missing cast: nothing).
    void ShowImageCell(const char* layer, const char* cast, int32_t cell);
    // The store answers; otherwise the offline error is raised (once per frame).
    bool CheckOnline();
    // Texts on the scene's text casts (the room screens' table, run-time names).
    void ShowText(const char* layer, const char* cast, const std::u16string& text, float size = 32.0f);
    void ShowMessage(const char* layer, const char* cast, uint32_t group, uint32_t index);
    std::u16string Message(uint32_t group, uint32_t index) const;
    // The room's latency filter (layer "latencyfilter_icon"): hidden without a room; otherwise the
    // pose "typ_filter_on" with the level's picture (cast "latencyfilter", cell = filter 1..3 - 1)
    // or "typ_filter_off" (filter 0), and "in" at its end.
    void ShowLatencyFilter(bool room, uint32_t filter);
    // The filter's "out", when it shows.
    void PlayLatencyFilterOut();

public:
    // For tests: the text shown on a cast of the scene.
    std::u16string ShownText(const char* layer, const char* cast) const { return texts_->Shown(layer, cast); }
    // For tests: the motions and poses the screen started on its layers, oldest first (at most
    // kPlayedMotions; copies of a layer are named by their list and index, "rule_panel_play2").
    struct PlayedMotion {
        std::string layer, motion;
    };
    static constexpr size_t kPlayedMotions = 64;
    const std::deque<PlayedMotion>& PlayedMotions() const { return played_; }
    // How many motions the screen has started in all.
    size_t PlayedMotionCount() const { return playedCount_; }

protected:

    OnlineMenuLink* link_;
    RoomMenuLink* rooms_;
    std::unique_ptr<RoomTexts> texts_;

private:
    std::deque<PlayedMotion> played_;
    size_t playedCount_ = 0;
};

using RoomScreenBase = RoomScreenBaseOf<CommonPopupOwnerMenuTask>;
using RoomListOwnerScreen = RoomScreenBaseOf<InternetListOwnerBase>;
extern template class RoomScreenBaseOf<CommonPopupOwnerMenuTask>;
extern template class RoomScreenBaseOf<InternetListOwnerBase>;

}  // namespace gumo::menu::online
