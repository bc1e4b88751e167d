#pragma once
// The chase camera on the main camera: after every other per-frame step it follows its target
// from behind, smoothing its height and its turn (the short way round), keeps the audio listener
// (a child) ahead of the camera, and can hide a set of layers while the local player is dead.
// It never lets a wall or a cover come between itself and the soldier: a sphere swept from the
// target to the camera's place pulls it in in front of the first thing hit, and it eases back
// out once the way is clear. On a screen taller than wide it rides higher and looks a little
// ahead, so the field rather than the sky fills the view.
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

    /// [Units: world units] extra height on a portrait screen (full at 9:16 and taller)
    float portraitLift = 3.5f;
    /// [Units: world units] how far ahead of the target a portrait camera looks
    float portraitLookAhead = 2.5f;

    Engine::Handle<Engine::Camera> cam;          ///< own camera, taken on the first frame
    Engine::Transform* camTransform = nullptr;  ///< own transform, taken on the first frame (controls read its yaw)

    /// Removes the `respawnMask` layers from the camera's culling mask, or adds them back.
    void HideMask(bool shouldHide);

    void Start() override;
    void LateUpdate() override;

    static void RegisterComponent();

    /// [Units: world units] how far the camera may stand from the target now (walls pull it in)
    float clearDistance() const { return clearDistance_; }

    static constexpr float kProbeRadius = 0.3f;  ///< [Units: world units] the swept sphere, about the near plane's corners
    static constexpr float kWallGap = 0.1f;      ///< [Units: world units] kept between camera and wall
    static constexpr float kNearest = 0.6f;      ///< [Units: world units] closest the camera comes to the target
    static constexpr float kEaseOut = 3;         ///< [Units: 1/s] speed of the way back out

private:
    /// The share of the portrait framing for the camera's screen: 0 on a square or wide screen,
    /// 1 at 9:16 and taller.
    float PortraitShare() const;
    /// How far along the way from `from` to `to` the camera may stand; walls and covers only.
    float ClearDistance(Engine::Vec3 from, Engine::Vec3 to) const;

    float heightDamping = 2;    ///< [Units: 1/s] speed of the height smoothing
    float rotationDamping = 2;  ///< [Units: 1/s] speed of the turn smoothing
    float clearDistance_ = -1;  ///< below 0: not measured yet
    float fullDistance_ = 0;    ///< [Units: world units] the last free way from target to camera
    float freeHeight_ = 0;      ///< [Units: world units] the smoothed height, also while pulled in
};

/// The distance the camera keeps now: `current` (below 0: none yet) moves in to `clear` at once
/// and out towards it by `fraction` of the way. [Units: world units]
float EaseClearDistance(float current, float clear, float fraction);

/// Where `current` moves towards `wanted` by `fraction` of the shorter way round. [Units: degrees]
float DampAngle(float current, float wanted, float fraction);

}  // namespace Ruckmoor
