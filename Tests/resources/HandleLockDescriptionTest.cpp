#include <vector>

#include <gtest/gtest.h>

#include "address/ResourceAddress.h"
#include "containers/DCArray.h"
#include "core/text/String.h"
#include "core/text/Symbol.h"
#include "meta/MetaClassDescription.h"
#include "meta/MetaOperations.h"
#include "resources/HandleLockDescriber.h"
#include "resources/HandleObjectInfo.h"
#include "support/MetaTestSupport.h"

namespace
{
struct LockedResource
{
    int32_t mValue = 0;
};
} // namespace

template <>
struct MetaTypeName<LockedResource>
{
    static constexpr const char* kName = "LockedResource";
};

namespace
{
class HandleLockDescriptionTest : public MetaTypesTest
{
};

TEST_F(HandleLockDescriptionTest, DescriptionIsNamedAfterItsResourceType)
{
    MetaClassDescription* d = GetMetaClassDescription<HandleLock<LockedResource>>();
    EXPECT_EQ(d->GetName(), String("HandleLock<LockedResource>"));
    EXPECT_EQ(d->mHash, Symbol("HandleLock<LockedResource>").GetCRC());
    EXPECT_EQ(d->mFlags & ~uint32_t(MetaClassDescription::eFlag_Initialised), 0x4u);
    EXPECT_EQ(d->mpFirstMember, nullptr);
    EXPECT_EQ(d->mClassSize, static_cast<int32_t>(sizeof(void*)));
    EXPECT_EQ(OperationIds(d), (std::vector<int32_t>{15, 10, 9, 6}));
    // Containers of lock handles spell the element the same way.
    using Locks = DCArray<HandleLock<LockedResource>>;
    EXPECT_EQ(GetMetaClassDescription<Locks>()->GetName(), String("DCArray<HandleLock<LockedResource>>"));
}

TEST_F(HandleLockDescriptionTest, ObjectFunctionsKeepTheLockCount)
{
    MetaClassDescription* d = GetMetaClassDescription<HandleLock<LockedResource>>();
    HandleObjectInfo* record = HandleObjectInfo::Create(ResourceAddress(Symbol("one.lockedresource")),
                                                        GetMetaClassDescription<LockedResource>(), nullptr);
    ASSERT_NE(record, nullptr);
    Handle<LockedResource> plain(record);
    {
        HandleLock<LockedResource> locked(plain);
        EXPECT_EQ(record->GetLockCount(), 1);
        alignas(HandleLock<LockedResource>) unsigned char storage[sizeof(HandleLock<LockedResource>)];
        d->CopyConstruct(storage, &locked);
        EXPECT_EQ(record->GetLockCount(), 2);
        d->Destroy(storage);
        EXPECT_EQ(record->GetLockCount(), 1);

        void* made = d->New();
        ASSERT_NE(made, nullptr);
        EXPECT_TRUE(static_cast<HandleBase*>(made)->IsNull());
        d->Delete(made);

        MetaOperationEquivalence record2{false, &locked};
        HandleLock<LockedResource> second(plain);
        PerformMetaOperation(&second, d, nullptr, eMetaOpId_Equivalence, nullptr, &record2);
        EXPECT_TRUE(record2.mbEqual);
    }
    EXPECT_EQ(record->GetLockCount(), 0);
}
} // namespace
