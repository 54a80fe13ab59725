// Message tables of the screens ("vosk/text/<area>/<name>Japanese.mtx"), one source each under
// assets/text/. The system text table has its own step (gen_system_text.cpp), the online popups'
// table gets the league names added (gen_league_text.cpp).
#include "tools/assetgen/gen_common.h"

namespace {
// Being a namespace-scope object, the registrar is constructed during static initialisation, so
// the step needs no explicit call elsewhere in this file.
gumo::assetgen::GenStepRegistrar reg("text_tables", 110, [](gumo::assetgen::GenContext& ctx) {
    // Both paths are written out because neither can be derived from the other: advranking goes to
    // the ingame folder, and the club and invite sources lie under online/.
    struct Table {
        const char* source;
        const char* output;
    };
    // The suffix rule is not uniform. Most sources mark Japanese with "_ja" and leave English
    // plain, but myicon.txt is the Japanese one beside myicon_en.txt, and ingame.txt has only a
    // Japanese output. Check the output name, not the source name, when adding a row.
    const Table tables[] = {
        {"text/ingame.txt", "vosk/text/ingame/ingameJapanese.mtx"},
        {"text/advranking_ja.txt", "vosk/text/ingame/advrankingJapanese.mtx"},
        {"text/advranking.txt", "vosk/text/ingame/advrankingEnglish.mtx"},
        {"text/mainmenu_ja.txt", "vosk/text/menu/mainmenuJapanese.mtx"},
        {"text/mainmenu.txt", "vosk/text/menu/mainmenuEnglish.mtx"},
        {"text/person_com_select_ja.txt", "vosk/text/menu/person_com_selectJapanese.mtx"},
        {"text/person_com_select.txt", "vosk/text/menu/person_com_selectEnglish.mtx"},
        {"text/charatext_ja.txt", "vosk/text/charatext/charatextJapanese.mtx"},
        {"text/charatext.txt", "vosk/text/charatext/charatextEnglish.mtx"},
        {"text/replaypop_ja.txt", "vosk/text/Replay/replaypopJapanese.mtx"},
        {"text/replaypop.txt", "vosk/text/Replay/replaypopEnglish.mtx"},
        {"text/replayhistory_ja.txt", "vosk/text/Replay/replayhistoryJapanese.mtx"},
        {"text/replayhistory.txt", "vosk/text/Replay/replayhistoryEnglish.mtx"},
        {"text/setup_ja.txt", "vosk/text/setup/setupJapanese.mtx"},
        {"text/setup.txt", "vosk/text/setup/setupEnglish.mtx"},
        {"text/ui_labels_ja.txt", "vosk/text/menu/ui_labelsJapanese.mtx"},
        {"text/ui_labels.txt", "vosk/text/menu/ui_labelsEnglish.mtx"},
        {"text/myicon.txt", "vosk/text/mydata/myiconJapanese.mtx"},
        {"text/myicon_en.txt", "vosk/text/mydata/myiconEnglish.mtx"},
        {"text/challenge_ja.txt", "vosk/text/challenge/challengeJapanese.mtx"},
        {"text/challenge.txt", "vosk/text/challenge/challengeEnglish.mtx"},
        {"online/club_ja.txt", "vosk/text/network/clubJapanese.mtx"},
        {"online/club.txt", "vosk/text/network/clubEnglish.mtx"},
        {"online/invite_ja.txt", "vosk/text/network/inviteJapanese.mtx"},
        {"online/invite.txt", "vosk/text/network/inviteEnglish.mtx"},
    };
    // Unlike the system text step, no text count is passed here. The first table that fails ends
    // the step, so the rows after it are not generated.
    for (const Table& t : tables)
        if (!gumo::assetgen::GenMessageTable(ctx, t.source, {t.output})) return false;
    return true;
});
}  // namespace
