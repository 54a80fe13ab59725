/*
 * Runs what follows the end of a match: a screen fade, a cache of result files, and the result
 * windows in their order. PreloadResultResources fills the cache, and readers look records up by
 * kind or take the data over. ResultWindowManager::Start builds a list of steps, each a start
 * method and a poll method; Poll is then called repeatedly and moves to the next step when the
 * current poll method returns true. The point displays come from a factory that must be set before
 * preloading, or their files are not read.
 */
#include "src/game/view/result_window.h"

#include <array>
#include <cmath>

#include "src/game/main/services.h"
#include "src/game/match/game_setting.h"
#include "src/game/match/manager.h"
#include "src/game/view/effect_dispatch.h"
#include "src/game/view/match_root.h"
#include "src/game/view/menu_link.h"
#include "src/game/view/win_dialogue.h"
#include "src/system/core/log.h"
#include "src/system/file/archive.h"
#include "src/system/file/resdat.h"
#include "src/system/input/input.h"
#include "src/system/input/input_pf.h"

namespace Gumo::P2P {
namespace {

constexpr int kFadeTaskLayer = 3;
constexpr uint32_t kDecideMask = 9;
constexpr uint8_t kReturnKey = 28;
constexpr uint32_t kNone = 0xFFFFFFFFu;

MatchEndFade* g_fade = nullptr;
ResultWindowManager* g_windows = nullptr;

// Held in a function so that it exists on first use, even when that happens during static
// initialisation elsewhere. It is empty until SetPointDisplayFactory is called.
PointDisplayFactory& PointFactory() {
  static PointDisplayFactory f;
  return f;
}

// ---- The cache: one record per character picture and one per other kind.

struct ResultCache {
  std::array<ResultRecord, kResultPictures> pictures;
  ResultRecord win[2];     // kinds 2, 3
  ResultRecord point[2];   // kinds 4, 5
  ResultRecord set[2];     // kinds 8, 9
};

ResultCache& Cache() {
  static ResultCache c;
  return c;
}

void Empty(ResultRecord* r) {
  // The record owns one reference to its data and, during an asynchronous read, the open archive.
  // Both are given back before the reset, which would otherwise lose them.
  if (r->data != nullptr) r->data->Release();
  if (r->archive != kNone) gumo::file::ArchiveRelease(r->archive);
  *r = ResultRecord{};
}

// Reads one member into the record: at once (the archive released again), or asynchronously
// (the archive kept open until the read is taken).
void Load(ResultRecord* r, uint32_t kind, uint32_t variant, const char* path, uint16_t member, bool async) {
  // State 0 is empty, 1 is being read, 2 is ready. A filled record is left as it is, so repeated
  // preloads read nothing twice; after a failure the state is still 0 and the next preload tries
  // again.
  if (r->state != 0) return;
  const uint32_t archive = gumo::file::ArchiveOpen(path, 0, !async);
  if (archive == gumo::file::kInvalidArchiveId) {
    gumo::log::Error("match: missing archive \"%s\"", path);
    return;
  }
  gumo::file::ResDat* data =
      async ? gumo::file::LoadResDatAsync(archive, member) : gumo::file::LoadResDat(archive, member);
  // Contents can be checked only for an immediate read; an asynchronous one may not have its bytes
  // yet.
  if (data == nullptr || (!async && data->data() == nullptr)) {
    gumo::log::Error("match: no member %u in \"%s\"", member, path);
    gumo::file::ArchiveRelease(archive);
    return;
  }
  data->AddRef();
  r->kind = kind;
  r->variant = variant;
  r->member = member;
  r->data = data;
  if (async) {
    r->archive = archive;
    r->state = 1;
  } else {
    gumo::file::ArchiveRelease(archive);
    r->state = 2;
  }
}

bool IsEndless() { return GetGameSetting()->gameType == kGameEndless; }

}  // namespace

// ---- Match-end fade

MatchEndFade::MatchEndFade(gumo::TaskBase* owner, Effect::Base* effect)
    : gumo::TaskBase(kFadeTaskLayer, owner), effect_(effect) {
  g_fade = this;
}

MatchEndFade::~MatchEndFade() {
  // A fade made before the old one is destroyed stays registered.
  if (g_fade == this) g_fade = nullptr;
}

MatchEndFade* MatchEndFade::Get() { return g_fade; }

// The fraction is cut off: level 10 gives 71.11, so 71.
uint8_t MatchEndFade::DimmerAlpha(uint8_t level) { return static_cast<uint8_t>(static_cast<float>(level) * 7.111111f); }

// Starts from fully clear, whatever level an earlier fade had reached; FadeIn likewise starts from
// fully dark.
void MatchEndFade::FadeOut() {
  active_ = 1;
  darkening_ = 1;
  level_ = 0;
}

void MatchEndFade::FadeIn() {
  active_ = 1;
  darkening_ = 0;
  level_ = kSteps;
}

void MatchEndFade::Update() {
  if (active_ == 0) return;
  if (darkening_ != 0) {
    // The end is noticed one update after the last level was drawn, so the overlay for kSteps is
    // sent before the fade stops, and it stays in place afterwards.
    if (level_ >= kSteps) {
      active_ = 0;
      return;
    }
    ++level_;
  } else {
    if (level_ == 0) {
      active_ = 0;
      return;
    }
    --level_;
  }
  // The level counts on even when the effect is missing or is not an Effect2P; only the overlay is
  // left out.
  if (auto* effect = dynamic_cast<Effect2P*>(effect_)) effect->SetFadeOverlay(DimmerAlpha(level_), drawLayer_, -1);
}

// ---- Point displays

void SetPointDisplayFactory(PointDisplayFactory factory) { PointFactory() = std::move(factory); }

// ---- Cache

uint32_t GetLeagueResultKind() {
  const cGumo2P* root = cGumo2P::Get();
  return root != nullptr ? root->GetLeagueResultKind() : 0;
}

void PreloadResultResources(int32_t character) {
  // With no character nothing at all is loaded, not even the window files below.
  if (character == -1) return;
  ResultCache& c = Cache();
  const bool endless = IsEndless();
  // An endless game calls for one opponent's picture after another, so the old ones are dropped
  // and the new one is read in the background. The window files stay cached from the first call.
  if (endless) ReleaseCharacterResultTextures();
  if (const int member = ResultPictureMember(character); member >= 0) {
    Load(&c.pictures[static_cast<size_t>(character)], ResultKind::kCharacterPicture, 0, kResultCharaTexArchive,
         static_cast<uint16_t>(member), endless);
  }
  Load(&c.win[0], ResultKind::kWinProject, 0, kResultWinArchive, 0, false);
  Load(&c.win[1], ResultKind::kWinTextures, 0, kResultWinArchive, 1, false);
  // The point and set displays' files are read only when there are point displays to read them.
  if (!PointFactory()) return;
  const bool league = GetLeagueResultKind() == 2;
  // The variant records which archive filled the point records. Since Load leaves filled records
  // alone, changing between 1 and 2 takes effect only after ReleaseResultResources.
  const uint32_t variant = league ? 2 : 1;
  const char* pointPath = league ? kResultLeagueArchive : kResultPointArchive;
  Load(&c.point[0], ResultKind::kPointProject, variant, pointPath, 0, false);
  Load(&c.point[1], ResultKind::kPointTextures, variant, pointPath, 1, false);
  Load(&c.set[0], ResultKind::kSetProject, 0, kResultSetArchive, 0, false);
  Load(&c.set[1], ResultKind::kSetTextures, 0, kResultSetArchive, 1, false);
}

// A returned record may still be empty or loading, so its state has to be checked. Point records
// are given out only for the variant they were filled with.
ResultRecord* GetResultResource(uint32_t kind, int32_t character, uint32_t variant) {
  ResultCache& c = Cache();
  switch (kind) {
    case ResultKind::kCharacterPicture:
      return character >= 0 && character < kResultPictures ? &c.pictures[static_cast<size_t>(character)] : nullptr;
    case ResultKind::kWinProject: return &c.win[0];
    case ResultKind::kWinTextures: return &c.win[1];
    case ResultKind::kPointProject: return c.point[0].variant == variant ? &c.point[0] : nullptr;
    case ResultKind::kPointTextures: return c.point[1].variant == variant ? &c.point[1] : nullptr;
    case ResultKind::kSetProject: return &c.set[0];
    case ResultKind::kSetTextures: return &c.set[1];
    default: return nullptr;
  }
}

// An asynchronous read is seen as finished only through this call, which also closes the archive
// that had to stay open for it.
void RefreshResultRecordState(ResultRecord* r) {
  if (r == nullptr || r->data == nullptr) {
    if (r != nullptr) r->state = 0;
    return;
  }
  if (r->state == 1 && r->data->IsReady()) {
    r->state = 2;
    if (r->archive != kNone) gumo::file::ArchiveRelease(r->archive);
    r->archive = kNone;
  }
}

gumo::file::ResDat* TakeResultRecordData(ResultRecord* r) {
  if (r == nullptr) return nullptr;
  gumo::file::ResDat* data = r->data;
  // Cleared before Empty so that the reference is not released: it passes to the caller, who must
  // release it. The record is then free to be loaded again.
  r->data = nullptr;
  Empty(r);
  return data;
}

void ReleaseCharacterResultTextures() {
  for (ResultRecord& r : Cache().pictures) Empty(&r);
}

void ReleaseResultResources() {
  ResultCache& c = Cache();
  ReleaseCharacterResultTextures();
  for (ResultRecord* r : {&c.win[0], &c.win[1], &c.point[0], &c.point[1], &c.set[0], &c.set[1]}) Empty(r);
}

// ---- Result windows

ResultWindowManager::ResultWindowManager(cGumo2P* owner) : owner_(owner) { g_windows = this; }

ResultWindowManager::~ResultWindowManager() {
  // The windows go before the cache that holds their files.
  if (WinDialogue* w = GetWinDialogue()) {
    w->ReleaseResources();
    w->Kill();
  }
  point_.KillTask();
  set_.KillTask();
  ReleaseResultResources();
  if (g_windows == this) g_windows = nullptr;
}

ResultWindowManager* ResultWindowManager::Get() { return g_windows; }

WinDialogue* ResultWindowManager::GetWinDialogue() const { return win_.As<WinDialogue>(); }
PointDisplay* ResultWindowManager::GetPointDisplay() const { return point_.As<PointDisplay>(); }
PointDisplay* ResultWindowManager::GetSetDisplay() const { return set_.As<PointDisplay>(); }

// A quiet start uses mode 0, which has no steps, so NextStep finds nothing to run and the sequence
// is done at once.
void ResultWindowManager::Start(bool quiet) {
  // The league's own point display first only in an internet match of the league.
  mode_ = quiet ? 0 : GetMatchMenuLink().IsInternetMode() && GetLeagueResultKind() == 2 ? 7 : 2;
  BuildSteps(mode_);
  if (NextStep()) done_ = 1;
}

void ResultWindowManager::BuildSteps(int mode) {
  for (Step& s : steps_) s = Step{};
  current_ = nullptr;
  mode_ = mode;
  const PointDisplayFactory& make = PointFactory();
  auto create = [&](PointDisplayKind kind) -> PointDisplay* {
    // Gives null without a factory. The steps are still listed, and those for a missing display
    // pass on their first poll.
    return make ? make(owner_, kind, localStays_ != 0, kPointLayer, count_) : nullptr;
  };
  if (mode == 2 || mode == 7) {
    win_.Assign(new WinDialogue(owner_, winner_, kWinDialogueLayer));
    if (PointDisplay* p = create(PointDisplayKind::kForResult)) point_.Assign(p);
    steps_[0] = {&ResultWindowManager::OpenWin, &ResultWindowManager::PollWin};
    if (mode == 2) {
      steps_[1] = {&ResultWindowManager::StartPoint, &ResultWindowManager::PollPoint};
      int next = 2;
      const Manager* m = GetManager();
      // The set display appears only where a match takes two or more sets. It then fills slot 2
      // and moves CloseAll to slot 3; otherwise CloseAll takes slot 2.
      if (m != nullptr && m->GetSetsToWin() >= 2) {
        if (PointDisplay* s = create(PointDisplayKind::kSet)) set_.Assign(s);
        steps_[next++] = {&ResultWindowManager::StartSet, &ResultWindowManager::PollSet};
      }
      steps_[next] = {&ResultWindowManager::CloseAll, &ResultWindowManager::PollClosed};
    } else {
      // The league shows two point displays in turn: this step removes the first and creates the
      // second, and the step after it starts the second.
      steps_[1] = {&ResultWindowManager::StartPoint, &ResultWindowManager::PollPointReplace};
      steps_[2] = {&ResultWindowManager::StartPoint, &ResultWindowManager::PollPoint};
      steps_[3] = {&ResultWindowManager::CloseAll, &ResultWindowManager::PollClosed};
    }
  }
  // NextStep counts up before it looks, so -1 makes slot 0 the first.
  stepIndex_ = -1;
}

bool ResultWindowManager::NextStep() {
  ++stepIndex_;
  // An empty slot ends the list, and true means that no step is left.
  if (stepIndex_ >= kSteps || steps_[stepIndex_].start == nullptr) {
    current_ = nullptr;
    return true;
  }
  (this->*steps_[stepIndex_].start)();
  current_ = steps_[stepIndex_].poll;
  return false;
}

bool ResultWindowManager::Poll() {
  if (done_ != 0 || current_ == nullptr) return true;
  // The buttons are read once per poll and shared by the poll methods through advance_.
  advance_ = IsAdvancePressed() ? 1 : 0;
  if ((this->*current_)()) done_ = NextStep() ? 1 : 0;
  return done_ != 0;
}

// This is more than a question: an existing display is also told to leave.
bool ResultWindowManager::HasPointDisplay() {
  PointDisplay* p = GetPointDisplay();
  if (p == nullptr) return false;
  p->StartOut();
  return true;
}

bool ResultWindowManager::IsAdvancePressed() const {
  const Main::IMatchInput* input = owner_ != nullptr ? owner_->GetServices().input : nullptr;
  if (input != nullptr && (input->GetTriggered(input->GetMainPad()) & kDecideMask) != 0) return true;
  if (const gumo::Input::InputPf* pf = gumo::GetInputPf()) {
    // A held return key counts on each poll, so keeping it down can skip one window after another.
    if (pf->Pointer().leftDown != 0 || pf->IsKeyHeld(kReturnKey)) return true;
  }
  const GameSettingRecord* g = GetGameSetting();
  // Only an eight-player game that is not a replay goes on to listen to other pads than the main
  // one.
  if (g->gameType != kGameEightPlayers || g->playKind == kPlayReplay || input == nullptr) return false;
  bool anyPerson = false;
  // A person's own controller: the pad field of the record (a tournament's person plays on the
  // controller claimed, not the one of the record's number).
  for (u32 n = 0; n < GetPlayerCount() && n < 4; ++n) {
    const PlayerSettingRecord* r = GetPlayerSetting(n);
    if (r == nullptr || r->IsCpu()) continue;
    anyPerson = true;
    if (r->pad < 4 && (input->GetTriggered(r->pad) & kDecideMask) != 0) return true;
  }
  // Where a person takes part, only the persons' own pads count. With computer players alone, any
  // of the four pads may advance.
  if (anyPerson) return false;
  for (u32 pad = 0; pad < 4; ++pad) {
    if ((input->GetTriggered(pad) & kDecideMask) != 0) return true;
  }
  return false;
}

void ResultWindowManager::OpenWin() {
  if (WinDialogue* w = GetWinDialogue()) w->Open();
}

bool ResultWindowManager::PollWin() {
  WinDialogue* w = GetWinDialogue();
  if (w == nullptr || w->GetState() == WinDialogue::kShown) return true;
  // Skipping does not end the step; it still waits until the dialogue reports that it is shown.
  if (advance_ != 0 && w->IsSkippable()) w->Skip();
  return false;
}

void ResultWindowManager::StartDisplay(PointDisplay* display) {
  if (display == nullptr) return;
  const WinDialogue* w = GetWinDialogue();
  // Once the dialogue has been skipped, later displays appear in their final state, so the player
  // need not skip each of them.
  if (w != nullptr && w->IsSkipped()) {
    display->ShowAtEnd();
  } else {
    display->Start();
  }
}

bool ResultWindowManager::PollDisplay(PointDisplay* display) {
  if (display == nullptr || display->IsShown()) return true;
  if (advance_ != 0 && display->IsSkippable()) display->Skip();
  return false;
}

void ResultWindowManager::StartPoint() { StartDisplay(GetPointDisplay()); }
bool ResultWindowManager::PollPoint() { return PollDisplay(GetPointDisplay()); }
void ResultWindowManager::StartSet() { StartDisplay(GetSetDisplay()); }
bool ResultWindowManager::PollSet() { return PollDisplay(GetSetDisplay()); }

// Works over several polls: a shown display is sent out, a closed one is killed, and the poll
// after that finds none and creates the normal one. Only then does it return true, so the next
// StartPoint acts on the new display. If there was no first display, the normal one is made at
// once.
bool ResultWindowManager::PollPointReplace() {
  PointDisplay* p = GetPointDisplay();
  if (p == nullptr) {
    const PointDisplayFactory& make = PointFactory();
    if (PointDisplay* normal = make ? make(owner_, PointDisplayKind::kNormal, localStays_ != 0, kPointLayer, 0) : nullptr) {
      point_.Assign(normal);
    }
    return true;
  }
  if (p->IsClosed()) {
    point_.KillTask();
    return false;
  }
  if (p->IsShown()) {
    p->StartOut();
  } else if (advance_ != 0 && p->IsSkippable()) {
    p->Skip();
  }
  return false;
}

// All the windows leave together, and PollClosed waits for the slowest; a window that was never
// made counts as closed.
void ResultWindowManager::CloseAll() {
  if (PointDisplay* s = GetSetDisplay()) s->StartOut();
  if (PointDisplay* p = GetPointDisplay()) p->StartOut();
  if (WinDialogue* w = GetWinDialogue()) w->Close();
}

bool ResultWindowManager::PollClosed() {
  const PointDisplay* s = GetSetDisplay();
  const PointDisplay* p = GetPointDisplay();
  const WinDialogue* w = GetWinDialogue();
  return (s == nullptr || s->IsClosed()) && (p == nullptr || p->IsClosed()) &&
         (w == nullptr || w->GetState() == WinDialogue::kClosed);
}

}  // namespace Gumo::P2P
