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

void StepTouchView::stepRan()
{
    stepped_ = true;
    // The movement shown has been seen; a finger still showing a kept
    // phase keeps its movement for later.
    for (std::size_t i = 0; i < view_.size(); ++i) {
        if (!ownEntry_[i])
            continue;
        view_[i].deltaPosition = glm::vec2(0.0f);
        std::erase_if(unseen_, [&](const auto& e) { return e.first == view_[i].fingerId; });
    }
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

    // Movement waits for a step; a finger that is gone, or pressed anew,
    // starts from nothing.
    std::erase_if(unseen_, [&](const auto& entry) {
        return std::none_of(frameTouches.begin(), frameTouches.end(),
                            [&](const Touch& t) { return t.fingerId == entry.first && t.phase != TouchPhase::Began; });
    });
    for (const Touch& touch : frameTouches) {
        if (touch.phase == TouchPhase::Began)
            continue;
        auto it =
            std::find_if(unseen_.begin(), unseen_.end(), [&](const auto& e) { return e.first == touch.fingerId; });
        if (it == unseen_.end())
            unseen_.emplace_back(touch.fingerId, touch.deltaPosition);
        else
            it->second += touch.deltaPosition;
    }

    view_.clear();
    ownEntry_.clear();
    for (const Touch& touch : frameTouches) {
        auto it = std::find_if(kept_.begin(), kept_.end(), [&](const Kept& k) { return k.fingerId == touch.fingerId; });
        if (it == kept_.end()) {
            Touch own = touch;
            auto moved =
                std::find_if(unseen_.begin(), unseen_.end(), [&](const auto& e) { return e.first == touch.fingerId; });
            own.deltaPosition = moved == unseen_.end() ? glm::vec2(0.0f) : moved->second;
            if (own.phase == TouchPhase::Stationary && own.deltaPosition != glm::vec2(0.0f))
                own.phase = TouchPhase::Moved;
            view_.push_back(own);
            ownEntry_.push_back(true);
        } else {
            view_.push_back(it->phases.front());
            ownEntry_.push_back(false);
            it->shown = true;
        }
    }
    for (Kept& k : kept_) {
        if (!k.shown) {
            view_.push_back(k.phases.front());
            ownEntry_.push_back(false);
            k.shown = true;
        }
    }
}

} // namespace engine
