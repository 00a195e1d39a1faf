#include "scene/agent/AgentPropertySets.h"

#include <cstring>

#include "address/ResourceAddress.h"
#include "containers/Set.h"
#include "core/hashing/CRC.h"
#include "properties/EnginePropertyKeys.h"
#include "resources/HandleObjectInfo.h"
#include "resources/HandleTypeSupport.h"
#include "resources/ObjCacheMgr.h"
#include "scene/RuntimePropertySets.h"
#include "scene/agent/Agent.h"

namespace
{
// Flags of the agent property set: never a class set, never from a file, not saved, and the
// bit the agent sets are known by.
constexpr uint32_t kAgentSetCreateFlag = 0x80;
constexpr uint32_t kAgentSetFlags = 0x28280;

// The length of a String's C text: up to its first zero byte.
size_t CTextLength(const String& text)
{
    const void* zero = std::memchr(text.c_str(), 0, text.length());
    return zero ? static_cast<size_t>(static_cast<const char*>(zero) - text.c_str()) : text.length();
}

// The Symbol of "\"<agent>:<scene>\"<suffix>": every agent names two such sets as it opens, and the
// text itself is never needed. As for the Symbol of a String, the text ends at its first zero
// byte, so a name holding one ends it there. A name that fits a stack buffer is checksummed in one
// pass; a longer one piece by piece (the checksum continues, so both give the same Symbol).
Symbol QuotedPairName(const String& agentName, const String& sceneName, const char* suffix)
{
    const size_t agentLength = CTextLength(agentName);
    const bool agentEnds = agentLength != agentName.length();
    const size_t sceneLength = CTextLength(sceneName);
    const bool sceneEnds = sceneLength != sceneName.length();
    const size_t suffixLength = std::strlen(suffix);
    char text[192];
    if (1 + agentLength + 1 + sceneLength + suffixLength <= sizeof(text))
    {
        size_t length = 0;
        const auto append = [&text, &length](const char* piece, size_t count) {
            std::memcpy(text + length, piece, count);
            length += count;
        };
        append("\"", 1);
        append(agentName.c_str(), agentLength);
        if (!agentEnds)
        {
            append(":", 1);
            append(sceneName.c_str(), sceneLength);
            if (!sceneEnds)
                append(suffix, suffixLength);
        }
        return Symbol(CRC64LowerCase(0, text, length));
    }
    Symbol name("\"");
    name.Concat(agentName.c_str());
    if (agentEnds)
        return name;
    name.Concat(":").Concat(sceneName.c_str());
    if (sceneEnds)
        return name;
    return name.Concat(suffix);
}

bool FindBoolAt(PropertySet* pSet, const Symbol& key, bool* pValue, int32_t depth)
{
    if (!pSet || depth > PropertySet::kMaxParentDepth)
        return false;
    if (PropertySet::KeyInfo* info = pSet->FindLocalKeyInfo(key))
    {
        if (info->mValue.GetType() != GetMetaClassDescription<bool>())
            return false;
        *pValue = *static_cast<const bool*>(info->mValue.GetValuePtr());
        return true;
    }
    for (const PropertySet::ParentInfo& parent : pSet->GetParentList())
    {
        if (FindBoolAt(parent.mhParent.GetObject(), key, pValue, depth + 1))
            return true;
    }
    return false;
}
} // namespace

Symbol RuntimePropertySetName(const String& agentName, const String& sceneName)
{
    return QuotedPairName(agentName, sceneName, "\" Runtime Properties");
}

Symbol AgentPropertySetName(const String& agentName, const String& sceneName)
{
    return QuotedPairName(agentName, sceneName, "\" Agent Properties");
}

Handle<PropertySet> CreateAgentPropertySet(const String& agentName, const String& sceneName)
{
    Handle<PropertySet> handle = GetOrCreateCachedSet(AgentPropertySetName(agentName, sceneName), kAgentSetCreateFlag);
    PropertySet* set = handle.GetObject();
    if (!set)
        return handle;
    set->mPropertyFlags.Set(kAgentSetFlags);
    set->Clear(0);
    return handle;
}

void SetAgentClassParents(PropertySet& sceneProps, const Handle<PropertySet>& hClassProps)
{
    sceneProps.ClearParents(0);
    PropertySet* classSet = hClassProps.GetObject();
    if (!classSet)
        return;
    if (!classSet->mPropertyFlags.Test(kClassSetForwardsParents))
    {
        sceneProps.AddParent(hClassProps, false, false, false, false);
        return;
    }
    Set<Handle<PropertySet>, std::less<Handle<PropertySet>>> parents;
    classSet->GetParents(parents, false);
    for (const Handle<PropertySet>& parent : parents)
        sceneProps.AddParent(parent, false, false, false, false);
}

bool FindBoolKeyDepthFirst(PropertySet* pSet, const Symbol& key, bool* pValue)
{
    return FindBoolAt(pSet, key, pValue, 0);
}

void ReleaseAgentRuntimeProps(Scene::AgentInfo& info, bool bSceneExcludedFromSaves)
{
    PropertySet* runtime = info.mhRuntimeProps.GetObject();
    if (!runtime)
        return;
    const bool* transientValue = info.mAgentSceneProps.GetKeyValue<bool>(PropertyKeys::SceneTransient);
    const bool transient = transientValue && *transientValue;
    if (transient)
        runtime->ClearKeys(false);
    HandleObjectInfo* record = info.mhRuntimeProps.GetHandleObjectInfo();
    if (record && record->GetLockCount() > 0)
    {
        runtime->ClearParents(0);
        return;
    }
    if (!transient && !bSceneExcludedFromSaves)
    {
        runtime->RemoveKeysSameAsParents();
        bool visible = false;
        bool startVisible = false;
        const bool onlyVisibility = runtime->GetNumKeys(false) == 1 &&
                                    FindBoolKeyDepthFirst(runtime, PropertyKeys::RuntimeVisible, &visible) &&
                                    FindBoolKeyDepthFirst(runtime, PropertyKeys::SceneStartVisibility, &startVisible) &&
                                    visible == startVisible;
        if (!onlyVisibility)
        {
            runtime->ClearParents(0);
            return;
        }
    }
    runtime->ClearParents(0);
    runtime->Clear(0);
    ReleaseCachePropertySet(info.mhRuntimeProps);
    info.mhRuntimeProps.Clear();
}
