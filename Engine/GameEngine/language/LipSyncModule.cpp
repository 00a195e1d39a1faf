// The lip-sync module's set-up step and the description of its first-generation component, which
// the agent's node holds among its records.

#include <cstddef>

#include "language/LipSync.h"
#include "language/LipSync2.h"
#include "language/LipSyncModule.h"
#include "meta/MetaDescriptionTables.h"
#include "properties/ModulePropertyFiles.h"
#include "scene/agent/AgentModules.h"

namespace
{
// The module sets up both generations, the first and then the second; each component is made once.
void SetupLipSyncModule(Agent* pAgent)
{
    Node* node = pAgent != nullptr ? pAgent->GetNode() : nullptr;
    if (node == nullptr)
        return;
    const Handle<PropertySet> moduleProps = GetModulePropertyHandle(ModuleId::LipSync);
    if (node->GetObjData<LipSync>(Symbol()) == nullptr)
        LipSync::SetupAgent(pAgent, moduleProps);
    if (node->GetObjData<LipSync2>(Symbol()) == nullptr)
        LipSync2::SetupAgent(pAgent, moduleProps);
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void DescribeLipSync(MetaClassDescription* d)
{
    static MetaMemberDescription sMembers[3];
    BeginDescription<LipSync>(d, "LipSync");
    AddMemberRows(d, sMembers,
                  {
                      {"mAgent", offsetof(LipSync, mAgent), &GetMetaClassDescription<Ptr<PtrBase>>},
                      {"mCurrentTable", offsetof(LipSync, mCurrentTable), &GetMetaClassDescription<Ptr<PtrBase>>},
                      {"mCurrentKey", offsetof(LipSync, mCurrentKey), &GetMetaClassDescription<PhonemeKey>},
                  });
}
#pragma GCC diagnostic pop
} // namespace

META_DESCRIPTION_GETTER(LipSync, &DescribeLipSync)

void StartLipSyncModule()
{
    SetAgentModuleSetup(ModuleId::LipSync, &SetupLipSyncModule);
}

void StopLipSyncModule()
{
    SetAgentModuleSetup(ModuleId::LipSync, nullptr);
}
