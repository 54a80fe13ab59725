// Message box: a task that shows one message (from a ".mtx" table or a caller's string) at a
// position, measures and aligns it, and reveals it character by character (the typewriter),
// acting on the message control codes as it goes. Each revealed character goes into its
// TextWriter, which draws it.
//
// Contract for users (menus, match overlays, cast text boxes):
// - Positions are pixels of the 1920x1080 target, y down. Colours are
//   (red << 24) | (green << 16) | (blue << 8) | alpha.
// - The box keeps its own copy of the current text: SetText copies the caller's string (which
//   need not outlive the call) and SetMessage copies the table's message. OverwriteAtChar and
//   OverwriteAtIndex change that copy only, so a table shared by several boxes is never changed.
// - Reveal speed s = frames per character (x the speed factor): s >= 1 shows one character every s
//   frames, s < 1 about 1/s per frame, 0 the whole message in one update. Codes (".mtx" table
//   codes, src/system/text/mtx.h): 0xF8FD line break; 0xF800 n palette colour n (an index of 16 or
//   more is ignored); 0xF801 default colour; 0xF812 new page (clears what is shown); 0xF813 stop
//   for good; 0xF880 n speed n (unless the speed is locked); 0xF881 n pause n x factor frames;
//   0xF882/0xF883 n and 0xF8FE nothing; 0xF8FF or 0 end (speed back to the default, lock off).
//   Any other 0xF8xx unit, and a raw line feed, stop the reveal at that point.
// - With a wrap width, a character that would pass it starts a new line first.
// - Per-line alignment 0: lines start at the base x; 1: each line centred on the base x;
//   2: each line continues from where the previous one ended.
// - Capacity: the box shows at most its text capacity of characters (256 by default); the rest
//   of a longer message is cut (not drawn, no overflow).
// - The update does nothing while it is stopped (SetUpdateStopped); owners that drive the box
//   themselves call UpdateReveal.
// - Main thread only.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "src/system/core/task.h"

namespace gumo {

namespace message {
class ResText;
}
class ResFontBase;
class TextWriter;

class MessageManager : public TaskBase {
 public:
  static constexpr uint32_t kDefaultCapacity = 256;

  // A box on the task layer with a writer for `capacity` characters (0: 256) and its own table.
  MessageManager(TaskBase* owner, uint16_t taskLayer, uint32_t capacity = 0);
  ~MessageManager() override;

  // The reveal step, unless the update is stopped.
  void Update() override;
  // One reveal step now.
  void UpdateReveal();

  // Fonts: set the writer's font (a null path: the shared run-time font), keep the id and give
  // the writer the box's draw layer.
  void SetFont(ResFontBase* font, uint16_t id);
  void SetFontByName(const char* path, uint16_t id);
  uint16_t GetFontId() const { return fontId_; }

  // Tables: another table (not owned) or a file loaded into the current one.
  void SetMessageTable(message::ResText* table);
  void LoadMessageTable(const char* path, int mode);
  message::ResText* GetMessageTable() const { return table_; }

  // Current text. SetMessage resets the line index; SetText does not.
  void SetMessage(uint32_t group, uint32_t index);
  void SetMessageAt(uint32_t group, uint32_t index, uint8_t screen, float x, float y, uint32_t color);
  void SetText(const char16_t* text);
  void SetTextAt(const char16_t* text, uint8_t screen, float x, float y, uint32_t color);
  // No current text; the writer cleared.
  void Clear();
  bool HasText() const { return hasText_; }
  // The text still to reveal (null when there is none).
  const char16_t* CurrentText() const { return hasText_ ? text_.c_str() + pos_ : nullptr; }
  // The whole text last set, revealed or not (empty after Clear).
  const std::u16string& WholeText() const { return text_; }

  void SetPosition(float x, float y);
  void SetScreen(uint8_t screen) { screen_ = screen; }
  void SetDrawLayer(uint8_t layer);
  uint8_t GetDrawLayer() const { return drawLayer_; }
  // Colour and default colour.
  void SetColor(uint32_t color);
  // The 16 colours the 0xF800 code picks from (the table must outlive the box); null restores
  // the default palette.
  void SetPalette(const uint32_t* palette);
  const uint32_t* GetPalette() const { return palette_; }
  void SetRotation(uint16_t angle);
  void SetScale(float x, float y);
  void SetScaleXY(float x, float y) { SetScale(x, y); }
  void SetShadowColor(uint32_t color);
  void ClearShadow() { SetShadowColor(0); }
  void SetVisible(bool visible);
  bool IsVisible() const { return visible_; }
  void SetWrapWidth(float width) { wrapWidth_ = width; }
  void SetLineAlign(uint32_t mode) { lineAlign_ = mode; }
  void SetUpdateStopped(bool stopped) { updateStopped_ = stopped; }
  void SetLineGap(float gap) { lineGap_ = gap; }
  float GetLineGap() const { return lineGap_; }
  // Draws the writer's buffer now.
  void DrawNow();

  // Reveal settings the owners write.
  void SetSpeed(float s) { speed_ = s; }
  void SetDefaultSpeed(float s) { defaultSpeed_ = s; }
  void SetSpeedFactor(float f) { speedFactor_ = f; }
  void SetSpeedLock(bool lock) { speedLock_ = lock; }
  // The rest of the message at once: speed 0, locked against the message's own speed codes until
  // it ends, its pauses skipped (a stop still waits).
  void Hurry() {
    speed_ = 0;
    speedLock_ = true;
    if (progress_ > 0) progress_ = 0;
    UpdateReveal();
  }
  // Sound played with the first character revealed in an update (-1: none).
  void SetCharacterSound(int32_t sound) { charSound_ = sound; }
  float GetSpeed() const { return speed_; }
  float GetProgress() const { return progress_; }

  // Measuring (pixels; only positive advances count; table codes and their operands skipped).
  float GetTextWidth(const char16_t* text) const;
  float GetLineWidth(const char16_t* text, bool skipFirst) const;
  float GetTextHeight(const char16_t* text) const;
  // Line height + line gap.
  float GetLineStep() const;
  float GetMessageWidth(uint32_t group, uint32_t index) const;

  // Placement. AlignX/AlignY modes: 0 at, 1 centred on, 2 ending at the coordinate.
  void AlignX(float x, uint32_t mode);
  void AlignY(float y, uint32_t mode);
  void CenterText(bool horizontal, bool vertical);

  // Placeholders in the current text (see the contract above).
  int32_t FindText(const char16_t* pattern, int32_t length) const;
  bool OverwriteAtChar(char16_t marker, const char16_t* text);
  bool OverwriteAtIndex(int32_t index, const char16_t* text);

  float PenX() const { return penX_; }
  float PenY() const { return penY_; }
  float BaseX() const { return baseX_; }
  float BaseY() const { return baseY_; }
  uint32_t GetColor() const { return color_; }
  uint8_t LineIndex() const { return lineIndex_; }
  TextWriter* Writer() const { return writer_; }

 private:
  // Measures [p, end) up to the end code; see the measuring functions.
  float Width(const char16_t* p, const char16_t* end) const;
  float LineWidth(const char16_t* p, const char16_t* end, bool skipFirst) const;
  float Height(const char16_t* p, const char16_t* end) const;
  const char16_t* TextEnd() const { return text_.c_str() + text_.size(); }
  // Acts on the control unit at the current position; false when it is not a code of the table.
  bool HandleCode(char16_t unit);
  void NewLine();
  bool Overwrite(size_t start, const char16_t* text);

  uint8_t screen_ = 0;
  uint16_t fontId_ = 0;
  uint32_t color_ = 0xFFFFFFFFu, defaultColor_ = 0xFFFFFFFFu;
  int32_t charSound_ = -1;
  float progress_ = 0;
  float speed_ = 0, defaultSpeed_ = 0;
  float speedFactor_ = 1;
  float baseX_ = 0, baseY_ = 0, penX_ = 0, penY_ = 0;
  std::unique_ptr<message::ResText> ownTable_;
  message::ResText* table_ = nullptr;
  const uint32_t* palette_;
  uint8_t drawLayer_ = 20;
  float lineGap_ = 3;
  std::u16string text_;  // the current text, ended by its end code
  size_t pos_ = 0;
  bool hasText_ = false;
  TextWriter* writer_ = nullptr;  // a work item of this task
  uint32_t capacity_ = kDefaultCapacity;
  bool visible_ = true;
  bool speedLock_ = false;
  bool updateStopped_ = false;
  float wrapWidth_ = 0;
  uint8_t lineIndex_ = 0;
  uint32_t lineAlign_ = 0;
};

}  // namespace gumo
