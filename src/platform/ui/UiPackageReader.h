#pragma once
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

class UiPackage;

// Reads the XML form of a UI package (docs/ui-packages.md). Every problem
// is one line "<file>:<line>: <element>: <problem>"; nothing of a refused
// file is kept. Images and fonts are loaded while reading, so a missing
// one refuses the package. References to other packages (<use>) are only
// recorded here; the registry checks them.
//
// Texts may come from the game's text tables: a `textKey` on a text, a
// button (its title) or a page's <set> is looked up through the resolver
// while reading. Without a resolver, or for a key the tables lack, the
// element's own text stays (the key itself when it has none), with a
// warning naming the file, the line and the key.
class UiPackageReader {
public:
    // The text of a key, or nothing when the tables lack it.
    using TextResolver = std::function<std::optional<std::string>(const std::string& key)>;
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

    // Installed by the game once its text table is loaded; an empty one
    // removes it. Packages read before keep the texts they were read with.
    static void setTextResolver(TextResolver resolver);

    // Font values naming the system faces rather than font files of the
    // resources: the rounded display face (Font::displayFont) and the
    // default one (Font::defaultFont, which has the symbols the display
    // face and its fallback lack, such as the gear).
    static constexpr const char* displayFont = "@display";
    static constexpr const char* defaultFont = "@default";
};

} // namespace engine
