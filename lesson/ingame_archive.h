// The members of the lesson's in-game archive, "lesson/lesson_ingame.narc" (written by the asset
// generator's "lesson_ui" step, tools/assetgen/gen_lesson_ui.cpp, in Japanese under this name and
// in English as "lesson/lesson_ingame_en.narc"):
// - member 0: the player panel, the picture behind the lesson player's field (400 x 720, as the
//   characters' field backgrounds), which the lesson match puts in the player's field-background
//   place (lesson/lesson_match.h);
// - members 1 and 2: the UI project of the lesson screens and its texture pack (the lesson
//   controller's scenes "lesson", "lesson_try" and "lesson_arrow", lesson/academy.h).
#pragma once

namespace Gumo::Lesson {

inline constexpr const char* kIngameArchive = "lesson/lesson_ingame.narc";
inline constexpr int kIngamePanelMember = 0;
inline constexpr int kIngameProjectMember = 1;
inline constexpr int kIngamePackMember = 2;

}  // namespace Gumo::Lesson
