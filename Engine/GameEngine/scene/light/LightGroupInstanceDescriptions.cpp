// The descriptions of the light group instance and its spherical-harmonic entry: objects only, no
// members and no operations of their own (the default member-wise serialiser writes nothing for
// them), and the arrays that hold them.

#include "meta/MetaDescriptionTables.h"
#include "meta/MetaTypeRegistration.h"
#include "scene/light/LightGroupInstance.h"

namespace
{
void DescribeLightGroupInstance(MetaClassDescription* d)
{
    BeginDescription<LightGroupInstance>(d, "LightGroupInstance");
}

void DescribeSHLightEntry(MetaClassDescription* d)
{
    BeginDescription<LightGroupInstance::SHLightEntry>(d, "LightGroupInstance::SHLightEntry");
}

const MetaRegistrationRow kLightGroupGetters[] = {
    MetaDescriptionGetterRow<LightGroupInstance::SHLightEntry>(),
    MetaDescriptionGetterRow<LightGroupInstance>(),
};
} // namespace

META_DESCRIPTION_GETTER(LightGroupInstance, &DescribeLightGroupInstance)
META_DESCRIPTION_GETTER(LightGroupInstance::SHLightEntry, &DescribeSHLightEntry)

#define CONTAINER_LIST "scene/light/LightGroupContainerList.inl"
#define CONTAINER_LIST_REGISTER RegisterLightGroupContainers
#include "streams/ContainerListDefinitions.inl"

void RegisterLightGroupTypes()
{
    ContributeMetaRegistrationRows(MetaRegistrationStage::DescriptionGetters, kLightGroupGetters);
    RegisterMetaTypes();
    RegisterLightGroupContainers();
}
