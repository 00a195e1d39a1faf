#include "fmod/FmodBankManifest.h"
#include "fmod/FmodDebug.h"
#include "fmod/FmodFailureInjection.h"
#include "fmod/FmodLowLevel.h"
#include "fmod/FmodMemory.h"
#include "fmod/FmodOutput.h"
#include "fmod/FmodStudio.h"
#include "support/ServedFmodFiles.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <thread>

namespace
{

std::vector<uint32_t> gFmodCallbackTypes;
FMOD_RESULT FmodTestSystemCallback(FMOD::System*, uint32_t type, void*, void*, void*)
{
    gFmodCallbackTypes.push_back(type);
    return FMOD_OK;
}

FMOD_GUID FmodTestGuid(uint32_t n)
{
    FMOD_GUID guid;
    guid.Data1 = n;
    guid.Data2 = 0x1234;
    guid.Data4[7] = static_cast<uint8_t>(n);
    return guid;
}

std::string FmodTestManifest()
{
    fmodstandin::BankManifest manifest;
    manifest.entries.push_back({false, FmodTestGuid(1), 2500, "event:/Music/Theme"});
    manifest.entries.push_back({false, FmodTestGuid(2), 0, "snapshot:/Pause"});
    manifest.entries.push_back({true, FmodTestGuid(3), 0, "bus:/"});
    manifest.entries.push_back({true, FmodTestGuid(4), 0, "bus:/SFX"});
    return fmodstandin::WriteBankManifest(manifest);
}

class FmodStandIn : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fmodstandin::ClearInjectedFailures();
        gServedFmodFiles.Reset();
        gFmodCallbackTypes.clear();
        gServedFmodFiles.files["master"] = FmodTestManifest();
        gServedFmodFiles.files["opaque"] = std::string("RIFF\x10\0\0\0FEV ", 12);
        gServedFmodFiles.files["broken"] = "VHBANK 1\nevent {nonsense} 1 event:/x\n";
        ASSERT_EQ(FMOD::Studio::System::create(&mStudio), FMOD_OK);
        ASSERT_EQ(mStudio->getLowLevelSystem(&mLowLevel), FMOD_OK);
        ASSERT_EQ(mLowLevel->setFileSystem(&ServedFmodFileOpen, &ServedFmodFileClose, &ServedFmodFileRead,
                                           &ServedFmodFileSeek, nullptr, nullptr, -1),
                  FMOD_OK);
        ASSERT_EQ(mLowLevel->setCallback(&FmodTestSystemCallback, 7), FMOD_OK);
        ASSERT_EQ(mStudio->initialize(256, 0, FMOD_INIT_3D_RIGHTHANDED, nullptr), FMOD_OK);
    }

    void TearDown() override
    {
        if (mStudio != nullptr)
        {
            EXPECT_EQ(mStudio->release(), FMOD_OK);
        }
        fmodstandin::ClearInjectedFailures();
    }

    FMOD::Studio::System* mStudio = nullptr;
    FMOD::System* mLowLevel = nullptr;
};

TEST_F(FmodStandIn, ManifestBankLoadsThroughTheHooksOnTheLoaderThread)
{
    FMOD::Studio::Bank* bank = nullptr;
    ASSERT_EQ(mStudio->loadBankFile("master", 0, &bank), FMOD_OK);
    ASSERT_NE(bank, nullptr);
    EXPECT_NE(gServedFmodFiles.openThread, std::this_thread::get_id());
    int32_t state = 0;
    EXPECT_EQ(bank->getLoadingState(&state), FMOD_OK);
    EXPECT_EQ(state, FMOD_STUDIO_LOADING_STATE_LOADED);

    int32_t events = 0;
    int32_t buses = 0;
    ASSERT_EQ(bank->getEventCount(&events), FMOD_OK);
    ASSERT_EQ(bank->getBusCount(&buses), FMOD_OK);
    EXPECT_EQ(events, 2);
    EXPECT_EQ(buses, 2);

    FMOD::Studio::EventDescription* list[2] = {};
    int32_t listed = 0;
    ASSERT_EQ(bank->getEventList(list, 2, &listed), FMOD_OK);
    ASSERT_EQ(listed, 2);
    int32_t length = 0;
    EXPECT_EQ(list[0]->getLength(&length), FMOD_OK);
    EXPECT_EQ(length, 2500);

    const FMOD_GUID sfx = FmodTestGuid(4);
    int32_t needed = 0;
    EXPECT_EQ(mStudio->lookupPath(&sfx, nullptr, 0, &needed), FMOD_OK);
    EXPECT_EQ(needed, 9);
    char path[16] = {};
    EXPECT_EQ(mStudio->lookupPath(&sfx, path, needed, &needed), FMOD_OK);
    EXPECT_STREQ(path, "bus:/SFX");

    // Loading the same file twice is refused; unloading invalidates the bank and what it brought.
    FMOD::Studio::Bank* again = nullptr;
    EXPECT_EQ(mStudio->loadBankFile("master", 0, &again), FMOD_ERR_EVENT_ALREADY_LOADED);
    FMOD::Studio::Bus* bus = nullptr;
    ASSERT_EQ(mStudio->getBusByID(&sfx, &bus), FMOD_OK);
    EXPECT_EQ(bank->unload(), FMOD_OK);
    EXPECT_FALSE(bank->isValid());
    EXPECT_FALSE(bus->isValid());
    EXPECT_FALSE(list[0]->isValid());
    EXPECT_EQ(bus->setFaderLevel(0.5f), FMOD_ERR_INVALID_HANDLE);
    EXPECT_EQ(mStudio->getBusByID(&sfx, &bus), FMOD_ERR_EVENT_NOTFOUND);
}

TEST_F(FmodStandIn, BankLoadResultsByFileKind)
{
    struct Case
    {
        const char* name;
        FMOD_RESULT result;
        int32_t events;
    };
    const Case cases[] = {
        {"master", FMOD_OK, 2},
        {"opaque", FMOD_OK, 0}, // made by other tools: loads empty
        {"broken", FMOD_ERR_FILE_BAD, -1},
        {"absent", FMOD_ERR_FILE_NOTFOUND, -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        FMOD::Studio::Bank* bank = nullptr;
        EXPECT_EQ(mStudio->loadBankFile(c.name, 0, &bank), c.result);
        if (c.events < 0)
        {
            EXPECT_EQ(bank, nullptr);
            continue;
        }
        int32_t events = -1;
        ASSERT_EQ(bank->getEventCount(&events), FMOD_OK);
        EXPECT_EQ(events, c.events);
    }
    int32_t banks = 0;
    EXPECT_EQ(mStudio->getBankCount(&banks), FMOD_OK);
    EXPECT_EQ(banks, 2);
}

// The messages the debug callback heard, with their levels.
std::vector<std::pair<FMOD_DEBUG_FLAGS, std::string>> gFmodDebugMessages;
FMOD_RESULT FmodTestDebugCallback(FMOD_DEBUG_FLAGS flags, const char*, int32_t, const char*, const char* message)
{
    gFmodDebugMessages.emplace_back(flags, message);
    return FMOD_OK;
}

// A refused manifest says which line is bad and why; the debug callback hears it as an error while
// it is set for errors, and nothing once it is taken away.
TEST_F(FmodStandIn, ARefusedBankTellsTheDebugCallbackWhichLineAndWhy)
{
    const std::string guid = fmodstandin::FormatGuid(FmodTestGuid(9));
    const struct
    {
        std::string text;
        const char* why;
    } cases[] = {
        {"VHBANK 1\nbus " + guid + " bus:/\nbus {0000000g-0000-0000-0000-000000000000} bus:/a\n", "line 3: bad GUID"},
        {"VHBANK 1\nevent " + guid + " x event:/a\n", "line 2: bad length"},
        {"VHBANK 1\r\n\nsound " + guid + " a\n", "line 3: unknown line kind \"sound\""},
        {"VHBANK 1\nbus " + guid + " \n", "line 2: bad path"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        fmodstandin::BankManifest manifest;
        std::string why;
        EXPECT_EQ(fmodstandin::ReadBankManifest(c.text.data(), c.text.size(), manifest, &why),
                  fmodstandin::BankManifestRead::Refused);
        EXPECT_EQ(why, c.why);
    }

    gFmodDebugMessages.clear();
    ASSERT_EQ(FMOD::Debug_Initialize(FMOD_DEBUG_LEVEL_ERROR, FMOD_DEBUG_MODE_CALLBACK, &FmodTestDebugCallback),
              FMOD_OK);
    FMOD::Studio::Bank* bank = nullptr;
    EXPECT_EQ(mStudio->loadBankFile("broken", 0, &bank), FMOD_ERR_FILE_BAD);
    ASSERT_EQ(gFmodDebugMessages.size(), 1u);
    EXPECT_EQ(gFmodDebugMessages[0].first, FMOD_DEBUG_LEVEL_ERROR);
    EXPECT_NE(gFmodDebugMessages[0].second.find("line 2: bad GUID"), std::string::npos) << gFmodDebugMessages[0].second;
    ASSERT_EQ(FMOD::Debug_Initialize(FMOD_DEBUG_LEVEL_NONE, FMOD_DEBUG_MODE_CALLBACK, nullptr), FMOD_OK);
    EXPECT_EQ(mStudio->loadBankFile("broken", 0, &bank), FMOD_ERR_FILE_BAD);
    EXPECT_EQ(gFmodDebugMessages.size(), 1u);
}

// A version-2 bank's events answer what the manifest says of them; a bad version-2 line refuses
// the whole bank with the line named to the debug callback.
TEST_F(FmodStandIn, Version2EventDescriptionsAnswerTheirAttributes)
{
    fmodstandin::BankManifest manifest;
    fmodstandin::BankManifestEntry looped;
    looped.guid = FmodTestGuid(21);
    looped.lengthMs = 4000;
    looped.path = "event:/Ambience/Wind";
    looped.is3D = true;
    looped.hasCue = true;
    looped.parameters.push_back({"Stop Trigger", 0, 0.0f, 1.0f, 0.0f});
    looped.parameters.push_back({"Speed", 0, -2.0f, 8.0f, 1.5f});
    looped.userProperties.push_back({"IgnorePlayerOrigin", fmodstandin::BankUserPropertyType::Boolean, 1, 0.0f, ""});
    looped.userProperties.push_back({"Layer", fmodstandin::BankUserPropertyType::Integer, 12, 0.0f, ""});
    looped.userProperties.push_back({"Gain", fmodstandin::BankUserPropertyType::Float, 0, 0.75f, ""});
    looped.userProperties.push_back({"Mood", fmodstandin::BankUserPropertyType::String, 0, 0.0f, "stormy"});
    manifest.entries.push_back(looped);
    fmodstandin::BankManifestEntry line;
    line.guid = FmodTestGuid(22);
    line.path = "event:/Voice/Line";
    line.oneShot = true;
    line.plays = fmodstandin::BankEventPlays::Programmer;
    manifest.entries.push_back(line);
    gServedFmodFiles.files["voice"] = fmodstandin::WriteBankManifest(manifest);

    FMOD::Studio::Bank* bank = nullptr;
    ASSERT_EQ(mStudio->loadBankFile("voice", 0, &bank), FMOD_OK);
    FMOD::Studio::EventDescription* wind = nullptr;
    FMOD::Studio::EventDescription* voice = nullptr;
    const FMOD_GUID windId = FmodTestGuid(21);
    const FMOD_GUID voiceId = FmodTestGuid(22);
    ASSERT_EQ(mStudio->getEventByID(&windId, &wind), FMOD_OK);
    ASSERT_EQ(mStudio->getEventByID(&voiceId, &voice), FMOD_OK);

    bool oneShot = true, is3D = false, cue = false;
    EXPECT_EQ(wind->isOneshot(&oneShot), FMOD_OK);
    EXPECT_EQ(wind->is3D(&is3D), FMOD_OK);
    EXPECT_EQ(wind->hasCue(&cue), FMOD_OK);
    EXPECT_FALSE(oneShot);
    EXPECT_TRUE(is3D);
    EXPECT_TRUE(cue);
    EXPECT_EQ(voice->isOneshot(&oneShot), FMOD_OK);
    EXPECT_EQ(voice->is3D(&is3D), FMOD_OK);
    EXPECT_EQ(voice->hasCue(&cue), FMOD_OK);
    EXPECT_TRUE(oneShot);
    EXPECT_FALSE(is3D);
    EXPECT_FALSE(cue);

    int32_t count = -1;
    EXPECT_EQ(wind->getParameterCount(&count), FMOD_OK);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(voice->getParameterCount(&count), FMOD_OK);
    EXPECT_EQ(count, 0);
    FMOD_STUDIO_PARAMETER_DESCRIPTION parameter;
    ASSERT_EQ(wind->getParameterByIndex(1, &parameter), FMOD_OK);
    EXPECT_STREQ(parameter.name, "Speed");
    EXPECT_EQ(parameter.index, 1);
    EXPECT_EQ(parameter.minimum, -2.0f);
    EXPECT_EQ(parameter.maximum, 8.0f);
    EXPECT_EQ(parameter.defaultvalue, 1.5f);
    EXPECT_EQ(wind->getParameterByIndex(2, &parameter), FMOD_ERR_INVALID_PARAM);
    EXPECT_EQ(wind->getParameterByIndex(-1, &parameter), FMOD_ERR_INVALID_PARAM);

    FMOD_STUDIO_USER_PROPERTY property;
    ASSERT_EQ(wind->getUserProperty("IgnorePlayerOrigin", &property), FMOD_OK);
    EXPECT_STREQ(property.name, "IgnorePlayerOrigin");
    EXPECT_EQ(property.type, FMOD_STUDIO_USER_PROPERTY_TYPE_BOOLEAN);
    EXPECT_EQ(property.boolvalue, 1);
    ASSERT_EQ(wind->getUserProperty("Layer", &property), FMOD_OK);
    EXPECT_EQ(property.type, FMOD_STUDIO_USER_PROPERTY_TYPE_INTEGER);
    EXPECT_EQ(property.intvalue, 12);
    ASSERT_EQ(wind->getUserProperty("Gain", &property), FMOD_OK);
    EXPECT_EQ(property.type, FMOD_STUDIO_USER_PROPERTY_TYPE_FLOAT);
    EXPECT_EQ(property.floatvalue, 0.75f);
    ASSERT_EQ(wind->getUserProperty("Mood", &property), FMOD_OK);
    EXPECT_EQ(property.type, FMOD_STUDIO_USER_PROPERTY_TYPE_STRING);
    EXPECT_STREQ(property.stringvalue, "stormy");
    EXPECT_EQ(wind->getUserProperty("Missing", &property), FMOD_ERR_EVENT_NOTFOUND);
    EXPECT_EQ(voice->getUserProperty("Layer", &property), FMOD_ERR_EVENT_NOTFOUND);
    EXPECT_EQ(wind->getUserProperty(nullptr, &property), FMOD_ERR_INVALID_PARAM);
    EXPECT_EQ(wind->isOneshot(nullptr), FMOD_ERR_INVALID_PARAM);

    ASSERT_EQ(bank->unload(), FMOD_OK);
    EXPECT_EQ(wind->is3D(&is3D), FMOD_ERR_INVALID_HANDLE);
    EXPECT_EQ(wind->getUserProperty("Layer", &property), FMOD_ERR_INVALID_HANDLE);

    gServedFmodFiles.files["voice2bad"] =
        "VHBANK 2\nevent " + fmodstandin::FormatGuid(FmodTestGuid(23)) + " 10 event:/a\noneshot\nplays wave a b\n";
    gFmodDebugMessages.clear();
    ASSERT_EQ(FMOD::Debug_Initialize(FMOD_DEBUG_LEVEL_ERROR, FMOD_DEBUG_MODE_CALLBACK, &FmodTestDebugCallback),
              FMOD_OK);
    EXPECT_EQ(mStudio->loadBankFile("voice2bad", 0, &bank), FMOD_ERR_FILE_BAD);
    ASSERT_EQ(FMOD::Debug_Initialize(FMOD_DEBUG_LEVEL_NONE, FMOD_DEBUG_MODE_CALLBACK, nullptr), FMOD_OK);
    ASSERT_EQ(gFmodDebugMessages.size(), 1u);
    EXPECT_NE(gFmodDebugMessages[0].second.find("line 4: bad plays line"), std::string::npos)
        << gFmodDebugMessages[0].second;
    const FMOD_GUID refusedId = FmodTestGuid(23);
    FMOD::Studio::EventDescription* refused = nullptr;
    EXPECT_NE(mStudio->getEventByID(&refusedId, &refused), FMOD_OK);
    EXPECT_EQ(refused, nullptr);
}

TEST_F(FmodStandIn, ReleasedObjectsAnswerInvalidHandle)
{
    FMOD::ChannelGroup* group = nullptr;
    FMOD::DSP* dsp = nullptr;
    ASSERT_EQ(mLowLevel->createChannelGroup("music", &group), FMOD_OK);
    ASSERT_EQ(mLowLevel->createDSPByType(FMOD_DSP_TYPE_LOWPASS_SIMPLE, &dsp), FMOD_OK);
    ASSERT_EQ(group->addDSP(0, dsp), FMOD_OK);
    EXPECT_EQ(dsp->release(), FMOD_OK);
    int32_t count = -1;
    EXPECT_EQ(group->getNumDSPs(&count), FMOD_OK);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(dsp->setParameterFloat(0, 1.0f), FMOD_ERR_INVALID_HANDLE);
    EXPECT_EQ(group->release(), FMOD_OK);
    EXPECT_EQ(group->setVolume(0.5f), FMOD_ERR_INVALID_HANDLE);

    FMOD::Studio::System* released = mStudio;
    ASSERT_EQ(mStudio->release(), FMOD_OK);
    mStudio = nullptr;
    EXPECT_FALSE(released->isValid());
    EXPECT_EQ(released->update(), FMOD_ERR_INVALID_HANDLE);
    EXPECT_EQ(mLowLevel->getVersion(nullptr), FMOD_ERR_INVALID_HANDLE);
}

TEST_F(FmodStandIn, ChannelGroupTreeCarriesVolumeMutePauseAndDsps)
{
    FMOD::ChannelGroup* master = nullptr;
    FMOD::ChannelGroup* bus = nullptr;
    FMOD::ChannelGroup* user = nullptr;
    ASSERT_EQ(mLowLevel->getMasterChannelGroup(&master), FMOD_OK);
    ASSERT_EQ(mLowLevel->createChannelGroup("sfx", &bus), FMOD_OK);
    ASSERT_EQ(mLowLevel->createChannelGroup("sfx_User", &user), FMOD_OK);
    ASSERT_EQ(bus->addGroup(user, true), FMOD_OK);
    EXPECT_EQ(user->addGroup(bus, true), FMOD_ERR_INVALID_PARAM); // no cycles

    FMOD::ChannelGroup* parent = nullptr;
    ASSERT_EQ(user->getParentGroup(&parent), FMOD_OK);
    EXPECT_EQ(parent, bus);
    ASSERT_EQ(bus->getParentGroup(&parent), FMOD_OK);
    EXPECT_EQ(parent, master);

    EXPECT_EQ(master->setVolume(0.5f), FMOD_OK);
    EXPECT_EQ(bus->setVolume(0.5f), FMOD_OK);
    float audibility = 0.0f;
    ASSERT_EQ(user->getAudibility(&audibility), FMOD_OK);
    EXPECT_FLOAT_EQ(audibility, 0.25f);
    EXPECT_EQ(bus->setMute(true), FMOD_OK);
    ASSERT_EQ(user->getAudibility(&audibility), FMOD_OK);
    EXPECT_EQ(audibility, 0.0f);
    EXPECT_EQ(bus->setMute(false), FMOD_OK);
    EXPECT_EQ(master->setPaused(true), FMOD_OK);
    ASSERT_EQ(user->getAudibility(&audibility), FMOD_OK);
    EXPECT_EQ(audibility, 0.0f);

    FMOD::DSP* low = nullptr;
    FMOD::DSP* high = nullptr;
    ASSERT_EQ(mLowLevel->createDSPByType(FMOD_DSP_TYPE_LOWPASS_SIMPLE, &low), FMOD_OK);
    ASSERT_EQ(mLowLevel->createDSPByType(FMOD_DSP_TYPE_HIGHPASS_SIMPLE, &high), FMOD_OK);
    ASSERT_EQ(bus->addDSP(0, low), FMOD_OK);
    ASSERT_EQ(bus->addDSP(0, high), FMOD_OK);
    FMOD::DSP* head = nullptr;
    ASSERT_EQ(bus->getDSP(0, &head), FMOD_OK);
    EXPECT_EQ(head, high);
    EXPECT_EQ(low->setParameterFloat(0, 1234.5f), FMOD_OK);
    float cutoff = 0.0f;
    EXPECT_EQ(low->getParameterFloat(0, &cutoff, nullptr, 0), FMOD_OK);
    EXPECT_EQ(cutoff, 1234.5f);
    EXPECT_EQ(low->setParameterFloat(8, 1.0f), FMOD_ERR_INVALID_PARAM);

    // Releasing a group moves its children to the master group.
    EXPECT_EQ(bus->release(), FMOD_OK);
    ASSERT_EQ(user->getParentGroup(&parent), FMOD_OK);
    EXPECT_EQ(parent, master);
    EXPECT_EQ(master->release(), FMOD_ERR_INVALID_PARAM);
}

TEST_F(FmodStandIn, RecordsReverbListenerAndMixerState)
{
    FMOD_REVERB_PROPERTIES reverb;
    reverb.DecayTime = 1490.0f;
    reverb.WetLevel = -7.99f;
    ASSERT_EQ(mLowLevel->setReverbProperties(0, &reverb), FMOD_OK);
    ASSERT_EQ(mLowLevel->setReverbProperties(0, &reverb), FMOD_OK);
    EXPECT_EQ(mLowLevel->setReverbProperties(4, &reverb), FMOD_ERR_INVALID_PARAM);
    FMOD_REVERB_PROPERTIES read;
    ASSERT_EQ(mLowLevel->getReverbProperties(0, &read), FMOD_OK);
    EXPECT_EQ(read.DecayTime, 1490.0f);
    EXPECT_EQ(read.WetLevel, -7.99f);

    FMOD_3D_ATTRIBUTES listener;
    listener.position = {1.0f, 2.0f, 3.0f};
    listener.forward = {0.0f, 0.0f, 1.0f};
    ASSERT_EQ(mStudio->setListenerAttributes(0, &listener), FMOD_OK);
    FMOD_3D_ATTRIBUTES readListener;
    ASSERT_EQ(mStudio->getListenerAttributes(0, &readListener), FMOD_OK);
    EXPECT_EQ(readListener.position.y, 2.0f);
    EXPECT_EQ(readListener.forward.z, 1.0f);

    ASSERT_EQ(mLowLevel->mixerSuspend(), FMOD_OK);
    fmodstandin::LowLevelObservation seen;
    ASSERT_TRUE(fmodstandin::ObserveLowLevelSystem(mLowLevel, seen));
    EXPECT_EQ(seen.reverbSetCount, 2);
    EXPECT_TRUE(seen.mixerSuspended);
    ASSERT_EQ(mLowLevel->mixerResume(), FMOD_OK);
    ASSERT_TRUE(fmodstandin::ObserveLowLevelSystem(mLowLevel, seen));
    EXPECT_FALSE(seen.mixerSuspended);
}

TEST_F(FmodStandIn, StudioBusLockGivesAChannelGroupThatFollowsTheBus)
{
    FMOD::Studio::Bank* bank = nullptr;
    ASSERT_EQ(mStudio->loadBankFile("master", 0, &bank), FMOD_OK);
    const FMOD_GUID sfxId = FmodTestGuid(4);
    FMOD::Studio::Bus* bus = nullptr;
    ASSERT_EQ(mStudio->getBusByID(&sfxId, &bus), FMOD_OK);
    FMOD::ChannelGroup* group = nullptr;
    EXPECT_EQ(bus->getChannelGroup(&group), FMOD_ERR_STUDIO_NOT_LOADED);
    ASSERT_EQ(bus->lockChannelGroup(), FMOD_OK);
    ASSERT_EQ(bus->getChannelGroup(&group), FMOD_OK);
    EXPECT_EQ(bus->setFaderLevel(0.25f), FMOD_OK);
    EXPECT_EQ(bus->setMute(true), FMOD_OK);
    float volume = 0.0f;
    bool mute = false;
    ASSERT_EQ(group->getVolume(&volume), FMOD_OK);
    ASSERT_EQ(group->getMute(&mute), FMOD_OK);
    EXPECT_EQ(volume, 0.25f);
    EXPECT_TRUE(mute);
    ASSERT_EQ(bus->unlockChannelGroup(), FMOD_OK);
    EXPECT_EQ(group->getVolume(&volume), FMOD_ERR_INVALID_HANDLE);
    EXPECT_EQ(bus->unlockChannelGroup(), FMOD_ERR_INVALID_PARAM);
}

// Each Studio bus's group sits in the group of the bus above it by path, the master bus "bus:/"
// above every other, so the master bus's fader and mute reach every bus; a bus whose bank came
// before the master bus's moves below it once the master bus has its group. A bus keeps its group
// while a bus below it needs it, and gives it up with the last of them.
TEST_F(FmodStandIn, StudioBusesSitBelowTheBusAboveThemSoTheMastersFaderReachesEveryBus)
{
    fmodstandin::BankManifest tree;
    tree.entries.push_back({true, FmodTestGuid(5), 0, "bus:/SFX/Steps"});
    tree.entries.push_back({true, FmodTestGuid(6), 0, "bus:/Voice"});
    tree.entries.push_back({true, FmodTestGuid(7), 0, "bus:/Ambience/Wind"});
    gServedFmodFiles.files["tree"] = fmodstandin::WriteBankManifest(tree);
    FMOD::Studio::Bank* treeBank = nullptr;
    FMOD::Studio::Bank* masterBank = nullptr;
    ASSERT_EQ(mStudio->loadBankFile("tree", 0, &treeBank), FMOD_OK);
    const auto busOf = [this](uint32_t n) {
        const FMOD_GUID id = FmodTestGuid(n);
        FMOD::Studio::Bus* bus = nullptr;
        EXPECT_EQ(mStudio->getBusByID(&id, &bus), FMOD_OK);
        return bus;
    };
    const auto groupOf = [](FMOD::Studio::Bus* bus) {
        FMOD::ChannelGroup* group = nullptr;
        return bus->getChannelGroup(&group) == FMOD_OK ? group : nullptr;
    };
    const auto parentOf = [](FMOD::ChannelGroup* group) {
        FMOD::ChannelGroup* parent = nullptr;
        EXPECT_EQ(group->getParentGroup(&parent), FMOD_OK);
        return parent;
    };
    FMOD::ChannelGroup* lowLevelMaster = nullptr;
    ASSERT_EQ(mLowLevel->getMasterChannelGroup(&lowLevelMaster), FMOD_OK);
    FMOD::Studio::Bus* voice = busOf(6);
    ASSERT_EQ(voice->lockChannelGroup(), FMOD_OK);
    EXPECT_EQ(parentOf(groupOf(voice)), lowLevelMaster); // no master bus yet
    ASSERT_EQ(mStudio->loadBankFile("master", 0, &masterBank), FMOD_OK);
    FMOD::Studio::Bus* master = busOf(3);
    FMOD::Studio::Bus* sfx = busOf(4);
    FMOD::Studio::Bus* steps = busOf(5);
    FMOD::Studio::Bus* wind = busOf(7);
    ASSERT_EQ(steps->lockChannelGroup(), FMOD_OK);
    ASSERT_EQ(wind->lockChannelGroup(), FMOD_OK);
    ASSERT_NE(groupOf(master), nullptr);
    ASSERT_NE(groupOf(sfx), nullptr);
    struct Below
    {
        FMOD::Studio::Bus* bus;
        FMOD::Studio::Bus* above;
    };
    for (const Below& below :
         {Below{master, nullptr}, Below{sfx, master}, Below{steps, sfx}, Below{voice, master}, Below{wind, master}})
        EXPECT_EQ(parentOf(groupOf(below.bus)), below.above != nullptr ? groupOf(below.above) : lowLevelMaster);
    const auto audibility = [&groupOf](FMOD::Studio::Bus* bus) {
        float value = -1.0f;
        EXPECT_EQ(groupOf(bus)->getAudibility(&value), FMOD_OK);
        return value;
    };
    ASSERT_EQ(master->setFaderLevel(0.5f), FMOD_OK);
    ASSERT_EQ(sfx->setFaderLevel(0.5f), FMOD_OK);
    EXPECT_FLOAT_EQ(audibility(steps), 0.25f);
    EXPECT_FLOAT_EQ(audibility(voice), 0.5f);
    EXPECT_FLOAT_EQ(audibility(wind), 0.5f);
    ASSERT_EQ(master->setMute(true), FMOD_OK);
    for (FMOD::Studio::Bus* bus : {sfx, steps, voice, wind})
        EXPECT_EQ(audibility(bus), 0.0f);
    // The master bus was never locked: its group goes with the last bus below that has one.
    EXPECT_EQ(master->unlockChannelGroup(), FMOD_ERR_INVALID_PARAM);
    ASSERT_EQ(steps->unlockChannelGroup(), FMOD_OK);
    EXPECT_EQ(groupOf(sfx), nullptr);
    ASSERT_EQ(voice->unlockChannelGroup(), FMOD_OK);
    EXPECT_NE(groupOf(master), nullptr);
    ASSERT_EQ(wind->unlockChannelGroup(), FMOD_OK);
    EXPECT_EQ(groupOf(master), nullptr);
}

TEST_F(FmodStandIn, MemoryBeyondThePoolFailsAndCallsBack)
{
    ASSERT_EQ(mStudio->release(), FMOD_OK);
    mStudio = nullptr;
    static char pool[1];
    // The pool is only as large as the objects of a system and a little more: the bank's bytes
    // do not fit.
    ASSERT_EQ(FMOD_Memory_Initialize(pool, 20000, nullptr, nullptr, nullptr, 0xFFFFFFFFu), FMOD_OK);
    ASSERT_EQ(FMOD::Studio::System::create(&mStudio), FMOD_OK);
    EXPECT_EQ(FMOD_Memory_Initialize(pool, 1, nullptr, nullptr, nullptr, 0), FMOD_ERR_INITIALIZED);
    ASSERT_EQ(mStudio->getLowLevelSystem(&mLowLevel), FMOD_OK);
    ASSERT_EQ(mLowLevel->setFileSystem(&ServedFmodFileOpen, &ServedFmodFileClose, &ServedFmodFileRead,
                                       &ServedFmodFileSeek, nullptr, nullptr, -1),
              FMOD_OK);
    ASSERT_EQ(mLowLevel->setCallback(&FmodTestSystemCallback, FMOD_SYSTEM_CALLBACK_MEMORYALLOCATIONFAILED), FMOD_OK);
    ASSERT_EQ(mStudio->initialize(256, 0, 0, nullptr), FMOD_OK);
    int32_t current = 0;
    int32_t maximum = 0;
    ASSERT_EQ(FMOD_Memory_GetStats(&current, &maximum, false), FMOD_OK);
    EXPECT_GT(current, 0);
    EXPECT_GE(maximum, current);

    gServedFmodFiles.files["large"] = FmodTestManifest() + std::string(30000, '\n');
    FMOD::Studio::Bank* bank = nullptr;
    EXPECT_EQ(mStudio->loadBankFile("large", 0, &bank), FMOD_ERR_MEMORY);
    EXPECT_EQ(bank, nullptr);
    ASSERT_EQ(gFmodCallbackTypes.size(), 1u);
    EXPECT_EQ(gFmodCallbackTypes[0], FMOD_SYSTEM_CALLBACK_MEMORYALLOCATIONFAILED);
    int32_t after = 0;
    ASSERT_EQ(FMOD_Memory_GetStats(&after, nullptr, false), FMOD_OK);
    EXPECT_EQ(after, current);
}

TEST_F(FmodStandIn, InjectedFailuresAnswerInsteadOfTheCall)
{
    struct Case
    {
        const char* call;
        int32_t count;
    };
    const Case cases[] = {{"Studio::System::create", 1}, {"Studio::System::loadBankFile", 2}};
    fmodstandin::InjectFailure(cases[0].call, FMOD_ERR_MEMORY, cases[0].count);
    FMOD::Studio::System* other = nullptr;
    EXPECT_EQ(FMOD::Studio::System::create(&other), FMOD_ERR_MEMORY);
    EXPECT_EQ(other, nullptr);
    ASSERT_EQ(FMOD::Studio::System::create(&other), FMOD_OK); // one use only
    EXPECT_EQ(other->release(), FMOD_OK);

    fmodstandin::InjectFailure(cases[1].call, FMOD_ERR_FILE_BAD, cases[1].count);
    FMOD::Studio::Bank* bank = nullptr;
    EXPECT_EQ(mStudio->loadBankFile("master", 0, &bank), FMOD_ERR_FILE_BAD);
    EXPECT_EQ(mStudio->loadBankFile("master", 0, &bank), FMOD_ERR_FILE_BAD);
    EXPECT_EQ(gServedFmodFiles.opens, 0);
    EXPECT_EQ(mStudio->loadBankFile("master", 0, &bank), FMOD_OK);
    EXPECT_EQ(FMOD::Studio::System::create(&other, 0x10700), FMOD_ERR_HEADER_MISMATCH);
}

TEST_F(FmodStandIn, DeviceCallbacksReachTheSystemCallbackByMask)
{
    ASSERT_EQ(mLowLevel->setCallback(&FmodTestSystemCallback, FMOD_SYSTEM_CALLBACK_DEVICELOST), FMOD_OK);
    fmodstandin::RaiseSystemCallback(mLowLevel, FMOD_SYSTEM_CALLBACK_DEVICELISTCHANGED);
    fmodstandin::RaiseSystemCallback(mLowLevel, FMOD_SYSTEM_CALLBACK_DEVICELOST);
    ASSERT_EQ(gFmodCallbackTypes.size(), 1u);
    EXPECT_EQ(gFmodCallbackTypes[0], FMOD_SYSTEM_CALLBACK_DEVICELOST);
}

TEST(FmodBankManifest, ReadsWhatItWritesAndRefusesBadLines)
{
    const std::string written = FmodTestManifest();
    fmodstandin::BankManifest read;
    ASSERT_EQ(fmodstandin::ReadBankManifest(written.data(), written.size(), read),
              fmodstandin::BankManifestRead::Manifest);
    ASSERT_EQ(read.entries.size(), 4u);
    EXPECT_EQ(read.entries[0].path, "event:/Music/Theme");
    EXPECT_EQ(read.entries[0].lengthMs, 2500);
    EXPECT_TRUE(read.entries[0].guid == FmodTestGuid(1));
    EXPECT_TRUE(read.entries[3].isBus);

    struct Case
    {
        std::string text;
        fmodstandin::BankManifestRead result;
        size_t entries;
    };
    const std::string guid = fmodstandin::FormatGuid(FmodTestGuid(9));
    const Case cases[] = {
        {"", fmodstandin::BankManifestRead::Opaque, 0},
        {"VHBANK 1", fmodstandin::BankManifestRead::Opaque, 0},
        {"VHBANK 3\n", fmodstandin::BankManifestRead::Opaque, 0},
        {"VHBANK 2\n", fmodstandin::BankManifestRead::Manifest, 0},
        {"VHBANK 1\r\nbus " + guid + " bus:/With Blank\r\n", fmodstandin::BankManifestRead::Manifest, 1},
        {"VHBANK 1\n\n\nevent " + guid + " 5 event:/a\n", fmodstandin::BankManifestRead::Manifest, 1},
        {"VHBANK 1\nevent " + guid + " x event:/a\n", fmodstandin::BankManifestRead::Refused, 0},
        {"VHBANK 1\nevent " + guid + " 5\n", fmodstandin::BankManifestRead::Refused, 0},
        {"VHBANK 1\nsound " + guid + " a\n", fmodstandin::BankManifestRead::Refused, 0},
        {"VHBANK 1\nbus {0000000g-0000-0000-0000-000000000000} bus:/\n", fmodstandin::BankManifestRead::Refused, 0},
        {"VHBANK 1\nevent " + guid + " 1234567890 event:/a\n", fmodstandin::BankManifestRead::Refused, 0},
        {"VHBANK 1\nbus " + guid + " bus:/a\r\r\n", fmodstandin::BankManifestRead::Refused, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        fmodstandin::BankManifest manifest;
        EXPECT_EQ(fmodstandin::ReadBankManifest(c.text.data(), c.text.size(), manifest), c.result);
        EXPECT_EQ(manifest.entries.size(), c.entries);
    }
}

TEST(FmodBankManifest, GuidTextRoundTrips)
{
    FMOD_GUID guid;
    guid.Data1 = 0xDEADBEEF;
    guid.Data2 = 0x0102;
    guid.Data3 = 0xA0B0;
    for (int i = 0; i < 8; ++i)
        guid.Data4[i] = static_cast<uint8_t>(0x10 * i + i);
    const std::string text = fmodstandin::FormatGuid(guid);
    EXPECT_EQ(text, "{deadbeef-0102-a0b0-0011-223344556677}");
    FMOD_GUID parsed;
    ASSERT_TRUE(fmodstandin::ParseGuid(text, parsed));
    EXPECT_TRUE(parsed == guid);
    EXPECT_FALSE(fmodstandin::ParseGuid(text.substr(1), parsed));
}

// Headless (no driver named, or "dummy"): the output opens without SDL's audio and its device
// thread, so there is no thread to wait for at release; it mixes whole periods as the system is
// updated.
TEST(FmodOutputThreaded, HeadlessOutputMixesOnUpdatesWithoutSdlAudio)
{
    const char* previous = std::getenv("SDL_AUDIODRIVER");
    const std::string kept = previous != nullptr ? previous : "";
    for (const char* driver : {static_cast<const char*>(nullptr), "dummy"})
    {
        SCOPED_TRACE(driver != nullptr ? driver : "(none)");
        if (driver != nullptr)
            setenv("SDL_AUDIODRIVER", driver, 1);
        else
            unsetenv("SDL_AUDIODRIVER");
        fmodstandin::ClearInjectedFailures();
        FMOD::Studio::System* studio = nullptr;
        ASSERT_EQ(FMOD::Studio::System::create(&studio), FMOD_OK);
        ASSERT_EQ(studio->initialize(32, 0, 0, nullptr), FMOD_OK);
        EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
        FMOD::System* lowLevel = nullptr;
        ASSERT_EQ(studio->getLowLevelSystem(&lowLevel), FMOD_OK);
        int32_t drivers = 0;
        ASSERT_EQ(lowLevel->getNumDrivers(&drivers), FMOD_OK);
        EXPECT_EQ(drivers, 1);
        int32_t rate = 0;
        int32_t speakers = 0;
        ASSERT_EQ(lowLevel->getSoftwareFormat(&rate, nullptr, &speakers), FMOD_OK);
        EXPECT_EQ(rate, 48000);
        EXPECT_EQ(speakers, 2);
        fmodstandin::LowLevelObservation seen;
        for (int i = 0; i < 2000 && seen.framesMixed < 2u * fmodstandin::OutputDevice::kPeriodFrames; ++i)
        {
            ASSERT_EQ(studio->update(), FMOD_OK);
            ASSERT_TRUE(fmodstandin::ObserveLowLevelSystem(lowLevel, seen));
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_TRUE(seen.outputOpen);
        EXPECT_GE(seen.framesMixed, 2u * fmodstandin::OutputDevice::kPeriodFrames);
        EXPECT_EQ(seen.framesMixed % fmodstandin::OutputDevice::kPeriodFrames, 0u);
        EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
        ASSERT_EQ(studio->release(), FMOD_OK);
    }
    if (previous != nullptr)
        setenv("SDL_AUDIODRIVER", kept.c_str(), 1);
    else
        unsetenv("SDL_AUDIODRIVER");
}

// The owner's choice wins over the environment: the clock's output with SDL_AUDIODRIVER naming the
// disk driver (SDL's audio never starts, nothing is written), and SDL's device asked for where its
// driver cannot start: the debug callback hears one error with SDL's reason, and the headless output
// stands in (one driver, whole periods mixed on updates), so time goes on, silent.
TEST(FmodOutputThreaded, TheOwnersChoiceOfOutputWinsAndADeviceThatCannotOpenLeavesTheClocks)
{
    const char* previous = std::getenv("SDL_AUDIODRIVER");
    const std::string kept = previous != nullptr ? previous : "";
    const std::string file = ::testing::TempDir() + "fmod_output_choice_" + std::to_string(getpid()) + ".raw";
    std::remove(file.c_str());
    setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    struct Case
    {
        fmodstandin::OutputChoice choice;
        const char* driver;
        size_t errors;
    };
    for (const Case& c : {Case{fmodstandin::OutputChoice::Clock, "disk", 0},
                          Case{fmodstandin::OutputChoice::Device, "no-such-driver", 1}})
    {
        SCOPED_TRACE(c.driver);
        setenv("SDL_AUDIODRIVER", c.driver, 1);
        fmodstandin::SetOutputChoice(c.choice);
        fmodstandin::ClearInjectedFailures();
        gFmodDebugMessages.clear();
        ASSERT_EQ(FMOD::Debug_Initialize(FMOD_DEBUG_LEVEL_ERROR, FMOD_DEBUG_MODE_CALLBACK, &FmodTestDebugCallback),
                  FMOD_OK);
        FMOD::Studio::System* studio = nullptr;
        ASSERT_EQ(FMOD::Studio::System::create(&studio), FMOD_OK);
        ASSERT_EQ(studio->initialize(32, 0, 0, nullptr), FMOD_OK);
        EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
        ASSERT_EQ(gFmodDebugMessages.size(), c.errors);
        if (c.errors > 0)
        {
            EXPECT_EQ(gFmodDebugMessages[0].first, FMOD_DEBUG_LEVEL_ERROR);
            EXPECT_NE(gFmodDebugMessages[0].second.find("the sound device cannot be opened: "), std::string::npos)
                << gFmodDebugMessages[0].second;
            EXPECT_NE(gFmodDebugMessages[0].second.find("no-such-driver"), std::string::npos)
                << gFmodDebugMessages[0].second;
        }
        FMOD::System* lowLevel = nullptr;
        ASSERT_EQ(studio->getLowLevelSystem(&lowLevel), FMOD_OK);
        int32_t drivers = 0;
        ASSERT_EQ(lowLevel->getNumDrivers(&drivers), FMOD_OK);
        EXPECT_EQ(drivers, 1);
        fmodstandin::LowLevelObservation seen;
        for (int i = 0; i < 2000 && seen.framesMixed < fmodstandin::OutputDevice::kPeriodFrames; ++i)
        {
            ASSERT_EQ(studio->update(), FMOD_OK);
            ASSERT_TRUE(fmodstandin::ObserveLowLevelSystem(lowLevel, seen));
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_GE(seen.framesMixed, static_cast<uint64_t>(fmodstandin::OutputDevice::kPeriodFrames));
        EXPECT_EQ(seen.framesMixed % fmodstandin::OutputDevice::kPeriodFrames, 0u);
        ASSERT_EQ(studio->release(), FMOD_OK);
        ASSERT_EQ(FMOD::Debug_Initialize(FMOD_DEBUG_LEVEL_NONE, FMOD_DEBUG_MODE_CALLBACK, nullptr), FMOD_OK);
    }
    fmodstandin::SetOutputChoice(fmodstandin::OutputChoice::Environment);
    std::ifstream written(file);
    EXPECT_FALSE(written.good()) << "the disk driver was started";
    if (previous != nullptr)
        setenv("SDL_AUDIODRIVER", kept.c_str(), 1);
    else
        unsetenv("SDL_AUDIODRIVER");
}

// The output device runs freely on SDL's thread; the disk driver writes what was mixed, which is
// silence until sounds play.
TEST(FmodOutputThreaded, DiskDriverWritesSilenceWhileTheSystemRuns)
{
    const std::string file = ::testing::TempDir() + "fmod_output_disk_" + std::to_string(getpid()) + ".raw";
    std::remove(file.c_str());
    const char* previous = std::getenv("SDL_AUDIODRIVER");
    const std::string kept = previous != nullptr ? previous : "";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    setenv("SDL_DISKAUDIODELAY", "1", 1);
    fmodstandin::ClearInjectedFailures();
    FMOD::Studio::System* studio = nullptr;
    ASSERT_EQ(FMOD::Studio::System::create(&studio), FMOD_OK);
    ASSERT_EQ(studio->initialize(32, 0, 0, nullptr), FMOD_OK);
    FMOD::System* lowLevel = nullptr;
    ASSERT_EQ(studio->getLowLevelSystem(&lowLevel), FMOD_OK);
    int32_t drivers = 0;
    ASSERT_EQ(lowLevel->getNumDrivers(&drivers), FMOD_OK);
    EXPECT_EQ(drivers, 1);
    int32_t rate = 0;
    int32_t speakers = 0;
    ASSERT_EQ(lowLevel->getSoftwareFormat(&rate, nullptr, &speakers), FMOD_OK);
    EXPECT_EQ(rate, 48000);
    EXPECT_EQ(speakers, 2);
    fmodstandin::LowLevelObservation seen;
    for (int i = 0; i < 2000 && seen.framesMixed < 4096; ++i)
    {
        ASSERT_TRUE(fmodstandin::ObserveLowLevelSystem(lowLevel, seen));
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(seen.outputOpen);
    EXPECT_GE(seen.framesMixed, 4096u);
    ASSERT_EQ(studio->release(), FMOD_OK);
    if (previous != nullptr)
        setenv("SDL_AUDIODRIVER", kept.c_str(), 1);
    else
        unsetenv("SDL_AUDIODRIVER");

    std::ifstream in(file, std::ios::binary);
    const std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GE(written.size(), 4096u * 8u);
    EXPECT_EQ(written.find_first_not_of('\0'), std::string::npos);
}

} // namespace
