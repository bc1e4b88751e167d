#pragma once
// The order in which a canvas's layout pass visits its tree (depth first, every object after its
// parent) and what each object was found to carry: a rectangle, a canvas of its own.
//
// The plan is kept from pass to pass and checked against the structure stamps of its objects, so
// a pass is the arithmetic of placing each active element, without component lookups and without
// any element looking up the tree for its parent's size. An object of the tree added, removed or
// moved, or a component added or removed, makes the next pass plan again; activity and every
// layout value are read afresh each pass.
#include <cstdint>
#include <vector>

#include "engine/ui/RectTransform.h"

namespace Engine {

class LayoutPlan {
public:
    /// Places every active element under `root` (a canvas's object, whose own rectangle is
    /// `rootRect`, in a canvas of `orientation`).
    void Run(SceneObject& root, const Rect& rootRect, ScreenOrientation orientation);

private:
    struct Node {
        SceneObject* object = nullptr;
        uint64_t stamp = 0;
        RectTransform* rect = nullptr;  ///< null: the object is no UI element
        const Canvas* canvas = nullptr;  ///< a canvas on the object itself (a nested canvas)
        uint32_t parent = 0;             ///< the index of the parent's node
        uint32_t end = 0;                ///< one past the last node of the object's subtree
        Rect laidOut;                    ///< this pass: the rectangle handed to the children
        ScreenOrientation orientation = ScreenOrientation::None;  ///< this pass: of the nearest canvas
    };
    bool IsCurrent(const SceneObject& root) const;
    void Plan(SceneObject& object, uint32_t parent);

    std::vector<Node> nodes_;
};

}  // namespace Engine
