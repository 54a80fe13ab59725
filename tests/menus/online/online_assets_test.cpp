// The generated asset folder holds every scene, layer, cast and motion the online screens and
// popups play, sample, place or wait for.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "menus/frame/menu_scene.h"
#include "src/graphic/tidewalk/layer.h"
#include "tests/menus/online/online_fixture.h"

namespace gumo::menu::testing {
namespace {

// Checks a table of names against the built assets, so that a renamed or dropped layer, motion or
// cast shows up here and not as a screen that fails to play. Each entry names an archive, a scene
// and a layer, with the motions and casts looked up in that layer. The one test loads the archive,
// builds a scene player on it, fetches the layer and then tries each name. These steps depend on
// each other, so a missing archive, scene or layer ends the test, while a missing motion or cast
// is reported and the walk goes on.
struct LayerNeeds {
    const char* archive;
    const char* scene;  // null: the default scene
    const char* layer;
    std::vector<const char*> motions;
    std::vector<const char*> casts;
};

// The motions shared by the five panels of the top menu: "on" and "off" forms of each phase, plus
// "press". The panel entries copy this list while the statics are set up, so it has to stay above
// the table in this file; the order of such set-up between files is not fixed.
const std::vector<const char*> kPanel = {"in_on", "in_off", "out_on", "out_off", "next_on", "next_off", "back_in_on",
                                         "back_in_off", "on", "off", "loop_on", "loop_off", "press"};

// Names are lookup keys and have to match the assets letter for letter, including spellings such
// as "pos_hometwon_button1" and the double underscore in "window02__button". A layer name alone
// does not identify an entry: "window_popup_bg" occurs in several archives and in two scenes of
// menu/nettop.narc. An empty list still requires the layer itself.
const LayerNeeds kNeeds[] = {
    {"menu/nettop.narc", "nettop", "puzzleleague_panel", kPanel, {}},
    {"menu/nettop.narc", "nettop", "club_panel", kPanel, {}},
    {"menu/nettop.narc", "nettop", "kakunin_panel", kPanel, {"kakunin_picture"}},
    {"menu/nettop.narc", "nettop", "mydata_panel", kPanel, {}},
    {"menu/nettop.narc", "nettop", "gumogumobs_panel", kPanel, {}},
    {"menu/nettop.narc", "nettop", "message_window", {"in", "out"}, {"sysfont0"}},
    {"menu/nettop.narc", "nettop", "index_nettop", {"in", "out"}, {}},
    {"menu/nettop.narc", "hometown_popup", "window_popup_bg", {"in", "loop", "out"},
     {"pos_right_arrow1", "pos_right_arrow2", "pos_left_arrow1", "pos_left_arrow2", "pos_hometwon_button1",
      "pos_hometwon_button2", "tiiki_logo", "syusin_logo", "white_box_01_black"}},
    {"menu/nettop.narc", "hometown_popup", "right_arrow_button", {"in_on", "loop", "on", "press", "press_r"}, {"null_arrow_button"}},
    {"menu/nettop.narc", "hometown_popup", "left_arrow_button", {"in_on", "loop", "on", "press", "press_l"}, {"null_arrow_button"}},
    {"menu/nettop.narc", "hometown_popup", "hometown_button",
     {"in_on", "in_off", "on", "loop_off", "loop_on", "press", "out_on", "out_off"},
     {"hometown_button", "hometown_button_logo_on", "hometown_button_logo_off"}},
    {"menu/nettop.narc", "hometown_popup", "hometown_ok_button", {"in_on", "in_off", "on", "loop_off", "press", "out_on"}, {}},
    {"menu/nettop.narc", "online_01_popup", "window_popup_bg", {"in", "loop", "out"},
     {"sysfont1", "pos_online_01_button1", "pos_online_01_button2", "null_popup_position"}},
    {"menu/nettop.narc", "online_01_popup", "online_01_button",
     {"in_on", "in_off", "on", "off", "press", "out_on", "out_off"},
     {"online_01_button_button", "online_01_button_logo", "online_01_button_panel"}},
    {"internet/loading_logo.narc", nullptr, "loading_logo", {"in", "loop", "out"}, {}},
    {"common/internet_error.narc", "internet_error", "tuushin_panel", {"in", "loop"}, {"tuushin_panel_sysfont"}},
    {"common/internet_error.narc", "internet_error", "ok_button", {"in", "press"},
     {"ok_button_shadow", "ok_button_outline", "ok_button_panel", "ok_button_logo", "null_ok_button_panel"}},
    {"common/window_error_icon.narc", "window_error_icon", "window_error_icon", {"in", "loop", "out"}, {"icon"}},
    {"internet/loading_popup.narc", nullptr, "window_popup_bg", {"in", "loop", "out"}, {"sysfont1"}},
    {"internet/internet_window00_popup.narc", nullptr, "window_popup_bg", {"in", "loop", "out"}, {"sysfont1"}},
    {"internet/internet_window01_popup.narc", nullptr, "window_popup_bg", {"in", "loop", "out"}, {"sysfont1"}},
    {"internet/internet_window01_popup.narc", nullptr, "ok_button", {"in", "loop", "press", "out"}, {"ok_button_logo"}},
    {"internet/internet_window02_popup.narc", nullptr, "window_popup_bg", {"in", "loop", "out"},
     {"sysfont1", "pos_window02__button1", "pos_window02__button2"}},
    {"internet/internet_window02_popup.narc", nullptr, "window02__button",
     {"in_on", "in_off", "on", "off", "press", "out_on", "out_off"},
     {"window02_button_shadow", "window02_button_logo_on", "window02_button_logo_off"}},
};

// Adds nothing to the fixture; it gives the test its own suite name while set-up and teardown stay
// those of OnlineFixture.
class OnlineAssetsTest : public OnlineFixture {};

TEST_F(OnlineAssetsTest, EveryLayerMotionAndCast) {
    // One owner serves all the entries: each project and player is created under it, and it is
    // killed only after the last lookup.
    auto* owner = new TaskBase(1, nullptr);
    for (const LayerNeeds& n : kNeeds) {
        // The checks on motions and casts print just the missing name, so the trace adds the
        // archive and layer it belongs to.
        SCOPED_TRACE(std::string(n.archive) + " " + n.layer);
        ResTideWalkProject* project = LoadMenuProjectFile(owner, n.archive);
        ASSERT_NE(project, nullptr);
        auto* player = new TideWalkScenePlayer(owner, project, n.scene);
        // Checked before the layer is fetched, so a wrong scene name is not mistaken for a missing
        // layer.
        ASSERT_TRUE(player->HasScene());
        TideWalkLayerHandle layer = player->GetLayer(n.layer);
        ASSERT_TRUE(layer);
        // An unknown motion name gives the id kNoAnimation instead of an error, so the id has to
        // be compared.
        for (const char* m : n.motions) EXPECT_NE(layer.GetAnimationId(m), TideWalk::kNoAnimation) << m;
        for (const char* c : n.casts) EXPECT_TRUE(layer.GetCast(c)) << c;
    }
    owner->Kill();
}

}  // namespace
}  // namespace gumo::menu::testing
