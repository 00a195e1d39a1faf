// The animated value families over resource handles: every family registered at start-up under its
// stored name, a sound handle track sampled and stored, and the stand-in resource types that the
// handles name before their subsystems exist (described, but nothing of them is ever loaded), with
// a probe type of the test's own now that every engine resource is described.

#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "AnimatedValueStreamSupport.h"
#include "TypedSamplingCases.h"
#include "animation/AnimatedHandleKeyTypes.h"
#include "meta/MetaClassDescription.h"
#include "resources/HandleTypeSupport.h"
#include "resources/ResourceStandInDescription.h"
#include "support/TestFolderLocation.h"

// A resource type of this test that stands in for a subsystem not built yet: no engine type is a
// stand-in any more, and the stand-in descriptions must still give exactly their name, extension
// and flags.
struct StandInProbeResource
{
};
RESOURCE_STAND_IN_DECLARATIONS(StandInProbeResource, "StandInProbeResource")
RESOURCE_STAND_IN_GETTER(StandInProbeResource, "standinprobe", MetaClassDescription::eFlag_RenderResource)

namespace
{

struct HandleKeyFamilyRow
{
    const char* mpResource; // the stored name of the resource type
    MetaClassDescription* (*mpKeyframed)();
    MetaClassDescription* (*mpCompressed)();
    MetaClassDescription* (*mpSingle)();
};

#define HANDLE_KEY_FAMILY_ROW(name, R)                                                                            \
    {                                                                                                             \
        name, &GetMetaClassDescription<KeyframedValue<Handle<R>>>,                                                \
            &GetMetaClassDescription<CompressedKeys<Handle<R>>>, &GetMetaClassDescription<SingleValue<Handle<R>>> \
    }

const HandleKeyFamilyRow kHandleKeyFamilyRows[] = {
    HANDLE_KEY_FAMILY_ROW("D3DMesh", D3DMesh),
    HANDLE_KEY_FAMILY_ROW("Dlg", Dlg),
    HANDLE_KEY_FAMILY_ROW("Font", Font),
    HANDLE_KEY_FAMILY_ROW("PhonemeTable", PhonemeTable),
    HANDLE_KEY_FAMILY_ROW("PropertySet", PropertySet),
    HANDLE_KEY_FAMILY_ROW("SoundData", SoundData),
    HANDLE_KEY_FAMILY_ROW("SoundEventData", SoundEventData),
    HANDLE_KEY_FAMILY_ROW("SoundEventSnapshotData", SoundEventSnapshotData),
    HANDLE_KEY_FAMILY_ROW("SoundReverbDefinition", SoundReverbDefinition),
    HANDLE_KEY_FAMILY_ROW("SoundBusSnapshot::Snapshot", SoundBusSnapshot::Snapshot),
    HANDLE_KEY_FAMILY_ROW("SoundBusSnapshot::SnapshotSuite", SoundBusSnapshot::SnapshotSuite),
    HANDLE_KEY_FAMILY_ROW("SoundAmbience::AmbienceDefinition", SoundAmbience::AmbienceDefinition),
    HANDLE_KEY_FAMILY_ROW("QXTexture", QXTexture),
    HANDLE_KEY_FAMILY_ROW("WalkBoxes", WalkBoxes),
};
#undef HANDLE_KEY_FAMILY_ROW

TEST(HandleKeyFamiliesTest, EveryFamilyIsRegisteredAtStartUpUnderItsStoredName)
{
    for (const HandleKeyFamilyRow& row : kHandleKeyFamilyRows)
    {
        const std::string handle = std::string("Handle<") + row.mpResource + ">";
        const struct
        {
            std::string mName;
            MetaClassDescription* (*mpGetter)();
        } families[] = {
            {"KeyframedValue<" + handle + ">", row.mpKeyframed},
            {"CompressedKeys<" + handle + ">", row.mpCompressed},
            {"SingleValue<" + handle + ">", row.mpSingle},
        };
        for (const auto& family : families)
        {
            SCOPED_TRACE(family.mName);
            // Found by the Symbol of its name before this program asked for it: start-up built it.
            MetaClassDescription* found = FindMetaClassDescription(Symbol(family.mName.c_str()));
            ASSERT_NE(found, nullptr);
            EXPECT_EQ(found, family.mpGetter());
            EXPECT_STREQ(found->GetName().c_str(), family.mName.c_str());
            EXPECT_TRUE(found->IsInitialised());
        }
        EXPECT_NE(FindMetaClassDescription(Symbol(handle.c_str())), nullptr) << handle;
    }
}

TEST(HandleKeyFamiliesTest, ASoundTrackTakesTheLaterKeyAndRoundTrips)
{
    const Handle<SoundData> first = Handle<SoundData>::HandleFromName(Symbol("first.wav"));
    const Handle<SoundData> second = Handle<SoundData>::HandleFromName(Symbol("second.wav"));
    const auto sameRecord = [](const Handle<SoundData>& a, const Handle<SoundData>& b) {
        return a.GetHandleObjectInfo() == b.GetHandleObjectInfo();
    };
    const std::vector<TypedSamplingCase<Handle<SoundData>>> cases = {
        {"knot just inside", {{0, first, eTangentKnot}, {1, second, eTangentKnot}}, 0.01f, second, first, true},
        {"stepped holds",
         {{0, first, eTangentStepped}, {1, second, eTangentKnot}},
         0.99f,
         first,
         Handle<SoundData>(),
         false},
        {"past the end",
         {{0, first, eTangentKnot}, {1, second, eTangentKnot}},
         5.0f,
         second,
         Handle<SoundData>(),
         false},
        {"empty", {}, 0.5f, Handle<SoundData>(), Handle<SoundData>(), false},
    };
    CheckTypedCases(cases, sameRecord);

    KeyframedValue<Handle<SoundData>> track;
    FillTrack<Handle<SoundData>>(
        track, {{0, first, eTangentKnot}, {0.5f, Handle<SoundData>(), eTangentStepped}, {2, second, eTangentSmooth}});
    track.mMaxVal = second;
    ExpectRoundTrips(track, [&](KeyframedValue<Handle<SoundData>>& copy, const char* stream) {
        SCOPED_TRACE(stream);
        EXPECT_EQ(copy.mMaxVal.GetObjectName(), Symbol("second.wav"));
        EXPECT_TRUE(copy.mMinVal.IsEmpty());
        ASSERT_EQ(copy.mSamples.GetSize(), 3);
        const char* const names[] = {"first.wav", nullptr, "second.wav"};
        for (int32_t i = 0; i < 3; ++i)
        {
            EXPECT_EQ(copy.mSamples[i].mTime, track.mSamples[i].mTime) << i;
            EXPECT_EQ(copy.mSamples[i].mTangentMode, track.mSamples[i].mTangentMode) << i;
            if (names[i] != nullptr)
                EXPECT_EQ(copy.mSamples[i].mValue.GetObjectName(), Symbol(names[i])) << i;
            else
                EXPECT_TRUE(copy.mSamples[i].mValue.IsEmpty()) << i;
        }
        // The copy samples like the original: the linear first segment already shows its later
        // (empty) key, and past the last key the last one holds.
        EXPECT_TRUE(SampleTrack(copy, 0.25f, 1.0f).mValue.IsEmpty());
        EXPECT_EQ(SampleTrack(copy, 3.0f, 1.0f).mValue.GetObjectName(), Symbol("second.wav"));
    });

    SingleValue<Handle<SoundData>> single(second);
    ExpectRoundTrips(single, [&](SingleValue<Handle<SoundData>>& copy, const char* stream) {
        EXPECT_EQ(copy.mValue.GetObjectName(), Symbol("second.wav")) << stream;
    });
}

// The resource types that stand in for subsystems not built yet.
struct HandleKeyStandInRow
{
    MetaClassDescription* (*mpType)();
    MetaClassDescription* (*mpHandle)();
    const char* mpName;
    const char* mpExtension; // null: no files of its own
    uint32_t mFlags;
};

#define HANDLE_KEY_STAND_IN_ROW(R, name, extension, flags)                                       \
    {                                                                                            \
        &GetMetaClassDescription<R>, &GetMetaClassDescription<Handle<R>>, name, extension, flags \
    }

const HandleKeyStandInRow kHandleKeyStandIns[] = {
    HANDLE_KEY_STAND_IN_ROW(StandInProbeResource, "StandInProbeResource", "standinprobe",
                            MetaClassDescription::eFlag_RenderResource),
};

constexpr uint32_t kHandleKeyDescribedFlags =
    MetaClassDescription::eFlag_RenderResource | MetaClassDescription::eFlag_Flag8 |
    MetaClassDescription::eFlag_NoResourceFile | MetaClassDescription::eFlag_NoAsyncPreload |
    MetaClassDescription::eFlag_Handle;

TEST(HandleKeyFamiliesTest, StandInsGiveNameExtensionAndFlagsAndNothingElse)
{
    for (const HandleKeyStandInRow& row : kHandleKeyStandIns)
    {
        SCOPED_TRACE(row.mpName);
        MetaClassDescription* d = row.mpType();
        EXPECT_EQ(FindMetaClassDescription(Symbol(row.mpName)), d);
        EXPECT_STREQ(d->GetName().c_str(), row.mpName);
        EXPECT_EQ(d->mFlags & kHandleKeyDescribedFlags, row.mFlags);
        EXPECT_EQ(d->mpFirstMember, nullptr);
        EXPECT_EQ(d->mpVTable, nullptr);
        if (row.mpExtension != nullptr)
        {
            EXPECT_STREQ(d->mpExt, row.mpExtension);
            EXPECT_EQ(FindMetaClassDescriptionByExtension(row.mpExtension), d);
        }
        else
        {
            EXPECT_EQ(d->mpExt, nullptr);
        }
        MetaClassDescription* handle = row.mpHandle();
        EXPECT_STREQ(handle->GetName().c_str(), (std::string("Handle<") + row.mpName + ">").c_str());
        EXPECT_TRUE(handle->mFlags & MetaClassDescription::eFlag_Handle);
    }
}

// A resource that left the stand-ins keeps its name, extension and flags; its handle stays a handle.
TEST(HandleKeyFamiliesTest, DescribedResourcesKeepTheirNameExtensionAndHandle)
{
    const HandleKeyStandInRow rows[] = {
        HANDLE_KEY_STAND_IN_ROW(SoundReverbDefinition, "SoundReverbDefinition", "reverb", 0u),
        HANDLE_KEY_STAND_IN_ROW(SoundBusSnapshot::Snapshot, "SoundBusSnapshot::Snapshot", "bussnapshot", 0u),
        HANDLE_KEY_STAND_IN_ROW(SoundBusSnapshot::SnapshotSuite, "SoundBusSnapshot::SnapshotSuite", "snapshotsuite",
                                0u),
        HANDLE_KEY_STAND_IN_ROW(WalkBoxes, "WalkBoxes", "wbox", 0u),
        HANDLE_KEY_STAND_IN_ROW(QXTexture, "QXTexture", "d3dtx", MetaClassDescription::eFlag_RenderResource),
        HANDLE_KEY_STAND_IN_ROW(D3DMesh, "D3DMesh", "d3dmesh", MetaClassDescription::eFlag_RenderResource),
    };
    for (const HandleKeyStandInRow& row : rows)
    {
        SCOPED_TRACE(row.mpName);
        MetaClassDescription* d = row.mpType();
        EXPECT_EQ(FindMetaClassDescription(Symbol(row.mpName)), d);
        EXPECT_EQ(d->mFlags & kHandleKeyDescribedFlags, row.mFlags);
        EXPECT_STREQ(d->mpExt, row.mpExtension);
        EXPECT_EQ(FindMetaClassDescriptionByExtension(row.mpExtension), d);
        MetaClassDescription* handle = row.mpHandle();
        EXPECT_STREQ(handle->GetName().c_str(), (std::string("Handle<") + row.mpName + ">").c_str());
        EXPECT_TRUE(handle->mFlags & MetaClassDescription::eFlag_Handle);
    }
}
#undef HANDLE_KEY_STAND_IN_ROW

TEST(HandleKeyFamiliesTest, AStandInLoadsNothingEvenWhenItsFileIsThere)
{
    TempFolder temp("stand_in_files");
    TestFolderLocation* files = new TestFolderLocation(temp.mPath);
    Ptr<ResourceConcreteLocation> folder(files);
    for (const HandleKeyStandInRow& row : kHandleKeyStandIns)
    {
        if (row.mpExtension == nullptr)
            continue;
        SCOPED_TRACE(row.mpName);
        const std::string fileName = std::string("present.") + row.mpExtension;
        std::ofstream(temp.mPath / fileName) << "not empty";
        ASSERT_TRUE(folder->HasResource(Symbol(fileName.c_str())));

        const int opensBefore = files->mOpens;
        HandleBase handle;
        handle.SetObject(ResourceAddress(Symbol(fileName.c_str())), row.mpType());
        ASSERT_FALSE(handle.IsNull());
        EXPECT_EQ(handle.GetTypeDescription(), row.mpType());
        EXPECT_EQ(handle.GetObject(), nullptr);
        EXPECT_TRUE(handle.HasLoadFailed());
        EXPECT_FALSE(handle.IsLoaded());
        // The file was found and opened: only the type refused to make anything of it.
        EXPECT_EQ(files->mOpens, opensBefore + 1);
        EXPECT_EQ(handle.GetLocation().Get(), folder.Get());
    }
}

} // namespace
