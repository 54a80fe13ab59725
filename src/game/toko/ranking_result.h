// The ranking result after a challenge: files the result in its record list, shows the ranks
// around the new entry (ranking_list.h), lets the user enter a three-letter name, writes the
// additional save block and tells the challenge display that it has finished.
//
// Scene "challenge_ranking" of "challenge/challenge.narc" (projects 4/5, texture
// "dummy_chr_ranking" replaced by the player's character picture): the title (layer "index",
// cast "logo2": cell 0 the score challenge, 1 the time challenge, 2 the official one) and the rule
// line (layer "rule": "time_num" the time limit's cell, "score_num" the score target's cell, "lv"
// the handicap level's cell 0-4, hidden for the official challenge; motions "time" or "score"
// bring it in, poses "pos_jp" ... "pos_sc" by the text language; "in", "out").
// States: 0 built, waiting for Start; 1 fade (16 frames out and in); 2 the list comes in (and the
// new entry); 3 name entry (up/down step the letter, left/right move, decide moves on and on the
// end mark stores; the layer "name_hint" names those keys for the device in use); 4 store (name written, the cursor goes out, block written, 120 frames, out; a
// failed write is told in the match's message dialog first, save_notice.h); 5 finished.
// A result that reaches no rank takes entry 300 and still gets its name.
#pragma once
#include <cstdint>
#include <memory>

#include "src/system/core/task.h"

namespace gumo {
class ResTex;
class ResTideWalkProject;
class TideWalkScenePlayer;
}  // namespace gumo

namespace Gumo::Toko {

class ChallengeRankingList;

class ChallengeRankingResultTask : public gumo::TaskBase {
 public:
  explicit ChallengeRankingResultTask(gumo::TaskBase* parent);
  ~ChallengeRankingResultTask() override;
  void Start();
  void Update() override;
  std::uint32_t GetState() const { return state_; }
  int GetRank() const { return rank_; }
  int GetSlot() const { return slot_; }
  ChallengeRankingList* GetList() const { return list_.get(); }
  gumo::TideWalkScenePlayer* GetScenePlayer() const { return scene_.get(); }

  // Files the play's result in its list; the rank index 0-300.
  int InsertRecord();
  // The entered letters into the filed entry (kinds 1 and 2 also remember them).
  void WriteRecordName();

 private:
  void NameEntry();
  void ShowNameHint(bool shown);

  std::unique_ptr<gumo::ResTideWalkProject> project_;
  std::unique_ptr<gumo::ResTex> picture_;  // the player's character (the scene shows it, not owned)
  std::unique_ptr<gumo::TideWalkScenePlayer> scene_;
  std::unique_ptr<ChallengeRankingList> list_;
  std::int32_t kind_;
  std::uint32_t state_ = 0, step_ = 0;
  int rank_ = 300;
  int slot_ = 0;
  int frames_ = 0;
  int index_ = 0;
  std::uint8_t group_ = 0;
  bool running_ = false;
};

}  // namespace Gumo::Toko
