// Scene layer lists (InternetTideWalkExt): one layer of a UI scene turned into a list of n
// independent layers by inserting n - 1 copies of it into the scene, found again by a key name.
// Popups and screens use them for repeated elements that their scenes hold once (two buttons of a
// question, picker rows, list rows); every copy has its own casts and plays its own motions.
//
// Rules:
// - A set holds at most its capacity of lists; adding a list under a key already used, or beyond
//   the capacity, is refused and leaves the scene unchanged.
// - Entry 0 is the scene's own layer; copies are inserted at its place in the draw order. A layer
//   the scene lacks gives empty entries, and operations on them do nothing.
// - Asking for an unknown key or an index past the list gives an empty handle.
// - Main thread only.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "src/graphic/tidewalk/handles.h"

namespace gumo {
class TideWalkScenePlayer;
}

namespace gumo::menu {

class InternetTideWalkExt {
public:
    explicit InternetTideWalkExt(int32_t capacity) : capacity_(capacity) {}
    // Registers a list of count layers (the named layer and count - 1 copies) under the key (the
    // layer name when null); false when full or the key is taken.
    bool AddList(TideWalkScenePlayer* player, const char* layer, int32_t count, const char* key = nullptr);
    TideWalkLayerHandle GetLayer(const char* key, int32_t index) const;
    int32_t GetListCount() const { return static_cast<int32_t>(lists_.size()); }

private:
    struct List {
        std::string key;
        std::vector<TideWalkLayerHandle> layers;
    };
    int32_t capacity_;
    std::vector<List> lists_;
};

}  // namespace gumo::menu
