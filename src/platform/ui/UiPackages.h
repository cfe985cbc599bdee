#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class UiElement;
class UiPackage;

// The registry of UI packages by resource path ("Panels/common",
// "Panels/" + name). A package may place components of other packages
// (<use package="Panels/common" component="..."/>); adding it adds those
// too. Adding refuses, with one error line naming the file and element, a
// package that cannot be read, is malformed, or whose <use> elements name a
// missing component or go round in a circle, or one of whose components
// would build more than maxBuiltElements elements once every <use> is
// expanded (components that each place the next three times grow
// exponentially); the registry is unchanged then.
class UiPackages {
public:
    // The most elements one component's tree may hold, its <use>s expanded.
    static constexpr std::uint64_t maxBuiltElements = 20000;

    // The package, read now or registered before; nullptr when refused.
    static std::shared_ptr<UiPackage> addPackage(std::string_view resourcePath);
    // False when no package is registered under that path. Trees built from
    // it stay as they are.
    static bool removePackage(std::string_view resourcePath);
    // nullptr when not registered.
    static std::shared_ptr<UiPackage> find(std::string_view resourcePath);
    // A new tree of a registered package's component; "" is the package's
    // main component. nullptr (with a warning) when either is missing.
    static std::shared_ptr<UiElement> createObject(std::string_view resourcePath, std::string_view component = {});
    static std::vector<std::string> paths();
    static void clear();
};

} // namespace engine
