// Descriptions of the cinematic light modules: CinematicLight and CinematicLightRig (no members;
// new, delete, construct, copy-construct and destroy, from their C++ special members), the light's
// rig entry (no described members) and the array of them.

#include "meta/MetaDescriptionTables.h"
#include "scene/light/CinematicLight.h"
#include "scene/light/CinematicLightContainers.h"
#include "scene/light/CinematicLightModules.h"
#include "scene/light/CinematicLightRig.h"

namespace
{
void DescribeCinematicLight(MetaClassDescription* d)
{
    BeginDescription<CinematicLight>(d, "CinematicLight");
}

void DescribeLightRigEntry(MetaClassDescription* d)
{
    BeginDescription<CinematicLight::LightRigEntry>(d, "CinematicLight::LightRigEntry");
}

void DescribeCinematicLightRig(MetaClassDescription* d)
{
    BeginDescription<CinematicLightRig>(d, "CinematicLightRig");
}
} // namespace

META_DESCRIPTION_GETTER(CinematicLight, &DescribeCinematicLight)
META_DESCRIPTION_GETTER(CinematicLight::LightRigEntry, &DescribeLightRigEntry)
META_DESCRIPTION_GETTER(CinematicLightRig, &DescribeCinematicLightRig)

#define CONTAINER_LIST "scene/light/CinematicLightContainerList.inl"
#define CONTAINER_LIST_REGISTER RegisterCinematicLightContainers
#include "streams/ContainerListDefinitions.inl"

void RegisterCinematicLightTypes()
{
    GetMetaClassDescription<CinematicLight>();
    GetMetaClassDescription<CinematicLightRig>();
    RegisterCinematicLightContainers();
}
