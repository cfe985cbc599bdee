#pragma once
#include "platform/ui/UiElement.h"

#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

namespace engine {

// A horizontal slider from `min` to `max`: a bar, the part up to the value
// filled, and a round grip at the value. Pressing the bar moves the grip
// there; dragging moves it along (also outside the bar, clamped to its
// ends). Change listeners run when a touch changes the value, not when code
// sets it, so a screen may set its sliders without hearing itself. Release
// listeners run once when the touch that pressed the slider lifts (not when
// it is cancelled), after the last change.
class UiSlider : public UiElement {
public:
    using Listener = std::function<void(UiSlider&)>;

    UiSlider() : UiElement(Kind::Slider) {}

    float min() const { return min_; }
    float max() const { return max_; }
    float value() const { return value_; }
    // A range with max below min is swapped; the value is clamped into it.
    void setRange(float min, float max);
    // Clamped to the range; tells no listener.
    void setValue(float value);
    bool dragging() const { return dragging_; }

    // A listener that throws is logged and the rest still run.
    std::size_t addChangeListener(Listener listener);
    void removeChangeListener(std::size_t id);
    std::size_t addReleaseListener(Listener listener);
    void removeReleaseListener(std::size_t id);

    void pointerDown(glm::vec2 local) override;
    void pointerMove(glm::vec2 local, bool inside) override;
    void pointerUp(glm::vec2 local, bool inside) override;
    void pointerCancel() override;

    glm::vec4 barColor{0.25f, 0.25f, 0.3f, 1.0f};
    glm::vec4 fillColor{1.0f, 0.8f, 0.2f, 1.0f};
    glm::vec4 gripColor{1.0f};

protected:
    void drawSelf(DrawList2D& list, float alpha) const override;
    glm::vec3 tint() const override { return glm::vec3(fillColor); }
    void setTint(const glm::vec3& rgb) override { fillColor = glm::vec4(rgb, fillColor.a); }

private:
    void dragTo(float localX);
    using Listeners = std::vector<std::pair<std::size_t, Listener>>;
    void tell(const Listeners& listeners, const char* what);

    float min_ = 0.0f;
    float max_ = 100.0f;
    float value_ = 0.0f;
    bool dragging_ = false;
    Listeners listeners_;
    Listeners releaseListeners_;
    std::size_t nextListener_ = 1;
};

} // namespace engine
