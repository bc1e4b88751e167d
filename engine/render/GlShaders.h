#pragma once
// The renderer's GLSL sources and a compile-and-link helper. The sources carry no version line:
// BuildProgram puts the one the current context speaks in front ("#version 330 core" for
// OpenGL 3.3, "#version 300 es" for OpenGL ES 3.0), so one text serves desktops and phones.
// Fragment sources declare their float precision, which ES requires and desktop GLSL ignores.
#include <cstdint>

namespace Engine::GlShaders {

/// Meshes: sun, hemisphere ambient, shadows, haze and the procedural surface patterns.
extern const char* const kLitVertex;
extern const char* const kLitFragment;
/// Soft sprites of particles and streaks (premultiplied: alpha ones and additive ones together).
extern const char* const kBillboardVertex;
extern const char* const kBillboardFragment;
/// Depth only, from the light.
extern const char* const kShadowVertex;
extern const char* const kShadowFragment;
/// A gradient from the horizon to the zenith with a glow round the sun, on one screen triangle.
extern const char* const kSkyVertex;
extern const char* const kSkyFragment;

/// Whether the current context is OpenGL ES (asked of the driver, once per context is enough).
bool ContextIsEs();
/// The GLSL version line of the current context, without the line break.
const char* VersionLine();

/// Links a program from the two sources; throws std::runtime_error with the driver's log.
uint32_t BuildProgram(const char* vertex, const char* fragment);

}  // namespace Engine::GlShaders
