// The tournament's bracket view: everything the tournament screen shows. The bracket with its
// eight slot panels, each slot's line that grows as its entrant comes through the rounds, the
// entrants' marks (label, name and colour stripe) and portraits at every bracket position, the
// score of every played match, the third-place box, the versus mark, the announcement of each
// match with its controller claims, the champion, the pause menu, the footer and a notice line.
//
// Every text it shows is a message of the tournament table, text-cast
// encoded, or a number or a player's own name.
//
// Rules of this view:
// - The bracket project ("tournament/bracket.narc", scene "bracket") is played twice. Bracket A
//   (draw layer 110, at the back) shows the bracket ("bracket": title, the tree, the champion's
//   ring and the third-place box, "on_third" / "off_third"), the slots' lines
//   ("chara_icon_pos1".."chara_icon_pos8"), the slot panels ("ref_base" and 7 copies inserted
//   beside it, each put on its line's "pos_base") and the entry arrows ("ref_arrow"). Bracket B
//   (draw layer 100) shows the match lines of positions 8-16 (copies of "chara_icon_pos1", "3",
//   "5", "7", "1", "5", "1", "1", "1" standing at "length" 33, 33, 33, 33, 60, 60, 100 and, for
//   15 and 16, "move_third_l" / "move_third_r"; their own lines not displayed), which give the
//   icons their places and carry the score texts on their "sysfont" casts ("on_text" /
//   "off_text", then "typ_normal"), the versus mark ("icon_vs") with two copies of a line that
//   glow over the players of a versus ("loop_active"), and the notice ("notice").
// - Marks and icons are copies of "team_cursor_icon" of the character-select icons (draw layer
//   105, posed "typ_bracket"): marks 0-7 ride on the slots' line ends, 8 and 9 on the third-place
//   lines; a mark shows the entrant's label ("cursor1p_bracket".."cursor8p_bracket", cell 0 a
//   person, n + 1 computer n), plays the entrant's motion ("1p".."8p") and "win_bracket" /
//   "lose_bracket", and its line samples the entrant's colour ("typ_1p".."typ_8p"). The 17 icons
//   (positions 0-16) show the character without ring or label, posed "lose_bracket".
// - The follow step, every frame: the alpha of bracket A's first line end ("null_chara", faded by
//   the lines' "in") goes to the panels' "base", the arrows, the marks' and icons' pictures.
// - Score texts are message boxes (draw layer 95) of the table's label (message 1 for matches of
//   several sets, 2 for one set) and the two scores, placed at their casts each frame.
// - The footer is the menu frame's: hint layouts 34 (entry), 35 (champion, the frame behind the
//   champion's window on draw layer 80), 36 (end) and 27 (hidden); the frame on draw layer 115.
// - The pause menu is the match's ("vosk/Gumo/menu/gumo_menu.narc" of the language, scene
//   "pause_menu", draw layer 92): its window "pause_index_2" with two items, "pause_panel" and a
//   copy inserted beside it, whose label casts "font_on" / "font_off" show cell 16 (continue) and
//   17 (quit) and whose "pos" follows the window's "lay_panel_1" / "lay_panel_2"; item motions
//   in_on / in_off, on / off, loop_on / loop_off, press, out_on / out_off. Its "pause_index_3"
//   (without its title, logos, player marks and window: the dimming alone) is the dark backdrop
//   behind an announcement and behind the champion.
// - The champion is shown with the win dialogue's project ("gumo/result/result_01/result_01.narc",
//   scene "result_01", draw layer 90): "bg" and "username" take the entrant's colours
//   ("typ_1p".."typ_8p"), "bg" and "Charactor" (the picture and the player icon, textures
//   "dummy_chr_result" and "dummy_playericon_{bg,chara,frame}_m" replaced by the loaded ones) come in
//   with "in_tournament_end", "username" and "Systemfont" with "in"; the name is drawn over the
//   cast "Ms_Systemfont" (draw layer 85), a CPU champion's being the table's CPU label, the title
//   ("CHAMPION") over "Ms_ChampionTitle" on the window's stripe and the line ("wins the
//   tournament!") over "Ms_ChampionLine" under the name plate, both casts of "Charactor". The dark
//   backdrop behind it is the dimming alone (the pause window of "pause_index_3" stays hidden).
// - The announcement of a match is a project of its own, localised ("tournament/entry_controller"
//   of the player's language, scene "entry_controller", draw layer 90, in front of the bracket):
//   its title and labels are pictures painted from the tournament table of that language. The
//   title is "text_title" posed by the match's kind ("typ_normal", "typ_semi", "typ_final",
//   "typ_third"), the match number "text_title_num" (cell = the match index) stands where the
//   language's pose ("pos_ja", "pos_en", ...) puts it; the players' labels are the cells of
//   AnnounceLabelCell of "pattern_icon1" / "pattern_icon2", the claimed device the cell of
//   "img_controller_icon"; each side's layer ("chara_1", "chara_2") plays "loop_entry" at rest,
//   "loop" while it waits for a claim, "in_mark" / "out_mark" as a claim is made or taken back.
// - The view keeps a copy of every value it shows; an operation stores its value and applies it
//   only once the layout exists (phase 1 loads, phase 2 builds; both happen in the first Update).
//   Right after the build every stored value is applied, so the task may call the view before.
// - Phases: 1 load, 2 build, 3 bracket coming in, 4 idle, 6 incoming lines, 7 versus shown,
//   8 result lines, 9 bye line, 10 announcement coming in, 11 announcement closing, 12 champion
//   coming in, 13 champion closing, 14 CPU placement. Only phase 4 is idle.
// - Line lengths are frames of a 0-100 scale: 0 before round 1, 20 / 45 / 75 halfway into a match
//   of round 1 / 2 / 3, 33 / 60 / 100 after it. A line grows along its round's horizontal part up
//   to the halfway frame and then along the vertical part to the match's node.
// - Timing (frames): versus lines grow in 30, the versus mark shows for 60, a winner's line grows in
//   45 (a loser's line goes back at once), a bye line in 45, the announcement closes after 60; CPU
//   placement lands its first CPU after 60 frames and each next one 20 later, reshuffling the
//   waiting portraits every third frame, and ends 60 frames after the last landing.
// - Sounds: 2009 a CPU lands, 2004 reshuffle and result, 2010 versus, 2011 announcement, 2013
//   nine seconds into the champion's jingle.
// - A slot's line is the "length" motion of its "chara_icon_pos" layer, sampled at the line's
//   frame ("null_chara" rides on the end).
//   A slot panel ("ref_base") has the casts "null_all" (placed), "base" (the pointer's area),
//   "panel", "stripe", "label", "name", "empty", "shade" and the motions "typ_entry" /
//   "typ_no_entry". The arrows' "arrow_l" / "arrow_r" are put on the slot's "pos_base" and
//   "arrow_l01" / "arrow_r01" shown as the cursor may move. Other motions: "in" of "bracket"
//   (waited), "in" / "loop" / "out" of "icon_vs", "entry_controller" (waited), "notice".
// - Main thread only; the view is owned by the tournament task and lives as long as it does.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "menus/frame/menu_frame.h"
#include "menus/tournament/bracket.h"
#include "menus/tournament/bracket_pictures.h"
#include "src/graphic/text/system_text.h"
#include "src/graphic/tidewalk/handles.h"

namespace gumo {
class MessageManager;
class ResTex;
class ResTideWalkProject;
class TaskBase;
class TideWalkScenePlayer;
}  // namespace gumo

namespace gumo::tournament {

inline constexpr const char* kBracketArchive = "tournament/bracket.narc";
inline constexpr const char* kBracketScene = "bracket";
inline constexpr const char* kPauseArchive = "vosk/Gumo/menu/gumo_menu.narc";
inline constexpr const char* kPauseScene = "pause_menu";

class TournamentBracketView final : public BracketDisplay {
public:
    enum Phase : uint8_t {
        kPhaseLoad = 1,
        kPhaseBuild = 2,
        kPhaseBracketIn = 3,
        kPhaseIdle = 4,
        kPhaseIncomingLines = 6,
        kPhaseVersus = 7,
        kPhaseResultLines = 8,
        kPhaseByeLine = 9,
        kPhaseAnnounceIn = 10,
        kPhaseAnnounceOut = 11,
        kPhaseChampionIn = 12,
        kPhaseChampionOut = 13,
        kPhaseCpuPlacement = 14,
    };
    static constexpr uint8_t kDrawLayer = 100;         // bracket B
    static constexpr uint8_t kBracketDrawLayer = 110;  // bracket A, behind B
    static constexpr uint8_t kMarksDrawLayer = 105;    // the slots' marks, between A and B
    static constexpr uint8_t kAnnounceDrawLayer = 90;  // in front of the bracket
    static constexpr uint8_t kPauseDrawLayer = 92;     // between the bracket and the announcement
    static constexpr uint8_t kScoreDrawLayer = 95;     // the score texts
    // The footer's hint layouts of the menu frame and the frame's draw layers with them.
    static constexpr uint32_t kHintEntry = 34, kHintChampion = 35, kHintEnd = 36;
    static constexpr uint8_t kFrameDrawLayer = 115, kFrameChampionDrawLayer = 80;
    // The label cells of the pause menu's items (continue, quit).
    static constexpr int kPauseItemCells[2] = {16, 17};
    static constexpr int kVersusGrowFrames = 30;
    static constexpr int kVersusShowFrames = 60;
    static constexpr int kResultGrowFrames = 45;
    static constexpr int kByeGrowFrames = 45;
    static constexpr int kAnnounceCloseFrames = 60;
    static constexpr int kCpuFirstLanding = 60;
    static constexpr int kCpuNextLanding = 20;
    static constexpr int kCpuTailFrames = 60;
    // The champion's jingle (music slot 1) runs 9 seconds before sound 2013, and a second later the
    // tournament's music (slot 0) starts again.
    static constexpr int kChampionSoundFrame = 540;
    static constexpr int kChampionMusicFrame = 600;

    // The messages of the tournament's table (group 0) the view shows; a circle in a message takes
    // a number.
    enum Message : uint32_t {
        kMessageFinal = 8,
        kMessageSemiFinal = 9,
        kMessageFirstRound = 10,
        kMessageThirdPlace = 11,
        kMessageNoEntry = 12,
        kMessageEntrant = 13,
        kMessageCpuLabel = 14,
        kMessagePersonLabel = 15,
        kMessageComputer = 16,
        kMessageKeyboard = 17,
        kMessagePad = 18,
        kMessageWaiting = 19,
        kMessageHintEntry = 20,
        kMessageHintContinue = 21,
        kMessageHintFinish = 22,
        kMessageTitle = 0,
        kMessageChampionMark = 23,
        kMessageChampionTitle = 24,
        kMessageChampionLine = 25,
        kMessageThirdTitle = 26,
        kMessagePaused = 27,
        kMessageContinue = 28,
        kMessageQuit = 29,
        kMessageButtonAll = 30,
        kMessageButtonRandom = 31,
        kMessageButtonBack = 32,
        kMessageButtonOk = 33,
        kMessageCount = 34,
    };

    explicit TournamentBracketView(TaskBase* owner);
    ~TournamentBracketView() override;
    TournamentBracketView(const TournamentBracketView&) = delete;
    TournamentBracketView& operator=(const TournamentBracketView&) = delete;

    // Once a frame (not while the pause menu is open).
    void Update();
    bool IsLoaded() const { return phase_ != kPhaseLoad && phase_ != kPhaseBuild; }
    bool IsIdle() const { return phase_ == kPhaseIdle; }
    uint8_t GetPhase() const { return phase_; }
    // Shortens the running wait (lines, versus, placement, announcement).
    void SkipWait();

    // The names of the people, by entrant id (a CPU without a name goes by its character's code).
    void SetEntrantName(uint8_t entrant, const std::u16string& name);
    // The name of character `id` (the character table), which a CPU entrant goes by.
    void SetCharacterName(uint32_t id, const std::u16string& name);

    // Bracket.
    void PlayBracketIn();
    void PlayBracketLoop();
    void SetSlotPanel(uint8_t slot, bool empty);
    void ShowEntryArrow();
    void HideEntryArrow();
    void PlaceEntryCursor(uint8_t slot, bool left, bool right);
    void SetSlotLineLength(uint8_t slot, float frame);
    float GetSlotLineLength(uint8_t slot) const { return slot < kSlotCount ? lineLength_[slot] : 0; }
    // Where the slot's line ends on the screen (its "null_chara"); false before the layout exists.
    bool GetSlotLineEnd(uint8_t slot, float* xy) const;
    // Where a mark (0-7 the slots', 8 and 9 the third-place players') stands and whether it is
    // shown; false before the layout exists.
    bool GetSlotMarkPosition(uint8_t slot, float* xy) const;
    bool IsSlotMarkDrawn(uint8_t slot) const;
    // The image cell the mark's label cast shows (-1 before the mark has an entrant).
    int GetMarkLabelCell(uint8_t mark) const;
    // Where the icon of a bracket position stands and whether it is drawn; false before the layout.
    bool GetIconPosition(uint8_t position, float* xy) const;
    bool IsIconDrawn(uint8_t position) const;
    // What a drawn mark (its picture, ring and label) and a drawn icon (its picture) cover on the
    // screen (left, top, right, bottom); false when not drawn.
    bool GetMarkBox(uint8_t mark, float box[4]) const;
    bool GetIconBox(uint8_t position, float box[4]) const;
    // Whether the score text of a bracket position (8-16) is drawn.
    bool IsScoreTextDrawn(uint8_t position) const;
    // On the screen (left, top, right, bottom): the plate under the score of a bracket position
    // (8-16), and the champion screen's window with its shade; false before the layout exists.
    bool GetScorePlateBox(uint8_t position, float box[4]) const;
    bool GetChampionWindowBox(float box[4]) const;
    // The bracket's alpha the follow step hands to the marks, icons, panels and arrows (0-1).
    float GetFollowAlpha() const { return followAlpha_; }

    // BracketDisplay.
    void SetIcon(uint8_t position, uint8_t entrant, uint8_t cpuNumber, uint8_t character) override;
    void ShowIcon(uint8_t position, bool shown) override;
    void SetMark(uint8_t mark, uint8_t entrant, uint8_t cpuNumber, uint8_t character) override;
    void ShowMark(uint8_t mark, bool shown) override;
    void SetMarkLost(uint8_t mark, bool lost) override;
    void SetScoreText(uint8_t position, uint8_t score0, uint8_t score1, bool setsMode) override;
    void ShowScoreText(uint8_t position, bool shown) override;
    void SetSlotLineRound(uint8_t slot, uint8_t round) override;
    void SetThirdPlaceShown(bool shown) override;

    bool IsIconShown(uint8_t position) const { return position < kPositionCount && icons_[position].shown; }
    // The entrant an icon was set to (-1 for a position never set).
    int GetIconEntrant(uint8_t position) const {
        return position < kPositionCount && icons_[position].set ? icons_[position].entrant : -1;
    }
    bool IsMarkShown(uint8_t mark) const { return mark < kMarkCount && marks_[mark].shown; }
    bool IsMarkLost(uint8_t mark) const { return mark < kMarkCount && marks_[mark].lost; }
    bool IsScoreShown(uint8_t position) const { return position < kPositionCount && scores_[position].shown; }
    std::string GetScoreText(uint8_t position) const;
    std::u16string GetScoreText16(uint8_t position) const;
    bool IsThirdPlaceShown() const { return thirdShown_; }
    // The character picture the portrait of a first-round slot shows (-1 before it shows one).
    int GetSlotPortrait(uint8_t slot) const { return slot < kSlotCount ? slotPortrait_[slot] : -1; }

    // Animations started by the task.
    void AnimateCpuPlacement(uint8_t count, const uint8_t slots[kSlotCount]);
    void AnimateMatchLines(uint8_t round, uint8_t index, const uint8_t slots[2]);
    void AnimateThirdPlaceLines();
    void AnimateResultLines(uint8_t round, uint8_t index, const uint8_t slots[2], uint8_t winnerPosition);
    void AnimateByeLine(uint8_t round, uint8_t index, uint8_t slot);
    void CloseVersus(uint8_t round, uint8_t index);
    void CloseThirdPlaceVersus();

    // Announcement.
    void LoadMatchPlayer(uint8_t position, uint8_t character, uint8_t entrant, uint8_t cpuNumber);
    void AnnounceMatch(uint8_t round, uint8_t index, bool isFinal);
    void AnnounceThirdPlaceMatch();
    void CloseAnnouncement();
    void ShowClaimPrompt(bool shown);
    // The prompt asks entrant `number` (1-8) to claim a controller.
    void SetClaimPromptNumber(uint32_t number);
    // The prompt's text (text-cast encoded).
    const std::string& GetClaimPrompt() const { return prompt_; }
    void SetClaimDevice(uint8_t position, bool keyboard, uint32_t pad);
    void PlayClaimWait(uint8_t position);
    void PlayClaimMark(uint8_t position);
    void PlayClaimUnmark(uint8_t position);
    void PlayClaimEntry(uint8_t position);
    bool IsClaimWaiting(uint8_t position) const;
    bool IsClaimUnmarking(uint8_t position) const;
    bool IsClaimMarked(uint8_t position) const { return position < 2 && claims_[position].state == kClaimMarked; }
    bool IsAnnouncementShown() const { return announceShown_; }
    // The words of the title picture of the match announced last (the table's message with its
    // number, text-cast encoded).
    const std::string& GetAnnounceTitle() const { return announceTitle_; }
    // Whether the announced picture of a side / the champion's picture and icon came from their
    // archives (a failed load leaves the project's placeholder).
    bool HasMatchPicture(uint8_t position) const { return position < 2 && matchPictures_[position] != nullptr; }
    // The archive of the picture announced on a side (empty before the first announcement).
    const std::string& GetMatchPicturePath(uint8_t position) const { return matchPicturePaths_[position < 2 ? position : 0]; }
    bool HasChampionPicture() const { return championPicture_ != nullptr; }
    bool HasChampionIcon() const;
    // The champion's title and line as drawn (empty while not drawn), and where they stand on the
    // screen (left, top, right, bottom of their casts); false before the champion is shown.
    std::u16string GetChampionWords(int which) const;
    bool GetChampionWordsBox(int which, float box[4]) const;
    // Where a cast of the champion's scene stands (left, top, right, bottom); false when missing.
    bool GetChampionCastBox(const char* layer, const char* cast, float box[4]) const;
    // Whether the backdrop shows a window of its own (it should show the dimming alone).
    bool IsBackdropWindowDrawn() const;
    // The scenes that stand in front of the bracket while they show: the announcement, the
    // champion's window and the pause menu with the backdrop (null before the layout exists).
    const TideWalkScenePlayer* GetAnnouncePlayer() const { return announcePlayer_; }
    const TideWalkScenePlayer* GetChampionPlayer() const { return championPlayer_; }
    const TideWalkScenePlayer* GetPausePlayer() const { return pausePlayer_; }

    // Champion: LoadChampion reads the champion's picture and the three medium textures of the
    // character's default player icon.
    void LoadChampion(uint8_t character);
    bool IsIconLoadDone() const { return true; }
    void SetChampionName(const std::u16string& name);
    // A CPU champion goes by its label (the table's CPU label with its number); 0 for a person.
    void SetChampionCpu(uint8_t cpuNumber);
    void ShowChampion(uint8_t entrant, uint8_t character);
    void CloseChampion();
    bool IsChampionShown() const { return championShown_; }
    uint8_t GetChampionEntrant() const { return championEntrant_; }

    // Pause menu: item 0 continue, 1 quit.
    void OpenPauseMenu();
    void UpdatePauseMenuAnimation();
    int GetPauseCursor() const { return pauseCursor_; }
    void SetPauseCursor(int item);
    void PressPauseItem();
    bool IsPauseDecided() const { return pauseDecided_; }
    bool IsPausePressDone() const;
    void ClosePauseMenu();
    bool IsPauseMenuOpen() const { return pauseOpen_; }
    // Whether the dark backdrop (behind an announcement or the champion) is up.
    bool IsBackdropShown() const { return !backdrop_.IsEmpty() && backdrop_.IsVisible(); }
    // Whether the pause menu's window is up (it stays while it goes out after the menu closed).
    bool IsPauseWindowShown() const { return !pause_.IsEmpty() && pause_.IsVisible(); }

    // Pointer tests in target pixels: the slot under the point (65535 for none), the pause item
    // (-1 for none).
    uint16_t HitTestEntrySlot(float x, float y) const;
    int HitTestPauseItem(float x, float y) const;

    // Footer and notice.
    void ShowEntryHint();
    void HideHint();
    void ShowChampionHint();
    void ShowEndHint();
    void ShowNotice(const std::string& text);
    // The menu frame's footer layout (27 while it is hidden).
    uint32_t GetHintLayout() const { return hintLayout_; }
    const menu::MenuFrame* GetMenuFrame() const { return frame_.get(); }
    std::string GetNoticeText() const { return notice_; }
    bool IsNoticeShown() const { return noticeFrames_ > 0 && !notice_layer_.IsEmpty() && notice_layer_.IsVisible(); }

    // Text of the tournament's message table (group 0): text-cast encoded, or plain (the view keeps
    // both forms of a plain one; the champion's name is drawn from the plain form).
    void SetMessage(uint32_t index, const std::string& text);
    void SetMessage(uint32_t index, const std::u16string& text);
    std::string GetMessage(uint32_t index) const { return index < kMessageCount ? messages_[index] : std::string(); }

private:
    static constexpr int kMarkCount = 10;
    enum ClaimState : uint8_t { kClaimEntry = 0, kClaimWaiting, kClaimMarked, kClaimUnmarking };
    struct MarkValue {
        uint8_t entrant = 0, cpu = 0, character = 0;
        bool set = false, shown = false, lost = false;
    };
    struct IconValue {
        uint8_t entrant = 0, cpu = 0, character = 0;
        bool shown = false;
        bool set = false;
    };
    struct ScoreValue {
        uint8_t s0 = 0, s1 = 0;
        bool sets = false, shown = false;
    };
    struct ClaimValue {
        uint8_t entrant = 0, cpu = 0, character = 0;
        ClaimState state = kClaimEntry;
        bool keyboard = false;
        uint32_t pad = 0;
        bool claimed = false;
    };

    void Load();
    void Build();
    void ApplyAll();
    void ApplyFixedTexts();
    void ApplyLine(uint8_t slot);
    void ApplyMark(uint8_t mark);
    void ApplyIcon(uint8_t position);
    void ApplyScore(uint8_t position);
    void ApplyThird();
    void ApplyArrows();
    void OpenAnnouncement();
    void ApplyAnnounceTitle();
    void ApplyAnnouncement();
    void ApplyClaim(uint8_t position);
    void ApplyClaimMotion(uint8_t position);
    void ApplyChampion();
    std::u16string ChampionNameText() const;
    void ApplyPause();
    void PlayPauseItems(const char* onMotion, const char* offMotion);
    void ShowBackdrop(bool shown);
    void PauseCloseStep();
    void ApplyHintAndNotice();
    void PlaceVersus(uint8_t round, uint8_t index, bool third);
    void VersusStep();
    void CpuPlacementStep();
    std::string EntrantLabel(uint8_t entrant, uint8_t cpu) const;
    std::string EntrantName(uint8_t entrant, uint8_t cpu, uint8_t character) const;
    void SetText(const TideWalkLayerHandle& layer, const std::string& cast, const std::string& text);
    void ShowCast(const TideWalkLayerHandle& layer, const std::string& cast, bool shown);
    void SetCell(const TideWalkLayerHandle& layer, const std::string& cast, int cell);
    void PlayLayer(TideWalkLayerHandle& layer, const char* motion);
    bool IsLayerPlaying(const TideWalkLayerHandle& layer, const char* motion) const;
    void ReplaceTexture(TideWalkScenePlayer* player, ResTideWalkProject* project, const char* name, ResTex* texture);
    void SetSlotPortrait(uint8_t slot, int cell);
    void ApplyToken(uint8_t mark, bool waiting);
    void FollowStep();
    void PlaceScoreTexts();
    // Samples a motion on a layer of a player (the layer's own motion and frame stay); a frame
    // below 0 samples the motion's start.
    void Sample(TideWalkScenePlayer* player, const TideWalkLayerHandle& layer, const char* motion, float frame = -1);
    // The line a mark rides on: the slot's line for marks 0-7, the third-place match lines for 8, 9.
    const TideWalkLayerHandle& MarkLine(uint8_t mark) const;
    // The cast an icon stands on.
    TideWalkCastHandle IconAnchor(uint8_t position) const;
    void ApplyHint();
    void PlayBracketMotion(const char* motion);
    void ShowVersusCopy(int i, const TideWalkLayerHandle& target);
    void HideVersusCopies();
    bool Built() const { return built_; }

    TaskBase* owner_;
    ResTideWalkProject* project_ = nullptr;
    TideWalkScenePlayer* player_ = nullptr;   // bracket B
    TideWalkScenePlayer* playerA_ = nullptr;  // bracket A
    TideWalkLayerHandle lines_[kSlotCount], slotPanels_[kSlotCount];
    // The slots' marks riding on their lines' ends: "team_cursor_icon" of the character-select
    // icons ("menu/charaselect_icon.narc", scene "charaselect_icon") and 7 copies, posed
    // "typ_bracket", "win_bracket" / "lose_bracket"; "team_icon" shows the character, the ring the
    // entrant's colour.
    ResTideWalkProject* marksProject_ = nullptr;
    TideWalkScenePlayer* marksPlayer_ = nullptr;
    TideWalkLayerHandle tokens_[kMarkCount];
    // The icons of the bracket positions: 17 more copies of "team_cursor_icon".
    TideWalkLayerHandle iconLayers_[kPositionCount];
    // Bracket B's match lines: "chara_icon_pos1".."8" (positions 0-7, hidden) and copies for 8-16,
    // which carry the score texts ("sysfont"); two copies of "chara_icon_pos1" follow the two
    // players of a versus.
    TideWalkLayerHandle matchLines_[kPositionCount], versusCopies_[2];
    MessageManager* scoreItems_[kPositionCount] = {};  // tasks under the owner; 8-16 only
    float followAlpha_ = 1.0f;
    uint8_t markPoseAlpha_[kMarkCount][2] = {};  // the mark's pose: picture and ring
    std::unique_ptr<menu::MenuFrame> frame_;
    uint32_t hintLayout_ = menu::kHintLayoutHidden;
    bool built_ = false;
    uint8_t phase_ = kPhaseLoad;
    int counter_ = 0;

    TideWalkLayerHandle bracket_, arrows_, versus_, notice_layer_;
    // The match's pause menu: its window, its two items and the backdrop "pause_index_3".
    ResTideWalkProject* pauseProject_ = nullptr;
    TideWalkScenePlayer* pausePlayer_ = nullptr;
    TideWalkLayerHandle pause_, pauseItems_[2], backdrop_;
    // The announcement's own project: "entry_controller" (title, prompt) and "chara_1" / "chara_2".
    ResTideWalkProject* announceProject_ = nullptr;
    TideWalkScenePlayer* announcePlayer_ = nullptr;
    TideWalkLayerHandle entry_, chara_[2];
    // The champion: the win dialogue's project (scene "result_01"), its layers "bg", "Charactor",
    // "username" and "Systemfont", and the name drawn over the cast "Ms_Systemfont".
    ResTideWalkProject* championProject_ = nullptr;
    TideWalkScenePlayer* championPlayer_ = nullptr;
    TideWalkLayerHandle championBg_, championChara_, championUser_, championFont_;
    SystemTextControl championText_;
    std::u16string championShownName_;
    // The champion's title on the window's stripe and its line under the name plate (the table's
    // messages 24 and 25), drawn over the casts "Ms_ChampionTitle" and "Ms_ChampionLine".
    SystemTextControl championWords_[2];
    std::u16string championWordsShown_[2];

    float lineLength_[kSlotCount] = {};
    bool slotEmpty_[kSlotCount] = {};
    int slotPortrait_[kSlotCount] = {-1, -1, -1, -1, -1, -1, -1, -1};
    MarkValue marks_[kMarkCount];
    IconValue icons_[kPositionCount];
    ScoreValue scores_[kPositionCount];
    bool thirdShown_ = false;
    bool arrowsShown_ = false;
    uint8_t arrowSlot_ = 0;
    bool arrowLeft_ = false, arrowRight_ = false;
    std::u16string names_[kMaxEntrants];
    std::u16string characterNames_[kCharacterSlots];
    std::string messages_[kMessageCount];
    std::u16string messageTexts_[kMessageCount];

    // Animation scratch.
    uint8_t animSlots_[2] = {};
    uint8_t animRound_ = 0, animIndex_ = 0, animWinner_ = 0, animTarget_ = 0;
    float lineFrom_ = 0, lineTo_ = 0, loserTo_ = 0;
    bool versusShown_ = false;
    uint8_t versusRound_ = 0, versusIndex_ = 0;
    bool versusThird_ = false;

    // CPU placement.
    uint8_t cpuSlots_[kSlotCount] = {};
    uint8_t cpuCount_ = 0, cpuNext_ = 0;
    int shuffleCounter_ = 0, tailCounter_ = 0;

    // Announcement.
    bool announceShown_ = false;
    std::string announceTitle_;
    int announceKind_ = kTitleFirstRound;  // AnnounceTitleCell
    int announceIndex_ = 0;
    ClaimValue claims_[2];
    std::unique_ptr<ResTex> matchPictures_[2];
    std::string matchPicturePaths_[2];
    bool promptShown_ = false;
    std::string prompt_;

    // Champion.
    uint8_t championCharacter_ = 0, championEntrant_ = 0, championCpu_ = 0;
    std::u16string championName_;
    bool championShown_ = false;
    int championFrames_ = -1;
    std::unique_ptr<ResTex> championPicture_;
    std::unique_ptr<ResTex> championIcon_[3];  // background, picture, frame
    int championLoaded_ = -1;                  // the grid slot whose textures are loaded

    // Pause.
    bool pauseOpen_ = false, pauseDecided_ = false;
    int pauseCursor_ = 0;
    bool pauseClosing_ = false;
    bool backdropShown_ = false;

    std::string notice_;
    int noticeFrames_ = 0;
};

// The colour of an entrant's stripe and line (RGB), by entrant id.
void EntrantColour(uint8_t entrant, uint8_t* r, uint8_t* g, uint8_t* b);

// Geometry of the bracket shared by the view and the generator of its project (design pixels).
struct BracketGeometry {
    static float SlotY(int slot) { return 190.0f + 92.0f * static_cast<float>(slot); }
    static constexpr float kSlotX = 270.0f;       // centre of a slot panel
    // The slot's portrait stands on its panel this far left of the panel's centre (the line's
    // "pos_base", where the panel and the entry arrows are put).
    static constexpr float kPanelShift = 140.0f;
    static constexpr float kPortraitX = kSlotX - kPanelShift;
    static constexpr float kSlotWidth = 400.0f;
    static constexpr float kSlotHeight = 80.0f;
    static constexpr float kLineStartX = 470.0f;  // right edge of the slot panels
    // Column of the node of round r (1-3); the champion stands right of round 3.
    static float ColumnX(int round) { return round <= 0 ? kLineStartX : 470.0f + 230.0f * static_cast<float>(round); }
    static constexpr float kChampionX = 1460.0f;
    // A match's score stands on a plate above and right of the match's node (offsets from the
    // node), clear of the winner's mark on the node (its ring reaches 29 right of it, its label
    // 36), above the line that leaves the node, and below the label of a mark on the next
    // round's node above it (46 below that node: the node of round-1 match 1 lies 92 below the
    // round-2 node, whose mark's label ends 46 below it). The final's stands right of the champion
    // at the node's height, past the right edge of the champion screen's window (x 1388 with its
    // shade), so that nothing covers it, the champion's icon and ring no more than that window.
    // The score's text begins this far left of its plate's centre.
    static constexpr float kScorePlateX = 150.0f, kScorePlateY = -25.0f;
    static constexpr float kScorePlateWidth = 210.0f, kScorePlateHeight = 34.0f;
    static constexpr float kFinalScorePlateX = 345.0f, kFinalScorePlateY = 0.0f;
    static constexpr float kScoreTextShift = 94.0f;
    // Height of the node of match `index` of round r (0: the slot).
    static float NodeY(int round, int index) {
        const int span = 1 << round;
        return (SlotY(index * span) + SlotY(index * span + span - 1)) / 2.0f;
    }
};

}  // namespace gumo::tournament
