// UI packages: read as "Panels/fuzz" over the built-in resources (so a
// <use> of Panels/common resolves), then the tree of every component built.
#include "support/FuzzWorkspace.h"

#include "platform/ui/UiElement.h"
#include "platform/ui/UiPackage.h"
#include "platform/ui/UiPackages.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzWorkspace& workspace = FuzzWorkspace::instance();
    workspace.writeFile("Resources/Panels/fuzz.xml", FuzzWorkspace::text(data, size));
    engine::UiPackages::clear();
    if (const auto package = engine::UiPackages::addPackage("Panels/fuzz")) {
        engine::UiPackages::createObject("Panels/fuzz");
        for (const auto& component : package->components())
            package->create(component.name);
    }
    engine::UiPackages::clear();
    return 0;
}
