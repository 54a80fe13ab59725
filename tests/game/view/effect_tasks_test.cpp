// The effect dispatcher on a running two-player fever match: every event the rules engine fires
// (and the fever display's hooks) makes the tasks its part names, under the right parent, in task
// layer 6, on the right draw layer, living the frames worked out by hand from the parts' timings.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <typeinfo>
#include <vector>

#include "src/game/match/manager.h"
#include "src/game/rules/field/field.h"
#include "src/game/rules/player/player.h"
#include "src/game/match/feedback.h"
#include "src/game/match/match_setup.h"
#include "src/game/view/adv_ranking.h"
#include "src/game/view/all_clear.h"
#include "src/game/view/attack_fire.h"
#include "src/game/view/chain_font.h"
#include "src/game/view/effect_dispatch.h"
#include "src/game/view/fever_display.h"
#include "src/game/view/field_panel.h"
#include "src/game/view/piece_draw.h"
#include "src/game/view/piece_effects.h"
#include "src/game/view/round_effects.h"
#include "src/game/view/ui_effects.h"
#include "src/graphic/draw_list.h"
#include "src/graphic/sprite.h"
#include "src/graphic/tidewalk/image_cast.h"
#include "src/graphic/tidewalk/scene_player.h"
#include "src/system/core/random.h"
#include "tests/game/view/match_view_fixture.h"

namespace Gumo::P2P::Testing {
namespace {

void Collect(gumo::TaskBase* t, std::vector<gumo::TaskBase*>* out) {
  for (gumo::TaskBase* c = t->FirstChild(); c != nullptr; c = c->NextSibling()) {
    out->push_back(c);
    Collect(c, out);
  }
}

// The draw layer of a task's first drawable (scene players included), or -1.
int DrawLayerOf(gumo::TaskBase* t) {
  for (gumo::TaskBase::Work* w = t->FirstWork(); w != nullptr; w = w->NextWork()) {
    if (auto* d = dynamic_cast<gumo::DrawList::Obj*>(w)) return d->Layer();
  }
  return -1;
}

class EffectTasks : public MatchViewFixture {
 protected:
  void SetUp() override {
    MatchViewFixture::SetUp();
    gumo::SysRandSetState(777);
    StartVersus(0, 2, 2, 3);
    for (int f = 0; f < 1500 && root->GetState() != 14; ++f) RunFrame(false);
    ASSERT_EQ(root->GetState(), 14u) << "the round is in play";
    effect = GetMatchEffect();
    fever = GetFeverMode2P();
    ASSERT_NE(effect, nullptr);
    ASSERT_NE(fever, nullptr);
    panels[0] = root->GetFieldPanel(0);
    panels[1] = root->GetFieldPanel(1);
    ASSERT_NE(panels[0], nullptr);
    ASSERT_NE(panels[1], nullptr);
    // The fields stand still, so the round lasts however long a test takes; the players' frames
    // go on.
    for (GumoField2P* p : panels) p->GetPlayer()->PauseField();
  }

  // The tasks an action makes (anywhere under the root).
  std::vector<gumo::TaskBase*> Made(const std::function<void()>& action) {
    std::vector<gumo::TaskBase*> before, after, made;
    Collect(root, &before);
    action();
    Collect(root, &after);
    for (gumo::TaskBase* t : after) {
      if (std::find(before.begin(), before.end(), t) == before.end()) made.push_back(t);
    }
    return made;
  }

  // Frames until the task is gone (the frame that kills it counts), or -1 past `limit`.
  int Lifetime(gumo::TaskBase* task, bool draw, int limit = 400) {
    gumo::TaskHandle h(task);
    for (int f = 1; f <= limit; ++f) {
      RunFrame(draw);
      if (!h) return f;
    }
    return -1;
  }

  Effect2P* effect = nullptr;
  FeverMode2P* fever = nullptr;
  GumoField2P* panels[2] = {};
};

struct Row {
  const char* event;
  std::function<void(Effect2P*, FeverMode2P*)> fire;
  const std::type_info& type;
  int count;           // tasks of that class made
  int parent;          // 0/1 a panel, -1 the scene root
  int drawLayer;       // of the first task's drawable after its first frame (-1: none)
  int lifetime;        // frames (-1: lives until dismissed)
  bool draw = false;   // the frames must be drawn (the task's drawable decides its end)
};

TEST_F(EffectTasks, EveryEventMakesItsTasks) {
  ASSERT_FLOAT_EQ(panels[0]->GetPlayer()->GetField()->GetAnimSpeed(), 1.0f) << "the all-clear timings below";
  const Vec2 cell{2, 5};
  const std::vector<Row> rows = {
      // Chain counts: 36 frames growing in, then 12 rising (the 12th fade step empties the alpha),
      // or 4 shrinking.
      {"PlayChainCount", [&](Effect2P* e, FeverMode2P*) { e->PlayChainCount(0, cell, 3, 0, 0); },
       typeid(TaskChainFontTask), 1, 0, 12, 48},
      {"PlayChainCount shrink", [&](Effect2P* e, FeverMode2P*) { e->PlayChainCount(0, cell, 3, 3, 1); },
       typeid(TaskChainFontTask), 1, 0, 12, 40},
      // Flight 30, tail min(2 + 4, 10) = 6: the last point arrives 36 frames after the launch.
      {"PlayEraseFire", [&](Effect2P* e, FeverMode2P*) { e->PlayEraseFire(1, 0, cell, 30, 2, 1); },
       typeid(FireEffectGumoTask), 1, 1, 40, 36},
      // On a player that steps after the attacker the flight is a frame shorter: 19 + 10.
      {"PlayEraseFireDirect", [&](Effect2P* e, FeverMode2P*) { e->PlayEraseFireDirect(0, 1, 20, 8, 0); },
       typeid(FireEffectGumoTask), 1, 0, 40, 29},
      // The burst's longest row lasts 40 frames.
      {"PlayFireHit", [&](Effect2P* e, FeverMode2P*) { e->PlayFireHit(0, 1, 3, 2, 0); },
       typeid(FireHitEffectGumoTask1), 1, 1, 38, 40},
      // Kind 0 grows to 0.8 at 0.1 a frame; from 0.4 (frame 4) the alpha falls 255/12 a frame.
      {"PlayEraseEffect", [&](Effect2P* e, FeverMode2P*) { e->PlayEraseEffect(0, cell, 0); },
       typeid(GumoEraseEffTask), 1, 0, 40, 15},
      {"PlayWinFont", [&](Effect2P* e, FeverMode2P*) { e->PlayWinFont(0); }, typeid(WinFontTask), 1, 0, 31, -1},
      {"PlayLoseFont", [&](Effect2P* e, FeverMode2P*) { e->PlayLoseFont(1); }, typeid(LoseFontTask), 1, 1, 31, -1},
      // Pop 10, shrink 8, grow 8, hold 24, then 8 frames to flatten below a quarter.
      {"PlayAllClear", [&](Effect2P* e, FeverMode2P*) { e->PlayAllClear(0); }, typeid(AllClearFontTask), 1, 0, 19, 58},
      {"PlayAllClearClassic", [&](Effect2P* e, FeverMode2P*) { e->PlayAllClearClassic(1); },
       typeid(AllClearFontClassicTask), 1, 1, 78, -2},
      // Drop from row 1 to row 5: 8 streaks of 8 frames; the 9th draw finds none, the 10th
      // update ends it.
      {"PlayDropEffect", [&](Effect2P* e, FeverMode2P*) { e->PlayDropEffect(0, 2, cell, 1, 8); },
       typeid(GumoFallEffTask), 1, 0, 60, 10, true},
      // Delay 4, 30 frames rising, then 16 alpha a frame until below 32 (14 steps).
      {"PlayHardGarbageBreak", [&](Effect2P* e, FeverMode2P*) { e->PlayHardGarbageBreak(0, cell); },
       typeid(HardOjamaEyeTask), 1, 0, 50, 47},
      // Fragments: 8 frames, then 14 alpha steps.
      {"PlayHardGarbageBreak parts", [&](Effect2P* e, FeverMode2P*) { e->PlayHardGarbageBreak(1, cell); },
       typeid(HardOjamaPartsTask), 8, 1, 49, 21},
      // 60 frames of flight; the 61st finds the frames spent.
      {"PlayLoseByAttack", [&](Effect2P* e, FeverMode2P*) { e->PlayLoseByAttack(1, 60); },
       typeid(LoseByAttackTask), 1, 1, -1, 61},
      // Held at 16 from frame 12 the alpha falls a quarter a frame.
      {"PlayGarbageFall", [&](Effect2P* e, FeverMode2P*) { e->PlayGarbageFall(0, cell, 0); },
       typeid(OjamaFallEffTask), 1, 0, 59, 15},
      // Two frames' delay, 8 sliding, 32 fading (the 32nd kills it).
      {"PlayGarbageStamp", [&](Effect2P* e, FeverMode2P*) { e->PlayGarbageStamp(0, 6); },
       typeid(OjamaStampEffTask), 8, 0, 50, 41},
      // UI effects: started on the first update, then one frame a frame to the motion's end
      // (effect_damage_field "in": 32 frames).
      {"PlayFieldDamage", [&](Effect2P* e, FeverMode2P*) { e->PlayFieldDamage(1); },
       typeid(EffectDamageField), 1, 1, 30, 33},
      // Fever display: 8 frames of burst, then the rest of the 30 to the gauge.
      {"PlayFeverGaugeAdd", [&](Effect2P*, FeverMode2P* f) { f->PlayFeverGaugeAdd(0, 30); },
       typeid(FeverGaugeAddEffTask), 3, 0, 40, 30},
      // Slides in until 96 * 0.92^t is 8 or less (t = 30), then 6 frames.
      {"PlayFeverTimeAdd", [&](Effect2P*, FeverMode2P* f) { f->PlayFeverTimeAdd(0, 120); },
       typeid(FeverTimeAddEffNumTask), 1, -1, 20, 36},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.event);
    std::vector<gumo::TaskBase*> made = Made([&] { row.fire(effect, fever); });
    std::vector<gumo::TaskBase*> ofType;
    for (gumo::TaskBase* t : made)
      if (typeid(*t) == row.type) ofType.push_back(t);
    ASSERT_EQ(static_cast<int>(ofType.size()), row.count);
    gumo::TaskBase* task = ofType.front();
    gumo::TaskBase* parent = row.parent < 0 ? static_cast<gumo::TaskBase*>(root) : panels[row.parent];
    EXPECT_EQ(task->Parent(), parent);
    EXPECT_EQ(task->Layer(), 6);
    if (row.lifetime == -2) continue;  // lives while the field keeps its flag
    gumo::TaskHandle handle(task);
    RunFrame(row.draw);
    ASSERT_TRUE(handle) << "alive after its first frame";
    EXPECT_EQ(DrawLayerOf(task), row.drawLayer);
    if (row.lifetime == -1) {
      for (int f = 0; f < 200; ++f) RunFrame(false);
      EXPECT_TRUE(handle) << "a result title stays until dismissed";
      effect->DismissResultFonts();
      RunFrame(false);
      if (typeid(*task) == typeid(WinFontTask)) { EXPECT_FALSE(handle); }
      effect->Reset();
      continue;
    }
    const int rest = Lifetime(task, row.draw);
    EXPECT_EQ(rest < 0 ? -1 : rest + 1, row.lifetime);
  }
  for (const std::string& p : problems) ADD_FAILURE() << p;
}

TEST_F(EffectTasks, PopsAreCappedAndDelayedByOneDraw) {
  // One random delay r for the call: the pieces of delay r live r + 19 frames (a delay of 0
  // still waits one frame), those of delay r + 2 two more.
  uint32_t state = 99;
  gumo::SysRandSetState(state);
  const int r = static_cast<int>(gumo::SysRandWithState(&state, 10));
  gumo::SysRandSetState(99);
  std::vector<gumo::TaskBase*> made = Made([&] { effect->PlayPop(0, {3, 4}, 3); });
  ASSERT_EQ(made.size(), 4u);
  EXPECT_EQ(effect->GetLivePops(0), 4);
  for (gumo::TaskBase* t : made) EXPECT_EQ(typeid(*t), typeid(GumoHajikeEffTask));
  std::vector<gumo::TaskHandle> handles(made.begin(), made.end());
  std::vector<int> ends;
  std::vector<bool> ended(handles.size(), false);
  for (int f = 1; f <= 40; ++f) {
    RunFrame(false);
    for (size_t i = 0; i < handles.size(); ++i) {
      if (!ended[i] && !handles[i]) {
        ended[i] = true;
        ends.push_back(f);
      }
    }
  }
  std::sort(ends.begin(), ends.end());
  const int early = std::max(r, 1) + 19, late = r + 2 + 19;
  EXPECT_EQ(ends, (std::vector<int>{early, early, late, late}));
  EXPECT_EQ(effect->GetLivePops(0), 0) << "every piece reported its end";
}

TEST_F(EffectTasks, PopCapLeavesTheRest) {
  // 126 live pieces leave room for two, 127 for one, 128 for none.
  for (int live : {126, 127, 128}) {
    SCOPED_TRACE(live);
    for (int f = 0; f < 40; ++f) RunFrame(false);
    ASSERT_EQ(effect->GetLivePops(1), 0);
    while (effect->GetLivePops(1) < live) {
      const size_t before = effect->GetLivePops(1);
      effect->PlayPop(1, {1, 1}, 2);
      ASSERT_GT(effect->GetLivePops(1), before);
      if (effect->GetLivePops(1) > live) {
        // Four at a time overshoots: let the extra ones go.
        while (effect->GetLivePops(1) > live) effect->OnPopEnd(1);
      }
    }
    const std::vector<gumo::TaskBase*> made = Made([&] { effect->PlayPop(1, {1, 1}, 2); });
    EXPECT_EQ(static_cast<int>(made.size()), std::max(0, 128 - live));
  }
}

TEST_F(EffectTasks, PlayersOutsideThePanelsMakeNothing) {
  // Player numbers 4-7 exist in the dispatcher's arrays but have no panel here; 8 and above are
  // outside them (a five-to-eight player root reuses this dispatcher).
  for (uint8_t p : {2, 4, 7, 8, 200}) {
    SCOPED_TRACE(static_cast<int>(p));
    const std::vector<gumo::TaskBase*> made = Made([&] {
      effect->PlayChainCount(p, {1, 1}, 5, 0, 0);
      effect->PlayEraseFire(p, 0, {1, 1}, 10, 1, 1);
      effect->PlayEraseFire(0, p, {1, 1}, 10, 1, 1);
      effect->PlayPop(p, {1, 1}, 2);
      effect->PlayHardGarbageBreak(p, {1, 1});
      effect->PlayDropEffect(p, 2, {1, 1}, 0, 8);
      effect->PlayWinFont(p);
      effect->OnPopEnd(p);
      effect->OnHardGarbageEffectEnd(p);
      effect->OnFireEffectEnd(p, 9);
      fever->PlayFeverGaugeAdd(p, 20);
      fever->PlayFeverGaugeCharge(0, p, 20);
      fever->SetFeverTimeDisplay(p, 30);
    });
    EXPECT_TRUE(made.empty());
    EXPECT_EQ(effect->GetPlayerEffectValue(p), 0u);
    EXPECT_EQ(effect->GetLivePops(p), 0);
    EXPECT_EQ(effect->IsResultFontDismissed(p), p >= Effect2P::kPlayers);
  }
}

TEST_F(EffectTasks, ZeroFlightTimesLandAtOnce) {
  // A flight of 0 frames counts as 1: the head lands on the first frame, nothing divides by 0.
  std::vector<gumo::TaskBase*> made = Made([&] { effect->PlayEraseFire(1, 0, {2, 5}, 0, 0, 3); });
  ASSERT_EQ(made.size(), 1u);
  auto* fire = dynamic_cast<FireEffectGumoTask*>(made[0]);
  ASSERT_NE(fire, nullptr);
  EXPECT_EQ(fire->GetFrames(), 1u);
  EXPECT_TRUE(std::isfinite(fire->GetAcceleration().x) && std::isfinite(fire->GetAcceleration().y));
  EXPECT_EQ(Lifetime(fire, false), 5) << "the head, then the four points behind it one frame apart";
  made = Made([&] { fever->PlayFeverGaugeAdd(0, 0); });
  ASSERT_EQ(made.size(), 3u);
  EXPECT_EQ(Lifetime(made[0], false), 8) << "the burst, then nothing left to fly";
  made = Made([&] { fever->PlayFeverGaugeCharge(0, 1, 0); });
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(Lifetime(made[0], false), 1);
  made = Made([&] { effect->PlayLoseByAttack(0, 0); });
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(Lifetime(made[0], false), 1);
  EXPECT_EQ(panels[0]->FlyOffOffset().x, 0.0f);
  fever->SetFeverTimeDisplay(0, 0);
  RunFrame(false);
  EXPECT_EQ(fever->GetTimer(0)->GetDraw()->mode, 1) << "moved to the field at once";
  for (const std::string& p : problems) ADD_FAILURE() << p;
}

TEST_F(EffectTasks, RoundStartCallHoldsTheRoundUntilItEnds) {
  ASSERT_TRUE(effect->IsGameStartDone());
  effect->PlayGameStart();
  ASSERT_FALSE(effect->IsGameStartDone());
  gumo::TaskBase* call = effect->GetGameStartTask();
  ASSERT_NE(call, nullptr);
  EXPECT_EQ(typeid(*call), typeid(GameStartEffectTask));
  EXPECT_EQ(call->Parent(), root);
  effect->PlayGameStart();
  EXPECT_EQ(effect->GetGameStartTask(), call) << "a second request while it plays makes nothing";
  // "in" ends at frame 172: the round waits the whole time.
  for (int f = 1; f < 172; ++f) {
    RunFrame(false);
    ASSERT_FALSE(effect->IsGameStartDone()) << "frame " << f;
  }
  RunFrame(false);
  EXPECT_TRUE(effect->IsGameStartDone());
  effect->PlayGameStart();
  EXPECT_FALSE(effect->IsGameStartDone());
  effect->StopStartEffects();
  EXPECT_TRUE(effect->IsGameStartDone()) << "the round's end stops it";
}

TEST_F(EffectTasks, FadeOverlayBlocksPlayOfKindZeroOnly) {
  EXPECT_EQ(effect->GetFadeOverlayAlpha(0), 0);
  EXPECT_FALSE(root->IsPlayBlocked(0));
  effect->SetFadeOverlay(200, 12, 0);
  EXPECT_EQ(effect->GetFadeOverlayAlpha(0), 200);
  EXPECT_EQ(effect->GetFadeOverlayAlpha(1), 0);
  EXPECT_TRUE(root->IsPlayBlocked(0));
  EXPECT_FALSE(root->IsPlayBlocked(1));
  effect->Reset();
  EXPECT_EQ(effect->GetFadeOverlayAlpha(0), 0);
}

TEST_F(EffectTasks, ANewerDropEndsTheOlderSpeedLines) {
  std::vector<gumo::TaskBase*> first = Made([&] { effect->PlayDropEffect(0, 3, {2, 10}, 0, 8); });
  ASSERT_EQ(first.size(), 1u);
  gumo::TaskHandle h(first[0]);
  RunFrame(true);
  ASSERT_TRUE(h);
  effect->PlayDropEffect(0, 3, {3, 10}, 0, 8);
  RunFrame(true);
  EXPECT_FALSE(h) << "the drop step moved on";
  // A drop with no height makes a task that ends on its first frame.
  std::vector<gumo::TaskBase*> flat = Made([&] { effect->PlayDropEffect(1, 3, {2, 0.2f}, 0.4f, 8); });
  ASSERT_EQ(flat.size(), 1u);
  EXPECT_EQ(Lifetime(flat[0], true), 1);
}

TEST_F(EffectTasks, HardGarbageBreakOnlyAtTheNormalCellSize) {
  panels[0]->SetCellSizeMode(1);
  EXPECT_TRUE(Made([&] { effect->PlayHardGarbageBreak(0, {2, 5}); }).empty());
  panels[0]->SetCellSizeMode(0);
  EXPECT_EQ(Made([&] { effect->PlayHardGarbageBreak(0, {2, 5}); }).size(), 9u);
  EXPECT_EQ(effect->GetLiveHardGarbageParts(0), 8);
}

TEST_F(EffectTasks, StampWithNoGarbageMakesNothing) {
  EXPECT_TRUE(Made([&] { effect->PlayGarbageStamp(0, 0); }).empty());
}

TEST_F(EffectTasks, FieldDamageOfTwoPlayersPlaysTheWideVariant) {
  const std::vector<gumo::TaskBase*> made = Made([&] { effect->PlayFieldDamage(0); });
  ASSERT_EQ(made.size(), 1u);
  RunFrame(false);
  auto* damage = dynamic_cast<EffectDamageField*>(made[0]);
  ASSERT_NE(damage, nullptr);
  EXPECT_STREQ(damage->GetVariantName(), "typ_2p");
}

}  // namespace
}  // namespace Gumo::P2P::Testing

namespace Gumo::P2P::Testing {
namespace {

using AttractDemo = MatchViewFixture;

// The demo's overlay: only the start prompt and the "DEMO PLAY" plate show; the prompt loops and
// shows the pad's look while keyboard and mouse are not in use.
TEST_F(AttractDemo, OverlayShowsTheStartPrompt) {
  SetupDemoMatch({1, 2});
  root = new cGumo2P(nullptr, false);
  for (int f = 0; f < 3; ++f) RunFrame(false);
  AdvRanking* panel = nullptr;
  for (gumo::TaskBase* c = root->FirstChild(); c != nullptr; c = c->NextSibling())
    if (auto* a = dynamic_cast<AdvRanking*>(c)) panel = a;
  ASSERT_NE(panel, nullptr);
  ASSERT_NE(panel->GetScenePlayer(), nullptr);
  gumo::TideWalkScenePlayer* scene = panel->GetScenePlayer();
  EXPECT_EQ(scene->Layer(), 1);
  for (const char* name : {"Base", "Rank1", "Rank2", "Rank3", "Rank4", "Ranking_panel", "Ranking_panel2", "Fade"}) {
    EXPECT_FALSE(scene->GetLayer(name).IsVisible()) << name;
  }
  EXPECT_TRUE(scene->GetLayer("Update").IsVisible());
  const gumo::TideWalkLayerHandle button = scene->GetLayer("Start_Button");
  EXPECT_EQ(button.GetCurrentAnimationId(), button.GetAnimationId("loop"));
  RunFrame(true);
  auto* prompt = dynamic_cast<TideWalk::ImageCast*>(button.GetCast("prompt").Get());
  ASSERT_NE(prompt, nullptr);
  EXPECT_EQ(prompt->GetCellIndex(0), 1) << "the pad's prompt";
  EXPECT_EQ(root->GetPauseMenu(), nullptr) << "the demo has no pause menu";
  for (const std::string& p : problems) ADD_FAILURE() << p;
}

}  // namespace
}  // namespace Gumo::P2P::Testing

namespace Gumo::P2P::Testing {
namespace {

TEST_F(EffectTasks, HitBurstIsOpaqueUntilItsAlphaFrame) {
  // Row 0: fully opaque for 10 frames, then from 255 to 0 over the 30 frames left.
  const std::vector<gumo::TaskBase*> made = Made([&] { effect->PlayFireHit(1, 0, 2, 3, 0); });
  ASSERT_EQ(made.size(), 1u);
  auto* hit = dynamic_cast<FireHitEffectGumoTask1*>(made[0]);
  ASSERT_NE(hit, nullptr);
  for (int f = 1; f <= 9; ++f) {
    RunFrame(false);
    ASSERT_EQ(hit->GetSprite(0)->alpha, 255) << "frame " << f;
  }
  for (int f = 10; f <= 20; ++f) RunFrame(false);
  EXPECT_EQ(hit->GetSprite(0)->alpha, 170);  // 255 - 255 * (20 - 10) / 30
  EXPECT_TRUE(hit->IsAttackShown());
}

TEST_F(EffectTasks, BouncingPopsOfSkinThirteenStayOnTheField) {
  const int skin = GetFieldSkinId();
  SetFieldSkin(13);
  const std::vector<gumo::TaskBase*> made = Made([&] { effect->PlayPop(0, {3, 8}, 2); });
  SetFieldSkin(skin);
  ASSERT_EQ(made.size(), 4u);
  auto* pop = dynamic_cast<GumoBriskHajikeEffTask*>(made[0]);
  ASSERT_NE(pop, nullptr);
  const float floor = panels[0]->GetPosition().y + Field2PBase::kPanelHeight * panels[0]->GetPanelScale().y;
  float highest = floor;
  for (int f = 0; f < 45; ++f) {
    RunFrame(false);
    const float y = pop->GetSprite()->GetPosition().y;
    ASSERT_LE(y, floor);
    highest = std::min(highest, y);
  }
  EXPECT_GT(highest, 0.0f) << "gravity brings it back down: it bounces on the field's floor";
  EXPECT_EQ(pop->GetSprite()->GetPosition().y, floor);
}

// The match's sounds of the call: the ready sound on the call's 50th frame, go on its 150th.
struct RecordingAudio final : IMatchAudio {
  u32 PlaySe(u32 id) override {
    sounds.push_back({frame, id});
    return 1;
  }
  void PlayCharacterVoice(u32, u32, u32, bool) override {}
  bool IsVoicePlaying(u32) const override { return false; }
  void FadeBgmVolume(u32, u32, u32) override {}
  void PauseBgm(u32, bool) override {}
  void StartBgm(u32) override {}
  void StopBgm(u32, bool) override {}
  int frame = 0;
  std::vector<std::pair<int, u32>> sounds;
};

using RoundStart = MatchViewFixture;

TEST_F(RoundStart, CallSoundsReadyThenGo) {
  StartVersus(1, 2, 2);
  RecordingAudio audio;
  SetMatchAudio(&audio);
  for (int f = 0; f < 1500 && (GetMatchEffect() == nullptr || GetMatchEffect()->GetGameStartTask() == nullptr); ++f) {
    RunFrame(false);
  }
  ASSERT_NE(GetMatchEffect()->GetGameStartTask(), nullptr);
  audio.sounds.clear();
  for (audio.frame = 2; audio.frame <= 200; ++audio.frame) RunFrame(false);
  const u16 ready = GetMatchSoundId(22), go = GetMatchSoundId(23);
  std::vector<std::pair<int, u32>> call;
  for (const auto& s : audio.sounds)
    if (s.second == ready || s.second == go) call.push_back(s);
  const std::vector<std::pair<int, u32>> expected = {{50, ready}, {150, go}};
  EXPECT_EQ(call, expected) << "frames counted from the call's first (its creation)";
  SetMatchAudio(nullptr);
}

}  // namespace
}  // namespace Gumo::P2P::Testing
