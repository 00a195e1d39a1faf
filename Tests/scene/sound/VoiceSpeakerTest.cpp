// The voice speaker module: its dialog event copies, and the dialog banks it asks the sound system
// to load and unload for its agent as "Voice Speaker - Sound Banks" changes and when it goes.

#include <algorithm>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "SoundModulesTestSupport.h"
#include "scene/sound/VoiceSpeaker.h"
#include "sound/SoundBankWaveMap.h"
#include "sound/SoundContainers.h"
#include "support/MetaStreamTestSupport.h"

namespace
{
using soundmodulestest::SoundModulesTest;

class VoiceSpeakerTest : public SoundModulesTest
{
protected:
    // Banks with their wave maps in the test folder, so that loading one posts its message.
    void WriteBanks(std::initializer_list<const char*> banks)
    {
        for (const char* bank : banks)
        {
            SoundBankWaveMap map;
            map.mWaveMap[Symbol((std::string(bank) + "_line.wav").c_str())] = SoundBankWaveMapEntry{1.0f, String("x")};
            int32_t result = eMetaOp_Fail;
            const Bytes bytes = WriteObject(map, &result);
            ASSERT_EQ(result, eMetaOp_Succeed);
            std::ofstream(mFolder->mPath / (std::string(bank) + "wavemap"), std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
            std::ofstream(mFolder->mPath / bank, std::ios::binary) << "bank bytes";
        }
    }
    static VoiceSpeaker::BankSet Banks(std::initializer_list<const char*> names)
    {
        VoiceSpeaker::BankSet banks;
        for (const char* name : names)
        {
            FileName<SoundEventBankDummy> bank;
            bank.mFileName = Symbol(name);
            banks.insert(bank);
        }
        return banks;
    }
    // The dialog bank messages posted since `from`, as "Load x.bank" or "Unload x.bank" (the
    // names of the test's banks).
    std::vector<std::string> BankMessagesAfter(SoundSystem::Implementation& impl, uint64_t from)
    {
        std::vector<std::string> out;
        const MessageBuffer* buffer = impl.mpCommandQueue->GetWriteBuffer();
        for (uint64_t at = from; at + MessageBuffer::kHeaderSize <= buffer->mSize;)
        {
            uint64_t id = 0;
            uint64_t size = 0;
            uint64_t bank = 0;
            std::memcpy(&id, buffer->mpData + at, 8);
            std::memcpy(&size, buffer->mpData + at + 8, 8);
            if (size >= 8)
                std::memcpy(&bank, buffer->mpData + at + MessageBuffer::kHeaderSize, 8);
            std::string name = "?";
            for (const char* known : {"sm_a.bank", "sm_b.bank", "sm_c.bank"})
                if (Symbol(known).GetCRC() == bank)
                    name = known;
            if (Symbol(id) == Symbol("LoadDialogSoundBank"))
                out.push_back("Load " + name);
            else if (Symbol(id) == Symbol("UnloadDialogSoundBank"))
                out.push_back("Unload " + name);
            at += MessageBuffer::kHeaderSize + size;
        }
        return out;
    }
};

TEST_F(VoiceSpeakerTest, OnlyAnAgentWithTheModuleGetsASpeakerThatCopiesItsDialogEvents)
{
    Agent* speaker = AddModuleAgent("SmSpeakerEvents", ModuleId::VoiceSpeaker);
    Agent* plain = AddModuleAgent("SmSpeakerPlain", ModuleId::Sound3d);
    ASSERT_TRUE(speaker && plain);
    EXPECT_EQ(ModuleOf<VoiceSpeaker>(plain), nullptr);
    VoiceSpeaker* module = ModuleOf<VoiceSpeaker>(speaker);
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(module->mpAgent, speaker);
    SoundEventName<2> event;
    event.mEventGuid = Symbol("{sm-dialog}");
    event.mEventDisplayName = Symbol("event:/dialog");
    SetKey(speaker, "Voice Speaker - Dialog Event", event);
    EXPECT_EQ(module->mDialogEvent.mEventGuid, event.mEventGuid);
    EXPECT_EQ(module->mDialogEvent.mEventDisplayName, event.mEventDisplayName);
    EXPECT_TRUE(module->m3dDialogEvent.IsEmpty());
    // A value of another type reads as the empty name.
    SetKey(speaker, "Voice Speaker - Dialog Event", String("{sm-dialog}"));
    EXPECT_TRUE(module->mDialogEvent.IsEmpty());
}

TEST_F(VoiceSpeakerTest, ChangedBanksUnloadFirstThenLoadAndTheSameSetPostsNothingThreaded)
{
    WriteBanks({"sm_a.bank", "sm_b.bank", "sm_c.bank"});
    SoundSystem::Implementation& impl = StartSound();
    Agent* agent = AddModuleAgent("SmSpeakerBanks", ModuleId::VoiceSpeaker);
    ASSERT_NE(agent, nullptr);
    struct Step
    {
        const char* what;
        VoiceSpeaker::BankSet banks;
        std::vector<std::string> messages;
    };
    const Step steps[] = {
        {"{A, B}", Banks({"sm_a.bank", "sm_b.bank"}), {"Load sm_a.bank", "Load sm_b.bank"}},
        {"{B, C}", Banks({"sm_b.bank", "sm_c.bank"}), {"Unload sm_a.bank", "Load sm_c.bank"}},
        {"the same set again", Banks({"sm_b.bank", "sm_c.bank"}), {}},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.what);
        // Sorted by name CRC, the set order: compare as the sets order them.
        std::vector<std::string> expected = step.messages;
        const uint64_t before = impl.mpCommandQueue->GetWriteBuffer()->mSize;
        SetKey(agent, "Voice Speaker - Sound Banks", step.banks);
        std::vector<std::string> posted = BankMessagesAfter(impl, before);
        const auto loadsOf = [](const std::vector<std::string>& messages, const char* kind) {
            std::vector<std::string> out;
            for (const std::string& m : messages)
                if (m.rfind(kind, 0) == 0)
                    out.push_back(m);
            std::sort(out.begin(), out.end());
            return out;
        };
        EXPECT_EQ(loadsOf(posted, "Load"), loadsOf(expected, "Load"));
        EXPECT_EQ(loadsOf(posted, "Unload"), loadsOf(expected, "Unload"));
        // Unloads go out before loads.
        bool loadSeen = false;
        for (const std::string& m : posted)
        {
            if (m.rfind("Load", 0) == 0)
                loadSeen = true;
            else
                EXPECT_FALSE(loadSeen) << m << " after a load";
        }
        EXPECT_EQ(ModuleOf<VoiceSpeaker>(agent)->mSoundBanks.size(), step.banks.size());
    }
    // Going with the agent, the speaker unloads what it holds.
    const uint64_t before = impl.mpCommandQueue->GetWriteBuffer()->mSize;
    mScenes = scenetest::SceneHolder();
    std::vector<std::string> posted = BankMessagesAfter(impl, before);
    std::sort(posted.begin(), posted.end());
    EXPECT_EQ(posted, (std::vector<std::string>{"Unload sm_b.bank", "Unload sm_c.bank"}));
    EXPECT_EQ(impl.mLoadedBanks.count(Symbol("SmSpeakerBanks")), 0u);
}
} // namespace
