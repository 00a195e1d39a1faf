#include "dialog/TimedText.h"

#include <new>

#include "animation/AnimationManager.h"
#include "chore/Chore.h"
#include "chore/ChoreInst.h"
#include "core/object/FunctionBase.h"
#include "dialog/DialogManager.h"
#include "dialog/DialogUI.h"
#include "dialog/TimedTextLines.h"
#include "language/ActorAgentMapper.h"
#include "language/LanguageResource.h"
#include "language/LanguageResourceProxy.h"
#include "language/LineLength.h"
#include "language/LinePieces.h"
#include "language/Subtitle.h"
#include "language/TextAnnotations.h"
#include "playback/PlaybackController.h"
#include "resources/HandleObjectInfoTable.h"
#include "scene/agent/Agent.h"
#include "scene/agent/Node.h"
#include "sound/SoundData.h"
#include "sound/SoundEventData.h"

namespace
{
// The generated chore's length while it is built, and the value that recomputes it afterwards.
constexpr float kTimedTextChoreBuildLength = 100.0f;
constexpr float kTimedTextChoreRecomputeLength = -1.0f;

TimedText::ItemDoneHandler gTimedTextItemDoneHandler = nullptr;

// The line's text as shown, without remarks and acting commands.
String TimedTextDisplayText(const LanguageResource& line)
{
    String text = line.mText;
    return StripTextAnnotations(text);
}

// The speaker of a line, as its proxy last saw it.
bool IsSpokenByActionActor(LanguageResourceProxy& proxy)
{
    return IsActionActor(proxy.GetPrefix(false));
}

void AddTimedTextStoppedDelegate(TimedText* timedText, PlaybackController& controller)
{
    if (auto* delegate = NewMethodDelegate<TimedText, PlaybackController*>(timedText, &TimedText::OnControllerStopped))
        if (!controller.GetStoppedCallbacks().AddCallback(delegate))
            delete delegate;
}

Ptr<PlaybackController> NewTimedTextController(TimedText* timedText)
{
    Ptr<PlaybackController> controller(PlaybackController::New());
    if (controller == nullptr)
        return controller;
    controller->SetTime(0.0f);
    controller->SetContribution(1.0f);
    AddTimedTextStoppedDelegate(timedText, *controller);
    return controller;
}

// Plays the voice for the line's controller; its length, or a negative value without a voice.
float PlayTimedTextVoice(const LanguageResource& line, PlaybackController& controller)
{
    Handle<SoundData> voice = line.GetVoiceHandle();
    SoundData* sound = voice.IsEmpty() ? nullptr : voice.GetObject();
    if (sound == nullptr)
        return -1.0f;
    SoundPlayRequest request;
    request.mhSound = voice;
    request.mhVoiceData = voice;
    request.mpController = &controller;
    request.mbLanguage = true;
    request.mLineId = static_cast<uint32_t>(line.GetID());
    SoundEventData::PlayPrepared(request);
    return sound->GetLength();
}
} // namespace

bool TimedText::sbCreateChores = false;

void TimedText::SetItemDoneHandler(ItemDoneHandler handler)
{
    gTimedTextItemDoneHandler = handler;
}

TimedText::TimedText(int32_t dialogInstanceID, const TimedTextLines* lines)
    : mDialogInstanceID(dialogInstanceID), mbChoreMode(sbCreateChores)
{
    if (mbChoreMode)
        StartChore(lines);
    else
        StartLineByLine(lines);
}

TimedText::~TimedText()
{
    if (mpController)
    {
        mpController->GetStoppedCallbacks().RemoveCallbacksOfObject(this);
        mpController = nullptr;
    }
    delete mpSubtitle;
    mpSubtitle = nullptr;
    mLangResources.clear();
    if (mpChoreController)
    {
        mpChoreController->GetStoppedCallbacks().RemoveCallbacksOfObject(this);
        // The generated chore holds its own record; letting go of it lets the chore be freed.
        if (Chore* chore = mpChoreController->GetObjData<Chore>(Symbol(kGeneratedChoreRecordName)))
            chore->SetHandleMember(nullptr);
        mpChoreController = nullptr;
    }
}

void TimedText::StartLineByLine(const TimedTextLines* lines)
{
    mpController = NewTimedTextController(this);
    mpSubtitle = new (std::nothrow) Subtitle();
    if (mpController)
        TagLineDialogInstance(*mpController, mDialogInstanceID);

    const int32_t count = lines != nullptr ? lines->GetNumLines() : 0;
    int32_t skipped = 0;
    for (int32_t i = 0; i < count; ++i)
    {
        LanguageResourceProxy* proxy = lines->GetLineProxy(i);
        if (proxy != nullptr && IsSpokenByActionActor(*proxy))
        {
            ++skipped;
            continue;
        }
        LanguageResource* line = proxy != nullptr ? proxy->GetResource() : nullptr;
        mLangResources.push_back(line != nullptr ? Handle<LanguageResource>::HandleFromName(line->GetName())
                                                 : Handle<LanguageResource>());
        if (line != nullptr && !TimedTextDisplayText(*line).empty())
        {
            mLastTextIndex = i - skipped;
            if (mFirstTextIndex == -1)
                mFirstTextIndex = i - skipped;
        }
    }
    mNumLines = static_cast<int32_t>(mLangResources.size());
    mbAdvance = true;
}

Handle<Chore> TimedText::BuildChore(const TimedTextLines* lines)
{
    if (lines == nullptr)
        return Handle<Chore>();
    auto* chore = new (std::nothrow) Chore();
    if (chore == nullptr)
        return Handle<Chore>();
    chore->SetLength(kTimedTextChoreBuildLength);
    // The lines' resources are looked up, as the lines a chore would voice; nothing is added yet.
    for (int32_t i = 0; i < lines->GetNumLines(); ++i)
        if (LanguageResourceProxy* proxy = lines->GetLineProxy(i); proxy != nullptr && !IsSpokenByActionActor(*proxy))
            proxy->GetResource();
    chore->SetLength(kTimedTextChoreRecomputeLength);
    HandleObjectInfoTable* table = HandleObjectInfoTable::Get();
    HandleBase record =
        table != nullptr ? table->AddTemporary(chore, GetMetaClassDescription<Chore>(), false, Symbol()) : HandleBase();
    if (record.GetHandleObjectInfo() == nullptr)
    {
        delete chore;
        return Handle<Chore>();
    }
    chore->SetHandleMember(record.GetHandleObjectInfo());
    return Handle<Chore>(record.GetHandleObjectInfo());
}

void TimedText::StartChore(const TimedTextLines* lines)
{
    // Without a chore to wait for, the item is done at the first update rather than never.
    mbAdvance = true;
    Handle<Chore> built = BuildChore(lines);
    Chore* chore = built.GetObject();
    if (chore == nullptr)
        return;
    mpChoreController = NewTimedTextController(this);
    if (!mpChoreController)
    {
        chore->SetHandleMember(nullptr);
        return;
    }
    mpChoreController->mFlags.Set(kGeneratedChoreControllerFlag);
    if (!mpChoreController->AddObjData(Symbol(kGeneratedChoreRecordName), chore))
    {
        chore->SetHandleMember(nullptr);
        mpChoreController = nullptr;
        return;
    }
    mbAdvance = false;
    Ptr<ChoreInst> instance;
    chore->CreateInstance(instance, nullptr, kGeneratedChorePriority, nullptr, mpChoreController);
    mpChoreController->Play();
}

void TimedText::OnControllerStopped(PlaybackController*)
{
    mbAdvance = true;
}

void TimedText::Update()
{
    if (!mbAdvance)
        return;
    if (mbChoreMode)
    {
        FinishItem();
        return;
    }
    StartNextLine();
}

void TimedText::FinishItem()
{
    if (gTimedTextItemDoneHandler != nullptr)
        gTimedTextItemDoneHandler(mDialogInstanceID);
    mbFinished = true;
    mbAdvance = false;
}

void TimedText::StartNextLine()
{
    delete mpSubtitle;
    mpSubtitle = new (std::nothrow) Subtitle();
    if (mpController)
    {
        mpController->Stop();
        mpController->SetTime(0.0f);
    }
    const int32_t position = mNumLines - static_cast<int32_t>(mLangResources.size());
    if (mpSubtitle != nullptr)
    {
        if (position == mFirstTextIndex && mFirstTextIndex != -1)
            mpSubtitle->mFlags |= Subtitle::eFlag_BeginsSequence;
        if (position == mLastTextIndex && mLastTextIndex != -1)
            mpSubtitle->mFlags |= Subtitle::eFlag_EndsSequence;
    }

    LanguageResource* line = nullptr;
    Handle<LanguageResource> handle;
    while (line == nullptr && !mLangResources.empty())
    {
        handle = mLangResources.front();
        mLangResources.erase(mLangResources.begin());
        line = handle.IsEmpty() ? nullptr : handle.GetObject();
    }
    if (line == nullptr || !mpController)
    {
        FinishItem();
        return;
    }

    float duration = EstimateLineLengthFromText(TimedTextDisplayText(*line).length());
    const float voiceLength = PlayTimedTextVoice(*line, *mpController);
    if (voiceLength >= 0.0f)
        duration = voiceLength;
    mpController->SetLength(duration);
    if (mpSubtitle != nullptr)
        mpSubtitle->Setup(mpController, handle);
    mpController->Play();
    PlayLineAnimation(*line, mpController);
    mbAdvance = false;
}

void TimedText::Cancel()
{
    if (mpSubtitle != nullptr)
        mpSubtitle->RequestAdvance();
    if (mpChoreController)
        mpChoreController->Complete();
    mLangResources.clear();
}

void TimedText::OnDialogEnded(int32_t dialogInstanceID)
{
    for (TimedText* timedText : DialogUI::Get().GetTimedTexts())
        if (timedText->mDialogInstanceID == dialogInstanceID)
            timedText->Cancel();
}

bool TimedText::PlayLineAnimation(LanguageResource& line, const Ptr<PlaybackController>& controller)
{
    String agentName = ActorToAgentName(line.mPrefix);
    const Map<String, String>& remap = DialogManager::Get().GetChoreAgentRemap();
    if (auto mapped = remap.find(agentName); mapped != remap.end())
        agentName = mapped->second;
    Agent* agent = Agent::FindAgent(Symbol(agentName.c_str()));
    Node* node = agent != nullptr ? agent->GetNode() : nullptr;
    AnimationManager* manager = node != nullptr ? node->GetObjData<AnimationManager>() : nullptr;
    if (manager == nullptr)
        return false;
    Handle<Animation> animation = line.GetAnimationHandle();
    Animation* loaded = animation.IsEmpty() ? nullptr : animation.GetObject();
    if (loaded == nullptr)
        return false;
    manager->ApplyAnimation(controller, loaded, AnimationManager::eApply_All, Handle<TransitionMap>());
    return true;
}
