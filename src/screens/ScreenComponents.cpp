#include "screens/ScreenComponents.h"

#include "framework/ui/PackageBaseUI.h"
#include "framework/ui/UIManager.h"
#include "platform/core/ComponentRegistry.h"
#include "screens/ui_main.h"
#include "screens/ui_setting.h"
#include "screens/ui_settlement.h"

void registerScreenComponents()
{
    engine::ComponentRegistry::add<ui_main>("ui_main").inherit<qvo::UI::PackageBaseUI>("PackageBaseUI");
    engine::ComponentRegistry::add<ui_setting>("ui_setting").inherit<qvo::UI::PackageBaseUI>("PackageBaseUI");
    engine::ComponentRegistry::add<ui_settlement>("ui_settlement").inherit<qvo::UI::PackageBaseUI>("PackageBaseUI");
    // Without the home screen a run never starts, without the settlement
    // screen it never goes on; the settings dialog is how a run is left.
    qvo::UI::UIManager::requireViews({{0, "the home screen (ui_main)"},
                                      {1, "the settings dialog (ui_setting)"},
                                      {2, "the settlement screen (ui_settlement)"}});
}
