#pragma once

// The memory figures the object cache and the memory reclaim measure (bytes). Main allocated
// counts graphics memory in use while no graphics budget exists; graphics in use reads 0 then.
// Free figures are 0 rather than negative.

#include <cstdint>

uint64_t GetHeapBudgetBytes(int32_t category);
uint64_t GetHeapAllocatedBytes(int32_t category);
uint64_t GetHeapFreeBytes(int32_t category);
uint64_t GetVramBudgetBytes();
uint64_t GetVramAllocatedBytes();
uint64_t GetVramFreeBytes();

// A fraction of a byte count as the cache computes it: a single-precision product converted to
// unsigned 64 bits.
uint64_t FractionOfBytes(uint64_t bytes, float fraction);
