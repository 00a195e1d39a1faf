#pragma once

// What the timed-text and dialog UI tests share: an older language database whose lines the
// proxies of a test exchange name, the project's actor mapper with one action actor, and a record
// of the items the timed texts mark done.

#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "chore/ProjectAgentMap.h"
#include "dialog/DialogUI.h"
#include "dialog/TimedText.h"
#include "dialog/TimedTextLines.h"
#include "language/ActorAgentMapper.h"
#include "language/LanguageDatabaseTestSupport.h"
#include "language/LanguageResourceProxy.h"
#include "playback/PlaybackController.h"

// The lines of a test exchange: proxies of line ids, -1 for a line element that names no line.
class TestTimedTextLines final : public TimedTextLines
{
public:
    TestTimedTextLines(std::initializer_list<int32_t> ids)
    {
        for (int32_t id : ids)
        {
            auto proxy = std::make_unique<LanguageResourceProxy>();
            proxy->mLangID = id;
            proxy->Refresh();
            mProxies.push_back(id == -1 ? nullptr : std::move(proxy));
        }
    }
    int32_t GetNumLines() const override { return static_cast<int32_t>(mProxies.size()); }
    LanguageResourceProxy* GetLineProxy(int32_t index) const override { return mProxies[index].get(); }

private:
    std::vector<std::unique_ptr<LanguageResourceProxy>> mProxies;
};

// Line ids of the test database.
enum TimedTextTestLine : int32_t
{
    kTwentyBytes = 1,  // 20 bytes of text, spoken by Ana
    kTenBytes = 2,     // 10 bytes
    kAnnotated = 3,    // 10 bytes once its remark and acting command are gone
    kVoiced = 4,       // 10 bytes with a voice of 0.4 s
    kOnlyRemark = 5,   // nothing to show
    kActionActor = 6,  // spoken by the action actor "Crowd"
    kActionActor2 = 7, // the same
};

class TimedTextFixture : public OlderLanguageDatabaseFixture
{
protected:
    void SetUp() override
    {
        OlderLanguageDatabaseFixture::SetUp();
        LanguageDatabase* db = MakeCachedDatabase("timed_text_english.langdb", {1, 2, 3, 4, 5, 6, 7});
        const char* texts[] = {"twenty bytes of text", "ten bytes.",      "[smiles] ten bytes. {act wave}",
                               "ten bytes.",           "[only a remark]", "a crowd murmurs",
                               "the crowd cheers"};
        for (int32_t id = 1; id <= 7; ++id)
        {
            LanguageResource& line = db->mLanguageResources[id];
            line.SetText(String(texts[id - 1]));
            line.mPrefix = id >= kActionActor ? "Crowd" : "Ana";
        }
        CacheNew<SoundData>("timed_text_voice.wav")->mLength = 0.4f;
        db->mLanguageResources[kVoiced].SetVoiceData(Handle<SoundData>::HandleFromName(Symbol("timed_text_voice.wav")));
        SetLanguageDatabase(String("timed_text_english.langdb"));

        mpMapper = CacheNew<ActorAgentMapper>("timed_text_cast.aam");
        SetPropertyString(mpMapper->mActorAgentMap, String("Ana"), String("Anabel"));
        mpMapper->mActionActors.insert(String("Crowd"));
        Prefs().SetKeyValue(Symbol(kActorToAgentMapKey), String("timed_text_cast.aam"));

        sDoneItems.clear();
        TimedText::SetItemDoneHandler(&RecordDoneItem);
    }
    void TearDown() override
    {
        DialogUI::Get().ClearTimedTexts();
        TimedText::SetItemDoneHandler(nullptr);
        OlderLanguageDatabaseFixture::TearDown();
    }

    static void RecordDoneItem(int32_t id) { sDoneItems.push_back(id); }
    // Runs the controllers in frames of 0.1 s until the timed text's next update would advance
    // (its controller has stopped): the seconds that took, or -1 after 100 frames.
    static float RunLine(TimedText& timedText)
    {
        for (int32_t frame = 1; frame <= 100; ++frame)
        {
            PlaybackController::UpdateAll(0.1f, 0.1f);
            if (!timedText.GetLineController()->IsPlaying())
                return 0.1f * static_cast<float>(frame);
        }
        return -1.0f;
    }

    static inline std::vector<int32_t> sDoneItems;
    ActorAgentMapper* mpMapper = nullptr;
};
