/*
 * Draws the tournament from values its setters store, so a value given before the layout exists is
 * kept and written into the layers by ApplyAll at the end of Build. Update drives the rest: one
 * phase at a time grows lines, moves a window in or out or lands CPU marks, then goes idle, and
 * the steps after the phase switch bring marks, panels, icons and score texts to where the lines
 * now stand. Two players share the bracket project; marks, pause menu, announcement and champion
 * have their own. Layers of a project that failed to load stay empty and are passed over.
 */
#include "menus/tournament/bracket_view.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "menus/charaselect/chara_grid.h"
#include "menus/charaselect/chara_layout.h"
#include "menus/frame/menu_scene.h"
#include "menus/frame/outgame_task.h"
#include "menus/boot/player_icons.h"
#include "src/game/skin/player_icon.h"
#include "src/graphic/res_tex.h"
#include "src/graphic/text/message_manager.h"
#include "src/graphic/tidewalk/cast.h"
#include "src/graphic/tidewalk/project_resource.h"
#include "src/system/file/archive.h"
#include "src/graphic/tidewalk/scene_player.h"
#include "src/graphic/tidewalk/text.h"
#include "src/system/core/log.h"
#include "src/system/core/random.h"
#include "src/system/core/roster.h"
#include "src/system/core/task.h"
#include "src/system/file/localize.h"
#include "src/system/sound/audio_manager.h"

namespace gumo::tournament {
namespace {

constexpr int32_t kSeShuffle = 2004;
constexpr int32_t kSeLanding = 2009;
constexpr int32_t kSeVersus = 2010;
constexpr int32_t kSeAnnounce = 2011;
constexpr int32_t kSeChampion = 2013;
// Counted down by one in each Update that gets past the phase switch; on reaching zero the notice
// plays its "out" motion.
constexpr int kNoticeFrames = 360;

// Line frames by round: start, halfway (the versus), end.
constexpr float kRoundStart[4] = {0, 0, 33, 60};
// A line stops here for the versus and goes on only for the winner. In round 2 both lines grow
// from 33 to 45, then the winner's runs on to 60 and the loser's drops back to 33. Each round
// starts at the frame where the one before it ends, so a winner's line continues without a jump.
constexpr float kRoundHalf[4] = {0, 20, 45, 75};
constexpr float kRoundEnd[4] = {0, 33, 60, 100};
// The resting frame of a line by the number of rounds it has come through, used by
// SetSlotLineRound to set a line without animation. The values equal kRoundEnd and have to stay
// equal, or a line put at rest would end elsewhere than one that has grown there.
constexpr float kRoundLength[4] = {0, 33, 60, 100};


std::string Str(int v) { return std::to_string(v); }

// A message (text-cast encoded) whose circle (U+25CB, Shift_JIS 81 9B) takes a number.
std::string NumberedText(const std::string& message, int number) {
    // Works on a copy and replaces the first placeholder only; a message without one comes back
    // unchanged. The two placeholder bytes make way for however many digits the number has, so the
    // result can be longer than the message.
    std::string text = message;
    const std::string placeholder = "\x81\x9B";
    const size_t at = text.find(placeholder);
    if (at != std::string::npos) text.replace(at, placeholder.size(), Str(number));
    return text;
}

std::string Ascii(const std::u16string& text) { return TideWalk::EncodeTextCastString(text); }

// A text-cast string cut to at most max bytes at a character's start (a two-byte character is
// kept whole or left out).
std::string CutTextCastString(const std::string& text, size_t max) {
    // NextTextChar moves p past one whole character, so end only ever takes values that lie
    // between characters. With max 127, a two-byte character that starts at byte 126 would end at
    // 128, and the cut stays at 126. A text that fits is returned whole.
    const auto* start = reinterpret_cast<const uint8_t*>(text.c_str());
    const uint8_t* p = start;
    size_t end = 0;
    bool lineBreak = false;
    while (*p != 0 && TideWalk::NextTextChar(&p, &lineBreak) != 0) {
        const auto next = static_cast<size_t>(p - start);
        if (next > max) break;
        end = next;
    }
    return text.substr(0, end);
}

// A message whose circle (U+25CB) takes a number, as plain text.
std::u16string NumberedPlain(const std::u16string& message, int number) {
    // The UTF-16 twin of NumberedText. The digits are plain ASCII, so widening each byte to one
    // UTF-16 unit gives the right character.
    std::u16string text = message;
    const size_t at = text.find(u'\u25CB');
    if (at != std::u16string::npos) {
        const std::string digits = std::to_string(number);
        text.replace(at, 1, std::u16string(digits.begin(), digits.end()));
    }
    return text;
}

constexpr const char* kChampionNameCast = "Ms_Systemfont";
// The casts of "Charactor" the champion's title and line are written over.
constexpr const char* kChampionWordCasts[2] = {"Ms_ChampionTitle", "Ms_ChampionLine"};
// The bitmap font of the score texts.
constexpr const char* kScoreFont = "vosk/text/tournament/tournament_F0Japanese.narc";
// Given to the score items as their capacity and used by GetScoreText16, which cuts its text one
// character below it. Both uses have to move together.
constexpr uint32_t kScoreCapacity = 128;
constexpr size_t kPromptCapacity = 128;
// The slots whose lines the match lines of positions 8-16 copy (bracket B's "chara_icon_pos1".."8").
constexpr uint8_t kMatchLineSources[9] = {0, 2, 4, 6, 0, 4, 0, 0, 0};
// One frame for each of positions 8 to 14, equal to the end frame of the round that the position
// closes: 33 for the four winners of round 1, 60 for the two of round 2, 100 for the champion.
// Sampled there, the copied line's end stands where the winner's icon and score belong.
constexpr float kMatchLineFrames[7] = {33, 33, 33, 33, 60, 60, 100};

std::string EntrantMotion(const char* prefix, uint8_t entrant) {
    return std::string(prefix) + std::to_string((entrant & 7) + 1) + "p";
}
constexpr uint8_t kChampionNameDrawLayer = 85;  // in front of the champion's window

float Clamp01(float v) { return v < 0 ? 0 : v > 1 ? 1 : v; }

// The rectangle a cast centred on its position covers on the screen; false for a missing cast.
bool CastBox(const TideWalkCastHandle& cast, float box[4]) {
    // The box is left, top, right, bottom. Half the scaled image size goes to each side of the
    // position: a 40 wide image at scale 0.5 around x = 100 covers 90 to 110. The box is left
    // untouched when the result is false.
    if (cast.IsEmpty()) return false;
    float pos[2] = {0, 0}, scale[2] = {1, 1}, size[2] = {0, 0};
    cast.GetWorldPositionAndScale(pos, scale);
    cast.GetImageSize(size);
    const float w = size[0] * scale[0] / 2, h = size[1] * scale[1] / 2;
    box[0] = pos[0] - w, box[1] = pos[1] - h, box[2] = pos[0] + w, box[3] = pos[1] + h;
    return true;
}

// The project's placeholders of the pictures loaded from archives.
constexpr const char* kMatchPictureTextures[2] = {"dummy_chara_tex_L_01", "dummy_chara_tex_L_02"};
constexpr const char* kChampionPictureTexture = "dummy_chr_result";
constexpr const char* kChampionIconTextures[3] = {"dummy_playericon_bg_m", "dummy_playericon_chara_m",
                                                  "dummy_playericon_frame_m"};
constexpr int kMediumIconSize = 1;  // the size index of "common/playericon_M.narc"

// Reads one texture member of an archive; null (with a log line) when the archive, the member or
// its image cannot be read, so that the project's placeholder stays.
std::unique_ptr<ResTex> LoadBracketTexture(const char* archive, int member) {
    if (archive == nullptr || archive[0] == 0 || member < 0) return nullptr;
    const uint32_t id = file::ArchiveOpen(archive, 0, false);
    if (id == file::kInvalidArchiveId) {
        log::Warn("tournament: no archive \"%s\"", archive);
        return nullptr;
    }
    std::unique_ptr<ResTex> texture = ResTex::FromArchive(id, member, 0);
    // Released before the picture is judged, so the failing return below does not leave the
    // archive open.
    file::ArchiveRelease(id);
    if (texture == nullptr || texture->Width() == 0 || texture->Height() == 0) {
        log::Warn("tournament: member %d of \"%s\" is not a usable picture", member, archive);
        return nullptr;
    }
    return texture;
}

}  // namespace


void EntrantColour(uint8_t entrant, uint8_t* r, uint8_t* g, uint8_t* b) {
    // The mask keeps the table index within 0-7 for any byte: entrant 9 would take the colour of
    // entrant 1.
    const uint8_t* c = kEntrantColours[entrant & 7];
    *r = c[0];
    *g = c[1];
    *b = c[2];
}

TournamentBracketView::TournamentBracketView(TaskBase* owner) : owner_(owner) {}

// Layer handles and attached texts are let go first, then the players, then the projects the
// players were made from. The loaded pictures are held by owning members, which are destroyed
// after this body, so they outlast the scenes that draw them. A new layer, player or project has
// to be added in the same order.
TournamentBracketView::~TournamentBracketView() {
    bracket_.ReleaseRef();
    for (uint8_t i = 0; i < kSlotCount; ++i) {
        lines_[i].ReleaseRef();
        slotPanels_[i].ReleaseRef();
    }
    for (TideWalkLayerHandle& l : tokens_) l.ReleaseRef();
    for (TideWalkLayerHandle& l : iconLayers_) l.ReleaseRef();
    for (TideWalkLayerHandle& l : matchLines_) l.ReleaseRef();
    for (TideWalkLayerHandle& l : versusCopies_) l.ReleaseRef();
    // The score items are tasks under the owner and go with it.
    frame_.reset();
    arrows_.ReleaseRef();
    versus_.ReleaseRef();
    notice_layer_.ReleaseRef();
    entry_.ReleaseRef();
    for (TideWalkLayerHandle* l : {&championBg_, &championChara_, &championUser_, &championFont_}) l->ReleaseRef();
    chara_[0].ReleaseRef();
    chara_[1].ReleaseRef();
    pause_.ReleaseRef();
    pauseItems_[0].ReleaseRef();
    pauseItems_[1].ReleaseRef();
    backdrop_.ReleaseRef();
    championText_.Clear();
    for (SystemTextControl& words : championWords_) words.Clear();
    delete pausePlayer_;
    delete championPlayer_;
    delete announcePlayer_;
    delete player_;
    delete playerA_;
    delete marksPlayer_;
    delete marksProject_;
    delete pauseProject_;
    delete championProject_;
    delete announceProject_;
    delete project_;
}

// Fills the encoded form only. The score label and the champion's texts are read from
// messageTexts_, which the UTF-16 overload sets along with the encoded form. An empty text is
// ignored, so the earlier message stays.
void TournamentBracketView::SetMessage(uint32_t index, const std::string& text) {
    if (index < kMessageCount && !text.empty()) messages_[index] = text;
}

void TournamentBracketView::SetMessage(uint32_t index, const std::u16string& text) {
    if (index >= kMessageCount || text.empty()) return;
    messageTexts_[index] = text;
    messages_[index] = TideWalk::EncodeTextCastString(text);
}

// The index is the character id, not the grid slot; EntrantName converts a slot to an id before it
// reads this table. Names are cut to 17 UTF-16 units.
void TournamentBracketView::SetCharacterName(uint32_t id, const std::u16string& name) {
    if (id < kCharacterSlots) characterNames_[id] = name.substr(0, 17);
}

// Redraws each mark that carries this entrant, since one entrant can stand at a slot and at a
// third-place mark. An empty name takes the override away, and EntrantName falls back to the
// character's name or the numbered label.
void TournamentBracketView::SetEntrantName(uint8_t entrant, const std::u16string& name) {
    if (entrant >= kMaxEntrants) return;
    names_[entrant] = name.substr(0, 17);
    if (!Built()) return;
    for (uint8_t m = 0; m < kMarkCount; ++m)
        if (marks_[m].set && marks_[m].entrant == entrant) ApplyMark(m);
}

// ---- Frame

void TournamentBracketView::Load() {
    // Each project is loaded on its own and a missing one is only logged. Build skips the block of
    // a null project, so the rest of the view still comes up.
    project_ = menu::LoadMenuProjectFile(owner_, kBracketArchive);
    if (project_ == nullptr) log::Error("tournament: the bracket project \"%s\" is missing", kBracketArchive);
    announceProject_ = menu::LoadMenuProjectFile(owner_, kAnnounceArchive);
    if (announceProject_ == nullptr) log::Error("tournament: the announcement project \"%s\" is missing", kAnnounceArchive);
    championProject_ = menu::LoadMenuProjectFile(owner_, kChampionArchive);
    if (championProject_ == nullptr) log::Error("tournament: the champion project \"%s\" is missing", kChampionArchive);
    marksProject_ = menu::LoadMenuProjectFile(owner_, menu::charasel::kIconArchive);
    if (marksProject_ == nullptr) log::Error("tournament: the marks' project \"%s\" is missing", menu::charasel::kIconArchive);
    pauseProject_ = menu::LoadMenuProjectFile(owner_, kPauseArchive);
    if (pauseProject_ == nullptr) log::Error("tournament: the pause menu's project \"%s\" is missing", kPauseArchive);
    phase_ = kPhaseBuild;
}

// Makes the players, fetches their layers, copies the layers needed more than once and hides what
// each scene has but does not use here. It runs once, after Load, and ends by writing the stored
// state into the new layers.
void TournamentBracketView::Build() {
    if (project_ != nullptr) {
        // Bracket A at the back: the bracket, the slots' lines and panels, the entry arrows.
        playerA_ = new TideWalkScenePlayer(owner_, project_, kBracketScene);
        playerA_->SetLayer(kBracketDrawLayer);
        bracket_ = playerA_->GetLayer("bracket");
        arrows_ = playerA_->GetLayer("ref_arrow");
        for (uint8_t i = 0; i < kSlotCount; ++i) {
            lines_[i] = playerA_->GetLayer(("chara_icon_pos" + Str(i + 1)).c_str());
            PlayLayer(lines_[i], "loop");
            Sample(playerA_, lines_[i], "off_text");
        }
        slotPanels_[0] = playerA_->GetLayer("ref_base");
        // The scene holds one panel; the other seven are copies of it. Without the original
        // nothing is copied and the panel handles stay empty.
        for (uint8_t i = 1; i < kSlotCount && !slotPanels_[0].IsEmpty(); ++i)
            slotPanels_[i] = playerA_->InsertLayerCopy(slotPanels_[0]);
        for (TideWalkLayerHandle& line : lines_) line.ApplyCurrentFrame();
        for (const char* name : {"icon_vs", "notice"}) playerA_->GetLayer(name).SetVisible(false);
        // Bracket B in front: the match lines (the icons' places and the scores), the versus mark
        // with the two copies of a line that follow the players of a versus, and the notice.
        player_ = new TideWalkScenePlayer(owner_, project_, kBracketScene);
        player_->SetLayer(kDrawLayer);
        versus_ = player_->GetLayer("icon_vs");
        notice_layer_ = player_->GetLayer("notice");
        for (uint8_t i = 0; i < kSlotCount; ++i) matchLines_[i] = player_->GetLayer(("chara_icon_pos" + Str(i + 1)).c_str());
        // Positions 8-16 have no layer of their own in the scene, so each gets a copy of the line
        // named in kMatchLineSources. Position 13, for example, copies the line of slot 4, the
        // first slot of the lower half.
        for (uint8_t p = kSlotCount; p < kPositionCount; ++p) {
            const TideWalkLayerHandle& source = matchLines_[kMatchLineSources[p - kSlotCount]];
            if (!source.IsEmpty()) matchLines_[p] = player_->InsertLayerCopy(source);
        }
        for (uint8_t p = kSlotCount; p < kThirdPlacePosition; ++p)
            Sample(player_, matchLines_[p], "length", kMatchLineFrames[p - kSlotCount]);
        PlayLayer(matchLines_[kThirdPlacePosition], "move_third_l");
        PlayLayer(matchLines_[kThirdPlacePosition + 1], "move_third_r");
        // In this player the lines serve as anchors for icons and scores. The visible slot lines
        // are those of the player behind, so the line part is switched off here.
        for (TideWalkLayerHandle& line : matchLines_) {
            Sample(player_, line, "off_text");
            TideWalkCastHandle lineCast = line.GetCast("null_line");
            if (!lineCast.IsEmpty()) lineCast.SetDisplayFlag(false);
        }
        for (TideWalkLayerHandle& copy : versusCopies_)
            if (!matchLines_[0].IsEmpty()) copy = player_->InsertLayerCopy(matchLines_[0]);
        for (const char* name : {"bracket", "chara_icon_pos1", "chara_icon_pos2", "chara_icon_pos3", "chara_icon_pos4",
                                 "chara_icon_pos5", "chara_icon_pos6", "chara_icon_pos7", "chara_icon_pos8",
                                 "ref_base", "ref_arrow"})
            player_->GetLayer(name).SetVisible(false);
        for (TideWalkLayerHandle* l : {&versus_, &notice_layer_, &versusCopies_[0], &versusCopies_[1]}) l->SetVisible(false);
        for (TideWalkLayerHandle& line : matchLines_) line.SetVisible(false);
        // The score texts of positions 8-16.
        for (uint8_t p = kSlotCount; p < kPositionCount; ++p) {
            // Score texts are separate tasks and not part of the scene, which is why
            // PlaceScoreTexts has to position and hide them by hand. Positions 0-7 get none, hence
            // the null checks wherever scoreItems_ is read.
            auto* item = new MessageManager(owner_, 1, kScoreCapacity);
            item->SetFontByName(kScoreFont, 0);
            item->SetSpeed(0);  // the whole text at once
            item->SetDrawLayer(kScoreDrawLayer);
            item->SetVisible(false);
            scoreItems_[p] = item;
        }
    }
    // The footer: the menu frame's hint layouts.
    frame_ = std::make_unique<menu::MenuFrame>(owner_, true);
    frame_->SetWhiteBoxVisible(false);
    frame_->SetButtonSet(0);
    if (pauseProject_ != nullptr) {
        pausePlayer_ = new TideWalkScenePlayer(owner_, pauseProject_, kPauseScene);
        pausePlayer_->SetLayer(kPauseDrawLayer);
        for (const char* name : {"pause_index_2", "pause_index_3", "pause_index_4", "pause_index_5", "pause_index_6",
                                 "pause_index_4_replay", "pause_panel", "replay_panel"})
            pausePlayer_->GetLayer(name).SetVisible(false);
        pause_ = pausePlayer_->GetLayer("pause_index_2");
        // A second window layer of the pause project serves as the backdrop of the announcement
        // and the champion, so both vanish if that project is missing.
        backdrop_ = pausePlayer_->GetLayer("pause_index_3");
        pauseItems_[0] = pausePlayer_->GetLayer("pause_panel");
        if (!pauseItems_[0].IsEmpty()) pauseItems_[1] = pausePlayer_->InsertLayerCopy(pauseItems_[0]);
        for (int i = 0; i < 2; ++i) {
            pauseItems_[i].SetVisible(false);
            // The same cell goes to both casts, so an item keeps its wording when the cursor comes
            // or goes.
            SetCell(pauseItems_[i], "font_on", kPauseItemCells[i]);
            SetCell(pauseItems_[i], "font_off", kPauseItemCells[i]);
        }
        // The window keeps its title; the backdrop is only the dimming and the window.
        for (const char* cast : {"player_L", "player_R"}) ShowCast(pause_, cast, false);
        for (const char* cast : {"player_L", "player_R", "po_logo", "nobashi_logo", "zu_logo", "window", "window_edge"})
            ShowCast(backdrop_, cast, false);
    }
    if (marksProject_ != nullptr) {
        namespace cs = menu::charasel;
        marksPlayer_ = new TideWalkScenePlayer(owner_, marksProject_, cs::kIconScene);
        marksPlayer_->SetLayer(kMarksDrawLayer);
        for (const char* name : {cs::kTeamBgLayer, cs::kTeamPositionsLayer, cs::kTeamCursorLayer, cs::kArrowLayer,
                                 cs::kIconLayer, cs::kCellPositionsLayer, cs::kCursorTagLayer, cs::kCursorFrameLayer,
                                 cs::kTimerLayer})
            marksPlayer_->GetLayer(name).SetVisible(false);
        tokens_[0] = marksPlayer_->GetLayer(cs::kTeamCursorLayer);
        for (uint8_t i = 1; i < kMarkCount && !tokens_[0].IsEmpty(); ++i) tokens_[i] = marksPlayer_->AddLayerCopy(tokens_[0]);
        // The icons are drawn under the marks.
        for (TideWalkLayerHandle& icon : iconLayers_)
            if (!tokens_[0].IsEmpty()) icon = marksPlayer_->InsertLayerCopy(tokens_[0]);
        for (TideWalkLayerHandle* layers : {tokens_, iconLayers_}) {
            // Iterating over two array pointers loses their sizes, so the count is found again by
            // comparing the pointer: kMarkCount for the marks, kPositionCount for the icons.
            const int count = layers == tokens_ ? kMarkCount : kPositionCount;
            for (int i = 0; i < count; ++i) {
                // Shown only while the motion is applied, as Sample and PlaceVersus do with their
                // layers. ApplyMark and ApplyIcon decide later what is really seen.
                layers[i].SetVisible(true);
                PlayLayer(layers[i], "typ_bracket");
                layers[i].SetVisible(false);
            }
        }
    }
    if (announceProject_ != nullptr) {
        announcePlayer_ = new TideWalkScenePlayer(owner_, announceProject_, kAnnounceScene);
        announcePlayer_->SetLayer(kAnnounceDrawLayer);
        entry_ = announcePlayer_->GetLayer("entry_controller");
        chara_[0] = announcePlayer_->GetLayer("chara_1");
        chara_[1] = announcePlayer_->GetLayer("chara_2");
        announcePlayer_->SetVisible(false);
    }
    if (championProject_ != nullptr) {
        championPlayer_ = new TideWalkScenePlayer(owner_, championProject_, kChampionScene);
        championPlayer_->SetLayer(kAnnounceDrawLayer);
        championBg_ = championPlayer_->GetLayer("bg");
        championChara_ = championPlayer_->GetLayer("Charactor");
        championUser_ = championPlayer_->GetLayer("username");
        championFont_ = championPlayer_->GetLayer("Systemfont");
        // The win dialogue's own layers of the project are not the champion's.
        for (const char* name : {"chara", "title", "icon"}) championPlayer_->GetLayer(name).SetVisible(false);
        championChara_.SetVisible(true);
        championPlayer_->SetVisible(false);
        championText_.Attach(championFont_, kChampionNameCast, 0);
        championText_.SetDrawLayer(kChampionNameDrawLayer);
        championText_.SetVisible(false);
        for (int i = 0; i < 2; ++i) {
            championWords_[i].Attach(championChara_, kChampionWordCasts[i], 0);
            championWords_[i].SetDrawLayer(kChampionNameDrawLayer);
            championWords_[i].SetVisible(false);
        }
    }
    // Must be set before the calls below: PlayBracketLoop and the Apply methods return at once
    // while Built() is false, and the stored state would never reach the layers.
    built_ = true;
    phase_ = kPhaseIdle;
    PlayBracketLoop();
    ApplyAll();
    // A notice given before the layout existed (the return from a match) comes in now.
    if (noticeFrames_ > 0 && !notice_layer_.IsEmpty()) {
        notice_layer_.SetVisible(true);
        PlayLayer(notice_layer_, "in");
    }
}

// Replays the stored state into fresh layers, which lets callers fill the view before it is built.
// A new setter that stores its value before the build needs its Apply method called here too.
void TournamentBracketView::ApplyAll() {
    ApplyFixedTexts();
    for (uint8_t s = 0; s < kSlotCount; ++s) {
        SetSlotPanel(s, slotEmpty_[s]);
        ApplyLine(s);
    }
    for (uint8_t m = 0; m < kMarkCount; ++m) ApplyMark(m);
    for (uint8_t p = 0; p < kPositionCount; ++p) {
        ApplyIcon(p);
        ApplyScore(p);
    }
    ApplyThird();
    ApplyArrows();
    ApplyHintAndNotice();
    ApplyHint();
    ApplyAnnounceTitle();
    ApplyAnnouncement();
    ApplyClaimMotion(0);
    ApplyClaimMotion(1);
    // An announcement opened before the build goes straight to its loop; its "in" motion is not
    // made up for.
    if (announcePlayer_ != nullptr && announceShown_) {
        announcePlayer_->SetVisible(true);
        PlayLayer(entry_, "loop");
    }
    ApplyChampion();
    ShowBackdrop(backdropShown_);
    ApplyPause();
}

// The titles, labels and button captions that do not change while the view is up.
void TournamentBracketView::ApplyFixedTexts() {
    const struct {
        const TideWalkLayerHandle* layer;
        const char* cast;
        uint32_t message;
    } texts[] = {{&bracket_, "title", kMessageTitle},
                 {&bracket_, "champion_label", kMessageChampionMark},
                 {&bracket_, "third_title", kMessageThirdTitle}};
    // An empty message is skipped, so the text that the project itself carries stays visible.
    for (const auto& t : texts)
        if (!messages_[t.message].empty()) SetText(*t.layer, t.cast, messages_[t.message]);
}

// Load and Build run within one call and return before the common steps, so counters such as the
// notice's do not run during the build. Afterwards each call advances the current phase by one
// frame, then runs the steps that do not depend on the phase. The order matters: lines move first,
// then whatever hangs on them.
void TournamentBracketView::Update() {
    switch (phase_) {
        case kPhaseLoad:
            Load();
            [[fallthrough]];
        case kPhaseBuild:
            Build();
            return;
        case kPhaseBracketIn:
            // A missing layer counts as finished here and in the other waiting phases, so that a
            // caller waiting for idle does not wait for ever.
            if (bracket_.IsEmpty() || bracket_.IsAnimationEnded()) phase_ = kPhaseIdle;
            break;
        case kPhaseIncomingLines: {
            ++counter_;
            const float t = Clamp01(static_cast<float>(counter_) / kVersusGrowFrames);
            // Linear growth from lineFrom_ to lineTo_. For a round 2 match that is 33 to 45, so
            // half of kVersusGrowFrames gives 39. Clamp01 makes the last frame land exactly on
            // lineTo_.
            for (int i = 0; i < 2; ++i) SetSlotLineLength(animSlots_[i], lineFrom_ + (lineTo_ - lineFrom_) * t);
            if (counter_ >= kVersusGrowFrames) {
                versusShown_ = true;
                // The place comes first, because its motion would otherwise replace "in" as the
                // layer's current motion. PlaceVersus also puts back the visibility it found, so
                // the mark has to be shown after it.
                PlaceVersus(versusRound_, versusIndex_, false);
                versus_.SetVisible(true);
                PlayLayer(versus_, "in");
                for (int i = 0; i < 2; ++i) ShowVersusCopy(i, lines_[animSlots_[i]]);
                PlaySe(kSeVersus);
                phase_ = kPhaseVersus;
                counter_ = 0;
            }
            break;
        }
        case kPhaseVersus:
            if (++counter_ >= kVersusShowFrames) phase_ = kPhaseIdle;
            break;
        case kPhaseResultLines: {
            ++counter_;
            const float t = Clamp01(static_cast<float>(counter_) / kResultGrowFrames);
            // Only the winner's line moves; AnimateResultLines has already set the loser's line
            // back. The icon and score at the target appear when the line arrives, not before.
            SetSlotLineLength(animSlots_[animWinner_], lineFrom_ + (lineTo_ - lineFrom_) * t);
            if (counter_ >= kResultGrowFrames) {
                ShowIcon(animTarget_, true);
                ShowScoreText(animTarget_, true);
                PlaySe(kSeShuffle);
                phase_ = kPhaseIdle;
            }
            break;
        }
        // Works like the result phase for a single line, but without a score and without a sound,
        // since nothing was played.
        case kPhaseByeLine: {
            ++counter_;
            const float t = Clamp01(static_cast<float>(counter_) / kByeGrowFrames);
            SetSlotLineLength(animSlots_[0], lineFrom_ + (lineTo_ - lineFrom_) * t);
            if (counter_ >= kByeGrowFrames) {
                ShowIcon(animTarget_, true);
                phase_ = kPhaseIdle;
            }
            break;
        }
        case kPhaseAnnounceIn:
            if (entry_.IsEmpty() || entry_.IsAnimationEnded()) {
                PlayLayer(entry_, "loop");
                phase_ = kPhaseIdle;
            }
            break;
        case kPhaseAnnounceOut:
            // First waits out kAnnounceCloseFrames, then starts the "out" motions. On later
            // updates the running "out" motion shows that they have been started, and the window
            // is put away once both the announcement and the backdrop have finished.
            if (++counter_ > kAnnounceCloseFrames) {
                if (!IsLayerPlaying(entry_, "out")) {
                    PlayLayer(entry_, "out");
                    PlayLayer(backdrop_, "out");
                } else if (entry_.IsAnimationEnded() && (backdrop_.IsEmpty() || backdrop_.IsAnimationEnded())) {
                    if (announcePlayer_ != nullptr) announcePlayer_->SetVisible(false);
                    ShowBackdrop(false);
                    announceShown_ = false;
                    phase_ = kPhaseIdle;
                }
            }
            // Without an announcement layer there is no motion to wait for, so the phase ends in
            // the first update.
            if (entry_.IsEmpty()) {
                ShowBackdrop(false);
                announceShown_ = false;
                phase_ = kPhaseIdle;
            }
            break;
        case kPhaseChampionIn:
            if (championBg_.IsEmpty() || championBg_.IsAnimationEnded()) {
                for (TideWalkLayerHandle* l : {&championBg_, &championChara_, &championUser_, &championFont_})
                    PlayLayer(*l, "loop");
                phase_ = kPhaseIdle;
            }
            break;
        case kPhaseChampionOut:
            if ((championBg_.IsEmpty() || championBg_.IsAnimationEnded()) &&
                (backdrop_.IsEmpty() || backdrop_.IsAnimationEnded())) {
                ShowBackdrop(false);
                if (championPlayer_ != nullptr) championPlayer_->SetVisible(false);
                championText_.SetVisible(false);
                for (SystemTextControl& words : championWords_) words.SetVisible(false);
                championShown_ = false;
                phase_ = kPhaseIdle;
            }
            break;
        case kPhaseCpuPlacement:
            CpuPlacementStep();
            break;
        default:
            break;
    }
    VersusStep();
    PauseCloseStep();
    // Runs after the phase switch, so panels, marks and icons take the line positions and the
    // alpha of this same frame. PlaceScoreTexts comes next for the same reason.
    FollowStep();
    PlaceScoreTexts();
    if (frame_ != nullptr) {
        auto* outgame = dynamic_cast<menu::OutgameTask*>(owner_);
        // An owner that is not an OutgameTask has no input to ask, and the footer then shows the
        // keyboard hints.
        frame_->UpdateDeviceHintType(outgame == nullptr || outgame->Input().IsKeyboardInUse());
        frame_->UpdateNameText();
    }
    if (championText_.IsActive()) championText_.Update();
    for (SystemTextControl& words : championWords_)
        if (words.IsActive()) words.Update();
    for (uint8_t p = 0; p < 2; ++p) {
        // An unmarked claim goes back to rest once its mark has gone out.
        if (claims_[p].state == kClaimUnmarking &&
            (chara_[p].IsEmpty() || !IsLayerPlaying(chara_[p], "out_mark") || chara_[p].IsAnimationEnded())) {
            claims_[p].state = kClaimEntry;
            ApplyClaimMotion(p);
        }
    }
    if (noticeFrames_ > 0 && --noticeFrames_ == 0) PlayLayer(notice_layer_, "out");
    // A negative value means not counting. ShowChampion sets it to 0; from there the sound and the
    // return of the tournament music come at fixed frames, and the count ends. It runs apart from
    // the phase, so closing the champion early does not stop it.
    if (championFrames_ >= 0) {
        ++championFrames_;
        if (championFrames_ == kChampionSoundFrame) PlaySe(kSeChampion);
        if (championFrames_ >= kChampionMusicFrame) {
            StartBgm(0);
            championFrames_ = -1;
        }
    }
}

// Takes the versus mark from "in" to its loop, and hides it once "out" has ended. CloseVersus and
// CloseThirdPlaceVersus only start "out" and rely on this step for the rest.
void TournamentBracketView::VersusStep() {
    if (versus_.IsEmpty() || !versus_.IsVisible()) return;
    if (IsLayerPlaying(versus_, "in") && versus_.IsAnimationEnded()) PlayLayer(versus_, "loop");
    if (IsLayerPlaying(versus_, "out") && versus_.IsAnimationEnded()) versus_.SetVisible(false);
}

// Shortens a wait without dropping what happens at its end. The growing lines are set one frame
// before the end, so the next Update draws the full length and runs the end actions once. Phases
// that wait for a motion, such as the bracket or the champion coming in, are not shortened.
void TournamentBracketView::SkipWait() {
    switch (phase_) {
        case kPhaseIncomingLines: counter_ = kVersusGrowFrames - 1; break;
        case kPhaseVersus: counter_ = kVersusShowFrames; break;
        case kPhaseResultLines: counter_ = kResultGrowFrames - 1; break;
        case kPhaseByeLine: counter_ = kByeGrowFrames - 1; break;
        case kPhaseAnnounceOut: counter_ = std::max(counter_, kAnnounceCloseFrames); break;
        case kPhaseCpuPlacement:
            // The first skip lands all remaining CPU entrants at once with a single sound; a
            // second skip ends the pause that follows. cpuNext_ is raised before ApplyMark, since
            // ApplyMark treats slots from cpuNext_ on as still waiting.
            if (cpuNext_ < cpuCount_) {
                while (cpuNext_ < cpuCount_) {
                    const uint8_t s = cpuSlots_[cpuNext_++];
                    ApplyMark(s);
                }
                PlaySe(kSeLanding);
            } else {
                phase_ = kPhaseIdle;
            }
            break;
        default:
            break;
    }
}

// ---- Bracket

void TournamentBracketView::PlayBracketIn() {
    PlayBracketMotion("in");
    phase_ = kPhaseBracketIn;
}

void TournamentBracketView::PlayBracketLoop() { PlayBracketMotion("loop"); }

// Bracket A (the bracket and the slots' lines) and bracket B's match lines of positions 8-16
// shown with the motion; the marks and icons follow the lines' alpha.
void TournamentBracketView::PlayBracketMotion(const char* motion) {
    if (!Built()) return;
    bracket_.SetVisible(true);
    PlayLayer(bracket_, motion);
    for (TideWalkLayerHandle& line : lines_) PlayLayer(line, motion);
    // Begins at position 8: the lines of positions 0-7 in this player were only sources for the
    // copies and remain hidden.
    for (uint8_t p = kSlotCount; p < kPositionCount; ++p) {
        matchLines_[p].SetVisible(true);
        PlayLayer(matchLines_[p], motion);
    }
    if (playerA_ != nullptr) playerA_->SetVisible(true);
    if (player_ != nullptr) player_->SetVisible(true);
    FollowStep();
}

void TournamentBracketView::SetSlotPanel(uint8_t slot, bool empty) {
    if (slot >= kSlotCount) return;
    slotEmpty_[slot] = empty;
    if (!Built()) return;
    PlayLayer(slotPanels_[slot], empty ? "typ_no_entry" : "typ_entry");
    SetText(slotPanels_[slot], "empty", empty ? messages_[kMessageNoEntry] : "");
    slotPanels_[slot].ApplyCurrentFrame();
}

void TournamentBracketView::ShowEntryArrow() {
    arrowsShown_ = true;
    ApplyArrows();
}

void TournamentBracketView::HideEntryArrow() {
    arrowsShown_ = false;
    ApplyArrows();
}

void TournamentBracketView::PlaceEntryCursor(uint8_t slot, bool left, bool right) {
    // An invalid slot reads as 0, since ApplyArrows uses the value as an index without a further
    // test.
    arrowSlot_ = slot < kSlotCount ? slot : 0;
    arrowLeft_ = left;
    arrowRight_ = right;
    ApplyArrows();
}

void TournamentBracketView::ApplyArrows() {
    if (!Built() || arrows_.IsEmpty()) return;
    // Both arrows are moved to the slot's base point. Each side is then switched through its inner
    // cast, so one arrow can show while the other is hidden.
    arrows_.SetVisible(arrowsShown_);
    const TideWalkCastHandle base = lines_[arrowSlot_].GetCast("pos_base");
    if (!base.IsEmpty()) {
        float at[2], scale[2];
        base.GetWorldPositionAndScale(at, scale);
        for (const char* cast : {"arrow_l", "arrow_r"}) arrows_.GetCast(cast).SetPositionAndScale(at, nullptr);
    }
    ShowCast(arrows_, "arrow_l01", arrowLeft_);
    ShowCast(arrows_, "arrow_r01", arrowRight_);
    arrows_.ApplyCurrentFrame();
}

// Takes the number of rounds the slot has come through: 0 leaves the line at its start, 2 puts it
// at frame 60, and a value above 3 reads as 0.
void TournamentBracketView::SetSlotLineRound(uint8_t slot, uint8_t round) {
    SetSlotLineLength(slot, round <= 3 ? kRoundLength[round] : 0);
}

void TournamentBracketView::SetSlotLineLength(uint8_t slot, float frame) {
    if (slot >= kSlotCount) return;
    lineLength_[slot] = frame;
    ApplyLine(slot);
}

// The line's "length" motion sampled at the line's frame.
void TournamentBracketView::ApplyLine(uint8_t slot) {
    if (!Built() || lines_[slot].IsEmpty()) return;
    // The length motion moves the line's end, and the slot's mark rides on that end, so FollowStep
    // has to come straight after.
    Sample(playerA_, lines_[slot], "length", lineLength_[slot]);
    FollowStep();
}

// Writes xy only when the result is true. The end is the point where the entrant's mark stands.
bool TournamentBracketView::GetSlotLineEnd(uint8_t slot, float* xy) const {
    if (!Built() || slot >= kSlotCount) return false;
    const TideWalkCastHandle end = lines_[slot].GetCast("null_chara");
    if (end.IsEmpty()) return false;
    float scale[2];
    end.GetWorldPositionAndScale(xy, scale);
    return true;
}

// Entrant ids count from 0 and labels from 1, so person entrant 2 is shown with the number 3. CPU
// numbers already start at 1 and are used as they are.
std::string TournamentBracketView::EntrantLabel(uint8_t entrant, uint8_t cpu) const {
    if (cpu != 0) return NumberedText(messages_[kMessageCpuLabel], cpu);
    return NumberedText(messages_[kMessagePersonLabel], entrant + 1);
}

std::string TournamentBracketView::EntrantName(uint8_t entrant, uint8_t cpu, uint8_t character) const {
    // A name given for the entrant wins, for a CPU entrant too. Next comes the character's name
    // for a CPU, or the numbered entrant text for a person. A grid slot without a character gives
    // an empty name.
    if (entrant < kMaxEntrants && !names_[entrant].empty()) return Ascii(names_[entrant]);
    if (cpu != 0) {
        // A CPU goes by its character's name.
        const int32_t id = menu::charasel::GetCharacterAtGridSlot(character);
        return id >= 0 && id < kCharacterSlots ? Ascii(characterNames_[id]) : std::string();
    }
    return NumberedText(messages_[kMessageEntrant], entrant + 1);
}

void TournamentBracketView::SetMark(uint8_t mark, uint8_t entrant, uint8_t cpuNumber, uint8_t character) {
    if (mark >= kMarkCount) return;
    MarkValue& m = marks_[mark];
    m.entrant = entrant;
    m.cpu = cpuNumber;
    m.character = character;
    m.set = true;
    ApplyMark(mark);
    // ApplyMark samples the entrant's colour motion on the slot's line, so the stored length is
    // sampled again after it.
    if (mark < kSlotCount) ApplyLine(mark);
}

void TournamentBracketView::ShowMark(uint8_t mark, bool shown) {
    if (mark >= kMarkCount) return;
    marks_[mark].shown = shown;
    ApplyMark(mark);
}

void TournamentBracketView::SetMarkLost(uint8_t mark, bool lost) {
    if (mark >= kMarkCount) return;
    marks_[mark].lost = lost;
    ApplyMark(mark);
}

void TournamentBracketView::ApplyMark(uint8_t mark) {
    if (!Built()) return;
    const MarkValue& m = marks_[mark];
    // A CPU still to land in the placement animation shows a shuffling portrait and no label.
    bool waiting = false;
    // Slots in cpuSlots_ from cpuNext_ on have not landed yet. With slots 5, 6, 7 and cpuNext_ at
    // 1, slot 5 is shown in full while 6 and 7 still shuffle. Outside the placement phase no mark
    // is waiting.
    if (phase_ == kPhaseCpuPlacement)
        for (uint8_t i = cpuNext_; i < cpuCount_; ++i) waiting = waiting || cpuSlots_[i] == mark;
    const bool shown = m.shown && m.set;
    if (mark < kSlotCount) {
        // The slot's panel: the entrant's stripe, label and name, shaded once the entrant has lost.
        TideWalkLayerHandle& layer = slotPanels_[mark];
        ShowCast(layer, "label", shown && !waiting);
        ShowCast(layer, "name", shown && !waiting);
        ShowCast(layer, "stripe", shown);
        ShowCast(layer, "shade", shown && m.lost);
        if (shown) {
            SetText(layer, "label", EntrantLabel(m.entrant, m.cpu));
            SetText(layer, "name", EntrantName(m.entrant, m.cpu, m.character));
            uint8_t r, g, b;
            EntrantColour(m.entrant, &r, &g, &b);
            layer.GetCast("stripe").SetColorRGB(r, g, b);
        }
        layer.ApplyCurrentFrame();
    }
    ApplyToken(mark, waiting);
}

// slotPortrait_ remembers the cell for the eight slots only, while the layer is set for the two
// third-place marks as well.
void TournamentBracketView::SetSlotPortrait(uint8_t slot, int cell) {
    if (slot < kSlotCount) slotPortrait_[slot] = cell;
    if (slot < kMarkCount) SetCell(tokens_[slot], "team_icon", cell);
}

// The image cell of an entrant's label: the person's label, or the computer's number (cell n + 1
// for computer n).
static int MarkLabelCell(uint8_t cpuNumber) { return cpuNumber == 0 ? 0 : cpuNumber + 1; }

int TournamentBracketView::GetMarkLabelCell(uint8_t mark) const {
    if (mark >= kMarkCount || !marks_[mark].set) return -1;
    return MarkLabelCell(marks_[mark].cpu);
}

// A mark: the entrant's label ("cursor1p_bracket".."cursor8p_bracket") and the entrant's motion
// ("1p".."8p", the ring's colour), the character (a CPU still to land shows the shuffled one), the
// line it rides on coloured for the entrant, and greyed once the entrant has lost.
void TournamentBracketView::ApplyToken(uint8_t mark, bool waiting) {
    TideWalkLayerHandle& token = tokens_[mark];
    if (token.IsEmpty()) return;
    const MarkValue& m = marks_[mark];
    const bool shown = m.shown && m.set;
    token.SetVisible(shown);
    // A mark that was never set has no entrant to draw; the line above has already hidden it.
    if (!m.set) return;
    SetCell(token, "cursor" + Str((m.entrant & 7) + 1) + "p_bracket", MarkLabelCell(m.cpu));
    PlayLayer(token, EntrantMotion("", m.entrant).c_str());
    ShowCast(token, "cursor_nul", !waiting);
    // Each call for a waiting mark takes a new draw, which is what makes the portrait shuffle. The
    // draws come from the process-wide generator, so they also move on the sequence that other
    // users of it see.
    SetSlotPortrait(mark, waiting ? static_cast<int>(SysRand(24)) : m.character);
    PlayLayer(token, m.lost && !waiting ? "lose_bracket" : "win_bracket");
    // The pose's own alphas, which the bracket's alpha scales.
    markPoseAlpha_[mark][0] = token.GetCast("team_icon").GetAlpha();
    markPoseAlpha_[mark][1] = token.GetCast("ring").GetAlpha();
    if (mark < kSlotCount) Sample(playerA_, lines_[mark], EntrantMotion("typ_", m.entrant).c_str());
    else Sample(player_, versusCopies_[mark - kSlotCount], EntrantMotion("typ_", m.entrant).c_str());
    // FollowStep overwrites both alphas with scaled values. They therefore have to be read above,
    // right after the pose has set them afresh; read later, they would already be faded and would
    // fade again with every call.
    FollowStep();
}

const TideWalkLayerHandle& TournamentBracketView::MarkLine(uint8_t mark) const {
    // Marks 8 and 9 ride on the match lines of positions 15 and 16, the two players of the match
    // for third place. The mark has to be below kMarkCount, as there is no range test.
    return mark < kSlotCount ? lines_[mark] : matchLines_[kThirdPlacePosition + (mark - kSlotCount)];
}

// Positions 0-7 stand on their slot's "pos_base" (bracket A), 8-16 on their match line's end.
TideWalkCastHandle TournamentBracketView::IconAnchor(uint8_t position) const {
    return position < kSlotCount ? lines_[position].GetCast("pos_base") : matchLines_[position].GetCast("null_chara");
}

// The follow step: the bracket's alpha (that of the first line's end) goes to the slot panels, the
// entry arrows, the marks and the icons; the panels stand on their slots' "pos_base", the marks on
// their lines' ends and the icons on their anchors.
void TournamentBracketView::FollowStep() {
    if (!Built()) return;
    const TideWalkCastHandle source = lines_[0].GetCast("null_chara");
    // If the first line is missing, the last alpha is kept. The 0.5 added in the conversions
    // rounds instead of cutting off, so an alpha of 128 comes back as 128 after the division by
    // 255.
    if (!source.IsEmpty()) followAlpha_ = static_cast<float>(source.GetAlpha()) / 255.0f;
    const uint8_t alpha = static_cast<uint8_t>(followAlpha_ * 255.0f + 0.5f);
    float at[2], scale[2];
    for (uint8_t slot = 0; slot < kSlotCount; ++slot) {
        const TideWalkCastHandle base = lines_[slot].GetCast("pos_base");
        TideWalkCastHandle all = slotPanels_[slot].GetCast("null_all");
        if (base.IsEmpty() || all.IsEmpty()) continue;
        base.GetWorldPositionAndScale(at, scale);
        all.SetPositionAndScale(at, nullptr);
        slotPanels_[slot].GetCast("base").SetAlphaRecursive(alpha);
        slotPanels_[slot].ApplyCurrentFrame();
    }
    for (const char* cast : {"arrow_l01", "arrow_r01"}) arrows_.GetCast(cast).SetAlphaRecursive(alpha);
    for (uint8_t mark = 0; mark < kMarkCount; ++mark) {
        TideWalkLayerHandle& token = tokens_[mark];
        const TideWalkCastHandle end = MarkLine(mark).GetCast("null_chara");
        if (token.IsEmpty() || end.IsEmpty()) continue;
        end.GetWorldPositionAndScale(at, scale);
        for (const char* cast : {"team_icon", "cursor_nul"}) token.GetCast(cast).SetPositionAndScale(at, nullptr);
        // A mark keeps its own pose alpha scaled by the bracket's: a pose at 200 with the bracket
        // half faded in is drawn at 100. Panels and icons take the bracket's alpha directly.
        token.GetCast("team_icon").SetAlphaRecursive(static_cast<uint8_t>(markPoseAlpha_[mark][0] * followAlpha_ + 0.5f));
        token.GetCast("ring").SetAlphaRecursive(static_cast<uint8_t>(markPoseAlpha_[mark][1] * followAlpha_ + 0.5f));
        token.ApplyCurrentFrame();
    }
    for (uint8_t p = 0; p < kPositionCount; ++p) {
        TideWalkLayerHandle& icon = iconLayers_[p];
        const TideWalkCastHandle anchor = IconAnchor(p);
        if (icon.IsEmpty() || anchor.IsEmpty()) continue;
        anchor.GetWorldPositionAndScale(at, scale);
        TideWalkCastHandle picture = icon.GetCast("team_icon");
        picture.SetPositionAndScale(at, nullptr);
        picture.SetAlphaRecursive(alpha);
        icon.ApplyCurrentFrame();
    }
}

// Accepts the third-place marks 8 and 9 as well, and gives a position for a hidden mark too;
// IsSlotMarkDrawn tells whether it is on screen.
bool TournamentBracketView::GetSlotMarkPosition(uint8_t slot, float* xy) const {
    if (!Built() || slot >= kMarkCount || tokens_[slot].IsEmpty()) return false;
    float scale[2];
    tokens_[slot].GetCast("team_icon").GetWorldPositionAndScale(xy, scale);
    return true;
}

bool TournamentBracketView::IsSlotMarkDrawn(uint8_t slot) const {
    return Built() && slot < kMarkCount && !tokens_[slot].IsEmpty() && tokens_[slot].IsVisible();
}

bool TournamentBracketView::GetIconPosition(uint8_t position, float* xy) const {
    if (!Built() || position >= kPositionCount || iconLayers_[position].IsEmpty()) return false;
    float scale[2];
    iconLayers_[position].GetCast("team_icon").GetWorldPositionAndScale(xy, scale);
    return true;
}

bool TournamentBracketView::IsIconDrawn(uint8_t position) const {
    return Built() && position < kPositionCount && !iconLayers_[position].IsEmpty() && iconLayers_[position].IsVisible();
}

bool TournamentBracketView::GetMarkBox(uint8_t mark, float box[4]) const {
    // The box starts as the portrait's and is widened to take in the ring and the label of this
    // entrant. The portrait is required; a missing ring or label is left out of the union.
    if (!IsSlotMarkDrawn(mark) || !marks_[mark].set) return false;
    const TideWalkLayerHandle& token = tokens_[mark];
    if (!CastBox(token.GetCast("team_icon"), box)) return false;
    const std::string label = "cursor" + Str((marks_[mark].entrant & 7) + 1) + "p_bracket";
    for (const char* part : {"ring", label.c_str()}) {
        float b[4];
        if (!CastBox(token.GetCast(part), b)) continue;
        box[0] = std::min(box[0], b[0]), box[1] = std::min(box[1], b[1]);
        box[2] = std::max(box[2], b[2]), box[3] = std::max(box[3], b[3]);
    }
    return true;
}

bool TournamentBracketView::GetIconBox(uint8_t position, float box[4]) const {
    return IsIconDrawn(position) && CastBox(iconLayers_[position].GetCast("team_icon"), box);
}

void TournamentBracketView::SetIcon(uint8_t position, uint8_t entrant, uint8_t cpuNumber, uint8_t character) {
    if (position >= kPositionCount) return;
    icons_[position].entrant = entrant;
    icons_[position].cpu = cpuNumber;
    icons_[position].character = character;
    icons_[position].set = true;
    ApplyIcon(position);
}

void TournamentBracketView::ShowIcon(uint8_t position, bool shown) {
    if (position >= kPositionCount) return;
    icons_[position].shown = shown;
    ApplyIcon(position);
}

// An icon: the character's picture without the ring and labels, posed "lose_bracket".
void TournamentBracketView::ApplyIcon(uint8_t position) {
    if (!Built()) return;
    const IconValue& icon = icons_[position];
    TideWalkLayerHandle& layer = iconLayers_[position];
    if (layer.IsEmpty()) return;
    // Visibility follows the shown flag alone, unlike a mark, which also needs to have been set.
    // The icon's character should therefore be given before it is shown.
    layer.SetVisible(icon.shown);
    SetCell(layer, "team_icon", icon.character);
    ShowCast(layer, "cursor_nul", false);
    Sample(marksPlayer_, layer, "lose_bracket");
    FollowStep();
}

void TournamentBracketView::SetScoreText(uint8_t position, uint8_t score0, uint8_t score1, bool setsMode) {
    if (position >= kPositionCount) return;
    scores_[position].s0 = score0;
    scores_[position].s1 = score1;
    scores_[position].sets = setsMode;
    ApplyScore(position);
}

void TournamentBracketView::ShowScoreText(uint8_t position, bool shown) {
    if (position >= kPositionCount) return;
    scores_[position].shown = shown;
    ApplyScore(position);
}

// The score: the label of the table (message 1 for matches of several sets, 2 for one set,
// without its end and at most 63 characters), the two scores joined by " - " (at most 127).
std::u16string TournamentBracketView::GetScoreText16(uint8_t position) const {
    if (position >= kPositionCount) return u"";
    const ScoreValue& sc = scores_[position];
    const std::u16string& label = messageTexts_[sc.sets ? 1 : 2];
    // Without the end character find returns npos, the largest value, and the minimum becomes 63.
    // Scores 2 and 1 then add " 2 - 1" to the label.
    std::u16string text = label.substr(0, std::min(label.find(u'\uF8FF'), size_t{63}));
    const std::string numbers = " " + Str(sc.s0) + " - " + Str(sc.s1);
    text += std::u16string(numbers.begin(), numbers.end());
    return text.substr(0, kScoreCapacity - 1);
}

std::string TournamentBracketView::GetScoreText(uint8_t position) const {
    return TideWalk::EncodeTextCastString(GetScoreText16(position));
}

void TournamentBracketView::ApplyScore(uint8_t position) {
    // Positions 0-7 are slots and have no score item. A score stored for them is kept but not
    // drawn.
    if (!Built() || position < kSlotCount) return;
    const bool shown = scores_[position].shown;
    TideWalkLayerHandle& line = matchLines_[position];
    Sample(player_, line, shown ? "on_text" : "off_text");
    Sample(player_, line, "typ_normal");
    if (scoreItems_[position] != nullptr) scoreItems_[position]->SetVisible(shown);
    PlaceScoreTexts();
}

// Each score text stands at its match line's "sysfont", each frame.
void TournamentBracketView::PlaceScoreTexts() {
    if (!Built()) return;
    for (uint8_t p = kSlotCount; p < kPositionCount; ++p) {
        MessageManager* item = scoreItems_[p];
        if (item == nullptr) continue;
        const std::u16string text = GetScoreText16(p);
        // The item is filled anew on each call, and since its speed is 0 UpdateReveal brings out
        // the whole text at once. The cast's parameters go in after the text, so the item follows
        // the line as it moves or fades.
        item->Clear();
        item->SetText(text.c_str());
        item->UpdateReveal();
        TextCastParameter parameter;
        parameter.ReadFromCast(matchLines_[p].GetCast("sysfont"));
        ApplyTextCastParameterToMessage(item, parameter);
        // The item does not belong to the scene, so hiding the match line would not hide its
        // score. The line's own visibility is therefore tested here each time.
        item->SetVisible(scores_[p].shown && !matchLines_[p].IsEmpty() && matchLines_[p].IsVisible());
    }
}

bool TournamentBracketView::GetScorePlateBox(uint8_t position, float box[4]) const {
    if (!Built() || position < kSlotCount || position >= kPositionCount) return false;
    return CastBox(matchLines_[position].GetCast("text_plate"), box);
}

bool TournamentBracketView::GetChampionWindowBox(float box[4]) const {
    float shade[4];
    // Covers the panel together with its shadow: the smaller left and top and the larger right and
    // bottom of the two. Both casts have to exist.
    if (!Built() || !CastBox(championBg_.GetCast("panel"), box) || !CastBox(championBg_.GetCast("shadow"), shade))
        return false;
    for (int i = 0; i < 2; ++i) box[i] = std::min(box[i], shade[i]);
    for (int i = 2; i < 4; ++i) box[i] = std::max(box[i], shade[i]);
    return true;
}

bool TournamentBracketView::IsScoreTextDrawn(uint8_t position) const {
    return Built() && position >= kSlotCount && position < kPositionCount && scoreItems_[position] != nullptr &&
           scoreItems_[position]->IsVisible();
}

void TournamentBracketView::SetThirdPlaceShown(bool shown) {
    thirdShown_ = shown;
    ApplyThird();
}

void TournamentBracketView::ApplyThird() {
    if (!Built()) return;
    Sample(playerA_, bracket_, thirdShown_ ? "on_third" : "off_third");
}

// A versus copy of a line is shown over the line of a player of the versus: its end is moved onto
// the target's end, and it glows ("loop_active").
void TournamentBracketView::ShowVersusCopy(int i, const TideWalkLayerHandle& target) {
    TideWalkLayerHandle& copy = versusCopies_[i];
    if (!Built() || copy.IsEmpty()) return;
    copy.SetVisible(true);
    Sample(player_, copy, "off_text");
    // Played before the positions are read, so the copy's end is measured in the pose it will be
    // shown in.
    PlayLayer(copy, "loop_active");
    TideWalkCastHandle end = copy.GetCast("null_chara");
    const TideWalkCastHandle goal = target.GetCast("null_chara");
    if (end.IsEmpty() || goal.IsEmpty()) return;
    float own[2], at[2], local[2], scale[2];
    end.GetWorldPositionAndScale(own, scale);
    goal.GetWorldPositionAndScale(at, scale);
    end.GetPositionAndScale(local, scale);
    // The gap between the two ends on screen is added to the local position: local 10, own end at
    // 110 and goal at 150 give 50. This holds as long as the casts above it neither scale nor turn
    // the copy.
    const float moved[2] = {local[0] + at[0] - own[0], local[1] + at[1] - own[1]};
    end.SetPositionAndScale(moved, nullptr);
    copy.ApplyCurrentFrame();
}

void TournamentBracketView::HideVersusCopies() {
    for (TideWalkLayerHandle& copy : versusCopies_)
        if (!copy.IsEmpty()) copy.SetVisible(false);
}

// ---- Animations

void TournamentBracketView::AnimateCpuPlacement(uint8_t count, const uint8_t slots[kSlotCount]) {
    cpuCount_ = count > kSlotCount ? kSlotCount : count;
    // An invalid slot reads as 0, so that ApplyMark can use the stored value as an index.
    for (uint8_t i = 0; i < cpuCount_; ++i) cpuSlots_[i] = slots[i] < kSlotCount ? slots[i] : 0;
    cpuNext_ = 0;
    counter_ = 0;
    shuffleCounter_ = 0;
    tailCounter_ = 0;
    // The phase has to be set before the marks are applied, because ApplyMark treats a slot as
    // waiting only in this phase. Applied earlier, the CPU entrants would be revealed before their
    // landing.
    phase_ = kPhaseCpuPlacement;
    for (uint8_t i = 0; i < cpuCount_; ++i) ApplyMark(cpuSlots_[i]);
}

void TournamentBracketView::CpuPlacementStep() {
    if (cpuNext_ < cpuCount_) {
        if (++counter_ >= kCpuFirstLanding) {
            // The first landing takes kCpuFirstLanding updates. Setting the counter back by
            // kCpuNextLanding instead of to zero makes each later one come after kCpuNextLanding
            // updates.
            counter_ = kCpuFirstLanding - kCpuNextLanding;
            const uint8_t s = cpuSlots_[cpuNext_++];
            ApplyMark(s);
            PlaySe(kSeLanding);
        }
        // The test reads the counter before it is raised, so it passes on every third update: the
        // values seen are 0, 1, 2. Only slots that have not landed get a new portrait.
        if (shuffleCounter_++ >= 2) {
            shuffleCounter_ = 0;
            for (uint8_t i = cpuNext_; i < cpuCount_; ++i) ApplyMark(cpuSlots_[i]);
            PlaySe(kSeShuffle);
        }
        return;
    }
    // After the last landing the phase holds for kCpuTailFrames updates, so the final line-up can
    // be seen before the view goes idle.
    if (++tailCounter_ >= kCpuTailFrames) phase_ = kPhaseIdle;
}

// The versus mark goes to the match's place by its motion ("pos_1".."pos_4" round 1, "pos_5" and
// "pos_6" round 2, "pos_7" round 3, "pos_third"); a hidden mark is shown for that and hidden again.
void TournamentBracketView::PlaceVersus(uint8_t round, uint8_t index, bool third) {
    // The place is kept even before the build, since the line phase reads it again when the versus
    // opens.
    versusRound_ = round;
    versusIndex_ = index;
    versusThird_ = third;
    if (!Built() || versus_.IsEmpty()) return;
    std::string place = "pos_third";
    if (!third) {
        // Round 2, index 1 gives 5 + 1, so "pos_6". An index too large for its round falls back to
        // the round's first place, and round 0 is treated as round 1.
        const int first = round <= 1 ? 1 : round == 2 ? 5 : 7;
        const int count = round <= 1 ? 4 : round == 2 ? 2 : 1;
        place = "pos_" + Str(first + (index < count ? index : 0));
    }
    const bool shown = versus_.IsVisible();
    versus_.SetVisible(true);
    PlayLayer(versus_, place.c_str());
    versus_.SetVisible(shown);
}

void TournamentBracketView::AnimateMatchLines(uint8_t round, uint8_t index, const uint8_t slots[2]) {
    // Both slots must be below kSlotCount: when the lines have grown, the versus copies are placed
    // through lines_ with these values and no further test.
    animSlots_[0] = slots[0];
    animSlots_[1] = slots[1];
    const uint8_t r = round >= 1 && round <= 3 ? round : 1;
    lineFrom_ = kRoundStart[r];
    lineTo_ = kRoundHalf[r];
    versusRound_ = r;
    versusIndex_ = index;
    PlaceVersus(r, index, false);
    phase_ = kPhaseIncomingLines;
    counter_ = 0;
}

// The players of this match have no lines to grow, so the versus opens at once and the view goes
// straight to the versus phase. The copies lie over the match lines of positions 15 and 16.
void TournamentBracketView::AnimateThirdPlaceLines() {
    SetThirdPlaceShown(true);
    PlaceVersus(0, 0, true);
    versusShown_ = true;
    if (Built()) {
        versus_.SetVisible(true);
        PlayLayer(versus_, "in");
        for (int i = 0; i < 2; ++i) ShowVersusCopy(i, matchLines_[kThirdPlacePosition + i]);
    }
    PlaySe(kSeVersus);
    phase_ = kPhaseVersus;
    counter_ = 0;
}

void TournamentBracketView::AnimateResultLines(uint8_t round, uint8_t index, const uint8_t slots[2],
                                               uint8_t winnerPosition) {
    animSlots_[0] = slots[0];
    animSlots_[1] = slots[1];
    // The winner is a position within the match, 0 or 1, not a slot. Any other value, such as the
    // marker for no winner, reads as 0.
    animWinner_ = winnerPosition <= 1 ? winnerPosition : 0;
    const uint8_t r = round >= 1 && round <= 3 ? round : 1;
    animTarget_ = BracketPosition(r, index);
    // Hidden until the winner's line has reached this place; the result phase shows it again
    // together with the score.
    icons_[animTarget_].shown = false;
    ApplyIcon(animTarget_);
    const uint8_t loser = animSlots_[1 - animWinner_];
    lineFrom_ = kRoundHalf[r];
    lineTo_ = kRoundEnd[r];
    loserTo_ = kRoundStart[r];
    // The loser's line goes back in one step to where this round began, and its mark turns grey at
    // once. A loser of round 2 keeps the stretch won in round 1, up to frame 33.
    SetSlotLineLength(loser, loserTo_);
    SetMarkLost(loser, true);
    phase_ = kPhaseResultLines;
    counter_ = 0;
}

void TournamentBracketView::AnimateByeLine(uint8_t round, uint8_t index, uint8_t slot) {
    animSlots_[0] = slot;
    const uint8_t r = round >= 1 && round <= 3 ? round : 1;
    animTarget_ = BracketPosition(r, index);
    icons_[animTarget_].shown = false;
    ApplyIcon(animTarget_);
    // A bye runs the whole stretch of the round in one go, 0 to 33 in round 1, without the stop
    // halfway that a versus needs.
    lineFrom_ = kRoundStart[r];
    lineTo_ = kRoundEnd[r];
    phase_ = kPhaseByeLine;
    counter_ = 0;
}

void TournamentBracketView::CloseVersus(uint8_t round, uint8_t index) {
    // The mark is placed before "out" begins, because the place motion would otherwise replace it.
    // The copies disappear at once, while the mark stays until VersusStep sees the end of "out".
    PlaceVersus(round, index, false);
    if (Built() && versus_.IsVisible()) PlayLayer(versus_, "out");
    HideVersusCopies();
    versusShown_ = false;
    if (phase_ == kPhaseVersus) phase_ = kPhaseIdle;
}

void TournamentBracketView::CloseThirdPlaceVersus() {
    PlaceVersus(0, 0, true);
    if (Built() && versus_.IsVisible()) PlayLayer(versus_, "out");
    HideVersusCopies();
    versusShown_ = false;
    if (phase_ == kPhaseVersus) phase_ = kPhaseIdle;
}

// ---- Announcement

void TournamentBracketView::LoadMatchPlayer(uint8_t position, uint8_t character, uint8_t entrant, uint8_t cpuNumber) {
    if (position >= 2) return;
    claims_[position].character = character < kCharacterSlots ? character : 0;
    claims_[position].entrant = entrant;
    claims_[position].cpu = cpuNumber;
    claims_[position].state = kClaimEntry;
    claims_[position].claimed = false;
    const std::string archive = AnnouncePictureArchive(claims_[position].character, position);
    // The same character on the same side keeps its loaded picture. A picture that failed to load
    // is null and is therefore tried again at the next call.
    if (archive != matchPicturePaths_[position] || matchPictures_[position] == nullptr) {
        // The scene must stop drawing the old picture before it goes.
        if (Built() && matchPictures_[position] != nullptr)
            ReplaceTexture(announcePlayer_, announceProject_, kMatchPictureTextures[position], nullptr);
        matchPictures_[position] = LoadBracketTexture(archive.c_str(), 0);
        matchPicturePaths_[position] = archive;
    }
    ApplyClaim(position);
}

void TournamentBracketView::AnnounceMatch(uint8_t round, uint8_t index, bool isFinal) {
    promptShown_ = false;
    // The title picture says the table's words: announceTitle_ keeps them (text-cast encoded).
    if (isFinal || round >= 3) {
        announceKind_ = kTitleFinal;
        announceTitle_ = messages_[kMessageFinal];
    } else if (round == 2) {
        announceKind_ = kTitleSemiFinal;
        announceTitle_ = NumberedText(messages_[kMessageSemiFinal], index + 1);
    } else {
        announceKind_ = kTitleFirstRound;
        announceTitle_ = NumberedText(messages_[kMessageFirstRound], index + 1);
    }
    announceIndex_ = index < kAnnounceNumberCells ? index : 0;
    OpenAnnouncement();
}

void TournamentBracketView::AnnounceThirdPlaceMatch() {
    promptShown_ = false;
    announceKind_ = kTitleThirdPlace;
    announceTitle_ = messages_[kMessageThirdPlace];
    OpenAnnouncement();
}

void TournamentBracketView::OpenAnnouncement() {
    announceShown_ = true;
    // Comes before "in", because the title plays its pose and kind as motions on the same layer.
    // Whatever is played last is the motion whose end the opening phase waits for.
    ApplyAnnounceTitle();
    ApplyAnnouncement();
    if (Built() && announcePlayer_ != nullptr) {
        announcePlayer_->SetVisible(true);
        PlayLayer(entry_, "in");
    }
    ShowBackdrop(true);
    PlayLayer(backdrop_, "in");
    PlaySe(kSeAnnounce);
    phase_ = kPhaseAnnounceIn;
}

// The title: the language's pose (where the match number stands in that language's titles), the
// kind of match and the match number; the match for third place takes no pose and no number.
void TournamentBracketView::ApplyAnnounceTitle() {
    if (!Built() || entry_.IsEmpty()) return;
    static constexpr const char* kPoses[file::kLanguageCount] = {"pos_ja", "pos_en", "pos_tc", "pos_kr",
                                                                 "pos_fr", "pos_de", "pos_es", "pos_sc"};
    static constexpr const char* kKinds[kAnnounceTitleCells] = {"typ_normal", "typ_semi", "typ_final", "typ_third"};
    if (announceKind_ != kTitleThirdPlace) {
        const uint32_t language = file::GetLanguage();
        // An unknown language uses index 1, the English pose.
        PlayLayer(entry_, kPoses[language < file::kLanguageCount ? language : 1]);
    }
    PlayLayer(entry_, kKinds[announceKind_]);
    if (announceKind_ != kTitleThirdPlace) SetCell(entry_, "text_title_num", announceIndex_);
    entry_.ApplyCurrentFrame();
}

// Hides the prompt and starts the closing count only. Update plays the "out" motions and puts the
// window away, and announceShown_ stays true until then.
void TournamentBracketView::CloseAnnouncement() {
    promptShown_ = false;
    ApplyAnnouncement();
    phase_ = kPhaseAnnounceOut;
    counter_ = 0;
}

void TournamentBracketView::ShowClaimPrompt(bool shown) {
    promptShown_ = shown;
    ApplyAnnouncement();
}

void TournamentBracketView::SetClaimPromptNumber(uint32_t number) {
    // The message's placeholder (U+25CB) takes the number; the prompt keeps at most 127 bytes,
    // cut before a character that would not fit whole.
    prompt_ = CutTextCastString(NumberedText(messages_[4], static_cast<int>(number % 1000)), kPromptCapacity - 1);
    ApplyAnnouncement();
}

void TournamentBracketView::SetClaimDevice(uint8_t position, bool keyboard, uint32_t pad) {
    if (position >= 2) return;
    claims_[position].keyboard = keyboard;
    claims_[position].pad = pad;
    ApplyClaim(position);
}

// A claim goes from entry to waiting to marked. Unmarking is a passing state that Update turns
// back into entry once "out_mark" has ended. ApplyClaim refreshes the texts and ApplyClaimMotion
// the motion, so a change of state needs both.
void TournamentBracketView::PlayClaimWait(uint8_t position) {
    if (position >= 2) return;
    claims_[position].state = kClaimWaiting;
    ApplyClaim(position);
    ApplyClaimMotion(position);
}

void TournamentBracketView::PlayClaimMark(uint8_t position) {
    if (position >= 2) return;
    claims_[position].state = kClaimMarked;
    claims_[position].claimed = true;
    ApplyClaim(position);
    ApplyClaimMotion(position);
}

void TournamentBracketView::PlayClaimUnmark(uint8_t position) {
    if (position >= 2) return;
    claims_[position].state = kClaimUnmarking;
    claims_[position].claimed = false;
    ApplyClaim(position);
    ApplyClaimMotion(position);
}

void TournamentBracketView::PlayClaimEntry(uint8_t position) {
    if (position >= 2) return;
    claims_[position].state = kClaimEntry;
    ApplyClaim(position);
    ApplyClaimMotion(position);
}

bool TournamentBracketView::IsClaimWaiting(uint8_t position) const {
    return position < 2 && claims_[position].state == kClaimWaiting;
}

bool TournamentBracketView::IsClaimUnmarking(uint8_t position) const {
    return position < 2 && claims_[position].state == kClaimUnmarking;
}

void TournamentBracketView::ApplyAnnouncement() {
    if (!Built() || entry_.IsEmpty()) return;
    SetText(entry_, "sysfont1", prompt_);
    ShowCast(entry_, "sysfont1", promptShown_);
    ShowCast(entry_, "null_text", promptShown_);
    ApplyClaim(0);
    ApplyClaim(1);
}

void TournamentBracketView::ApplyClaim(uint8_t position) {
    if (!Built() || position >= 2 || chara_[position].IsEmpty()) return;
    const ClaimValue& c = claims_[position];
    TideWalkLayerHandle& layer = chara_[position];
    // A picture that could not be loaded is not passed on, which leaves the project's placeholder
    // in view.
    if (matchPictures_[position] != nullptr)
        ReplaceTexture(announcePlayer_, announceProject_, kMatchPictureTextures[position], matchPictures_[position].get());
    SetCell(layer, position == 0 ? "pattern_icon1" : "pattern_icon2", AnnounceLabelCell(c.entrant, c.cpu));
    SetText(layer, "name", EntrantName(c.entrant, c.cpu, c.character));
    std::string device;
    // A CPU entrant reads as the computer in every state. For a person the device appears only
    // once marked, with pad 0 shown as number 1. At rest and while unmarking the line is empty.
    if (c.cpu != 0) device = messages_[kMessageComputer];
    else if (c.state == kClaimMarked)
        device = c.keyboard ? messages_[kMessageKeyboard] : NumberedText(messages_[kMessagePad], static_cast<int>(c.pad) + 1);
    else if (c.state == kClaimWaiting) device = messages_[kMessageWaiting];
    SetText(layer, "device", device);
    SetCell(layer, "img_controller_icon", c.keyboard ? 1 : 0);
    layer.ApplyCurrentFrame();
}

// The claim's motion: at rest, waiting, the mark coming in or going out.
void TournamentBracketView::ApplyClaimMotion(uint8_t position) {
    if (!Built() || position >= 2 || chara_[position].IsEmpty()) return;
    // Indexed by the claim's state, so the order here has to match that of the state values.
    static constexpr const char* kMotions[] = {"loop_entry", "loop", "in_mark", "out_mark"};
    PlayLayer(chara_[position], kMotions[claims_[position].state]);
}

// ---- Champion

void TournamentBracketView::LoadChampion(uint8_t character) {
    championCharacter_ = character < kCharacterSlots ? character : 0;
    // The character last loaded is remembered even if some of its pictures failed, so a failed
    // load is not tried again for the same character.
    if (championLoaded_ == championCharacter_) return;
    if (Built()) {
        // The scene has to let go of the old pictures before the assignments below free them.
        // ApplyChampion hands over the new ones.
        ReplaceTexture(championPlayer_, championProject_, kChampionPictureTexture, nullptr);
        for (const char* name : kChampionIconTextures) ReplaceTexture(championPlayer_, championProject_, name, nullptr);
    }
    championPicture_ = LoadBracketTexture(kChampionPictureArchive, ChampionPictureMember(championCharacter_));
    const int32_t id = menu::charasel::GetCharacterAtGridSlot(championCharacter_);
    const Gumo::Skin::PlayerIcon icon = Gumo::Skin::GetCharacterDefaultPlayerIcon(id < 0 ? 0 : id);
    const char* iconArchive = boot::PlayerIconArchive(kMediumIconSize);
    championIcon_[0] = LoadBracketTexture(iconArchive, boot::PlayerIconMember(boot::kIconBackground, icon.background));
    championIcon_[1] = LoadBracketTexture(iconArchive, boot::PlayerIconMember(boot::kIconPicture, icon.picture));
    championIcon_[2] = LoadBracketTexture(iconArchive, boot::PlayerIconMember(boot::kIconFrame, icon.frame));
    championLoaded_ = championCharacter_;
    ApplyChampion();
}

bool TournamentBracketView::HasChampionIcon() const {
    return championIcon_[0] != nullptr && championIcon_[1] != nullptr && championIcon_[2] != nullptr;
}

void TournamentBracketView::SetChampionName(const std::u16string& name) {
    championName_ = name.substr(0, 17);
    ApplyChampion();
}

void TournamentBracketView::SetChampionCpu(uint8_t cpuNumber) {
    championCpu_ = cpuNumber;
    ApplyChampion();
}

void TournamentBracketView::ShowChampion(uint8_t entrant, uint8_t character) {
    championEntrant_ = entrant;
    LoadChampion(character);
    championShown_ = true;
    // Needed even after LoadChampion, which returns early for a character already loaded and which
    // ran before championShown_ was set. Only with that flag on does ApplyChampion write the
    // title, line and name.
    ApplyChampion();
    if (Built()) {
        if (championPlayer_ != nullptr) championPlayer_->SetVisible(true);
        championText_.SetVisible(true);
        for (SystemTextControl& words : championWords_) words.SetVisible(true);
        // The entrant's colours, then the window and the picture coming in.
        const std::string pose = "typ_" + Str((entrant & 7) + 1) + "p";
        PlayLayer(championBg_, pose.c_str());
        PlayLayer(championUser_, pose.c_str());
        // Played after the colour pose, so that "in_tournament_end" is the motion whose end the
        // opening phase waits for.
        PlayLayer(championBg_, "in_tournament_end");
        PlayLayer(championChara_, "in_tournament_end");
        PlayLayer(championUser_, "in");
        PlayLayer(championFont_, "in");
        PlayLayer(bracket_, "eff_trophy");  // the champion's ring on the bracket flares
    }
    ShowBackdrop(true);
    PlayLayer(backdrop_, "in");
    // The champion's jingle; the tournament music comes back after it.
    StartBgm(1);
    championFrames_ = 0;
    phase_ = kPhaseChampionIn;
}

void TournamentBracketView::CloseChampion() {
    // Only starts the motions. The player and its texts stay visible until Update has seen both
    // the window and the backdrop finish.
    if (Built()) {
        for (TideWalkLayerHandle* l : {&championBg_, &championChara_, &championUser_, &championFont_, &backdrop_})
            PlayLayer(*l, "out");
    }
    phase_ = kPhaseChampionOut;
}

// The champion's name: a CPU goes by its label, a person by the name given (else the entrant's).
std::u16string TournamentBracketView::ChampionNameText() const {
    // The CPU number is tested first, so a name left from an earlier champion cannot appear on a
    // CPU entrant.
    if (championCpu_ != 0) return NumberedPlain(messageTexts_[kMessageCpuLabel], championCpu_);
    if (!championName_.empty()) return championName_;
    if (championEntrant_ < kMaxEntrants && !names_[championEntrant_].empty()) return names_[championEntrant_];
    return NumberedPlain(messageTexts_[kMessageEntrant], championEntrant_ + 1);
}

void TournamentBracketView::ApplyChampion() {
    if (!Built() || championPlayer_ == nullptr) return;
    if (championPicture_ != nullptr)
        ReplaceTexture(championPlayer_, championProject_, kChampionPictureTexture, championPicture_.get());
    for (int i = 0; i < 3; ++i)
        if (championIcon_[i] != nullptr)
            ReplaceTexture(championPlayer_, championProject_, kChampionIconTextures[i], championIcon_[i].get());
    if (!championShown_) return;
    // The title and the line, written over their casts at the casts' height.
    const uint32_t words[2] = {kMessageChampionTitle, kMessageChampionLine};
    for (int i = 0; i < 2; ++i) {
        const std::u16string& text = messageTexts_[words[i]];
        // A text that is already up is not laid out again, as this method runs after each change
        // to the champion. The test for an active text makes sure that the first call does write
        // it.
        if (championChara_.IsEmpty() || (text == championWordsShown_[i] && championWords_[i].IsActive())) continue;
        championWordsShown_[i] = text;
        float size[2] = {0, 0};
        championChara_.GetCast(kChampionWordCasts[i]).GetImageSize(size);
        championWords_[i].SetText(owner_, text.c_str(), 0, size[1], 1, true);
        championWords_[i].SetVisible(true);
    }
    if (championFont_.IsEmpty()) return;
    const std::u16string name = ChampionNameText();
    if (name == championShownName_ && championText_.IsActive()) return;
    championShownName_ = name;
    float size[2] = {0, 0};
    championFont_.GetCast(kChampionNameCast).GetImageSize(size);
    championText_.SetText(owner_, name.c_str(), 0, size[1], 1, true);
    championText_.SetVisible(true);
}

std::u16string TournamentBracketView::GetChampionWords(int which) const {
    if (which < 0 || which > 1 || !championShown_ || !championWords_[which].IsActive()) return u"";
    const SystemTextDraw* draw = championWords_[which].Drawable();
    return draw != nullptr && draw->IsVisible() ? std::u16string(draw->Text()) : std::u16string();
}

bool TournamentBracketView::GetChampionWordsBox(int which, float box[4]) const {
    if (which < 0 || which > 1 || !Built() || !championShown_) return false;
    return CastBox(championChara_.GetCast(kChampionWordCasts[which]), box);
}

bool TournamentBracketView::GetChampionCastBox(const char* layer, const char* cast, float box[4]) const {
    if (!Built() || championPlayer_ == nullptr) return false;
    return CastBox(championPlayer_->GetLayer(layer).GetCast(cast), box);
}

// Looks at the casts themselves, since Build hides the window parts while the backdrop layer stays
// in use for its dimming.
bool TournamentBracketView::IsBackdropWindowDrawn() const {
    if (!Built() || backdrop_.IsEmpty() || !backdrop_.IsVisible()) return false;
    for (const char* cast : {"window", "window_edge"}) {
        const TideWalkCastHandle c = backdrop_.GetCast(cast);
        if (!c.IsEmpty() && !c.Get()->IsHidden()) return true;
    }
    return false;
}

// ---- Pause menu

void TournamentBracketView::OpenPauseMenu() {
    pauseOpen_ = true;
    pauseDecided_ = false;
    // Opening again during the closing motion clears this flag; otherwise PauseCloseStep would go
    // on to hide the menu that has just been opened.
    pauseClosing_ = false;
    pauseCursor_ = 0;
    if (Built()) {
        pause_.SetVisible(true);
        PlayLayer(pause_, "in");
        for (TideWalkLayerHandle& item : pauseItems_) item.SetVisible(true);
        PlayPauseItems("in_on", "in_off");
    }
    ApplyPause();
}

// The item under the cursor plays its "on" motion, the other its "off" motion.
void TournamentBracketView::PlayPauseItems(const char* onMotion, const char* offMotion) {
    for (int i = 0; i < 2; ++i) PlayLayer(pauseItems_[i], i == pauseCursor_ ? onMotion : offMotion);
}

// Update does not call this, so the caller has to run it each frame while the menu is open, or the
// items and the window never pass from their opening motions to their loops.
void TournamentBracketView::UpdatePauseMenuAnimation() {
    if (!Built()) return;
    ApplyPause();
    for (int i = 0; i < 2; ++i) {
        TideWalkLayerHandle& item = pauseItems_[i];
        if (item.IsEmpty() || !item.IsAnimationEnded()) continue;
        // "press" and the closing motions are left out on purpose: an item that has finished them
        // must not start a loop, because IsPausePressDone waits for the end of "press".
        for (const char* settled : {"in_on", "in_off", "on", "off"}) {
            if (!IsLayerPlaying(item, settled)) continue;
            PlayLayer(item, i == pauseCursor_ ? "loop_on" : "loop_off");
            break;
        }
    }
    if (IsLayerPlaying(pause_, "in") && pause_.IsAnimationEnded()) PlayLayer(pause_, "loop");
}

void TournamentBracketView::SetPauseCursor(int item) {
    // Once an item has been pressed the cursor is fixed, so the choice cannot change while its
    // motion plays.
    if (pauseDecided_ || item == pauseCursor_ || item < 0 || item > 1) return;
    PlayLayer(pauseItems_[pauseCursor_], "off");
    pauseCursor_ = item;
    PlayLayer(pauseItems_[pauseCursor_], "on");
}

void TournamentBracketView::PressPauseItem() {
    if (pauseDecided_) return;
    pauseDecided_ = true;
    PlayLayer(pauseItems_[pauseCursor_], "press");
}

bool TournamentBracketView::IsPausePressDone() const {
    const TideWalkLayerHandle& item = pauseItems_[pauseCursor_ == 1 ? 1 : 0];
    return item.IsEmpty() || item.IsAnimationEnded();
}

void TournamentBracketView::ClosePauseMenu() {
    // Cleared at once, so HitTestPauseItem finds nothing during the closing motion. The layers
    // themselves stay until PauseCloseStep hides them.
    pauseOpen_ = false;
    pauseClosing_ = true;
    if (!Built()) return;
    PlayLayer(pause_, "out");
    PlayPauseItems("out_on", "out_off");
}

// Each item stands on its anchor of the window ("lay_panel_1", "lay_panel_2").
void TournamentBracketView::ApplyPause() {
    if (!Built() || pause_.IsEmpty()) return;
    for (int i = 0; i < 2; ++i) {
        const TideWalkCastHandle anchor = pause_.GetCast(i == 0 ? "lay_panel_1" : "lay_panel_2");
        TideWalkCastHandle pos = pauseItems_[i].GetCast("pos");
        if (anchor.IsEmpty() || pos.IsEmpty()) continue;
        float at[2], scale[2];
        // The anchors belong to the window and move with its motions, so the items have to be
        // placed again on every frame of opening and closing.
        anchor.GetWorldPositionAndScale(at, scale);
        pos.SetPositionAndScale(at, nullptr);
        pauseItems_[i].ApplyCurrentFrame();
    }
}

// The window and the items are put away once their motions out have ended.
void TournamentBracketView::PauseCloseStep() {
    if (!pauseClosing_ || !Built()) return;
    ApplyPause();
    // Only the window's motion is tested; the items are hidden along with it.
    if (!pause_.IsEmpty() && !pause_.IsAnimationEnded()) return;
    pause_.SetVisible(false);
    for (TideWalkLayerHandle& item : pauseItems_) item.SetVisible(false);
    pauseClosing_ = false;
}

void TournamentBracketView::ShowBackdrop(bool shown) {
    backdropShown_ = shown;
    if (Built() && !backdrop_.IsEmpty()) backdrop_.SetVisible(shown);
}

// ---- Pointer

uint16_t TournamentBracketView::HitTestEntrySlot(float x, float y) const {
    if (!Built()) return 0xFFFF;
    const float point[2] = {x, y};
    // Returns the first slot that is hit, counting from 0. The value 0xFFFF stands for no slot,
    // and also for a view not yet built.
    for (uint16_t s = 0; s < kSlotCount; ++s)
        if (slotPanels_[s].GetCast("base").HitTest(point, true)) return s;
    return 0xFFFF;
}

int TournamentBracketView::HitTestPauseItem(float x, float y) const {
    if (!Built() || !pauseOpen_) return -1;
    const float point[2] = {x, y};
    // The "off" cast is tested for both items, whichever has the cursor, so an item's touch area
    // does not depend on the selection.
    for (int i = 0; i < 2; ++i)
        if (pauseItems_[i].GetCast("font_off").HitTest(point, false)) return i;
    return -1;
}

// ---- Footer and notice

void TournamentBracketView::ShowEntryHint() {
    hintLayout_ = kHintEntry;
    ApplyHint();
}

void TournamentBracketView::HideHint() {
    hintLayout_ = menu::kHintLayoutHidden;
    ApplyHint();
}

void TournamentBracketView::ShowChampionHint() {
    hintLayout_ = kHintChampion;
    ApplyHint();
}

void TournamentBracketView::ShowEndHint() {
    hintLayout_ = kHintEnd;
    ApplyHint();
}

// The footer is the menu frame's: its layout, and its scene behind the champion's window while the
// champion's hint shows.
void TournamentBracketView::ApplyHint() {
    if (frame_ == nullptr) return;
    if (TideWalkScenePlayer* scene = frame_->GetScenePlayer())
        scene->SetLayer(hintLayout_ == kHintChampion ? kFrameChampionDrawLayer : kFrameDrawLayer);
    frame_->SetHintLayout(hintLayout_);
}

void TournamentBracketView::ShowNotice(const std::string& text) {
    notice_ = text;
    // A new notice replaces the text and starts the full time again. Before the build only text
    // and time are kept, and Build then plays the opening motion.
    noticeFrames_ = kNoticeFrames;
    ApplyHintAndNotice();
    if (Built() && !notice_layer_.IsEmpty()) {
        notice_layer_.SetVisible(true);
        PlayLayer(notice_layer_, "in");
    }
}

void TournamentBracketView::ApplyHintAndNotice() {
    if (!Built()) return;
    SetText(notice_layer_, "text", notice_);
}

// ---- Helpers

void TournamentBracketView::SetText(const TideWalkLayerHandle& layer, const std::string& cast, const std::string& text) {
    // A cast the layer does not have is passed over here and in the two helpers below, so callers
    // need not know which casts a project contains.
    TideWalkCastHandle c = layer.GetCast(cast.c_str());
    if (!c.IsEmpty()) c.SetText(text.c_str());
}

void TournamentBracketView::ShowCast(const TideWalkLayerHandle& layer, const std::string& cast, bool shown) {
    TideWalkCastHandle c = layer.GetCast(cast.c_str());
    if (!c.IsEmpty()) c.SetVisible(shown);
}

void TournamentBracketView::SetCell(const TideWalkLayerHandle& layer, const std::string& cast, int cell) {
    TideWalkCastHandle c = layer.GetCast(cast.c_str());
    if (!c.IsEmpty()) c.SetImageCell(cell);
}

// A placeholder texture of the project shown as a loaded picture (null: the placeholder again).
void TournamentBracketView::ReplaceTexture(TideWalkScenePlayer* player, ResTideWalkProject* project, const char* name,
                                           ResTex* texture) {
    if (player == nullptr || project == nullptr) return;
    // The texture is found by its name in the project; an unknown name changes nothing. The player
    // receives a plain pointer, so the caller has to keep the picture alive until it is replaced.
    const int32_t index = project->FindTextureIndex(name);
    if (index >= 0) player->ReplaceTexture(index, texture, false);
}

void TournamentBracketView::Sample(TideWalkScenePlayer* player, const TideWalkLayerHandle& layer, const char* motion,
                                   float frame) {
    if (player == nullptr || layer.IsEmpty()) return;
    const bool shown = layer.IsVisible();
    // The layer comes in as const, so a second handle to the same layer is used to show it for the
    // sampling and then restore its visibility. A negative frame reads as 0.
    TideWalkLayerHandle l;
    l.Assign(layer);
    l.SetVisible(true);
    player->SampleAnimationAtFrame(layer, motion, frame < 0 ? 0.0f : frame);
    l.SetVisible(shown);
}

void TournamentBracketView::PlayLayer(TideWalkLayerHandle& layer, const char* motion) {
    if (layer.IsEmpty()) return;
    const uint32_t id = layer.GetAnimationId(motion);
    // A motion the layer does not have leaves the current one running. Otherwise the first frame
    // is applied at once, so positions and alphas read right afterwards already belong to the new
    // motion.
    if (id == 0xFFFFFFFFu) return;
    layer.PlayAnimation(id, true);
    layer.ApplyCurrentFrame();
}

bool TournamentBracketView::IsLayerPlaying(const TideWalkLayerHandle& layer, const char* motion) const {
    // Compares ids only, so a motion that has reached its end still counts. Callers pair this with
    // IsAnimationEnded to learn that one particular motion is over.
    return !layer.IsEmpty() && layer.GetCurrentAnimationId() == layer.GetAnimationId(motion);
}

}  // namespace gumo::tournament
