// The text layer's registration of the overlay and sprite-sheet types (described in
// render/OverlayResourceDescriptions.cpp) and their handles, which are mixed resource handles:
// operation 7 with the handle types (the font's and the dialog's come with their own layers).

#include "text/OverlayTypes.h"

#include "animation/HandleMixer.h"
#include "meta/MetaDescriptionTables.h"
#include "meta/MetaTypeRegistration.h"
#include "render/BlendMode.h"
#include "render/OverlayContainers.h"
#include "resources/HandleTypeSupport.h"

namespace
{
void DescribeOverlayHandleTypes()
{
    GetMetaClassDescription<Handle<QXOverlayData>>();
    GetMetaClassDescription<Handle<ParticleSprite>>();
    GetMetaClassDescription<Handle<BlendMode>>();
    RegisterCreateAnimMixerOp<QXOverlayData>();
    RegisterCreateAnimMixerOp<ParticleSprite>();
    RegisterCreateAnimMixerOp<BlendMode>();
}

constexpr int32_t kOverlayHandlePosition = 1;
const MetaRegistrationRow kOverlayGroups[] = {
    {kOverlayHandlePosition, &DescribeOverlayHandleTypes},
};
} // namespace

void RegisterOverlayTypes()
{
    GetMetaClassDescription<BlendMode>();
    RegisterOverlayContainers();
    GetMetaClassDescription<ParticleSprite>();
    GetMetaClassDescription<QXOverlayData>();
    ContributeMetaRegistrationRows(MetaRegistrationStage::GroupRegistrars, kOverlayGroups);
    RegisterMetaTypes();
}
