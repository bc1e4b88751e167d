#pragma once
// The chase camera on the main camera: after every other per-frame step it follows its target
// from behind, smoothing its height and its turn (the short way round), keeps the audio listener
// (a child) ahead of the camera, and can hide a set of layers while the local player is dead.
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/LayerMask.h"
#include "engine/render/Camera.h"

namespace Ruckmoor {

class FollowTarget : public Engine::Component {
public:
    /// What the camera follows (the local player's turret; the killer while dead). None: it stands still.
    Engine::Handle<Engine::SceneObject> target;
    Engine::LayerMask respawnMask;  ///< hidden by HideMask(true)
    float distance = 20;            ///< [Units: world units] audio listener ahead of the camera
    float Realheight = 1;           ///< [Units: world units] camera height above the target
    float realDistance = 2;         ///< [Units: world units] camera distance behind the target, on the ground

    Engine::Handle<Engine::Camera> cam;          ///< own camera, taken on the first frame
    Engine::Transform* camTransform = nullptr;  ///< own transform, taken on the first frame (controls read its yaw)

    /// Removes the `respawnMask` layers from the camera's culling mask, or adds them back.
    void HideMask(bool shouldHide);

    void Start() override;
    void LateUpdate() override;

    static void RegisterComponent();

private:
    float heightDamping = 2;    ///< [Units: 1/s] speed of the height smoothing
    float rotationDamping = 2;  ///< [Units: 1/s] speed of the turn smoothing
};

/// Where `current` moves towards `wanted` by `fraction` of the shorter way round. [Units: degrees]
float DampAngle(float current, float wanted, float fraction);

}  // namespace Ruckmoor
