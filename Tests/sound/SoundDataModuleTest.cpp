// The sound data module: the keys and defaults of "module_sound_data.prop", and which property set a
// sound plays with (its own "<sound>.prop" only when that descends from the module set).

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

#include "playback/PlaybackController.h"
#include "properties/PropertyFileIO.h"
#include "properties/PropertySet.h"
#include "resources/HandleObjectInfo.h"
#include "resources/HandleTypeSupport.h"
#include "sound/SoundBusSnapshot.h"
#include "sound/SoundChannelPlayback.h"
#include "sound/SoundChannelState.h"
#include "sound/SoundChannelUpdate.h"
#include "sound/SoundData.h"
#include "sound/SoundEventData.h"
#include "support/MetaStreamTestSupport.h"
#include "support/TestFolderLocation.h"

namespace
{
class SoundDataModuleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        StartSerialisation();
        mFolder = std::make_unique<TempFolder>("sound_data_module");
        mLocation = Ptr<TestFolderLocation>(new TestFolderLocation(mFolder->mPath, "<SoundDataModule>/"));
    }
    void TearDown() override
    {
        mLocation = nullptr;
        mFolder.reset();
    }
    Ptr<ResourceConcreteLocation> Location() const { return Ptr<ResourceConcreteLocation>(mLocation.Get()); }

    // A property file of the folder whose one parent is the set of that name.
    void WriteSetWithParent(const char* name, const char* parent)
    {
        PropertySet set;
        set.AddParent(Handle<PropertySet>::HandleFromName(Symbol(parent)), false, false, false, false);
        ASSERT_TRUE(WritePropertySetToLocation(Location(), String(name), set));
    }

    std::unique_ptr<TempFolder> mFolder;
    Ptr<TestFolderLocation> mLocation;
};

TEST_F(SoundDataModuleTest, TheModuleSetHoldsEveryKeyWithItsDefault)
{
    ASSERT_TRUE(SoundData::CreateModuleProperties(Location()));
    PropertySet read;
    ASSERT_TRUE(ReadPrefsFile(Location(), String("module_sound_data.prop"), read));
    for (const char* key :
         {"Sound Data: Volume dB", "Sound Data: Reverb Wet Mix dB", "Sound Data: High Pass Filter Cutoff Frequence"})
    {
        ASSERT_NE(read.GetKeyValue<float>(Symbol(key)), nullptr) << key;
        EXPECT_EQ(*read.GetKeyValue<float>(Symbol(key)), 0.0f) << key;
    }
    ASSERT_NE(read.GetKeyValue<float>(Symbol("Sound Data: Low Pass Filter Cutoff Frequence")), nullptr);
    EXPECT_EQ(*read.GetKeyValue<float>(Symbol("Sound Data: Low Pass Filter Cutoff Frequence")), 22000.0f);
    ASSERT_NE(read.GetKeyValue<int32_t>(Symbol("Sound Data: Pitch Cents")), nullptr);
    EXPECT_EQ(*read.GetKeyValue<int32_t>(Symbol("Sound Data: Pitch Cents")), 0);
    ASSERT_NE(read.GetKeyValue<Symbol>(Symbol("Sound Data: Bus Override")), nullptr);
    EXPECT_EQ(*read.GetKeyValue<Symbol>(Symbol("Sound Data: Bus Override")), Symbol());
    for (const char* key : {"Sound Data: Play as Stream", "Sound Data: Play in 3d On Chore Agent",
                            "Sound Data: Enable Low Pass Filter", "Sound Data: Enable High Pass Filter"})
    {
        ASSERT_NE(read.GetKeyValue<bool>(Symbol(key)), nullptr) << key;
        EXPECT_FALSE(*read.GetKeyValue<bool>(Symbol(key))) << key;
    }
    const auto* snapshot =
        read.GetKeyValue<Handle<SoundBusSnapshot::Snapshot>>(Symbol("Sound Data: Snapshot Override"));
    ASSERT_NE(snapshot, nullptr);
    EXPECT_TRUE(snapshot->IsEmpty());

    // Written again, nothing changes and no file is made.
    const int creates = mLocation->mCreates;
    ASSERT_TRUE(SoundData::CreateModuleProperties(Location()));
    EXPECT_EQ(mLocation->mCreates, creates);
}

TEST_F(SoundDataModuleTest, ASoundPlaysWithItsOwnSetOnlyWhenItDescendsFromTheModule)
{
    ASSERT_TRUE(SoundData::CreateModuleProperties(Location()));
    WriteSetWithParent("sdm_own.wav.prop", "module_sound_data.prop");
    WriteSetWithParent("sdm_middle.prop", "module_sound_data.prop");
    WriteSetWithParent("sdm_grandchild.wav.prop", "sdm_middle.prop");
    WriteSetWithParent("sdm_unrelated.prop", "sdm_nothing.prop");
    WriteSetWithParent("sdm_stranger.wav.prop", "sdm_unrelated.prop");
    std::ofstream(mFolder->mPath / "sdm_broken.wav.prop", std::ios::binary) << "not a property set";

    struct Case
    {
        const char* sound;
        const char* answer;
    };
    const Case cases[] = {
        {"sdm_own.wav", "sdm_own.wav.prop"},
        {"sdm_grandchild.wav", "sdm_grandchild.wav.prop"},
        {"sdm_stranger.wav", "module_sound_data.prop"}, // its only parent is another set
        {"sdm_broken.wav", "module_sound_data.prop"},   // does not load
        {"sdm_none.wav", "module_sound_data.prop"},     // has no set of its own
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.sound);
        SoundData sound;
        sound.mName = Symbol(c.sound);
        EXPECT_EQ(SoundData::GetSoundProperties(sound).GetObjectName(), Symbol(c.answer));
    }
}
} // namespace

namespace
{
// A sound file played without a property set takes its own set as it starts; a request's set (a
// chore resource's) is kept.
TEST_F(SoundDataModuleTest, APlayedSoundWithoutAPropertySetTakesItsOwn)
{
    ASSERT_TRUE(SoundData::CreateModuleProperties(Location()));
    PropertySet own;
    own.AddParent(Handle<PropertySet>::HandleFromName(Symbol("module_sound_data.prop")), false, false, false, false);
    own.SetKeyValue(Symbol("Sound Data: Volume dB"), -6.0f);
    ASSERT_TRUE(WritePropertySetToLocation(Location(), String("sdm_played.wav.prop"), own));

    SoundData sound;
    sound.mName = Symbol("sdm_played.wav");
    Handle<SoundData> handle = Handle<SoundData>::HandleFromName(Symbol("sdm_played.wav"));
    handle.GetHandleObjectInfo()->SetObject(&sound);
    Ptr<PlaybackController> controller(PlaybackController::New());
    controller->mFlags.Set(PlaybackController::eController_Playing);
    SoundPlayRequest request;
    request.mhSound = handle;
    request.mpController = controller.Get();
    {
        Ptr<ChannelPlayback> playback = MakeChannelPlayback(request);
        EXPECT_EQ(playback->mhProperties.GetObjectName(), Symbol("sdm_played.wav.prop"));
        SoundSystemInternal::MainThread::ChannelState channel;
        channel.mpPlayback = playback;
        channel.UpdateFromPlayback(ChannelUpdateContext(), false);
        EXPECT_NEAR(channel.mVolume, 0.501187f, 1e-6f);
    }

    PropertySet chosen;
    request.mhProperties = chosen.GetHandle();
    {
        Ptr<ChannelPlayback> playback = MakeChannelPlayback(request);
        EXPECT_EQ(playback->mhProperties.GetObject(), &chosen);
    }
    request.mhProperties.Clear();
    request = SoundPlayRequest();
    controller = nullptr;
    PlaybackController::FlushDeleted();
    HandleObjectInfo* record = handle.GetHandleObjectInfo();
    record->AddFlags(HandleObjectInfo::eFlag_ClearedRun);
    record->SetObject(nullptr);
}
} // namespace
