#pragma once

// The text layer's rows of the start-up table, over the acting layer's: markup text, its styles,
// inline boxes and quad batches. The style and colour tables build themselves on first use, so the
// layer adds no rows of its own yet; its rank keeps its place between the particles and movement.

#include "dialog/DialogStartUp.h"

inline constexpr EngineStartUpRank kTextStartUpRank = 119;

inline constexpr std::array<EngineStartUpRow, 0> kTextOwnStartUpRows{};
inline constexpr auto kTextStartUpRows = JoinStartUpRows<kTextStartUpRank, kTextOwnStartUpRows, kDialogStartUpRows>();

inline bool StartUpToText()
{
    return StartEngineUpTo(kTextStartUpRows);
}
