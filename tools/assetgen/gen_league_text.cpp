// The league names (assets/text/league_names.txt in English, league_names_ja.txt in Japanese:
// none, rank steps, league ranks, hometowns) placed into the tables that show them: group 0 of the
// online popups' table of each language at the online records' text ids (the replay panels and the
// online screens), and the rank steps of the league result's table of each language
// (vosk/text/win_dialogue/net_resultJapanese.mtx and net_resultEnglish.mtx, group 1, step s as
// message s - 1; the table's stem takes the language's name when it is loaded). The popups'
// tables are written here only: their sources (assets/text/networkpop_ja.txt for Japanese,
// networkpop.txt for English) plus the names.
#include <string>
#include <vector>

#include "src/game/online/online_records.h"
#include "src/system/text/mtx.h"
#include "tools/assetgen/gen_common.h"

namespace {

using Groups = std::vector<std::vector<std::u16string>>;

bool Parse(gumo::assetgen::GenContext& ctx, const std::string& source, Groups* groups) {
    std::string text, err;
    if (!ctx.ReadSource(source, &text)) return false;
    if (!gumo::message::ParseMessageSource(text, groups, &err)) {
        ctx.Error(source + ": " + err);
        return false;
    }
    return true;
}

// The popups' table of one source with the league names placed into group 0.
bool PopupTable(gumo::assetgen::GenContext& ctx, const std::string& source, const Groups& names, Groups* popups) {
    if (!Parse(ctx, source, popups)) return false;
    if (popups->empty()) popups->emplace_back();
    std::vector<std::u16string>& group0 = (*popups)[0];
    // A name goes where the online records look it up; a slot the popups' source already fills is a
    // clash of two texts.
    bool clash = false;
    auto place = [&](uint32_t id, const std::u16string& text) {
        if (group0.size() <= id) group0.resize(id + 1);
        if (!group0[id].empty() && group0[id] != text) clash = true;
        group0[id] = text;
    };
    namespace On = Gumo::Online;
    place(On::kMessageNone, names[0][0]);
    for (uint32_t s = 1; s <= 59; ++s) place(On::DanniTextId(s), names[1][s - 1]);
    for (int r = 1; r <= 15; ++r) place(On::AffiliationTextId(r), names[2][static_cast<size_t>(r - 1)]);
    for (int h = 1; h <= 182; ++h) place(On::HometownTextId(h), names[3][static_cast<size_t>(h - 1)]);
    if (clash) {
        ctx.Error(source + ": group 0 already holds other texts where the league names go");
        return false;
    }
    return true;
}

// The league names of one source, checked group by group.
bool LeagueNames(gumo::assetgen::GenContext& ctx, const std::string& source, Groups* names) {
    if (!Parse(ctx, source, names)) return false;
    const size_t counts[4] = {1, 59, 15, 182};
    if (names->size() != 4) {
        ctx.Error(source + ": expected 4 groups");
        return false;
    }
    for (size_t g = 0; g < 4; ++g) {
        if ((*names)[g].size() != counts[g]) {
            ctx.Error(source + ": group " + std::to_string(g) + " has " + std::to_string((*names)[g].size()) +
                      " messages, expected " + std::to_string(counts[g]));
            return false;
        }
    }
    return true;
}

gumo::assetgen::GenStepRegistrar reg("league_text", 120, [](gumo::assetgen::GenContext& ctx) {
    // English names and Japanese ones.
    Groups names, namesJa;
    if (!LeagueNames(ctx, "text/league_names.txt", &names) || !LeagueNames(ctx, "text/league_names_ja.txt", &namesJa))
        return false;
    Groups japanese, english;
    if (!PopupTable(ctx, "text/networkpop_ja.txt", namesJa, &japanese) ||
        !PopupTable(ctx, "text/networkpop.txt", names, &english))
        return false;
    const Groups resultJa = {{std::u16string()}, namesJa[1]};
    const Groups resultEn = {{std::u16string()}, names[1]};
    return ctx.WriteFile("vosk/text/network/networkpopJapanese.mtx", gumo::message::WriteMtx(japanese)) &&
           ctx.WriteFile("vosk/text/network/networkpopEnglish.mtx", gumo::message::WriteMtx(english)) &&
           ctx.WriteFile("vosk/text/win_dialogue/net_resultJapanese.mtx", gumo::message::WriteMtx(resultJa)) &&
           ctx.WriteFile("vosk/text/win_dialogue/net_resultEnglish.mtx", gumo::message::WriteMtx(resultEn));
});

}  // namespace
