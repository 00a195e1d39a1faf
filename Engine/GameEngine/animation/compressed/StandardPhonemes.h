#pragma once

// The mouth shapes that packed phoneme tracks index, in stored order: "AA", "EE", "I", "O", "U",
// "MM", "FV", "TH", "LL", "NN", "SH", "Default", "Neutral".

#include <cstdint>

#include "core/text/Symbol.h"

inline constexpr uint32_t kStandardPhonemeCount = 13;

// The phoneme of a stored index; indices past the table name the last entry ("Neutral").
const Symbol& StandardPhonemeName(uint32_t index);
