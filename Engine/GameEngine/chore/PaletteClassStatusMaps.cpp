// The four slot maps of palette class statuses (slot kinds 1 to 4; kind 5 of the style module has
// none), keyed by "<agent name>:<scene name>", each entry the slot's statuses in creation order (the
// last one current). Entries stay once made. Every walk takes its statuses first and checks each is
// still live before touching it, so callbacks may stop or delete other statuses meanwhile.

#include <utility>
#include <vector>

#include "chore/PaletteClassStatus.h"
#include "chore/StyleIdlePrefs.h"
#include "chore/StyleSwitches.h"
#include "containers/Map.h"
#include "core/object/Periodic.h"
#include "playback/PlaybackController.h"
#include "properties/EnginePropertyKeys.h"
#include "properties/PropertySet.h"
#include "scene/Scene.h"
#include "scene/SceneOpenHooks.h"
#include "scene/agent/Agent.h"

using PaletteClassStatus = ActingPaletteClass::PaletteClassStatus;

namespace
{
using StatusArray = ActingPaletteClass::StatusArray;
using StatusMap = ActingPaletteClass::StatusMap;
using StatusSnapshot = std::vector<std::pair<PaletteClassStatus*, uint64_t>>;

constexpr int32_t kRevivedFixPriority = -601;

StatusMap gStatusMaps[ActingPaletteClass::kStatusSlotKinds];

// Deletes finished statuses once per frame; made before start-up, so every status made later is
// stepped before it in the same pass.
class PaletteClassMonitor : public Periodic
{
public:
    void Update() override { ActingPaletteClass::PurgeFinishedStatus(); }
};
PaletteClassMonitor gPaletteClassMonitor;

StatusMap* StatusMapOf(int32_t kind)
{
    return kind >= 1 && kind <= ActingPaletteClass::kStatusSlotKinds ? &gStatusMaps[kind - 1] : nullptr;
}

void AppendStatus(StatusMap& map, const Agent& agent, PaletteClassStatus* status)
{
    StatusArray& statuses = map[ActingPaletteClass::MakeAgentSceneKey(&agent)];
    statuses.Push(Ptr<PaletteClassStatus>(status));
}

StatusSnapshot SnapshotStatuses(const StatusArray& statuses)
{
    StatusSnapshot snapshot;
    snapshot.reserve(static_cast<size_t>(statuses.GetSize()));
    for (int32_t i = 0; i < statuses.GetSize(); ++i)
        snapshot.emplace_back(statuses[i].Get(), statuses[i]->GetSerial());
    return snapshot;
}

StatusSnapshot SnapshotAllStatuses()
{
    StatusSnapshot all;
    for (const StatusMap& map : gStatusMaps)
        for (const auto& entry : map)
        {
            StatusSnapshot part = SnapshotStatuses(entry.second);
            all.insert(all.end(), part.begin(), part.end());
        }
    return all;
}

// Takes the statuses the predicate picks out of their arrays (keeping the others' order), then
// deletes those still live.
template <class Pick>
void DeleteStatusesIf(Pick pick)
{
    for (StatusMap& map : gStatusMaps)
        for (auto& entry : map)
        {
            StatusArray kept;
            StatusSnapshot doomed;
            StatusArray& statuses = entry.second;
            for (int32_t i = 0; i < statuses.GetSize(); ++i)
            {
                PaletteClassStatus* status = statuses[i].Get();
                if (pick(*status))
                    doomed.emplace_back(status, status->GetSerial());
                else
                    kept.Push(statuses[i]);
            }
            if (doomed.empty())
                continue;
            ActingPaletteClass::StorePaletteClassStatusArray(map, entry.first, std::move(kept));
            for (const auto& [status, serial] : doomed)
                if (PaletteClassStatus::IsLive(status, serial))
                    delete status;
        }
}

// "Style Idle Transition Out Time Override", -1 when unset.
float StopFadeTime()
{
    const float time = StyleIdlePrefFloat(PropertyKeys::StyleIdleTransitionOutTimeOverride, -1.0f);
    return IsUnsetStyleIdleTime(time) ? -1.0f : time;
}

// A stop request: the slot's current status fades out over the preferences' out override.
bool StopSlotStatus(PaletteClassStatus* current)
{
    if (current != nullptr)
        current->Stop(StopFadeTime());
    return true;
}

// Null when no status can be had.
PaletteClassStatus* NewSlotStatus(int32_t mode, int32_t groupID, int32_t dialogID)
{
    auto* status = new PaletteClassStatus();
    if (status == nullptr)
        return nullptr;
    status->mMode = mode;
    status->mPaletteGroupID = groupID;
    status->mDialogID = dialogID;
    return status;
}

// The new status of a slot over its previous one, stepped once.
bool StartStatus(int32_t kind, StatusMap& map, Agent& agent, PaletteClassStatus* status, PaletteClassStatus* previous)
{
    if (status == nullptr)
        return false;
    if (previous != nullptr && previous->mState == PaletteClassStatus::eState_Finished)
        previous = nullptr;
    AppendStatus(map, agent, status);
    status->mpAgent = &agent;
    status->mpPrevStatus = previous;
    status->mState = PaletteClassStatus::eState_Pending;
    const bool fix = StyleIdlePrefBool(PropertyKeys::FixPopInAdditiveIdleTransitions, false);
    if (previous == nullptr || (fix && kind != 1))
        status->mPriority = PaletteClassStatus::kDefaultPriority;
    else
        status->mPriority = previous->mPriority + 1;
    status->Update();
    if (previous != nullptr && kind == 2 && fix)
    {
        previous->mPriority = kRevivedFixPriority;
        if (previous->mpController)
            previous->mpController->SetPriority(kRevivedFixPriority);
    }
    return true;
}

// The same resource address; clips that no location holds yet (empty addresses) by name.
bool SameClip(const AnimOrChore& a, const AnimOrChore& b)
{
    const ResourceAddress address = a.GetResourceAddress();
    if (!address.IsEmpty() || !b.GetResourceAddress().IsEmpty())
        return address == b.GetResourceAddress();
    return a.GetName() == b.GetName();
}
} // namespace

String ActingPaletteClass::MakeAgentSceneKey(const Agent* pAgent)
{
    if (pAgent == nullptr)
        return String();
    String key(pAgent->mName);
    key.append(":");
    if (const Scene* scene = pAgent->GetScene())
        key.append(scene->GetName());
    return key;
}

void ActingPaletteClass::StorePaletteClassStatusArray(StatusMap& map, String key, StatusArray statuses)
{
    map[std::move(key)] = std::move(statuses);
}

ActingPaletteClass::PaletteClassStatus* ActingPaletteClass::FindStatus(int32_t kind, Agent* pAgent)
{
    StatusMap* map = StatusMapOf(kind);
    if (map == nullptr || pAgent == nullptr)
        return nullptr;
    const auto found = map->find(MakeAgentSceneKey(pAgent));
    if (found == map->end() || found->second.GetSize() == 0)
        return nullptr;
    return found->second[found->second.GetSize() - 1].Get();
}

bool ActingPaletteClass::SetStatusPaletteClass(int32_t kind, Agent* pAgent, const Handle<StyleGuide>& hGuide,
                                               ActingPaletteClass* pClass, bool, int32_t groupID, int32_t dialogID)
{
    StatusMap* map = StatusMapOf(kind);
    if (map == nullptr || pAgent == nullptr)
        return false;
    // -1, or an id the class does not have, means the default group.
    if (pClass != nullptr && (groupID == UID::kInvalidUniqueID || pClass->FindGroupByID(groupID) == nullptr))
    {
        const ActingPaletteGroup* group = pClass->GetDefaultGroup();
        groupID = group != nullptr ? group->miUniqueID : UID::kInvalidUniqueID;
    }
    PaletteClassStatus* current = FindStatus(kind, pAgent);
    if (current != nullptr && current->mMode == PaletteClassStatus::eMode_Class && current->mpPaletteClass == pClass &&
        current->mPaletteGroupID == groupID)
    {
        if (current->mState != PaletteClassStatus::eState_FadingOut &&
            current->mState != PaletteClassStatus::eState_Finished)
            return false;
        current->mState = PaletteClassStatus::eState_Pending;
        current->ApplyGroupChange();
    }
    if (pClass == nullptr)
        return StopSlotStatus(current);
    PaletteClassStatus* status = NewSlotStatus(PaletteClassStatus::eMode_Class, groupID, dialogID);
    if (status != nullptr)
    {
        status->mpPaletteClass = pClass;
        status->mhStyleGuide = hGuide;
    }
    return StartStatus(kind, *map, *pAgent, status, current);
}

bool ActingPaletteClass::SetStatusResource(int32_t kind, Agent* pAgent, const AnimOrChore& resource, bool,
                                           int32_t dialogID)
{
    StatusMap* map = StatusMapOf(kind);
    if (map == nullptr || pAgent == nullptr)
        return false;
    PaletteClassStatus* current = FindStatus(kind, pAgent);
    if (current != nullptr && current->mMode == PaletteClassStatus::eMode_Resource &&
        current->mResource.GetName() != Symbol() && SameClip(current->mResource, resource))
        return false;
    if (resource.GetName() == Symbol())
        return StopSlotStatus(current);
    PaletteClassStatus* status = NewSlotStatus(PaletteClassStatus::eMode_Resource, UID::kInvalidUniqueID, dialogID);
    if (status != nullptr)
        status->mResource = resource;
    return StartStatus(kind, *map, *pAgent, status, current);
}

void ActingPaletteClass::UpdateAllStatus(float timeStep)
{
    for (const auto& [status, serial] : SnapshotAllStatuses())
    {
        if (!PaletteClassStatus::IsLive(status, serial))
            continue;
        if (const Ptr<PlaybackController> controller = status->mpController)
            controller->Advance(timeStep, timeStep);
        if (PaletteClassStatus::IsLive(status, serial))
            status->Update();
    }
}

void ActingPaletteClass::StopAllStatusForDialog(int32_t dialogID)
{
    for (StatusMap& map : gStatusMaps)
        for (auto& entry : map)
        {
            bool stopped = false;
            WeakPtr<Agent> agent;
            for (const auto& [status, serial] : SnapshotStatuses(entry.second))
            {
                if (!PaletteClassStatus::IsLive(status, serial) || status->mDialogID != dialogID)
                    continue;
                stopped = true;
                agent = status->mpAgent;
                status->Stop(-1.0f);
                if (PaletteClassStatus::IsLive(status, serial))
                    status->Finish();
            }
            Agent* owner = agent.Get();
            PropertySet* props = stopped && owner != nullptr ? owner->GetAgentProps() : nullptr;
            if (props == nullptr)
                continue;
            SetStyleIdlesOnKey(props, false);
            for (const Symbol* key : kStyleSlotKeys)
                props->SetKeyValue(*key, String());
        }
    PurgeFinishedStatus();
}

void ActingPaletteClass::DeleteAllStatus()
{
    DeleteStatusesIf([](const PaletteClassStatus&) { return true; });
}

void ActingPaletteClass::PurgeFinishedStatus()
{
    DeleteStatusesIf(
        [](const PaletteClassStatus& status) { return status.mState == PaletteClassStatus::eState_Finished; });
}

void ActingPaletteClass::DeleteStatusOfClass(const ActingPaletteClass* pClass)
{
    DeleteStatusesIf([pClass](const PaletteClassStatus& status) { return status.mpPaletteClass == pClass; });
}

int32_t ActingPaletteClass::CountStatus()
{
    int32_t count = 0;
    for (const StatusMap& map : gStatusMaps)
        for (const auto& entry : map)
            count += entry.second.GetSize();
    return count;
}

bool InstallPaletteStatusHooks()
{
    GetSceneOpenHooks().acting.deleteActingPaletteStatus = &ActingPaletteClass::DeleteAllStatus;
    return true;
}

void RemovePaletteStatusHooks()
{
    GetSceneOpenHooks().acting.deleteActingPaletteStatus = nullptr;
}

void StopPaletteStatuses()
{
    ActingPaletteClass::DeleteAllStatus();
    RemovePaletteStatusHooks();
}
