// Lessons: assets/lesson/gumoNN.pss become the lesson scripts "script/lesson/gumoNN.pss" of the
// three lesson categories, each read back through the game's script reader and passed by the
// script checker first; assets/lesson/lesson_gumo.txt becomes their message table (group 3 the
// lesson titles) and assets/lesson/lesson.txt the academy menu's.
#include <string>

#include "lesson/script/script_text.h"
#include "tools/assetgen/gen_common.h"

namespace {

constexpr int kLessonCategories = 3;

gumo::assetgen::GenStepRegistrar reg("lesson", 120, [](gumo::assetgen::GenContext& ctx) {
    for (int n = 0; n < kLessonCategories; ++n) {
        const std::string name = "gumo0" + std::to_string(n) + ".pss";
        std::string text;
        if (!ctx.ReadSource("lesson/" + name, &text)) return false;
        const std::vector<std::string> problems = Gumo::Script::CheckScriptText(text);
        for (const std::string& p : problems) ctx.Error("lesson/" + name + ": " + p);
        if (!problems.empty()) return false;
        const std::vector<uint8_t> image = Gumo::Script::WriteScriptText(text);
        std::string read, error;
        if (!Gumo::Script::ReadScriptText(image.data(), image.size(), &read, &error)) {
            ctx.Error("lesson/" + name + ": " + error);
            return false;
        }
        if (!ctx.WriteFile("script/lesson/" + name, image)) return false;
    }
    return gumo::assetgen::GenMessageTable(
               ctx, "lesson/lesson_gumo.txt",
               {"vosk/text/lesson/lesson_gumoJapanese.mtx", "vosk/text/lesson/lesson_gumoEnglish.mtx"}) &&
           gumo::assetgen::GenMessageTable(ctx, "lesson/lesson.txt",
                                           {"vosk/text/lesson/lessonJapanese.mtx", "vosk/text/lesson/lessonEnglish.mtx"},
                                           {7});
});

}  // namespace
