/*
 * Passes one call on to the registration function of each presentation module, so that a caller
 * need not know the modules one by one.
 */
#include "engine/app/PresentationComponents.h"

#include "engine/anim/AnimComponents.h"
#include "engine/audio/AudioComponents.h"
#include "engine/fx/FxComponents.h"
#include "engine/render/RenderComponents.h"
#include "engine/ui/UiComponents.h"

namespace Engine {

void RegisterPresentationComponents() {
    RegisterRenderComponents();
    RegisterUiComponents();
    RegisterAudioComponents();
    RegisterAnimComponents();
    RegisterFxComponents();
}

}  // namespace Engine
