// The generated records and profile projects hold every layer, cast and motion the two screens
// play, place or wait for (the lists in the top comments of records_menu.cpp and
// profile_menu.cpp); waited motions end.
#include <gtest/gtest.h>

#include <string>

#include "menus/frame/menu_scene.h"
#include "src/graphic/tidewalk/cast.h"
#include "src/graphic/tidewalk/handles.h"
#include "src/graphic/tidewalk/layer.h"
#include "src/graphic/tidewalk/scene_player.h"
#include "src/system/file/archive.h"
#include "src/system/file/file.h"
#include "src/system/file/resdat.h"
#include "tests/menus/frame/menu_fixture.h"

namespace gumo::menu::testing {
namespace {

// Loads the two menu projects from their archives and looks up by name what the screens use, then
// measures the rows of the info panel. Each test gets a scene player from Player and hands it to
// Motion and Cast, which find the layer first and then the motion or cast on it. SetUp has to open
// the file system and the archive data before Player can load anything. The names are spelled out
// or built from a stem and a number, so a renamed layer, cast or motion has to be changed here as
// well.
class RecordsAssetsTest : public MenuFixture {
protected:
    void SetUp() override {
        MenuFixture::SetUp();
        file::FileSystemInit();
        file::ResDatInit();
        owner = new TaskBase(1, nullptr);
    }
    void TearDown() override {
        // The base fixture goes down first, while the file system and the archive data are still
        // open; those two then close in the reverse of their opening order.
        MenuFixture::TearDown();
        file::ResDatTerm();
        file::FileSystemTerm();
    }
    TideWalkScenePlayer* Player(const char* archive, const char* scene) {
        ResTideWalkProject* project = LoadMenuProjectFile(owner, archive);
        // EXPECT and a plain return stand here because the ASSERT macros need a function returning
        // void. The null goes back to the caller, where Motion, Cast or the test itself asserts on
        // it.
        EXPECT_NE(project, nullptr) << archive;
        if (project == nullptr) return nullptr;
        auto* p = new TideWalkScenePlayer(owner, project, scene);
        // A missing scene is recorded as a failure, but the player is still returned.
        EXPECT_TRUE(p->HasScene()) << archive << " " << scene;
        return p;
    }
    // The motion exists and, unless it loops, ends.
    static void Motion(TideWalkScenePlayer* player, const std::string& layer, const std::string& motion, bool loops = false) {
        // A failed ASSERT leaves this helper and not the calling test, so the test's loops go on
        // and one run reports every missing name.
        ASSERT_NE(player, nullptr);
        TideWalk::Layer* l = FindLayer(player, layer.c_str());
        ASSERT_NE(l, nullptr) << layer;
        ASSERT_TRUE(l->SetAnimationByName(motion.c_str())) << layer << " " << motion;
        // Steps the layer by hand at 60 frames a second, up to 2000 steps or about 33 seconds. A
        // motion that ends stops the loop early; one still running after that counts as looping.
        for (int i = 0; i < 2000 && !l->IsAnimationEnded(); ++i) l->Update(1.0f / 60.0f);
        // The check works both ways: a motion passed with loops set fails if it does end.
        EXPECT_EQ(l->IsAnimationEnded(), !loops) << layer << " " << motion;
    }
    static void Cast(TideWalkScenePlayer* player, const std::string& layer, const std::string& cast) {
        ASSERT_NE(player, nullptr);
        TideWalk::Layer* l = FindLayer(player, layer.c_str());
        ASSERT_NE(l, nullptr) << layer;
        EXPECT_TRUE(l->FindCast(cast.c_str())) << layer << " " << cast;
    }
    // Parent of the projects and players a test creates, made anew in SetUp for each test.
    TaskBase* owner = nullptr;
};

TEST_F(RecordsAssetsTest, RecordsProjectHasEveryName) {
    TideWalkScenePlayer* p = Player("mydata/seiseki/seiseki.narc", "seiseki");
    for (const char* l : {"index_seiseki", "info_panel", "sub_index_panel0", "setting_panel"})
        for (const char* m : {"in", "out", "on", "off"}) Motion(p, l, m);
    // The number is appended to the motion's name, so t = 0 asks for next_on0, on0 and off0, and
    // the last round for off4.
    for (int t = 0; t < 5; ++t)
        for (const char* m : {"next_on", "on", "off"}) Motion(p, "setting_panel", m + std::to_string(t));
    for (const char* m : {"in", "out", "press_r", "press_l"}) Motion(p, "setting_arrow", m);
    Motion(p, "setting_arrow", "loop", true);
    for (const char* m : {"loop_off", "on", "off", "in_on", "loop_on", "press"}) Motion(p, "seiseki_long_panel1", m);
    for (const char* c : {"seiseki_long_panel", "seiseki_long_panel_txt"}) Cast(p, "seiseki_long_panel1", c);
    for (const char* m : {"league", "kigaru", "medal"}) Motion(p, "info_panel", m);
    for (const char* c : {"sysfont_wartime_career_cp", "sysfont_rank", "sysfont_rating", "sysfont_league",
                          "sysfont_wartime_career_club", "sysfont_trophy_name", "sysfont_trophy_conditions",
                          "sysfont_trophy_conditions1", "pos_trophy_icon"})
        Cast(p, "info_panel", c);
    for (const char* c : {"sub_index_txt_title", "sub_index_txt_medal", "sub_index_txt_medal_no", "sub_index_txt_medal_00",
                          "sub_index_txt_medal_0"})
        Cast(p, "sub_index_panel0", c);
    for (const char* metal : {"gold", "silver", "bronze"}) {
        // The layer's name is also the stem of its casts and anchors: gold gives gold_collection,
        // then gold_collection_on, info_gold_collection_icon and pos_gold_collection0 to
        // pos_gold_collection13.
        const std::string layer = std::string(metal) + "_collection";
        for (const char* m : {"loop_off", "on", "off"}) Motion(p, layer, m);
        for (const char* c : {"_on", "_flame", "_shadow0", "_shadow1"}) Cast(p, layer, layer + c);
        Cast(p, layer, "null_all");
        Cast(p, "info_" + layer + "_icon", layer + "_icon");
        for (int i = 0; i < 14; ++i) Cast(p, "setting_panel", "pos_" + layer + std::to_string(i));
    }
    for (int i = 0; i < 2; ++i) Cast(p, "setting_panel", "pos_seiseki_long_panel" + std::to_string(i));
}

// The info panel's rows of the league and the free rooms: each caption stands on its own plate,
// apart from its value's box and from the value's text anchor, so no value box lies under a
// caption (whichever of them is drawn first). The groups the page has not chosen rest hidden
// until their motions show them: the page opens on the league, whose group alone is shown.
TEST_F(RecordsAssetsTest, InfoRowsKeepCaptionsApartFromTheirValues) {
    TideWalkScenePlayer* p = Player("mydata/seiseki/seiseki.narc", "seiseki");
    ASSERT_NE(p, nullptr);
    // One update runs before anything is measured, and no motion is set, so the boxes and display
    // flags are those of the page as it opens.
    p->UpdateAnimation();
    const TideWalkLayerHandle info = p->GetLayer("info_panel");
    ASSERT_TRUE(info);
    struct Box {
        float left, top, right, bottom;
    };
    // The cast's box by its world position and size (pivot in the middle).
    const auto box = [&info](const std::string& cast) {
        const TideWalkCastHandle c = info.GetCast(cast.c_str());
        EXPECT_TRUE(c) << cast;
        float pos[2] = {0, 0}, size[2] = {0, 0};
        c.GetWorldPositionAndScale(pos, nullptr);
        c.GetImageSize(size);
        // A cast without width would pass the overlap checks below too easily, so it fails here.
        EXPECT_GT(size[0], 1) << cast;
        // For a position of 100 and a width of 40 the box runs from 80 to 120. The scale is not
        // asked for, so the size counts unscaled.
        return Box{pos[0] - size[0] / 2, pos[1] - size[1] / 2, pos[0] + size[0] / 2, pos[1] + size[1] / 2};
    };
    const auto apart = [](const Box& a, const Box& b) {
        // Boxes that only share an edge count as apart: one ending at 120 and one starting at 120
        // pass.
        return a.right <= b.left || b.right <= a.left || a.bottom <= b.top || b.bottom <= a.top;
    };
    // Four cast names: the caption's text, the label plate it stands on, the plate that is the
    // value's box, and the anchor of the value's text.
    struct Row {
        std::string caption, label, plate, anchor;
    };
    const Row rows[] = {
        {"league_caption0", "league_label0", "league_plate0", "sysfont_wartime_career_cp"},
        {"league_caption1", "league_label1", "league_plate1", "sysfont_rank"},
        {"league_caption2", "league_label2", "league_plate2", "sysfont_rating"},
        {"league_caption3", "league_label3", "league_plate3", "sysfont_league"},
        {"kigaru_caption", "kigaru_label", "kigaru_plate", "sysfont_wartime_career_club"},
    };
    const Box panel = box("info_bg");
    for (const Row& r : rows) {
        const Box caption = box(r.caption), label = box(r.label), plate = box(r.plate), anchor = box(r.anchor);
        EXPECT_TRUE(apart(caption, plate)) << r.caption << " lies under " << r.plate;
        EXPECT_TRUE(apart(caption, anchor)) << r.caption << " lies under the value of " << r.anchor;
        EXPECT_TRUE(apart(label, plate)) << r.label << " and " << r.plate;
        // These four checks compare the left and right sides, and equal edges pass.
        EXPECT_LE(label.left, caption.left) << r.caption << " stands on its plate";
        EXPECT_GE(label.right, caption.right) << r.caption << " stands on its plate";
        EXPECT_LE(plate.left, anchor.left) << r.anchor << " stands in its box";
        EXPECT_GE(plate.right, anchor.right) << r.anchor << " stands in its box";
        for (const Box& b : {label, plate})
            EXPECT_TRUE(b.left >= panel.left && b.right <= panel.right && b.top >= panel.top && b.bottom <= panel.bottom)
                << r.caption << ": inside the info panel";
    }
    EXPECT_TRUE(info.GetCast("league_captions").Get()->GetGlobalDisplayFlag());
    // The kigaru row was measured above although its group is hidden, since box reads position and
    // size and not the display flag.
    EXPECT_FALSE(info.GetCast("kigaru_captions").Get()->GetGlobalDisplayFlag());
    EXPECT_FALSE(info.GetCast("medal_captions").Get()->GetGlobalDisplayFlag());
}

TEST_F(RecordsAssetsTest, ProfileProjectHasEveryName) {
    TideWalkScenePlayer* p = Player("mydata/player/player.narc", "player");
    for (const char* m : {"in", "out"}) Motion(p, "setteing_panel", m);
    for (int t = 0; t < 3; ++t)
        for (const char* m : {"next_on", "on", "off", "loop_off"}) Motion(p, "setteing_panel", m + std::to_string(t), std::string(m) == "loop_off");
    const char* tabs[3] = {"icon", "chara", "deco"};
    for (int t = 0; t < 3; ++t)
        for (int r = 0; r < (t == 2 ? 4 : 3); ++r) {
            // Gives icon0 to icon2, chara0 to chara2 and deco0 to deco3, the suffixes of the row
            // anchors.
            const std::string n = std::string(tabs[t]) + std::to_string(r);
            Cast(p, "setteing_panel", "pos_base_pink_panel_" + n);
            Cast(p, "setteing_panel", "pos_arrow_right_" + n);
            Cast(p, "setteing_panel", "pos_arrow_left_" + n);
            if (t < 2) Cast(p, "setteing_panel", "pos_long_panel_" + n);
        }
    // The deco tab has one long panel anchor and three short ones, which count from 0 on their
    // own.
    Cast(p, "setteing_panel", "pos_long_panel_deco0");
    for (int r = 0; r < 3; ++r) Cast(p, "setteing_panel", "pos_short_panel_deco" + std::to_string(r));
    for (const char* l : {"long_panel_bg", "long_panel_location", "long_panel_rule", "long_panel_chara", "long_panel_icon"}) {
        for (const char* m : {"loop_off", "on", "off"}) Motion(p, l, m);
        for (const char* c : {"long_panel", "long_panel_txt", "sysfont"}) Cast(p, l, c);
    }
    for (const char* l : {"short_panel_cmn", "short_panel_gumo"}) {
        for (const char* m : {"loop_off", "on", "off"}) Motion(p, l, m);
        for (const char* c : {"short_panel", "short_panel_txt", "sysfont"}) Cast(p, l, c);
    }
    for (const char* l : {"base_pink_panel", "base_pink_panel_icon"}) {
        for (const char* m : {"on", "off"}) Motion(p, l, m);
        for (const char* c : {"null_base_pink_panel", "base_pink_panel_txt"}) Cast(p, l, c);
    }
    // Each arrow is a layer of its own with one press motion, where the records project keeps
    // press_r and press_l on a single layer.
    Motion(p, "setting_arrow_right", "press_r");
    Motion(p, "setting_arrow_left", "press_l");
    Cast(p, "setting_arrow_right", "null_arrow_R");
    Cast(p, "setting_arrow_left", "null_arrow_L");
    for (const char* m : {"in_off", "in", "out", "on", "off", "press"}) Motion(p, "ok_panel", m);
    for (const char* l : {"playertop_panel", "message_window", "index_player", "playericon_thumbnail", "mychara_thumbnail",
                          "mydeco_thumbnail"})
        Motion(p, l, "out");
    Cast(p, "message_window", "sysfont_window");
    Cast(p, "mychara_thumbnail", "dummy_chara_tex_l");
    for (const char* c : {"pattern_bg", "pattern_gumo"}) Cast(p, "mydeco_thumbnail", c);
    for (const char* scene : {"window01", "window02_popup1"}) {
        // Each call loads the project again and plays another scene of it, so the motions run here
        // do not touch p.
        TideWalkScenePlayer* w = Player("mydata/player/player.narc", scene);
        for (const char* m : {"in", "out"}) Motion(w, "window_popup_bg", m);
        Cast(w, "window_popup_bg", "sysfont1");
    }
    TideWalkScenePlayer* w = Player("mydata/player/player.narc", "window01");
    for (const char* c : {"pos_button_yes", "pos_button_no", "pos_button_ok"}) Cast(w, "window_popup_bg", c);
    for (const char* l : {"button_yes_no", "button_ok"}) {
        for (const char* m : {"in", "on", "off", "press"}) Motion(w, l, m);
        // Both button layers use the same two cast names, the yes and no pair included.
        Cast(w, l, "null_ok_button");
        Cast(w, l, "ok_button_logo_on");
    }
    // The yes and no pair has two closing motions, while the single button has one plain out.
    for (const char* m : {"out_on", "out_off"}) Motion(w, "button_yes_no", m);
    Motion(w, "button_ok", "out");
}

}  // namespace
}  // namespace gumo::menu::testing
