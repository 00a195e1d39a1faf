#include "steam/SteamApi.h"

#include "steam/SteamStandIn.h"

#include <algorithm>
#include <cstring>
#include <deque>

namespace
{

struct QueuedCallback
{
    int id = 0;
    std::vector<unsigned char> data;
};

struct SteamStandInState
{
    steam_standin::Settings settings;
    steam_standin::Recorded recorded;
    bool loaded = false;
    bool initialised = false;
    std::map<std::string, bool> achievements;
    std::vector<std::string> unlocksToStore;
    std::vector<CCallbackBase*> callbacks;
    std::deque<QueuedCallback> queue;
};

SteamStandInState& State()
{
    static SteamStandInState state;
    return state;
}

uint64_t GameId()
{
    return State().settings.appId & 0xFFFFFFu;
}

ISteamUserStats gUserStats;
ISteamUser gUser;
ISteamFriends gFriends;
ISteamUtils gUtils;
ISteamApps gApps;

} // namespace

namespace steam_standin
{

void Configure(const Settings& settings)
{
    State() = SteamStandInState();
    State().settings = settings;
}

const Settings& GetSettings()
{
    return State().settings;
}

Settings& EditSettings()
{
    return State().settings;
}

bool LoadLibrary()
{
    ++State().recorded.loadAttempts;
    State().loaded = State().settings.libraryPresent;
    return State().loaded;
}

void FreeLibrary()
{
    State().loaded = false;
    State().initialised = false;
}

bool IsLibraryLoaded()
{
    return State().loaded;
}

void SetServerAchievement(const std::string& name, bool achieved)
{
    State().achievements[name] = achieved;
}

bool IsServerAchievementAchieved(const std::string& name)
{
    const auto found = State().achievements.find(name);
    return found != State().achievements.end() && found->second;
}

void QueueCallback(int callbackId, const void* data, size_t size)
{
    QueuedCallback callback;
    callback.id = callbackId;
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    callback.data.assign(bytes, bytes + size);
    State().queue.push_back(std::move(callback));
}

const Recorded& GetRecorded()
{
    return State().recorded;
}

size_t RegisteredCallbackCount()
{
    return State().callbacks.size();
}

} // namespace steam_standin

void SteamAPI_RegisterCallback(CCallbackBase* callback, int callbackId)
{
    callback->m_iCallback = callbackId;
    callback->m_nCallbackFlags |= CCallbackBase::k_ECallbackFlagsRegistered;
    State().callbacks.push_back(callback);
}

void SteamAPI_UnregisterCallback(CCallbackBase* callback)
{
    std::vector<CCallbackBase*>& callbacks = State().callbacks;
    callbacks.erase(std::remove(callbacks.begin(), callbacks.end(), callback), callbacks.end());
    callback->m_nCallbackFlags &= static_cast<uint8_t>(~CCallbackBase::k_ECallbackFlagsRegistered);
}

bool SteamAPI_Init()
{
    ++State().recorded.initCalls;
    State().initialised = State().loaded && State().settings.initSucceeds;
    return State().initialised;
}

void SteamAPI_RunCallbacks()
{
    ++State().recorded.runCallbacksCalls;
    // What the handlers queue now comes with the next run.
    std::deque<QueuedCallback> due;
    due.swap(State().queue);
    for (QueuedCallback& callback : due)
    {
        // A handler may unregister callbacks: walk a copy, asking each is still registered.
        const std::vector<CCallbackBase*> registered = State().callbacks;
        for (CCallbackBase* target : registered)
        {
            const std::vector<CCallbackBase*>& now = State().callbacks;
            if (target->m_iCallback == callback.id && std::find(now.begin(), now.end(), target) != now.end() &&
                static_cast<size_t>(target->GetCallbackSizeBytes()) == callback.data.size())
                target->Run(callback.data.data());
        }
    }
}

void SteamAPI_SetMiniDumpComment(const char* comment)
{
    State().recorded.miniDumpComment = comment != nullptr ? comment : "";
}

bool ISteamUserStats::RequestCurrentStats()
{
    ++State().recorded.requestStatsCalls;
    if (State().settings.statsRequestResult != 0)
    {
        const UserStatsReceived_t data{GameId(), State().settings.statsRequestResult, State().settings.steamId};
        steam_standin::QueueCallback(kUserStatsReceivedId, &data, sizeof(data));
    }
    return true;
}

bool ISteamUserStats::SetAchievement(const char* name)
{
    ++State().recorded.setAchievementCalls;
    State().achievements[name] = true;
    State().unlocksToStore.push_back(name);
    return true;
}

bool ISteamUserStats::GetAchievement(const char* name, bool* achieved)
{
    ++State().recorded.getAchievementCalls;
    *achieved = steam_standin::IsServerAchievementAchieved(name);
    return true;
}

bool ISteamUserStats::SetStat(const char* name, int32_t value)
{
    State().recorded.intStats[name] = value;
    return true;
}

bool ISteamUserStats::SetStat(const char* name, float value)
{
    State().recorded.floatStats[name] = value;
    return true;
}

bool ISteamUserStats::GetStat(const char* name, int32_t* value)
{
    const auto found = State().recorded.intStats.find(name);
    if (found == State().recorded.intStats.end())
        return false;
    *value = found->second;
    return true;
}

bool ISteamUserStats::GetStat(const char* name, float* value)
{
    const auto found = State().recorded.floatStats.find(name);
    if (found == State().recorded.floatStats.end())
        return false;
    *value = found->second;
    return true;
}

bool ISteamUserStats::StoreStats()
{
    ++State().recorded.storeCalls;
    if (!State().settings.storeAccepted)
        return false;
    const UserStatsStored_t stored{GameId(), State().settings.storeResult};
    steam_standin::QueueCallback(kUserStatsStoredId, &stored, sizeof(stored));
    for (const std::string& name : State().unlocksToStore)
    {
        UserAchievementStored_t unlock = {};
        unlock.m_nGameID = GameId();
        std::strncpy(unlock.m_rgchAchievementName, name.c_str(), sizeof(unlock.m_rgchAchievementName) - 1);
        steam_standin::QueueCallback(kUserAchievementStoredId, &unlock, sizeof(unlock));
    }
    State().unlocksToStore.clear();
    return true;
}

bool ISteamUserStats::ResetAllStats(bool achievementsToo)
{
    ++State().recorded.resetCalls;
    State().recorded.intStats.clear();
    State().recorded.floatStats.clear();
    if (achievementsToo)
        State().achievements.clear();
    return true;
}

bool ISteamUser::BLoggedOn()
{
    return State().settings.loggedOn;
}

uint64_t ISteamUser::GetSteamID()
{
    return State().settings.steamId;
}

bool ISteamFriends::SetRichPresence(const char* key, const char* value)
{
    State().recorded.richPresence[key] = value;
    return true;
}

void ISteamFriends::ActivateGameOverlay(const char* dialog)
{
    State().recorded.overlayDialogs.push_back(dialog);
}

void ISteamFriends::ActivateGameOverlayToWebPage(const char* url)
{
    State().recorded.overlayWebPages.push_back(url);
}

uint32_t ISteamUtils::GetAppID()
{
    return State().settings.appId;
}

bool ISteamUtils::IsOverlayEnabled()
{
    return State().settings.overlayEnabled;
}

const char* ISteamApps::GetCurrentGameLanguage()
{
    return State().settings.gameLanguage.empty() ? nullptr : State().settings.gameLanguage.c_str();
}

ISteamUserStats* SteamUserStats()
{
    return State().initialised ? &gUserStats : nullptr;
}

ISteamUser* SteamUser()
{
    return State().initialised ? &gUser : nullptr;
}

ISteamFriends* SteamFriends()
{
    return State().initialised ? &gFriends : nullptr;
}

ISteamUtils* SteamUtils()
{
    return State().initialised ? &gUtils : nullptr;
}

ISteamApps* SteamApps()
{
    return State().initialised ? &gApps : nullptr;
}
