// What a played line hands on to be attached, in which order and to which controller: its own or
// substitute animation, the speaker's phoneme base clip and its voice, recorded by replacing the
// attach operations of animations, chores and sounds; and the controllers line buffers split off.

#include <string>
#include <vector>

#include "LipSync2TestSupport.h"
#include "animation/AnimOrChore.h"
#include "animation/ChoreAttachRequest.h"
#include "language/AgentTalking.h"
#include "scene/agent/Node.h"
#include "sound/SoundData.h"

namespace
{
using lineplayertest::ScopedAttachRecorder;
using lineplayertest::SubtitleOf;
using lipsync2test::LipSync2Test;

struct AttachedPiece
{
    const void* mpObject;
    PlaybackController* mpController;
};

std::vector<AttachedPiece>& LineAttachLog()
{
    static std::vector<AttachedPiece> sLog;
    return sLog;
}

PlaybackController* AttachedTo(void* pUserData)
{
    return static_cast<ChoreAttachRequest*>(pUserData)->GetController();
}

// Chore playback attaches every resource's (unnamed) control animation too: only named ones are
// the line's.
int32_t RecordLineAnimationAttach(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    if (static_cast<Animation*>(pObj)->mName != Symbol())
        LineAttachLog().push_back({pObj, AttachedTo(pUserData)});
    return eMetaOp_Succeed;
}

// Chores and sounds: every one is the line's.
int32_t RecordLinePieceAttach(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    LineAttachLog().push_back({pObj, AttachedTo(pUserData)});
    return eMetaOp_Succeed;
}

bool sAttachOrderAgentTalks = false;
bool AttachOrderTalkingQuery(Agent&)
{
    return sAttachOrderAgentTalks;
}

class LinePlayerAttachOrderTest : public LipSync2Test
{
protected:
    void SetUp() override
    {
        LipSync2Test::SetUp();
        LineAttachLog().clear();
        AddAnimation("lp_own" + mRun + ".anm", "Wave", 2.5f);
        AddAnimation("lp_base" + mRun + ".anm", "Nod", 2.5f);
        AddAnimation("lp_mumble" + mRun + ".anm", "Nod", 2.5f);
        AddChore("lp_base" + mRun + ".chore", 2.5f);
        AddChore("lp_mumble" + mRun + ".chore", 2.5f);
        auto* voice = static_cast<SoundData*>(GetMetaClassDescription<SoundData>()->New());
        voice->mLength = 2.5f;
        Cache("lp_voice" + mRun + ".wav", voice);
        auto* lipSync = new LipSync2;
        lipSync->AttachAgent(Ptr<Agent>(mTalker));
        ASSERT_TRUE(mTalker->GetNode()->AddObjData(Symbol(), lipSync));
        SetAgentTalkingQuery(&AttachOrderTalkingQuery);
    }
    void TearDown() override
    {
        SetAgentTalkingQuery(nullptr);
        sAttachOrderAgentTalks = false;
        mTalker->GetNode()->RemoveObjData<LipSync2>(Symbol());
        LipSync2Test::TearDown();
    }

    LanguageRes& Line() const { return mDB->mLanguageResources[static_cast<ulong32>(mLineID)]; }
    LipSync2& Component() { return *mTalker->GetNode()->GetObjData<LipSync2>(Symbol()); }
    std::string Named(const char* name, const char* extension) const { return name + mRun + extension; }

    template <class T>
    Handle<T> HandleOf(const char* name, const char* extension) const
    {
        return Handle<T>::HandleFromName(Symbol(Named(name, extension).c_str()));
    }

    // The test's name of an attached object (without the prefix and the run's number).
    std::string NameOf(const void* object) const
    {
        if (object == HandleOf<SoundData>("lp_voice", ".wav").GetObject())
            return "voice";
        for (const char* name : {"own", "base", "mumble"})
        {
            const std::string cached = std::string("lp_") + name;
            if (object == HandleOf<Animation>(cached.c_str(), ".anm").GetObject())
                return std::string(name) + ".anm";
            if (object == HandleOf<Chore>(cached.c_str(), ".chore").GetObject())
                return std::string(name) + ".chore";
        }
        return "something else";
    }

    // The child of the chore's controller playing the line (the talker's own resource has one too).
    PlaybackController* LineResourceController(PlaybackController& chore) const
    {
        PlaybackController* line = nullptr;
        PlaybackController::ForEachChildOf(&chore, [this, &line](PlaybackController* child) {
            if (child->mName == Symbol(mLineName.c_str()))
                line = child;
        });
        return line;
    }

    // The child of the line controller that holds the subtitle: the voice controller, or null.
    static PlaybackController* VoiceController(PlaybackController& line)
    {
        PlaybackController* voice = nullptr;
        PlaybackController::ForEachChildOf(&line, [&voice](PlaybackController* child) {
            if (SubtitleOf(child) != nullptr)
                voice = child;
        });
        return voice;
    }
};

TEST_F(LinePlayerAttachOrderTest, ThePiecesOfALineAttachInOrderToItsEffectiveController)
{
    // What a case sets up besides the line's resource flags.
    enum Setup : uint32_t
    {
        kSilent = 1,      // the line is silent
        kMumbleChore = 2, // the line has no animation; the talker's own resource keys a mumble-mouth chore
        kBaseChore = 4,   // the speaker's phoneme base clip is a chore, else an animation
        kLipSync2 = 8,    // "Enable LipSync 2.0"
        kTalks = 16,      // the speaker counts as talking
        kBuffers = 32,    // line buffers, which make a voice controller
        kNoVoice = 64,    // the line has no sound
    };
    struct Case
    {
        const char* mpWhat;
        uint32_t mResourceFlags;
        uint32_t mSetup;
        std::vector<std::string> mAttached;
        bool mHandedToLipSync2;
    };
    const Case cases[] = {
        {"a spoken line", 0, 0, {"own.anm", "base.anm", "voice"}, false},
        {"a silent line", 0, kSilent, {"own.anm", "base.anm"}, false},
        {"no lip sync (0x400)", 0x400, 0, {"voice"}, false},
        {"no lip sync (0x2)", 0x2, 0, {"voice"}, false},
        {"a line without sound", 0, kNoVoice, {"own.anm", "base.anm"}, false},
        {"a phoneme base chore", 0, kBaseChore, {"own.anm", "base.chore", "voice"}, false},
        {"a mumble-mouth chore", 0, kMumbleChore, {"mumble.chore", "base.anm", "voice"}, false},
        {"the second generation", 0, kLipSync2, {"voice"}, true},
        {"a talking speaker", 0, kLipSync2 | kTalks, {"own.anm", "base.anm", "voice"}, false},
        {"buffers, second generation", 0, kLipSync2 | kBuffers, {"voice"}, true},
        {"buffers, a talking speaker", 0, kLipSync2 | kTalks | kBuffers, {"own.anm", "base.anm", "voice"}, false},
        {"buffers, silent", 0, kSilent | kMumbleChore | kBaseChore | kBuffers, {"mumble.chore", "base.chore"}, false},
    };
    ScopedAttachRecorder animations(GetMetaClassDescription<Animation>(), &RecordLineAnimationAttach);
    ScopedAttachRecorder chores(GetMetaClassDescription<Chore>(), &RecordLinePieceAttach);
    ScopedAttachRecorder sounds(GetMetaClassDescription<SoundData>(), &RecordLinePieceAttach);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mpWhat);
        LineAttachLog().clear();
        Component().mPhonemeAnimations.clear();
        const bool buffers = (c.mSetup & kBuffers) != 0;
        if (buffers)
            UseLineBuffers(0.5f, 0.25f);
        else
            SetProjectKey("Enable Lipsync Line Buffers", false);
        SetProjectKey("Enable LipSync 2.0", (c.mSetup & kLipSync2) != 0);
        sAttachOrderAgentTalks = (c.mSetup & kTalks) != 0;
        Line().mhVoiceData = (c.mSetup & kNoVoice) == 0 ? HandleOf<SoundData>("lp_voice", ".wav") : Handle<SoundData>();
        Line().mFlags = Flags((c.mSetup & kSilent) != 0 ? uint32_t{LanguageRes::eFlag_IsSilent} : 0u);
        Line().mhAnimation = (c.mSetup & kMumbleChore) == 0
                                 ? HandleOf<Animation>("lp_own", ".anm")
                                 : Handle<Animation>::HandleFromName(Symbol("lp_absent.anm"));
        AnimOrChore base;
        if ((c.mSetup & kBaseChore) != 0)
            base.SetChore(HandleOf<Chore>("lp_base", ".chore"));
        else
            base.SetAnimation(HandleOf<Animation>("lp_base", ".anm"));
        SetAgentKey(mTalker, "Phoneme Base Animation", base);
        Chore* chore = AddLineChore(c.mResourceFlags);
        AnimOrChore mumble;
        mumble.SetChore(HandleOf<Chore>("lp_mumble", ".chore"));
        KeyOwnResource(*chore, "Mumble Mouth Animation", std::vector<std::pair<float, AnimOrChore>>{{0.0f, mumble}});

        Ptr<PlaybackController> played = Play(*chore);
        PlaybackController* line = LineResourceController(*played);
        ASSERT_NE(line, nullptr);
        PlaybackController* voice = VoiceController(*line);
        ASSERT_EQ(voice != nullptr, buffers);
        PlaybackController* effective = buffers ? voice : line;
        std::vector<std::string> attached;
        for (const AttachedPiece& piece : LineAttachLog())
        {
            attached.push_back(NameOf(piece.mpObject));
            EXPECT_EQ(piece.mpController, effective) << attached.back();
        }
        EXPECT_EQ(attached, c.mAttached);
        EXPECT_EQ(Component().mPhonemeAnimations.size(), c.mHandedToLipSync2 ? 1u : 0u);
        played->Complete();
    }
}

TEST_F(LinePlayerAttachOrderTest, BuffersShortenTheVoiceAndLipControllersAndTheLineSetsTheirPriority)
{
    struct Case
    {
        const char* mpWhat;
        float mLineLength;
        float mStartBuffer;
        float mEndBuffer;
        float mExpectedLength;
    };
    const Case cases[] = {
        {"both buffers", 4.0f, 0.5f, 0.25f, 3.25f},
        {"a shorter line", 2.5f, 0.5f, 0.25f, 1.75f},
        {"empty buffers", 4.0f, 0.0f, 0.0f, 4.0f},
        {"a start buffer alone", 4.0f, 1.0f, 0.0f, 3.0f},
    };
    // Without a phoneme table the second generation keeps the lip controller it is given as it is.
    Line().mhAnimation = HandleOf<Animation>("lp_own", ".anm");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mpWhat);
        Component().mPhonemeAnimations.clear();
        UseLineBuffers(c.mStartBuffer, c.mEndBuffer);
        Chore* chore = AddLineChore(0);
        ChoreResource* resource = chore->GetResource(0);
        resource->mResLength = c.mLineLength;
        resource->SetPriority(7);
        resource->mbNoPose = true;
        Ptr<PlaybackController> played = Play(*chore);
        PlaybackController* line = LineResourceController(*played);
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line->mPriority, 10000);
        EXPECT_FLOAT_EQ(line->mLength, c.mLineLength);
        PlaybackController* voice = VoiceController(*line);
        ASSERT_NE(voice, nullptr);
        ASSERT_EQ(Component().mPhonemeAnimations.size(), 1u);
        PlaybackController* lip = Component().mPhonemeAnimations.begin()->first;
        EXPECT_NE(lip, voice);
        for (PlaybackController* child : {voice, lip})
        {
            EXPECT_EQ(child->GetParent().Get(), line);
            EXPECT_FLOAT_EQ(child->mLength, c.mExpectedLength);
            EXPECT_EQ(child->mPriority, 10000);
            EXPECT_TRUE(child->mFlags.Test(PlaybackController::eController_NoPose));
            EXPECT_EQ(child->mName, resource->GetResName());
        }
        played->Complete();
    }
}
} // namespace

TEST_F(LinePlayerAttachOrderTest, TheVoiceControllerFollowsTheVoiceCurvesOfTheLinesResourceOrTheLine)
{
    struct Case
    {
        bool mTimeCurve;
        bool mContributionCurve;
    };
    const Case cases[] = {{false, false}, {true, false}, {false, true}, {true, true}};
    UseLineBuffers(0.5f, 0.25f);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "time " << c.mTimeCurve << ", contribution " << c.mContributionCurve);
        Chore* chore = AddLineChore(0);
        ChoreResource& resource = *chore->GetResource(0);
        if (c.mTimeCurve)
            KeyCurve(resource, "voice time", {{0.0f, 0.0f}, {2.5f, 1.75f}});
        if (c.mContributionCurve)
            KeyCurve(resource, "voice contribution", {{0.0f, 1.0f}});
        Ptr<PlaybackController> played = Play(*chore);
        PlaybackController* line = LineResourceController(*played);
        ASSERT_NE(line, nullptr);
        PlaybackController* voice = VoiceController(*line);
        ASSERT_NE(voice, nullptr);
        const ChoreInst* inst = GetChoreInst(*played);
        ASSERT_NE(inst, nullptr);
        const ChoreAgentInst* agentInst = inst->FindAgentInst(mTalker);
        ASSERT_NE(agentInst, nullptr);
        EXPECT_EQ(SyncsOf(*agentInst, ChoreAgentInst::eSync_Time, voice), c.mTimeCurve ? 1 : 0);
        EXPECT_EQ(SyncsOf(*agentInst, ChoreAgentInst::eSync_Contribution, voice), c.mContributionCurve ? 1 : 0);
        EXPECT_NE(voice->FollowsParentTime(), c.mTimeCurve) << "without its own time the voice keeps the line's";
        played->Complete();
    }
}
