// Descriptions of the scene types:
//
//   type          members                                                    operations
//   Node          mName, mFlags, mLocalXform, mGlobalXform                   none; creates nothing
//   LocationInfo  mAttachmentAgent (member flag 0x1000), mAttachmentNode,     none
//                 mInitialLocalTransform
//   Agent         mName, mNameSymbol, mpNode, mpScene, mhAgentProps,         script lock and unlock,
//                 mAgentTransientProps, mhRuntimeProps, mbHidden,            name ("Agent: <name>");
//                 mbReferenced, mScriptLockCount                             creates nothing
//
// Nodes and agents come only from their own factories, so their descriptions neither create, copy
// nor destroy objects.

#include <cstddef>

#include "meta/MetaDescriptionTables.h"
#include "meta/MetaTypeRegistration.h"
#include "resources/HandleLockDescriber.h"
#include "scene/Agent.h"
#include "scene/LocationInfo.h"
#include "scene/Node.h"
#include "scene/SceneTypes.h"

namespace
{
constexpr MetaObjectFunctions kSceneNoObjectFunctions{};

void DescribeNode(MetaClassDescription* d)
{
    static MetaMemberDescription sMembers[4];
    BeginDescription(d, "Node", 0, static_cast<int32_t>(sizeof(Node)), &kSceneNoObjectFunctions);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    AddMemberRows(d, sMembers, {
        {"mName", offsetof(Node, mName), &GetMetaClassDescription<Symbol>},
        {"mFlags", offsetof(Node, mFlags), &GetMetaClassDescription<uint16_t>},
        {"mLocalXform", offsetof(Node, mLocalXform), &GetMetaClassDescription<Transform>},
        {"mGlobalXform", offsetof(Node, mGlobalXform), &GetMetaClassDescription<Transform>},
    });
#pragma GCC diagnostic pop
}

void DescribeLocationInfo(MetaClassDescription* d)
{
    static MetaMemberDescription sMembers[3];
    BeginDescription<LocationInfo>(d, "LocationInfo");
    AddMemberRows(d, sMembers, {
        {"mAttachmentAgent", offsetof(LocationInfo, mAttachmentAgent), &GetMetaClassDescription<String>, 0x1000},
        {"mAttachmentNode", offsetof(LocationInfo, mAttachmentNode), &GetMetaClassDescription<Symbol>},
        {"mInitialLocalTransform", offsetof(LocationInfo, mInitialLocalTransform),
         &GetMetaClassDescription<Transform>},
    });
}

int32_t AgentScriptLock(void* pObj, MetaClassDescription*, MetaMemberDescription*, void*)
{
    ++static_cast<Agent*>(pObj)->mScriptLockCount;
    return eMetaOp_Succeed;
}

int32_t AgentScriptUnlock(void* pObj, MetaClassDescription*, MetaMemberDescription*, void*)
{
    --static_cast<Agent*>(pObj)->mScriptLockCount;
    return eMetaOp_Succeed;
}

int32_t AgentGetName(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    if (!pUserData)
        return eMetaOp_Fail;
    *static_cast<String*>(pUserData) = String("Agent: ") + static_cast<Agent*>(pObj)->mName;
    return eMetaOp_Succeed;
}

void DescribeAgent(MetaClassDescription* d)
{
    static MetaMemberDescription sMembers[10];
    static MetaOperationDescription sOperations[3];
    BeginDescription(d, "Agent", 0, static_cast<int32_t>(sizeof(Agent)), &kSceneNoObjectFunctions);
    constexpr auto kPointer = &GetMetaClassDescription<Ptr<PtrBase>>;
    constexpr auto kLockedSet = &GetMetaClassDescription<HandleLock<PropertySet>>;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    AddMemberRows(d, sMembers, {
        {"mName", offsetof(Agent, mName), &GetMetaClassDescription<String>},
        {"mNameSymbol", offsetof(Agent, mNameSymbol), &GetMetaClassDescription<Symbol>},
        {"mpNode", offsetof(Agent, mpNode), kPointer},
        {"mpScene", offsetof(Agent, mpScene), kPointer},
        {"mhAgentProps", offsetof(Agent, mhAgentProps), kLockedSet},
        {"mAgentTransientProps", offsetof(Agent, mAgentTransientProps), &GetMetaClassDescription<PropertySet>},
        {"mhRuntimeProps", offsetof(Agent, mhRuntimeProps), kLockedSet},
        {"mbHidden", offsetof(Agent, mbHidden), &GetMetaClassDescription<bool>},
        {"mbReferenced", offsetof(Agent, mbReferenced), &GetMetaClassDescription<bool>},
        {"mScriptLockCount", offsetof(Agent, mScriptLockCount), &GetMetaClassDescription<int32_t>},
    });
#pragma GCC diagnostic pop
    AddOperationRows(d, sOperations, {
        {eMetaOpId_ScriptLock, &AgentScriptLock, nullptr},
        {eMetaOpId_ScriptUnlock, &AgentScriptUnlock, nullptr},
        {eMetaOpId_GetName, &AgentGetName, nullptr},
    });
}

// The scene layer's place in the engine's order of description getters.
const MetaRegistrationRow kSceneGetters[] = {
    {19, &DescribeMetaType<LocationInfo>},
};
} // namespace

META_DESCRIPTION_GETTER(Node, &DescribeNode)
META_DESCRIPTION_GETTER(LocationInfo, &DescribeLocationInfo)
META_DESCRIPTION_GETTER(Agent, &DescribeAgent)

void ContributeSceneMetaTypes()
{
    ContributeMetaRegistrationRows(MetaRegistrationStage::DescriptionGetters, kSceneGetters);
}

void RegisterSceneTypes()
{
    ContributeSceneMetaTypes();
    RegisterMetaTypes();
    GetMetaClassDescription<Node>();
    GetMetaClassDescription<Agent>();
}
