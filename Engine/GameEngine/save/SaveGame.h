#pragma once

// SaveGame (resource extension "save"): the record a save bundle keeps as "default.save". It names
// the Lua file a load restarts with, the placements of the agents that stand away from where their
// scenes put them, the runtime property sets stored beside it in the bundle and the dynamic patch
// sets that were enabled.

#include "containers/DCArray.h"
#include "containers/Set.h"
#include "core/math/Quaternion.h"
#include "core/math/Vector3.h"
#include "core/text/String.h"
#include "core/text/Symbol.h"
#include "meta/MetaFwd.h"

class SaveGame
{
public:
    // One agent's placement relative to its node's parent, or to the node it is attached to.
    struct AgentInfo
    {
        Symbol mAgentName;
        // Empty for an agent outside every scene.
        Symbol mSceneName;
        Vector3 mPosition;
        Quaternion mQuaternion;
        bool mbAttached = false;
        Symbol mAttachedToAgent;
        // Empty when the attachment is the other agent's root node.
        Symbol mAttachedToNode;
    };

    String mLuaDoFile;
    DCArray<AgentInfo> mAgentInfo;
    Set<Symbol> mRuntimePropNames;
    Set<Symbol> mEnabledDynamicSets;
};

constexpr const char* MetaTypeNameOf(MetaTypeTag<SaveGame>)
{
    return "SaveGame";
}
constexpr const char* MetaTypeNameOf(MetaTypeTag<SaveGame::AgentInfo>)
{
    return "SaveGame::AgentInfo";
}
template <>
MetaClassDescription* GetMetaClassDescription<SaveGame>();
template <>
MetaClassDescription* GetMetaClassDescription<SaveGame::AgentInfo>();
