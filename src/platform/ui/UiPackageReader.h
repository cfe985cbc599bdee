#pragma once
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

class UiPackage;

// Reads the XML form of a UI package (docs/ui-packages.md). Every problem
// is one line "<file>:<line>: <element>: <problem>"; nothing of a refused
// file is kept. Images and fonts are loaded while reading, so a missing
// one refuses the package. References to other packages (<use>) are only
// recorded here; the registry checks them.
class UiPackageReader {
public:
    static constexpr std::size_t maxBytes = 4 * 1024 * 1024;
    static constexpr int maxDepth = 32;
    static constexpr std::size_t maxElements = 20000;

    // The package file's extension.
    static constexpr const char* extension = ".xml";

    // Locates "<resourcePath>.xml" in the resource roots, reads and parses it.
    static std::shared_ptr<UiPackage> load(std::string_view resourcePath, std::string& error);
    // `sourceName` names the file in messages.
    static std::shared_ptr<UiPackage> parse(std::string_view text, const std::string& resourcePath,
                                            const std::string& sourceName, std::string& error);
};

} // namespace engine
