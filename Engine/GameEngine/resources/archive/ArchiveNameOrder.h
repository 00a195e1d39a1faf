#pragma once

// The order of a large batch of names as String's comparison gives it (bytes compared
// unsigned, a prefix before the longer text), computed without comparing the Strings pairwise.
//
// A listing of a million names sorted with String comparisons spends most of its time in cache
// misses: every comparison follows two pointers into the string heap. The names are views (the
// listing keeps them in one block) and become Strings once, in order. Here each name is reduced
// to its next 8 bytes (read once into a compact key array), the keys are sorted in place, and only
// the runs of names that share those 8 bytes and go on are sorted again, 8 bytes deeper.

#include <cstdint>
#include <string_view>
#include <vector>

// The indexes of texts in ascending order (equal texts keep no particular order among themselves).
std::vector<uint32_t> ArchiveNameOrder(const std::vector<std::string_view>& texts);
