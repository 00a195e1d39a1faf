// Building an exchange's chore from its spoken lines (a tool operation): who speaks each line, the
// speakers' style guides, the voices placed at their start times with the pauses written into the
// lines, the agents bound to their actors, and the chore saved.

#include <cmath>
#include <map>

#include "chore/ActingCommand.h"
#include "chore/ActingPalette.h"
#include "chore/Chore.h"
#include "chore/ChoreAgent.h"
#include "chore/ChoreResource.h"
#include "chore/ProjectAgentMap.h"
#include "core/diag/Diagnostics.h"
#include "dialog/DialogResource.h"
#include "language/ActorAgentMapper.h"
#include "language/LanguageResource.h"
#include "language/TextAnnotations.h"

namespace
{
constexpr const char* kChoreBuildCategory = "Dialog System";
// A pause this close to the start of the text comes before its line.
constexpr float kStartOfLineWindow = 1e-6f;
constexpr float kMinimumStartGap = 0.011f;

float DefaultPauseLength()
{
    PropertySet* prefs = LoadedGlobalPrefs();
    const float* value =
        prefs != nullptr ? prefs->GetKeyValue<float>(Symbol("Acting-Command Pause Default Length")) : nullptr;
    return value != nullptr ? *value : 1.0f;
}

void ReportChoreBuild(const char* format, const char* name)
{
    EngineLog(LogLevel::Ordinary, kChoreBuildCategory, format, name);
}

// The actor's style guide: through the project's agent map (the agent playing the actor and its
// first guide that is no body guide), else the guide named after the actor.
Handle<StyleGuide> ActorStyleGuideForChoreBuild(const String& actor)
{
    Handle<AgentMap> projectMap = GetProjectAgentMap();
    if (const AgentMap* map = projectMap.GetObject())
    {
        const String agent = AgentMapActorToAgent(*map, actor);
        Handle<StyleGuide> guide = agent.empty() ? Handle<StyleGuide>() : map->GetStyleGuide(agent);
        if (!guide.IsEmpty())
            return guide;
    }
    return Handle<StyleGuide>::HandleFromName(Symbol(actor + ".style"));
}

ChoreAgent* SpeakingAgent(Chore& chore, const String& agentName)
{
    int32_t index = chore.FindAgentIndex(Symbol(agentName));
    // A speaking agent missing from the chore is made.
    if (index < 0)
        index = chore.AddAgent(agentName);
    return index >= 0 ? chore.GetAgent(index) : nullptr;
}
} // namespace

void PlanDialogLineStarts(const std::vector<DialogLineTiming>& lines, std::vector<float>& starts,
                          RandomGenerator* pGenerator)
{
    starts.assign(lines.size(), -1.0f);
    float t = 0.0f;
    float previous = 0.0f;
    float carried = 0.0f;
    bool carrying = false;
    for (size_t i = 0; i < lines.size(); ++i)
    {
        const DialogLineTiming& line = lines[i];
        if (!line.mbHasResource)
            continue;
        if (line.mbStartPause)
            carried += line.mStartPause;
        if (line.mbStartPause || carrying)
        {
            t += carried;
            const float earliest = previous + (i > 0 ? kMinimumStartGap : 0.0f);
            t = t > earliest ? t : earliest;
        }
        else if (i > 0)
        {
            t += RandomRange(0.25f, 0.35f, pGenerator);
        }
        starts[i] = t;
        previous = t;
        carried = 0.0f;
        carrying = false;
        if (line.mbEndPause)
        {
            carried = line.mEndPause;
            carrying = true;
        }
        t += line.mLength;
    }
}

void ReadDialogLinePauses(const String& text, const String& speaker, float defaultPause, DialogLineTiming& timing)
{
    DCArray<Range> ranges;
    DCArray<String> directives;
    ExtractDelimitedText(text, directives, "{", "}", &ranges);
    for (int32_t i = 0; i < directives.GetSize() && i < ranges.GetSize(); ++i)
    {
        String directive = directives[i];
        directive.Trim();
        ActingCommand command;
        if (!ParseActingCommands(command, directive, speaker) || command.mKind != ActingCommand::eKind_Pause)
            continue;
        const float position = static_cast<float>(ranges[i].min) / static_cast<float>(text.length());
        float length = defaultPause;
        if (!command.GetFloatParam(String("pausetime"), length) || !std::isfinite(length) || length < 0.0f)
            length = defaultPause;
        if (position >= -kStartOfLineWindow && position <= kStartOfLineWindow)
        {
            timing.mbStartPause = true;
            timing.mStartPause += length;
        }
        else
        {
            timing.mbEndPause = true;
            timing.mEndPause += length;
        }
    }
}

bool DialogExchange::IsSpeaker(const String& name, const std::vector<LineInfo>& lines)
{
    for (const LineInfo& line : lines)
        if (line.mSpeakerAgentName.EqualsNoCase(name))
            return true;
    return false;
}

void DialogExchange::BuildChore(Map<String, StyleGuideRef>* pStyleGuides)
{
    Chore* chore = mhChore.GetObject();
    if (chore == nullptr)
    {
        ReportChoreBuild("%s\n", "");
        return;
    }
    chore->ResolveCutChores();
    Map<String, StyleGuideRef>& given = pStyleGuides != nullptr ? *pStyleGuides : mActorStyleGuides;
    Map<String, StyleGuideRef> made;
    std::vector<LineInfo> lines;
    for (int32_t n = 0; n < GetNumLines(); ++n)
    {
        DialogLine* line = GetLine(n);
        if (line == nullptr)
            continue;
        const String actor = line->mLangResProxy.GetPrefix(false);
        if (IsActionActor(actor))
            continue;
        String agent = ActorToAgentName(actor);
        if (agent.empty())
        {
            ReportChoreBuild("No agent for actor %s\n", actor.c_str());
            agent = actor;
        }
        StyleGuideRef* guide = nullptr;
        auto found = given.find(actor);
        if (found != given.end())
            guide = &found->second;
        else if ((found = made.find(actor)) != made.end())
            guide = &found->second;
        else
        {
            Handle<StyleGuide> handle = ActorStyleGuideForChoreBuild(actor);
            if (LoadedStyleGuide(handle) != nullptr)
            {
                StyleGuideRef& ref = made[actor];
                ref.SetStyleGuide(handle);
                guide = &ref;
            }
            else
            {
                ReportChoreBuild("No style guide for actor %s\n", actor.c_str());
            }
        }
        lines.push_back(LineInfo{agent, guide, &line->mLangResProxy});
        if (guide != nullptr && LoadedStyleGuide(guide->Resolve().mhStyleGuide) == nullptr)
            ReportChoreBuild("The style guide of actor %s does not load\n", actor.c_str());
        else if (guide != nullptr && agent.empty())
            ReportChoreBuild("No agent for actor %s\n", actor.c_str());
    }
    if (lines.empty())
        return;
    PrepareChoreAgents(*chore, lines);
    PlaceLineVoices(*chore, lines);
    BindChoreActors(*chore, lines);
    mhChore.Save();
}

void DialogExchange::PrepareChoreAgents(Chore& chore, const std::vector<LineInfo>& lines)
{
    MetaClassDescription* voiceType = ::GetMetaClassDescription<LanguageResource>();
    for (int32_t a = 0; a < chore.GetNumAgents(); ++a)
    {
        ChoreAgent* agent = chore.GetAgent(a);
        if (agent == nullptr || !IsSpeaker(agent->mAgentName, lines))
            continue;
        agent->mAABinding.mActorName = String();
        for (int32_t r = 0; r < agent->mResources.GetSize();)
        {
            const int32_t index = agent->mResources[r];
            ChoreResource* resource = chore.GetResource(index);
            if (resource != nullptr && resource->mhObject.GetTypeDescription() == voiceType)
                chore.RemoveResource(index);
            else
                ++r;
        }
    }
}

void DialogExchange::PlaceLineVoices(Chore& chore, const std::vector<LineInfo>& lines)
{
    const float defaultPause = DefaultPauseLength();
    std::vector<DialogLineTiming> timings(lines.size());
    std::vector<LanguageResource*> voices(lines.size(), nullptr);
    for (size_t i = 0; i < lines.size(); ++i)
    {
        LanguageResource* voice = lines[i].mpLangResProxy ? lines[i].mpLangResProxy->GetResource() : nullptr;
        voices[i] = voice;
        timings[i].mbHasResource = voice != nullptr;
        if (voice == nullptr)
            continue;
        ReadDialogLinePauses(voice->mText, voice->mPrefix, defaultPause, timings[i]);
        timings[i].mLength = voice->GetLength();
    }
    std::vector<float> starts;
    PlanDialogLineStarts(timings, starts);
    MetaClassDescription* voiceType = ::GetMetaClassDescription<LanguageResource>();
    for (size_t i = 0; i < lines.size(); ++i)
    {
        if (voices[i] == nullptr)
            continue;
        ChoreAgent* agent = SpeakingAgent(chore, lines[i].mSpeakerAgentName);
        const int32_t index =
            chore.AddResource(LanguageResource::NameForID(voices[i]->GetID()), voiceType, 0, HandleBase());
        ChoreResource* resource = chore.GetResource(index);
        if (agent == nullptr || resource == nullptr)
            continue;
        agent->AddResource(index);
        resource->mResLength = timings[i].mLength;
        ChoreResource::Block block;
        block.mStartTime = starts[i];
        block.mEndTime = starts[i] + timings[i].mLength;
        resource->mBlocks.Push(block);
    }
}

void DialogExchange::BindChoreActors(Chore& chore, const std::vector<LineInfo>& lines)
{
    for (const LineInfo& line : lines)
    {
        const int32_t index = chore.FindAgentIndex(Symbol(line.mSpeakerAgentName));
        ChoreAgent* agent = index >= 0 ? chore.GetAgent(index) : nullptr;
        if (agent == nullptr || line.mpLangResProxy == nullptr)
            continue;
        const String actor = line.mpLangResProxy->GetPrefix(false);
        if (IsActionActor(actor))
            continue;
        String& bound = agent->mAABinding.mActorName;
        if (bound.empty())
            bound = actor;
        else if (!(bound == actor))
            EngineLog(LogLevel::Diagnostic, "",
                      "Chore %s: agent %s is bound to actor %s, not to the line's actor %s; %s is kept\n",
                      chore.mName.c_str(), agent->mAgentName.c_str(), bound.c_str(), actor.c_str(), bound.c_str());
    }
}
