#include "engine/ui/LayoutPlan.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/Canvas.h"

namespace Engine {

namespace {
bool SameRect(const Rect& a, const Rect& b) { return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height; }
}  // namespace

// Parents come before their children and a parent whose stamp held has the same children as
// when planned, so the check stops at the first change before it can read an object that has gone.
bool LayoutPlan::IsCurrent(const SceneObject& root) const {
    if (nodes_.empty() || nodes_.front().object != &root) return false;
    for (const Node& node : nodes_)
        if (node.object->structureStamp() != node.stamp) return false;
    return true;
}

// Inactive objects are planned too: turning one on or off changes no plan.
void LayoutPlan::Plan(SceneObject& object, uint32_t parent) {
    const auto index = static_cast<uint32_t>(nodes_.size());
    Node node;
    node.object = &object;
    node.stamp = object.structureStamp();
    node.rect = object.GetComponent<RectTransform>();
    node.canvas = object.GetComponent<Canvas>();
    node.parent = parent;
    nodes_.push_back(node);
    if (node.canvas && index > 0) canvasNodes_.push_back(index);
    for (Transform* child : object.transform().children()) Plan(child->gameObject(), index);
    nodes_[index].end = static_cast<uint32_t>(nodes_.size());
}

void LayoutPlan::LayOut(const Rect& rootRect, ScreenOrientation orientation) {
    nodes_.front().laidOut = rootRect;
    nodes_.front().orientation = orientation;
    for (uint32_t i = 1; i < nodes_.size();) {
        Node& node = nodes_[i];
        if (!node.object->activeSelf()) {
            i = node.end;  // the whole subtree rests
            continue;
        }
        const Node& parent = nodes_[node.parent];
        node.orientation = node.canvas ? node.canvas->orientation() : parent.orientation;
        if (node.rect)
            node.laidOut = node.rect->ApplyLayout({parent.rect ? &parent.laidOut : nullptr, node.canvas, node.orientation});
        ++i;
    }
}

bool LayoutPlan::Unchanged(const SceneObject& root, const Rect& rootRect, ScreenOrientation orientation) const {
    // the stamp first: while it holds, every canvas of the plan is still there
    if (last_.root != &root || last_.subtreeStamp != root.subtreeStamp()) return false;
    if (!SameRect(last_.rootRect, rootRect) || last_.orientation != orientation) return false;
    for (size_t k = 0; k < canvasNodes_.size(); ++k)
        if (nodes_[canvasNodes_[k]].canvas->CanvasSize() != last_.canvasSizes[k]) return false;
    return true;
}

void LayoutPlan::Run(SceneObject& root, const Rect& rootRect, ScreenOrientation orientation) {
    if (Unchanged(root, rootRect, orientation)) return;
    if (!IsCurrent(root)) {
        nodes_.clear();
        canvasNodes_.clear();
        Plan(root, 0);
        ++plansMade_;
    }
    LayOut(rootRect, orientation);
    ++passesRun_;
    // read after the pass: an element that turned with the canvas has already been placed anew
    last_.root = &root;
    last_.subtreeStamp = root.subtreeStamp();
    last_.rootRect = rootRect;
    last_.orientation = orientation;
    last_.canvasSizes.clear();
    for (uint32_t index : canvasNodes_) last_.canvasSizes.push_back(nodes_[index].canvas->CanvasSize());
}

}  // namespace Engine
