#pragma once

#include <cstdint>

// What GetInfo reports about a stream. Callers clear mSize before asking: a stream that cannot
// tell its size leaves it as it was.
struct DataStreamInfo
{
    // GetInfo flag bit 0: the caller wants mSize (a stream may skip costly work without it).
    static constexpr uint32_t kWantSize = 1;
    // Medium kinds in use: streams held in memory, and streams made of several parts.
    static constexpr int32_t kKindMemory = 3;
    static constexpr int32_t kKindAppend = 4;

    uint64_t mSize = 0;
    uint64_t mBasePosition = 0; // position of the stream's first byte on its medium
    int32_t mKind = -1;
    int32_t mInnerKind = -1;
};
