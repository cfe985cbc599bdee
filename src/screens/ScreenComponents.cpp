/*
 * Adds each screen class to the component registry under a string equal to its class name, and
 * links it to its PackageBaseUI base by both type and name.
 */
#include "screens/ScreenComponents.h"

#include "framework/ui/PackageBaseUI.h"
#include "platform/core/ComponentRegistry.h"
#include "screens/ui_main.h"
#include "screens/ui_setting.h"
#include "screens/ui_settlement.h"

void registerScreenComponents()
{
    engine::ComponentRegistry::add<ui_main>("ui_main").inherit<qvo::UI::PackageBaseUI>("PackageBaseUI");
    engine::ComponentRegistry::add<ui_setting>("ui_setting").inherit<qvo::UI::PackageBaseUI>("PackageBaseUI");
    engine::ComponentRegistry::add<ui_settlement>("ui_settlement").inherit<qvo::UI::PackageBaseUI>("PackageBaseUI");
}
