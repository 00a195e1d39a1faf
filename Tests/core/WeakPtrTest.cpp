#include "core/object/WeakPtr.h"

#include "core/memory/ObjectPool.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>

namespace
{

struct Camera : WeakPointerID
{
    int id = 0;
};

// WeakPointerID is not the first base here, so the target's address differs from the slot's.
struct Padding
{
    virtual ~Padding() = default;
    double filler[3] = {};
};

struct Light : Padding, WeakPointerID
{
    int id = 7;
};

uint64_t SlotBytesInUse()
{
    return ObjectPool::GetNamedPool(NamedPool::WeakPointerSlot)->GetUsedBytes();
}

int32_t WeakCount(const WeakPointerID& object)
{
    return object.mpWeakPointerSlot ? object.mpWeakPointerSlot->mWeakCount : -1;
}

TEST(WeakPtrTest, EmptyWeakPointers)
{
    WeakPtr<Camera> a;
    WeakPtr<Camera> b(nullptr);
    WeakPtr<Camera> c(static_cast<Camera*>(nullptr));
    EXPECT_EQ(a.Get(), nullptr);
    EXPECT_FALSE(b);
    EXPECT_EQ(c.GetSlot(), nullptr);
    a.Reset();
    b = a;
    EXPECT_EQ(b.Get(), nullptr);
}

TEST(WeakPtrTest, WeakPointersShareOneSlotPerObject)
{
    Camera camera;
    EXPECT_EQ(camera.mpWeakPointerSlot, nullptr);
    WeakPtr<Camera> first(&camera);
    ASSERT_NE(camera.mpWeakPointerSlot, nullptr);
    EXPECT_EQ(camera.mpWeakPointerSlot->mpObj, &camera);
    EXPECT_EQ(WeakCount(camera), 1);

    WeakPtr<Camera> copy(first);
    WeakPtr<Camera> assigned;
    assigned = first;
    WeakPtr<Camera> direct(&camera);
    EXPECT_EQ(WeakCount(camera), 4);
    EXPECT_EQ(copy.GetSlot(), first.GetSlot());
    EXPECT_EQ(direct.GetSlot(), first.GetSlot());
    EXPECT_EQ(copy.Get(), &camera);
    EXPECT_EQ(copy->id, 0);
    EXPECT_TRUE(copy == first);

    WeakPtr<Camera> moved(std::move(copy));
    EXPECT_EQ(copy.GetSlot(), nullptr);
    EXPECT_EQ(WeakCount(camera), 4);
    moved = std::move(direct);
    EXPECT_EQ(WeakCount(camera), 3);

    const WeakPtr<Camera>& same = assigned;
    assigned = same; // self-assignment keeps the count
    EXPECT_EQ(WeakCount(camera), 3);
    assigned = &camera;
    EXPECT_EQ(WeakCount(camera), 3);
    assigned = nullptr;
    EXPECT_EQ(WeakCount(camera), 2);
}

TEST(WeakPtrTest, TargetDeathClearsEveryWeakPointer)
{
    const uint64_t before = SlotBytesInUse();
    auto camera = std::make_unique<Camera>();
    WeakPtr<Camera> a(camera.get());
    WeakPtr<Camera> b(a);
    const WeakPointerSlot* slot = a.GetSlot();
    EXPECT_EQ(SlotBytesInUse(), before + sizeof(WeakPointerSlot));

    camera.reset();
    EXPECT_EQ(a.Get(), nullptr);
    EXPECT_EQ(b.Get(), nullptr);
    EXPECT_FALSE(a);
    // The slot outlives the object while weak pointers hold it.
    EXPECT_EQ(a.GetSlot(), slot);
    EXPECT_EQ(slot->mWeakCount, 2);
    EXPECT_EQ(SlotBytesInUse(), before + sizeof(WeakPointerSlot));

    a.Reset();
    EXPECT_EQ(SlotBytesInUse(), before + sizeof(WeakPointerSlot));
    b.Reset();
    EXPECT_EQ(SlotBytesInUse(), before);
}

TEST(WeakPtrTest, SlotWithoutWeakPointersGoesWithTheObject)
{
    const uint64_t before = SlotBytesInUse();
    {
        Camera camera;
        {
            WeakPtr<Camera> a(&camera);
        }
        // No weak pointer left, the object alive: the slot stays with the object, count 0.
        EXPECT_EQ(WeakCount(camera), 0);
        const WeakPointerSlot* slot = camera.mpWeakPointerSlot;
        WeakPtr<Camera> again(&camera);
        EXPECT_EQ(again.GetSlot(), slot);
        EXPECT_EQ(WeakCount(camera), 1);
        again.Reset();
        EXPECT_EQ(SlotBytesInUse(), before + sizeof(WeakPointerSlot));
    }
    EXPECT_EQ(SlotBytesInUse(), before);
}

TEST(WeakPtrTest, ObjectWithoutWeakPointersTakesNoSlot)
{
    const uint64_t before = SlotBytesInUse();
    {
        Camera camera;
    }
    EXPECT_EQ(SlotBytesInUse(), before);
}

TEST(WeakPtrTest, CopiedObjectHasItsOwnIdentity)
{
    const uint64_t before = SlotBytesInUse();
    {
        auto original = std::make_unique<Camera>();
        WeakPtr<Camera> toOriginal(original.get());
        Camera copy(*original);
        EXPECT_EQ(copy.mpWeakPointerSlot, nullptr);

        Camera assigned;
        WeakPtr<Camera> toAssigned(&assigned);
        const WeakPointerSlot* assignedSlot = assigned.mpWeakPointerSlot;
        assigned = *original;
        EXPECT_EQ(assigned.mpWeakPointerSlot, assignedSlot);
        EXPECT_EQ(toAssigned.Get(), &assigned);

        original.reset();
        EXPECT_EQ(toOriginal.Get(), nullptr); // the copies do not keep the original's slot alive
        EXPECT_EQ(toAssigned.Get(), &assigned);
    }
    EXPECT_EQ(SlotBytesInUse(), before);
}

TEST(WeakPtrTest, TargetAddressOfANonFirstBase)
{
    auto light = std::make_unique<Light>();
    WeakPtr<Light> weak(light.get());
    EXPECT_EQ(weak.Get(), light.get());
    EXPECT_EQ(weak->id, 7);
    light.reset();
    EXPECT_EQ(weak.Get(), nullptr);
}

TEST(WeakPtrTest, ReassigningToAnotherObject)
{
    Camera first, second;
    second.id = 2;
    WeakPtr<Camera> weak(&first);
    weak = &second;
    EXPECT_EQ(WeakCount(first), 0);
    EXPECT_EQ(WeakCount(second), 1);
    EXPECT_EQ(weak->id, 2);
}

} // namespace
