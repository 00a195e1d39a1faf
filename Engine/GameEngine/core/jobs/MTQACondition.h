#pragma once

#include "core/object/Ptr.h"

#include <atomic>
#include <cstdint>

// A wait condition of a main-thread action; counted (the last release destroys it).
class MTQACondition
{
public:
    virtual ~MTQACondition() = default;
    virtual bool Test() = 0;

    std::atomic<int32_t> mRefCount{0};
};

void PtrModifyRefCount(MTQACondition* condition, int delta);

class AlwaysTrueCondition : public MTQACondition
{
public:
    bool Test() override { return true; }
};

// first.Test and then second.Test.
class ANDCondition : public MTQACondition
{
public:
    ANDCondition(MTQACondition* first, MTQACondition* second) : mFirst(first), mSecond(second) {}
    bool Test() override;

private:
    Ptr<MTQACondition> mFirst;
    Ptr<MTQACondition> mSecond;
};

// first.Test, else second.Test.
class ORCondition : public MTQACondition
{
public:
    ORCondition(MTQACondition* first, MTQACondition* second) : mFirst(first), mSecond(second) {}
    bool Test() override;

private:
    Ptr<MTQACondition> mFirst;
    Ptr<MTQACondition> mSecond;
};

class NOTCondition : public MTQACondition
{
public:
    explicit NOTCondition(MTQACondition* inner) : mInner(inner) {}
    bool Test() override;

private:
    Ptr<MTQACondition> mInner;
};

// True once seconds have passed since creation (on the monotonic high-resolution counter).
class TimerCondition : public MTQACondition
{
public:
    explicit TimerCondition(float seconds);
    bool Test() override;

private:
    float mSeconds;
    uint64_t mStart;
};

// A missing operand (null) tests false.
Ptr<MTQACondition> MakeANDCondition(MTQACondition* a, MTQACondition* b);
Ptr<MTQACondition> MakeORCondition(MTQACondition* a, MTQACondition* b);
Ptr<MTQACondition> MakeNOTCondition(MTQACondition* a);
Ptr<MTQACondition> MakeTimerCondition(float seconds);
Ptr<MTQACondition> MakeAlwaysTrueCondition();
