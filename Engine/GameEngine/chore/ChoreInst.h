#pragma once

// ChoreInst: a chore being played, kept as the object data of the chore's playback controller (type
// ChoreInst, empty name), where the controller's owners ask for it (HasChoreInst) and take it away
// (RemoveChoreInst). The controller sits below the chores, so these two are free functions here
// rather than members of the controller.
//
// Until chores are played, an instance holds only what its object functions touch: a lock on its
// chore, a reference on its controller and the agent-name remap. A copy takes a lock and a reference
// of its own and copies the remap. Main thread only.

#include "chore/Chore.h"
#include "containers/Map.h"
#include "core/object/Ptr.h"
#include "core/text/String.h"
#include "meta/MetaFwd.h"
#include "playback/PlaybackController.h"
#include "resources/HandleLock.h"

class ChoreInst
{
public:
    HandleLock<Chore> mhChore;
    Ptr<PlaybackController> mpController;
    // Agent names of the chore to the names of the agents that play them.
    Map<String, String> mAgentRemap;
};

constexpr const char* MetaTypeNameOf(MetaTypeTag<ChoreInst>)
{
    return "ChoreInst";
}
// Its object functions alone (chore/ChoreInstDescription.cpp), made on first use.
template <>
MetaClassDescription* GetMetaClassDescription<ChoreInst>();

// Whether the controller holds a running chore: object data of type ChoreInst under the empty name,
// with an object.
bool HasChoreInst(const PlaybackController& controller);
// Unlinks the first such record and deletes its instance through the ChoreInst description; false
// when the controller holds none.
bool RemoveChoreInst(PlaybackController& controller);
