/*
 * Turns a presence kind and its values into a status line and hands it to the store. The setters
 * change the state and clear its sent flag only on a real change; UpdateRichPresence then builds
 * the text, sets the flag and sends once for each signed-in slot. Text lookup, network values and
 * sending go through the shared services, which must be set first for anything to be sent.
 */
#include "src/system/user/rich_presence.h"

#include "src/system/core/log.h"
#include "src/system/user/user_id.h"

namespace gumo {
namespace {

RichPresenceServices g_services;

}  // namespace

void SetRichPresenceServices(RichPresenceServices services) { g_services = std::move(services); }

// Builds into a local string, so a rejected format leaves the output empty. With one value 5,
// "%d%%" gives "5%", while "%s", a lone trailing '%' or a second "%d" fails.
bool FormatPresenceText(const std::string& format, const int32_t* values, int count, std::string* out) {
  out->clear();
  std::string text;
  int used = 0;
  for (size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%') {
      text += format[i];
      continue;
    }
    if (i + 1 < format.size() && format[i + 1] == '%') {
      text += '%';
      ++i;
    } else if (i + 1 < format.size() && format[i + 1] == 'd' && used < count) {
      text += std::to_string(values[used++]);
      ++i;
    } else {
      return false;
    }
  }
  // Too few "%d" is refused as well, since a value would be lost silently.
  if (used != count) return false;
  if (text.size() > 127) text.resize(127);
  *out = std::move(text);
  return true;
}

void SetRichPresenceKind(RichPresenceState* s, int32_t kind) {
  // Setting the same kind again keeps its values and sent flag, so callers may repeat it freely.
  if (s->kind == kind) return;
  s->kind = kind;
  s->value1 = s->value2 = s->value3 = kPresenceUnset;
  s->sent = 0;
}

void SetRichPresenceValues(RichPresenceState* s, int32_t a, int32_t b, int32_t c) {
  if (s->value1 != a || s->value2 != b || s->value3 != c) s->sent = 0;
  s->value1 = a;
  s->value2 = b;
  s->value3 = c;
}

bool BuildRichPresenceText(const RichPresenceState& s, std::string* out) {
  out->clear();
  int text = -1;
  int32_t v[2] = {0, 0};
  int n = 0;
  const bool v1Set = s.value1 != kPresenceUnset;
  switch (s.kind) {
    case 0: text = 39; break;
    case 1: text = 42; break;
    case 2: text = 44; break;
    case 3: case 4:
      // An unset value prints as 0 here, whereas the next group of kinds gives no text without
      // one.
      text = s.kind == 3 ? 43 : 45;
      v[0] = v1Set ? s.value1 : 0;
      n = 1;
      break;
    case 5: case 6: case 7: case 8: case 11: case 12:
      if (!v1Set) return false;
      text = s.kind == 5 ? 58 : s.kind == 6 ? 59 : s.kind == 7 ? 60 : s.kind == 8 ? 61 : 68;
      v[0] = s.value1;
      n = 1;
      break;
    case 9: case 10:
      // The second value picks the text: for kind 9, 3 selects text 64 with two numbers, 0 selects
      // text 65 with the first number only, and unset gives none.
      if (s.value2 == kPresenceUnset) return false;
      v[0] = s.value1;
      if (s.value2 != 0) {
        text = s.kind == 9 ? 64 : 66;
        v[1] = s.value2;
        n = 2;
      } else {
        text = s.kind == 9 ? 65 : 67;
        n = 1;
      }
      break;
    case 13: text = 73; break;
    case 14: text = 117; break;
    case 15:
      if (!v1Set) text = 74;
      else if (s.value1 == 0) text = 75;
      else if (s.value1 == 1) text = 76;
      else return false;
      break;
    default:
      return false;
  }
  if (!g_services.systemText) return false;
  const std::string format = g_services.systemText(text);
  if (!FormatPresenceText(format, v, n, out)) {
    log::Warn("rich presence: system text %d is not a status with %d number(s): \"%s\"", text, n,
              format.c_str());
    return false;
  }
  return true;
}

void UpdateRichPresence(RichPresenceState* s) {
  // These kinds take fresh values on every update; equal values leave the sent flag alone, so
  // polling does not resend.
  if (s->kind == 9 || s->kind == 10) {
    int32_t rate = 0, word = kPresenceUnset;
    if (g_services.networkValues && g_services.networkValues(&rate, &word)) {
      SetRichPresenceValues(s, rate, word, kPresenceUnset);
    }
  }
  std::string text;
  const bool have = BuildRichPresenceText(*s, &text);
  if (s->sent) return;
  // Set before the checks below, so each change gets one attempt.
  s->sent = 1;
  UserIdManager* users = UserIdManager::GetInstance();
  if (!have || users == nullptr || users->Backend() == nullptr) return;
  UserRecord slots[4];
  users->GetSlotUsers(slots);
  for (const UserRecord& r : slots) {
    if (r.userId != 0 && r.signInState == 2 && g_services.setRichPresence) {
      g_services.setRichPresence("status", text.c_str());
    }
  }
}

}  // namespace gumo
