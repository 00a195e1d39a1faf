#pragma once

#include <cstdint>

// Process-wide map from an int32 clock id to a float clock value (seconds) owned by someone else:
// the object cache registers its cache clock, scenes their scene clocks. A load deadline names the
// clock it is measured on by id. Ids come from one atomic counter (first id 1).
class ClockRegistry
{
public:
    static int32_t NewClockId();
    // Find-or-insert: the id then reads *pValue.
    static void Add(int32_t id, const float* pValue);
    static void Remove(int32_t id);
    // The clock's current value; false when no clock has that id.
    static bool Read(int32_t id, float* pValue);
};
