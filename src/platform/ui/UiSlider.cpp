/*
 * Holds a value within a range, lets a pointer drag it and tells listeners about it. Press, moves
 * and release all pass through dragTo, which turns a local x into a value and reports only real
 * changes; a release then tells the release listeners. dragging_ links these calls, so a move or
 * release without a press does nothing. setRange and setValue tell no listener, so a listener may
 * call them without being called again.
 */
#include "platform/ui/UiSlider.h"

#include "platform/core/Log.h"
#include "platform/render/DrawList2D.h"

#include <algorithm>
#include <cmath>
#include <exception>

namespace engine {

void UiSlider::setRange(float min, float max)
{
    if (!std::isfinite(min) || !std::isfinite(max))
        return;
    // Bounds given the wrong way round are swapped: (10, 0) becomes 0 to 10.
    min_ = std::min(min, max);
    max_ = std::max(min, max);
    value_ = std::clamp(value_, min_, max_);
}

void UiSlider::setValue(float value)
{
    if (std::isfinite(value))
        value_ = std::clamp(value, min_, max_);
}

std::size_t UiSlider::addChangeListener(Listener listener)
{
    // One counter serves both listener lists, but each remove function searches only its own.
    const std::size_t id = nextListener_++;
    listeners_.emplace_back(id, std::move(listener));
    return id;
}

void UiSlider::removeChangeListener(std::size_t id)
{
    std::erase_if(listeners_, [id](const auto& entry) { return entry.first == id; });
}

std::size_t UiSlider::addReleaseListener(Listener listener)
{
    const std::size_t id = nextListener_++;
    releaseListeners_.emplace_back(id, std::move(listener));
    return id;
}

void UiSlider::removeReleaseListener(std::size_t id)
{
    std::erase_if(releaseListeners_, [id](const auto& entry) { return entry.first == id; });
}

void UiSlider::tell(const Listeners& listeners, const char* what)
{
    // The copy lets a listener add or remove listeners during the loop; one removed meanwhile is
    // still called this time.
    const Listeners snapshot = listeners;
    for (const auto& [id, listener] : snapshot) {
        try {
            listener(*this);
        } catch (const std::exception& e) {
            Log::exception("UI slider '" + name() + "' " + what + " listener: " + e.what(), Log::currentStackTrace());
        } catch (...) {
            Log::exception("UI slider '" + name() + "' " + what + " listener threw", Log::currentStackTrace());
        }
    }
}

void UiSlider::dragTo(float localX)
{
    // With a width of 200 and a range of 0 to 10, x = 50 gives 2.5, and x = 260 is clamped to give
    // 10.
    const float fraction = width() > 0.0f ? std::clamp(localX / width(), 0.0f, 1.0f) : 0.0f;
    const float next = min_ + (max_ - min_) * fraction;
    if (next == value_)
        return;
    value_ = next;
    tell(listeners_, "change");
}

void UiSlider::pointerDown(glm::vec2 local)
{
    dragging_ = true;
    dragTo(local.x);
}

void UiSlider::pointerMove(glm::vec2 local, bool)
{
    if (dragging_)
        dragTo(local.x);
}

void UiSlider::pointerUp(glm::vec2 local, bool)
{
    if (!dragging_)
        return;
    // The final position is applied first, so release listeners see the value the drag ended on.
    dragTo(local.x);
    dragging_ = false;
    tell(releaseListeners_, "release");
}

// Keeps the value dragged to so far and tells no release listener.
void UiSlider::pointerCancel()
{
    dragging_ = false;
}

void UiSlider::drawSelf(DrawList2D& list, float alpha) const
{
    const Rect2D rect{0.0f, 0.0f, width(), height()};
    if (rect.empty())
        return;
    // An empty range would divide by zero, so it draws as unfilled.
    const float fraction = max_ > min_ ? (value_ - min_) / (max_ - min_) : 0.0f;
    const float radius = rect.height * 0.5f;
    list.fillRoundedRect(rect, radius, glm::vec4(glm::vec3(barColor), barColor.a * alpha));
    if (fraction > 0.0f)
        list.fillRoundedRect({rect.x, rect.y, rect.width * fraction, rect.height}, radius,
                             glm::vec4(glm::vec3(fillColor), fillColor.a * alpha));
    // The grip is centred on the end of the fill and overhangs the bar: a height of 20 gives a
    // grip of 32, which stands out by 6 above and below.
    const float grip = rect.height * 1.6f;
    list.fillRoundedRect(
        {rect.x + rect.width * fraction - grip * 0.5f, rect.y + rect.height * 0.5f - grip * 0.5f, grip, grip},
        grip * 0.5f, glm::vec4(glm::vec3(gripColor), gripColor.a * alpha));
}

} // namespace engine
