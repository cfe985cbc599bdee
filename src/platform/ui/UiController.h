#pragma once
#include "platform/ui/UiPageLook.h"

#include <glm/glm.hpp>

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class UiElement;

// A state controller of a package component: named pages, one selected.
// Selecting a page applies what the package declares for it (visibility,
// position, alpha, scale, rotation, colour, text of named elements) and then
// tells the change listeners. Selecting the page already selected changes
// nothing and tells no one.
class UiController {
public:
    // What one page sets on one element; absent parts stay as they are.
    struct Setting {
        std::weak_ptr<UiElement> target;
        UiPageLook look;
    };
    using Listener = std::function<void(UiController&)>;

    UiController(std::string name, std::vector<std::string> pages);

    const std::string& name() const { return name_; }
    const std::vector<std::string>& pages() const { return pages_; }
    // "" when the controller has no pages.
    const std::string& selectedPage() const;
    int previousIndex() const { return previous_; }

    // False (with a warning naming the controller) for an unknown page or
    // an index out of range; nothing changes then.
    bool setSelectedPage(std::string_view page);
    bool setSelectedIndex(int index);
    bool hasPage(std::string_view page) const;

    // Returns an id for removeListener. A listener that throws is logged and
    // the others still run.
    std::size_t addListener(Listener listener);
    void removeListener(std::size_t id);

    // The package reader's side: what page `index` sets.
    void addSetting(int page, Setting setting);
    // Selects without telling listeners, applying the page (at build time).
    void selectInitial(int index);

private:
    void apply(int index);

    std::string name_;
    std::vector<std::string> pages_;
    std::vector<std::vector<Setting>> settings_;
    std::vector<std::pair<std::size_t, Listener>> listeners_;
    std::size_t nextListener_ = 1;
    int selected_ = -1;
    int previous_ = -1;
};

} // namespace engine
