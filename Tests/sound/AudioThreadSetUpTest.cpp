#include "AudioThreadTestSupport.h"

#include "fmod/FmodLowLevel.h"
#include "fmod/FmodStudio.h"
#include "sound/AudioBusSetUp.h"
#include "sound/AudioEventSystemBus.h"
#include "sound/AudioLowLevelBus.h"
#include "sound/SoundBusDescription.h"
#include "support/ConsoleCapture.h"

#include <cmath>
#include <fstream>
#include <map>

namespace
{

using SoundSystemInternal::AudioThread::EventSystemBus;
using SoundSystemInternal::AudioThread::LowLevelBus;

std::string GroupName(FMOD::ChannelGroup* group)
{
    char name[64] = {};
    if (group == nullptr || group->getName(name, sizeof(name)) != FMOD_OK)
        return "";
    return name;
}

using AudioThreadSetUp = SteppedAudioThread;

TEST_F(AudioThreadSetUp, WithoutBanksTheDefaultLowLevelBusesAreAnnounced)
{
    ASSERT_TRUE(Begin());
    EXPECT_EQ(mReplies.initComplete, (std::vector<uint8_t>{0, 0, 0}));
    EXPECT_FALSE(mState.mbEventSystemMode);

    struct Case
    {
        const char* name;
        int32_t kind;
        int32_t control;
    };
    const Case cases[] = {{"master", 0, 0}, {"music", 1, 1}, {"sfx", 4, 4}, {"ambient", 3, 3}, {"voice", 2, 2}};
    ASSERT_EQ(mReplies.buses.size(), 5u);
    std::map<std::string, AudioReplies::CreatedBus> announced;
    for (const AudioReplies::CreatedBus& bus : mReplies.buses)
        announced[bus.name] = bus;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(announced.count(c.name), 1u);
        const AudioReplies::CreatedBus& reply = announced[c.name];
        EXPECT_EQ(reply.kind, c.kind);
        EXPECT_EQ(reply.key, Symbol(c.name));
        EXPECT_EQ(reply.parent, std::string(c.name) == "master" ? Symbol() : Symbol("master"));
        LowLevelBus& bus = BusNamed<LowLevelBus>(c.name);
        EXPECT_EQ(mState.mUserControlBuses[c.control], &bus);
        EXPECT_EQ(GroupName(bus.GetChannelGroup()), std::string(c.name) + "_User");
        FMOD::ChannelGroup* parent = nullptr;
        ASSERT_EQ(bus.mpUserGroup->getParentGroup(&parent), FMOD_OK);
        EXPECT_EQ(parent, bus.mpMainGroup);
    }
    // Announced in map order: by the Symbols of the names.
    for (size_t i = 1; i < mReplies.buses.size(); ++i)
        EXPECT_LT(mReplies.buses[i - 1].key, mReplies.buses[i].key);
}

TEST_F(AudioThreadSetUp, ABusHolderShapesTheTreeAndTheKinds)
{
    SoundBusSystem::BusHolder holder;
    holder.masterBus.fVolumedB = -6.0f;
    SoundBusSystem::BusDescription& sfx = holder.masterBus.children[String("sfx")];
    sfx.fReverbWetLeveldB = -3.0f;
    sfx.bEnableLowPass = true;
    sfx.fLowPassFrequencyCutoff = 8000.0f;
    SoundBusSystem::BusDescription& music = sfx.children[String("music")];
    music.bEnableHighPass = true;
    music.fHighPassFrequencyCutoff = 300.0f;
    holder.masterBus.children[String("voice")].fReverbWetLeveldB = -1.0f;
    mState.mpBusHolder = &holder;
    ASSERT_TRUE(Begin());
    EXPECT_EQ(mReplies.initComplete, (std::vector<uint8_t>{0, 1, 0}));

    struct Case
    {
        const char* name;
        int32_t kind;
        bool userGroup;
        const char* parent;
    };
    // "ambient" is missing from the description and made under the master; "music" is a child of
    // "sfx" and still the music bus.
    const Case cases[] = {{"master", 0, true, nullptr},
                          {"sfx", -1, false, "master"},
                          {"music", 1, true, "sfx"},
                          {"voice", -1, false, "master"},
                          {"ambient", 3, true, "master"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        LowLevelBus& bus = BusNamed<LowLevelBus>(c.name);
        EXPECT_EQ(bus.mKind, c.kind);
        EXPECT_EQ(bus.mpUserGroup != nullptr, c.userGroup);
        EXPECT_EQ(bus.mpParent != nullptr ? std::string(bus.mpParent->mName.c_str()) : "", c.parent ? c.parent : "");
    }
    // "voice" came from the description as another bus, yet still takes the voice control.
    EXPECT_EQ(mState.mUserControlBuses[2], &BusNamed<LowLevelBus>("voice"));
    EXPECT_EQ(mState.mUserControlBuses[1], &BusNamed<LowLevelBus>("music"));
    EXPECT_EQ(mState.mUserControlBuses[4], &BusNamed<LowLevelBus>("sfx"));

    LowLevelBus& musicBus = BusNamed<LowLevelBus>("music");
    EXPECT_FLOAT_EQ(musicBus.mAccumulatedReverbLevel, -3.0f);
    EXPECT_FLOAT_EQ(BusNamed<LowLevelBus>("master").mLinearVolume, std::pow(10.0f, -0.3f));
    EXPECT_TRUE(BusNamed<LowLevelBus>("sfx").HasLowPass());
    EXPECT_TRUE(musicBus.HasHighPass());
    float cutoff = 0.0f;
    ASSERT_NE(BusNamed<LowLevelBus>("sfx").mpLowPass, nullptr);
    BusNamed<LowLevelBus>("sfx").mpLowPass->getParameterFloat(0, &cutoff, nullptr, 0);
    EXPECT_EQ(cutoff, 8000.0f);
    for (const AudioReplies::CreatedBus& reply : mReplies.buses)
    {
        if (reply.name == "sfx")
        {
            EXPECT_TRUE(reply.lowPass && !reply.highPass);
        }
    }
}

TEST_F(AudioThreadSetUp, ASecondBusOfAUsedNameLivesUnderItsParentOnly)
{
    SoundBusSystem::BusHolder holder;
    holder.masterBus.children[String("music")].fVolumedB = -1.0f;
    holder.masterBus.children[String("sfx")].children[String("music")].fVolumedB = -2.0f;
    mState.mpBusHolder = &holder;
    ASSERT_TRUE(Begin());
    LowLevelBus& sfx = BusNamed<LowLevelBus>("sfx");
    ASSERT_EQ(sfx.mChildren.size(), 1u);
    LowLevelBus& mapped = BusNamed<LowLevelBus>("music");
    EXPECT_NE(sfx.mChildren[0].Get(), &mapped);
    EXPECT_EQ(sfx.mChildren[0]->mRefCount.load(), 1); // held by its parent alone
    EXPECT_FLOAT_EQ(sfx.mChildren[0]->mLinearVolume, std::pow(10.0f, -0.1f));
    EXPECT_EQ(mReplies.buses.size(), 5u);
}

TEST_F(AudioThreadSetUp, DescriptionTreesDeeperThanTheLimitAreCut)
{
    SoundBusSystem::BusHolder holder;
    SoundBusSystem::BusDescription* at = &holder.masterBus;
    for (int depth = 1; depth <= 40; ++depth)
        at = &at->children[String(("level" + std::to_string(depth)).c_str())];
    mState.mpBusHolder = &holder;
    ConsoleCapture console;
    ASSERT_TRUE(Begin());
    EXPECT_EQ(mState.mBuses.count(Symbol("level31")), 1u);
    EXPECT_EQ(mState.mBuses.count(Symbol("level32")), 0u);
    EXPECT_EQ(console.TextsOf("Sound").size(), 1u);
}

TEST_F(AudioThreadSetUp, ManifestMasterBanksGiveEventModeAndTheCatalogues)
{
    StudioTestProject project({"bus:/", "bus:/Music", "bus:/Voice", "bus:/Ambience", "vca:/Other"});
    ASSERT_TRUE(Begin(project.Location(), project.Location()));
    EXPECT_EQ(mReplies.initComplete, (std::vector<uint8_t>{0, 0, 1}));
    EXPECT_TRUE(mState.mbEventSystemMode);

    const Symbol theme(SoundSystemInternal::AudioThread::FormatGuidText(StudioTestProject::Guid(1)));
    const Symbol pause(SoundSystemInternal::AudioThread::FormatGuidText(StudioTestProject::Guid(2)));
    const Symbol line(SoundSystemInternal::AudioThread::FormatGuidText(StudioTestProject::Guid(3)));
    struct Case
    {
        const SoundSystemInternal::AudioThread::Catalogue* catalogue;
        Symbol key;
        const char* path;
    };
    const Case cases[] = {{&mState.mEventCatalogue, theme, "/Music/Theme"},
                          {&mState.mSnapshotCatalogue, pause, "/Pause"},
                          {&mState.mLanguageEventCatalogue, line, "/Langs/en/line1"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        ASSERT_EQ(c.catalogue->size(), 1u);
        auto it = c.catalogue->find(c.key);
        ASSERT_NE(it, c.catalogue->end());
        EXPECT_STREQ(it->second.pathText.c_str(), c.path);
        EXPECT_EQ(it->second.path, Symbol(c.path));
        EXPECT_EQ(SoundSystemInternal::AudioThread::KeyFromPath(mState, Symbol(c.path)), c.key);
    }
    EXPECT_EQ(mState.mBusCatalogue.size(), 4u); // "vca:/Other" is not a bus path
    EXPECT_EQ(SoundSystemInternal::AudioThread::KeyFromPath(mState, Symbol("/Elsewhere")), Symbol());

    // Studio buses are announced without a name, keyed by their GUID text; no "/SFX": the sfx
    // control is the master's.
    ASSERT_EQ(mReplies.buses.size(), 4u);
    for (const AudioReplies::CreatedBus& reply : mReplies.buses)
    {
        EXPECT_EQ(reply.name, "");
        EXPECT_EQ(mState.mBusCatalogue.count(reply.key), 1u);
    }
    const Symbol masterKey = SoundSystemInternal::AudioThread::BusKeyFromPath(mState, Symbol("/"));
    EXPECT_EQ(mState.mUserControlBuses[4], mState.mBuses[masterKey].Get());
    EXPECT_EQ(mState.mUserControlBuses[0], mState.mBuses[masterKey].Get());
    EXPECT_EQ(mState.mUserControlBuses[3]->mKind, 3);
    FMOD::ChannelGroup* group = mState.mUserControlBuses[1]->GetChannelGroup();
    EXPECT_NE(group, nullptr); // locked, so it exists while nothing plays
}

TEST_F(AudioThreadSetUp, AMissingStringsBankLeavesLowLevelMode)
{
    StudioTestProject project({"bus:/"}, false);
    ASSERT_TRUE(Begin(project.Location(), project.Location()));
    EXPECT_FALSE(mState.mbEventSystemMode);
    EXPECT_EQ(mState.mpMasterBank, nullptr); // unloaded again
    EXPECT_EQ(mReplies.buses.size(), 5u);
    EXPECT_EQ(mReplies.initComplete, (std::vector<uint8_t>{0, 0, 0}));
}

// A master bank the stand-in refuses leaves sound in low-level mode, and the console (stderr in an
// unattended run) names the bank and the reason.
TEST_F(AudioThreadSetUp, ARefusedMasterBankIsNamedWithItsReason)
{
    const std::string guid = "{abc00001-0000-0000-0000-000000000001}";
    const struct
    {
        const char* label;
        std::string masterBank;
        std::string stringsBank;
        const char* bank;
        const char* reason;
    } cases[] = {
        {"bad GUID", "VHBANK 1\nbus " + guid + " bus:/\nevent {nonsense} 1 event:/x\n", "strings", "Master Bank.bank",
         "line 3: bad GUID"},
        {"bad length", "VHBANK 1\nevent " + guid + " 12x event:/x\n", "strings", "Master Bank.bank",
         "line 2: bad length"},
        {"unknown line kind", "VHBANK 1\nsound " + guid + " sound:/x\n", "strings", "Master Bank.bank",
         "line 2: unknown line kind \"sound\""},
        {"refused strings bank", "VHBANK 1\nbus " + guid + " bus:/\n", "VHBANK 1\nbus " + guid + "\n",
         "Master Bank.strings.bank", "line 2: bad GUID"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        TempFolder folder("refused_master_bank");
        std::ofstream(folder.mPath / "Master Bank.bank", std::ios::binary) << c.masterBank;
        std::ofstream(folder.mPath / "Master Bank.strings.bank", std::ios::binary) << c.stringsBank;
        TestFolderLocation location(folder.mPath, "<RefusedProject>");
        ConsoleCapture console;
        SoundSystemInternal::AudioThread::State state;
        state.mpReplyQueue = &mReplyQueue;
        ASSERT_TRUE(SoundSystemInternal::AudioThread::BeginAudioThread(state, Symbol("<RefusedProject>"),
                                                                       Symbol("<RefusedProject>")));
        EXPECT_FALSE(state.mbEventSystemMode);
        EXPECT_EQ(state.mpMasterBank, nullptr);
        EXPECT_TRUE(state.mEventCatalogue.empty());
        EXPECT_TRUE(state.mBusCatalogue.empty());
        bool named = false;
        for (const std::string& line : console.TextsOf("Sound"))
            named = named || (line.find(std::string("\"") + c.bank + "\"") != std::string::npos &&
                              line.find(c.reason) != std::string::npos);
        EXPECT_TRUE(named) << (console.TextsOf("Sound").empty() ? "" : console.TextsOf("Sound")[0]);
        SoundSystemInternal::AudioThread::EndAudioThread(state);
    }
}

TEST_F(AudioThreadSetUp, AFailedFmodStartReportsFailureAndNothingElse)
{
    const char* calls[] = {"Studio::System::create", "Studio::System::getLowLevelSystem", "Studio::System::initialize"};
    for (const char* call : calls)
    {
        SCOPED_TRACE(call);
        fmodstandin::ClearInjectedFailures();
        fmodstandin::InjectFailure(call, FMOD_ERR_INITIALIZATION);
        mReplies = AudioReplies();
        SoundSystemInternal::AudioThread::State state;
        state.mpReplyQueue = &mReplyQueue;
        EXPECT_FALSE(SoundSystemInternal::AudioThread::BeginAudioThread(state, Symbol(), Symbol()));
        mReplyQueue.Dispatch(mReplyHandlers);
        EXPECT_EQ(mReplies.initComplete, (std::vector<uint8_t>{1, 0, 0}));
        EXPECT_TRUE(mReplies.buses.empty());
        EXPECT_EQ(state.mpStudio, nullptr);
        EXPECT_EQ(fmodstandin::StudioSystemCount(), 0);
    }
}

} // namespace
