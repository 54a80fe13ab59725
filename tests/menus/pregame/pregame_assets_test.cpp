// The generated UI projects of the pre-game settings hold every scene, layer, cast and motion the
// screen plays, places or labels (the names of pregame_task.cpp's top comment), every motion
// ends (the screen hides a layer once its "out" has ended), and the portraits have a cell per
// character (the eight-player sheet; the other sizes take one picture per character from their
// archive in place of the slot's texture). The screen's message table, in English and in Japanese, names every item of every
// mode and holds every message the screen asks for.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "menus/frame/menu_scene.h"
#include "menus/pregame/chara_textures.h"
#include "menus/pregame/pregame_task.h"
#include "src/graphic/graphic.h"
#include "src/graphic/graphic_funcs.h"
#include "src/graphic/text/font.h"
#include "src/graphic/text/message_manager.h"
#include "src/graphic/tidewalk/layer.h"
#include "src/platform/gpu/recording_device.h"
#include "src/system/core/task.h"
#include "src/system/file/archive.h"
#include "src/system/file/localize.h"
#include "src/system/file/resdat.h"
#include "src/system/text/mtx.h"

namespace gumo::menu::pregame {
namespace {

struct LayerNames {
    const char* layer;
    std::vector<std::string> motions;
    std::vector<std::string> casts;
};

const std::vector<std::string> kButton = {"in", "out", "on", "off", "press"};
const std::vector<std::string> kItem = {"in", "out", "style_not", "style_exist_off", "style_exist_on", "in_hande",
                                        "out_hande"};
const std::vector<std::string> kItemCasts = {"root", "set_bg", "set_name", "sysfont"};
const std::vector<std::string> kArrow = {"in", "out", "press_l", "press_r"};
const std::vector<std::string> kArrowCasts = {"root", "tab_arrow_left_shadow0", "tab_arrow_right_shadow0"};

std::vector<std::string> Join(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::vector<std::string> Numbered(const std::string& base, int n, const std::string& suffix = "") {
    std::vector<std::string> out;
    for (int i = 1; i <= n; ++i) out.push_back(base + std::to_string(i) + suffix);
    return out;
}

// The parts of the scene's slots (two, four or eight); the user names and teams only up to four.
std::vector<std::string> PanelCasts(int slots) {
    std::vector<std::string> casts;
    for (const char* part : {"bg_", "line_", "player_", "chara_", "chara_name_", "lv_mg_", "lv_bg_", "pos_mark_ok_"})
        for (const std::string& c : Numbered(part, slots, "p")) casts.push_back(c);
    if (slots <= 4)
        for (const char* part : {"user_name_", "sysfont_", "team_"})
            for (const std::string& c : Numbered(part, slots, "p")) casts.push_back(c);
    return casts;
}

const std::vector<std::string> kBalloonCasts = {"null_hand", "hand_bg", "lv_bg", "lv_bg01", "lv_bg02", "lv_mg"};
const std::vector<std::string> kHandArrowCasts = {"root", "null_arrow_up_offset", "null_arrow_down_offset",
                                                  "arrow_up_shadow", "arrow_down_shadow"};

const std::vector<LayerNames> kCommon = {
    {"top_btn_start", Join(kButton, {"pos_normal", "pos_challenge", "pos_tokoton"}), {"root", "start_on_mj"}},
    {"top_btn_handset", Join(kButton, {"pos_normal", "pos_challenge", "pos_tokoton"}), {"root", "handset_on_bg"}},
    {"top_btn_gameset", Join(kButton, {"pos_normal", "pos_challenge", "pos_tokoton"}), {"root", "gameset_on_bg"}},
    {"top_btn_reset", Join(kButton, {"pos_normal", "pos_challenge", "pos_tokoton"}), {"root", "reset_on_bg"}},
    {"top_btn_picset", Join(kButton, {"pos_normal", "pos_challenge", "pos_tokoton"}), {"root", "picset_on_bg"}},
    {"pos_top", {"in", "out", "in_hande", "out_hande", "pos_top1p", "pos_top2p_4p"},
     Join(Numbered("pos_top_set", 5), {"mode_name"})},
    {"top_set", kItem, kItemCasts},
    {"top_set_challenge", kItem, kItemCasts},
    {"top_set_arrow", kArrow, kArrowCasts},
    {"top_set_arrow_challenge", kArrow, kArrowCasts},
    {"gamepicset_arrow", kArrow, kArrowCasts},
    {"top_arrow_l", {"in", "out", "press"}, {}},
    {"top_set_text", {"in", "out"}, {"text"}},
    {"pos_handset", {"in", "out", "pos_hand_1p", "pos_hand_2p", "pos_hand_4p", "pos_hand_8p"},
     Numbered("pos_hand", 8, "p")},
    {"handset_1p_2p", {"in", "out"}, kBalloonCasts},
    {"handset_2p_3p_4p", {"in", "out"}, kBalloonCasts},
    {"handset_left_8p", {"in", "out"}, kBalloonCasts},
    {"handset_right_8p", {"in", "out"}, kBalloonCasts},
    {"handset_arrow", Join({"in", "out", "press_up", "press_down"}, Numbered("style_", 8, "p")), kHandArrowCasts},
    {"handset_arrow_8p", Join({"in", "out", "press_up", "press_down"}, Numbered("style_", 8, "p")), kHandArrowCasts},
    {"top_new_rule", {"in", "out"}, {"root"}},
    {"mark_ok", {"in", "out"}, {"mark_ok"}},
    {"pos_gameset", {"in", "out"},
     Join(Numbered("pos_gameset_set", 5), {"pos_gamepicset_btn", "pos_gameset_btn_reset", "sysfont", "mode_name"})},
    {"pos_picset", {"in", "out", "style_nothing", "style_bg", "style_gumo", "style_bgm_se"},
     Join(Numbered("pos_picset_set", 4), {"pos_gamepicset_btn", "sysfont", "mode_name", "pic_bg", "skin_gm"})},
    {"gameset_set", kItem, kItemCasts},
    {"picset_set", kItem, Join(kItemCasts, {"lock_text"})},
    {"gamepicset_btn", kButton, {"root", "set_on_bg"}},
    {"gameset_btn_reset", kButton, {"root", "set_on_bg"}},
    {"trick_notice", {"in", "out"}, {"text"}},
};

class PreGameAssets : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(CreateGraphicDeviceWith(std::make_unique<gpu::RecordingDevice>(1920, 1080)));
        SetMainWindowHandle(nullptr);
        CreateGraphic();
        file::FileSystemInit();
        file::ResDatInit();
        TaskManager::Init();
    }
    void TearDown() override {
        TaskManager::Term();
        file::ResDatTerm();
        file::FileSystemTerm();
        DestroyGraphic();
        ReleaseGraphicDevice();
    }
    static void Check(TideWalkScenePlayer* player, const std::vector<LayerNames>& layers) {
        ASSERT_TRUE(player->HasScene());
        for (const LayerNames& l : layers) {
            TideWalk::Layer* layer = FindLayer(player, l.layer);
            ASSERT_NE(layer, nullptr) << l.layer;
            for (const std::string& cast : l.casts) EXPECT_TRUE(layer->FindCast(cast.c_str())) << l.layer << " " << cast;
            for (const std::string& m : l.motions) {
                ASSERT_TRUE(layer->SetAnimationByName(m.c_str())) << l.layer << " " << m;
                for (int i = 0; i < 600 && !layer->IsAnimationEnded(); ++i) layer->Update(1.0f / 60.0f);
                EXPECT_TRUE(layer->IsAnimationEnded()) << l.layer << " " << m;
            }
        }
    }
};

TEST_F(PreGameAssets, EveryNameTheScreenUses) {
    auto* owner = new TaskBase(1, nullptr);
    ResTideWalkProject* common = LoadMenuProjectFile(owner, kCommonArchive);
    ASSERT_NE(common, nullptr) << "the asset folder is generated by the gumo_assets target";
    auto* scene = new TideWalkScenePlayer(owner, common, kCommonScene);
    Check(scene, kCommon);
    // The pictures the controls pick by cell: a plate per player each balloon art serves (the
    // second art starts at player 2), the five levels, every stage and skin with the random one
    // and the add-on icon.
    const struct {
        const char* layer;
        const char* cast;
        int cells;
    } cells[] = {{"handset_1p_2p", "hand_bg", 2},      {"handset_2p_3p_4p", "hand_bg", 3},
                 {"handset_left_8p", "hand_bg", 8},    {"handset_right_8p", "hand_bg", 8},
                 {"handset_1p_2p", "lv_bg", 5},        {"handset_1p_2p", "lv_bg01", 5},
                 {"handset_1p_2p", "lv_bg02", 5},      {"pos_picset", "pic_bg", kBuiltInBackgroundCount + 2},
                 {"pos_picset", "skin_gm", kBuiltInSkinCount + 2}};
    for (const auto& c : cells) {
        TideWalkCastHandle cast = scene->GetLayer(c.layer).GetCast(c.cast);
        EXPECT_TRUE(cast.SetImageCell(c.cells - 1)) << c.layer << " " << c.cast;
        EXPECT_FALSE(cast.SetImageCell(c.cells)) << c.layer << " " << c.cast;
    }
    Check(new TideWalkScenePlayer(owner, common, kCurtainScene), {{"curtain", {}, {"black"}}});
    for (int layout = 0; layout < 4; ++layout) {
        SCOPED_TRACE(kLayoutArchives[layout]);
        ResTideWalkProject* project = LoadMenuProjectFile(owner, kLayoutArchives[layout]);
        ASSERT_NE(project, nullptr);
        auto* player = new TideWalkScenePlayer(owner, project, kLayoutScenes[layout]);
        const int slots = layout <= 1 ? 2 : layout == 2 ? 4 : 8;
        Check(player, {{"chara_info", {"in", "out", "in_style_1p", "in_style_2p", "out_style_1p", "out_style_2p",
                                       "in_hande", "out_hande"},
                        PanelCasts(slots)},
                       {"mark_ok", {"in", "out"}, {"mark_ok"}}});
        // Each slot's name plate is a picture with one cell per character (the name from the
        // characters' table), not a text.
        for (int slot = 0; slot < slots; ++slot) {
            TideWalkCastHandle name =
                player->GetLayer("chara_info").GetCast(("chara_name_" + std::to_string(slot + 1) + "p").c_str());
            EXPECT_TRUE(name.SetImageCell(23)) << slot;
            EXPECT_FALSE(name.SetImageCell(24)) << slot;
            uint32_t fontType = 0;
            EXPECT_FALSE(name.GetUserDataInt("font_type", &fontType)) << slot;
        }
        if (layout == 3) {
            // The eight-player panels pick a cell of their portrait sheet per character.
            for (int character : {0, 23})
                EXPECT_TRUE(player->GetLayer("chara_info").GetCast("chara_8p").SetImageCell(character)) << character;
        } else {
            // The others show texture n of the list for slot n, which the screen replaces.
            for (int slot = 0; slot < 8; ++slot)
                EXPECT_EQ(project->FindTextureIndex(kSlotTextureNames[slot]), slot) << slot;
        }
    }
    // One picture per character in each panel size's archive.
    for (const char* path : {kCharacterArchives[0], kCharacterArchives[2]}) {
        const uint32_t archive = file::ArchiveOpen(path, 0, false);
        ASSERT_NE(archive, file::kInvalidArchiveId) << path;
        EXPECT_EQ(file::ArchiveMemberCount(archive), static_cast<uint32_t>(kCharacterTextureCount)) << path;
        file::ArchiveRelease(archive);
    }
    owner->Kill();
}

// A rectangle of the scene: centre and half sizes.
struct PanelBox {
    float x = 0, y = 0, halfW = 0, halfH = 0;
    bool Inside(const PanelBox& o) const {
        return x - halfW >= o.x - o.halfW && x + halfW <= o.x + o.halfW && y - halfH >= o.y - o.halfH &&
               y + halfH <= o.y + o.halfH;
    }
    bool Meets(const PanelBox& o) const {
        return std::abs(x - o.x) < halfW + o.halfW && std::abs(y - o.y) < halfH + o.halfH;
    }
};

// The cast's box in the scene: its size under its world scale, or a box of the given size at its
// place (a text's box).
PanelBox BoxOf(const TideWalkCastHandle& cast, float width = 0, float height = 0) {
    float pos[2] = {0, 0}, scale[2] = {1, 1}, size[2] = {width, height};
    cast.GetWorldPositionAndScale(pos, scale);
    if (width == 0) {
        cast.GetImageSize(size);
        size[0] *= std::abs(scale[0]);
        size[1] *= std::abs(scale[1]);
    }
    return {pos[0], pos[1], size[0] / 2, size[1] / 2};
}

// Every part of a slot's panel has a place of its own on the plate: the user name's box (the
// 340 x 38 the name is fitted into) lies in its strip, and it, the level's name, the level's
// gauge, the team, the label, the character's name and picture all lie inside the plate, none
// over another, in every layout.
TEST_F(PreGameAssets, PanelPartsLieApartInsideTheirPlate) {
    auto* owner = new TaskBase(1, nullptr);
    for (int layout = 0; layout < 4; ++layout) {
        SCOPED_TRACE(kLayoutArchives[layout]);
        ResTideWalkProject* project = LoadMenuProjectFile(owner, kLayoutArchives[layout]);
        ASSERT_NE(project, nullptr);
        auto* player = new TideWalkScenePlayer(owner, project, kLayoutScenes[layout]);
        TideWalkLayerHandle layer = player->GetLayer("chara_info");
        const int slots = layout <= 1 ? 2 : layout == 2 ? 4 : 8;
        for (int slot = 0; slot < slots; ++slot) {
            SCOPED_TRACE(slot);
            auto cast = [&](const char* part) {
                TideWalkCastHandle c = layer.GetCast((std::string(part) + "_" + std::to_string(slot + 1) + "p").c_str());
                EXPECT_FALSE(c.IsEmpty()) << part;
                return c;
            };
            const PanelBox plate = BoxOf(cast("bg"));
            struct Part {
                const char* what;
                PanelBox box;
            };
            std::vector<Part> parts = {{"label", BoxOf(cast("player"))},
                                       {"character's name", BoxOf(cast("chara_name"))},
                                       {"picture", BoxOf(cast("chara"))},
                                       {"level's name", BoxOf(cast("lv_mg"))},
                                       {"gauge", BoxOf(cast("lv_bg"))}};
            // The gauge's fill lies on its frame.
            const PanelBox fill = BoxOf(layer.GetCast(("lv_bg_" + std::to_string(slot + 1) + "p01").c_str()));
            EXPECT_TRUE(fill.Inside(parts.back().box) && parts.back().box.Inside(fill));
            if (slots <= 4) {
                const PanelBox name = BoxOf(cast("sysfont"), LayerControlPlayerInfo::kUserNameBoxWidth,
                                            LayerControlPlayerInfo::kUserNameBoxHeight);
                EXPECT_TRUE(name.Inside(BoxOf(cast("user_name"))));
                parts.push_back({"user name", name});
                parts.push_back({"team", BoxOf(cast("team"))});
            }
            for (size_t i = 0; i < parts.size(); ++i) {
                EXPECT_GT(parts[i].box.halfW * parts[i].box.halfH, 0) << parts[i].what;
                EXPECT_TRUE(parts[i].box.Inside(plate)) << parts[i].what;
                for (size_t j = i + 1; j < parts.size(); ++j)
                    EXPECT_FALSE(parts[i].box.Meets(parts[j].box)) << parts[i].what << " / " << parts[j].what;
            }
        }
    }
    owner->Kill();
}

// Each handicap balloon: the level's name, its mark before it and the gauge under it lie inside
// the balloon's plate, none over another.
TEST_F(PreGameAssets, BalloonPartsLieApartInsideTheirPlate) {
    auto* owner = new TaskBase(1, nullptr);
    ResTideWalkProject* common = LoadMenuProjectFile(owner, kCommonArchive);
    ASSERT_NE(common, nullptr);
    auto* scene = new TideWalkScenePlayer(owner, common, kCommonScene);
    for (const char* art : {"handset_1p_2p", "handset_2p_3p_4p", "handset_left_8p", "handset_right_8p"}) {
        SCOPED_TRACE(art);
        TideWalkLayerHandle layer = scene->GetLayer(art);
        const PanelBox plate = BoxOf(layer.GetCast("hand_bg"));
        const PanelBox name = BoxOf(layer.GetCast("lv_mg")), mark = BoxOf(layer.GetCast("lv_bg02")),
                       gauge = BoxOf(layer.GetCast("lv_bg"));
        for (const PanelBox& b : {name, mark, gauge}) {
            EXPECT_GT(b.halfW * b.halfH, 0);
            EXPECT_TRUE(b.Inside(plate));
        }
        EXPECT_FALSE(name.Meets(mark));
        EXPECT_FALSE(name.Meets(gauge));
        EXPECT_FALSE(mark.Meets(gauge));
    }
    owner->Kill();
}

// The widest level name, panel label and team label of each language, drawn at the scale of its
// cast, fits the cast's box: in the player panels of every layout and in every handicap balloon.
TEST_F(PreGameAssets, LevelNamesAndLabelsFitTheirBoxesInBothLanguages) {
    auto* owner = new TaskBase(1, nullptr);
    ResTideWalkProject* common = LoadMenuProjectFile(owner, kCommonArchive);
    ASSERT_NE(common, nullptr);
    auto* balloons = new TideWalkScenePlayer(owner, common, kCommonScene);
    std::vector<TideWalkScenePlayer*> layouts;
    for (int layout = 0; layout < 4; ++layout)
        layouts.push_back(new TideWalkScenePlayer(owner, LoadMenuProjectFile(owner, kLayoutArchives[layout]),
                                                  kLayoutScenes[layout]));
    // The tables and fonts outlive the measures (tasks, deleted at the end).
    message::ResText tables[2];
    std::unique_ptr<ResArchiveFont> fonts[2][2];
    for (uint32_t language : {0u, 1u}) {
        SCOPED_TRACE(language == 0 ? "Japanese" : "English");
        file::SetLanguage(language);
        message::ResText& table = tables[language];
        table.LoadFile("vosk/text/setup/setupJapanese.mtx", 0);
        // A measure in each of the screen's two fonts (a text cast's "font_type" picks one).
        MessageManager* measures[2] = {};
        for (int f = 0; f < 2; ++f) {
            std::unique_ptr<ResArchiveFont>& font = fonts[language][f];
            font = std::make_unique<ResArchiveFont>(nullptr);
            ASSERT_TRUE(font->Load(("vosk/text/setup/setup_F" + std::to_string(f) + "Japanese.narc").c_str(), 0));
            measures[f] = new MessageManager(owner, 1);
            measures[f]->SetFont(font.get(), 0);
            measures[f]->SetMessageTable(&table);
        }
        // The widest of the messages, drawn in the cast's font at its scale, fits the box its
        // size makes at that scale.
        auto fits = [&](const TideWalkCastHandle& cast, uint32_t group, std::vector<uint32_t> indices) {
            uint32_t font = 0;
            EXPECT_TRUE(cast.GetUserDataInt("font_type", &font));
            float width = 0, scale[2] = {1, 1}, size[2] = {0, 0};
            for (uint32_t i : indices) width = std::max(width, measures[font & 1]->GetMessageWidth(group, i));
            cast.GetWorldScale(scale);
            cast.GetImageSize(size);
            return width > 0 && scale[0] > 0 && width * scale[0] <= size[0] * scale[0];
        };
        const std::vector<uint32_t> levels = {0, 1, 2, 3, 4};
        // The labels' circle takes a number of one digit.
        const std::vector<uint32_t> labels = {kLabelYou, kLabelPlayer, kLabelCpu}, team = {kLabelTeam};
        for (const char* art : {"handset_1p_2p", "handset_2p_3p_4p", "handset_left_8p", "handset_right_8p"})
            EXPECT_TRUE(fits(balloons->GetLayer(art).GetCast("lv_mg"), kGroupHandicaps, levels)) << art;
        for (int layout = 0; layout < 4; ++layout) {
            const int slots = layout <= 1 ? 2 : layout == 2 ? 4 : 8;
            TideWalkLayerHandle panel = layouts[static_cast<size_t>(layout)]->GetLayer("chara_info");
            for (int slot = 0; slot < slots; ++slot) {
                const std::string n = std::to_string(slot + 1) + "p";
                EXPECT_TRUE(fits(panel.GetCast(("lv_mg_" + n).c_str()), kGroupHandicaps, levels)) << layout << " " << slot;
                EXPECT_TRUE(fits(panel.GetCast(("player_" + n).c_str()), kGroupLabels, labels)) << layout << " " << slot;
                if (slots <= 4) {
                    EXPECT_TRUE(fits(panel.GetCast(("team_" + n).c_str()), kGroupLabels, team)) << layout << " " << slot;
                }
            }
        }
        for (MessageManager* m : measures) m->Kill();
    }
    file::SetLanguage(1);
    owner->Kill();
    TaskManager::DeleteKilled();
}

TEST_F(PreGameAssets, MessageTablesOfBothLanguagesHoldEveryText) {
    // Messages per group the screen reads (see message_text.h).
    const uint32_t counts[kSetupGroupCount] = {20, 10, 10, 10, 10, 10, 10, 10, 4, 42, 16, 12, 4, 4, 14, 5, 6, 3, 8};
    std::u16string starts[2];
    for (uint32_t language : {0u, 1u}) {
        SCOPED_TRACE(language == 0 ? "Japanese" : "English");
        file::SetLanguage(language);
        message::ResText table;
        table.LoadFile("vosk/text/setup/setupJapanese.mtx", 0);
        ASSERT_EQ(table.GroupCount(), static_cast<uint32_t>(kSetupGroupCount));
        for (uint32_t g = 0; g < kSetupGroupCount; ++g) EXPECT_EQ(table.MessageCount(g), counts[g]) << g;
        auto filled = [&](uint32_t g, uint32_t i) {
            const char16_t* m = table.GetMessage(g, i);
            return m != nullptr && *m != 0 && *m != message::kCodeEnd;
        };
        for (int mode = 0; mode < kModeCount; ++mode) {
            RuleContext context;
            context.mode = static_cast<int8_t>(mode);
            context.tournament = true;
            context.entrants = 8;
            for (int item = 0; item < kRuleValueCount; ++item) {
                const int32_t kind = GetItemKind(context, item);
                if (kind < 0) continue;
                EXPECT_TRUE(filled(kGroupHelpBase + mode, item)) << mode << " " << item;
                EXPECT_TRUE(filled(mode >= kModeTimeChallenge ? kGroupChallengeNames : kGroupItemNames, kind)) << kind;
            }
        }
        for (uint32_t g = kGroupOptionHelp; g < kSetupGroupCount; ++g)
            for (uint32_t i = 0; i < counts[g]; ++i)
                if (!(g == kGroupItemNames && i == 10)) {  // kind 10 names no item
                    EXPECT_TRUE(filled(g, i)) << g << " " << i;
                }
        for (uint16_t i : {kValueUnset, kValueOn, kValueOff, kValueRandom, kLineConfirm, kLineReset, kLineConfirmOptions})
            EXPECT_TRUE(filled(kGroupValues, i)) << i;
        starts[language] = table.GetMessage(kGroupButtons, 0);
    }
    file::SetLanguage(1);
    EXPECT_EQ(starts[1].substr(0, 5), u"Start");
    EXPECT_NE(starts[0], starts[1]);
}

}  // namespace
}  // namespace gumo::menu::pregame
