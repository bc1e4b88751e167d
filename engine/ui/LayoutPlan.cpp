#include "engine/ui/LayoutPlan.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/Canvas.h"

namespace Engine {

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
    for (Transform* child : object.transform().children()) Plan(child->gameObject(), index);
    nodes_[index].end = static_cast<uint32_t>(nodes_.size());
}

void LayoutPlan::Run(SceneObject& root, const Rect& rootRect, ScreenOrientation orientation) {
    if (!IsCurrent(root)) {
        nodes_.clear();
        Plan(root, 0);
    }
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

}  // namespace Engine
