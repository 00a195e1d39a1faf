#include <gtest/gtest.h>

#include "core/text/String.h"
#include "meta/MetaClassDescription.h"
#include "meta/UID.h"
#include "support/MetaTestSupport.h"

namespace
{
TEST(UIDTest, GeneratorCountsFromOne)
{
    UID::Generator g;
    EXPECT_EQ(g.GetNextUniqueID(false), 1);
    EXPECT_EQ(g.GetNextUniqueID(false), 1);
    EXPECT_EQ(g.GetNextUniqueID(true), 1);
    EXPECT_EQ(g.GetNextUniqueID(true), 2);
    EXPECT_TRUE(g.IsValidUniqueID(1));
    EXPECT_TRUE(g.IsValidUniqueID(2));
    EXPECT_FALSE(g.IsValidUniqueID(3)); // the next one to be handed out
    EXPECT_FALSE(g.IsValidUniqueID(0));
    EXPECT_FALSE(g.IsValidUniqueID(UID::Generator::InvalidUniqueID()));
    g.ResetNextUniqueID();
    EXPECT_FALSE(g.IsValidUniqueID(1));
    EXPECT_EQ(g.GetNextUniqueID(true), 1);
}

TEST(UIDTest, GeneratorWrapsBeforeTheLimit)
{
    UID::Generator g;
    g.miNextUniqueID = 0x7fffffff;
    EXPECT_EQ(g.GetNextUniqueID(true), 1);
    EXPECT_EQ(g.miNextUniqueID, 2);
    g.miNextUniqueID = 0x7ffffffe;
    EXPECT_EQ(g.GetNextUniqueID(true), 0x7ffffffe);
    EXPECT_EQ(g.GetNextUniqueID(false), 1);
}

TEST(UIDTest, Owners)
{
    UID::Owner none;
    EXPECT_EQ(none.miUniqueID, -1);
    UID::Generator g;
    UID::Owner first(g);
    UID::Owner second(g);
    EXPECT_EQ(first.miUniqueID, 1);
    EXPECT_EQ(second.miUniqueID, 2);
}

TEST(UIDTest, OwnerDescription)
{
    StartMetaTypes();
    MetaClassDescription* d = GetMetaClassDescription<UID::Owner>();
    EXPECT_STREQ(d->GetName().c_str(), "UID::Owner");
    MetaMemberDescription* id = d->FindMember("miUniqueID");
    ASSERT_NE(id, nullptr);
    EXPECT_EQ(id->mFlags, 0x20u);
    EXPECT_EQ(id->mpMemberDesc, GetMetaClassDescription<int>());
    auto* made = static_cast<UID::Owner*>(d->New());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->miUniqueID, -1);
    EXPECT_EQ(reinterpret_cast<char*>(made) + id->mOffset, reinterpret_cast<char*>(&made->miUniqueID));
    void* object = made;
    MetaClassDescription* type = d;
    d->CastToConcreteObject(&object, &type);
    EXPECT_EQ(object, made);
    EXPECT_EQ(type, d);
    d->Delete(made);
}
} // namespace
