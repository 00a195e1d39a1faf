// The animation resource: who disposes of its values and how, finding and asking about values,
// the taking copy of C++ and the cloning copy of its description, and its meta operations.

#include <new>

#include <gtest/gtest.h>

#include "KeyframedTrackBuilder.h"
#include "animation/Animation.h"
#include "meta/MetaClassDescription.h"
#include "meta/MetaOperations.h"
#include "resources/HandleObjectInfo.h"
#include "resources/ObjCacheMgr.h"

namespace
{

// A value that counts the live objects of its class.
class CountedValue : public AnimationValueInterfaceBase
{
public:
    static int sLive;

    explicit CountedValue(const char* name = "counted", uint32_t flags = 0)
    {
        mName = Symbol(name);
        mFlags.mFlags = flags;
        ++sLive;
    }
    CountedValue(const CountedValue& other) : AnimationValueInterfaceBase(other), mbConstant(other.mbConstant)
    {
        ++sLive;
    }
    ~CountedValue() override { --sLive; }

    AnimationValueInterfaceBase* Clone() const override { return new CountedValue(*this); }
    MetaClassDescription* GetValueClassDescription() const override { return ::GetMetaClassDescription<float>(); }
    void ComputeValue(void*, PlaybackController*, float, const float*) override {}
    void Refresh() override
    {
        ++mRefreshes;
        mFlags.mFlags |= eAnimValue_Additive;
    }
    bool IsConstant() const override { return mbConstant; }
    bool IsEmpty() const override { return mbConstant; }

    bool mbConstant = false;
    int mRefreshes = 0;
};
int CountedValue::sLive = 0;

CountedValue* AddCounted(Animation& animation, const char* name, uint32_t flags = 0)
{
    auto* value = new CountedValue(name, flags);
    animation.mValues.Push(Ptr<AnimationValueInterfaceBase>(value));
    return value;
}

class AnimationResourceTest : public ::testing::Test
{
protected:
    void SetUp() override { CountedValue::sLive = 0; }
};

TEST_F(AnimationResourceTest, ReleasingDisposesOfOwnedValuesOnly)
{
    CountedValue outside("outside", eAnimValue_NotOwned);
    {
        Animation animation;
        animation.mLength = 4.0f;
        animation.mAdditiveMask = 0.5f;
        // One value built in a block as a load builds it, one on the heap, one owned elsewhere.
        uint8_t* block = AllocateAnimationStorage(sizeof(CountedValue));
        auto* inBlock = ::new (block) CountedValue("in block");
        animation.AdoptStorage(block, sizeof(CountedValue), AllocateAnimationStorage(64));
        animation.mValues.Push(Ptr<AnimationValueInterfaceBase>(inBlock));
        AddCounted(animation, "heap");
        animation.mValues.Push(Ptr<AnimationValueInterfaceBase>(&outside));
        EXPECT_EQ(CountedValue::sLive, 3);

        animation.ReleaseValues();
        EXPECT_EQ(CountedValue::sLive, 1);
        EXPECT_EQ(animation.mValues.GetSize(), 0);
        EXPECT_EQ(animation.GetValueBlock(), nullptr);
        EXPECT_EQ(animation.GetValueBlockSize(), 0);
        EXPECT_EQ(animation.GetKeyBuffer(), nullptr);
        EXPECT_EQ(animation.mLength, 0.0f);
        EXPECT_EQ(animation.mAdditiveMask, 0.5f);

        AddCounted(animation, "destroyed with the animation");
        animation.mValues.Push(Ptr<AnimationValueInterfaceBase>(&outside));
    }
    EXPECT_EQ(CountedValue::sLive, 1);
}

TEST_F(AnimationResourceTest, RemovingKeepsTheOrderAndClearsTheCallersPointer)
{
    Animation animation;
    AddCounted(animation, "a");
    CountedValue* b = AddCounted(animation, "b");
    AddCounted(animation, "c");
    Ptr<AnimationValueInterfaceBase> removed(b);
    animation.RemoveValue(removed);
    EXPECT_EQ(removed.Get(), nullptr);
    EXPECT_EQ(CountedValue::sLive, 2);
    ASSERT_EQ(animation.mValues.GetSize(), 2);
    EXPECT_EQ(animation.mValues[0]->mName, Symbol("a"));
    EXPECT_EQ(animation.mValues[1]->mName, Symbol("c"));

    // A value the animation does not list stays where it is.
    CountedValue stranger("stranger");
    Ptr<AnimationValueInterfaceBase> absent(&stranger);
    animation.RemoveValue(absent);
    EXPECT_EQ(absent.Get(), &stranger);
    EXPECT_EQ(animation.mValues.GetSize(), 2);
}

TEST_F(AnimationResourceTest, FindValueTakesTheFirstMatchOfEveryCondition)
{
    const uint32_t kindTwo = 2u << kAnimValueKindShift;
    const uint32_t kindMinusOne = 0xFFu << kAnimValueKindShift;
    Animation animation;
    CountedValue* plain = AddCounted(animation, "arm");
    CountedValue* flagged = AddCounted(animation, "arm", kindTwo | 0x10);
    CountedValue* negative = AddCounted(animation, "leg", kindMinusOne | 0x30);
    SingleValue<Vector3>* vector = new SingleValue<Vector3>();
    vector->mName = Symbol("arm");
    animation.mValues.Push(Ptr<AnimationValueInterfaceBase>(vector));
    const struct
    {
        const char* name;
        Symbol symbol;
        MetaClassDescription* type;
        int32_t kind;
        int32_t flags;
        AnimationValueInterfaceBase* expected;
    } cases[] = {
        {"name only: the earliest", Symbol("arm"), nullptr, 0, 0, plain},
        {"a flag the first lacks", Symbol("arm"), nullptr, 0, 0x10, flagged},
        {"kind", Symbol("arm"), nullptr, 2, 0, flagged},
        {"kind read as a signed byte", Symbol("leg"), nullptr, -1, 0, negative},
        {"every bit of the mask", Symbol("leg"), nullptr, 0, 0x31, nullptr},
        {"value type", Symbol("arm"), GetMetaClassDescription<Vector3>(), 0, 0, vector},
        {"no such name", Symbol("head"), nullptr, 0, 0, nullptr},
    };
    for (const auto& c : cases)
        EXPECT_EQ(animation.FindValue(c.symbol, c.type, c.kind, c.flags), c.expected) << c.name;
    EXPECT_TRUE(animation.HasValueOfKind(-1));
    EXPECT_FALSE(animation.HasValueOfKind(3));
    EXPECT_TRUE(animation.HasValueWithFlags(0x30));
    EXPECT_FALSE(animation.HasValueWithFlags(0x31));
}

TEST_F(AnimationResourceTest, QueriesOverAllValues)
{
    Animation animation;
    EXPECT_TRUE(animation.IsConstant());
    EXPECT_TRUE(animation.IsEmpty());
    EXPECT_FALSE(animation.HasAdditiveValues());
    CountedValue* first = AddCounted(animation, "first");
    first->mbConstant = true;
    EXPECT_TRUE(animation.IsConstant());
    CountedValue* second = AddCounted(animation, "second", eAnimValue_NeedsRefresh);
    EXPECT_FALSE(animation.IsConstant());
    EXPECT_FALSE(animation.IsEmpty());
    // The refresh of the second value makes it additive.
    EXPECT_TRUE(animation.HasAdditiveValues());
    EXPECT_EQ(first->mRefreshes, 0);
    EXPECT_EQ(second->mRefreshes, 1);
}

TEST_F(AnimationResourceTest, TheCopyConstructorTakesTheValuesOver)
{
    Animation source;
    source.mVersion = 5;
    source.mName = Symbol("walk.anm");
    source.mLength = 2.0f;
    source.mAdditiveMask = 0.25f;
    uint8_t* block = AllocateAnimationStorage(32);
    uint8_t* keys = AllocateAnimationStorage(32);
    source.AdoptStorage(block, 32, keys);
    CountedValue* value = AddCounted(source, "v");

    Animation taken(source);
    ASSERT_EQ(taken.mValues.GetSize(), 1);
    EXPECT_EQ(taken.mValues[0].Get(), value);
    EXPECT_EQ(taken.GetValueBlock(), block);
    EXPECT_EQ(taken.GetValueBlockSize(), 32);
    EXPECT_EQ(taken.GetKeyBuffer(), keys);
    EXPECT_EQ(taken.mName, Symbol("walk.anm"));
    EXPECT_EQ(taken.mLength, 2.0f);
    EXPECT_EQ(taken.mVersion, 0);
    EXPECT_EQ(taken.mAdditiveMask, 0.0f);

    EXPECT_EQ(source.mValues.GetSize(), 0);
    EXPECT_EQ(source.GetValueBlock(), nullptr);
    EXPECT_EQ(source.GetValueBlockSize(), 0);
    EXPECT_EQ(source.GetKeyBuffer(), nullptr);
    EXPECT_EQ(source.mLength, 2.0f);
    EXPECT_EQ(CountedValue::sLive, 1);
}

TEST_F(AnimationResourceTest, TheDescribedCopyClonesTheValues)
{
    Animation source;
    source.mVersion = 5;
    source.mLength = 1.5f;
    source.mAdditiveMask = 0.75f;
    AddCounted(source, "cloned");
    MetaClassDescription* description = GetMetaClassDescription<Animation>();
    alignas(Animation) unsigned char storage[sizeof(Animation)];
    description->CopyConstruct(storage, &source);
    auto* copy = reinterpret_cast<Animation*>(storage);
    ASSERT_EQ(copy->mValues.GetSize(), 1);
    EXPECT_NE(copy->mValues[0].Get(), source.mValues[0].Get());
    EXPECT_EQ(copy->mValues[0]->mName, Symbol("cloned"));
    EXPECT_EQ(copy->mVersion, 5);
    EXPECT_EQ(copy->mLength, 1.5f);
    EXPECT_EQ(copy->mAdditiveMask, 0.75f);
    EXPECT_EQ(source.mValues.GetSize(), 1);
    EXPECT_EQ(CountedValue::sLive, 2);
    description->Destroy(copy);
    EXPECT_EQ(CountedValue::sLive, 1);
}

TEST_F(AnimationResourceTest, DescribedMembersAndOperations)
{
    MetaClassDescription* description = GetMetaClassDescription<Animation>();
    const struct
    {
        const char* name;
        uint32_t flags;
    } members[] = {{"mVersion", 0},       {"mFlags", 0},        {"mName", 0},
                   {"mLength", 0},        {"mAdditiveMask", 0}, {"mValues", MetaMemberDescription::eFlag_NotSerialised},
                   {"mToolProps", 0x2020}};
    const MetaMemberDescription* member = description->mpFirstMember;
    for (const auto& m : members)
    {
        ASSERT_NE(member, nullptr) << m.name;
        EXPECT_STREQ(member->mpName, m.name);
        EXPECT_EQ(member->mFlags, m.flags) << m.name;
        member = member->mpNextMember;
    }
    EXPECT_STREQ(description->mpExt, "anm");

    Animation animation;
    animation.mLength = 3.25f;
    float length = 0.0f;
    EXPECT_EQ(PerformMetaOperation(&animation, description, nullptr, eMetaOpId_GetLength, nullptr, &length),
              eMetaOp_Succeed);
    EXPECT_EQ(length, animation.mLength);

    const String name("Walk_Cycle.ANM");
    EXPECT_EQ(PerformMetaOperation(&animation, description, nullptr, eMetaOpId_SetObjectName, nullptr,
                                   const_cast<String*>(&name)),
              eMetaOp_Succeed);
    EXPECT_EQ(animation.mName, Symbol("walk_cycle.anm"));

    // The state checksum covers each value through its own description.
    auto* value = new KeyframedValue<float>();
    FillTrack<float>(*value, {{0.0f, 1.0f, eTangentKnot}});
    animation.mValues.Push(Ptr<AnimationValueInterfaceBase>(value));
    auto crcOf = [&] {
        MetaOperationStateCrc crc;
        EXPECT_EQ(PerformMetaOperation(&animation, description, nullptr, eMetaOpId_StateCrc, nullptr, &crc),
                  eMetaOp_Succeed);
        return crc.mCrc;
    };
    const uint32_t before = crcOf();
    value->mSamples[0].mValue = 2.0f;
    EXPECT_NE(crcOf(), before);
}

TEST_F(AnimationResourceTest, TheHandleRecordIsKeptWhenTheObjectIsAttached)
{
    auto* animation = new Animation();
    HandleBase handle = ObjCacheMgr::Get()->RegisterEmbeddedObject(Symbol("kept-record.anm"), animation,
                                                                   GetMetaClassDescription<Animation>());
    ASSERT_NE(handle.GetHandleObjectInfo(), nullptr);
    EXPECT_EQ(animation->GetHandleObjectInfo(), handle.GetHandleObjectInfo());
}

} // namespace
