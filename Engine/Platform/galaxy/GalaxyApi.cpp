#include "galaxy/GalaxyApi.h"

#include "galaxy/GalaxyStandIn.h"

#include <algorithm>
#include <set>
#include <utility>

namespace
{

using namespace galaxy::api;

enum class EventKind
{
    AuthSuccess,
    AuthFailure,
    AuthLost,
    RetrieveSuccess,
    RetrieveFailure,
    StoreSuccess,
    StoreFailure,
    AchievementUnlocked,
};

struct Event
{
    EventKind kind;
    int32_t reason = 0;
    std::string name;
};

struct GalaxyStandInState
{
    galaxy_standin::Settings settings;
    galaxy_standin::Recorded recorded;
    bool loaded = false;
    bool instance = false;
    bool throwExceptions = false;
    const IError* lastError = nullptr;
    std::multiset<std::string> failing;
    std::map<std::string, bool> achievements;
    std::vector<std::string> unlocksToStore;
    std::vector<std::pair<ListenerType, IGalaxyListener*>> listeners;
    std::vector<Event> queue;
};

GalaxyStandInState& State()
{
    static GalaxyStandInState state;
    return state;
}

const IError kCallFailed("InvalidStateError", "the stand-in was told to fail this call");

// Starts a call: clears the last error; a call told to fail sets it and, when the library throws,
// throws it. Returns false when the call failed (and did not throw).
bool BeginCall(const char* name)
{
    GalaxyStandInState& state = State();
    state.lastError = nullptr;
    const auto failing = state.failing.find(name);
    if (failing == state.failing.end())
        return true;
    state.failing.erase(failing);
    state.lastError = &kCallFailed;
    if (state.throwExceptions)
        throw kCallFailed;
    return false;
}

void Queue(EventKind kind, int32_t reason = 0, std::string name = std::string())
{
    State().queue.push_back(Event{kind, reason, std::move(name)});
}

ListenerType TypeOf(EventKind kind)
{
    switch (kind)
    {
    case EventKind::AuthSuccess:
    case EventKind::AuthFailure:
    case EventKind::AuthLost: return AUTH;
    case EventKind::RetrieveSuccess:
    case EventKind::RetrieveFailure: return USER_STATS_AND_ACHIEVEMENTS_RETRIEVE;
    case EventKind::StoreSuccess:
    case EventKind::StoreFailure: return STATS_AND_ACHIEVEMENTS_STORE;
    case EventKind::AchievementUnlocked: break;
    }
    return ACHIEVEMENT_CHANGE;
}

void Deliver(const Event& event, IGalaxyListener* listener)
{
    const GalaxyID user = State().settings.galaxyId;
    switch (event.kind)
    {
    case EventKind::AuthSuccess: static_cast<IAuthListener*>(listener)->OnAuthSuccess(); break;
    case EventKind::AuthFailure: static_cast<IAuthListener*>(listener)->OnAuthFailure(event.reason); break;
    case EventKind::AuthLost: static_cast<IAuthListener*>(listener)->OnAuthLost(); break;
    case EventKind::RetrieveSuccess:
        static_cast<IUserStatsAndAchievementsRetrieveListener*>(listener)->OnUserStatsAndAchievementsRetrieveSuccess(
            user);
        break;
    case EventKind::RetrieveFailure:
        static_cast<IUserStatsAndAchievementsRetrieveListener*>(listener)->OnUserStatsAndAchievementsRetrieveFailure(
            user, event.reason);
        break;
    case EventKind::StoreSuccess:
        static_cast<IStatsAndAchievementsStoreListener*>(listener)->OnUserStatsAndAchievementsStoreSuccess();
        break;
    case EventKind::StoreFailure:
        static_cast<IStatsAndAchievementsStoreListener*>(listener)->OnUserStatsAndAchievementsStoreFailure(
            event.reason);
        break;
    case EventKind::AchievementUnlocked:
        static_cast<IAchievementChangeListener*>(listener)->OnAchievementUnlocked(event.name.c_str());
        break;
    }
}

IGalaxy gGalaxy;
IErrorManager gErrorManager;
IUser gUser;
IFriends gFriends;
IStats gStats;
IListenerRegistrar gRegistrar;

} // namespace

namespace galaxy_standin
{

void Configure(const Settings& settings)
{
    State() = GalaxyStandInState();
    State().settings = settings;
}

Settings& EditSettings()
{
    return State().settings;
}

bool LoadLibrary()
{
    State().loaded = State().settings.libraryPresent;
    return State().loaded;
}

void FreeLibrary()
{
    State().loaded = false;
    State().instance = false;
}

bool IsLibraryLoaded()
{
    return State().loaded;
}

void FailNextCall(const std::string& callName)
{
    State().failing.insert(callName);
}

void SetServerAchievement(const std::string& name, bool achieved)
{
    State().achievements[name] = achieved;
}

void QueueAuthLost()
{
    Queue(EventKind::AuthLost);
}

void QueueAuthFailure(int32_t reason)
{
    Queue(EventKind::AuthFailure, reason);
}

void QueueAchievementUnlocked(const std::string& name)
{
    Queue(EventKind::AchievementUnlocked, 0, name);
}

void QueueStoreFailure()
{
    Queue(EventKind::StoreFailure, 0);
}

const Recorded& GetRecorded()
{
    return State().recorded;
}

size_t RegisteredListenerCount()
{
    return State().listeners.size();
}

} // namespace galaxy_standin

namespace galaxy::api
{

const IError* IErrorManager::GetLastError()
{
    return State().lastError;
}

void IUser::SignIn()
{
    ++State().recorded.signInCalls;
    if (!BeginCall("SignIn"))
        return;
    if (State().settings.signInSucceeds)
        Queue(EventKind::AuthSuccess);
    else
        Queue(EventKind::AuthFailure, State().settings.signInFailureReason);
}

GalaxyID IUser::GetGalaxyID()
{
    return BeginCall("GetGalaxyID") ? State().settings.galaxyId : 0;
}

void IFriends::SetRichPresence(const char* key, const char* value)
{
    if (BeginCall("SetRichPresence"))
        State().recorded.richPresence.emplace_back(key, value);
}

void IStats::RequestUserStatsAndAchievements(GalaxyID)
{
    ++State().recorded.retrieveCalls;
    if (!BeginCall("RequestUserStatsAndAchievements"))
        return;
    if (State().settings.retrieveSucceeds)
        Queue(EventKind::RetrieveSuccess);
    else
        Queue(EventKind::RetrieveFailure, 0);
}

int32_t IStats::GetStatInt(const char* name, GalaxyID)
{
    if (!BeginCall("GetStatInt"))
        return 0;
    const auto found = State().recorded.intStats.find(name);
    return found != State().recorded.intStats.end() ? found->second : 0;
}

float IStats::GetStatFloat(const char* name, GalaxyID)
{
    if (!BeginCall("GetStatFloat"))
        return 0.0f;
    const auto found = State().recorded.floatStats.find(name);
    return found != State().recorded.floatStats.end() ? found->second : 0.0f;
}

void IStats::SetStatInt(const char* name, int32_t value)
{
    if (BeginCall("SetStatInt"))
        State().recorded.intStats[name] = value;
}

void IStats::SetStatFloat(const char* name, float value)
{
    if (BeginCall("SetStatFloat"))
        State().recorded.floatStats[name] = value;
}

void IStats::GetAchievement(const char* name, bool& unlocked, uint32_t& unlockTime, GalaxyID)
{
    ++State().recorded.getAchievementCalls;
    if (!BeginCall("GetAchievement"))
        return;
    const auto found = State().achievements.find(name);
    unlocked = found != State().achievements.end() && found->second;
    unlockTime = 0;
}

void IStats::SetAchievement(const char* name)
{
    State().recorded.setAchievements.push_back(name);
    if (!BeginCall("SetAchievement"))
        return;
    State().achievements[name] = true;
    State().unlocksToStore.push_back(name);
}

void IStats::StoreStatsAndAchievements()
{
    ++State().recorded.storeCalls;
    if (!BeginCall("StoreStatsAndAchievements"))
        return;
    Queue(EventKind::StoreSuccess);
    for (const std::string& name : State().unlocksToStore)
        Queue(EventKind::AchievementUnlocked, 0, name);
    State().unlocksToStore.clear();
}

void IStats::ResetStatsAndAchievements()
{
    ++State().recorded.resetCalls;
    if (!BeginCall("ResetStatsAndAchievements"))
        return;
    State().recorded.intStats.clear();
    State().recorded.floatStats.clear();
    State().achievements.clear();
}

void IListenerRegistrar::Register(ListenerType type, IGalaxyListener* listener)
{
    State().listeners.emplace_back(type, listener);
}

void IListenerRegistrar::Unregister(ListenerType type, IGalaxyListener* listener)
{
    auto& listeners = State().listeners;
    listeners.erase(std::remove(listeners.begin(), listeners.end(), std::make_pair(type, listener)), listeners.end());
}

void IGalaxy::Init(const char* clientID, const char* clientSecret, bool throwExceptions)
{
    State().recorded.initArguments = {clientID != nullptr ? clientID : "", clientSecret != nullptr ? clientSecret : ""};
    State().throwExceptions = throwExceptions;
    BeginCall("Init");
}

IUser* IGalaxy::GetUser()
{
    return &gUser;
}

IFriends* IGalaxy::GetFriends()
{
    return &gFriends;
}

IStats* IGalaxy::GetStats()
{
    return &gStats;
}

IListenerRegistrar* IGalaxy::GetListenerRegistrar()
{
    return &gRegistrar;
}

void IGalaxy::ProcessData()
{
    ++State().recorded.processDataCalls;
    if (!BeginCall("ProcessData"))
        return;
    std::vector<Event> due;
    due.swap(State().queue);
    for (const Event& event : due)
    {
        const auto registered = State().listeners;
        for (const auto& [type, listener] : registered)
        {
            const auto& now = State().listeners;
            if (type == TypeOf(event.kind) &&
                std::find(now.begin(), now.end(), std::make_pair(type, listener)) != now.end())
                Deliver(event, listener);
        }
    }
}

IGalaxy* GalaxyFactory::CreateInstance()
{
    State().instance = State().loaded;
    return State().instance ? &gGalaxy : nullptr;
}

IGalaxy* GalaxyFactory::GetInstance()
{
    return State().instance ? &gGalaxy : nullptr;
}

IErrorManager* GalaxyFactory::GetErrorManager()
{
    return &gErrorManager;
}

void GalaxyFactory::ResetInstance()
{
    State().instance = false;
}

} // namespace galaxy::api
