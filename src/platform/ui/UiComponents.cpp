/*
 * Connects the UI to the engine by making the UI root the target of scripted clicks and
 * registering the panel component with its field setters and a check on its package path.
 */
#include "platform/ui/UiComponents.h"

#include "platform/core/ComponentRegistry.h"
#include "platform/input/Input.h"
#include "platform/resources/Resources.h"
#include "platform/ui/UiPanel.h"
#include "platform/ui/UiRoot.h"

namespace engine {

void registerUiComponents()
{
    // Stands outside the once-only guard, so each call installs the handler if none is set, and
    // one already set is kept.
    if (!Input::clickHandler())
        UiRoot::installClickHandler();
    // Keeps later calls from adding the component a second time.
    static bool done = false;
    if (done)
        return;
    done = true;
    ComponentRegistry::add<UiPanel>("UiPanel")
        .setter("package", &UiPanel::setPackagePath)
        .setter("component", &UiPanel::setComponentName)
        .setter("sortingOrder", &UiPanel::setSortingOrder)
        .check("package", [](const FieldValue& v, std::string& problem) {
            const auto& path = std::get<std::string>(v);
            if (path.empty()) {
                problem = "a UI panel needs the resource path of its package";
                return false;
            }
            if (!Resources::isSafePath(path)) {
                problem = "'" + path + "' leaves the resource root";
                return false;
            }
            return true;
        });
}

} // namespace engine
