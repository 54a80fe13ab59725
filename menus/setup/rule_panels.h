// The rule panels that the solo and the local multiplayer selections share: the scene
// "ruleselect" of "menu/ruleselect.narc" with the classic and the fever panel, their logos, the
// rule help window, the message window and the index.
//
// Rules:
// - Panel 0 is the classic rule ("gumotwo_panel", rule 1), panel 1 the fever rule ("fever_panel",
//   rule 0). Left and right swap the panels; a move made with two or more directions held is
//   undone. Only the logo of the panel under the cursor shows.
// - After "on" / "off" the panels settle into "loop_on" / "loop_off" without holding the input.
// - The help window shows the rule of a panel ("typ_gumotwo" / "typ_fever"); its text and the
//   message window's text follow their windows while these move.
// - Pointer: the two panel polygons (a press and release on one decides it); the footer's help,
//   decide and back hints, which a click presses in the next frame as Y, decide and back in every
//   phase of the screen (back while the help shows closes it, as the key does); the H key opens
//   and closes the help like the Y button.
// - Hooks of the screens run in the update pass (PostUpdate of the scene-driven base).
#pragma once
#include <cstdint>

#include "menus/frame/footer_click.h"
#include "menus/frame/menu_tw_task.h"
#include "src/graphic/text/user_notice.h"

namespace gumo::menu {

class RulePanelsScreen : public CommonMenuTWTask {
public:
    enum Panel : int32_t { kPanelClassic = 0, kPanelFever = 1 };
    static constexpr const char* kArchive = "menu/ruleselect.narc";
    static constexpr const char* kScene = "ruleselect";
    static constexpr const char* kPanelLayers[2] = {"gumotwo_panel", "fever_panel"};
    static constexpr const char* kLogoLayers[2] = {"slogo_gumotwo", "slogo_fever"};
    static constexpr const char* kHintLayer = "window_hint";
    static constexpr const char* kMessageLayer = "message_window";
    static constexpr const char* kIndexLayer = "index";

    // The footer's help hint (Y) as the frame draws it left of back and decide: key cap and label,
    // and the strip just above the footer bar.
    static constexpr FooterArea kFooterHelp{kButtonY, 0.612f, 0.889f, 0.705f, 0.995f};

    struct Setup {
        uint8_t drawLayer;
        const char* indexPose;   // "typ_hitoride" or "typ_minnade"
        int32_t hintItem;        // the help window's cursor value
        FooterArea helpArea;     // the footer's help hint
    };

    RulePanelsScreen(TaskBase* parent, MessageManager* messagesA, MessageManager* messagesB, const Setup& setup);
    ~RulePanelsScreen() override;

    // The footer's hints first, then HitTestItems: the base takes a click over either before it
    // reads the buttons (the input layer also reports a left click as decide).
    uint32_t HitTestPointer(int x, int y) final;
    // The screen's own items under the pointer; here the two panels (none while the help shows).
    virtual uint32_t HitTestItems(int x, int y);

    // The rule of a panel (1 classic, 0 fever).
    static uint32_t RuleOfPanel(int32_t panel) { return panel == kPanelClassic ? 1u : 0u; }
    bool IsPanel(int32_t item) const { return item == kPanelClassic || item == kPanelFever; }
    bool IsHintOpen() const { return hintShown_; }
    int32_t GetSavedCursor() const { return savedCursor_; }

protected:
    // The coming match's kind in the store as the selection screens write it: local play, the
    // classic rule, local slot 0, two players, set-up byte 1; the rest kept.
    static void WriteSelectionStore(uint32_t gameType);
    // The panels enter ("in_*", or "back_in_*" when returning) with the cursor on a panel; only
    // that panel's logo stays.
    void EnterPanels(int32_t cursor, bool back);
    // The frame's controller masks, icons and name panel brought up to date (when the screen is
    // built, so they are right while it fades in).
    static void RefreshFrame(TaskBase* owner);
    // The wait (id of the screen) for the panels' intro motions.
    void StartPanels(uint32_t waitId);
    // The panels play one of two motions (the cursor's panel the first), the logos, the message
    // window and the index leave.
    void LeavePanels(int32_t cursor, const char* onCursor, const char* others);
    // Back to the main menu: popped when it is below this screen, else opened.
    void BackToMainMenu();
    void ShowRuleLogo(int32_t panel);
    // A panel move (the cursor is already on the new panel): sounds, "on" / "off", the logo.
    void MovePanelCursor();
    // Every panel plays one of two motions, the cursor's panel the first.
    void PlayPanels(int32_t cursor, const char* onCursor, const char* others);
    void OpenRuleHint(int32_t panel);
    // Closes the help window and puts the cursor back on its panel.
    void CloseRuleHint();
    // The diagonal guard: false when two or more direction buttons are held.
    bool IsSingleDirection();
    // The H key, the footer's hints while the screen takes no input (a dialog of the screen reads
    // the pressed button in the next frame) and, while the panels are active, their loops: call
    // from PostUpdate. True when the H key or such a click on the help hint asked for help.
    bool StepPanelsFrame(bool panelsActive);
    // The message window's and the help window's texts (item: the cursor, or the saved panel
    // while the help is open).
    void UpdatePanelTexts();
    bool ArePanelsSettled() const;
    void SetSavedCursor(int32_t cursor, int32_t previous) {
        savedCursor_ = cursor;
        savedPrevious_ = previous;
    }
    int32_t GetSavedPrevious() const { return savedPrevious_; }
    void SetPanelMotionPending(bool pending) { panelMotionPending_ = pending; }
    TideWalkScenePlayer* RulePlayer() const { return GetScenePlayer(); }

private:
    // The footer's hint under the pointer (the help hint, decide or back); null for none.
    const FooterArea* FindHint();

    Setup setup_;
    PointerHitAreas panelAreas_;  // the two rule panels, in target pixels
    int32_t savedCursor_ = 0;
    int32_t savedPrevious_ = 0;
    bool hintShown_ = false;
    bool messageDirty_ = true;
    bool hintDirty_ = false;
    bool panelMotionPending_ = false;
};

}  // namespace gumo::menu
