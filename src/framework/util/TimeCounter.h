#pragma once
#include "framework/Delegate.h"

#include <cstdint>
#include <memory>

namespace qvo {

// A count-down timer fed by hand: the owner calls updateTime with the
// elapsed seconds. It calls back when a cycle starts, when the duration has
// run out, and at the end of the cycle, and may start over (Loop).
class TimeCounter {
public:
    enum Time_State : std::int32_t {
        Time_State_none = -1,
        Time_State_start = 1,
        Time_State_run = 2,
        Time_State_end = 3,
        Time_State_pause = 4,
        Time_State_max = 5, // a count marker, never a state
    };

    using OnCounterStart = Delegate<>;
    using OnCounterFinish = Delegate<>;
    using OnCounterFinishWithParam = Delegate<const std::shared_ptr<void>&>;
    using OnCounterEnd = Delegate<TimeCounter&>;

    // With `isGameTime` the cycle lasts half of `delta`.
    explicit TimeCounter(float delta, bool isGameTime = false);

    void Start();
    void pause();
    void resume();
    void stop();
    // Adds to the counted time in any state, without callbacks.
    void addTime(float dt);
    float getPregress() const;
    Time_State getState() const;

    // Start state: start callback, then runs on in the same call. Run state:
    // counts; when the duration is reached the state becomes end and the
    // finish callbacks run (mFinishCallBack, then mFinishWitParam), then the
    // end callback. A looping counter then restarts at 0, unless a callback
    // changed the state. Other states: nothing.
    void updateTime(float dt);

    bool Loop() const { return mIsLoop; }
    void setLoop(bool loop) { mIsLoop = loop; }

    float mTime = 0.0f;
    float mDelta = 0.0f;
    std::shared_ptr<void> mParam;
    Time_State mState = Time_State_none;
    OnCounterStart mStartCallback;
    OnCounterFinish mFinishCallBack;
    OnCounterFinishWithParam mFinishWitParam;
    OnCounterEnd mEndCallBack;
    bool mIsLoop = false;
};

} // namespace qvo
