// Character textures of cut-in scenes on a small UI project: the colour and slot
// poses of the listed layers, the place from the "layouts" scene, the chain cut-in's
// placeholders and the per-player replacement, and the alternate costumes.
#include <gtest/gtest.h>

#include "src/game/match/game_setting.h"
#include "src/game/view/character_textures.h"
#include "src/game/view/scene_cells.h"
#include "src/graphic/res_tex.h"
#include "src/graphic/tidewalk/scene_player.h"
#include "src/system/core/roster.h"
#include "tests/graphic/recording_fixture.h"
#include "tests/graphic/tidewalk/ui_fixture.h"

namespace Gumo::P2P {
namespace {

using gumo::ResTex;
using gumo::TideWalkScenePlayer;
using tidewalk_test::MakeResource;
using tidewalk_test::SolidDds;

// A cut-in scene whose cast "c" of layer "chara_bg" moves in x by colour pose and in y by slot
// pose; its own animation "main" scales it (as in real cut-ins, the running animation leaves
// what the poses set alone: sampling another layer re-applies every layer's own frame). Layer "ef" has the poses too; "alpha_1"
// has only slot poses. The "layouts" scene places players 1-4.
std::string ProjectText(const char* placeholderKind) {
  std::string t;
  const char* names[] = {"kime1", "kime2", "kime3", "hangeki"};
  for (const char* n : names) {
    // The names must match those built in Images, since each picture is tied to its texture by
    // name.
    t += std::string("texture dummy_cutin_chara_tex_") + placeholderKind + "_" + n + " size 4 4\ncrop 0 0 1 1\n";
  }
  auto poses = [](const char* cast, bool colours) {
    // The main animation drives scale_x only and leaves both positions alone. A position read by a
    // test therefore comes from a pose.
    std::string s = "animation main end 10\nmotion " + std::string(cast) +
                    "\ntrack scale_x linear\nkey 0 1\nkey 10 2\n";
    const char* colourNames[] = {"typ_red",    "typ_green",  "typ_blue",     "typ_yellow",
                                 "typ_emerald", "typ_orange", "typ_deepblue", "typ_purple"};
    if (colours) {
      for (int i = 0; i < 8; ++i) {
        // Each colour has its own x, 100 times its place in the list: typ_red is 100, typ_green
        // 200, typ_blue 300. Reading a cast's x thus tells which colour pose was applied.
        s += std::string("animation ") + colourNames[i] + " end 1\nmotion " + cast + "\ntrack pos_x step\nkey 0 " +
             std::to_string(100 * (i + 1)) + "\n";
      }
    }
    for (int i = 1; i <= 4; ++i) {
      // Slot poses use y instead, 10 for typ_1p up to 40 for typ_4p, so a colour and a slot pose
      // on one cast can be read separately.
      s += "animation typ_" + std::to_string(i) + "p end 1\nmotion " + cast + "\ntrack pos_y step\nkey 0 " +
           std::to_string(10 * i) + "\n";
    }
    return s;
  };
  t += "scene cutin\n";
  t += "layer chara_bg initial main\ncast c image size 8 8\n" + poses("c", true);
  t += "layer alpha_1 initial main\ncast a image size 8 8\n" + poses("a", false);
  t += "layer ef initial main\ncast e image size 8 8\n" + poses("e", true);
  // This layer has every pose but is not in kChainLayers, so a look that reached beyond the list
  // would move it.
  t += "layer other initial main\ncast o image size 8 8\n" + poses("o", true);
  // Keep this scene last: a test removes it by cutting the text off at "scene layouts", and
  // anything written after it would be lost as well.
  t += "scene layouts\nlayer layouts\n";
  t += "cast 1p pos 400 300\ncast 2p pos 1500 300\ncast 3p pos 400 800\ncast 4p pos 1500 800\n";
  return t;
}

std::vector<std::pair<std::string, std::vector<uint8_t>>> Images(const char* placeholderKind) {
  std::vector<std::pair<std::string, std::vector<uint8_t>>> out;
  for (const char* n : {"kime1", "kime2", "kime3", "hangeki"}) {
    out.push_back({std::string("dummy_cutin_chara_tex_") + placeholderKind + "_" + n, SolidDds(4, 4, 0x808080FF)});
  }
  return out;
}

// The scene player's position is protected; the probe reads it.
class ProbePlayer : public TideWalkScenePlayer {
 public:
  using TideWalkScenePlayer::TideWalkScenePlayer;
  float X() const { return pos_[0]; }
  float Y() const { return pos_[1]; }
};

// Reads the cast's x after the poses and the running animation have been applied; null is passed
// for the scale, which is not needed.
float CastX(TideWalkScenePlayer& p, const char* layer, const char* cast) {
  float pos[2];
  p.GetLayer(layer).GetCast(cast).GetPositionAndScale(pos, nullptr);
  return pos[0];
}
float CastY(TideWalkScenePlayer& p, const char* layer, const char* cast) {
  float pos[2];
  p.GetLayer(layer).GetCast(cast).GetPositionAndScale(pos, nullptr);
  return pos[1];
}

class CharacterTextures : public gumo::RecordingGraphicTest {
 protected:
  void SetUp() override {
    gumo::RecordingGraphicTest::SetUp();
    // The player count is global to the process. It is saved here and put back in TearDown, so a
    // test that sets 3 or 4 players does not change the layout of the tests after it.
    previousCount_ = GetPlayerCount();
    SetPlayerCount(2);
  }
  void TearDown() override {
    SetPlayerCount(previousCount_);
    gumo::RecordingGraphicTest::TearDown();
  }
  u8 previousCount_ = 2;
};

// The first flag asks for the colour pose and the second for the slot pose, matching what the
// scene's layers offer. The entry with a null name ends the list, so it must stay last.
const PlayerLookLayer kChainLayers[] = {
    {"chara_bg", true, true}, {"alpha_1", false, true}, {"ef", true, true}, {nullptr, false, false}};

TEST_F(CharacterTextures, PoseNamesFollowTheColourKeyOrThePlayer) {
  // Key -1 means no key, and the colour then follows the player: typ_blue for 0 and typ_red for 1.
  // Other keys decide alone, and 9 wraps to 1, again typ_red. Key 3 is typ_yellow although the
  // scene text lists typ_blue third, so a pose's x is not simply 100 times the key.
  EXPECT_STREQ(ColourPoseName(0, -1), "typ_blue");
  EXPECT_STREQ(ColourPoseName(1, -1), "typ_red");
  EXPECT_STREQ(ColourPoseName(0, 2), "typ_green");
  EXPECT_STREQ(ColourPoseName(0, 3), "typ_yellow");
  EXPECT_STREQ(ColourPoseName(1, 9), "typ_red") << "the key wraps at 8";
  EXPECT_STREQ(ColourPoseName(0, 7), "typ_purple");
  EXPECT_STREQ(PlayerSlotPoseName(0), "typ_1p");
  EXPECT_STREQ(PlayerSlotPoseName(3), "typ_4p");
  EXPECT_EQ(GetCutInLayoutPlayerCount(), 2);
  SetPlayerCount(3);
  // The layouts exist for two or four players, so three players use the one for four.
  EXPECT_EQ(GetCutInLayoutPlayerCount(), 4);
  EXPECT_EQ(GetDisplaySlotOrIndex(2), 2) << "without a manager the player is its own slot";
}

TEST_F(CharacterTextures, AlternateCostumesAreCharacters24And25) {
  EXPECT_EQ(GetSideCharacter(2), 24);
  EXPECT_EQ(GetSideCharacter(6), 25);
  // Characters other than 2 and 6 come back unchanged, including 23, the last number before the
  // alternate ones.
  for (int c : {0, 1, 3, 5, 7, 23}) EXPECT_EQ(GetSideCharacter(c), c);
  EXPECT_TRUE(HasRightFieldBackground(2));
  EXPECT_FALSE(HasRightFieldBackground(3));
  // Two things are needed for the _2p archive: the flag must be true and the character must have
  // an alternate costume. Character 3 fails the second condition, and character 6 with false fails
  // the first.
  EXPECT_NE(CharacterArchivePath(CharacterArchive::kCutIn2P, 2, true).find("_2p.narc"), std::string::npos);
  EXPECT_EQ(CharacterArchivePath(CharacterArchive::kCutIn2P, 3, true).find("_2p.narc"), std::string::npos);
  // The file name is built from the code of character 6 itself, not from its alternate number 25.
  EXPECT_EQ(CharacterArchivePath(CharacterArchive::kPortrait, 6, true),
            std::string("common/chara_tex_LL_") + gumo::CharacterCode(6) + "_2p.narc");
  EXPECT_EQ(CharacterArchivePath(CharacterArchive::kPortrait, 6, false).find("_2p.narc"), std::string::npos);
}

TEST_F(CharacterTextures, PlayerLookPosesTheListedLayersAndPlacesTheScene) {
  auto res = MakeResource(ProjectText("2p"), Images("2p"));
  ASSERT_TRUE(res->HasProject());
  ProbePlayer p(nullptr, res.get(), "cutin");
  ASSERT_TRUE(p.HasScene());
  // One update before the look is applied brings the animation to frame 1. The checks below rely
  // on this to show that applying the look neither restarts nor advances it.
  p.UpdateAnimation();
  ChainCutinCharacterTextureReplacement r(
      CharacterTextureReplacement::MakeTextureReplacementInfo(&p, res.get(), nullptr), 1, 0xFFFFFFFFu, 2);
  r.ApplyPlayerLook(&p, kChainLayers, 1, -1);
  EXPECT_FLOAT_EQ(CastX(p, "chara_bg", "c"), 100) << "player 1 with key -1: typ_red";
  EXPECT_FLOAT_EQ(CastY(p, "chara_bg", "c"), 20) << "display slot 1: typ_2p";
  EXPECT_FLOAT_EQ(CastX(p, "alpha_1", "a"), 0) << "slot pose only";
  EXPECT_FLOAT_EQ(CastY(p, "alpha_1", "a"), 20);
  EXPECT_FLOAT_EQ(CastX(p, "ef", "e"), 100);
  EXPECT_FLOAT_EQ(CastX(p, "other", "o"), 0) << "layers off the list are not posed";
  // The scene moves to the place of cast 2p in the "layouts" scene, because player 1 is shown in
  // the second slot.
  EXPECT_FLOAT_EQ(p.X(), 1500);
  EXPECT_FLOAT_EQ(p.Y(), 300);
  const gumo::TideWalkLayerHandle bg = p.GetLayer("chara_bg");
  EXPECT_EQ(bg.GetCurrentAnimationId(), bg.GetAnimationId("main")) << "the running animation is kept";
  EXPECT_FLOAT_EQ(bg.Get()->GetFrame(), 1.0f);
  p.UpdateAnimation();
  EXPECT_FLOAT_EQ(bg.Get()->GetFrame(), 2.0f);
  EXPECT_FLOAT_EQ(CastX(p, "chara_bg", "c"), 100) << "the pose stays while the scene plays";

  // The same scene is posed again for another player. The new poses replace the old ones instead
  // of adding to them: x goes from 100 to 200, y from 20 to 10, and the place from 1500 to 400.
  r.ApplyPlayerLook(&p, kChainLayers, 0, 2);
  EXPECT_FLOAT_EQ(CastX(p, "chara_bg", "c"), 200) << "colour key 2 -> table entry 1: typ_green";
  EXPECT_FLOAT_EQ(CastY(p, "chara_bg", "c"), 10);
  EXPECT_FLOAT_EQ(p.X(), 400);
  r.ApplyPlayerLook(&p, kChainLayers, 0, 1);
  EXPECT_FLOAT_EQ(CastX(p, "chara_bg", "c"), 100) << "colour key 1 -> typ_red, whatever the player";
}

TEST_F(CharacterTextures, WithoutALayoutsSceneThePlayerStaysPut) {
  std::string text = ProjectText("2p");
  // Cutting the text here leaves the cut-in scene and its textures intact but gives the look no
  // places to read.
  text = text.substr(0, text.find("scene layouts"));
  auto res = MakeResource(text, Images("2p"));
  ProbePlayer p(nullptr, res.get(), "cutin");
  p.SetPosition(12, 34);
  ChainCutinCharacterTextureReplacement r(
      CharacterTextureReplacement::MakeTextureReplacementInfo(&p, res.get(), nullptr), 0, 0, 3);
  r.ApplyPlayerLook(&p, kChainLayers, 0, -1);
  EXPECT_FLOAT_EQ(p.X(), 12);
  EXPECT_FLOAT_EQ(p.Y(), 34);
  // The poses do not depend on the places: player 0 without a key still gets typ_blue, x 300.
  EXPECT_FLOAT_EQ(CastX(p, "chara_bg", "c"), 300);
}

TEST_F(CharacterTextures, ChainCutInReplacesItsKindsPlaceholderForItsOwnPlayer) {
  auto res = MakeResource(ProjectText("2p"), Images("2p"));
  ProbePlayer p(nullptr, res.get(), "cutin");
  auto t0 = ResTex::Empty(), t1 = ResTex::Empty();
  // Both players have a picture of their own, so a replacement made for the wrong player would
  // show up as t0 in the check below.
  ResTex* textures[4] = {t0.get(), t1.get(), nullptr, nullptr};
  ChainCutinCharacterTextureReplacement r(
      CharacterTextureReplacement::MakeTextureReplacementInfo(&p, res.get(), textures), 1, 0, 4);
  // Kinds 2 to 5 stand for kime1, kime2, kime3 and hangeki in that order. Kinds 0, 1 and 6 have no
  // placeholder and give -1.
  EXPECT_EQ(r.GetPlaceholderIndex(2), res->FindTextureIndex("dummy_cutin_chara_tex_2p_kime1"));
  EXPECT_EQ(r.GetPlaceholderIndex(5), res->FindTextureIndex("dummy_cutin_chara_tex_2p_hangeki"));
  EXPECT_EQ(r.GetPlaceholderIndex(0), -1);
  EXPECT_EQ(r.GetPlaceholderIndex(1), -1);
  EXPECT_EQ(r.GetPlaceholderIndex(6), -1);
  EXPECT_EQ(r.GetTexture(0), t0.get());
  r.ApplyToAllPlayers();
  const gumo::TextureOverrideTable* o = p.GetTextureOverrides();
  ASSERT_NE(o, nullptr);
  const int32_t kime3 = res->FindTextureIndex("dummy_cutin_chara_tex_2p_kime3");
  // Although the call visits both players, one entry changes: the placeholder of this cut-in's
  // kind, with the picture of its own player. The other entries must stay null, or a foreign
  // picture would appear in the scene.
  for (uint32_t i = 0; i < o->entries.size(); ++i) {
    if (static_cast<int32_t>(i) == kime3) {
      EXPECT_EQ(o->entries[i].texture, t1.get()) << "kind 4's placeholder shows player 1's picture";
      // The override only borrows the picture, which still belongs to t1.
      EXPECT_FALSE(o->entries[i].owned);
    } else {
      EXPECT_EQ(o->entries[i].texture, nullptr) << "texture " << i;
    }
  }
}

TEST_F(CharacterTextures, KindsWithoutAPlaceholderReplaceNothing) {
  auto res = MakeResource(ProjectText("2p"), Images("2p"));
  ProbePlayer p(nullptr, res.get(), "cutin");
  auto t0 = ResTex::Empty();
  // Every slot has a picture, so a missing override can only come from the kind and not from an
  // empty slot.
  ResTex* textures[4] = {t0.get(), t0.get(), t0.get(), t0.get()};
  for (uint32_t kind : {0u, 1u, 6u}) {
    ChainCutinCharacterTextureReplacement r(
        CharacterTextureReplacement::MakeTextureReplacementInfo(&p, res.get(), textures), 0, 0, kind);
    r.ApplyToAllPlayers();
  }
  // The override table is not even created when there is nothing to replace, so callers must
  // expect null here.
  EXPECT_EQ(p.GetTextureOverrides(), nullptr);
}

TEST_F(CharacterTextures, MoreThanTwoPlayersUseThe4pPlaceholdersAndVisitFourSlots) {
  // The count has to be set before the replacement is made and used, as it selects the 4p
  // placeholder names and the number of slots visited.
  SetPlayerCount(4);
  auto res = MakeResource(ProjectText("4p"), Images("4p"));
  ProbePlayer p(nullptr, res.get(), "cutin");
  auto t3 = ResTex::Empty();
  // Only the last slot has a picture, so the override appears only if the visit goes all the way
  // to slot 3.
  ResTex* textures[4] = {nullptr, nullptr, nullptr, t3.get()};
  ChainCutinCharacterTextureReplacement r(
      CharacterTextureReplacement::MakeTextureReplacementInfo(&p, res.get(), textures), 3, 0, 5);
  EXPECT_STREQ(ChainCutinCharacterTextureReplacement::PlaceholderName(5, 4), "dummy_cutin_chara_tex_4p_hangeki");
  EXPECT_EQ(r.GetPlaceholderIndex(5), res->FindTextureIndex("dummy_cutin_chara_tex_4p_hangeki"));
  r.ApplyToAllPlayers();
  ASSERT_NE(p.GetTextureOverrides(), nullptr);
  EXPECT_EQ(p.GetTextureOverrides()->entries[r.GetPlaceholderIndex(5)].texture, t3.get()) << "slot 3 was visited";
  r.ApplyPlayerLook(&p, kChainLayers, 3, -1);
  EXPECT_FLOAT_EQ(p.X(), 1500);
  EXPECT_FLOAT_EQ(p.Y(), 800);
  // The fourth slot's pose puts the cast at y 40, and the scene itself stands at the place of cast
  // 4p.
  EXPECT_FLOAT_EQ(CastY(p, "chara_bg", "c"), 40);
}

}  // namespace
}  // namespace Gumo::P2P
