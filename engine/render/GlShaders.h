#pragma once
// GLSL 330 sources and a compile-and-link helper for the renderer's two programs.
#include <cstdint>

namespace Engine::GlShaders {

extern const char* const kLitVertex;
extern const char* const kLitFragment;
extern const char* const kBillboardVertex;
extern const char* const kBillboardFragment;

/// Links a program from the two sources; throws std::runtime_error with the driver's log.
uint32_t BuildProgram(const char* vertex, const char* fragment);

}  // namespace Engine::GlShaders
