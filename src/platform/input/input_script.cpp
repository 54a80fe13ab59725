/*
 * Parses a text script of timed key presses and plays it on top of a real keyboard. The parser
 * turns each line into an event or a wait text; an event's part number counts the waits before it.
 * The backend sorts the events and gives each part its own range of them. After Begin, each
 * ReadKeyboard is one frame: it starts a part whose wait was seen, plays the events now due in the
 * started parts, then adds the held keys to the real state. Notice may run on another thread and
 * shares only the watch state, under a mutex, with those reads.
 */
#include "src/platform/input/input_script.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "src/platform/common/log.h"
#include "src/platform/input/dik.h"

namespace gumo::input {
namespace {

bool EqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    // The casts matter: std::tolower is undefined for a negative char, which a byte above 0x7F can
    // be.
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// '\r' counts as blank, so scripts with CRLF line ends parse the same.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// Whole-number text of at most maxDigits digits (base 10, or 16 after "0x"); false otherwise.
bool ParseNumber(std::string_view s, uint64_t limit, uint64_t* out) {
    int base = 10;
    // A bare "0x" is too short for this branch and fails below on its 'x'.
    if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        base = 16;
        s.remove_prefix(2);
    }
    // Ten digits are enough for 4294967295 and keep v from overflowing: even ten hex digits stay
    // below 2^40.
    if (s.empty() || s.size() > 10) return false;
    uint64_t v = 0;
    for (char c : s) {
        int d;
        if (c >= '0' && c <= '9') d = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f') d = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F') d = c - 'A' + 10;
        else return false;
        v = v * base + d;
    }
    if (v > limit) return false;
    *out = v;
    return true;
}

// The words are views into the line, not copies; the wait branch of ParseInputScript relies on
// this to compute offsets from their data pointers.
std::vector<std::string_view> Words(std::string_view line) {
    std::vector<std::string_view> words;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && IsBlank(line[i])) ++i;
        size_t start = i;
        while (i < line.size() && !IsBlank(line[i])) ++i;
        if (i > start) words.push_back(line.substr(start, i - start));
    }
    return words;
}

}  // namespace

uint8_t KeyCodeFromName(std::string_view name) {
    uint64_t code = 0;
    // A leading digit means a code, not a name: "1" gives code 1 (Escape), while the key named "1"
    // is written as 2 or 0x02.
    if (!name.empty() && name[0] >= '0' && name[0] <= '9') {
        return ParseNumber(name, 255, &code) && code != 0 ? static_cast<uint8_t>(code) : 0;
    }
    for (int c = 1; c < 256; ++c) {
        const char* n = DikKeyName(static_cast<uint8_t>(c));
        if (n != nullptr && EqualNoCase(name, n)) return static_cast<uint8_t>(c);
    }
    return 0;
}

bool ParseInputScript(std::string_view text, std::vector<ScriptedKeyEvent>* out, std::vector<std::string>* waits,
                      std::string* error) {
    out->clear();
    waits->clear();
    if (text.size() > kInputScriptMaxBytes) {
        *error = "the input script is longer than 1 MiB";
        return false;
    }
    size_t lineNumber = 0;
    uint16_t part = 0;
    while (!text.empty()) {
        // Skipped lines count too, so the number in a message matches the file.
        ++lineNumber;
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        const std::vector<std::string_view> words = Words(line);
        if (words.empty() || words[0][0] == '#') continue;
        // Also drops what earlier lines added, so a refused script leaves no partial result.
        auto fail = [&](const char* what) {
            *error = "input script line " + std::to_string(lineNumber) + ": " + what;
            out->clear();
            waits->clear();
            return false;
        };
        if (EqualNoCase(words[0], "wait")) {
            if (words.size() < 2) return fail("expected \"wait <text>\"");
            // The text runs from the second word to the last, inner blanks kept.
            const size_t from = static_cast<size_t>(words[1].data() - line.data());
            // For "wait screen  open" from is 5 and to is 17, so both inner blanks stay in the
            // text.
            const size_t to = static_cast<size_t>(words.back().data() + words.back().size() - line.data());
            if (to - from > kInputScriptMaxWaitText) return fail("the wait text is longer than 200 characters");
            if (waits->size() >= kInputScriptMaxWaits) return fail("more than 1000 waits");
            waits->emplace_back(line.substr(from, to - from));
            ++part;
            continue;
        }
        if (words.size() < 3) return fail("expected \"<frame> <key> down|up\"");
        uint64_t frame = 0;
        if (!ParseNumber(words[0], 0xFFFFFFFFu, &frame)) return fail("the frame is not a number 0..4294967295");
        const std::string_view state = words.back();
        const bool down = EqualNoCase(state, "down");
        if (!down && !EqualNoCase(state, "up")) return fail("the last word must be \"down\" or \"up\"");
        // The key name is everything between, its words joined by one blank.
        std::string name(words[1]);
        // Stops before the last word, the state: "10 Keypad 4 down" gives "Keypad 4".
        for (size_t i = 2; i + 1 < words.size(); ++i) name.append(" ").append(words[i]);
        const uint8_t code = KeyCodeFromName(name);
        if (code == 0) return fail("unknown key name");
        if (out->size() >= kInputScriptMaxEvents) return fail("more than 100000 events");
        out->push_back({static_cast<uint32_t>(frame), code, down, part});
    }
    // The sort must be stable: a down and an up on the same frame have to stay in file order to
    // make a tap.
    std::stable_sort(out->begin(), out->end(), [](const ScriptedKeyEvent& a, const ScriptedKeyEvent& b) {
        return a.part != b.part ? a.part < b.part : a.frame < b.frame;
    });
    return true;
}

bool ParseInputScript(std::string_view text, std::vector<ScriptedKeyEvent>* out, std::string* error) {
    std::vector<std::string> waits;
    if (!ParseInputScript(text, out, &waits, error)) return false;
    if (waits.empty()) return true;
    // The parse succeeded and filled the events, so they are cleared here to refuse the script as
    // a whole.
    out->clear();
    *error = "this input script may not wait on the log";
    return false;
}

ScriptedInputBackend::ScriptedInputBackend(std::unique_ptr<InputBackend> inner, std::vector<ScriptedKeyEvent> events,
                                           std::vector<std::string> waits)
    : inner_(std::move(inner)), events_(std::move(events)), waits_(std::move(waits)) {
    // Parts in order; events of a part beyond the waits never play.
    std::stable_sort(events_.begin(), events_.end(), [](const ScriptedKeyEvent& a, const ScriptedKeyEvent& b) {
        return a.part != b.part ? a.part < b.part : a.frame < b.frame;
    });
    const size_t parts = waits_.size() + 1;
    next_.assign(parts, events_.size());
    end_.assign(parts, events_.size());
    size_t i = 0;
    // Cuts the sorted events into one range per part, empty for a part without events. With two
    // waits and events of parts 0, 0 and 2, the ranges are [0,2), [2,2) and [2,3).
    for (size_t p = 0; p < parts; ++p) {
        next_[p] = i;
        while (i < events_.size() && events_[i].part == p) ++i;
        end_[p] = i;
    }
    // Set last, once the members Notice reads are filled. The lambda holds this, so the destructor
    // has to remove it; without waits neither touches the log's watcher.
    if (!waits_.empty()) log::SetWatcher([this](const std::string& line) { Notice(line); });
}

ScriptedInputBackend::~ScriptedInputBackend() {
    if (!waits_.empty()) log::SetWatcher(nullptr);
}

void ScriptedInputBackend::Begin() {
    begun_ = true;
    frame_ = 0;
    // Part 0 counts from frame 0; later parts append their start when their wait is seen.
    partStart_.assign(1, 0);
}

// Events of parts not yet started count as unplayed, but a wait with no events after it does not
// hold this back.
bool ScriptedInputBackend::Finished() const {
    for (size_t p = 0; p < next_.size(); ++p)
        if (next_[p] < end_[p]) return false;
    return true;
}

void ScriptedInputBackend::Notice(std::string_view line) {
    // The script's own lines (its keys, the waits it saw) are not the program's: the line that
    // says a wait was seen quotes that wait's text, and would start a next part that waits on the
    // same text at once.
    if (line.starts_with("input script: ")) return;
    std::lock_guard<std::mutex> lock(watchMutex_);
    // Once seen_ is set, further lines are ignored until a keyboard read takes it, so one line
    // cannot satisfy two waits.
    if (watching_ < waits_.size() && !seen_ && line.find(waits_[watching_]) != std::string_view::npos) seen_ = true;
}

bool ScriptedInputBackend::ReadKeyboard(uint8_t state[256]) {
    const bool ok = inner_->ReadKeyboard(state);
    // A failed real keyboard reads as no keys down, and the script still plays; that is why this
    // method returns true in either case.
    if (!ok) std::memset(state, 0, 256);
    if (begun_) {
        // A wait seen since the last read starts its part on this frame, and the watch moves on.
        bool started = false;
        {
            // The lock covers just the watch state and ends before the logging below, since a log
            // line can come back into Notice.
            std::lock_guard<std::mutex> lock(watchMutex_);
            if (seen_ && watching_ < waits_.size()) {
                ++watching_;
                seen_ = false;
                started = true;
            }
        }
        if (started) {
            // After the push, size - 1 is the new part and size - 2 its wait: the first wait seen
            // gives size 2, part 1 and waits_[0].
            partStart_.push_back(frame_);
            log::Info("input script: frame %llu: \"%s\" seen, part %zu starts", static_cast<unsigned long long>(frame_),
                      waits_[partStart_.size() - 2].c_str(), partStart_.size() - 1);
        }
        // Earlier parts keep playing beside later ones. An event at frame 10 of a part started on
        // frame 300 plays on frame 310; the sum is 64-bit, so a large frame number does not wrap.
        for (size_t p = 0; p < partStart_.size(); ++p) {
            while (next_[p] < end_[p] && events_[next_[p]].frame + partStart_[p] <= frame_) {
                const ScriptedKeyEvent& e = events_[next_[p]++];
                held_[e.code] = e.down;
                if (e.down) state[e.code] |= 0x80;  // a press released on its own frame still counts
                const char* name = DikKeyName(e.code);
                log::Info("input script: frame %llu: key 0x%02X (%s) %s", static_cast<unsigned long long>(frame_),
                          e.code, name != nullptr ? name : "?", e.down ? "down" : "up");
            }
        }
        ++frame_;
    }
    // Only adds keys, so a scripted up ends the script's own hold and leaves a really held key
    // down.
    for (int c = 0; c < 256; ++c)
        if (held_[c]) state[c] |= 0x80;
    return true;
}

}  // namespace gumo::input
