#include <gtest/gtest.h>

#include "ObjCacheTestSupport.h"
#include "core/thread/ClockRegistry.h"
#include "core/thread/FrameTimer.h"
#include "resources/EvictionOrder.h"

#include <string>
#include <vector>

namespace
{
using Info = HandleObjectInfo;

class EvictionOrderTest : public ObjCacheTest
{
protected:
    void SetUp() override
    {
        ObjCacheTest::SetUp();
        mSavedBatch = Info::smCurrentPreloadBatch.load();
        Info::smCurrentPreloadBatch = 10;
        mClockId = ClockRegistry::NewClockId();
        ClockRegistry::Add(mClockId, &mClock);
    }
    void TearDown() override
    {
        ClockRegistry::Remove(mClockId);
        Info::smCurrentPreloadBatch = mSavedBatch;
        ObjCacheTest::TearDown();
    }

    struct Shape
    {
        int32_t age;
        int32_t batch;       // 2 is stale against the current batch 10
        float deadline;      // seconds from now on the test clock; 0 none
        float requestedLoad; // seconds from now in game time; 0 none
    };

    Info* Make(const Shape& shape)
    {
        HandleBase handle = AddLoaded(("r" + std::to_string(mMade++)).c_str(), ItemType(), shape.age);
        Info* record = handle.GetHandleObjectInfo();
        record->mPreloadBatch = shape.batch;
        if (shape.deadline != 0.0f)
        {
            record->mLoadDeadline = mClock + shape.deadline;
            record->mRequestIndex = mClockId;
        }
        if (shape.requestedLoad != 0.0f)
            record->mRequestedLoadTime = FrameTimer::GetGameClock() + shape.requestedLoad;
        return record;
    }

    float mClock = 100.0f;
    int32_t mClockId = 0;
    int32_t mSavedBatch = 0;
    int32_t mMade = 0;
};

TEST_F(EvictionOrderTest, RulesDecideWhichRecordGoesFirst)
{
    const struct
    {
        const char* why;
        Shape first;
        Shape second;
    } cases[] = {
        {"stale batch beats everything", {5, 2, 0, 0}, {500, 9, 1.0f, 0}},
        {"needed soon beats idle", {5, 9, 3.0f, 0}, {500, 9, 0, 0}},
        {"past deadlines count as soon", {5, 9, -2.0f, 0}, {5, 9, 1.0f, 0}},
        {"nearer deadline first", {5, 9, 1.0f, 0}, {5, 9, 2.0f, 0}},
        {"soon beats a far deadline", {5, 9, 3.9f, 0}, {5, 9, 10.0f, 0}},
        {"idle beats future", {200, 9, 0, 0}, {5, 9, 0, 5.0f}},
        {"younger idle first", {150, 9, 0, 0}, {300, 9, 0, 0}},
        {"later request first", {5, 9, 0, 9.0f}, {5, 9, 0, 2.0f}},
        {"future beats recently touched", {5, 9, 0, 2.0f}, {10, 9, 0, 0}},
        {"younger of recently touched first", {3, 9, 0, 0}, {20, 9, 0, 0}},
    };
    for (const auto& c : cases)
    {
        Info* a = Make(c.first);
        Info* b = Make(c.second);
        EXPECT_TRUE(EvictsBefore(a, b)) << c.why;
        EXPECT_FALSE(EvictsBefore(b, a)) << c.why;
    }
}

TEST_F(EvictionOrderTest, TheOrderIsAStrictWeakOrdering)
{
    // Shapes the rules leave undecided (idle beside recently touched, equal keys) included.
    const Shape shapes[] = {{5, 2, 0, 0},      {200, 2, 0, 0}, {5, 9, 1.0f, 0}, {5, 9, 1.0f, 0},
                            {300, 9, 6.0f, 0}, {200, 9, 0, 0}, {10, 9, 0, 0},   {10, 9, 0, 0},
                            {5, 9, 0, 3.0f},   {119, 9, 0, 0}, {120, 9, 0, 0},  {5, 9, 0, 0.2f}};
    std::vector<Info*> records;
    for (const Shape& shape : shapes)
        records.push_back(Make(shape));
    for (Info* a : records)
    {
        EXPECT_FALSE(EvictsBefore(a, a));
        for (Info* b : records)
        {
            if (EvictsBefore(a, b))
            {
                EXPECT_FALSE(EvictsBefore(b, a));
            }
            for (Info* c : records)
            {
                if (EvictsBefore(a, b) && EvictsBefore(b, c))
                {
                    EXPECT_TRUE(EvictsBefore(a, c));
                }
            }
        }
    }
}
} // namespace
