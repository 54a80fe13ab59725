// The player icons of the challenge ranking rows: the player icon slots load each row's three
// images (one slot of the smallest size per row: the ten rows and the player's own row), and the
// rows draw them with their own sprites, one draw layer in front of the list, centred on the
// row's icon anchor with its scale and alpha (the row's alpha and its motion's); a hidden row, or
// one faded out, draws none.
#include <array>
#include <cmath>
#include <memory>

#include "menus/challenge/challenge_screens.h"
#include "menus/internet/my_icon.h"
#include "src/game/toko/ranking_list.h"
#include "src/graphic/res_tex.h"
#include "src/graphic/sprite.h"

namespace gumo::menu {
namespace ranking_icons {

constexpr uint32_t kRows = 11;
constexpr uint32_t kSmallest = 3;  // "SS"
// Drawn in this order: background, picture, frame.
constexpr int kDrawOrder[3] = {kMyIconBackground, kMyIconCharacter, kMyIconFrame};

class RowIcons final : public Gumo::Toko::RankingIcons, public InternetMyIconListener {
public:
    RowIcons(TaskBase* owner, uint8_t listLayer)
        : owner_(owner), layer_(listLayer > 0 ? static_cast<uint8_t>(listLayer - 1) : 0) {
        auto* task = new InternetMyIconTask(owner);
        task_.Assign(task);
        MyIconSlotDesc slots[kRows];
        for (auto& d : slots) {
            d.size = kSmallest;
            d.listener = this;
        }
        task->SetIconSlots(slots, kRows);
    }

    // The slots stop calling back and the sprites (work items of the owner) stop drawing.
    ~RowIcons() override {
        if (InternetMyIconTask* task = Task()) task->SetIconSlots(nullptr, 0);
        for (Row& r : rows_)
            for (Sprite* s : r.sprites)
                if (s != nullptr) s->SetVisible(false);
    }

    void SetRowIcon(int row, const TideWalkCastHandle& anchor, int character) override {
        if (row < 0 || row >= static_cast<int>(kRows)) return;
        Row& r = rows_[static_cast<size_t>(row)];
        r.shown = Gumo::Toko::RankingIconParts(character, &r.parts);
        r.anchor = anchor;
        if (r.shown) Load(static_cast<uint32_t>(row));
    }

    void SetRowShown(int row, bool shown) override {
        if (row >= 0 && row < static_cast<int>(kRows)) rows_[static_cast<size_t>(row)].rowShown = shown;
    }

    void SetVisible(bool visible) override { visible_ = visible; }

    // Parts that did not load yet (the archive still opening) are asked for again; the sprites
    // follow their anchors.
    void Update() override {
        for (uint32_t i = 0; i < kRows; ++i) {
            Row& r = rows_[i];
            if (r.shown && !IsLoaded(i)) Load(i);
            float pos[2] = {0, 0}, scale[2] = {1, 1};
            if (r.anchor) r.anchor.GetScreenPositionAndScale(0, pos, scale);
            const uint8_t alpha = r.anchor ? r.anchor.GetGlobalAlpha() : 0;
            const bool show = visible_ && r.shown && r.rowShown && alpha > 0 && IsLoaded(i) && static_cast<bool>(r.anchor);
            for (Sprite* s : r.sprites) {
                if (s == nullptr) continue;
                s->SetVisible(show);
                s->SetPosition({pos[0], pos[1]});
                s->SetScale({scale[0], scale[1]});
                s->alpha = alpha;
            }
        }
    }

    void OnMyIconLoaded(uint32_t slot, int part, ResTex* texture) override {
        if (slot >= kRows || part < 0 || part > 2 || texture == nullptr) return;
        int order = 0;
        for (int k = 0; k < 3; ++k)
            if (kDrawOrder[k] == part) order = k;
        Sprite*& s = rows_[slot].sprites[static_cast<size_t>(order)];
        if (s == nullptr) {
            s = new Sprite(owner_, texture);
            s->SetLayer(layer_);
            s->SetVisible(false);
        }
        const float w = static_cast<float>(texture->Width()), h = static_cast<float>(texture->Height());
        s->SetTexture(texture);
        const float rect[4] = {0, 0, w, h};
        s->SetSourceRect(rect);
        s->SetPivot({w / 2.0f, h / 2.0f});
    }

private:
    struct Row {
        bool shown = false;     // the row has an icon
        bool rowShown = false;  // the row's layer is shown
        std::array<int, 3> parts = {0, 0, 0};  // picture, background, frame
        TideWalkCastHandle anchor;
        std::array<Sprite*, 3> sprites = {nullptr, nullptr, nullptr};  // work items of the owner
    };

    InternetMyIconTask* Task() const { return task_.As<InternetMyIconTask>(); }
    bool IsLoaded(uint32_t i) const {
        const Row& r = rows_[i];
        const InternetMyIconTask* task = Task();
        return task != nullptr && task->GetLoadedPart(i, kMyIconCharacter) == r.parts[0] &&
               task->GetLoadedPart(i, kMyIconBackground) == r.parts[1] &&
               task->GetLoadedPart(i, kMyIconFrame) == r.parts[2];
    }
    void Load(uint32_t i) {
        const Row& r = rows_[i];
        InternetMyIconTask* task = Task();
        if (task == nullptr) return;
        task->SetIcon(TideWalkCastHandle(), i, static_cast<uint32_t>(r.parts[0]), static_cast<uint32_t>(r.parts[1]),
                       static_cast<uint32_t>(r.parts[2]));
    }

    TaskBase* owner_;
    uint8_t layer_;
    TaskHandle task_;  // the icon slots, a child of the list's owner: they die with the owner
    std::array<Row, kRows> rows_;
    bool visible_ = true;
};

std::unique_ptr<Gumo::Toko::RankingIcons> Make(TaskBase* owner, uint8_t listLayer) {
    return std::make_unique<RowIcons>(owner, listLayer);
}

}  // namespace ranking_icons

void RegisterRankingIcons() { Gumo::Toko::SetRankingIconMaker(&ranking_icons::Make); }

}  // namespace gumo::menu
