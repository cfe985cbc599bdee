#pragma once
#include "platform/render/Font.h"
#include "platform/ui/UiImage.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace engine {

// A button: a background (as an image: colour or sprite), a title and the
// click listeners. A press that is released inside the button clicks it;
// dragged out, it shows unpressed and a release outside does not click.
// While pressed it shows `pressedColor` instead of its colour (when unset,
// its colour darkened). A disabled
// button stays visible, drawn faded, and ignores presses and clicks.
class UiButton : public UiImage {
public:
    using Listener = std::function<void()>;

    UiButton() : UiImage(Kind::Button) {}

    const std::string& title() const { return title_; }
    void setTitle(std::string title) { title_ = std::move(title); }
    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled);
    bool pressed() const { return pressed_; }

    // Listeners run in the order added; one that throws is logged with
    // Log::exception and the rest still run. Returns an id for removal.
    std::size_t addClickListener(Listener listener);
    void removeClickListener(std::size_t id);
    void clearClickListeners() { listeners_.clear(); }

    // Runs the click listeners if the button is enabled.
    void click() override;
    std::string clickRefusal() const override;

    void pointerDown(glm::vec2 local) override;
    void pointerMove(glm::vec2 local, bool inside) override;
    void pointerUp(glm::vec2 local, bool inside) override;
    void pointerCancel() override;

    float titleSize = 28.0f;
    glm::vec4 titleColor{1.0f};
    std::optional<glm::vec4> pressedColor;
    std::shared_ptr<Font> font;

protected:
    void drawSelf(DrawList2D& list, float alpha) const override;

private:
    std::string title_;
    std::vector<std::pair<std::size_t, Listener>> listeners_;
    std::size_t nextListener_ = 1;
    bool enabled_ = true;
    bool pressed_ = false;
    bool down_ = false;
};

} // namespace engine
