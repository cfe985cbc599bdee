#include "framework/ui/ViewComponents.h"

#include "framework/ui/BaseUI.h"
#include "framework/ui/PackageBaseUI.h"
#include "framework/ui/UIManager.h"
#include "platform/canvas/RectLayout.h"
#include "platform/core/ComponentRegistry.h"

#include <string>

namespace qvo::UI {
namespace {

engine::ComponentRegistry::FieldCheck between(int low, int high, const char* what)
{
    return [low, high, what](const engine::FieldValue& value, std::string& problem) {
        const int v = std::get<int>(value);
        if (v >= low && v <= high)
            return true;
        problem = std::string(what) + " must be " + std::to_string(low) + " to " + std::to_string(high) + ", not " +
                  std::to_string(v);
        return false;
    };
}

} // namespace

void registerViewComponents()
{
    engine::ComponentRegistry::add<BaseUI>("BaseUI")
        .field("m_tweenTransform", &BaseUI::m_tweenTransform)
        .field("m_tweenType", &BaseUI::m_tweenType)
        .check("m_tweenType", between(-1, 4, "m_tweenType"))
        .field("m_exitWithTweener", &BaseUI::m_exitWithTweener)
        .field("canvasRenderMode", &BaseUI::canvasRenderMode)
        .check("canvasRenderMode", between(0, 2, "canvasRenderMode"));
    engine::ComponentRegistry::add<PackageBaseUI>("PackageBaseUI").inherit<BaseUI>("BaseUI");
    engine::ComponentRegistry::add<UIManager>("UIManager");
}

} // namespace qvo::UI
