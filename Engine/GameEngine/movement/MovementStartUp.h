#pragma once

// The walking layer's rows of the start-up table, over the acting and dialog data rows: the descriptions of the
// locomotion records; the walk animator's look-at hooks, module set-up and chore slots; the mover's description and
// its place in the animation manager's routing; the walk animators' script slots of the engine category; the
// walk-box script functions; the path movers, the path-to module and the path-agent script functions; the physics
// moves' script functions (whose stop ends every move); the navigation camera (its descriptions; at its start the
// module's set-up step and the settle script functions); the footstep modules (their banks' descriptions; at
// their start the two modules' set-up steps).

#include "dialog/DialogStartUp.h"
#include "movement/FootstepsStartUp.h"
#include "movement/MovementRecordTypes.h"
#include "movement/MoverRouting.h"
#include "movement/NavCamStartUp.h"
#include "movement/PathAgentScriptFunctions.h"
#include "movement/PhysicsScriptFunctions.h"
#include "movement/WalkAnimator.h"
#include "movement/WalkBoxScriptFunctions.h"

inline constexpr EngineStartUpRank kMovementStartUpRank = 120;

inline constexpr std::array kMovementOwnStartUpRows{
    EngineStartUpRow{"locomotion records", &RegisterMovementRecordTypes, nullptr, nullptr},
    EngineStartUpRow{"walk animator look-at poses", nullptr, &InstallWalkAnimatorLookAtHooks,
                     &RemoveWalkAnimatorLookAtHooks},
    EngineStartUpRow{"walk animator module", nullptr, &InstallWalkAnimatorModule, &RemoveWalkAnimatorModule},
    EngineStartUpRow{"walking-agent script slots", nullptr, &InstallWalkingAgentScriptSlots,
                     &RemoveWalkingAgentScriptSlots},
    EngineStartUpRow{"walk-box script functions", nullptr, &ContributeWalkBoxScriptFunctions,
                     &RemoveWalkBoxScriptFunctions},
    EngineStartUpRow{"path agents", &RegisterPathAgentTypes, &StartPathAgents, &StopPathAgents},
    EngineStartUpRow{"physics moves", nullptr, &ContributePhysicsScriptFunctions, &RemovePhysicsScriptFunctions},
    EngineStartUpRow{"movers", &RegisterMoverType, &InstallMoverRouting, &RemoveMoverRouting},
    EngineStartUpRow{"navigation cameras", &RegisterNavCamTypes, &StartNavCams, &StopNavCams},
    EngineStartUpRow{"footsteps", &RegisterFootstepTypes, &InstallFootstepModules, &RemoveFootstepModules},
};
inline constexpr auto kMovementStartUpRows =
    JoinStartUpRows<kMovementStartUpRank, kMovementOwnStartUpRows, kDialogStartUpRows>();

inline bool StartUpToMovement()
{
    return StartEngineUpTo(kMovementStartUpRows);
}
