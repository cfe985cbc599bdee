/*
 * Keeps loaded UI packages in one process-wide map and admits a package only together with the
 * packages it refers to. addPackage first reads the package and its unregistered dependencies,
 * recursively, into a temporary map. It then checks references, circles and tree sizes over that
 * map, and copies it into the registry only when both steps succeed. The finding, listing,
 * creating and removing calls work on the registry alone and read no package.
 */
#include "platform/ui/UiPackages.h"

#include "platform/core/Log.h"
#include "platform/ui/UiPackage.h"
#include "platform/ui/UiPackageReader.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <set>

namespace engine {

namespace {

// The map is built on the first call, so it does not depend on the order in which other statics
// are initialised. std::less<> lets find take a string_view without making a string first.
std::map<std::string, std::shared_ptr<UiPackage>, std::less<>>& registry()
{
    static std::map<std::string, std::shared_ptr<UiPackage>, std::less<>> packages;
    return packages;
}

// A chain of "A", "B" with the last part "A" gives "A -> B -> A".
std::string chainText(const std::vector<std::string>& chain, const std::string& last)
{
    std::string out;
    for (const auto& p : chain)
        out += p + " -> ";
    return out + last;
}

// Reads `path` and, first, every package it uses that is not registered,
// into `loaded` (not yet registered). `chain` is the packages being read.
bool readWithUses(const std::string& path, std::vector<std::string>& chain,
                  std::map<std::string, std::shared_ptr<UiPackage>>& loaded, std::string& error)
{
    std::shared_ptr<UiPackage> package = UiPackageReader::load(path, error);
    if (!package)
        return false;
    // The package goes onto the chain and into `loaded` before its uses are followed, so a deeper
    // reference back to it is seen as a circle instead of being read again without end.
    chain.push_back(path);
    loaded[path] = package;
    for (const UiPackage::Use& use : package->uses()) {
        // Placing a component of the same package is no circle between packages; whether a
        // component places itself is left to checkUses.
        if (use.package == path)
            continue;
        // This test must come before the one against `loaded`: a package on the chain is in
        // `loaded` too, so the other order would skip over the circle without an error.
        const auto at = std::find(chain.begin(), chain.end(), use.package);
        if (at != chain.end()) {
            error = package->sourceFile() + ":" + std::to_string(use.line) + ": <use package=\"" + use.package +
                    "\">: package references go round in a circle: " + chainText(chain, use.package);
            // The chain is not popped on failure, because a failure ends the whole read and
            // addPackage drops the chain.
            return false;
        }
        // When A uses B and C and both use D, D is read through B and skipped here for C.
        if (registry().count(use.package) || loaded.count(use.package))
            continue;
        std::string inner;
        // Each level puts its own file and line in front of the inner error, so the message leads
        // from the outermost reference down to the cause.
        if (!readWithUses(use.package, chain, loaded, inner)) {
            // A circle already names the whole chain.
            error = inner.find("go round in a circle") != std::string::npos
                        ? inner
                        : package->sourceFile() + ":" + std::to_string(use.line) + ": <use package=\"" + use.package +
                              "\">: " + inner;
            return false;
        }
    }
    chain.pop_back();
    return true;
}

// A package just read wins over a registered one. The pointer is borrowed and lasts only as long
// as a shared owner, such as one of the two maps, holds the package.
const UiPackage* lookup(const std::string& path, const std::map<std::string, std::shared_ptr<UiPackage>>& loaded)
{
    if (auto it = loaded.find(path); it != loaded.end())
        return it->second.get();
    if (auto it = registry().find(path); it != registry().end())
        return it->second.get();
    return nullptr;
}

// Every <use> names a component that exists, and no component places itself
// through a chain of <use>s.
bool checkUses(const std::map<std::string, std::shared_ptr<UiPackage>>& loaded, std::string& error)
{
    for (const auto& [path, package] : loaded) {
        for (const UiPackage::Use& use : package->uses()) {
            const UiPackage* target = lookup(use.package, loaded);
            if (!target || !target->component(use.component)) {
                error = package->sourceFile() + ":" + std::to_string(use.line) + ": <use component=\"" + use.component +
                        "\">: package '" + use.package + "' has no component '" + use.component + "'";
                return false;
            }
        }
    }
    // Depth-first over (package, component), from every component read now;
    // each component's elements, its <use>s expanded, are counted once.
    enum class Mark { Open, Done };
    // Open means the component is on the path being walked, so meeting it again is a circle; Done
    // means it is finished and need not be walked twice. The package path is part of the key
    // because two packages may use the same component name.
    std::map<std::pair<std::string, std::string>, Mark> marks;
    // Totals of finished components, so one placed many times costs a lookup and not another
    // expansion.
    std::map<std::pair<std::string, std::string>, std::uint64_t> built;
    // The elements `node` builds, counting a <use> as what it places
    // (already counted, the walk below being depth-first); stops counting
    // past the limit, so that it cannot overflow.
    std::function<std::uint64_t(const UiPackage&, const UiPackage::Node&)> elementsOf =
        [&](const UiPackage& package, const UiPackage::Node& node) -> std::uint64_t {
        if (node.isUse) {
            // An empty package name on a <use> stands for the package that contains it.
            const std::string usePath = node.usePackage.empty() ? package.resourcePath() : node.usePackage;
            const auto it = built.find({usePath, node.useComponent});
            return it == built.end() ? 1 : it->second;
        }
        // A node counts itself plus its children. If a component of one element is placed three
        // times by the next, and that one three times by another, the totals are 1, 1 + 3 * 1 = 4
        // and 1 + 3 * 4 = 13.
        std::uint64_t count = 1;
        for (const UiPackage::Node& child : node.children) {
            count += elementsOf(package, child);
            if (count > UiPackages::maxBuiltElements)
                break;
        }
        return count;
    };
    std::function<bool(const UiPackage&, const UiPackage::Node&, std::vector<std::string>&)> visit =
        [&](const UiPackage& package, const UiPackage::Node& component, std::vector<std::string>& chain) {
            const auto key = std::make_pair(package.resourcePath(), component.name);
            if (auto it = marks.find(key); it != marks.end()) {
                if (it->second == Mark::Done)
                    return true;
                error = package.sourceFile() + ":" + std::to_string(component.line) + ": <component name=\"" +
                        component.name + "\">: it places itself through <use>: " +
                        chainText(chain, package.resourcePath() + "#" + component.name);
                return false;
            }
            marks[key] = Mark::Open;
            chain.push_back(package.resourcePath() + "#" + component.name);
            for (const UiPackage::Use& use : package.uses(component)) {
                const UiPackage* target = lookup(use.package, loaded);
                if (!visit(*target, *target->component(use.component), chain))
                    return false;
            }
            chain.pop_back();
            marks[key] = Mark::Done;
            // Counting has to wait until the loop above has visited the used components, since
            // elementsOf reads their totals from `built`.
            const std::uint64_t elements = elementsOf(package, component);
            built[key] = elements;
            // Exactly maxBuiltElements still passes. The limit applies to each component visited,
            // including those of registered packages reached through a <use>.
            if (elements > UiPackages::maxBuiltElements) {
                error = package.sourceFile() + ":" + std::to_string(component.line) + ": <component name=\"" +
                        component.name + "\">: with its <use>s placed it would build more than " +
                        std::to_string(UiPackages::maxBuiltElements) + " elements";
                return false;
            }
            return true;
        };
    for (const auto& [path, package] : loaded) {
        for (const UiPackage::Node& component : package->components()) {
            // The chain starts empty for each component, while the marks carry over, so a
            // component already reached from an earlier one returns at once.
            std::vector<std::string> chain;
            if (!visit(*package, component, chain))
                return false;
        }
    }
    return true;
}

} // namespace

std::shared_ptr<UiPackage> UiPackages::addPackage(std::string_view resourcePath)
{
    const std::string path(resourcePath);
    // A registered package is returned as it is, without reading it again; it has to be removed
    // first for addPackage to read it anew.
    if (auto it = registry().find(path); it != registry().end())
        return it->second;
    std::map<std::string, std::shared_ptr<UiPackage>> loaded;
    std::vector<std::string> chain;
    std::string error;
    if (!readWithUses(path, chain, loaded, error) || !checkUses(loaded, error)) {
        Log::error(error);
        return nullptr;
    }
    for (auto& [p, package] : loaded)
        registry()[p] = package;
    return registry()[path];
}

// Drops this one entry only. Packages that were added because this one uses them stay registered,
// and holders of the shared pointer keep the package alive.
bool UiPackages::removePackage(std::string_view resourcePath)
{
    auto it = registry().find(resourcePath);
    if (it == registry().end())
        return false;
    registry().erase(it);
    return true;
}

std::shared_ptr<UiPackage> UiPackages::find(std::string_view resourcePath)
{
    auto it = registry().find(resourcePath);
    return it == registry().end() ? nullptr : it->second;
}

// Does not load anything, so addPackage must have succeeded for the path before.
std::shared_ptr<UiElement> UiPackages::createObject(std::string_view resourcePath, std::string_view component)
{
    auto package = find(resourcePath);
    if (!package) {
        Log::warning("UI package '" + std::string(resourcePath) + "' is not registered");
        return nullptr;
    }
    return package->create(component.empty() ? std::string_view(package->mainComponent()) : component);
}

// The paths come out sorted, as the map keeps its keys in order.
std::vector<std::string> UiPackages::paths()
{
    std::vector<std::string> out;
    for (const auto& [path, package] : registry())
        out.push_back(path);
    return out;
}

void UiPackages::clear()
{
    registry().clear();
}

} // namespace engine
