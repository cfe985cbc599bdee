#include "screens/ui_main.h"

#include "framework/ui/UIManager.h"

ui_main* ui_main::showView(int viewid)
{
    return dynamic_cast<ui_main*>(qvo::UI::UIManager::loadView(viewid));
}

ui_main* ui_main::showDialog(int viewid)
{
    return dynamic_cast<ui_main*>(qvo::UI::UIManager::LoadDialg(viewid));
}
void ui_main::disablesSettingButton() {}
