// A save of the endless mode or a challenge that failed is told to the player in the match's
// message dialog (the replay popup table, Replay::ISaveDialog), with one answer to close it.
//
// Rules: the dialog is used only while it is free (closed); a notice that cannot be shown (no
// dialog, or it holds another message) is only logged by the caller. Main thread only.
#pragma once
#include <cstdint>

namespace Gumo::Toko {

constexpr std::uint16_t kNoticeEndlessRecordNotSaved = 25;
constexpr std::uint16_t kNoticeRankingNotSaved = 26;

// Opens the notice; false when no free dialog could show it.
bool OpenSaveFailureNotice(std::uint16_t message);
// True while a notice opened here is still up (the player has not closed it).
bool IsSaveFailureNoticeOpen();

}  // namespace Gumo::Toko
