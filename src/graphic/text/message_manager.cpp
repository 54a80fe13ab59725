/*
 * Reveals a message step by step through a TextWriter, and measures and places it. SetMessage or
 * SetText copies the units into text_ and rewinds; each Update then passes characters to the
 * writer at the pen and control units to HandleCode until progress_ leaves the range 0 to 1. The
 * base position is where lines start and the pen is where the next character goes. Set the text
 * before aligning it, since alignment measures it, and fill placeholders before the reveal reaches
 * them, since overwriting begins no earlier than pos_.
 */
#include "src/graphic/text/message_manager.h"

#include <algorithm>

#include "src/graphic/text/text_writer.h"
#include "src/system/sound/audio_manager.h"
#include "src/system/text/mtx.h"

namespace gumo {

namespace {

using message::IsControlUnit;
using message::kCodeEnd;
using message::kCodeLineBreak;

// Units a measuring walk steps over at a unit: a table code with its operand, else one.
size_t StepOver(const char16_t* p, const char16_t* end) {
  // A code whose operand is cut off counts as one unit, so the walk lands on `end` and not beyond
  // it.
  if (message::ControlCodeOperands(*p) == 1 && p + 1 < end) return 2;
  return 1;
}

bool IsEnd(char16_t u) { return u == 0 || u == kCodeEnd; }

}  // namespace

MessageManager::MessageManager(TaskBase* owner, uint16_t taskLayer, uint32_t capacity)
    : TaskBase(taskLayer, owner),
      ownTable_(std::make_unique<message::ResText>()),
      table_(ownTable_.get()),
      palette_(message::kDefaultPalette) {
  capacity_ = capacity ? capacity : kDefaultCapacity;
  writer_ = new TextWriter(this, capacity_);
  writer_->SetLayer(drawLayer_);
}

MessageManager::~MessageManager() = default;

void MessageManager::Update() {
  if (!updateStopped_) UpdateReveal();
}

void MessageManager::UpdateReveal() {
  if (!hasText_) return;
  // progress_ is the wait in updates. If a character adds 3, one appears every third Update; if it
  // adds 0.5, two appear in each; if it adds 0, the rest of the message appears at once. A
  // negative value holds the reveal until something else changes it.
  if (progress_ >= 1) progress_ -= 1;
  if (progress_ < 0 || progress_ >= 1) return;
  bool sounded = false;
  for (;;) {
    const char16_t u = pos_ < text_.size() ? text_[pos_] : 0;
    if (IsControlUnit(u) || u == 0 || u == u'\n') {
      if (!HandleCode(u)) return;  // the reveal cannot pass this unit
      // At speed 0 a pause or a left-over fraction is dropped, so nothing delays the rest. A
      // negative value, set by the stop code, is kept.
      if (speed_ <= 0 && progress_ > 0) progress_ = 0;
    } else {
      // A character that ends exactly at the wrap width stays: with width 100 and the pen 90 past
      // the base, an advance of 10 fits and 11 wraps.
      if (wrapWidth_ > 0 && writer_->GetAdvance(u) + penX_ - baseX_ > wrapWidth_) NewLine();
      const char16_t one[2] = {u, 0};
      if (writer_->CharacterCount() < capacity_ &&
          writer_->UnitsUsed() + TextWriter::kUnitsPerCharacter <= writer_->UnitsCapacity()) {
        writer_->SetScreen(screen_);
        writer_->SetColor(color_);
        writer_->SetVisible(visible_);
        writer_->SetPen(penX_, penY_);
        penX_ += writer_->WriteText(one);
      } else {
        penX_ += writer_->GetAdvance(u);  // beyond the capacity: cut, not drawn
      }
      ++pos_;
      progress_ += speed_ * speedFactor_;
      // At most one sound is played per call, however many characters it reveals.
      if (charSound_ >= 0 && !sounded) {
        PlaySe(charSound_);
        sounded = true;
      }
    }
    // At speed 0 progress_ does not reach 1 by itself, so the cleared hasText_ is what ends the
    // loop.
    if (progress_ < 0 || progress_ >= 1 || !hasText_) break;
  }
}

bool MessageManager::HandleCode(char16_t unit) {
  // The operand of a code; a code cut off at the end of the text ends the message.
  auto operand = [&](uint16_t* out) {
    if (pos_ + 1 >= text_.size()) return false;
    *out = text_[pos_ + 1];
    pos_ += 2;
    return true;
  };
  // The speed and its lock go back to normal for the next text. The writer is not cleared, so the
  // finished message stays in it.
  auto end = [&] {
    speed_ = defaultSpeed_;
    speedLock_ = false;
    hasText_ = false;
  };
  uint16_t v = 0;
  switch (unit) {
    case 0:
    case kCodeEnd:
      end();
      return true;
    case message::kCodeNothing:
      ++pos_;
      return true;
    case kCodeLineBreak:
      NewLine();
      ++pos_;
      return true;
    case message::kCodeNewPage:
      ++pos_;
      penX_ = baseX_;
      penY_ = baseY_;
      writer_->Clear();
      // A page that was hurried does not hurry the next one. The current colour carries over.
      speed_ = defaultSpeed_;
      speedLock_ = false;
      return true;
    case message::kCodeColor:
      if (!operand(&v)) break;
      if (v < 16) color_ = palette_[v];  // larger indexes have no colour: ignored
      return true;
    case message::kCodeDefaultColor:
      ++pos_;
      color_ = defaultColor_;
      return true;
    case message::kCodeStop:
      ++pos_;
      // pos_ is already past the code, so raising progress_ to 0 resumes with the next unit.
      progress_ = -1;
      return true;
    case message::kCodePause:
      if (!operand(&v)) break;
      // A message hurried to its end (speed locked at 0) does not wait at its pauses.
      progress_ = speedLock_ && speed_ <= 0 ? 0.0f : float(v) * speedFactor_;
      return true;
    case message::kCodeSpeed:
      if (!operand(&v)) break;
      // The operand is consumed even while the lock makes the code ineffective.
      if (!speedLock_) speed_ = float(v);
      return true;
    case message::kCodeSkip1:
    case message::kCodeSkip2:
      if (!operand(&v)) break;
      return true;
    default:
      // pos_ has not moved, so later updates stop at this unit again and hasText_ stays set.
      return false;
  }
  // Reached only when a code lacks its operand.
  end();
  return true;
}

void MessageManager::NewLine() {
  ++lineIndex_;
  const char16_t* p = text_.c_str() + std::min(pos_, text_.size());
  // At a line break the first unit is the break itself; at a wrap it is the character that did
  // not fit, which belongs to the new line and is measured with it.
  const bool atBreak = pos_ < text_.size() && text_[pos_] == kCodeLineBreak;
  switch (lineAlign_) {
    case 1:
      penX_ = baseX_ - LineWidth(p, TextEnd(), atBreak) / 2;
      break;
    case 2:
      baseX_ = penX_ - Width(p, TextEnd());
      penX_ = baseX_;
      break;
    default:
      penX_ = baseX_;
      break;
  }
  penY_ += writer_->GetLineHeightAlt() + lineGap_;
}

void MessageManager::SetFont(ResFontBase* font, uint16_t id) {
  writer_->SetFont(font);
  fontId_ = id;
  writer_->SetLayer(drawLayer_);
}

void MessageManager::SetFontByName(const char* path, uint16_t id) {
  writer_->SetFontByName(path, 0);
  fontId_ = id;
  writer_->SetLayer(drawLayer_);
}

void MessageManager::SetMessageTable(message::ResText* table) {
  // The given table is only borrowed and must outlive its use here. Null goes back to the
  // manager's own table, so table_ is not left null.
  table_ = table ? table : ownTable_.get();
}

void MessageManager::LoadMessageTable(const char* path, int mode) { table_->LoadFile(path, mode); }

void MessageManager::SetMessage(uint32_t group, uint32_t index) {
  lineIndex_ = 0;
  const char16_t* m = table_->GetMessage(group, index);
  hasText_ = m != nullptr;
  text_.clear();
  pos_ = 0;
  progress_ = 0;
  if (!m) return;
  // The message up to and including its end code, operands taken whole, never past the image.
  const size_t limit = table_->UnitsToEnd(m);
  for (size_t i = 0; i < limit;) {
    const char16_t u = m[i];
    text_.push_back(u);
    ++i;
    if (IsEnd(u)) break;
    // Taking the operand together with its code keeps an operand equal to 0 or to the end code
    // from being read as the end of the message.
    if (message::ControlCodeOperands(u) == 1 && i < limit) text_.push_back(m[i++]);
  }
}

void MessageManager::SetMessageAt(uint32_t group, uint32_t index, uint8_t screen, float x, float y,
                                  uint32_t color) {
  SetMessage(group, index);
  screen_ = screen;
  SetPosition(x, y);
  SetColor(color);
}

void MessageManager::SetText(const char16_t* text) {
  text_.clear();
  pos_ = 0;
  progress_ = 0;
  hasText_ = text != nullptr;
  // The copy stops at the first zero unit, so a code with operand 0 cannot be passed this way; it
  // would end the message.
  if (text) text_ = text;
}

void MessageManager::SetTextAt(const char16_t* text, uint8_t screen, float x, float y, uint32_t color) {
  SetText(text);
  screen_ = screen;
  SetPosition(x, y);
  SetColor(color);
}

void MessageManager::Clear() {
  hasText_ = false;
  text_.clear();
  pos_ = 0;
  writer_->Clear();
}

void MessageManager::SetPosition(float x, float y) {
  // Base and pen move together, so a call in mid-reveal sends the next character to the new start.
  baseX_ = penX_ = x;
  baseY_ = penY_ = y;
}

void MessageManager::SetDrawLayer(uint8_t layer) {
  drawLayer_ = layer;
  writer_->SetLayer(layer);
}

// The colour also becomes the one that the default-colour code returns to.
void MessageManager::SetColor(uint32_t color) { color_ = defaultColor_ = color; }

void MessageManager::SetPalette(const uint32_t* palette) {
  // Only the pointer is kept: the array needs 16 entries and must live as long as it is set.
  palette_ = palette != nullptr ? palette : message::kDefaultPalette;
}

void MessageManager::SetRotation(uint16_t angle) { writer_->SetRotation(angle); }
void MessageManager::SetScale(float x, float y) { writer_->SetScale(x, y); }
void MessageManager::SetShadowColor(uint32_t color) { writer_->SetShadowColor(color); }

void MessageManager::SetVisible(bool visible) {
  writer_->SetVisible(visible);
  visible_ = visible;
}

void MessageManager::DrawNow() { writer_->Draw(); }

// ---- Measuring.

float MessageManager::Width(const char16_t* p, const char16_t* end) const {
  if (!p) return 0;
  // Wraps are not simulated, only capped: with wrap width 100, a line of 250 measures 100.
  float widest = 0, line = 0;
  while (p < end && !IsEnd(*p)) {
    const char16_t u = *p;
    if (u == kCodeLineBreak) {
      widest = std::max(widest, line);
      line = 0;
    } else if (!IsControlUnit(u) && u != u'\n') {
      const float a = writer_->GetAdvance(u);
      if (a > 0) line += a;
    }
    p += StepOver(p, end);
  }
  widest = std::max(widest, line);
  return wrapWidth_ > 0 ? std::min(widest, wrapWidth_) : widest;
}

float MessageManager::LineWidth(const char16_t* p, const char16_t* end, bool skipFirst) const {
  if (!p) return 0;
  // Without this step a walk that starts on a line break would stop at once and measure 0.
  if (skipFirst && p < end && !IsEnd(*p)) p += StepOver(p, end);
  float w = 0;
  while (p < end && !IsEnd(*p) && *p != kCodeLineBreak) {
    if (!IsControlUnit(*p) && *p != u'\n') {
      const float a = writer_->GetAdvance(*p);
      if (a > 0) w += a;
    }
    p += StepOver(p, end);
  }
  return wrapWidth_ > 0 ? std::min(w, wrapWidth_) : w;
}

float MessageManager::Height(const char16_t* p, const char16_t* end) const {
  if (!p) return 0;
  int lines = 0;
  bool pending = false;
  float line = 0;
  for (;;) {
    const char16_t u = p < end ? *p : 0;
    // A new line is counted one unit after the break or wrap that opens it, so a break at the very
    // end still adds a line. Breaks before the first character add none.
    if (pending) {
      ++lines;
      pending = false;
    }
    if (IsEnd(u)) break;
    if (u == kCodeLineBreak) {
      if (lines > 0) pending = true;
      line = 0;
    } else if (!IsControlUnit(u) && u != u'\n') {
      if (lines == 0) lines = 1;
      const float a = std::max(0.0f, writer_->GetAdvance(u));
      if (wrapWidth_ > 0 && line + a > wrapWidth_) {
        pending = true;
        line = 0;
      } else {
        line += a;
      }
    }
    p += StepOver(p, end);
  }
  return float(lines) * (writer_->GetLineHeight() + lineGap_);
}

namespace {
const char16_t* StringEnd(const char16_t* t) {
  if (!t) return nullptr;
  while (*t) ++t;
  return t;
}
}  // namespace

float MessageManager::GetTextWidth(const char16_t* text) const { return Width(text, StringEnd(text)); }

float MessageManager::GetLineWidth(const char16_t* text, bool skipFirst) const {
  return LineWidth(text, StringEnd(text), skipFirst);
}

float MessageManager::GetTextHeight(const char16_t* text) const { return Height(text, StringEnd(text)); }

float MessageManager::GetLineStep() const { return writer_->GetLineHeightAlt() + lineGap_; }

float MessageManager::GetMessageWidth(uint32_t group, uint32_t index) const {
  const char16_t* m = table_->GetMessage(group, index);
  return m ? Width(m, m + table_->UnitsToEnd(m)) : 0.0f;
}

// ---- Placement.

void MessageManager::AlignX(float x, uint32_t mode) {
  const char16_t* cur = CurrentText();
  switch (mode) {
    case 0:
      penX_ = baseX_ = x;
      break;
    case 1:
      // With x 320 and a text 200 wide, lineAlign_ 0 starts all lines at 220. With lineAlign_ 1,
      // baseX_ stays at 320 as the centre that NewLine measures from.
      if (lineAlign_ != 0) {
        baseX_ = x;
        penX_ = x - LineWidth(cur, TextEnd(), lineIndex_ != 0) / 2;
      } else {
        penX_ = baseX_ = x - Width(cur, TextEnd()) / 2;
      }
      break;
    case 2:
      penX_ = baseX_ = x - Width(cur, TextEnd());
      break;
    default:
      break;
  }
}

void MessageManager::AlignY(float y, uint32_t mode) {
  const char16_t* cur = CurrentText();
  switch (mode) {
    case 0: penY_ = baseY_ = y; break;
    // For y 100 and height 60, mode 1 puts the top at 70 and mode 2 at 40. The pen returns to the
    // top line as well.
    case 1: penY_ = baseY_ = y - Height(cur, TextEnd()) / 2; break;
    case 2: penY_ = baseY_ = y - Height(cur, TextEnd()); break;
    default: break;
  }
}

void MessageManager::CenterText(bool horizontal, bool vertical) {
  const char16_t* cur = CurrentText();
  if (horizontal) {
    // The block is shifted from where it stands, so a second call shifts it again. The other
    // branch works from the unchanged baseX_ and can be repeated.
    if (lineAlign_ == 0) {
      const float w = Width(cur, TextEnd()) / 2;
      baseX_ -= w;
      penX_ -= w;
    } else {
      penX_ = baseX_ - LineWidth(cur, TextEnd(), lineIndex_ != 0) / 2;
    }
  }
  if (vertical) {
    const float h = Height(cur, TextEnd()) / 2;
    baseY_ -= h;
    penY_ -= h;
  }
}

// ---- Placeholders.

int32_t MessageManager::FindText(const char16_t* pattern, int32_t length) const {
  if (!hasText_ || !pattern) return -1;
  const char16_t* cur = CurrentText();
  const char16_t* end = TextEnd();
  for (const char16_t* p = cur; p < end && !IsEnd(*p); ++p) {
    if (*p != pattern[0]) continue;
    bool match = true;
    for (int32_t k = 1; k < length && match; ++k) {
      if (p + k >= end || IsEnd(p[k])) break;
      match = p[k] == pattern[k];
    }
    if (match) return static_cast<int32_t>(p - cur);
  }
  return -1;
}

bool MessageManager::Overwrite(size_t start, const char16_t* text) {
  if (!text) return true;
  size_t i = start;
  // The length of the message does not change: a longer text is cut at its end, a shorter one
  // leaves the remaining units. Control units are stepped over, so "1234" written over "##", a
  // code and "##" gives "12", the code and "34".
  for (const char16_t* t = text; *t && i < text_.size() && !IsEnd(text_[i]);) {
    const char16_t u = text_[i];
    if (IsControlUnit(u)) {
      i += (message::ControlCodeOperands(u) == 1) ? 2 : 1;
      continue;
    }
    text_[i++] = *t++;
  }
  return true;
}

bool MessageManager::OverwriteAtChar(char16_t marker, const char16_t* text) {
  if (!hasText_) return false;
  for (size_t i = pos_; i < text_.size() && !IsEnd(text_[i]);) {
    if (text_[i] == marker) return Overwrite(i, text);
    // Operands are stepped over, so one that happens to equal the marker is not taken for it.
    i += (IsControlUnit(text_[i]) && message::ControlCodeOperands(text_[i]) == 1) ? 2 : 1;
  }
  return false;
}

bool MessageManager::OverwriteAtIndex(int32_t index, const char16_t* text) {
  if (!hasText_ || index < 0) return false;
  // The index counts from the reveal position, so it is good only until an Update moves pos_.
  const size_t i = pos_ + size_t(index);
  if (i >= text_.size() || IsEnd(text_[i])) return false;  // past the message: nothing written
  return Overwrite(i, text);
}

}  // namespace gumo
