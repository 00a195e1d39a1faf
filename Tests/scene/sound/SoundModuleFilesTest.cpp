// The sound modules' files written into a location: every key with its type and default, and the
// 3D module's parent set.

#include <gtest/gtest.h>

#include <string>

#include "meta/ContainerInstantiations.h"
#include "properties/PropertyFileIO.h"
#include "properties/PropertySet.h"
#include "resources/Handle.h"
#include "scene/sound/Sound3dInstance.h"
#include "scene/sound/SoundEventEmitterInstance.h"
#include "scene/sound/SoundEventPreloadInterface.h"
#include "scene/sound/SoundListenerInterface.h"
#include "scene/sound/SoundReverbInterface.h"
#include "scene/sound/SoundSfxInterface.h"
#include "scene/sound/SoundSnapshotInstance.h"
#include "scene/sound/VoiceSpeaker.h"
#include "sound/SoundContainers.h"
#include "support/TestFolderLocation.h"

namespace
{
enum class Kind
{
    Float,
    Bool,
    Sound,
    Event0,
    Event1,
    Event2,
    Banks,
    Text,
    Texts,
};

struct ExpectedKey
{
    const char* file;
    const char* key;
    Kind kind;
    float value; // floats; bools: non-zero is true
};

const ExpectedKey kExpectedKeys[] = {
    {"module_sound_3d_params.prop", "Sound3d: Min distance", Kind::Float, 5.0f},
    {"module_sound_3d_params.prop", "Sound3d: Max distance", Kind::Float, 30.0f},
    {"module_sound_3d_params.prop", "Sound3d: Draw Min/Max Spheres", Kind::Bool, 0.0f},
    {"module_sound_3d.prop", "Sound3d: Filename", Kind::Sound, 0.0f},
    {"module_sound_3d.prop", "Sound3d: Play", Kind::Bool, 0.0f},
    {"module_sound_3d.prop", "Sound3d: Loop", Kind::Bool, 0.0f},
    {"module_sound_3d.prop", "Sound3d: Volume", Kind::Float, 1.0f},
    {"module_sound_3d.prop", "Sound3d: Pitch", Kind::Float, 1.0f},
    {"module_sound_3d.prop", "Sound3d: Stream", Kind::Bool, 0.0f},
    {"module_soundsnapshot.prop", "Sound Snapshot - Snapshot Event", Kind::Event1, 0.0f},
    {"module_soundsnapshot.prop", "Sound Snapshot - Intensity", Kind::Float, 1.0f},
    {"module_soundsnapshot.prop", "Sound Snapshot - Active", Kind::Bool, 0.0f},
    {"module_soundevent_emitter.prop", "Sound Event Emitter - Event Name", Kind::Event0, 0.0f},
    {"module_soundevent_emitter.prop", "Sound Event Emitter - Wav File Name (Legacy)", Kind::Sound, 0.0f},
    {"module_soundevent_emitter.prop", "Sound Event Emitter - Play in 3d (Legacy)", Kind::Bool, 0.0f},
    {"module_soundevent_emitter.prop", "Sound Event Emitter - Stream (Legacy)", Kind::Bool, 0.0f},
    {"module_soundevent_emitter.prop", "Sound Event Emitter - Min Distance (Legacy)", Kind::Float, 5.0f},
    {"module_soundevent_emitter.prop", "Sound Event Emitter - Max Distance (Legacy)", Kind::Float, 10.0f},
    {"module_soundevent_emitter.prop", "Sound Event Emitter - Volume", Kind::Float, 1.0f},
    {"module_soundevent_emitter.prop", "Sound Event Emitter - Event is Looping", Kind::Bool, 0.0f},
    {"module_soundevent_emitter.prop", "Sound Event Emitter - Play", Kind::Bool, 0.0f},
    {"module_soundevent_emitter.prop", "Sound Event Emitter - Show 3d Spheres", Kind::Bool, 0.0f},
    {"module_voicespeaker.prop", "Voice Speaker - Dialog Event", Kind::Event2, 0.0f},
    {"module_voicespeaker.prop", "Voice Speaker - 3D Dialog Event", Kind::Event2, 0.0f},
    {"module_voicespeaker.prop", "Voice Speaker - Sound Banks", Kind::Banks, 0.0f},
    {"module_sound_reverb_interface.prop", "Sound Reverb - Snapshot", Kind::Event1, 0.0f},
    {"module_sound_reverb_interface.prop", "Sound Reverb - Intensity", Kind::Float, 1.0f},
    {"module_sound_listener_interface.prop", "Sound Listener - Listener Agent", Kind::Text, 0.0f},
    {"module_sound_listener_interface.prop", "Sound Listener - Player Origin", Kind::Text, 0.0f},
    {"module_sound_listener_interface.prop", "Sound Listener - Max Move Distance Before Lerp", Kind::Float, 0.0f},
    {"module_sound_event_preload_interface.prop", "Sound Event Preload - Common Folders", Kind::Texts, 0.0f},
    {"module_sound_event_preload_interface.prop", "Sound Event Preload - Scene Folders", Kind::Texts, 0.0f},
};

TEST(SoundModuleFilesTest, EveryModuleFileHoldsItsKeysWithTheirTypesAndDefaults)
{
    TempFolder temp("sound_module_files");
    Ptr<TestFolderLocation> folder(new TestFolderLocation(temp.mPath, "<sound module files test>/"));
    const Ptr<ResourceConcreteLocation> location(folder.Get());
    const auto Location = [&] { return location; };
    ASSERT_TRUE(Sound3dInstance::CreateModuleProperties(Location()));
    ASSERT_TRUE(SoundSnapshotInstance::CreateModuleProperties(Location()));
    ASSERT_TRUE(SoundEventEmitterInstance::CreateModuleProperties(Location()));
    ASSERT_TRUE(VoiceSpeaker::CreateModuleProperties(Location()));
    ASSERT_TRUE(SoundReverbInterface::CreateModuleProperties(Location()));
    ASSERT_TRUE(SoundListenerInterface::CreateModuleProperties(Location()));
    ASSERT_TRUE(SoundSfxInterface::CreateModuleProperties(Location()));
    ASSERT_TRUE(SoundEventPreloadInterface::CreateModuleProperties(Location()));
    for (const char* file : {"module_sound_3d_params.prop", "module_sound_3d.prop", "module_soundsnapshot.prop",
                             "module_soundevent_emitter.prop", "module_voicespeaker.prop",
                             "module_sound_reverb_interface.prop", "module_sound_listener_interface.prop",
                             "module_sound_sfx_interface.prop", "module_sound_event_preload_interface.prop"})
    {
        SCOPED_TRACE(file);
        PropertySet read;
        ASSERT_TRUE(ReadPrefsFile(Location(), String(file), read));
        int32_t expectedCount = 0;
        for (const ExpectedKey& expected : kExpectedKeys)
        {
            if (std::string(expected.file) != file)
                continue;
            ++expectedCount;
            SCOPED_TRACE(expected.key);
            const Symbol key(expected.key);
            switch (expected.kind)
            {
            case Kind::Float:
                ASSERT_NE(read.GetKeyValue<float>(key), nullptr);
                EXPECT_EQ(*read.GetKeyValue<float>(key), expected.value);
                break;
            case Kind::Bool:
                ASSERT_NE(read.GetKeyValue<bool>(key), nullptr);
                EXPECT_EQ(*read.GetKeyValue<bool>(key), expected.value != 0.0f);
                break;
            case Kind::Sound:
                ASSERT_NE(read.GetKeyValue<Handle<SoundData>>(key), nullptr);
                EXPECT_TRUE(read.GetKeyValue<Handle<SoundData>>(key)->IsEmpty());
                break;
            case Kind::Event0:
                ASSERT_NE(read.GetKeyValue<SoundEventName<0>>(key), nullptr);
                EXPECT_TRUE(read.GetKeyValue<SoundEventName<0>>(key)->IsEmpty());
                break;
            case Kind::Event1:
                ASSERT_NE(read.GetKeyValue<SoundEventName<1>>(key), nullptr);
                EXPECT_TRUE(read.GetKeyValue<SoundEventName<1>>(key)->IsEmpty());
                break;
            case Kind::Event2:
                ASSERT_NE(read.GetKeyValue<SoundEventName<2>>(key), nullptr);
                EXPECT_TRUE(read.GetKeyValue<SoundEventName<2>>(key)->IsEmpty());
                break;
            case Kind::Banks:
                ASSERT_NE(read.GetKeyValue<VoiceSpeaker::BankSet>(key), nullptr);
                EXPECT_TRUE(read.GetKeyValue<VoiceSpeaker::BankSet>(key)->empty());
                break;
            case Kind::Text:
                ASSERT_NE(read.GetKeyValue<String>(key), nullptr);
                EXPECT_TRUE(read.GetKeyValue<String>(key)->empty());
                break;
            case Kind::Texts:
                ASSERT_NE(read.GetKeyValue<DCArray<String>>(key), nullptr);
                EXPECT_EQ(read.GetKeyValue<DCArray<String>>(key)->GetSize(), 0);
                break;
            }
        }
        EXPECT_EQ(read.GetNumKeys(false), expectedCount);
        // Only the 3D module's set has a parent: the params set.
        const bool hasParent = std::string(file) == "module_sound_3d.prop";
        ASSERT_EQ(read.GetParentList().size(), hasParent ? 1u : 0u);
        if (hasParent)
        {
            EXPECT_EQ(read.GetParentList().begin()->mhParent.GetObjectName(), Symbol("module_sound_3d_params.prop"));
        }
    }
}
} // namespace
