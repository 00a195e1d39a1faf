// The descriptions of the footstep modules: both bank records (their stored members), the module
// objects that agents' nodes hold, and the start-up row that registers them and the modules' set-up
// steps.

#include <cstddef>

#include "meta/MetaDescriptionTables.h"
#include "meta/MetaTypeRegistration.h"
#include "movement/FootSteps.h"
#include "movement/FootstepContainers.h"
#include "movement/Footsteps2.h"
#include "movement/FootstepsStartUp.h"
#include "resources/HandleTypeSupport.h"
#include "scene/agent/AgentModules.h"

namespace
{
void DescribeFootStepsBank(MetaClassDescription* d)
{
    using Bank = FootSteps::FootstepBank;
    static MetaMemberDescription sMembers[2];
    BeginDescription<Bank>(d, "FootSteps::FootstepBank");
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    AddMemberRows(d, sMembers,
                  {
                      {"mSounds", offsetof(Bank, mSounds), &GetMetaClassDescription<FootSteps::SoundList>},
                      {"mMaterialFootsteps", offsetof(Bank, mMaterialFootsteps),
                       &GetMetaClassDescription<FootSteps::MaterialSounds>},
                  });
#pragma GCC diagnostic pop
}

void DescribeFootsteps2Bank(MetaClassDescription* d)
{
    using Bank = Footsteps2::FootstepBank;
    static MetaMemberDescription sMembers[2];
    BeginDescription<Bank>(d, "Footsteps2::FootstepBank");
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    AddMemberRows(
        d, sMembers,
        {
            {"mEventName", offsetof(Bank, mEventName), &GetMetaClassDescription<SoundEventName<0>>},
            {"mMaterialMap", offsetof(Bank, mMaterialMap), &GetMetaClassDescription<Footsteps2::MaterialEvents>},
        });
#pragma GCC diagnostic pop
}

void DescribeFootSteps(MetaClassDescription* d)
{
    static MetaMemberDescription sMembers[1];
    BeginDescription<FootSteps>(d, "FootSteps");
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    AddMemberRows(d, sMembers,
                  {
                      {"mpAgent", offsetof(FootSteps, mpAgent), &GetMetaClassDescription<Ptr<PtrBase>>},
                  });
#pragma GCC diagnostic pop
}

// A Footsteps2 is made only by the module's set-up: the type makes none and constructs or copies
// nothing in place (those slots stay empty, so no caller is handed storage that holds no object).
void* NewNoFootsteps2()
{
    return nullptr;
}
void DeleteFootsteps2(void* pObject)
{
    delete static_cast<Footsteps2*>(pObject);
}
void DestroyFootsteps2(void* pObject)
{
    if (pObject != nullptr)
        static_cast<Footsteps2*>(pObject)->~Footsteps2();
}
constexpr MetaObjectFunctions MakeFootsteps2Functions()
{
    MetaObjectFunctions functions;
    functions.mpNew = &NewNoFootsteps2;
    functions.mpDelete = &DeleteFootsteps2;
    functions.mpDestroy = &DestroyFootsteps2;
    return functions;
}
constexpr MetaObjectFunctions kFootsteps2Functions = MakeFootsteps2Functions();

void DescribeFootsteps2(MetaClassDescription* d)
{
    BeginDescription(d, "Footsteps2", 0, static_cast<int32_t>(sizeof(Footsteps2)), &kFootsteps2Functions);
}

constexpr int32_t kFootStepsBankPosition = 113;
constexpr int32_t kFootsteps2BankPosition = 114;
const MetaRegistrationRow kFootstepGetters[] = {
    MetaDescriptionGetterRow<FootSteps::FootstepBank>(kFootStepsBankPosition),
    MetaDescriptionGetterRow<Footsteps2::FootstepBank>(kFootsteps2BankPosition),
    MetaDescriptionGetterRow<FootSteps>(),
    MetaDescriptionGetterRow<Footsteps2>(),
};
} // namespace

META_DESCRIPTION_GETTER(FootSteps::FootstepBank, &DescribeFootStepsBank)
META_DESCRIPTION_GETTER(Footsteps2::FootstepBank, &DescribeFootsteps2Bank)
META_DESCRIPTION_GETTER(FootSteps, &DescribeFootSteps)
META_DESCRIPTION_GETTER(Footsteps2, &DescribeFootsteps2)

void RegisterFootstepTypes()
{
    ContributeMetaRegistrationRows(MetaRegistrationStage::DescriptionGetters, kFootstepGetters);
    RegisterFootstepContainers();
    RegisterMetaTypes();
}

bool InstallFootstepModules()
{
    SetAgentModuleSetup(ModuleId::Footsteps, &FootSteps::SetupModule);
    SetAgentModuleSetup(ModuleId::Footsteps2, &Footsteps2::SetupModule);
    return true;
}

void RemoveFootstepModules()
{
    SetAgentModuleSetup(ModuleId::Footsteps, nullptr);
    SetAgentModuleSetup(ModuleId::Footsteps2, nullptr);
}
