// The layer controls of the pre-game settings: one small object per layer of its two scenes
// that shows, hides, plays, places and labels that layer. A control without a layer (the layer
// is missing from the scene) ignores every operation, so a missing layer makes its part
// invisible and inert but never stops the screen. Its texts (messages of the screen's table,
// numbers, names) are drawn on its text casts by message text controls made on first use.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "menus/pregame/message_text.h"
#include "src/graphic/tidewalk/handles.h"

namespace gumo::menu::pregame {

class LayerControl {
public:
    void Bind(const TideWalkLayerHandle& layer) { layer_.Assign(layer); }
    const TideWalkLayerHandle& Layer() const { return layer_; }
    bool IsBound() const { return !layer_.IsEmpty(); }

    void SetShown(bool shown);
    bool IsShown() const;
    // Plays a motion of the layer (restarted); a missing motion leaves the layer as it is.
    void Play(const char* motion);
    bool IsMotionEnded() const;
    // Shows the layer and plays "in"; a shown layer plays "out" and hides once it has ended.
    void In();
    void Out();
    // Once a frame: the end of "out" hides the layer.
    void Update();
    // The root cast takes the world position of an anchor cast of another layer.
    void PlaceAt(const TideWalkCastHandle& anchor);
    // A text cast shows an ASCII string; an image cast shows a cell.
    void SetText(const char* cast, const std::string& text);
    // Texts of the screen's table on a text cast (see message_text.h).
    void SetTexts(const ScreenTexts* texts) { texts_ = texts; }
    void ShowMessage(const char* cast, uint16_t group, uint16_t index);
    void ShowNumberedMessage(const char* cast, uint16_t group, uint16_t index, int32_t number);
    void ShowLiteral(const char* cast, const std::u16string& text);
    void ShowValue(const char* cast, uint32_t kind, int32_t value);
    // The text control of a cast (made on first use).
    MessageTextControl& Text(const char* cast);
    void SetCell(const char* cast, int32_t cell);
    void SetCastShown(const char* cast, bool shown);
    TideWalkCastHandle Cast(const char* name) const;
    // The point (target pixels) lies on the cast; hidden casts count only with includeHidden.
    bool Hit(const char* cast, float x, float y, bool includeHidden) const;

private:
    TideWalkLayerHandle layer_;
    bool leaving_ = false;
    const ScreenTexts* texts_ = nullptr;
    std::vector<std::pair<std::string, std::unique_ptr<MessageTextControl>>> textCasts_;
};

}  // namespace gumo::menu::pregame
