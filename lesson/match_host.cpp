/*
 * Carries out a lesson script's requests on the running match and reads values back for it.
 * Nothing of the match is cached here: the manager is asked for the player on each call, and
 * field, piece queue, operation, score and gauge are then reached through that player. Most calls
 * act on the player selected by player_, while a few go to the manager, the match task, the local
 * player's slot or the sound and input functions instead. When an object on the way is absent, a
 * command does nothing and a query gives a neutral answer, so callers need no checks of their own.
 */
#include "lesson/match_host.h"

#include "src/game/main/base.h"
#include "src/game/match/game_setting.h"
#include "src/game/match/manager.h"
#include "src/game/rules/fever/fever_gauge.h"
#include "src/game/rules/fever/fever_player.h"
#include "src/game/rules/player/operate.h"
#include "src/game/rules/player/player.h"
#include "src/system/file/localize.h"
#include "src/system/input/input.h"
#include "src/system/input/input_pf.h"
#include "src/system/sound/audio_manager.h"

namespace Gumo::Lesson {

using Player::GumoPlayerBase;

// The cast also filters: a player that exists but is no GumoPlayerBase gives null, the same answer
// as an empty slot or no manager.
GumoPlayerBase* MatchScriptHost::PlayerAt(int n) {
  Manager* m = GetManager();
  return m != nullptr ? dynamic_cast<GumoPlayerBase*>(m->GetPlayer(n)) : nullptr;
}

GumoPlayerBase* MatchScriptHost::GetPlayer() const {
  // The range is tested before the number is narrowed to int, so a selection of 4 or more means no
  // player and the manager is not asked.
  return player_ < 4 ? PlayerAt(static_cast<int>(player_)) : nullptr;
}

Field::GumoFieldBase* MatchScriptHost::GetField() const {
  GumoPlayerBase* p = GetPlayer();
  return p != nullptr ? p->GetField() : nullptr;
}

// Works on a copy and hands the whole block back through the setter, so the player gets each
// change in one call. The block is read anew every time, which lets an edit of one field keep what
// the player holds in the others.
template <class Edit>
void MatchScriptHost::EditRuleBlock(Edit edit) {
  GumoPlayerBase* p = GetPlayer();
  if (p == nullptr) return;
  RuleBlock block = p->GetRuleBlock();
  edit(block);
  p->SetRuleBlock(block);
}

// ----- the end of a lesson

void MatchScriptHost::AbortLesson(const std::string& message) {
  // The first message stands: a later abort cannot replace the original cause with a follow-up
  // error. Play is ended on each call, even when the message is already set.
  if (abort_.empty()) abort_ = message;
  EndPlay();
}

// The report goes to the local player's slot, not to the player selected by player_, so a script
// that has switched players still reports for the right one.
void MatchScriptHost::ReportLessonEnd(bool cleared) {
  GumoPlayerBase* p = PlayerAt(GetLocalPlayerSlot());
  if (p == nullptr) return;
  if (cleared) {
    p->SetLessonCleared();
  } else {
    p->SetLessonFailed();
  }
}

void MatchScriptHost::EndPlay() {
  if (Manager* m = GetManager()) m->EndPlay();
}

// ----- input and language

bool MatchScriptHost::IsMainButtonTriggered(std::uint32_t mask) {
  return gumo::IsButtonTriggered(gumo::GetMainPlayer(), mask);
}

// Asks about the main player's device, independent of player_; without an input platform object
// the answer is false.
bool MatchScriptHost::IsKeyboardInput() {
  const gumo::Input::InputPf* pf = gumo::GetInputPf();
  return pf != nullptr && pf->IsKeyboardPlayer(gumo::GetMainPlayer());
}

std::uint32_t MatchScriptHost::GetLanguage() { return gumo::file::GetLanguage(); }

// ----- sound

void MatchScriptHost::LoadBgm(int slot, std::uint32_t cue) { gumo::LoadBgm(slot, cue, false); }
// The second argument is ignored: starting depends on the slot alone.
void MatchScriptHost::StartBgm(int slot, int) { gumo::StartBgm(slot); }
// The fade value is only a switch here: 1 and 60 ask for the same fade, 0 for none.
void MatchScriptHost::StopBgm(int slot, int fade) { gumo::StopBgm(slot, fade != 0); }
void MatchScriptHost::FadeBgmVolume(int slot, std::uint32_t level, std::uint32_t frames) {
  gumo::FadeBgmVolume(slot, level, frames);
}
void MatchScriptHost::LoadSeBanksForSet(int set) { gumo::LoadSeBanksForSet(set); }
void MatchScriptHost::PlayVoiceLine(int channel, std::int32_t voice) { gumo::PlayVoiceById(channel, voice); }
void MatchScriptHost::StopVoiceChannel(int channel) { gumo::StopVoiceChannel(channel, false); }

// ----- rules and match settings

void MatchScriptHost::SetRuleKind(std::uint32_t kind) {
  // The kind is written in two places: the game setting, which GetSettingRuleKind reads back, and
  // the running manager. The setting changes even when there is no manager yet.
  GameSettingRecord g = *GetGameSetting();
  g.rule = kind;
  SetGameSetting(g);
  if (Manager* m = GetManager()) m->SetRuleKind(kind);
}

std::uint32_t MatchScriptHost::GetSettingRuleKind() { return GetGameSetting()->rule; }

void MatchScriptHost::SetRuleFlag(std::uint32_t flag, bool on) {
  // Only the bits in the given mask change. With flags 0x05, switching 0x02 on gives 0x07, and
  // switching 0x04 off gives 0x01.
  EditRuleBlock([&](RuleBlock& b) { b.flags = on ? (b.flags | flag) : (b.flags & ~flag); });
}

void MatchScriptHost::SetChainRestriction(std::uint8_t value) {
  EditRuleBlock([&](RuleBlock& b) { b.minChain = value; });
}

void MatchScriptHost::SetTargetPoints(std::uint16_t value) {
  EditRuleBlock([&](RuleBlock& b) { b.targetPoints = value; });
}

void MatchScriptHost::SetMarginTime(std::uint16_t value) {
  EditRuleBlock([&](RuleBlock& b) { b.marginTime = value; });
}

void MatchScriptHost::SetGameStartEffect(bool on) {
  // Without a match task the request is dropped, not kept for a later match.
  if (Main::Base* match = Main::GetMatchTask()) match->SetGameStartEffect(on);
}

void MatchScriptHost::ReserveGarbage(std::uint32_t amount, std::uint32_t delayFrames) {
  // The first argument is fixed at 0, so selecting another player does not redirect the reserve.
  if (Manager* m = GetManager()) m->ReserveOjama(0, amount, delayFrames);
}

void MatchScriptHost::SetFeverSwitch(bool on) {
  // The cast limits this to a FeverPlayer; for any other kind of player the call has no effect.
  if (auto* p = dynamic_cast<Player::FeverPlayer*>(GetPlayer())) p->SetFeverGaugeEnabled(on);
}

void MatchScriptHost::SetFeverTimerStopped(bool stopped) {
  auto* p = dynamic_cast<Player::FeverPlayer*>(GetPlayer());
  if (p != nullptr && p->GetFeverGauge() != nullptr) p->GetFeverGauge()->SetPaused(stopped);
}

void MatchScriptHost::DecreaseFeverTime(std::int32_t frames) {
  auto* p = dynamic_cast<Player::FeverPlayer*>(GetPlayer());
  // The sign is checked before the cast, because -1 would turn into 4294967295 frames.
  if (p != nullptr && p->GetFeverGauge() != nullptr && frames > 0)
    p->GetFeverGauge()->DecreaseFeverTime(static_cast<std::uint32_t>(frames));
}

void MatchScriptHost::SetFeverSettingByte(int offset, std::uint8_t value) {
  // Edited in place through the pointer, with no copy to set back as for the game setting. Offsets
  // other than 6 and 7 are ignored.
  FeverModeSetting* s = GetFeverModeSetting();
  if (offset == 6) s->feverGain = value;
  if (offset == 7) s->feverPowerPercent = value;
}

// ----- field

void MatchScriptHost::SetCells(const std::uint32_t* cells78) {
  // The array must hold 78 words, the same size as the empty pattern in BreakField.
  if (Field::GumoFieldBase* f = GetField()) f->LoadPattern(cells78);
}

void MatchScriptHost::DropCells(const std::uint32_t* cells, int width, int height) {
  if (Field::GumoFieldBase* f = GetField()) f->DropPattern(cells, width, height);
}

// The dropped pieces fall and settle in a resolve cycle of the field; it is busy until that ends.
bool MatchScriptHost::IsFallFieldBusy() {
  Field::GumoFieldBase* f = GetField();
  return f != nullptr && f->IsResolveMode();
}

void MatchScriptHost::BreakField() {
  static const std::uint32_t kEmpty[78] = {};
  // Clearing is a load of an all-zero pattern, so it takes the same path as SetCells.
  if (Field::GumoFieldBase* f = GetField()) f->LoadPattern(kEmpty);
}

void MatchScriptHost::SetFallSpeed(float cellsPerFrame) {
  if (Field::GumoFieldBase* f = GetField()) f->SetFallStep(cellsPerFrame);
}

// Tutorial turns: the field holds each new turn until the script lets it begin.
void MatchScriptHost::SetTutorialTurns(bool on) {
  if (Field::GumoFieldBase* f = GetField()) f->SetTurnHold(on);
}

bool MatchScriptHost::TryNextTurn() {
  Field::GumoFieldBase* f = GetField();
  // True also when there is no field, so a script waiting for the turn to be released is not held
  // up for good.
  return f == nullptr || f->ReleaseHeldTurn();
}

bool MatchScriptHost::IsTurnEnded() {
  Field::GumoFieldBase* f = GetField();
  // Like TryNextTurn, a missing field counts as done and not as still running.
  return f == nullptr || f->IsWaitingTurn();
}

void MatchScriptHost::DisableChainSeed() {
  // Sets the field's flag in one direction only, and leaves alone the player's chain seed that
  // StartChainSeed uses.
  if (Field::GumoFieldBase* f = GetField()) f->SetNoAllClearSeed(true);
}

// The font type picks what the chain counter shows: 0 the chain, 1 colours, 2 erased pieces.
void MatchScriptHost::SetChainFontType(std::int32_t type) {
  if (Field::GumoFieldBase* f = GetField()) f->SetChainCountMode(static_cast<std::uint32_t>(type));
}

// ----- pieces, input and chain patterns

void MatchScriptHost::SetColorCount(std::uint32_t count) {
  GumoPlayerBase* p = GetPlayer();
  // The count is narrowed to 8 bits, so it has to stay within 255; 256 would arrive as 0.
  if (p != nullptr && p->GetNext() != nullptr) p->GetNext()->SetColourCount(static_cast<u8>(count));
}

void MatchScriptHost::SetColorList(int count, const std::uint32_t* colours) {
  GumoPlayerBase* p = GetPlayer();
  if (p != nullptr && p->GetNext() != nullptr) p->GetNext()->SetColourList(count, colours);
}

void MatchScriptHost::SetPatternList(int count, const std::uint32_t* words) {
  GumoPlayerBase* p = GetPlayer();
  if (p != nullptr && p->GetNext() != nullptr) p->GetNext()->SetShapeList(count, words);
}

std::uint32_t MatchScriptHost::GetPatternCount() {
  GumoPlayerBase* p = GetPlayer();
  // 0 stands both for an empty list and for no piece queue.
  return p != nullptr && p->GetNext() != nullptr ? static_cast<std::uint32_t>(p->GetNext()->GetShapeListCount()) : 0;
}

// The queue restarts at a colour index and a shape index.
void MatchScriptHost::RestoreNext(std::uint16_t index, std::uint8_t flag) {
  GumoPlayerBase* p = GetPlayer();
  if (p != nullptr && p->GetNext() != nullptr) p->GetNext()->Seek(index, flag);
}

void MatchScriptHost::InjectButtons(std::uint32_t mask) {
  GumoPlayerBase* p = GetPlayer();
  // Added to the player's pending operations instead of the input device. Only the low 16 bits of
  // the mask get through.
  if (p != nullptr && p->GetOperate() != nullptr) p->GetOperate()->AddPendingOperations(static_cast<u16>(mask));
}

bool MatchScriptHost::IsPairFalling() {
  GumoPlayerBase* p = GetPlayer();
  return p != nullptr && p->HasPairInPlay();
}

void MatchScriptHost::ReadyQuickTurn() {
  GumoPlayerBase* p = GetPlayer();
  if (p != nullptr && p->GetOperate() != nullptr) p->GetOperate()->ArmQuickTurn();
}

void MatchScriptHost::SetOwnButtonsEnabled(bool on) {
  if (GumoPlayerBase* p = GetPlayer()) p->SetInputEnabled(on);
}

void MatchScriptHost::SetPairPause(bool on) {
  if (GumoPlayerBase* p = GetPlayer()) p->SetPairPause(on);
}

// The pattern word is the colour the pattern's key cell takes at its next drop.
void MatchScriptHost::SetChainSeedWord(std::uint32_t word) {
  GumoPlayerBase* p = GetPlayer();
  if (p != nullptr && p->GetChainSeed() != nullptr) p->GetChainSeed()->SetColourBase(word);
}

void MatchScriptHost::StartChainSeed(std::uint8_t pattern) {
  GumoPlayerBase* p = GetPlayer();
  if (p != nullptr && p->GetChainSeed() != nullptr) p->GetChainSeed()->SelectPattern(pattern, -1);
}

// ----- values

std::uint32_t MatchScriptHost::GetLastChain() {
  // Reads the last finished chain, whereas GetCurrentChain reads the counter as it stands now. In
  // both, 0 may also mean that there is no field.
  Field::GumoFieldBase* f = GetField();
  return f != nullptr ? f->GetLastFinishedChain() : 0;
}

std::uint32_t MatchScriptHost::GetCurrentChain() {
  Field::GumoFieldBase* f = GetField();
  return f != nullptr ? f->GetChainCount() : 0;
}

std::uint32_t MatchScriptHost::CountColor(std::uint32_t cellCode) {
  Field::GumoFieldBase* f = GetField();
  return f != nullptr ? f->CountKind(cellCode) : 0;
}

namespace {
// Keeps the null check for the player in one place; the score readers below then test only the
// score and answer 0 without one.
Score::Base* GetScoreOf(GumoPlayerBase* p) { return p != nullptr ? p->GetScore() : nullptr; }
}  // namespace

std::uint32_t MatchScriptHost::GetEraseCount() {
  Score::Base* s = GetScoreOf(GetPlayer());
  return s != nullptr ? s->GetErased() : 0;
}

std::uint32_t MatchScriptHost::GetErasedColorMask() {
  Score::Base* s = GetScoreOf(GetPlayer());
  return s != nullptr ? s->GetColourMask() : 0;
}

std::uint32_t MatchScriptHost::GetColorEraseTotal(int colourIndex) {
  Score::Base* s = GetScoreOf(GetPlayer());
  return s != nullptr ? s->GetColourErased(static_cast<std::uint32_t>(colourIndex)) : 0;
}

std::uint32_t MatchScriptHost::GetScore() {
  Score::Base* s = GetScoreOf(GetPlayer());
  return s != nullptr ? s->GetScore() : 0;
}

// The points of the last scoring step.
std::uint32_t MatchScriptHost::GetScoreOne() {
  Score::Base* s = GetScoreOf(GetPlayer());
  return s != nullptr ? s->GetLastStepScore() : 0;
}

std::uint32_t MatchScriptHost::GetGarbageRemaining() {
  GumoPlayerBase* p = GetPlayer();
  // Takes the total of the gauge the player is currently using, not a sum over its gauges.
  OjamaGauge::GumoOjamaGaugeBase* g = p != nullptr ? p->GetOjamaGaugeAt(p->GetCurrentGauge()) : nullptr;
  return g != nullptr ? g->GetTotal() : 0;
}

std::uint32_t MatchScriptHost::GetUsedPairCount() {
  GumoPlayerBase* p = GetPlayer();
  // Pairs are counted as they lock, so one still falling is not included.
  return p != nullptr && p->GetOperate() != nullptr ? p->GetOperate()->GetLockCount() : 0;
}

bool MatchScriptHost::IsPlayerOut(int player) {
  Manager* m = GetManager();
  // Takes the player number from the caller, not from player_, and needs only the IMatchPlayer
  // interface, so no cast is made. An empty slot counts as not out.
  IMatchPlayer* p = m != nullptr ? m->GetPlayer(player) : nullptr;
  return p != nullptr && p->IsOut();
}

}  // namespace Gumo::Lesson
