// The generated UI projects hold every scene, layer, cast and motion that the main menu, the two
// selections and their dialogs play, sample, place texts on or wait for (the names of the screens'
// top comments), and every waited motion ends.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "menus/frame/menu_scene.h"
#include "src/graphic/tidewalk/layer.h"
#include "tests/menus/setup/setup_fixture.h"

namespace gumo::menu::testing {
namespace {

// Tables of expected names drive two tests that run against the generated archives. The first test
// loads each archive, builds a player for the scene, finds each layer, looks up its casts and then
// plays its motions one by one until they end or a step limit is reached. Which list a motion
// stands in decides the result expected of it, so the tables are the part to edit when a screen
// starts using another name. The second test asks chosen image casts for a further cell.
struct LayerNames {
    const char* layer;
    std::vector<std::string> motions;  // played or sampled; each ends unless listed in loops
    std::vector<std::string> loops;
    std::vector<std::string> casts;
};

// One entry covers one scene, so an archive with two scenes in use is listed twice, as
// minnade.narc is for style_select01_popup and style_select02_popup.
struct ProjectNames {
    const char* archive;
    const char* scene;
    std::vector<LayerNames> layers;
};

// Shared by the main menu's and the rule selection's panels: a name added here is required of
// every one of them. It has to stay defined above kProjects, whose initialiser copies it.
const std::vector<std::string> kPanelMotions = {"in_on",   "in_off", "back_in_on", "back_in_off", "on",
                                                "off",     "press",  "next_on",    "next_off",    "out_on",
                                                "out_off"};
const std::vector<std::string> kPanelLoops = {"loop_on", "loop_off"};
const std::vector<std::string> kButtonMotions = {"in_on", "in_off", "on", "off", "press", "out_on", "out_off"};

// Takes the first list by value, so the shared constant passed in stays as it was; the second list
// is appended and duplicates are kept.
std::vector<std::string> Join(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Builds 33 names: 9 fixed ones and 6 for each of the four numbers.
std::vector<std::string> BindPoses() {
    std::vector<std::string> poses = {"in", "out", "2PAvail", "3PAvail", "4PAvail", "P3_OFF", "P3_CPU", "P4_OFF",
                                      "P4_CPU"};
    for (int n = 1; n <= 4; ++n) {
        const std::string p = std::to_string(n);
        // For n = 2 this gives PAD2_On, KB2_On, P2_Select, P2_Deselect, P2ArrowsOn and
        // P2ArrowsOff; the arrow names carry no underscore.
        for (const std::string& pose : {"PAD" + p + "_On", "KB" + p + "_On", "P" + p + "_Select", "P" + p + "_Deselect",
                                        "P" + p + "ArrowsOn", "P" + p + "ArrowsOff"})
            poses.push_back(pose);
    }
    return poses;
}

// Moving a name between a layer's motions and loops reverses what the test expects of it. The
// black variants of minnade_panel do not mirror kPanelMotions one to one: press and next_on have
// none, and out_black has no plain partner.
const std::vector<ProjectNames> kProjects = {
    {"menu/main_menu.narc",
     "mainmenu",
     {
         {"hitoride_panel", kPanelMotions, kPanelLoops, {}},
         {"minnade_panel",
          Join(kPanelMotions, {"in_on_black", "in_off_black", "back_in_on_black", "back_in_off_black", "on_black",
                               "off_black", "next_off_black", "out_on_black", "out_off_black", "out_black"}),
          {"loop_on", "loop_off", "loop_on_black", "loop_off_black"},
          {}},
         {"lesson_panel", kPanelMotions, kPanelLoops, {}},
         {"challenge_panel", kPanelMotions, kPanelLoops, {}},
         {"internet_panel", kPanelMotions, kPanelLoops,
          {"internet_panel1", "internet_panel2", "internet_logo", "gumo_00", "gumo_01", "gumo_02", "gumo_03",
           "gumo_04"}},
         {"mydata_panel", kPanelMotions, kPanelLoops, {}},
         {"message_window", {"in", "out"}, {"loop"}, {"sysfont"}},
         {"index_mainmenu", {"out"}, {}, {}},
     }},
    {"menu/ruleselect.narc",
     "ruleselect",
     {
         {"gumotwo_panel", kPanelMotions, kPanelLoops, {}},
         {"fever_panel", kPanelMotions, kPanelLoops, {}},
         {"slogo_gumotwo", {"in", "out"}, {}, {}},
         {"slogo_fever", {"in", "out"}, {}, {}},
         {"window_hint", {"in", "out", "typ_gumotwo", "typ_fever"}, {}, {"hint_logo", "hint_picter", "sysfont1"}},
         {"index", {"in", "out", "typ_hitoride", "typ_minnade", "sab_index_off"}, {}, {}},
         {"message_window", {"in", "out"}, {}, {"sysfont0"}},
     }},
    {"arcade_select/hitoride/hitoride.narc",
     "style_select01_popup",
     {
         {"window_mode_select", {"in", "out"}, {}, {"sysfont2"}},
         {"window_one_play", kButtonMotions, {}, {}},
         {"window_kachnuki", kButtonMotions, {}, {}},
     }},
    {"arcade_select/minnade/minnade.narc",
     "style_select01_popup",
     {
         {"window_mode_select", {"in", "out"}, {}, {"sysfont2"}},
         {"window_vs", kButtonMotions, {}, {}},
         {"window_tournament", kButtonMotions, {}, {}},
     }},
    {"arcade_select/minnade/minnade.narc",
     "style_select02_popup",
     {
         {"window_mode_bind", BindPoses(), {}, {}},
         {"window02_button", kButtonMotions, {"loop_on", "loop_off"}, {}},
     }},
    {"arcade_select/person_com_select/person_com_select.narc",
     "person_com_select",
     {
         {"window_mode_select", {"in", "out"}, {},
          {"sysfont2", "null_selector1", "null_selector2", "null_arrow1", "null_arrow2"}},
         {"selector", {"style_not", "style_exist_off", "style_exist_on"}, {}, {"set_name", "set_bg", "null_set", "sysfont"}},
         {"arrow", {"in", "press_l", "press_r", "out"}, {"loop"},
          {"null_all", "tab_arrow_left_shadow0", "tab_arrow_right_shadow0"}},
         {"window02_button", kButtonMotions, {"loop_on", "loop_off"}, {"window02_button_outline"}},
     }},
};

class SetupAssetsTest : public SetupFixture {};

// A missing project, scene, layer or motion ends the whole test at once, since the steps after it
// need it. A missing cast or a wrong ending is only recorded, so one run can report several of
// them.
TEST_F(SetupAssetsTest, EveryNameTheScreensUse) {
    auto* owner = new TaskBase(1, nullptr);
    for (const ProjectNames& p : kProjects) {
        // Layer names such as window_mode_select and window02_button recur in several projects, so
        // the failure messages need the archive and scene to tell them apart.
        SCOPED_TRACE(std::string(p.archive) + " " + p.scene);
        ResTideWalkProject* project = LoadMenuProjectFile(owner, p.archive);
        ASSERT_NE(project, nullptr) << "the asset folder is generated by the gumo_assets target";
        auto* player = new TideWalkScenePlayer(owner, project, p.scene);
        ASSERT_TRUE(player->HasScene());
        for (const LayerNames& l : p.layers) {
            TideWalk::Layer* layer = FindLayer(player, l.layer);
            ASSERT_NE(layer, nullptr) << l.layer;
            for (const std::string& cast : l.casts) EXPECT_TRUE(layer->FindCast(cast.c_str())) << l.layer << " " << cast;
            // The flag picks the list to play and also the ending expected of it: first the
            // motions, then the loops.
            for (const bool loops : {false, true}) {
                for (const std::string& m : loops ? l.loops : l.motions) {
                    // Without this stop, the ending checked below would not be that of the motion
                    // named.
                    ASSERT_TRUE(layer->SetAnimationByName(m.c_str())) << l.layer << " " << m;
                    // At most 600 steps of 1/60, 10 seconds in all. A motion that ends leaves
                    // early, while a loop uses every step; a motion longer than that would be
                    // taken for a loop.
                    for (int i = 0; i < 600 && !layer->IsAnimationEnded(); ++i) layer->Update(1.0f / 60.0f);
                    // Fails both ways: for a listed motion still running at the limit, and for a
                    // listed loop that ended.
                    EXPECT_EQ(layer->IsAnimationEnded(), !loops) << l.layer << " " << m;
                }
            }
        }
    }
}

// Image casts that show a cell by item have a cell for each item.
TEST_F(SetupAssetsTest, CellsByItem) {
    auto* owner = new TaskBase(1, nullptr);
    ResTideWalkProject* rules = LoadMenuProjectFile(owner, "menu/ruleselect.narc");
    ASSERT_NE(rules, nullptr);
    auto* ruleselect = new TideWalkScenePlayer(owner, rules, "ruleselect");
    // The layer and cast lookups are chained with no check between them. The same names stand in
    // kProjects, so the test above reports a missing one by name.
    for (const char* cast : {"hint_logo", "hint_picter"})
        EXPECT_TRUE(ruleselect->GetLayer("window_hint").GetCast(cast).SetImageCell(1)) << cast;
    ResTideWalkProject* dialog = LoadMenuProjectFile(owner, "arcade_select/person_com_select/person_com_select.narc");
    ASSERT_NE(dialog, nullptr);
    auto* personCom = new TideWalkScenePlayer(owner, dialog, "person_com_select");
    EXPECT_TRUE(personCom->GetLayer("selector").GetCast("set_name").SetImageCell(1));
}

}  // namespace
}  // namespace gumo::menu::testing
