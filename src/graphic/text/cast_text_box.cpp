/*
 * Collects the placement, style and text of a message box and hands them to a MessageManager task.
 * Most setters only record state, which takes effect at the next Apply; font and table loading,
 * line gap and visibility go to the manager at once. The manager is looked up through its task
 * handle on each use, and those calls do nothing when the lookup yields null.
 */
#include "src/graphic/text/cast_text_box.h"

#include <cmath>
#include <cstdarg>
#include <cstring>
#include <string>

#include "src/graphic/text/message_manager.h"
#include "src/system/core/text.h"

namespace gumo {

namespace {
// A dot at index 507 at most leaves room for ".mtx" and the terminator in 512 units, the size of
// the font path buffer.
constexpr size_t kTablePathDotLimit = 508;
}

CastTextBox::CastTextBox(TaskBase* owner, uint32_t screen, uint8_t drawLayer, bool typewriter)
    : screen_(screen) {
  auto* m = new MessageManager(owner, 1, 0);
  manager_.Assign(m);
  m->SetDrawLayer(drawLayer);
  if (typewriter) {
    m->SetSpeed(float(revealSpeed_));
    m->SetDefaultSpeed(float(revealSpeed_));
    instant_ = false;
    m->SetUpdateStopped(false);
  } else {
    // An instant box has its manager's updates stopped, so Apply has to run the reveal itself.
    m->SetSpeed(0);
    m->SetDefaultSpeed(0);
    instant_ = true;
    m->SetUpdateStopped(true);
  }
}

CastTextBox::~CastTextBox() {
  // The task is killed while the handle still refers to it; Reset comes last.
  manager_.KillTask();
  cast_.ReleaseRef();
  manager_.Reset();
}

MessageManager* CastTextBox::Manager() const { return manager_.As<MessageManager>(); }

void CastTextBox::BindCast(TideWalkCastHandle& cast, bool readParams) {
  cast_.Assign(cast);
  cast.ReleaseRef();
  bound_ = true;
  // Forgets the type read from an earlier cast, so LoadFontAndText looks it up again even when
  // readParams is false.
  fontType_ = -1;
  if (!readParams) return;
  uint32_t v = 0;
  if (cast_.GetUserDataInt("font_type", &v)) fontType_ = static_cast<int32_t>(v);
  ReadCastPosition();
  ReadAlignH();
  ReadAlignV();
  ReadAlignNewline();
}

void CastTextBox::ReadCastPosition() {
  if (!bound_ || cast_.IsEmpty()) return;
  alpha_ = cast_.GetGlobalAlpha();
  // Starts from the current position, which therefore stays if the call writes nothing.
  float p[2] = {posX_, posY_};
  cast_.GetScreenPositionAndScale(static_cast<int>(screen_), p, nullptr);
  posX_ = p[0];
  posY_ = p[1];
}

// True means the key was found, not that its value was taken: a value of 3 returns true and leaves
// the field alone.
bool CastTextBox::ReadAlign(const char* key, uint32_t* field) {
  uint32_t v = 0;
  if (!bound_ || !cast_.GetUserDataInt(key, &v)) return false;
  if (v <= 2) *field = v;
  return true;
}

bool CastTextBox::ReadAlignH() { return ReadAlign("font_align_h", &alignH_); }
bool CastTextBox::ReadAlignV() { return ReadAlign("font_align_v", &alignV_); }
bool CastTextBox::ReadAlignNewline() { return ReadAlign("font_align_nl", &alignNewline_); }

void CastTextBox::ReadCastColor() {
  uint8_t r = 0, g = 0, b = 0;
  cast_.GetColorRGB(&r, &g, &b);
  color_ = (uint32_t(r) << 24) + (uint32_t(g) << 16) + (uint32_t(b) << 8) + cast_.GetAlpha();
}

void CastTextBox::ReadCastRotation() {
  if (!bound_ || cast_.IsEmpty()) return;
  float r[3] = {0, 0, 0};
  cast_.GetRotation3D(r);
  // Radians become 65536 steps per turn, so pi gives 32768. A negative angle goes through int32_t
  // because converting a negative float straight to unsigned is undefined; about -pi/2 ends up as
  // 0xC000 in the low 16 bits that Apply passes on.
  rotation_ = static_cast<uint32_t>(static_cast<int32_t>(r[2] / 3.1415927f * 32768.0f));
}

void CastTextBox::LoadFontAndText(const char* base, const char* suffix, bool tableFlag,
                                  const char* tablePath) {
  MessageManager* m = Manager();
  if (!m || !base || !suffix) return;
  // The type found here, or 0 when the cast gives none, is kept for later loads until another cast
  // is bound.
  if (fontType_ == -1) {
    uint32_t v = 0;
    fontType_ = (bound_ && cast_.GetUserDataInt("font_type", &v)) ? static_cast<int32_t>(v) : 0;
  }
  char fontPath[512];
  FormatStringN(fontPath, sizeof fontPath, "%s_F%d%s", base, fontType_, suffix);
  if (!tableFlag) {
    m->SetFontByName(fontPath, 0);
    if (tablePath) m->LoadMessageTable(tablePath, 0);
    return;
  }
  std::string table = std::string(base) + suffix;
  // The search covers base as well as suffix, so a dot in a directory name of base would end the
  // table name there.
  const size_t dot = table.find('.');
  if (dot == std::string::npos || dot >= kTablePathDotLimit) return;  // nothing is loaded
  table.resize(dot + 1);
  table += "mtx";
  m->SetFontByName(fontPath, 0);
  m->LoadMessageTable(table.c_str(), 0);
}

void CastTextBox::SetFontAndTable(const char* fontPath, const char* tablePath, uint16_t id) {
  MessageManager* m = Manager();
  if (!m) return;
  m->SetFontByName(fontPath, id);
  if (tablePath) m->LoadMessageTable(tablePath, 0);
}

void CastTextBox::SetMessage(uint32_t group, uint32_t index) {
  group_ = group;
  index_ = index;
  direct_ = false;
}

// Keeps the group from the last SetMessage; without one, Apply places no message.
void CastTextBox::SetMessageIndex(uint32_t index) {
  index_ = index;
  direct_ = false;
}

void CastTextBox::SetTextNumber(uint32_t value) {
  // The value prints as signed, so 0xFFFFFFFF reads "-1".
  FormatWideStringN(text_, kTextCapacity, "%d", static_cast<int>(value));
  direct_ = true;
}

void CastTextBox::SetTextString(const char16_t* text) {
  WideStrCopy(text_, kTextCapacity, text);
  direct_ = true;
}

void CastTextBox::SetTextFormat(const char* format, ...) {
  va_list args;
  va_start(args, format);
  FormatWideStringV(text_, kTextCapacity, format, args);
  va_end(args);
  direct_ = true;
}

// Marker 0 means the entry goes by index, and index -1 means it goes by marker. Entries outlive
// Apply and are written again by each later one until ClearReplacements.
bool CastTextBox::AddReplacement(char16_t marker, int32_t index, const char* format, va_list args) {
  if (replacementCount_ >= kMaxReplacements) return false;
  Replacement& r = replacements_[replacementCount_++];
  FormatWideStringV(r.text, kReplacementCapacity, format, args);
  r.marker = marker;
  r.index = index;
  return true;
}

bool CastTextBox::AddReplacementAtChar(char16_t marker, const char* format, ...) {
  va_list args;
  va_start(args, format);
  const bool ok = AddReplacement(marker, -1, format, args);
  va_end(args);
  return ok;
}

bool CastTextBox::AddReplacementAtIndex(int32_t index, const char* format, ...) {
  va_list args;
  va_start(args, format);
  const bool ok = AddReplacement(0, index, format, args);
  va_end(args);
  return ok;
}

void CastTextBox::ClearReplacements() {
  for (Replacement& r : replacements_) r = Replacement{};
  replacementCount_ = 0;
}

void CastTextBox::SetLineGap(int16_t gap) {
  if (MessageManager* m = Manager()) m->SetLineGap(gap);
}

void CastTextBox::SetVisible(bool visible) {
  if (MessageManager* m = Manager()) m->SetVisible(visible);
}

void CastTextBox::SetScale(float x, float y) {
  scaleX_ = x;
  scaleY_ = y;
  scaled_ = true;
}

void CastTextBox::SetOffset(float x, float y) {
  offsetX_ = x;
  offsetY_ = y;
  offset_ = true;
}

// The order matters: replacements overwrite text that must already be placed, and alignment
// follows them so that it works on the final text.
void CastTextBox::Apply() {
  MessageManager* m = Manager();
  if (!m) return;
  if (shown_) m->Clear();
  if (scaled_) m->SetScale(scaleX_, scaleY_);
  float x = posX_, y = posY_;
  if (offset_) {
    x += offsetX_;
    y += offsetY_;
  }
  m->SetRotation(static_cast<uint16_t>(rotation_));
  // The low byte of color_ is dropped in favour of alpha_: 0xFF800040 with alpha_ 255 is sent as
  // 0xFF8000FF.
  const uint32_t c = (color_ & 0xFFFFFF00u) | alpha_;
  const uint8_t screen = static_cast<uint8_t>(screen_);
  if (direct_) {
    m->SetTextAt(text_, screen, x, y, c);
  } else {
    // By now an earlier text has been cleared, so a box without a message stays blank.
    if (group_ == kNoMessage || index_ == kNoMessage) return;
    m->SetMessageAt(group_, index_, screen, x, y, c);
  }
  for (uint32_t i = 0; i < replacementCount_; ++i) {
    const Replacement& r = replacements_[i];
    // An empty replacement is skipped, leaving the message's own characters in place.
    if (!r.text[0]) continue;
    if (r.marker != 0) m->OverwriteAtChar(r.marker, r.text);
    else if (r.index != -1) m->OverwriteAtIndex(r.index, r.text);
  }
  m->SetLineAlign(alignNewline_);
  m->AlignX(x, alignH_);
  m->AlignY(y, alignV_);
  if (instant_) m->UpdateReveal();
  shown_ = true;
}

}  // namespace gumo
