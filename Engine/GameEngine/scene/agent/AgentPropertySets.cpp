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

// The checksum of "\"<agent>:<scene>", the start both set names of an agent share, so that it is
// summed once for the two. As for the Symbol of a String, the text ends at its first zero byte:
// `*pEnded` tells that it ended inside a name, and then nothing may follow it.
uint64_t QuotedPairPrefixCrc(const String& agentName, const String& sceneName, bool* pEnded)
{
    const size_t agentLength = CTextLength(agentName);
    const bool agentEnds = agentLength != agentName.length();
    const size_t sceneLength = CTextLength(sceneName);
    *pEnded = agentEnds || sceneLength != sceneName.length();
    // A prefix that fits a stack buffer is checksummed in one pass; a longer one piece by piece
    // (the checksum continues, so both give the same sum).
    char text[192];
    if (1 + agentLength + 1 + sceneLength <= sizeof(text))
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
        }
        return CRC64LowerCase(0, text, length);
    }
    uint64_t crc = CRC64LowerCase(0, "\"", 1);
    crc = CRC64LowerCase(crc, agentName.c_str(), agentLength);
    if (agentEnds)
        return crc;
    crc = CRC64LowerCase(crc, ":", 1);
    return CRC64LowerCase(crc, sceneName.c_str(), sceneLength);
}

constexpr char kRuntimeSetSuffix[] = "\" Runtime Properties";
constexpr char kAgentSetSuffix[] = "\" Agent Properties";

Symbol QuotedPairName(uint64_t prefixCrc, bool prefixEnded, const char* suffix, size_t suffixLength)
{
    return Symbol(prefixEnded ? prefixCrc : CRC64LowerCase(prefixCrc, suffix, suffixLength));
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
    bool ended = false;
    const uint64_t prefix = QuotedPairPrefixCrc(agentName, sceneName, &ended);
    return QuotedPairName(prefix, ended, kRuntimeSetSuffix, sizeof(kRuntimeSetSuffix) - 1);
}

Symbol AgentPropertySetName(const String& agentName, const String& sceneName)
{
    bool ended = false;
    const uint64_t prefix = QuotedPairPrefixCrc(agentName, sceneName, &ended);
    return QuotedPairName(prefix, ended, kAgentSetSuffix, sizeof(kAgentSetSuffix) - 1);
}

AgentSetNames AgentSetNamesOf(const String& agentName, const String& sceneName)
{
    bool ended = false;
    const uint64_t prefix = QuotedPairPrefixCrc(agentName, sceneName, &ended);
    return {QuotedPairName(prefix, ended, kAgentSetSuffix, sizeof(kAgentSetSuffix) - 1),
            QuotedPairName(prefix, ended, kRuntimeSetSuffix, sizeof(kRuntimeSetSuffix) - 1)};
}

Handle<PropertySet> CreateAgentPropertySet(const String& agentName, const String& sceneName)
{
    return CreateAgentPropertySet(AgentPropertySetName(agentName, sceneName));
}

Handle<PropertySet> CreateAgentPropertySet(const Symbol& setName)
{
    Handle<PropertySet> handle = GetOrCreateCachedSet(setName, kAgentSetCreateFlag);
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
