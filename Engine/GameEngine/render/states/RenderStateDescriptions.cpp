// The descriptions of the two packed state blocks: one member each, the render state block as its
// three words and the sampler block as its one; a block made through its description starts from
// the default words. The material blend mode (described in render/BlendMode.cpp)
// takes its place among them.

#include <cstddef>

#include "meta/ContainerInstantiations.h"
#include "meta/EnumWrapperSupport.h"
#include "meta/MetaDescriptionTables.h"
#include "meta/MetaTypeRegistration.h"
#include "render/states/BlendModeType.h"
#include "render/states/BlendModes.h"
#include "render/states/RenderStateBlock.h"
#include "render/states/RenderStateTypes.h"
#include "render/states/SamplerStateBlock.h"

namespace
{
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void DescribeRenderStateBlock(MetaClassDescription* d)
{
    static MetaMemberDescription sMembers[1];
    BeginDescription<QXRenderStateBlock>(d, "QXRenderStateBlock");
    AddMemberRows(d, sMembers,
                  {{"mData", offsetof(QXRenderStateBlock, mData), &GetMetaClassDescription<SArray<unsigned int, 3>>}});
}

void DescribeSamplerStateBlock(MetaClassDescription* d)
{
    static MetaMemberDescription sMembers[1];
    BeginDescription<QXSamplerStateBlock>(d, "QXSamplerStateBlock");
    AddMemberRows(d, sMembers,
                  {{"mData", offsetof(QXSamplerStateBlock, mData), &GetMetaClassDescription<unsigned int>}});
}
#pragma GCC diagnostic pop
} // namespace

META_DESCRIPTION_GETTER(QXRenderStateBlock, &DescribeRenderStateBlock)
META_DESCRIPTION_GETTER(QXSamplerStateBlock, &DescribeSamplerStateBlock)

namespace
{
// The blocks' places in the engine's order of description getters.
const MetaRegistrationRow kRenderStateGetters[] = {
    {180, &DescribeMetaType<QXRenderStateBlock>},
    {181, &DescribeMetaType<QXSamplerStateBlock>},
    MetaDescriptionGetterRow<BlendMode>(),
};
} // namespace

void ContributeRenderStateMetaTypes()
{
    ContributeMetaRegistrationRows(MetaRegistrationStage::DescriptionGetters, kRenderStateGetters);
}
