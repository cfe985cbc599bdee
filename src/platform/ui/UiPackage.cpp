/*
 * Turns the parsed definitions of a UI package into live element trees. create looks up the
 * component and hands it to a Builder, which makes the elements depth first and gives each its
 * controllers and transitions once its children exist, since those refer to elements by path. A
 * <use> is built from the definition it names, in this package or in one from the registry. Button
 * clicks are only collected on the way and are wired last, when the parent links are complete.
 */
#include "platform/ui/UiPackage.h"

#include "platform/core/Log.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiController.h"
#include "platform/ui/UiGroup.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiPackages.h"
#include "platform/ui/UiSlider.h"

#include <algorithm>

namespace engine {

namespace {

// <use> may place components that place components; this bounds the chain
// even if the registry changed since the cycle check.
constexpr int maxUseDepth = 16;

// A click still to be wired. The button is held weakly, as the tree owns it; wireClicks looks up
// the names.
struct ClickAction {
    std::weak_ptr<UiButton> button;
    std::string controller, page, transition;
};

// Serves one create call: actions_ collects the clicks of the whole tree, so build must finish
// before wireClicks runs.
class Builder {
public:
    // `depth` counts the <use> placements above this node, not the nesting of elements: children
    // get the same depth, and only buildUse adds one.
    std::shared_ptr<UiElement> build(const UiPackage& from, const UiPackage::Node& node, int depth)
    {
        if (node.isUse)
            return buildUse(from, node, depth);
        std::shared_ptr<UiElement> element = make(node);
        applyCommon(*element, node);
        for (const UiPackage::Node& child : node.children)
            element->addChild(build(from, child, depth));
        // Controllers and transitions come after the children because they resolve their targets
        // with findPath from this element.
        for (const auto& def : node.controllers)
            element->addController(makeController(*element, def));
        for (const auto& def : node.transitions)
            element->addTransition(makeTransition(*element, def));
        return element;
    }

    // Walks from each button's parent up to the root and takes the nearest controller and the
    // nearest transition of the wanted names; the two may sit on different ancestors.
    void wireClicks()
    {
        for (const ClickAction& action : actions_) {
            auto button = action.button.lock();
            if (!button)
                continue;
            std::weak_ptr<UiController> controller;
            std::weak_ptr<UiTransition> transition;
            for (UiElement* e = button->parent(); e; e = e->parent()) {
                if (!action.controller.empty() && controller.expired()) {
                    for (const auto& c : e->controllers()) {
                        if (c->name() == action.controller)
                            controller = c;
                    }
                }
                if (!action.transition.empty() && transition.expired()) {
                    for (const auto& t : e->transitions()) {
                        if (t->name() == action.transition)
                            transition = t;
                    }
                }
            }
            const std::string page = action.page;
            // The weak pointers keep the listener from owning the controller or transition. A
            // button that names only one of them leaves the other pointer empty. The page is
            // selected before the transition starts.
            button->addClickListener([controller, transition, page] {
                if (auto c = controller.lock())
                    c->setSelectedPage(page);
                if (auto t = transition.lock())
                    t->play();
            });
        }
    }

private:
    // Builds the placed component and then lays the <use> node's own values over it, so a position
    // or alpha given there replaces the definition's. A component that is missing or placed too
    // deep gives an empty element, which still takes its name and place in the tree.
    std::shared_ptr<UiElement> buildUse(const UiPackage& from, const UiPackage::Node& node, int depth)
    {
        const UiPackage* source = &from;
        // Keeps the other package alive while it is built from, as `source` and `def` point into
        // it.
        std::shared_ptr<UiPackage> held;
        if (!node.usePackage.empty() && node.usePackage != from.resourcePath()) {
            held = UiPackages::find(node.usePackage);
            source = held.get();
        }
        const UiPackage::Node* def = source ? source->component(node.useComponent) : nullptr;
        std::shared_ptr<UiElement> element;
        // The root is built at depth 0, so 16 placements inside one another are allowed and the
        // 17th is refused.
        if (!def || depth >= maxUseDepth) {
            Log::warning(from.sourceFile() + ":" + std::to_string(node.line) + ": <use> of '" + node.useComponent +
                         "' from '" + (node.usePackage.empty() ? from.resourcePath() : node.usePackage) +
                         "' builds nothing: " + (def ? "placed too deep" : "not registered"));
            element = std::make_shared<UiElement>();
        } else {
            element = build(*source, *def, depth + 1);
        }
        // build named the element after the definition; the name given by the <use>, or else the
        // component's name, replaces that, and paths then find it.
        element->setName(node.name.empty() ? node.useComponent : node.name);
        applyCommon(*element, node);
        return element;
    }

    // Creates the element with the values special to its kind; applyCommon adds the shared ones
    // afterwards.
    std::shared_ptr<UiElement> make(const UiPackage::Node& node)
    {
        using Kind = UiElement::Kind;
        switch (node.kind) {
        case Kind::Image:
        case Kind::Loader: {
            auto image = std::make_shared<UiImage>(node.kind);
            applyLook(*image, node);
            return image;
        }
        case Kind::TextField: {
            auto text = std::make_shared<UiTextField>();
            if (node.color)
                text->color = *node.color;
            text->align = node.align;
            text->verticalAlign = node.verticalAlign;
            text->wrap = node.wrap;
            text->setFont(node.font);
            text->setFontSize(node.fontSize);
            // The size goes in ahead of the auto size mode and the text, and applyCommon skips
            // text fields so that it is not set a second time after them.
            if (node.size)
                text->setSize(*node.size);
            text->setAutoSize(node.autoSize);
            text->setText(node.text);
            return text;
        }
        case Kind::Button: {
            auto button = std::make_shared<UiButton>();
            // The button's own defaults, set before applyLook so that the node's colour and a
            // radius above 0 replace them.
            button->color = glm::vec4(1.0f, 0.55f, 0.2f, 1.0f);
            button->radius = 18.0f;
            applyLook(*button, node);
            button->setTitle(node.text);
            button->titleSize = node.fontSize;
            button->font = node.font;
            if (node.titleColor)
                button->titleColor = *node.titleColor;
            button->pressedColor = node.pressedColor;
            button->setEnabled(node.enabled);
            if (!node.clickController.empty() || !node.clickTransition.empty())
                actions_.push_back(ClickAction{button, node.clickController, node.clickPage, node.clickTransition});
            return button;
        }
        case Kind::Slider: {
            auto slider = std::make_shared<UiSlider>();
            slider->setRange(node.min, node.max);
            slider->setValue(node.value);
            if (node.barColor)
                slider->barColor = *node.barColor;
            if (node.fillColor)
                slider->fillColor = *node.fillColor;
            if (node.gripColor)
                slider->gripColor = *node.gripColor;
            return slider;
        }
        case Kind::Group: return std::make_shared<UiGroup>();
        case Kind::Component: break;
        }
        return std::make_shared<UiElement>();
    }

    static void applyLook(UiImage& image, const UiPackage::Node& node)
    {
        if (node.color)
            image.color = *node.color;
        image.border = node.border;
        if (node.radius > 0.0f)
            image.radius = node.radius;
        if (node.texture)
            image.setTexture(node.texture);
    }

    // Sets only what the node gives, so the rest keeps the element's defaults or, for a <use>,
    // what the placed definition set.
    static void applyCommon(UiElement& element, const UiPackage::Node& node)
    {
        if (!node.isUse)
            element.setName(node.name);
        if (node.position)
            element.setPosition(*node.position);
        if (node.size && element.kind() != UiElement::Kind::TextField)
            element.setSize(*node.size);
        if (node.pivot)
            element.setPivot(*node.pivot);
        if (node.scale)
            element.setScale(*node.scale);
        if (node.rotation)
            element.setRotation(*node.rotation);
        if (node.alpha)
            element.setAlpha(*node.alpha);
        if (node.visible)
            element.setVisible(*node.visible);
        if (node.touchable)
            element.setTouchable(*node.touchable);
    }

    static std::shared_ptr<UiController> makeController(UiElement& owner, const UiPackage::ControllerDef& def)
    {
        auto controller = std::make_shared<UiController>(def.name, def.pages);
        for (std::size_t page = 0; page < def.settings.size(); ++page) {
            for (const UiPackage::SettingDef& s : def.settings[page]) {
                UiElement* target = owner.findPath(s.target);
                if (!target)
                    continue; // the reader checked the path; a <use> may have built nothing
                controller->addSetting(static_cast<int>(page), UiController::Setting{target->weak_from_this(), s.look});
            }
        }
        // Selected last, when the settings of the starting page are already in the controller.
        controller->selectInitial(def.selected);
        return controller;
    }

    static std::shared_ptr<UiTransition> makeTransition(UiElement& owner, const UiPackage::TransitionDef& def)
    {
        auto transition = std::make_shared<UiTransition>(def.name);
        transition->setUnscaled(def.unscaled);
        transition->setLooping(def.loop);
        // One track per target and property, keys in time order.
        std::vector<UiTransition::Track> tracks;
        // Runs parallel to `tracks`: entry i holds the target and property of track i. Keys for
        // A's position, B's alpha and A's position again give two tracks, the third key joining
        // track 0.
        std::vector<std::pair<UiElement*, UiTransition::Property>> keysOf;
        for (const UiPackage::KeyDef& k : def.keys) {
            UiElement* target = owner.findPath(k.target);
            if (!target)
                continue;
            auto it = std::find(keysOf.begin(), keysOf.end(), std::make_pair(target, k.property));
            if (it == keysOf.end()) {
                keysOf.emplace_back(target, k.property);
                tracks.push_back(UiTransition::Track{target->weak_from_this(), k.property, {}});
                // emplace_back may move the storage and leaves the old end iterator invalid, so it
                // is taken anew.
                it = keysOf.end() - 1;
            }
            tracks[static_cast<std::size_t>(it - keysOf.begin())].keys.push_back(k.key);
        }
        for (auto& t : tracks)
            transition->addTrack(std::move(t));
        for (const auto& label : def.labels)
            transition->addLabel(label);
        return transition;
    }

    std::vector<ClickAction> actions_;
};

} // namespace

UiPackage::UiPackage(std::string resourcePath, std::string sourceFile, std::vector<Node> components,
                     std::string mainComponent)
    : resourcePath_(std::move(resourcePath)),
      sourceFile_(std::move(sourceFile)),
      components_(std::move(components)),
      mainComponent_(std::move(mainComponent))
{
    // Without a main name the first definition takes that part; a package with no components keeps
    // it empty.
    if (mainComponent_.empty() && !components_.empty())
        mainComponent_ = components_.front().name;
}

std::string UiPackage::name() const
{
    const std::size_t slash = resourcePath_.rfind('/');
    return slash == std::string::npos ? resourcePath_ : resourcePath_.substr(slash + 1);
}

// The pointer leads into components_ and is good only as long as the package lives.
const UiPackage::Node* UiPackage::component(std::string_view name) const
{
    for (const Node& n : components_) {
        if (n.name == name)
            return &n;
    }
    return nullptr;
}

namespace {

// Visits a node before its children, which gives document order. A placement is listed but not
// followed into its definition, so components that place each other cannot make this loop.
void collectUses(const UiPackage::Node& node, const std::string& self, std::vector<UiPackage::Use>& out)
{
    if (node.isUse)
        out.push_back(UiPackage::Use{node.usePackage.empty() ? self : node.usePackage, node.useComponent, node.line});
    for (const auto& c : node.children)
        collectUses(c, self, out);
}

} // namespace

std::vector<UiPackage::Use> UiPackage::uses(const Node& component) const
{
    std::vector<Use> out;
    collectUses(component, resourcePath_, out);
    return out;
}

std::vector<UiPackage::Use> UiPackage::uses() const
{
    std::vector<Use> out;
    for (const Node& n : components_)
        collectUses(n, resourcePath_, out);
    return out;
}

std::shared_ptr<UiElement> UiPackage::create(std::string_view componentName) const
{
    const Node* def = component(componentName);
    if (!def) {
        Log::warning(sourceFile_ + ": the UI package has no component '" + std::string(componentName) + "'");
        return nullptr;
    }
    Builder builder;
    std::shared_ptr<UiElement> root = builder.build(*this, *def, 0);
    builder.wireClicks();
    return root;
}

} // namespace engine
