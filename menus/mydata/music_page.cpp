// Music and staff-roll page (MusicPage): pages 2 (the staff roll) and 3 (the music player) of the
// viewing menu, one object for both.
//
// Rules of this page:
// - Page 3 has four rows: the music cue (1-47), the sound effect (1-60, by the page's table), the
//   voice character (24) and the voice line (1-37). Right and left step the value of the row under
//   the cursor. A fresh press past an end wraps to the other end; a held press stops at the end and
//   steps no further until it is let go. Both held at once change nothing. Decide plays the value.
// - Entering the music rows fades the menu music out; leaving them stops what the player plays and
//   brings the menu music (cue 1) back.
// - A changed voice character loads its voice bank once, at the next decide on a voice row.
// - Page 2 has one row: decide fades the screen to black over 16 frames, writes the return memory
//   (kind 6, or 7 under the online menu) and the row to come back to, and starts the staff roll;
//   when it has ended the menu comes back on page 2 with that row selected.
// - Values are shown as numbers (the cue names are not shown); the rows of the cursor light up.
//
// Motions (main scene "kansyou"): row panels "short_panel" (two copies), "long_panel",
//   "staff_roll_panel": "on", "off", "loop_on", "loop_off"; label panels "base_pink_panel_small"
//   (one copy), "base_pink_panel_large_snd": "on", "off"; "setting_panel": "next_on2",
//   "next_on3", "on2", "on3", "off2", "off3", "in" / "out" (waited, 0 / 1); "typ_num_x",
//   "typ_num_xx" (sampled, the layout of one and two digits).
// Leaves to: the staff roll (under the viewing menu); back (the menu closes).
#include <cstring>

#include "menus/frame/menu_scene.h"
#include "menus/frame/sequencer.h"
#include "menus/mydata/viewing_menu.h"
#include "menus/mydata/viewing_pages.h"
#include "menus/mydata/viewing_state.h"
#include "src/graphic/graphic_funcs.h"
#include "src/graphic/tidewalk/scene_player.h"
#include "src/system/sound/audio_manager.h"

namespace gumo::menu::mydata {
namespace {

constexpr const char* kSettingPanel = "setting_panel";
constexpr uint32_t kHintTabs = 1;
constexpr int32_t kSeDecide = 2001;
constexpr int32_t kSeBack = 2002;
constexpr int32_t kSeCursor = 2004;
constexpr uint32_t kMenuCue = 1;

// Indexed by se_, which is one less than the number shown, and not in ascending order: number 18
// on screen is index 17 and plays 1022. Moving an entry changes which number plays it.
constexpr int32_t kSeTable[60] = {
    1001, 1002, 1003, 1004, 1005, 1006, 1007, 1008,  1009,  1010,  1011,  1012,  1013,  1014, 1015,
    1016, 1017, 1022, 1024, 1023, 1000, 1026, 1027,  1028,  1019,  1020,  1029,  2000,  2001, 2002,
    2003, 2004, 4000, 4001, 1021, 9000, 9001, 9002,  9003,  9004,  9005,  1030,  1031,  1032, 1033,
    1034, 2009, 2010, 2011, 2012, 2013, 12000, 12001, 12002, 12003, 12004, 12005, 12006, 2006, 2007,
};
constexpr int kSeSets[] = {1, 23, 3, 2, 17, 18, 15, 16, 19};

// Rows 0-4; the values 5, 6 and 7 leave the rows for the page tabs.
constexpr MenuCursorLink kLinks[5] = {
    {"KANSYOU_INDEX_BGM", 5, 1, -1, -1, 0, 1, 0, 0, 0},
    {"KANSYOU_INDEX_SE", 0, 2, -1, -1, 1, 1, 0, 0, 0},
    {"KANSYOU_INDEX_VOICE_CHARA", 1, 3, -1, -1, 1, 1, 0, 0, 0},
    {"KANSYOU_INDEX_VOICE_NO", 2, -1, -1, -1, 1, 0, 0, 0, 0},
    {"KANSYOU_INDEX_STAFFROLL", 7, 7, -1, -1, 1, 0, 0, 0, 0},
};
constexpr MenuCursorLinkTable kLinkTable = MakeLinkTable(kLinks);
constexpr const char* kRowAnchors[5] = {"pos_short_panel01", "pos_short_panel02", "pos_long_panel", "pos_short_panel03",
                                        "pos_staff_roll_panel"};
// Rows 0, 1 and 3 name the same cast because their layers are copies of one another; what tells
// them apart is the layer handle in rows_.
constexpr const char* kRowCasts[5] = {"short_panel", "short_panel", "long_panel", "short_panel", "staff_roll_panel"};
// Both voice rows light the same label. The table covers rows 0-3 only, so the staff-roll row must
// not be looked up here.
constexpr int kLabelOfRow[4] = {0, 1, 2, 2};

// A pointer rectangle in fractions of a 1920 x 1080 screen; left and top belong to it, right and
// bottom do not. A plain id is a row. With the top bit set it is an arrow: bits 16-30 hold the row
// and the low 16 bits the side, 1 for left and 2 for right, so 0x80020001 is the left arrow of row
// 2.
struct Area {
    uint32_t id;
    float left, top, right, bottom;
};
constexpr Area kMusicAreas[] = {
    {0, 0.269f, 0.368f, 0.401f, 0.436f},          {0x80000001u, 0.221f, 0.368f, 0.248f, 0.428f},
    {0x80000002u, 0.411f, 0.368f, 0.439f, 0.430f}, {1, 0.269f, 0.498f, 0.401f, 0.567f},
    {0x80010001u, 0.221f, 0.498f, 0.248f, 0.558f}, {0x80010002u, 0.411f, 0.498f, 0.439f, 0.558f},
    {2, 0.225f, 0.630f, 0.442f, 0.697f},          {0x80020001u, 0.180f, 0.636f, 0.207f, 0.686f},
    {0x80020002u, 0.454f, 0.636f, 0.483f, 0.686f}, {3, 0.269f, 0.717f, 0.401f, 0.785f},
    {0x80030001u, 0.221f, 0.717f, 0.248f, 0.780f}, {0x80030002u, 0.411f, 0.717f, 0.439f, 0.780f},
};
constexpr Area kStaffRollAreas[] = {{4, 0.069f, 0.520f, 0.474f, 0.600f}};

// Compares the name of the current motion, whether or not it has ended. An empty handle or a layer
// without a motion matches nothing.
bool IsMotion(const TideWalkLayerHandle& l, const char* motion) {
    const char* current = l ? l.Get()->GetCurrentAnimationName() : nullptr;
    return current != nullptr && std::strcmp(current, motion) == 0;
}
void PlayLayer(const TideWalkLayerHandle& l, const char* motion) {
    if (l) l.Get()->SetAnimationByName(motion);
}
// Puts a cast at the world position of an anchor cast in another layer. The anchor's scale is read
// but not passed on, and nothing moves when a layer or cast is missing.
void PlaceAt(const TideWalkLayerHandle& layer, const char* cast, const TideWalkLayerHandle& anchorLayer,
             const char* anchor) {
    if (!layer || !anchorLayer) return;
    TideWalkCastHandle a = anchorLayer.GetCast(anchor);
    TideWalkCastHandle c = layer.GetCast(cast);
    if (!a || !c) return;
    float pos[3] = {}, scale[3] = {1, 1, 1};
    a.GetWorldPositionAndScale(pos, scale);
    c.SetPositionAndScale(pos, nullptr);
}
void SetCell(const TideWalkLayerHandle& layer, const char* cast, int32_t cell, bool shown = true) {
    if (!layer) return;
    if (TideWalkCastHandle c = layer.GetCast(cast)) {
        c.SetImageCell(cell);
        c.SetVisible(shown);
    }
}
// One step of a value over 0..last: a fresh press wraps, a held one stops at the end.
int16_t Step(int16_t v, int16_t last, bool forward, bool wrap, bool* endReached) {
    // With last = 46, stepping forward from 46 gives 0 when wrap is set; otherwise it stays 46 and
    // raises endReached. Arriving at 46 from 45 does not raise it, only the next try does. The
    // flag is never lowered here, so the caller starts it at false.
    if (forward) {
        if (v < last) return static_cast<int16_t>(v + 1);
        if (wrap) return 0;
    } else {
        if (v > 0) return static_cast<int16_t>(v - 1);
        if (wrap) return last;
    }
    *endReached = true;
    return v;
}

}  // namespace

// An index outside the table gives 0 instead of reading past its end.
int32_t MusicPage::SoundEffectId(int32_t index) { return index >= 0 && index < 60 ? kSeTable[index] : 0; }

MusicPage::MusicPage(ViewingMenu* menu) : MydataTab(menu), menu_(menu) {
    menu->InitCursor(static_cast<int32_t>(GetStaffRollReturnState().row));
    BuildPanels();
    for (int set : kSeSets) LoadSeBanksForSet(set);
    // Called before the page loads a voice bank of its own, so that bank is not among the kept
    // ones when StepValue calls UnloadVoiceBanksNotKept.
    KeepLoadedVoiceBanks(2);
    // Character 0 is loaded up front because OnAction loads a bank only after a change of
    // character has set voiceBankDirty_.
    LoadVoiceBank(0, 0, false);
}

// Ends effects and voices but leaves the music alone; bringing the menu cue back is the work of
// LeaveRows.
MusicPage::~MusicPage() {
    StopAllSe(false);
    StopVoicesAndUnloadVoiceBanks();
    StopAllSeImmediately();
}

// Fills the handles the other methods work on. Without a scene they stay empty, and the helpers
// skip empty handles.
void MusicPage::BuildPanels() {
    TideWalkScenePlayer* scene = menu_->MainScene();
    if (scene == nullptr) return;
    rows_[0] = scene->GetLayer("short_panel");
    rows_[2] = scene->GetLayer("long_panel");
    rows_[4] = scene->GetLayer("staff_roll_panel");
    // Copies share their source's name, so a lookup by name could not tell them apart; they are
    // reached through these handles from here on.
    if (rows_[0]) {
        rows_[1] = scene->InsertLayerCopy(rows_[0]);
        rows_[3] = scene->InsertLayerCopy(rows_[0]);
    }
    for (auto& r : rows_) PlayLayer(r, kMotionLoopOff);
    labels_[0] = scene->GetLayer("base_pink_panel_small");
    if (labels_[0]) labels_[1] = scene->InsertLayerCopy(labels_[0]);
    labels_[2] = scene->GetLayer("base_pink_panel_large_snd");
    SetCell(labels_[0], "base_pink_panel_small_txt", 0);
    SetCell(labels_[1], "base_pink_panel_small_txt", 2);
    SetCell(labels_[2], "base_pink_panel_large_txt", 0);
    for (auto& l : labels_) PlayLayer(l, kMotionOff);
    UpdateRowDisplays();
}

void MusicPage::Open(uint32_t page) {
    // Set first: the cursor, visibility and label code called below branches on page_.
    page_ = page;
    // The replay pages' panels are not part of these pages.
    for (const char* l : {"total_panel", "thumbnail_mask", "replay", "thumbnail", "playerinfo", "userinfo_anatano",
                          "userinfo_minnano", "arrow_up", "arrow_down"})
        if (TideWalkLayerHandle h = menu_->Layer(l)) h.SetVisible(false);
    if (TideWalkLayerHandle info = menu_->Layer("info_panel"))
        for (const char* c : {"key_strip", "fav_icon", "fav_key", "delete_icon", "delete_key"})
            if (TideWalkCastHandle cast = info.GetCast(c)) cast.SetVisible(false);
    menu_->SetCursorTable(&kLinkTable);
    if (page == kPageStaffRoll) {
        menu_->Play(kSettingPanel, "next_on2");
        OnCursorMoved(kRowStaffRoll);
        // OnCursorMoved has just started the row's "on". Playing the unlit loop after it leaves
        // the row dark while the page is merely open, so the two calls cannot be swapped.
        PlayLayer(rows_[kRowStaffRoll], kMotionLoopOff);
    } else {
        menu_->Play(kSettingPanel, "next_on3");
        OnCursorMoved(kRowMusic);
        PlayLayer(rows_[kRowMusic], kMotionLoopOff);
    }
    SetPanelsVisible(true);
    PlacePanels();
}

// Hides the panels of both pages first and then applies v to those of the current page, so that
// nothing of the other page stays behind after a switch.
void MusicPage::SetPanelsVisible(bool v) {
    for (auto& r : rows_)
        if (r) r.SetVisible(false);
    for (auto& l : labels_)
        if (l) l.SetVisible(false);
    if (page_ == kPageStaffRoll) {
        if (rows_[kRowStaffRoll]) rows_[kRowStaffRoll].SetVisible(v);
    } else if (page_ == kPageMusic) {
        for (int r = 0; r < 4; ++r)
            if (rows_[static_cast<size_t>(r)]) rows_[static_cast<size_t>(r)].SetVisible(v);
        for (auto& l : labels_)
            if (l) l.SetVisible(v);
    }
}

void MusicPage::EnterRows() {
    if (page_ == kPageStaffRoll) {
        menu_->Play(kSettingPanel, "off2");
        OnCursorMoved(kRowStaffRoll);
    } else {
        menu_->Play(kSettingPanel, "off3");
        OnCursorMoved(kRowMusic);
        // Only the music page silences the menu music, and LeaveRows restarts it only there; on
        // the staff-roll page it plays on.
        StopAllBgm(true);
    }
    menu_->SetFooter(kHintTabs);
}

void MusicPage::LeaveRows() {
    // Read before OnCursorMoved below puts the cursor on the page's first row.
    const int32_t cursor = menu_->GetCursor();
    if (page_ == kPageStaffRoll) {
        menu_->Play(kSettingPanel, "on2");
        OnCursorMoved(kRowStaffRoll);
        PlayLayer(rows_[kRowStaffRoll], cursor == kRowStaffRoll ? kMotionOff : kMotionLoopOff);
    } else {
        menu_->Play(kSettingPanel, "on3");
        OnCursorMoved(kRowMusic);
        // Replaces the "on" that OnCursorMoved has just started. If the cursor was already on this
        // row, the row was lit and plays "off". Coming from row 2, say, OnCursorMoved gives row 2
        // its "off", and this row goes straight to its unlit loop.
        PlayLayer(rows_[kRowMusic], cursor == kRowMusic ? kMotionOff : kMotionLoopOff);
        StopBgm(0, false);
        LoadBgm(0, kMenuCue, false);
        StartBgm(0);
    }
    menu_->HideNoteEffect();
    if (seHandle_ != 0) StopSe(seHandle_, false);
    seHandle_ = 0;
    UpdateLabelPanels();
}

// The cursor belongs to the menu and not to this page, so it is kept here until RestoreCursor puts
// it back together with the page's link table.
void MusicPage::SaveCursor() { savedMenuCursor_ = menu_->GetCursor(); }
void MusicPage::RestoreCursor() {
    menu_->InitCursor(savedMenuCursor_);
    menu_->SetCursorTable(&kLinkTable);
}

// Takes a row 0-4, or a link value beyond them that leads to the tab bar. It cuts running sound
// effects, so a caller plays its cursor sound afterwards.
bool MusicPage::OnCursorMoved(int32_t row) {
    StopAllSe(false);
    if (row >= kRowMusic && row <= kRowStaffRoll) {
        if (seHandle_ != 0) StopSe(seHandle_, false);
        seHandle_ = 0;
        // The step state starts afresh on each row; an end reached on the row before would
        // otherwise block StepValue here until the direction is let go.
        menu_->SetStepEndReached(false);
        menu_->SetStepWrapAllowed(true);
        menu_->SetCursor(row);
        for (int32_t r = 0; r < 5; ++r) {
            TideWalkLayerHandle& l = rows_[static_cast<size_t>(r)];
            if (r == row) {
                PlayLayer(l, kMotionOn);
            } else if (IsMotion(l, kMotionOn) || IsMotion(l, kMotionLoopOn) || IsMotion(l, kMotionInOn) ||
                       IsMotion(l, kMotionPress)) {
                // Only a row that was lit plays "off"; a dark one is left alone so that it does
                // not repeat the motion.
                PlayLayer(l, kMotionOff);
            }
        }
        UpdateLabelPanels();
    } else {
        menu_->RequestTabBarFocus();
        // Link value 5, up from the music cue, gives cursor 0, and 7, from the staff-roll row,
        // gives 4.
        menu_->SetCursor(row == 5 ? 0 : row == 6 ? 3 : 4);
    }
    return true;
}

void MusicPage::UpdateLabelPanels() {
    const int32_t c = menu_->GetCursor();
    // The range test also guards the lookup in kLabelOfRow, which has no entry for cursor 4. When
    // it fails, the three labels all play "off".
    const bool rows = !menu_->tabBarFocus && c >= 0 && c <= 3 && page_ == kPageMusic;
    for (int l = 0; l < 3; ++l) PlayLayer(labels_[static_cast<size_t>(l)], rows && kLabelOfRow[c] == l ? kMotionOn : kMotionOff);
}

// Steps the value under the cursor for one press or repeat. The first step after a release may
// wrap; it then withdraws that right, so the repeats of a held button run up to the end and stop.
// Pressing right on the last value gives the first, and holding on climbs back to the last and
// stays there.
void MusicPage::StepValue(uint32_t buttons) {
    const bool right = (buttons & kButtonRight) != 0, left = (buttons & kButtonLeft) != 0;
    CommonInput& in = menu_->Input();
    const bool heldRight = in.IsHeld(0, kButtonRight), heldLeft = in.IsHeld(0, kButtonLeft);
    if (heldRight && heldLeft) return;
    // Has to run in frames without a press too, so it comes before the early return and Update
    // calls this method even with no buttons.
    if (!heldRight && !heldLeft) {
        menu_->SetStepWrapAllowed(true);
        menu_->SetStepEndReached(false);
    }
    if (menu_->IsStepEndReached() || menu_->tabBarFocus || (!right && !left) || (page_ != kPageMusic && page_ != kPageStaffRoll)) return;
    const bool forward = right;
    const bool wrap = menu_->IsStepWrapAllowed();
    bool end = false;
    switch (menu_->GetCursor()) {
        case kRowMusic: music_ = Step(music_, kMusicCount - 1, forward, wrap, &end); break;
        case kRowSe: se_ = Step(se_, kSeCount - 1, forward, wrap, &end); break;
        case kRowVoiceCharacter: {
            const int16_t before = voiceCharacter_;
            voiceCharacter_ = Step(voiceCharacter_, kVoiceCharacters - 1, forward, wrap, &end);
            // A step refused at the end leaves the character as it was and keeps its bank. On a
            // real change the voice is stopped before the banks are unloaded, and loading waits
            // for the next decide, so stepping past several characters loads none of them.
            if (voiceCharacter_ != before) {
                if (forward) {
                    StopVoiceChannel(0, false);
                } else {
                    StopAllVoices(false);
                }
                UnloadVoiceBanksNotKept(2);
                voiceBankDirty_ = true;
            }
            break;
        }
        case kRowVoiceNumber: voiceNumber_ = Step(voiceNumber_, kVoiceNumbers - 1, forward, wrap, &end); break;
        case kRowStaffRoll: break;  // no value to step; the press still sounds
        default: return;
    }
    if (end) menu_->SetStepEndReached(true);
    menu_->Play(forward ? "setting_arrow_right" : "setting_arrow_left", forward ? "press_r" : "press_l", false);
    // The step that runs into the end still moves the arrow but makes no sound; further repeats
    // return before they get here.
    if (menu_->ready && !menu_->IsStepEndReached()) PlaySe(kSeCursor);
    menu_->SetStepWrapAllowed(false);
}

// Stops the previous effect first so that repeated decides do not pile up, and keeps the new
// handle so that moving or leaving can stop it.
void MusicPage::PlaySelectedSe() {
    if (seHandle_ != 0) StopSe(seHandle_, false);
    StopAllSe(false);
    seHandle_ = PlaySe(SoundEffectId(se_));
}

void MusicPage::OnAction(uint32_t action) {
    if (action == 1) {
        // Back only starts the closing motion; the menu itself is closed in OnMotionEnd.
        menu_->PlayInOut(false, 0);
        if (menu_->ready) PlaySe(kSeBack);
        return;
    }
    if (action != 0 || fading_) return;
    if (page_ == kPageStaffRoll) {
        if (menu_->ready) PlaySe(kSeDecide);
        if (menu_->GetCursor() != kRowStaffRoll) return;
        // Hands Update over to the fade, drops further decides, and keeps OnMotionEnd from closing
        // the menu while the fade runs.
        fading_ = true;
        menu_->PlayInOut(false, 0);
        MenuReturnMemory& m = GetMenuReturnMemory();
        m.active = 1;
        m.kind = MainMenuSeq::IsScreenInStack(kScreenInternetMenu) ? 7 : 6;
        // Read again on the way back: the constructor takes the row, ResumeAfterStaffRoll both the
        // flag and the row.
        GetStaffRollReturnState() = {true, kRowStaffRoll};
        return;
    }
    switch (menu_->GetCursor()) {
        case kRowMusic:
            StopBgm(0, false);
            UpdateVoiceLanguage();
            LoadBgm(0, static_cast<uint32_t>(music_), false);
            StartBgm(0);
            menu_->ShowNoteEffect(1);
            break;
        case kRowSe:
            PlaySelectedSe();
            menu_->ShowNoteEffect(2);
            break;
        case kRowVoiceCharacter:
        case kRowVoiceNumber:
            StopVoiceChannel(0, false);
            // Further lines of the same character reuse the loaded bank.
            if (voiceBankDirty_) {
                LoadVoiceBank(0, voiceCharacter_, false);
                voiceBankDirty_ = false;
            }
            PlayCharacterVoice(0, voiceCharacter_, voiceNumber_, false);
            menu_->ShowNoteEffect(2);
            break;
        default:
            break;
    }
}

// Five layers move together, but only the setting panel is waited for; its end stands for the
// others in OnMotionEnd.
void MusicPage::PlayInOut(bool in, uint32_t) {
    static constexpr const char* kLayers[] = {"setting_panel", "index_kansyou", "info_panel", "setting_arrow_left",
                                              "setting_arrow_right"};
    menu_->WaitMotionByName(menu_->MainScene(), kSettingPanel, in ? kWaitOpening : kWaitClosing);
    for (const char* l : kLayers) {
        // Only the way in needs this, since Open or the arrow code may have left a layer hidden.
        if (in)
            if (TideWalkLayerHandle h = menu_->Layer(l)) h.SetVisible(true);
        menu_->Play(l, in ? kMotionIn : kMotionOut);
    }
}

bool MusicPage::OnMotionEnd(const char*, uint32_t id) {
    if (id == kWaitOpening) {
        // The return is over once the page has come in; ResumeAfterStaffRoll does nothing after
        // this, so it has to run earlier.
        GetStaffRollReturnState().returning = false;
        for (const char* l : {"setting_arrow_right", "setting_arrow_left"})
            if (TideWalkLayerHandle h = menu_->Layer(l)) {
                const std::string cast = std::string("null_") + l;
                if (TideWalkCastHandle c = h.GetCast(cast.c_str())) c.SetAlphaRecursive(255);
            }
    } else if (id == kWaitClosing && !fading_) {
        // The closing motion also plays when the staff roll is chosen; fading_ tells that case
        // apart.
        menu_->BackMenu();
    }
    return false;
}

void MusicPage::ResumeAfterStaffRoll() {
    StaffRollReturnState& back = GetStaffRollReturnState();
    // Goes on only when a staff roll was started from here and the viewing menu is on its page
    // again.
    if (!back.returning || page_ > kPageMusic || GetViewingPage() != kPageStaffRoll) return;
    // Page and focus are set before EnterRows, which picks its motions by the page and updates the
    // labels by the focus.
    page_ = kPageStaffRoll;
    menu_->tabBarFocus = false;
    EnterRows();
    menu_->InitCursor(static_cast<int32_t>(back.row));
    OnCursorMoved(static_cast<int32_t>(back.row));
}

void MusicPage::ShowNumber(TideWalkLayerHandle& panel, int32_t n, int32_t variant) {
    if (!panel) return;
    SetCell(panel, "short_panel_txt_No", variant);
    if (TideWalkCastHandle c = panel.GetCast("short_panel_txt_Scene")) c.SetVisible(false);
    // Each digit has two neighbouring cells, lit then unlit. For 47 unlit (variant 1) the ones
    // take cell 2 * 7 + 1 = 15 and the tens 2 * 4 + 1 = 9. Two digits are the limit, so n stays
    // below 100.
    SetCell(panel, "short_panel_txt_ones", 2 * (n % 10) + variant);
    SetCell(panel, "short_panel_txt_tens", 2 * (n / 10) + variant);
    if (TideWalkScenePlayer* scene = menu_->MainScene()) scene->SampleAnimationStart(panel, n < 10 ? "typ_num_x" : "typ_num_xx");
}

void MusicPage::UpdateRowDisplays() {
    const int32_t cursor = menu_->GetCursor();
    // Gives 0 for lit and 1 for unlit. The cursor alone is not enough: after Open or LeaveRows it
    // rests on a row whose panel is dark, which the motion tests catch.
    auto variant = [&](int32_t r) {
        const TideWalkLayerHandle& l = rows_[static_cast<size_t>(r)];
        const bool lit = !menu_->tabBarFocus && cursor == r && !IsMotion(l, kMotionOff) && !IsMotion(l, kMotionLoopOff);
        return lit ? 0 : 1;
    };
    // Values are stored from 0 and shown from 1.
    ShowNumber(rows_[kRowMusic], music_ + 1, variant(kRowMusic));
    ShowNumber(rows_[kRowSe], se_ + 1, variant(kRowSe));
    ShowNumber(rows_[kRowVoiceNumber], voiceNumber_ + 1, variant(kRowVoiceNumber));
    SetCell(rows_[kRowVoiceCharacter], "long_panel_txt_chara_", 2 * voiceCharacter_ + variant(kRowVoiceCharacter));
}

void MusicPage::PlaceSettingArrows() {
    TideWalkLayerHandle right = menu_->Layer("setting_arrow_right"), left = menu_->Layer("setting_arrow_left");
    const int32_t c = menu_->GetCursor();
    if (!menu_->tabBarFocus && (c == kRowStaffRoll || page_ == kPageStaffRoll)) {
        if (right) right.SetVisible(false);
        if (left) left.SetVisible(false);
        return;
    }
    const TideWalkLayerHandle panel = menu_->Layer(kSettingPanel);
    // Anchor names count rows from 1, so cursor 0 uses "pos_setting_arrow_right1". With the tab
    // bar focused the name carries no number.
    const std::string n = menu_->tabBarFocus ? "" : std::to_string(c + 1);
    PlaceAt(right, "null_setting_arrow_right", panel, ("pos_setting_arrow_right" + n).c_str());
    PlaceAt(left, "null_setting_arrow_left", panel, ("pos_setting_arrow_left" + n).c_str());
    if (right) right.SetVisible(true);
    if (left) left.SetVisible(true);
}

// Repeated in each normal update because the anchors sit in the setting panel, and the row and
// label panels have to follow while it moves.
void MusicPage::PlacePanels() {
    const TideWalkLayerHandle panel = menu_->Layer(kSettingPanel);
    for (int r = 0; r < 5; ++r) PlaceAt(rows_[static_cast<size_t>(r)], kRowCasts[r], panel, kRowAnchors[r]);
    PlaceAt(labels_[0], "null_base_pink_panel_small", panel, "pos_base_pink_panel_small1");
    PlaceAt(labels_[1], "null_base_pink_panel_small", panel, "pos_base_pink_panel_small2");
    PlaceAt(labels_[2], "null_base_pink_panel_large_snd", panel, "pos_base_pink_panel_large_snd");
}

void MusicPage::UpdatePointer() {
    if (menu_->IsWaitPending()) return;
    const Area* areas = page_ == kPageStaffRoll ? kStaffRollAreas : kMusicAreas;
    const size_t count = page_ == kPageStaffRoll ? std::size(kStaffRollAreas) : std::size(kMusicAreas);
    CommonInput& in = menu_->Input();
    // Starts outside the screen, so that no area is hit if no position is written.
    float x = -1, y = -1;
    in.GetPointerPosition(&x, &y);
    const float fx = x / 1920.0f, fy = y / 1080.0f;
    for (size_t i = 0; i < count; ++i) {
        const Area& a = areas[i];
        if (fx < a.left || fx >= a.right || fy < a.top || fy >= a.bottom) continue;
        const bool arrow = (a.id & 0x80000000u) != 0;
        const int32_t row = arrow ? static_cast<int32_t>((a.id >> 16) & 0x7FFF) : static_cast<int32_t>(a.id);
        // Hovering selects rows but not arrows, and only while the mouse is in use, so a resting
        // pointer does not pull the cursor back from the buttons.
        if (!arrow && in.IsMouseInUse()) {
            if (menu_->tabBarFocus) {
                // OnCursorMoved does not take the focus from the tab bar itself, so action 0 is
                // sent first.
                menu_->DoAction(0, false);
                OnCursorMoved(row);
                PlaySe(kSeCursor);
            } else if (row != menu_->GetCursor()) {
                OnCursorMoved(row);
                PlaySe(kSeCursor);
            }
        }
        if (!in.TakeMouseClick(true)) return;
        if (!arrow) {
            menu_->DoAction(0, true);
        } else if (row == menu_->GetCursor() && !fading_) {
            // A click on an arrow counts as a fresh press and may wrap: the right arrow on the
            // last value gives the first. It acts only on the row that holds the cursor.
            menu_->SetStepWrapAllowed(true);
            menu_->SetStepEndReached(false);
            StepValue((a.id & 0xFFFF) == 1 ? kButtonLeft : kButtonRight);
        }
        return;
    }
}

void MusicPage::Update() {
    if (fading_) {
        // Called once per frame until it reports the end of the fade; until then pointer, steps
        // and panels rest.
        if (BrightnessFadeToBlack(0, 16)) {
            fading_ = false;
            if (GetStaffRollReturnState().row == kRowStaffRoll) menu_->StartStaffRoll();
        }
        return;
    }
    // The pointer comes first because it can move the cursor or step a value; numbers and arrows
    // are drawn last so that they show this frame's result.
    UpdatePointer();
    PlacePanels();
    StepValue(menu_->Input().GetRepeated(0) & (kButtonRight | kButtonLeft));
    UpdateRowDisplays();
    PlaceSettingArrows();
}

}  // namespace gumo::menu::mydata
