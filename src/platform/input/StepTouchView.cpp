#include "platform/input/StepTouchView.h"

#include <algorithm>

namespace engine {
namespace {

bool isEvent(TouchPhase phase)
{
    return phase == TouchPhase::Began || phase == TouchPhase::Ended || phase == TouchPhase::Cancelled;
}

} // namespace

StepTouchView::Kept& StepTouchView::kept(int fingerId)
{
    for (Kept& k : kept_) {
        if (k.fingerId == fingerId)
            return k;
    }
    kept_.push_back(Kept{fingerId, {}, false});
    return kept_.back();
}

void StepTouchView::update(const std::vector<Touch>& frameTouches)
{
    // Settle the last frame first: a kept phase that a step saw is done; a
    // phase of that frame is kept when no step saw the frame, or when it
    // was not shown because an older phase of its touch was.
    for (Kept& k : kept_) {
        if (k.shown && stepped_ && !k.phases.empty())
            k.phases.erase(k.phases.begin());
    }
    for (const Touch& touch : lastFrame_) {
        if (!isEvent(touch.phase))
            continue;
        auto it = std::find_if(kept_.begin(), kept_.end(), [&](const Kept& k) { return k.fingerId == touch.fingerId; });
        const bool hidden = it != kept_.end() && it->shown;
        if (stepped_ && !hidden)
            continue;
        Kept& k = kept(touch.fingerId);
        Touch phase = touch;
        phase.deltaPosition = glm::vec2(0.0f);
        k.phases.push_back(phase);
        if (k.phases.size() > maxKeptPhases)
            k.phases.erase(k.phases.begin(), k.phases.end() - static_cast<std::ptrdiff_t>(maxKeptPhases));
    }
    std::erase_if(kept_, [](const Kept& k) { return k.phases.empty(); });
    for (Kept& k : kept_)
        k.shown = false;
    stepped_ = false;
    lastFrame_ = frameTouches;

    view_.clear();
    for (const Touch& touch : frameTouches) {
        auto it = std::find_if(kept_.begin(), kept_.end(), [&](const Kept& k) { return k.fingerId == touch.fingerId; });
        if (it == kept_.end()) {
            view_.push_back(touch);
        } else {
            view_.push_back(it->phases.front());
            it->shown = true;
        }
    }
    for (Kept& k : kept_) {
        if (!k.shown) {
            view_.push_back(k.phases.front());
            k.shown = true;
        }
    }
}

} // namespace engine
