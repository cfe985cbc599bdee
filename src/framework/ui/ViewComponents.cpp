/*
 * Ties the names used in view templates to the C++ types and the BaseUI fields a template may set.
 */
#include "framework/ui/ViewComponents.h"

#include "framework/ui/BaseUI.h"
#include "framework/ui/PackageBaseUI.h"
#include "framework/ui/UIManager.h"
#include "platform/canvas/RectLayout.h"
#include "platform/core/ComponentRegistry.h"

#include <string>

namespace qvo::UI {

void registerViewComponents()
{
    // The range -1 to 4 spans ViewTweenType_none to ViewTweenType_max, so an enum value above 4
    // needs it widened.
    engine::ComponentRegistry::add<BaseUI>("BaseUI")
        .field("m_tweenTransform", &BaseUI::m_tweenTransform)
        .field("m_tweenType", &BaseUI::m_tweenType)
        .range("m_tweenType", -1, 4)
        .field("m_exitWithTweener", &BaseUI::m_exitWithTweener)
        .field("canvasRenderMode", &BaseUI::canvasRenderMode)
        .range("canvasRenderMode", 0, 2);
    engine::ComponentRegistry::add<PackageBaseUI>("PackageBaseUI").inherit<BaseUI>("BaseUI");
    engine::ComponentRegistry::add<UIManager>("UIManager");
}

} // namespace qvo::UI
