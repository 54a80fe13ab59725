// Lessons and drills.
// - assets/lesson/gumoNN.pss become the lesson scripts "script/lesson/gumoNN.pss" of the three
//   lesson categories; assets/lesson/lesson_gumo.txt their message table (group 3 the lesson
//   titles) and assets/lesson/lesson.txt the academy menu's.
// - assets/lesson/drills.txt lists the drills that are written: their scripts
//   assets/lesson/try/tryNNNNN.pss become "script/lesson/try/tryNNNNN.pss", and the drill table
//   "vosk/text/lesson/lesson_try" gets 250 names (group 0), messages (group 1) and conditions
//   (group 2), by drill index (normal drills 0-199, hard drills 200-249); drills that are not
//   written are named and marked as not ready.
// Every script is read back through the game's script reader and passed by the script checker.
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "lesson/script/script_text.h"
#include "src/system/text/mtx.h"
#include "tools/assetgen/gen_common.h"

namespace {

using gumo::assetgen::GenContext;

constexpr int kLessonCategories = 3;
constexpr int kNormalDrills = 200;
constexpr int kDrills = 250;
constexpr int kHardBase = 10000;

bool WriteScript(GenContext& ctx, const std::string& source, const std::string& target) {
    std::string text;
    if (!ctx.ReadSource(source, &text)) return false;
    const std::vector<std::string> problems = Gumo::Script::CheckScriptText(text);
    for (const std::string& p : problems) ctx.Error(source + ": " + p);
    if (!problems.empty()) return false;
    const std::vector<uint8_t> image = Gumo::Script::WriteScriptText(text);
    std::string read, error;
    if (!Gumo::Script::ReadScriptText(image.data(), image.size(), &read, &error)) {
        ctx.Error(source + ": " + error);
        return false;
    }
    return ctx.WriteFile(target, image);
}

// One message of the drill table from a line of drills.txt (its inline codes as in .mtx sources).
bool Message(GenContext& ctx, const std::string& line, int lineNumber, std::u16string* out) {
    std::vector<std::vector<std::u16string>> groups;
    std::string error;
    if (!gumo::message::ParseMessageSource(line.empty() ? "{}" : line, &groups, &error) || groups.empty() ||
        groups[0].size() != 1) {
        ctx.Error("lesson/drills.txt line " + std::to_string(lineNumber) + ": " + error);
        return false;
    }
    *out = groups[0][0];
    return true;
}

std::u16string Ascii(const std::string& s) { return std::u16string(s.begin(), s.end()); }

bool WriteDrills(GenContext& ctx) {
    std::string list;
    if (!ctx.ReadSource("lesson/drills.txt", &list)) return false;
    std::vector<std::vector<std::u16string>> groups(3, std::vector<std::u16string>(kDrills));
    std::vector<bool> written(kDrills, false);
    for (int d = 0; d < kDrills; ++d) {
        char name[48];
        if (d < kNormalDrills) {
            std::snprintf(name, sizeof name, "Drill %03d", d + 1);
        } else {
            std::snprintf(name, sizeof name, "Hard drill %03d", d - kNormalDrills + 1);
        }
        groups[0][d] = Ascii(name);
        groups[1][d] = Ascii("This drill is not ready yet.");
        groups[2][d] = Ascii("Not ready yet: this drill has no problem yet.");
    }
    std::istringstream in(list);
    std::string line;
    int drill = -1, n = 0;
    while (std::getline(in, line)) {
        ++n;
        if (line.empty() || line[0] == '#') continue;
        const size_t space = line.find(' ');
        const std::string key = line.substr(0, space);
        const std::string rest = space == std::string::npos ? "" : line.substr(space + 1);
        if (key == "drill") {
            const bool hard = !rest.empty() && rest[0] == 'H';
            const int number = std::atoi(rest.c_str() + (hard ? 1 : 0));
            drill = hard ? kNormalDrills + number - 1 : number - 1;
            if (number < 1 || drill >= kDrills || (!hard && drill >= kNormalDrills)) {
                ctx.Error("lesson/drills.txt line " + std::to_string(n) + ": no drill \"" + rest + "\"");
                return false;
            }
            written[drill] = true;
            continue;
        }
        const int group = key == "name" ? 0 : key == "message" ? 1 : key == "condition" ? 2 : -1;
        if (group < 0 || drill < 0) {
            ctx.Error("lesson/drills.txt line " + std::to_string(n) + ": unexpected \"" + key + "\"");
            return false;
        }
        if (!Message(ctx, rest, n, &groups[group][drill])) return false;
    }
    for (int d = 0; d < kDrills; ++d) {
        if (!written[d]) continue;
        char file[32];
        std::snprintf(file, sizeof file, "try%05d.pss", d < kNormalDrills ? d : kHardBase + d - kNormalDrills);
        if (!WriteScript(ctx, std::string("lesson/try/") + file, std::string("script/lesson/try/") + file)) return false;
    }
    const std::vector<uint8_t> table = gumo::message::WriteMtx(groups);
    return ctx.WriteFile("vosk/text/lesson/lesson_tryJapanese.mtx", table) &&
           ctx.WriteFile("vosk/text/lesson/lesson_tryEnglish.mtx", table);
}

gumo::assetgen::GenStepRegistrar reg("lesson", 120, [](GenContext& ctx) {
    for (int n = 0; n < kLessonCategories; ++n) {
        const std::string name = "gumo0" + std::to_string(n) + ".pss";
        if (!WriteScript(ctx, "lesson/" + name, "script/lesson/" + name)) return false;
    }
    return WriteDrills(ctx) &&
           gumo::assetgen::GenMessageTable(
               ctx, "lesson/lesson_gumo.txt",
               {"vosk/text/lesson/lesson_gumoJapanese.mtx", "vosk/text/lesson/lesson_gumoEnglish.mtx"}) &&
           gumo::assetgen::GenMessageTable(ctx, "lesson/lesson.txt",
                                           {"vosk/text/lesson/lessonJapanese.mtx", "vosk/text/lesson/lessonEnglish.mtx"},
                                           {12});
});

}  // namespace
