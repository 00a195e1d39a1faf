#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "ResourceTestSupport.h"
#include "core/text/String.h"
#include "resources/HandleTypeSupport.h"

namespace
{
using Info = HandleObjectInfo;

// A resource type without an extension of its own.
struct TestAudio
{
};
} // namespace

template <>
struct MetaTypeName<TestAudio>
{
    static constexpr const char* kName = "TestAudio";
};

namespace
{
class TypedHandleTest : public ResourceTableTest
{
protected:
    template <class T>
    int32_t FromString(Handle<T>& handle, String& text)
    {
        return PerformMetaOperation(&handle, GetMetaClassDescription<Handle<T>>(), nullptr, eMetaOpId_FromString,
                                    nullptr, &text);
    }
    template <class T, class S>
    int32_t Convert(Handle<T>& handle, S& source, MetaClassDescription* sourceType)
    {
        MetaOperationConvertFrom from;
        from.mpFrom = &source;
        from.mpFromDescription = sourceType;
        return PerformMetaOperation(&handle, GetMetaClassDescription<Handle<T>>(), nullptr, eMetaOpId_ConvertFrom,
                                    &MetaOperation_ConvertFrom_Default, &from);
    }
};

TEST_F(TypedHandleTest, DescriptionIsUniform)
{
    MetaClassDescription* d = GetMetaClassDescription<Handle<TestScene>>();
    EXPECT_STREQ(d->GetName().c_str(), "Handle<TestScene>");
    EXPECT_EQ(d->mClassSize, 8);
    EXPECT_EQ(d->mFlags & 0x20004u, 0x20004u);
    EXPECT_EQ(d->mpExt, nullptr);
    ASSERT_NE(d->mpFirstMember, nullptr);
    EXPECT_STREQ(d->mpFirstMember->mpName, "Baseclass_HandleBase");
    EXPECT_EQ(d->mpFirstMember->mFlags, 0x10u);
    EXPECT_EQ(d->mpFirstMember->mpMemberDesc, GetMetaClassDescription<HandleBase>());
    EXPECT_EQ(d->mpFirstMember->mpNextMember, nullptr);
    for (int32_t id : {74, 15, 9, 6, 13, 24, 48, 10, 54})
        EXPECT_NE(d->GetOperation(id), nullptr) << id;
    EXPECT_EQ(d->GetOperation(eMetaOpId_ToString), nullptr);
    EXPECT_EQ(FindMetaClassDescription(Symbol("Handle<TestScene>")), d);
}

TEST_F(TypedHandleTest, ObjectFunctionsCountReferences)
{
    MetaClassDescription* d = GetMetaClassDescription<Handle<TestScene>>();
    Handle<TestScene> source = Handle<TestScene>::HandleFromName(Symbol("objfn.scene"));
    Info* record = source.GetHandleObjectInfo();
    const int32_t count = record->GetRefCount();
    void* copy = d->New();
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(static_cast<HandleBase*>(copy)->IsNull());
    d->Destroy(copy);
    d->CopyConstruct(copy, &source);
    EXPECT_EQ(record->GetRefCount(), count + 1);
    d->Delete(copy);
    EXPECT_EQ(record->GetRefCount(), count);
}

// CreateComputedValue builds a null computed handle value in a buffer large enough for it, else in a pool
// block; either way the value is applied to a target whatever the weight.
TEST_F(TypedHandleTest, ComputedValuesInBufferAndPool)
{
    using Computed = ComputedValueDerived<Handle<TestScene>>;
    alignas(16) unsigned char buffer[sizeof(Computed)];
    std::memset(buffer, 0xAB, sizeof(buffer));
    Handle<TestScene> source = Handle<TestScene>::HandleFromName(Symbol("computed.scene"));
    Info* record = source.GetHandleObjectInfo();
    const int32_t count = record->GetRefCount();

    struct Case
    {
        void* buffer;
        int32_t size;
        bool inBuffer;
    };
    for (const Case& c : {Case{buffer, static_cast<int32_t>(sizeof(buffer)), true},
                          Case{buffer, static_cast<int32_t>(sizeof(buffer)) - 1, false}, Case{nullptr, 1024, false}})
    {
        CreateComputedValueParams request;
        request.mpBuffer = c.buffer;
        request.mBufferSize = c.size;
        EXPECT_EQ(PerformMetaOperation(nullptr, GetMetaClassDescription<Handle<TestScene>>(), nullptr,
                                       eMetaOpId_CreateComputedValue, nullptr, &request),
                  1);
        ASSERT_NE(request.mpResult, nullptr);
        EXPECT_EQ(static_cast<void*>(request.mpResult) == static_cast<void*>(buffer), c.inBuffer);
        auto* value = static_cast<Computed*>(request.mpResult);
        EXPECT_TRUE(value->mValue.IsNull());
        EXPECT_TRUE(value->mAdditiveValue.IsNull());
        EXPECT_EQ(value->mAdditiveMix, 1.0f);
        EXPECT_EQ(value->GetContribution(), 0.0f);
        EXPECT_EQ(value->GetComputedValue(), value->GetValue());

        value->mValue = source;
        value->mContribution = 0.25f;
        EXPECT_EQ(value->GetContribution(), 1.0f);
        Handle<TestScene> target;
        value->ApplyTo(&target, 0.0f);
        EXPECT_EQ(target.GetHandleObjectInfo(), record);
        EXPECT_EQ(record->GetRefCount(), count + 2);
        target = Handle<TestScene>();
        if (c.inBuffer)
            value->~Computed();
        else
            delete request.mpResult;
        EXPECT_EQ(record->GetRefCount(), count);
    }
}

TEST_F(TypedHandleTest, ComputedValueContributionOfNaNIsZero)
{
    CreateComputedValueParams request;
    PerformMetaOperation(nullptr, GetMetaClassDescription<Handle<TestScene>>(), nullptr, eMetaOpId_CreateComputedValue,
                         nullptr, &request);
    ASSERT_NE(request.mpResult, nullptr);
    static_cast<ComputedValueDerived<Handle<TestScene>>*>(request.mpResult)->mContribution = std::nanf("");
    EXPECT_EQ(request.mpResult->GetContribution(), 0.0f);
    delete request.mpResult;
}

TEST_F(TypedHandleTest, TextWithoutExtensionGetsTheTypesExtension)
{
    Handle<TestScene> handle;
    String text("Harbor");
    EXPECT_EQ(FromString(handle, text), eMetaOp_Succeed);
    EXPECT_STREQ(text.c_str(), "Harbor.scene"); // the caller's text changes
    EXPECT_EQ(handle.GetObjectName(), Symbol("harbor.scene"));
    EXPECT_EQ(handle.GetTypeDescription(), SceneType());
}

// A text whose extension names another type must not give a record of that type.
TEST_F(TypedHandleTest, TextOfAnotherTypeIsRefused)
{
    Handle<TestScene> handle = Handle<TestScene>::HandleFromName(Symbol("keep.scene"));
    String text("intro.chore");
    EXPECT_EQ(FromString(handle, text), eMetaOp_Fail);
    EXPECT_EQ(handle.GetObjectName(), Symbol("keep.scene"));
    EXPECT_EQ(handle.GetTypeDescription(), SceneType());
    EXPECT_FALSE(Table()->Contains(ResourceAddress("intro.chore")));
}

TEST_F(TypedHandleTest, EmptyAndUnknownTexts)
{
    Handle<TestScene> handle = Handle<TestScene>::HandleFromName(Symbol("e.scene"));
    String empty(" (empty)");
    EXPECT_EQ(FromString(handle, empty), eMetaOp_Succeed);
    EXPECT_STREQ(empty.c_str(), " (empty)");
    EXPECT_TRUE(handle.IsNull());

    handle = Handle<TestScene>::HandleFromName(Symbol("e.scene"));
    String nothing;
    EXPECT_EQ(FromString(handle, nothing), eMetaOp_Succeed);
    EXPECT_TRUE(handle.IsNull());

    Handle<TestAudio> audio;
    String bare("voice");
    EXPECT_EQ(FromString(audio, bare), eMetaOp_Fail);
    EXPECT_STREQ(bare.c_str(), "voice");
}

TEST_F(TypedHandleTest, ConversionFromHandlesTravelsByName)
{
    Handle<TestChore> chore = Handle<TestChore>::HandleFromName(Symbol("walk.anm"));
    Handle<TestScene> scene;
    // The name belongs to a record of another type: the shared empty record.
    EXPECT_EQ(Convert(scene, chore, GetMetaClassDescription<Handle<TestChore>>()), eMetaOp_Succeed);
    EXPECT_EQ(scene.GetHandleObjectInfo(), Info::GetSharedEmptyRecord());

    Handle<TestChore> unnamedChore = Handle<TestChore>::HandleFromName(Symbol("fresh.name"));
    unnamedChore.Clear();
    Handle<TestScene> fromFresh;
    Handle<TestChore> source = Handle<TestChore>::HandleFromName(Symbol("chore-only.x"));
    EraseAllRecords(); // only the handle holds it now: the name is free in the table
    EXPECT_EQ(Convert(fromFresh, source, GetMetaClassDescription<Handle<TestChore>>()), eMetaOp_Succeed);
    EXPECT_EQ(fromFresh.GetObjectName(), Symbol("chore-only.x"));
    EXPECT_EQ(fromFresh.GetTypeDescription(), SceneType());

    Handle<TestChore> nullChore;
    EXPECT_EQ(Convert(scene, nullChore, GetMetaClassDescription<Handle<TestChore>>()), eMetaOp_Succeed);
    EXPECT_EQ(scene.GetHandleObjectInfo(), Info::GetSharedEmptyRecord());
}

TEST_F(TypedHandleTest, ConversionFromStringsAndOtherTypes)
{
    Handle<TestScene> scene;
    String text("dock.scene");
    EXPECT_EQ(Convert(scene, text, GetMetaClassDescription<String>()), eMetaOp_Succeed);
    EXPECT_EQ(scene.GetObjectName(), Symbol("dock.scene"));

    String path("/etc/dock.scene");
    EXPECT_EQ(Convert(scene, path, GetMetaClassDescription<String>()), eMetaOp_Succeed);
    EXPECT_EQ(scene.GetHandleObjectInfo(), Info::GetSharedEmptyRecord());

    int32_t number = 5;
    scene = Handle<TestScene>::HandleFromName(Symbol("dock.scene"));
    EXPECT_EQ(Convert(scene, number, GetMetaClassDescription<int>()), eMetaOp_Fail);
    EXPECT_EQ(scene.GetObjectName(), Symbol("dock.scene"));
}

TEST_F(TypedHandleTest, LockConversionLocksTheNewRecordFirst)
{
    HandleLock<TestScene> lock;
    Handle<TestScene> source = Handle<TestScene>::HandleFromName(Symbol("lock-src.scene"));
    MetaOperationConvertFrom from;
    from.mpFrom = &source;
    from.mpFromDescription = GetMetaClassDescription<Handle<TestScene>>();
    EXPECT_EQ(TypedHandleOperations<TestScene>::LockConvertFrom(&lock, nullptr, nullptr, &from), eMetaOp_Succeed);
    EXPECT_EQ(lock.GetHandleObjectInfo(), source.GetHandleObjectInfo());
    EXPECT_EQ(source.GetHandleObjectInfo()->GetLockCount(), 1);

    String text("lock-text.scene");
    EXPECT_EQ(TypedHandleOperations<TestScene>::LockFromString(&lock, nullptr, nullptr, &text), eMetaOp_Succeed);
    EXPECT_EQ(source.GetHandleObjectInfo()->GetLockCount(), 0);
    EXPECT_EQ(lock.GetHandleObjectInfo()->GetLockCount(), 1);
    EXPECT_EQ(lock.GetObjectName(), Symbol("lock-text.scene"));

    Handle<TestChore> chore = Handle<TestChore>::HandleFromName(Symbol("c.chore"));
    from.mpFrom = &chore;
    from.mpFromDescription = GetMetaClassDescription<Handle<TestChore>>();
    EXPECT_EQ(TypedHandleOperations<TestScene>::LockConvertFrom(&lock, GetMetaClassDescription<Handle<TestScene>>(),
                                                                nullptr, &from),
              eMetaOp_Fail);
    EXPECT_EQ(lock.GetObjectName(), Symbol("lock-text.scene"));
}
} // namespace
