#include "core/jobs/MTQACondition.h"

#include "os/Clock.h"

void PtrModifyRefCount(MTQACondition* condition, int delta)
{
    if (condition->mRefCount.fetch_add(delta, std::memory_order_acq_rel) + delta == 0)
        delete condition;
}

namespace
{
bool TestOf(MTQACondition* condition)
{
    return condition != nullptr && condition->Test();
}
} // namespace

bool ANDCondition::Test()
{
    return TestOf(mFirst) && TestOf(mSecond);
}

bool ORCondition::Test()
{
    return TestOf(mFirst) || TestOf(mSecond);
}

bool NOTCondition::Test()
{
    return !TestOf(mInner);
}

TimerCondition::TimerCondition(float seconds) : mSeconds(seconds), mStart(os::MonotonicTicks()) {}

bool TimerCondition::Test()
{
    const uint64_t elapsed = os::MonotonicTicks() - mStart;
    const double period = 1.0 / static_cast<double>(os::MonotonicFrequency());
    return static_cast<double>(mSeconds) <= static_cast<double>(elapsed) * period;
}

Ptr<MTQACondition> MakeANDCondition(MTQACondition* a, MTQACondition* b)
{
    return Ptr<MTQACondition>(new ANDCondition(a, b));
}

Ptr<MTQACondition> MakeORCondition(MTQACondition* a, MTQACondition* b)
{
    return Ptr<MTQACondition>(new ORCondition(a, b));
}

Ptr<MTQACondition> MakeNOTCondition(MTQACondition* a)
{
    return Ptr<MTQACondition>(new NOTCondition(a));
}

Ptr<MTQACondition> MakeTimerCondition(float seconds)
{
    return Ptr<MTQACondition>(new TimerCondition(seconds));
}

Ptr<MTQACondition> MakeAlwaysTrueCondition()
{
    return Ptr<MTQACondition>(new AlwaysTrueCondition());
}
