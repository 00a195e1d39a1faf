// Duplicating an agent: a new transient agent of this scene with the source's class sets, placed
// where the source stands (or under a target node), optionally with the source's scene properties
// and with copies of the agents attached below it.

#include <vector>

#include "lua.hpp"
#include "properties/EnginePropertyKeys.h"
#include "scene/Scene.h"
#include "scene/agent/Agent.h"
#include "scene/agent/AgentPropertySets.h"
#include "scene/agent/LocationInfo.h"
#include "scene/agent/Node.h"
#include "script/host/ScriptManager.h"
#include "script/lua/LuaArguments.h"

namespace
{
// Parents of scene properties that are no class sets.
constexpr uint32_t kNotClassSetFlags = 0x10000 | 0x8000000;

// The class sets among the direct parents of scene properties, in search order (a parent that
// cannot be loaded is kept).
std::vector<Handle<PropertySet>> ClassSetsOf(PropertySet& sceneProps)
{
    std::vector<Handle<PropertySet>> sets;
    for (const PropertySet::ParentInfo& parent : sceneProps.GetParentList())
    {
        PropertySet* set = parent.mhParent.GetObject();
        if (set && set->mPropertyFlags.Test(kNotClassSetFlags))
            continue;
        sets.push_back(parent.mhParent);
    }
    return sets;
}

// The text the naming function answers for the source's name, or empty.
String NameFromFunction(lua_State* L, int functionIndex, const String& sourceName)
{
    const int top = lua_gettop(L);
    lua_pushvalue(L, functionIndex);
    lua_pushstring(L, sourceName.c_str());
    String name;
    if (ScriptManager::ProtectedCall(L, 1, 1))
        LuaReadText(L, -1, name);
    lua_settop(L, top);
    return name;
}

// "<prefix>_<source>", or the first of it followed by 1, 2, 3... that no agent has.
String FreeDuplicateName(const String& prefix, const String& sourceName)
{
    const String base = prefix + "_" + sourceName;
    String name = base;
    for (int32_t suffix = 1; Agent::FindAgent(Symbol(name)); ++suffix)
        name = String::Format("%s%d", base.c_str(), suffix);
    return name;
}
} // namespace

Agent* Scene::DuplicateAgent(Agent* pSource, const String& name, const DuplicateOptions& options)
{
    Scene* sourceScene = pSource ? pSource->GetScene() : nullptr;
    AgentInfo* sourceInfo = sourceScene ? sourceScene->FindAgentInfo(pSource->GetNameSymbol()) : nullptr;
    if (!sourceInfo)
        return nullptr;
    String chosen = name;
    if (chosen.empty())
    {
        chosen = options.mpNamingState
                     ? NameFromFunction(options.mpNamingState, options.mNamingFunctionIndex, pSource->GetName())
                     : FreeDuplicateName(options.mPrefix, pSource->GetName());
    }
    if (chosen.empty() || Agent::FindAgent(Symbol(chosen)))
        return nullptr;

    std::vector<Handle<PropertySet>> classSets = ClassSetsOf(sourceInfo->mAgentSceneProps);
    PropertySet* referenceSet = nullptr;
    if (options.mbFollowReferences && pSource->mbReferenced)
    {
        for (const Handle<PropertySet>& set : classSets)
        {
            PropertySet* candidate = set.GetObject();
            if (candidate && candidate->mPropertyFlags.Test(kAgentScenePropsFlag))
            {
                referenceSet = candidate;
                break;
            }
        }
        if (referenceSet)
            classSets = ClassSetsOf(*referenceSet);
    }
    if (classSets.empty())
        return nullptr;

    Node* sourceNode = pSource->GetNode();
    const Transform placement = options.mpTargetNode ? sourceNode->mLocalXform : pSource->GetWorldTransform();
    AgentInfo* info = CreateAgentInternal(chosen, classSets.front(), placement.mTrans, placement.mRot, true, false);
    if (!info)
        return nullptr;
    PropertySet& props = info->mAgentSceneProps;
    if (options.mbKeepAllClassSets)
    {
        for (size_t i = 1; i < classSets.size(); ++i)
            props.AddParent(classSets[i], false, false, false, false);
    }
    if (options.mbCopySceneProps)
    {
        if (referenceSet)
            props.ImportKeyValues(*referenceSet, false, false, Handle<PropertySet>(), true);
        props.ImportKeyValues(sourceInfo->mAgentSceneProps, false, false, Handle<PropertySet>(), true);
        props.SetKeyValue(PropertyKeys::SceneTransient, true);
    }
    LocationInfo location;
    if (const LocationInfo* current = props.GetKeyValue<LocationInfo>(PropertyKeys::SceneLocationInfo))
        location = *current;
    location.mAttachmentAgent = String();
    location.mAttachmentNode = Symbol();
    if (Node* target = options.mpTargetNode)
    {
        location.mAttachmentAgent = target->GetAgent() ? target->GetAgent()->GetName() : String();
        location.mAttachmentNode = target->mName;
    }
    props.SetKeyValue(PropertyKeys::SceneLocationInfo, location);

    CreateAgentFromInfo(info, true);
    UpdateAgents();
    Agent* duplicate = info->mpAgent.Get();
    if (!duplicate || !options.mbCopyAttachments)
        return duplicate;

    std::vector<Agent*> attached;
    for (Node* child = sourceNode->mpFirstChild; child; child = child->mpNextSibling)
    {
        Agent* owner = child->GetAgent();
        if (owner && owner != pSource)
            attached.push_back(owner);
    }
    DuplicateOptions childOptions = options;
    childOptions.mpTargetNode = duplicate->GetNode();
    for (Agent* child : attached)
        DuplicateAgent(child, String(), childOptions);
    return duplicate;
}
