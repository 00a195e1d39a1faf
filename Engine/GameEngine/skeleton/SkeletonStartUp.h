#pragma once

// The skeletons' rows of the start-up table, over the acting rows (one library): the skeleton
// resource, its records, containers and handle, the skeleton instance; at the start, the skeleton
// agent module and the scene functions' joint lookups.

#include "chore/ChoreStartUp.h"
#include "skeleton/Skeleton.h"
#include "skeleton/SkeletonAgentModule.h"

inline constexpr EngineStartUpRank kSkeletonStartUpRank = 112;

inline constexpr std::array kSkeletonOwnStartUpRows{
    EngineStartUpRow{"skeletons", &RegisterSkeletonTypes, &StartSkeletons, &StopSkeletons},
};
inline constexpr auto kSkeletonStartUpRows =
    JoinStartUpRows<kSkeletonStartUpRank, kSkeletonOwnStartUpRows, kChoreStartUpRows>();

inline bool StartUpToSkeleton()
{
    return StartEngineUpTo(kSkeletonStartUpRows);
}
