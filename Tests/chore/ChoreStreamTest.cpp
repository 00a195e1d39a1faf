// The "chore" stream: what the engine writes reads back equal, the checksum ignores the editor's
// members, and hand-made bad data is refused or mended with a clear line.

#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <vector>

#include "animation/Animation.h"
#include "animation/KeyframedValueInstantiations.h"
#include "chore/ChoreKeys.h"
#include "chore/ChoreTestSupport.h"
#include "support/ConsoleCapture.h"

namespace
{
// A length no other stored field holds, to find the counts that follow it in the bytes.
constexpr float kMarkedLength = 1.25f;

// A chore with every kind of member set: named, agent and embedded resources, blocks, properties,
// an attached agent, walk paths and dependencies.
void FillStreamChore(Chore& chore)
{
    chore.mName = "wave.chore";
    chore.mFlags.Set(Chore::eFlag_EndPause);
    chore.mLength = kMarkedLength;
    chore.mChoreSceneFile = "adv_forest.scene";
    chore.mRenderDelay = 3;
    chore.mSynchronizedToLocalization.mFlags.mFlags = 0x101;
    chore.mDependencies.GetOrCreate()->Push(String("wave.anm"));
    chore.mWalkPaths[Symbol("path")].mName = "path";
    chore.mEditorProps.SetKeyValue(Symbol("Editor Key"), 5.0f);

    ChoreResource* named =
        chore.GetResource(chore.AddResource(Symbol("wave.anm"), GetMetaClassDescription<Animation>(), 0, HandleBase()));
    ChoreResource::Block block;
    block.mEndTime = 0.5f;
    block.mbSelected = true;
    named->mBlocks.Push(block);
    named->mPriority = 5;
    named->mResourceGroup = "Face";
    named->mResourceGroupInclude[String("Face")] = 0.5f;
    named->mAAStatus.m_Status = 3;
    named->mFlags.Set(ChoreResource::eFlag_ControllerFlag10000);
    named->mResourceProperties.SetKeyValue(Symbol("Resource Key"), 2);

    chore.AddResource(Symbol("Hero"), nullptr, Chore::eAdd_AgentResource, HandleBase());

    Animation* embeddedAnimation = nullptr;
    HandleBase owned = NewOwnedRecord<Animation>("embedded.anm", &embeddedAnimation);
    embeddedAnimation->mLength = 0.75f;
    chore.AddResource(Symbol("embedded.anm"), nullptr, Chore::eAdd_Embedded, owned);

    ChoreAgent* hero = chore.GetAgent(chore.AddAgent("Hero"));
    for (int32_t index : {0, 1, 2})
        hero->AddResource(index);
    hero->mFlags.Set(ChoreAgent::eFlag_ChoreAgent);
    hero->mAttachment.mbDoAttach = true;
    hero->mAttachment.mAttachTo = "Sidekick";
    hero->mAttachment.mAttachToNode = "head";
    hero->mAttachment.mAttachPos = Vector3(1.0f, 2.0f, 3.0f);
    hero->mAABinding.mActorName = "actor";

    // Control curves: the named resource plays its first half over the block, fades in and mixes
    // additively at the end; the others keep the keyless "time" and "contribution" they were given.
    const std::pair<const char*, std::vector<std::pair<float, float>>> curves[] = {
        {"time", {{0.0f, 0.0f}, {0.5f, 0.5f}}},
        {"contribution", {{0.0f, 0.0f}, {0.25f, 1.0f}}},
        {"additive", {{0.0f, 1.0f}, {0.4f, 1.0f}, {0.5f, 0.0f}}},
    };
    for (const auto& [name, keys] : curves)
    {
        auto* curve = static_cast<KeyframedValue<float>*>(named->GetControlValue(Symbol(name), 0));
        if (curve == nullptr)
            curve = named->AddControlValue(Symbol(name), 0);
        for (const auto& [time, value] : keys)
        {
            KeyframedValueSample<float>* key = curve->mSamples.AddDefault();
            key->mTime = time;
            key->mValue = value;
        }
        curve->FixupSamples();
    }
}

// The control curve of that name of a resource, as key times and values.
std::vector<std::pair<float, float>> CurveKeys(const ChoreResource& resource, const Symbol& name)
{
    std::vector<std::pair<float, float>> keys;
    AnimationValueInterfaceBase* value = resource.GetControlValue(name, 0);
    if (value == nullptr || value->GetMetaClassDescription() != GetMetaClassDescription<KeyframedValue<float>>())
        return keys;
    const auto* curve = static_cast<KeyframedValue<float>*>(value);
    for (int32_t i = 0; i < curve->mSamples.GetSize(); ++i)
        keys.emplace_back(curve->mSamples[i].mTime, curve->mSamples[i].mValue);
    return keys;
}

// The offset of the resource count: it follows the marked length in the default section.
size_t ResourceCountOffset(const Bytes& bytes)
{
    uint8_t pattern[4];
    std::memcpy(pattern, &kMarkedLength, 4);
    for (size_t at = 0; at + 12 <= bytes.size(); ++at)
    {
        if (std::memcmp(bytes.data() + at, pattern, 4) == 0)
            return at + 4;
    }
    return 0;
}

Bytes WithU32At(Bytes bytes, size_t at, uint32_t value)
{
    std::memcpy(bytes.data() + at, &value, 4);
    return bytes;
}
} // namespace

TEST(ChoreStreamTest, AnEngineWrittenChoreReadsBackEqual)
{
    Chore written;
    FillStreamChore(written);
    int32_t result = 0;
    const Bytes bytes = WriteChore(written, &result);
    ASSERT_EQ(result, eMetaOp_Succeed);

    Chore read;
    ASSERT_EQ(ReadChore(bytes, read), eMetaOp_Succeed);
    EXPECT_EQ(WriteChore(read), bytes);
    // The editor's block selection is never stored, so only a chore without one checksums equal.
    EXPECT_NE(ChoreStateCrc(read), ChoreStateCrc(written));
    written.GetResource(0)->mBlocks[0].mbSelected = false;
    EXPECT_EQ(ChoreStateCrc(read), ChoreStateCrc(written));

    EXPECT_EQ(read.mName, String("wave.chore"));
    EXPECT_EQ(read.mFlags.mFlags, written.mFlags.mFlags);
    EXPECT_EQ(read.mLength, kMarkedLength);
    EXPECT_EQ(read.mChoreSceneFile, String("adv_forest.scene"));
    EXPECT_EQ(read.mRenderDelay, 3);
    EXPECT_EQ(read.mSynchronizedToLocalization.mFlags.mFlags, 0x101u);
    EXPECT_TRUE(read.mDependencies == written.mDependencies);
    ASSERT_EQ(read.mWalkPaths.size(), 1u);
    EXPECT_EQ(read.mWalkPaths.begin()->second.mName, String("path"));
    ASSERT_EQ(read.GetNumResources(), 3);
    ASSERT_EQ(read.GetNumAgents(), 1);
    for (int32_t i = 0; i < read.GetNumResources(); ++i)
    {
        EXPECT_EQ(read.GetResource(i)->mVersion, ChoreResource::kWrittenVersion);
        EXPECT_EQ(read.GetResource(i)->GetChore(), &read);
    }

    // Every resource's control curves, in order, with their names, kinds and keys.
    for (int32_t i = 0; i < read.GetNumResources(); ++i)
    {
        const Animation& readControl = read.GetResource(i)->mControlAnimation;
        const Animation& writtenControl = written.GetResource(i)->mControlAnimation;
        ASSERT_EQ(readControl.mValues.GetSize(), writtenControl.mValues.GetSize()) << i;
        for (int32_t v = 0; v < readControl.mValues.GetSize(); ++v)
        {
            const AnimationValueInterfaceBase& curve = *readControl.mValues[v];
            EXPECT_EQ(curve.mName, writtenControl.mValues[v]->mName) << i << " " << v;
            EXPECT_EQ(curve.mFlags.mFlags, writtenControl.mValues[v]->mFlags.mFlags) << i << " " << v;
            EXPECT_EQ(CurveKeys(*read.GetResource(i), curve.mName), CurveKeys(*written.GetResource(i), curve.mName))
                << i << " " << v;
        }
    }
    EXPECT_EQ(read.GetResource(0)->mControlAnimation.mValues.GetSize(), 3);
    EXPECT_EQ(CurveKeys(*read.GetResource(0), Symbol("additive")).size(), 3u);

    const ChoreResource& named = *read.GetResource(0);
    EXPECT_EQ(named.mResName, Symbol("wave.anm"));
    EXPECT_EQ(named.mPriority, 5);
    ASSERT_EQ(named.mBlocks.GetSize(), 1);
    EXPECT_EQ(named.mBlocks[0].mEndTime, 0.5f);
    EXPECT_FALSE(named.mBlocks[0].mbSelected);
    EXPECT_EQ(named.mResourceGroupInclude.size(), 1u);
    EXPECT_EQ(named.mAAStatus.m_Status, 3);

    EXPECT_TRUE(read.GetResource(1)->mbIsAgentResource);
    EXPECT_TRUE(read.GetResource(1)->mhObject.IsNull());

    const ChoreResource& embedded = *read.GetResource(2);
    ASSERT_TRUE(embedded.mbEmbedded);
    HandleObjectInfo* record = embedded.mhObject.GetHandleObjectInfo();
    ASSERT_NE(record, nullptr);
    ASSERT_NE(record->GetObject(), nullptr);
    EXPECT_EQ(record->GetType(), GetMetaClassDescription<Animation>());
    EXPECT_EQ(static_cast<Animation*>(record->GetObject())->mLength, 0.75f);
    EXPECT_EQ(record->GetName(), Symbol("embedded.anm"));
    EXPECT_EQ(record->GetLockCount(), 1);
    EXPECT_TRUE((record->mFlags & HandleObjectInfo::eFlag_NonPurgable) != 0);

    const ChoreAgent& hero = *read.GetAgent(0);
    EXPECT_EQ(hero.GetChore(), &read);
    EXPECT_EQ(ChoreAgentIndices(hero), ChoreAgentIndices(*written.GetAgent(0)));
    EXPECT_TRUE(hero.mAttachment.mbDoAttach);
    EXPECT_EQ(hero.mAttachment.mAttachToNode, String("head"));
    EXPECT_EQ(hero.mAttachment.mAttachPos.z, 3.0f);
    EXPECT_EQ(hero.mAABinding.mActorName, String("actor"));
}

TEST(ChoreStreamTest, TheChecksumIgnoresEditorMembersAndSeesResourcesAndAgents)
{
    Chore chore;
    FillStreamChore(chore);
    const uint32_t base = ChoreStateCrc(chore);

    chore.mEditorProps.SetKeyValue(Symbol("Another Editor Key"), 1.0f);
    chore.mRenderDelay = 9;
    chore.mDependencies.GetOrCreate()->Push(String("more.anm"));
    chore.mToolProps.mbHasProps = true;
    EXPECT_EQ(ChoreStateCrc(chore), base);

    chore.GetResource(0)->mPriority = 6;
    const uint32_t resourceChanged = ChoreStateCrc(chore);
    EXPECT_NE(resourceChanged, base);
    chore.GetAgent(0)->mAgentName = "Villain";
    EXPECT_NE(ChoreStateCrc(chore), resourceChanged);
}

TEST(ChoreStreamTest, AnEmbeddedResourceWithoutAnObjectIsWrittenAsNotEmbedded)
{
    Chore written;
    ChoreResource* resource = written.GetResource(written.AddResource(Symbol("gone"), nullptr, 0, HandleBase()));
    resource->mbEmbedded = true;
    const Bytes bytes = WriteChore(written);
    EXPECT_FALSE(resource->mbEmbedded);

    Chore read;
    ASSERT_EQ(ReadChore(bytes, read), eMetaOp_Succeed);
    EXPECT_FALSE(read.GetResource(0)->mbEmbedded);
    EXPECT_EQ(read.GetResource(0)->mResName, Symbol("gone"));
}

TEST(ChoreStreamTest, CountsThatCannotFitAreRefused)
{
    Chore written;
    FillStreamChore(written);
    const Bytes bytes = WriteChore(written);
    const size_t at = ResourceCountOffset(bytes);
    ASSERT_GT(at, 0u);
    ASSERT_EQ(ReadU32(bytes, at), 3u);
    ASSERT_EQ(ReadU32(bytes, at + 4), 1u);

    struct Case
    {
        size_t mOffset;
        uint32_t mCount;
    };
    const Case cases[] = {
        {at, 0xFFFFFFFFu}, {at, 0x7FFFFFFFu}, {at + 4, 0xFFFFFFFFu}, {at + 4, 0x7FFFFFFFu}, {at + 4, 5000u},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mCount);
        ConsoleCapture console;
        Chore read;
        EXPECT_EQ(ReadChore(WithU32At(bytes, c.mOffset, c.mCount), read), eMetaOp_Fail);
        EXPECT_EQ(console.TextsOf("Chore").size(), 1u);
        EXPECT_LE(read.GetNumResources(), 3);
        EXPECT_EQ(read.mNumResources, read.GetNumResources());
    }
}

TEST(ChoreStreamTest, AgentIndicesOutsideTheResourcesAreDroppedWithOneLine)
{
    Chore written;
    written.AddResource(Symbol("a"), nullptr, 0, HandleBase());
    written.AddResource(Symbol("b"), nullptr, 0, HandleBase());
    ChoreAgent* agent = written.GetAgent(written.AddAgent("Hero"));
    for (int32_t index : {1, 99, 0, -1})
        agent->mResources.Push(index);
    const Bytes bytes = WriteChore(written);

    ConsoleCapture console;
    Chore read;
    ASSERT_EQ(ReadChore(bytes, read), eMetaOp_Succeed);
    EXPECT_EQ(ChoreAgentIndices(*read.GetAgent(0)), std::vector<int32_t>({1, 0}));
    EXPECT_EQ(console.TextsOf("Chore").size(), 1u);
}

TEST(ChoreStreamTest, TruncatedBytesNeverReadAsAChore)
{
    Chore written;
    FillStreamChore(written);
    const Bytes bytes = WriteChore(written);
    for (size_t keep : {bytes.size() - 1, bytes.size() - 9, bytes.size() / 2, size_t{24}})
    {
        SCOPED_TRACE(keep);
        Chore read;
        EXPECT_NE(ReadChore(Bytes(bytes.begin(), bytes.begin() + static_cast<long>(keep)), read), eMetaOp_Succeed);
        EXPECT_EQ(read.mNumResources, read.GetNumResources());
        EXPECT_EQ(read.mNumAgents, read.GetNumAgents());
    }
}
