// Arrays of elements that own what they hold exclusively: they move instead of copying, keep every
// owned object once through growth, removal and moves, and refuse the generic operations that would
// copy a value.

#include <gtest/gtest.h>

#include <type_traits>
#include <utility>

#include "containers/DCArray.h"
#include "meta/ContainerDescriber.h"

namespace
{
// Owns one counted object; a copy would be a second owner.
struct Owner
{
    static inline int sFreed = 0;

    Owner() = default;
    explicit Owner(int value) : mpValue(new int(value)) {}
    Owner(const Owner&) = delete;
    Owner& operator=(const Owner&) = delete;
    Owner(Owner&& other) noexcept : mpValue(std::exchange(other.mpValue, nullptr)) {}
    Owner& operator=(Owner&& other) noexcept
    {
        Free();
        mpValue = std::exchange(other.mpValue, nullptr);
        return *this;
    }
    ~Owner() { Free(); }

    void Free()
    {
        if (mpValue)
            ++sFreed;
        delete std::exchange(mpValue, nullptr);
    }

    int* mpValue = nullptr;
};
} // namespace

template <>
inline constexpr bool kDCArrayCopyable<Owner> = false;

namespace
{
static_assert(!std::is_copy_constructible_v<DCArray<Owner>>);
static_assert(!std::is_copy_assignable_v<DCArray<Owner>>);
static_assert(std::is_nothrow_move_constructible_v<DCArray<Owner>>);
static_assert(std::is_copy_constructible_v<DCArray<int>>);

DCArray<Owner> MakeOwners(int count)
{
    DCArray<Owner> a;
    for (int i = 0; i < count; ++i)
        *a.AddDefault() = Owner(i);
    return a;
}

TEST(DCArrayMoveOnly, GrowthAndRemovalKeepEveryOwnedObjectOnce)
{
    Owner::sFreed = 0;
    {
        DCArray<Owner> a = MakeOwners(17); // through capacities 4, 8, 16 and 32
        EXPECT_EQ(Owner::sFreed, 0);
        ASSERT_EQ(a.GetSize(), 17);
        for (int i = 0; i < 17; ++i)
            EXPECT_EQ(*a[i].mpValue, i);
        a.RemoveElement(0);
        EXPECT_EQ(Owner::sFreed, 1);
        EXPECT_EQ(*a[0].mpValue, 1);
        ASSERT_TRUE(a.Resize(20));
        EXPECT_EQ(a[19].mpValue, nullptr);
        EXPECT_EQ(Owner::sFreed, 1);
    }
    EXPECT_EQ(Owner::sFreed, 17);
}

TEST(DCArrayMoveOnly, MovingAnArrayTakesItsBlock)
{
    Owner::sFreed = 0;
    DCArray<Owner> a = MakeOwners(3);
    Owner* block = a.mpStorage;
    DCArray<Owner> b(std::move(a));
    EXPECT_EQ(b.mpStorage, block);
    EXPECT_EQ(b.GetSize(), 3);
    EXPECT_EQ(a.GetSize(), 0);
    EXPECT_EQ(a.mCapacity, 0);
    EXPECT_EQ(a.mpStorage, nullptr);

    DCArray<Owner> c = MakeOwners(2);
    c = std::move(b);
    EXPECT_EQ(Owner::sFreed, 2) << "the assigned array's own elements go";
    EXPECT_EQ(c.mpStorage, block);
    EXPECT_EQ(*c[2].mpValue, 2);
}

TEST(DCArrayMoveOnly, GenericOperationsRefuseValuesAndResetWithoutOne)
{
    Owner::sFreed = 0;
    DCArray<Owner> a = MakeOwners(2);
    Owner stranger(9);
    a.SetElement(0, nullptr, &stranger, nullptr);
    EXPECT_EQ(*a[0].mpValue, 0) << "a value would have to be copied";
    a.AddElement(1, nullptr, &stranger, nullptr);
    EXPECT_EQ(a.GetSize(), 2);
    EXPECT_EQ(Owner::sFreed, 0);

    a.SetElement(1, nullptr, nullptr, nullptr);
    EXPECT_EQ(a[1].mpValue, nullptr);
    EXPECT_EQ(Owner::sFreed, 1);
    a.AddElement(0, nullptr, nullptr, nullptr);
    ASSERT_EQ(a.GetSize(), 3);
    EXPECT_EQ(a[0].mpValue, nullptr);
    EXPECT_EQ(*a[1].mpValue, 0);
    EXPECT_EQ(*stranger.mpValue, 9);
}

TEST(DCArrayMoveOnly, TheDescriptionHasNoCopyConstruction)
{
    EXPECT_EQ(MetaDetail::ContainerObjectFunctions<DCArray<Owner>>::kTable.mpCopyConstruct, nullptr);
    EXPECT_NE(MetaDetail::ContainerObjectFunctions<DCArray<Owner>>::kTable.mpConstruct, nullptr);
    EXPECT_NE(MetaDetail::ContainerObjectFunctions<DCArray<int>>::kTable.mpCopyConstruct, nullptr);
}
} // namespace
