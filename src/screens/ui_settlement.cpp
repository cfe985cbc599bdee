#include "screens/ui_settlement.h"

#include "framework/ui/UIManager.h"

ui_settlement* ui_settlement::showView(int viewid)
{
    return dynamic_cast<ui_settlement*>(qvo::UI::UIManager::loadView(viewid));
}

ui_settlement* ui_settlement::showDialog(int viewid)
{
    return dynamic_cast<ui_settlement*>(qvo::UI::UIManager::LoadDialg(viewid));
}
