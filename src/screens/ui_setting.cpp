#include "screens/ui_setting.h"

#include "framework/ui/UIManager.h"

ui_setting* ui_setting::showView(int viewid)
{
    return dynamic_cast<ui_setting*>(qvo::UI::UIManager::loadView(viewid));
}

ui_setting* ui_setting::showDialog(int viewid)
{
    return dynamic_cast<ui_setting*>(qvo::UI::UIManager::LoadDialg(viewid));
}
