/*
 * Gives the room screens their shared handling of scenes, motions and texts. Screens name layers,
 * casts and motions by string; Layer resolves the name on each call, and an absent layer makes the
 * helpers do nothing. Texts set through ShowText and ShowMessage live in RoomTexts, which keeps
 * one control per layer and cast and follows the layer's visibility on each Update. The free
 * functions set image cells and cast visibility on a layer handle the caller already has.
 */
#include "menus/online/room_ui.h"

#include <initializer_list>

#include "menus/frame/menu_scene.h"
#include "menus/online/online_link.h"
#include "menus/online/room_link.h"
#include "src/graphic/tidewalk/layer.h"
#include "src/graphic/text/system_text.h"
#include "src/graphic/tidewalk/scene_player.h"
#include "src/system/text/mtx.h"
#include "src/system/sound/audio_manager.h"

namespace gumo::menu::online {

// The screens' texts draw just in front of their scene.
constexpr uint8_t kRoomTextDrawLayer = kRoomDrawLayer - 1;
constexpr const char* kLatencyFilterLayer = "latencyfilter_icon";

template <class Base>
RoomScreenBaseOf<Base>::RoomScreenBaseOf(MainMenuSeq* sequencer)
    : Base(sequencer), link_(GetOnlineMenuLink()), rooms_(GetRoomMenuLink()),
      texts_(std::make_unique<RoomTexts>(this, kRoomTextDrawLayer)) {
    // Loaded during construction, so a derived screen can already ask for messages in its own
    // constructor.
    texts_->LoadTable();
}

template <class Base>
void RoomScreenBaseOf<Base>::ShowText(const char* layer, const char* cast, const std::u16string& text, float size) {
    texts_->Set(this->GetScenePlayer(), layer, cast, text, size);
}

template <class Base>
void RoomScreenBaseOf<Base>::ShowMessage(const char* layer, const char* cast, uint32_t group, uint32_t index) {
    texts_->SetMessage(this->GetScenePlayer(), layer, cast, group, index);
}

template <class Base>
void RoomScreenBaseOf<Base>::ShowLatencyFilter(bool room, uint32_t filter) {
    TideWalkLayerHandle l = Layer(kLatencyFilterLayer);
    if (!l) return;
    if (!room) {
        l.SetVisible(false);
        return;
    }
    const bool on = filter >= 1 && filter <= 3;
    // A hidden layer takes no pose (its casts keep their last display): shown first, the pose
    // leaves one picture on, else both pictures showed after a search that had found no room.
    l.SetVisible(true);
    if (TideWalkScenePlayer* player = this->GetScenePlayer())
        player->SampleAnimationStart(l, on ? "typ_filter_on" : "typ_filter_off");
    // Cells count from 0 and filter levels from 1: level 2 shows cell 1.
    if (on) ShowImageCell(kLatencyFilterLayer, "latencyfilter", static_cast<int32_t>(filter) - 1);
    Play(kLatencyFilterLayer, kMotionIn);
    // The entry motion is started and moved straight to its last frame, so the icon stands in its
    // final state at once.
    if (TideWalk::Layer* layer = l.Get()) layer->SetFrame(layer->GetEndFrame());
}

template <class Base>
void RoomScreenBaseOf<Base>::PlayLatencyFilterOut() {
    TideWalkLayerHandle l = Layer(kLatencyFilterLayer);
    // Play makes a layer visible, so without this test a hidden icon would appear just to play its
    // exit.
    if (l && l.IsVisible()) Play(kLatencyFilterLayer, kMotionOut);
}

template <class Base>
std::u16string RoomScreenBaseOf<Base>::Message(uint32_t group, uint32_t index) const { return texts_->Message(group, index); }

template <class Base>
RoomScreenBaseOf<Base>::~RoomScreenBaseOf() {
    // The text controls are attached to the scene's layers and were given this task as owner, so
    // they go first, while both still exist.
    texts_.reset();
    this->DestroyPopups();
    StopAllSeImmediately();
    StopVoicesAndUnloadVoiceBanks();
}

template <class Base>
bool RoomScreenBaseOf<Base>::LoadScene(const char* archive, const char* scene) {
    ResTideWalkProject* project = LoadMenuProjectFile(this, archive);
    // With no scene player set, Layer returns empty handles, so a screen whose archive failed to
    // load can go on calling the helpers without effect.
    if (project == nullptr) return false;
    this->SetProject(project);
    auto* player = new TideWalkScenePlayerWithObserver(this, project, scene, this);
    player->SetLayer(kRoomDrawLayer);
    this->SetScenePlayer(player);
    return true;
}

template <class Base>
TideWalkLayerHandle RoomScreenBaseOf<Base>::Layer(const char* name) const {
    return this->GetScenePlayer() != nullptr ? this->GetScenePlayer()->GetLayer(name) : TideWalkLayerHandle();
}

template <class Base>
void RoomScreenBaseOf<Base>::Play(const char* layer, const char* motion, bool restart) {
    TideWalkLayerHandle l = Layer(layer);
    if (!l) return;
    const uint32_t id = l.GetAnimationId(motion);
    // An unknown motion name returns before the layer is made visible, so it changes nothing.
    if (id == 0xFFFFFFFFu) return;
    l.SetVisible(true);
    // Compared before PlayAnimation changes the current id. Asking again for the running motion
    // with `restart` false is not noted, so repeated loop requests do not push other entries out
    // of the record.
    if (restart || l.GetCurrentAnimationId() != id) NoteMotion(layer, motion);
    l.PlayAnimation(id, restart);
}

template <class Base>
void RoomScreenBaseOf<Base>::PlayIfShown(const char* layer, const char* motion, bool restart) {
    const TideWalkLayerHandle l = Layer(layer);
    if (l && l.IsVisible()) Play(layer, motion, restart);
}

template <class Base>
void RoomScreenBaseOf<Base>::Pose(const char* layer, const char* motion) {
    TideWalkLayerHandle l = Layer(layer);
    const uint32_t id = l ? l.GetAnimationId(motion) : 0xFFFFFFFFu;
    if (id == 0xFFFFFFFFu) return;
    // Shown before the pose is applied, because a hidden layer takes none. Unlike Play, this
    // applies the frame at once instead of leaving it to the next scene update.
    l.SetVisible(true);
    NoteMotion(layer, motion);
    l.PlayAnimation(id, true);
    l.ApplyCurrentFrame();
}

template <class Base>
void RoomScreenBaseOf<Base>::JumpToEnd(const char* layer) {
    const TideWalkLayerHandle l = Layer(layer);
    if (TideWalk::Layer* t = l.Get()) t->SetFrame(t->GetEndFrame());
}

template <class Base>
void RoomScreenBaseOf<Base>::NoteMotion(const std::string& layer, const char* motion) {
    // The oldest entry makes room for the new one, so the record stays bounded. playedCount_ keeps
    // rising, which still tells a reader that motions were added once the record is full.
    if (played_.size() >= kPlayedMotions) played_.pop_front();
    played_.push_back({layer, motion});
    ++playedCount_;
}

template <class Base>
bool RoomScreenBaseOf<Base>::IsPlaying(const char* layer, const char* motion) const {
    TideWalkLayerHandle l = Layer(layer);
    // Compares ids only and does not ask whether the motion is still running; HasEnded answers
    // that.
    return l && l.GetCurrentAnimationId() == l.GetAnimationId(motion);
}

template <class Base>
bool RoomScreenBaseOf<Base>::HasEnded(const char* layer) const {
    TideWalkLayerHandle l = Layer(layer);
    // Missing, looping and hidden layers count as ended, so a screen waiting for several layers is
    // not held up by one that would never finish.
    return !l || l.IsAnimationEnded() || l.IsLooping() || !l.IsVisible();
}

// Writes into the cast's own text, whereas ShowText draws through a RoomTexts control attached to
// the cast.
template <class Base>
void RoomScreenBaseOf<Base>::SetText(const char* layer, const char* cast, const std::string& text) {
    TideWalkLayerHandle l = Layer(layer);
    if (!l) return;
    TideWalkCastHandle c = l.GetCast(cast);
    if (c) c.SetText(text.c_str());
}

template <class Base>
void RoomScreenBaseOf<Base>::ShowCast(const char* layer, const char* cast, bool shown) {
    TideWalkLayerHandle l = Layer(layer);
    if (!l) return;
    ShowCastTree(l, cast, shown);
}

namespace room_ui {

void ShowRuleCell(const TideWalkLayerHandle& layer, const char* cast, int32_t cell) {
    if (TideWalkCastHandle c = layer.GetCast(cast)) c.SetImageCell(cell < 0 ? 0 : cell);
}

void ShowRuleGroup(const TideWalkLayerHandle& layer, const char* group, std::initializer_list<const char*> casts,
                   bool shown) {
    // The group cast and its listed members are each set, so the result does not rest on
    // visibility passing from parent to child.
    if (TideWalkCastHandle c = layer.GetCast(group)) c.SetVisible(shown);
    for (const char* n : casts)
        if (TideWalkCastHandle c = layer.GetCast(n)) c.SetVisible(shown);
}

}  // namespace room_ui

void ShowRuleItemCells(const TideWalkLayerHandle& layer, int32_t itemId, uint32_t kind, int32_t value) {
    using room_ui::ShowRuleCell;
    if (!layer) return;
    const int32_t v = value < 0 ? 0 : value;
    ShowRuleCell(layer, "rule_txt0a", itemId);
    // Picks the one group that stays visible: 7 gives group 0, 42 group 1, 120 group 2, and kind 3
    // the word group whatever the value. The other three are hidden, which clears what an earlier
    // item left on the same layer.
    const int32_t group = kind == 3 ? 3 : v < 10 ? 0 : v < 100 ? 1 : 2;
    room_ui::ShowRuleGroup(layer, "rule0", {"rule_num0a"}, group == 0);
    room_ui::ShowRuleGroup(layer, "rule00", {"rule_num00a", "rule_num00b"}, group == 1);
    room_ui::ShowRuleGroup(layer, "rule000", {"rule_num000a", "rule_num000b", "rule_num000c"}, group == 2);
    room_ui::ShowRuleGroup(layer, "ruletxt", {"rule_txt1"}, group == 3);
    switch (group) {
        case 0:
            ShowRuleCell(layer, "rule_num0a", v % 10);
            break;
        case 1:
            // The "a" cast holds the units and later letters the higher digits: 42 sets a to 2 and
            // b to 4.
            ShowRuleCell(layer, "rule_num00a", v % 10);
            ShowRuleCell(layer, "rule_num00b", v / 10 % 10);
            break;
        case 2:
            // 120 sets a to 0, b to 2 and c to 1. Only the last three digits have casts, so 1234
            // shows as 234.
            ShowRuleCell(layer, "rule_num000a", v % 10);
            ShowRuleCell(layer, "rule_num000b", v / 10 % 10);
            ShowRuleCell(layer, "rule_num000c", v / 100 % 10);
            break;
        default:
            // For a word the value itself is the cell index; the item id plays no part in the
            // choice.
            ShowRuleCell(layer, "rule_txt1", v);
            break;
    }
}

// Placed below room_ui because the qualified name ShowRuleCell must be declared before a template
// that uses it.
template <class Base>
void RoomScreenBaseOf<Base>::ShowImageCell(const char* layer, const char* cast, int32_t cell) {
    if (TideWalkLayerHandle l = Layer(layer)) room_ui::ShowRuleCell(l, cast, cell);
}

void ShowCastTree(const TideWalkLayerHandle& layer, const char* cast, bool shown) {
    if (!layer) return;
    // A badge is a plain cast with its box and word: all three go together.
    const std::string name = cast;
    // Names the layer does not have are passed over, so a cast without a box or word works too.
    for (const std::string& n : {name, name + "_bg", name + "_txt"})
        if (TideWalkCastHandle c = layer.GetCast(n.c_str())) {
            c.SetVisible(shown);
            c.SetDisplayFlag(shown);
        }
}

template <class Base>
void RoomScreenBaseOf<Base>::ShowLayer(const char* layer, bool shown) {
    TideWalkLayerHandle l = Layer(layer);
    if (l) l.SetVisible(shown);
}

// One text on one cast. `key` is "layer/cast", and `shown` is the layer visibility last passed to
// the control, kept so that Update acts only on a change.
struct RoomTexts::Entry {
    std::string key;
    TideWalkLayerHandle layer;
    SystemTextControl control;
    std::u16string text;
    bool shown = false;
};

RoomTexts::RoomTexts(TaskBase* owner, uint8_t drawLayer) : owner_(owner), drawLayer_(drawLayer) {}

// Defined here because destroying the entries needs the complete Entry type.
RoomTexts::~RoomTexts() = default;

void RoomTexts::LoadTable() {
    table_ = std::make_unique<message::ResText>();
    table_->LoadFile("vosk/text/network/clubJapanese.mtx");
}

std::u16string RoomTexts::Message(uint32_t group, uint32_t index) const {
    std::u16string s;
    const char16_t* m = table_ != nullptr ? table_->GetMessage(group, index) : nullptr;
    if (m == nullptr) return s;
    const size_t end = table_->UnitsToEnd(m);
    // Copying stops at the first of four limits: the table's end, a zero unit, the unit 0xF8FF, or
    // 63 units. A missing table or message gives an empty string.
    for (size_t i = 0; i < end && m[i] != 0 && m[i] != 0xF8FF && s.size() < 63; ++i) s.push_back(m[i]);
    return s;
}

RoomTexts::Entry* RoomTexts::Find(const std::string& key) const {
    for (const auto& e : entries_)
        if (e->key == key) return e.get();
    return nullptr;
}

void RoomTexts::Set(TideWalkScenePlayer* player, const char* layer, const char* cast, const std::u16string& text,
                    float size) {
    const std::string key = std::string(layer) + "/" + cast;
    Entry* e = Find(key);
    if (e == nullptr) {
        if (player == nullptr) return;
        TideWalkLayerHandle l = player->GetLayer(layer);
        // Layer and cast are both checked before an entry is added, so every stored entry has a
        // target. Later calls for the same key reuse the stored layer and no longer need `player`.
        if (!l || !l.GetCast(cast)) return;
        entries_.push_back(std::make_unique<Entry>());
        e = entries_.back().get();
        e->key = key;
        e->layer = l;
        e->control.SetDrawLayer(drawLayer_);
        e->control.Attach(l, cast, 0);
    }
    // Skips the rebuild when the text is unchanged and a drawable exists exactly when there is
    // text, so calling every frame is cheap. Text whose drawable is missing is built again. `size`
    // is not compared, so a new size takes effect only with a new text.
    if (e->text == text && (e->control.Drawable() != nullptr) == !text.empty()) return;
    e->text = text;
    if (text.empty()) {
        // Only the drawable goes; the entry stays attached for the next text.
        e->control.Clear();
        return;
    }
    e->control.SetText(owner_, text.c_str(), 0, size, 1.0f, true);
    // Visibility is taken over at once, so text set on a hidden layer does not wait for Update to
    // hide it.
    e->shown = e->layer && e->layer.IsVisible();
    e->control.SetVisible(e->shown);
}

std::u16string RoomTexts::Shown(const char* layer, const char* cast) const {
    const Entry* e = Find(std::string(layer) + "/" + cast);
    // Gives the text even while its layer is hidden; IsShown also asks for visibility.
    return e != nullptr && e->control.Drawable() != nullptr ? e->text : std::u16string();
}

bool RoomTexts::IsShown(const char* layer, const char* cast) const {
    const Entry* e = Find(std::string(layer) + "/" + cast);
    return e != nullptr && e->control.Drawable() != nullptr && e->shown;
}

void RoomTexts::Update() {
    for (const auto& e : entries_) {
        if (e->control.Drawable() == nullptr) continue;
        // Text controls do not hide with their layer by themselves, so each layer's visibility is
        // copied over before its control updates.
        const bool shown = e->layer && e->layer.IsVisible();
        if (shown != e->shown) {
            e->shown = shown;
            e->control.SetVisible(shown);
        }
        e->control.Update();
    }
}

std::string Utf8OfText(const std::u16string& text) {
    std::string out;
    for (char16_t c : text) {
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            // Three bytes carry 4, 6 and 6 bits: 0x3042 becomes E3 81 82. In the two-byte case
            // above, 0xE9 becomes C3 A9.
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

template <class Base>
bool RoomScreenBaseOf<Base>::CheckOnline() {
    if (link_ != nullptr && link_->IsStoreOnline()) return true;
    // Raised on each call while offline. With no link bound the result is still false, but no
    // error is raised.
    if (link_ != nullptr) link_->RaiseOfflineError();
    return false;
}

// The member bodies exist only in this source, so a screen on another base needs its own line
// here. These stay last, since an explicit instantiation covers only members already defined above
// it.
template class RoomScreenBaseOf<CommonPopupOwnerMenuTask>;
template class RoomScreenBaseOf<InternetListOwnerBase>;

}  // namespace gumo::menu::online
