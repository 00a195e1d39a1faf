#include "render/RenderContainers.h"

#include <cstddef>

#include "meta/MetaDescriptionTables.h"
#include "meta/MetaTypeRegistration.h"
#include "render/Rect.h"

#define CONTAINER_LIST "render/RenderContainerList.inl"
#define CONTAINER_LIST_REGISTER RegisterRenderContainers
#include "streams/ContainerListDefinitions.inl"

namespace
{
// Described in the order "left", "right", "top", "bottom", though stored left, top, right, bottom.
void DescribeRect(MetaClassDescription* d)
{
    static MetaMemberDescription sMembers[4];
    BeginDescription<Rect>(d, "Rect");
    AddMemberRows(d, sMembers,
                  {
                      {"left", offsetof(Rect, left), &GetMetaClassDescription<int32_t>},
                      {"right", offsetof(Rect, right), &GetMetaClassDescription<int32_t>},
                      {"top", offsetof(Rect, top), &GetMetaClassDescription<int32_t>},
                      {"bottom", offsetof(Rect, bottom), &GetMetaClassDescription<int32_t>},
                  });
}

void DescribeToonGradientRegion(MetaClassDescription* d)
{
    static MetaMemberDescription sMembers[3];
    BeginDescription<QXToonGradientRegion>(d, "QXToonGradientRegion");
    AddMemberRows(d, sMembers,
                  {
                      {"mColor", offsetof(QXToonGradientRegion, mColor), &GetMetaClassDescription<Color>},
                      {"mSize", offsetof(QXToonGradientRegion, mSize), &GetMetaClassDescription<float>},
                      {"mGradientSize", offsetof(QXToonGradientRegion, mGradientSize), &GetMetaClassDescription<float>},
                  });
}

const MetaRegistrationRow kRenderRecordGetters[] = {
    {148, &DescribeMetaType<Rect>},
    {182, &DescribeMetaType<QXToonGradientRegion>},
};

constexpr int32_t kContainerGroupPosition = 3;
const MetaRegistrationRow kRenderContainerGroups[] = {
    {kContainerGroupPosition, &RegisterRenderContainers},
};
} // namespace

META_DESCRIPTION_GETTER(Rect, &DescribeRect)
META_DESCRIPTION_GETTER(QXToonGradientRegion, &DescribeToonGradientRegion)

void ContributeRenderContainerMetaTypes()
{
    ContributeMetaRegistrationRows(MetaRegistrationStage::DescriptionGetters, kRenderRecordGetters);
    ContributeMetaRegistrationRows(MetaRegistrationStage::GroupRegistrars, kRenderContainerGroups);
}
