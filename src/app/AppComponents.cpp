/*
 * Gathers the component registration of every layer behind one call, which does its work once per
 * process; a static flag turns later calls into no-ops, so both a run of the game and the fuzz
 * world can call it freely.
 */
#include "app/AppComponents.h"

#include "app/demo/DemoComponents.h"
#include "framework/ui/ViewComponents.h"
#include "game/GameComponents.h"
#include "localization/LocalizationComponents.h"
#include "platform/anim/AnimComponents.h"
#include "platform/audio/AudioComponents.h"
#include "platform/canvas/CanvasComponents.h"
#include "platform/physics/PhysicsComponents.h"
#include "platform/render/RenderComponents.h"
#include "platform/ui/UiComponents.h"
#include "screens/ScreenComponents.h"
#include "widgets/WidgetComponents.h"

void registerAppComponents()
{
    static bool registered = false;
    if (registered)
        return;
    // Set before the calls below, so a nested call from one of them would return at once instead
    // of recursing.
    registered = true;
    engine::registerPhysicsComponents();
    engine::registerAudioComponents();
    registerDemoComponents();
    engine::registerRenderComponents();
    engine::registerAnimComponents();
    engine::registerUiComponents();
    engine::registerCanvasComponents();
    qvo::UI::registerViewComponents();
    registerScreenComponents();
    registerGameComponents();
    registerWidgetComponents();
    registerLocalizationComponents();
}
