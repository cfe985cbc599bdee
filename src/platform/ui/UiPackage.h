#pragma once
#include "platform/anim/Easing.h"
#include "platform/render/Font.h"
#include "platform/ui/UiElement.h"
#include "platform/ui/UiPageLook.h"
#include "platform/ui/UiTextField.h"
#include "platform/ui/UiTransition.h"

#include <glm/glm.hpp>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Texture;

// A parsed UI package (see docs/ui-packages.md): named component
// definitions that build element trees. Read by UiPackageReader, kept by
// the UiPackages registry.
class UiPackage {
public:
    // What a page of a controller sets on one element.
    struct SettingDef {
        std::string target; // path of names from the controller's component; "" is the component
        UiPageLook look;
    };
    struct ControllerDef {
        std::string name;
        int line = 0;
        std::vector<std::string> pages;
        int selected = 0;
        std::vector<std::vector<SettingDef>> settings; // per page
    };
    struct KeyDef {
        std::string target;
        UiTransition::Property property = UiTransition::Property::Position;
        UiTransition::Key key;
    };
    struct TransitionDef {
        std::string name;
        int line = 0;
        bool unscaled = false;
        bool loop = false;
        std::vector<KeyDef> keys;
        std::vector<UiTransition::Label> labels;
    };
    // One element of a definition; `use` nodes place a component of this or another package.
    struct Node {
        UiElement::Kind kind = UiElement::Kind::Component;
        int line = 0;
        std::string name;
        bool isUse = false;
        std::string usePackage; // resource path; "" is this package
        std::string useComponent;

        std::optional<glm::vec2> position, size, pivot, scale;
        std::optional<float> rotation, alpha;
        std::optional<bool> visible, touchable;

        // image, loader, button background
        std::shared_ptr<Texture> texture;
        std::string sprite;
        std::optional<glm::vec4> color;
        glm::vec4 border{0.0f};
        float radius = 0.0f;
        // text field, button title
        std::shared_ptr<Font> font;
        std::string text;
        float fontSize = 24.0f;
        TextAlign align = TextAlign::Left;
        VerticalAlign verticalAlign = VerticalAlign::Top;
        UiTextField::AutoSize autoSize = UiTextField::AutoSize::None;
        bool wrap = false;
        // button
        std::optional<glm::vec4> titleColor, pressedColor;
        bool enabled = true;
        std::string clickController, clickPage, clickTransition;
        // slider
        float min = 0.0f, max = 100.0f, value = 0.0f;
        std::optional<glm::vec4> barColor, fillColor, gripColor;

        std::vector<Node> children;
        std::vector<ControllerDef> controllers;
        std::vector<TransitionDef> transitions;
    };

    UiPackage(std::string resourcePath, std::string sourceFile, std::vector<Node> components,
              std::string mainComponent);

    // "Panels/demo".
    const std::string& resourcePath() const { return resourcePath_; }
    // The last part of the path ("demo").
    std::string name() const;
    // The file it was read from, for messages.
    const std::string& sourceFile() const { return sourceFile_; }
    const std::vector<Node>& components() const { return components_; }
    // The component a panel shows when it names none: the package's "main"
    // attribute, or its first component.
    const std::string& mainComponent() const { return mainComponent_; }
    // nullptr when there is no component of that name.
    const Node* component(std::string_view name) const;
    // A <use> element: the package (this one's path when it names none),
    // the component and the line.
    struct Use {
        std::string package;
        std::string component;
        int line = 0;
    };
    // Every <use> of the package, or of one of its components, in document order.
    std::vector<Use> uses() const;
    std::vector<Use> uses(const Node& component) const;

    // Builds a new tree of the named component; nullptr (with a warning)
    // when there is none. Components of other packages are taken from the
    // registry; one that is gone by then builds as an empty component.
    std::shared_ptr<UiElement> create(std::string_view componentName) const;

private:
    std::string resourcePath_;
    std::string sourceFile_;
    std::vector<Node> components_;
    std::string mainComponent_;
};

} // namespace engine
