#pragma once

// How the engine's growable arrays (DArray, DCArray) size their blocks.

#include <cstdint>

// The growth rule of one kind of append: a full array grows by its own capacity (so it doubles),
// by at least minimumStep slots; an array with no slots yet grows by firstBlock.
struct ArrayGrowth
{
    int32_t firstBlock;
    int32_t minimumStep;
};

// Slots an append adds to a full array of capacity slots under rule.
constexpr int32_t ArrayGrowthStep(int32_t capacity, ArrayGrowth rule)
{
    if (capacity <= 0)
        return rule.firstBlock;
    return capacity > rule.minimumStep ? capacity : rule.minimumStep;
}

// The capacity after adding delta slots to capacity (a negative delta shrinks it, never below 0);
// -1 when it would exceed INT32_MAX.
constexpr int64_t ArrayCapacityAfter(int32_t capacity, int32_t delta)
{
    const int64_t result = static_cast<int64_t>(capacity) + delta;
    if (result > INT32_MAX)
        return -1;
    return result < 0 ? 0 : result;
}
