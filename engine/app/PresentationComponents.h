#pragma once
// Registers the scene-file loaders of every presentation module (render, ui, audio, anim, fx).
namespace Engine {

void RegisterPresentationComponents();

}  // namespace Engine
