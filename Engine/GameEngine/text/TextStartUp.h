#pragma once

// The text layer's rows of the start-up table, over the acting layer's: markup text, its styles,
// inline boxes and quad batches, and the legacy text object's "Text" module. The style and colour
// tables build themselves on first use; the layer's rank keeps its place between the particles and
// movement.

#include "dialog/DialogStartUp.h"
#include "text/LegacyTextModule.h"

inline constexpr EngineStartUpRank kTextStartUpRank = 119;

inline constexpr std::array<EngineStartUpRow, 1> kTextOwnStartUpRows{
    EngineStartUpRow{"legacy text module", nullptr, &InstallLegacyTextModule, &RemoveLegacyTextModule},
};
inline constexpr auto kTextStartUpRows = JoinStartUpRows<kTextStartUpRank, kTextOwnStartUpRows, kDialogStartUpRows>();

inline bool StartUpToText()
{
    return StartEngineUpTo(kTextStartUpRows);
}
