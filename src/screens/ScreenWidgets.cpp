/*
 * Connects a screen to the elements of its UI package and places elements against the real window
 * rather than the logical layout. A screen calls takeMainView() first and passes the root it gets
 * to the lookups, which report a missing item once and return nullptr. The helpers that take an
 * element accept that nullptr and do nothing, so a screen can pass on its lookups unchecked.
 * coverWindow() and fitUnderWindowTop() both turn window pixels into UI units through UiRoot's
 * scale and offset.
 */
#include "screens/ScreenWidgets.h"

#include <algorithm>

#include "localization/Msg.h"
#include "framework/ui/PackageBaseUI.h"
#include "framework/ui/UIManager.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Log.h"
#include "platform/core/Ref.h"
#include "platform/core/Trace.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiElement.h"
#include "platform/ui/UiPanel.h"
#include "platform/ui/UiRoot.h"

std::string ScreenWidgets::packageFile(const qvo::UI::PackageBaseUI& screen)
{
    const auto* panel = screen.getComponent<engine::UiPanel>();
    return panel ? panel->packagePath() + ".xml" : screen.sceneObject().name();
}

// ui_main keeps this name to remove its package later, and takes "" to mean there is nothing to
// remove.
std::string ScreenWidgets::packageName(const qvo::UI::PackageBaseUI& screen)
{
    const auto* panel = screen.getComponent<engine::UiPanel>();
    return panel ? panel->packageName() : std::string();
}

engine::UiElement* ScreenWidgets::takeMainView(qvo::UI::PackageBaseUI& screen)
{
    // The panel's tree has to be handed over before MainView() is read below; without a panel the
    // screen's main view is left as it was.
    if (auto* panel = screen.getComponent<engine::UiPanel>())
        screen.setMainView(panel->uiShared());
    engine::UiElement* root = screen.MainView();
    if (!root)
        engine::Log::error(packageFile(screen) + ": the package could not be built; " + viewLabel(screen) +
                           " shows nothing");
    return root;
}

std::string ScreenWidgets::viewLabel(const qvo::UI::PackageBaseUI& screen)
{
    std::string name = qvo::UI::UIManager::viewName(screen.m_uiType);
    return name.empty() ? screen.sceneObject().name() : name;
}

void ScreenWidgets::missing(const qvo::UI::PackageBaseUI& screen, std::string_view name, std::string_view what)
{
    engine::Log::error(packageFile(screen) + ": no " + std::string(what) + " '" + std::string(name) + "'; " +
                       viewLabel(screen) + " leaves it unbound");
}

// `what` is only a word for the message; the kind itself is decided by the dynamic_cast in bind(),
// which calls this when an element was found but the cast failed.
void ScreenWidgets::wrongKind(const qvo::UI::PackageBaseUI& screen, std::string_view name, std::string_view what)
{
    engine::Log::error(packageFile(screen) + ": '" + std::string(name) + "' is not a " + std::string(what) + "; " +
                       viewLabel(screen) + " leaves it unbound");
}

engine::UiElement* ScreenWidgets::find(const qvo::UI::PackageBaseUI& screen, engine::UiElement* root,
                                       std::string_view name, std::string_view what)
{
    if (!root)
        return nullptr;
    engine::UiElement* found = root->findDescendant(name);
    if (!found)
        missing(screen, name, what);
    return found;
}

engine::UiController* ScreenWidgets::controller(const qvo::UI::PackageBaseUI& screen, engine::UiElement* root,
                                                std::string_view name)
{
    if (!root)
        return nullptr;
    engine::UiController* found = root->controller(name);
    if (!found)
        missing(screen, name, "controller");
    return found;
}

engine::UiTransition* ScreenWidgets::transition(const qvo::UI::PackageBaseUI& screen, engine::UiElement* owner,
                                                std::string_view name)
{
    if (!owner)
        return nullptr;
    engine::UiTransition* found = owner->transition(name);
    if (!found)
        missing(screen, name, "transition");
    return found;
}

void ScreenWidgets::onClick(qvo::UI::PackageBaseUI& screen, engine::UiButton* button, std::function<void()> handler)
{
    if (!button)
        return;
    // The listener lives in the tree, which may outlive the screen by a
    // frame (a panel kept for its close transition): it checks the screen.
    engine::Ref<qvo::UI::PackageBaseUI> self(&screen);
    button->addClickListener([self, name = button->name(), handler = std::move(handler)] {
        qvo::UI::PackageBaseUI* s = self.get();
        if (!s)
            return;
        // Recorded before the handler runs, since the handler may close the screen and `s` must
        // not be used after that. The check above also covers handlers that capture the screen's
        // bare `this`.
        engine::Trace::record("button")
            .field("name", name)
            .field("view", viewLabel(*s))
            .field("id", s->m_uiType)
            .write();
        handler();
    });
}

void ScreenWidgets::coverWindow(engine::UiElement* backdrop)
{
    if (!backdrop)
        return;
    const float scale = engine::UiRoot::scale();
    if (scale <= 0.0f) {
        backdrop->setPosition(glm::vec2(0.0f));
        backdrop->setSize(engine::UiRoot::logicalSize());
        return;
    }
    const glm::vec2 window(engine::UiRoot::windowSize());
    // A UI point p lies at p * scale + offset in the window, so the window's corner is -offset /
    // scale. With scale 1, offset (0, 160) and a 720 x 1600 window, that is (0, -160); the
    // backdrop goes to (-1, -161) with size 722 x 1602.
    const glm::vec2 topLeft = -engine::UiRoot::offset() / scale;
    // A unit more on every side: the edges of the bands are whole pixels.
    backdrop->setPosition(topLeft - glm::vec2(1.0f));
    backdrop->setSize(glm::max(window / scale, engine::UiRoot::logicalSize()) + glm::vec2(2.0f));
}

void ScreenWidgets::fitUnderWindowTop(engine::UiElement* element, float margin, float heightShare)
{
    if (!element)
        return;
    const glm::vec2 logical = engine::UiRoot::logicalSize();
    const float scale = engine::UiRoot::scale();
    glm::vec2 visible = logical;
    glm::vec2 topLeft(0.0f);
    if (scale > 0.0f) {
        visible = glm::vec2(engine::UiRoot::windowSize()) / scale;
        topLeft = -engine::UiRoot::offset() / scale;
    }
    const glm::vec2 size = element->size();
    // An element without an area would make the divisions below divide by zero.
    if (size.x <= 0.0f || size.y <= 0.0f)
        return;
    // With 720 x 1600 visible, a share of 0.27 and a 600 x 500 element, the height allows 432 /
    // 500 = 0.864 and the width 648 / 600 = 1.08, so fit is 0.864. It is worked out from the
    // unscaled size, so calling this every frame does not shrink the element further.
    const float fit = std::min({1.0f, visible.y * heightShare / size.y, visible.x * 0.9f / size.x});
    element->setScale(glm::vec2(fit));
    // The pivot is the centre: scaling keeps it, so place the unscaled box
    // around the centre the scaled one wants.
    const glm::vec2 centre(topLeft.x + visible.x * 0.5f, topLeft.y + margin + size.y * fit * 0.5f);
    element->setPosition(centre - size * 0.5f);
}

void ScreenWidgets::show(engine::UiElement* element, bool visible)
{
    if (element)
        element->setVisible(visible);
}

std::string ScreenWidgets::localized(const std::string& key, const std::string& fallback,
                                     const std::vector<std::string>& values)
{
    if (Msg::IsInit() && Msg::hasKey(key))
        return Msg::getMsgByKey(key, values);
    std::string text = fallback;
    for (std::size_t i = 0; i < values.size(); ++i) {
        const std::string mark = "{" + std::to_string(i) + "}";
        // The search goes on behind the inserted value, so a value that contains its own mark,
        // such as "{0}" for {0}, can't loop forever. Marks without a value stay in the text.
        for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + values[i].size()))
            text.replace(at, mark.size(), values[i]);
    }
    return text;
}
