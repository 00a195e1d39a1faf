#pragma once

// The acting rows of the start-up table, over the animation rows (one library): the descriptions of
// the agent map records, then of the localised lines (which share the library).

#include "animation/AnimationStartUp.h"
#include "chore/ChoreRecordTypes.h"
#include "language/LanguageRes.h"
#include "language/LanguageResource.h"

inline constexpr EngineStartUpRank kChoreStartUpRank = 110;

inline constexpr std::array kChoreOwnStartUpRows{
    EngineStartUpRow{"agent map records", &RegisterChoreRecordTypes, nullptr, nullptr},
    EngineStartUpRow{"language lines", &RegisterLanguageResTypes, nullptr, nullptr},
    EngineStartUpRow{"older language lines", &RegisterLanguageResourceTypes, nullptr, nullptr},
};
inline constexpr auto kChoreStartUpRows =
    JoinStartUpRows<kChoreStartUpRank, kChoreOwnStartUpRows, kAnimationStartUpRows>();

inline bool StartUpToChore()
{
    return StartEngineUpTo(kChoreStartUpRows);
}
