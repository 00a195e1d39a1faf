#include "meta/ContainerInstantiations.h"
#include "meta/MetaClassDescription.h"
#include "render/states/RenderStateBlock.h"
#include "render/states/SamplerStateBlock.h"
#include "support/RecordDescriptionChecks.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{

TEST(RenderStateDescriptionTest, BlocksAreDescribedByTheirWords)
{
    ExpectRecordDescription({&GetMetaClassDescription<QXRenderStateBlock>,
                             "QXRenderStateBlock",
                             nullptr,
                             {{"mData", &GetMetaClassDescription<SArray<unsigned int, 3>>, 0}}});
    ExpectRecordDescription({&GetMetaClassDescription<QXSamplerStateBlock>,
                             "QXSamplerStateBlock",
                             nullptr,
                             {{"mData", &GetMetaClassDescription<unsigned int>, 0}}});
}

// A block made through its description starts from the default words.
TEST(RenderStateDescriptionTest, ConstructedBlocksHoldTheDefaultWords)
{
    alignas(QXRenderStateBlock) unsigned char storage[sizeof(QXRenderStateBlock)];
    std::memset(storage, 0xCD, sizeof(storage));
    MetaClassDescription* d = GetMetaClassDescription<QXRenderStateBlock>();
    ASSERT_NE(d->mpVTable, nullptr);
    d->mpVTable->mpConstruct(storage);
    EXPECT_EQ(*reinterpret_cast<QXRenderStateBlock*>(storage), kDefaultRenderStateBlock);

    alignas(QXSamplerStateBlock) unsigned char sampler[sizeof(QXSamplerStateBlock)];
    std::memset(sampler, 0xCD, sizeof(sampler));
    GetMetaClassDescription<QXSamplerStateBlock>()->mpVTable->mpConstruct(sampler);
    EXPECT_EQ(reinterpret_cast<QXSamplerStateBlock*>(sampler)->mData, kDefaultSamplerState);
}

} // namespace
