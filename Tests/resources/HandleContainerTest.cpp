// Arrays of handles: their description is built where handles are, with the array family's flags,
// members and operations.

#include <gtest/gtest.h>

#include "ResourceTestSupport.h"
#include "containers/DCArray.h"
#include "containers/Map.h"
#include "meta/MetaClassDescription.h"
#include "resources/HandleBase.h"

namespace
{
class ContainerInstantiationTest : public ResourceTableTest
{
};

TEST_F(ContainerInstantiationTest, ContainersAnswerTheirOwnAndTheirElementDescriptions)
{
    DCArray<HandleBase> handles;
    ContainerInterface& asInterface = handles;
    EXPECT_EQ(asInterface.GetMetaClassDescription(), GetMetaClassDescription<DCArray<HandleBase>>());
    EXPECT_EQ(asInterface.GetContainerDataClassDescription(), GetMetaClassDescription<HandleBase>());
    Map<unsigned int, unsigned int> map;
    ContainerInterface& mapInterface = map;
    using NumberMap = Map<unsigned int, unsigned int>;
    EXPECT_EQ(mapInterface.GetMetaClassDescription(), GetMetaClassDescription<NumberMap>());
    EXPECT_TRUE(mapInterface.IsKeyed());
}

TEST_F(ContainerInstantiationTest, HandleArrayIsDescribedAsAnArray)
{
    MetaClassDescription* d = GetMetaClassDescription<DCArray<HandleBase>>();
    EXPECT_STREQ(d->GetName().c_str(), "DCArray<HandleBase>");
    EXPECT_EQ(d->mFlags & ~uint32_t(MetaClassDescription::eFlag_Initialised), 0x100u);
    for (int32_t id : {15, 9, 10, 23, 54})
        EXPECT_NE(d->GetOperation(id), nullptr) << id;
    const char* members[] = {"Baseclass_ContainerInterface", "mSize", "mCapacity"};
    MetaMemberDescription* m = d->mpFirstMember;
    for (const char* name : members)
    {
        ASSERT_NE(m, nullptr) << name;
        EXPECT_STREQ(m->mpName, name);
        m = m->mpNextMember;
    }
    EXPECT_EQ(m, nullptr);
}
} // namespace
