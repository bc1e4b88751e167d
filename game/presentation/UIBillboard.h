#pragma once
// Keeps a world-space UI element (an overhead name, a health bar) turned the way the main
// camera looks, sharing its roll, and optionally scales it with its distance to the camera so
// it keeps its size on screen.
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"

namespace Ruckmoor {

class UIBillboard : public Engine::Component {
public:
    bool scaleWithDistance = false;
    float scaleMultiplier = 1;  ///< scale per 100 units of distance

    /// [Units: world units] the distance to the camera measured last frame.
    float size() const { return size_; }

    void Awake() override;
    void Update() override;

    static void RegisterComponent();

private:
    Engine::Handle<Engine::SceneObject> camTrans;  ///< the main camera's object, taken at creation
    float size_ = 0;
};

}  // namespace Ruckmoor
