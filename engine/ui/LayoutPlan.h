#pragma once
// The order in which a canvas's layout pass visits its tree (depth first, every object after its
// parent) and what each object was found to carry: a rectangle, a canvas of its own.
//
// The plan is kept from pass to pass and checked against the structure stamps of its objects, so
// a pass is the arithmetic of placing each active element, without component lookups and without
// any element looking up the tree for its parent's size. An object of the tree added, removed or
// moved, or a component added or removed, makes the next pass plan again; activity and every
// layout value are read afresh each pass.
//
// A pass whose inputs are those of the last one is skipped: the root's subtree stamp (structure,
// activity and the elements' layout values below it), the root's rectangle and orientation, and
// the size of every canvas in the tree. An element moved by code keeps its place under an
// unchanged parent either way, so a moved Transform alone needs no pass.
#include <cstdint>
#include <vector>

#include "engine/ui/RectTransform.h"

namespace Engine {

class LayoutPlan {
public:
    /// Places every active element under `root` (a canvas's object, whose own rectangle is
    /// `rootRect`, in a canvas of `orientation`) unless nothing changed since the last pass.
    void Run(SceneObject& root, const Rect& rootRect, ScreenOrientation orientation);

    /// How often the tree was planned, and laid out: for tests and benchmarks.
    uint64_t plansMade() const { return plansMade_; }
    uint64_t passesRun() const { return passesRun_; }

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
    /// What the last pass was computed from.
    struct Inputs {
        const SceneObject* root = nullptr;
        uint64_t subtreeStamp = 0;
        Rect rootRect;
        ScreenOrientation orientation = ScreenOrientation::None;
        std::vector<Vec2> canvasSizes;  ///< of the nested canvases, in plan order
    };
    bool IsCurrent(const SceneObject& root) const;
    void Plan(SceneObject& object, uint32_t parent);
    void LayOut(const Rect& rootRect, ScreenOrientation orientation);
    bool Unchanged(const SceneObject& root, const Rect& rootRect, ScreenOrientation orientation) const;

    std::vector<Node> nodes_;
    std::vector<uint32_t> canvasNodes_;  ///< the nodes with a canvas of their own, root excepted
    Inputs last_;
    uint64_t plansMade_ = 0;
    uint64_t passesRun_ = 0;
};

}  // namespace Engine
