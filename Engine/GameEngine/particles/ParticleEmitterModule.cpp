#include "particles/ParticleEmitterModule.h"

#include "meta/MetaDescriptionTables.h"
#include "meta/MetaTypeRegistration.h"
#include "particles/ParticleEmitter.h"
#include "particles/ParticleProperties.h"
#include "properties/ModulePropertyFiles.h"
#include "scene/agent/AgentModules.h"

namespace
{
// An emitter is made only by the module's set-up: the type makes none and constructs or copies
// nothing in place.
void* NewNoParticleEmitter()
{
    return nullptr;
}
void DeleteParticleEmitter(void* pObject)
{
    delete static_cast<ParticleEmitter*>(pObject);
}
void DestroyParticleEmitter(void* pObject)
{
    if (pObject != nullptr)
        static_cast<ParticleEmitter*>(pObject)->~ParticleEmitter();
}
constexpr MetaObjectFunctions MakeParticleEmitterFunctions()
{
    MetaObjectFunctions functions;
    functions.mpNew = &NewNoParticleEmitter;
    functions.mpDelete = &DeleteParticleEmitter;
    functions.mpDestroy = &DestroyParticleEmitter;
    return functions;
}
constexpr MetaObjectFunctions kParticleEmitterFunctions = MakeParticleEmitterFunctions();

void DescribeParticleEmitter(MetaClassDescription* d)
{
    BeginDescription(d, "ParticleEmitter", 0, static_cast<int32_t>(sizeof(ParticleEmitter)),
                     &kParticleEmitterFunctions);
}

const MetaRegistrationRow kParticleEmitterGetters[] = {
    MetaDescriptionGetterRow<ParticleEmitter>(),
};
} // namespace

META_DESCRIPTION_GETTER(ParticleEmitter, &DescribeParticleEmitter)

void RegisterParticleEmitterTypes()
{
    RegisterParticlePropertiesTypes();
    ContributeMetaRegistrationRows(MetaRegistrationStage::DescriptionGetters, kParticleEmitterGetters);
    RegisterMetaTypes();
}

bool InstallParticleEmitterModule()
{
    SetAgentModuleSetup(ModuleId::ParticleEmitter, &ParticleEmitter::SetupModule);
    return true;
}

void RemoveParticleEmitterModule()
{
    SetAgentModuleSetup(ModuleId::ParticleEmitter, nullptr);
}

bool CreateParticleEmitterModuleProperties(const Ptr<ResourceConcreteLocation>& location)
{
    return ParticleEmitter::CreateModuleProperties(location);
}
