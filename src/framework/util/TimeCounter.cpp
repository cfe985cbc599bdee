/*
 * Counts elapsed time against a duration and calls the callbacks from inside updateTime, where the
 * state a finish or end callback leaves decides whether the cycle goes on.
 */
#include "framework/util/TimeCounter.h"

namespace qvo {

TimeCounter::TimeCounter(float delta, bool isGameTime) : mDelta(isGameTime ? delta * 0.5f : delta) {}

void TimeCounter::Start()
{
    mState = Time_State_start;
    mTime = 0.0f;
}

void TimeCounter::pause()
{
    mState = Time_State_pause;
}

// Leaves mTime as it is, so counting goes on from where it stood and the start callback is not
// called.
void TimeCounter::resume()
{
    mState = Time_State_run;
}

void TimeCounter::stop()
{
    mState = Time_State_none;
}

void TimeCounter::addTime(float dt)
{
    mTime += dt;
}

float TimeCounter::getPregress() const
{
    return mTime / mDelta;
}

TimeCounter::Time_State TimeCounter::getState() const
{
    return mState;
}

void TimeCounter::updateTime(float dt)
{
    // An ended, paused or stopped counter ignores the call.
    if (mState != Time_State_start && mState != Time_State_run)
        return;
    if (mState == Time_State_start) {
        if (mStartCallback)
            mStartCallback();
        mState = Time_State_run;
    }
    mTime += dt;
    if (mTime < mDelta)
        return;
    mState = Time_State_end;
    if (mFinishCallBack)
        mFinishCallBack();
    if (mFinishWitParam)
        mFinishWitParam(mParam);
    // A finish callback may have stopped or restarted the counter.
    if (mState != Time_State_end)
        return;
    if (mEndCallBack)
        mEndCallBack(*this);
    if (mState != Time_State_end)
        return;
    if (mIsLoop) {
        mState = Time_State_start;
        // Time beyond the duration is dropped: with mDelta 1 and mTime 1.2 the next cycle begins
        // at 0, not at 0.2.
        mTime = 0.0f;
    }
}

} // namespace qvo
