#include "game/content/WeaponModels.h"

#include <array>

namespace Ruckmoor::WeaponModels {

namespace {
using Engine::PrimitiveType;
using V = Engine::Vec3;
constexpr PrimitiveType kBox = PrimitiveType::Box, kCyl = PrimitiveType::Cylinder, kSphere = PrimitiveType::Sphere;
// A cylinder is 2 units long along y; the x rotation of 90 lays it along the barrel (+z).
constexpr V kAlongZ{90, 0, 0};

const std::array kRows = std::to_array<ModelPart>({
    // the standard rifle: compact, dark, always in the soldier's hands
    {rifle, "Weapons", Paint::None, kBox, V(0)},
    {"RifleBody", rifle, Paint::Gunmetal, kBox, V(0, 0, 0.14f), V(0.1f, 0.14f, 0.56f)},
    {"RifleBarrel", rifle, Paint::Gunmetal, kCyl, V(0, 0.02f, 0.56f), V(0.05f, 0.16f, 0.05f), kAlongZ},
    {"RifleMag", rifle, Paint::Brass, kBox, V(0, -0.12f, 0.2f), V(0.07f, 0.16f, 0.09f), V(12, 0, 0)},
    {"RifleStock", rifle, Paint::Gunmetal, kBox, V(0, -0.03f, -0.2f), V(0.08f, 0.13f, 0.24f)},
    {"RifleSight", rifle, Paint::Visor, kBox, V(0, 0.09f, 0.1f), V(0.05f, 0.05f, 0.12f)},

    // bullet 1: a heavy emitter ringed with glowing coils (its shots bounce)
    {special, "Weapons", Paint::None, kBox, V(0)},
    {"SpecialCore", special, Paint::Gunmetal, kBox, V(0, 0.03f, 0.18f), V(0.16f, 0.18f, 0.56f)},
    {"SpecialCoil1", special, Paint::Energy, kCyl, V(0, 0.03f, 0.3f), V(0.2f, 0.025f, 0.2f), kAlongZ},
    {"SpecialCoil2", special, Paint::Energy, kCyl, V(0, 0.03f, 0.42f), V(0.2f, 0.025f, 0.2f), kAlongZ},
    {"SpecialCoil3", special, Paint::Energy, kCyl, V(0, 0.03f, 0.54f), V(0.2f, 0.025f, 0.2f), kAlongZ},
    {"SpecialEmitter", special, Paint::Energy, kSphere, V(0, 0.03f, 0.66f), V(0.14f)},
    {"SpecialCell", special, Paint::Energy, kBox, V(0, 0.16f, 0.02f), V(0.08f, 0.06f, 0.18f)},

    // bullet 3: a short, wide drum gun in hazard orange (it fires every 0.25 s)
    {sgs, "Weapons", Paint::None, kBox, V(0)},
    {"SgsBody", sgs, Paint::Rust, kBox, V(0, 0.02f, 0.16f), V(0.15f, 0.15f, 0.5f)},
    {"SgsBarrel", sgs, Paint::Gunmetal, kCyl, V(0, 0.04f, 0.5f), V(0.1f, 0.12f, 0.1f), kAlongZ},
    {"SgsDrum", sgs, Paint::Gunmetal, kCyl, V(0, -0.12f, 0.18f), V(0.24f, 0.06f, 0.24f), V(0, 0, 90)},
    {"SgsGrip", sgs, Paint::Rust, kBox, V(0, -0.08f, 0.42f), V(0.06f, 0.14f, 0.07f)},

    // bullet 4: a long rifle with a wooden stock and a curved magazine
    {ak47, "Weapons", Paint::None, kBox, V(0)},
    {"AkReceiver", ak47, Paint::Gunmetal, kBox, V(0, 0.01f, 0.16f), V(0.1f, 0.13f, 0.42f)},
    {"AkHandguard", ak47, Paint::Wood, kBox, V(0, 0, 0.46f), V(0.09f, 0.1f, 0.22f)},
    {"AkBarrel", ak47, Paint::Gunmetal, kCyl, V(0, 0.03f, 0.74f), V(0.04f, 0.2f, 0.04f), kAlongZ},
    {"AkStock", ak47, Paint::Wood, kBox, V(0, -0.04f, -0.24f), V(0.08f, 0.13f, 0.3f), V(-6, 0, 0)},
    {"AkMagTop", ak47, Paint::Brass, kBox, V(0, -0.12f, 0.2f), V(0.07f, 0.14f, 0.09f), V(14, 0, 0)},
    {"AkMagBottom", ak47, Paint::Brass, kBox, V(0, -0.23f, 0.25f), V(0.07f, 0.11f, 0.09f), V(32, 0, 0)},

    // bullet 5: a launcher tube on the right shoulder, olive with a red muzzle band
    {sheller, "Weapons", Paint::None, kBox, V(0.3f, 0.52f, -0.05f)},
    {"ShellerTube", sheller, Paint::Olive, kCyl, V(0, 0, 0.2f), V(0.22f, 0.5f, 0.22f), kAlongZ},
    {"ShellerBand", sheller, Paint::Signal, kCyl, V(0, 0, 0.68f), V(0.24f, 0.04f, 0.24f), kAlongZ},
    {"ShellerSight", sheller, Paint::Gunmetal, kBox, V(-0.14f, 0.06f, 0.3f), V(0.06f, 0.1f, 0.14f)},
    {"ShellerMount", sheller, Paint::Gear, kBox, V(0, -0.14f, 0.08f), V(0.1f, 0.08f, 0.2f)},
});
}  // namespace

std::span<const ModelPart> Rows() { return kRows; }

}  // namespace Ruckmoor::WeaponModels
