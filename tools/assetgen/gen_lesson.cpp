// Lessons and drills.
// - assets/lesson/gumoNN.pss become the lesson scripts "script/lesson/gumoNN.pss" of the three
//   lesson categories; assets/lesson/lesson_gumo.txt (English) and lesson_gumo_ja.txt (Japanese)
//   their message table (group 3 the lesson titles), assets/lesson/lesson.txt and lesson_ja.txt the
//   academy menu's.
// - assets/lesson/drills.txt (written by gumo-drillgen, tools/drillgen) lists all 250 drills: their
//   scripts assets/lesson/try/tryNNNNN.pss become "script/lesson/try/tryNNNNN.pss", and the drill
//   table "vosk/text/lesson/lesson_try" gets 250 names (group 0), messages (group 1) and conditions
//   (group 2), by drill index (normal drills 0-199, hard drills 200-249), in English and (the keys
//   with "_ja") in Japanese. A drill missing from the list is an error.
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
// Messages by group of the lessons' table (lessons 0-2, then the titles) and of the academy
// menu's: both languages have the same layout.
const std::vector<size_t> kLessonTextCounts = {6, 5, 4, 3};
constexpr size_t kMenuTexts = 12;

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

bool WriteDrills(GenContext& ctx) {
    std::string list;
    if (!ctx.ReadSource("lesson/drills.txt", &list)) return false;
    // [language][group][drill]: 0 English, 1 Japanese.
    std::vector<std::vector<std::vector<std::u16string>>> groups(
        2, std::vector<std::vector<std::u16string>>(3, std::vector<std::u16string>(kDrills)));
    std::vector<bool> written(kDrills, false);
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
        const bool ja = key.size() > 3 && key.compare(key.size() - 3, 3, "_ja") == 0;
        const std::string base = ja ? key.substr(0, key.size() - 3) : key;
        const int group = base == "name" ? 0 : base == "message" ? 1 : base == "condition" ? 2 : -1;
        if (group < 0 || drill < 0) {
            ctx.Error("lesson/drills.txt line " + std::to_string(n) + ": unexpected \"" + key + "\"");
            return false;
        }
        if (!Message(ctx, rest, n, &groups[ja ? 1 : 0][group][drill])) return false;
    }
    for (int d = 0; d < kDrills; ++d) {
        if (!written[d]) {
            ctx.Error("lesson/drills.txt: drill index " + std::to_string(d) + " is missing");
            return false;
        }
        for (int g = 0; g < 3; ++g) {
            if (groups[0][g][d].empty()) {
                ctx.Error("lesson/drills.txt: drill index " + std::to_string(d) + " lacks a text");
                return false;
            }
            if (groups[1][g][d].empty()) groups[1][g][d] = groups[0][g][d];
        }
        char file[32];
        std::snprintf(file, sizeof file, "try%05d.pss", d < kNormalDrills ? d : kHardBase + d - kNormalDrills);
        if (!WriteScript(ctx, std::string("lesson/try/") + file, std::string("script/lesson/try/") + file)) return false;
    }
    return ctx.WriteFile("vosk/text/lesson/lesson_tryJapanese.mtx", gumo::message::WriteMtx(groups[1])) &&
           ctx.WriteFile("vosk/text/lesson/lesson_tryEnglish.mtx", gumo::message::WriteMtx(groups[0]));
}

gumo::assetgen::GenStepRegistrar reg("lesson", 120, [](GenContext& ctx) {
    for (int n = 0; n < kLessonCategories; ++n) {
        const std::string name = "gumo0" + std::to_string(n) + ".pss";
        if (!WriteScript(ctx, "lesson/" + name, "script/lesson/" + name)) return false;
    }
    return WriteDrills(ctx) &&
           gumo::assetgen::GenMessageTable(ctx, "lesson/lesson_gumo_ja.txt",
                                           {"vosk/text/lesson/lesson_gumoJapanese.mtx"}, kLessonTextCounts) &&
           gumo::assetgen::GenMessageTable(ctx, "lesson/lesson_gumo.txt", {"vosk/text/lesson/lesson_gumoEnglish.mtx"},
                                           kLessonTextCounts) &&
           gumo::assetgen::GenMessageTable(ctx, "lesson/lesson_ja.txt", {"vosk/text/lesson/lessonJapanese.mtx"},
                                           {kMenuTexts}) &&
           gumo::assetgen::GenMessageTable(ctx, "lesson/lesson.txt", {"vosk/text/lesson/lessonEnglish.mtx"},
                                           {kMenuTexts});
});

}  // namespace
