#include "app/platform/SteamAchievements.h"

#include "core/text/Utf8Cut.h"

#include "lua.hpp"

#include <cstring>
#include <string>

namespace
{

Steam::AchievementManager* gCurrentManager = nullptr;

constexpr size_t kRichPresenceKeyBytes = 64;
constexpr size_t kRichPresenceValueBytes = 256;

// The manager once the user's statistics arrived, else null.
Steam::AchievementManager* ManagerWithStatistics()
{
    Steam::AchievementManager* manager = Steam::AchievementManager::GetCurrent();
    return manager != nullptr && manager->HasReceivedStatistics() ? manager : nullptr;
}

// The text cut to fit a buffer of `bytes` characters with its terminator.
std::string CutForBuffer(const String& text, size_t bytes)
{
    const std::string_view view(text.c_str(), text.size());
    return std::string(view.substr(0, Utf8PrefixLength(view, bytes - 1)));
}

void ReadAchievementState(Steam::Achievement& entry)
{
    if (ISteamUserStats* stats = SteamUserStats())
        stats->GetAchievement(entry.name.c_str(), &entry.achieved);
}

} // namespace

namespace Steam
{

AchievementManager::AchievementManager()
    : mStatsReceived(this, &AchievementManager::OnUserStatsReceived, kUserStatsReceivedId),
      mStatsStored(this, &AchievementManager::OnUserStatsStored, kUserStatsStoredId),
      mAchievementStored(this, &AchievementManager::OnAchievementStored, kUserAchievementStoredId)
{
    ISteamUtils* utils = SteamUtils();
    mGameId = utils != nullptr ? (utils->GetAppID() & 0xFFFFFFu) : 0;
    mpUser = SteamUser();
    mpUserStats = SteamUserStats();
    if (mpUser != nullptr && mpUserStats != nullptr && mpUser->BLoggedOn())
        mpUserStats->RequestCurrentStats();
}

// The callback members unregister themselves in reverse order of declaration.
AchievementManager::~AchievementManager()
{
    mCache.clear();
}

AchievementManager* AchievementManager::GetCurrent()
{
    return gCurrentManager;
}

void AchievementManager::SetCurrent(AchievementManager* manager)
{
    gCurrentManager = manager;
}

Achievement& AchievementManager::FindOrAddAchievement(const String& name)
{
    const auto found = mCache.find(name);
    if (found != mCache.end())
        return found->second;
    Achievement& entry = mCache[name];
    entry.name = name;
    entry.achieved = false;
    if (mbStatsReceived)
        ReadAchievementState(entry);
    return entry;
}

void AchievementManager::OnUserStatsReceived(UserStatsReceived_t* data)
{
    if (data->m_nGameID != mGameId || data->m_eResult != kSteamResultOK)
        return;
    mbStatsReceived = true;
    for (auto& [name, entry] : mCache)
        ReadAchievementState(entry);
}

void AchievementManager::OnUserStatsStored(UserStatsStored_t* data)
{
    // Steam refused a value and went back to what it had: read everything again.
    if (data->m_nGameID != mGameId || data->m_eResult != kSteamResultInvalidParam)
        return;
    UserStatsReceived_t reread{mGameId, kSteamResultOK, 0};
    OnUserStatsReceived(&reread);
}

void AchievementManager::OnAchievementStored(UserAchievementStored_t* data)
{
    // A progress notice carries progress values; only a real unlock has both at 0.
    if (data->m_nGameID != mGameId || data->m_nCurProgress != 0 || data->m_nMaxProgress != 0)
        return;
    const char* name = data->m_rgchAchievementName;
    const String key(name, strnlen(name, sizeof(data->m_rgchAchievementName)));
    Achievement& entry = mCache[key];
    entry.name = key;
    entry.achieved = true;
}

bool AchievementManager::Unlock(const String& name)
{
    if (!mbStatsReceived || mpUserStats == nullptr)
        return false;
    mpUserStats->SetAchievement(name.c_str());
    mbStorePending = true;
    return true;
}

void AchievementManager::StoreIfPending()
{
    if (mbStorePending && mpUserStats != nullptr)
        mbStorePending = !mpUserStats->StoreStats();
}

void AchievementManager::ClearAchievedFlags()
{
    for (auto& [name, entry] : mCache)
        entry.achieved = false;
}

void AchievementManager::PushTable(lua_State* L) const
{
    if (!lua_checkstack(L, 4))
        return;
    lua_createtable(L, mTableSizeHint, 0);
    for (const auto& [name, entry] : mCache)
    {
        lua_pushlstring(L, name.c_str(), name.size());
        lua_createtable(L, 0, 2);
        lua_pushlstring(L, entry.name.c_str(), entry.name.size());
        lua_setfield(L, -2, "id");
        lua_pushboolean(L, entry.achieved ? 1 : 0);
        lua_setfield(L, -2, "achieved");
        lua_settable(L, -3);
    }
}

} // namespace Steam

void SteamRegisterAchievement(const String& name)
{
    if (Steam::AchievementManager* manager = Steam::AchievementManager::GetCurrent())
        manager->FindOrAddAchievement(name);
}

bool SteamUnlockAchievement(const String& name)
{
    Steam::AchievementManager* manager = ManagerWithStatistics();
    return manager != nullptr && manager->Unlock(name);
}

bool SteamSetStatInt(const String& name, int32_t value)
{
    ISteamUserStats* stats = ManagerWithStatistics() != nullptr ? SteamUserStats() : nullptr;
    return stats != nullptr && stats->SetStat(name.c_str(), value);
}

bool SteamSetStatFloat(const String& name, float value)
{
    ISteamUserStats* stats = ManagerWithStatistics() != nullptr ? SteamUserStats() : nullptr;
    return stats != nullptr && stats->SetStat(name.c_str(), value);
}

bool SteamGetStatInt(const String& name, int32_t& value)
{
    ISteamUserStats* stats = ManagerWithStatistics() != nullptr ? SteamUserStats() : nullptr;
    return stats != nullptr && stats->GetStat(name.c_str(), &value);
}

bool SteamGetStatFloat(const String& name, float& value)
{
    ISteamUserStats* stats = ManagerWithStatistics() != nullptr ? SteamUserStats() : nullptr;
    return stats != nullptr && stats->GetStat(name.c_str(), &value);
}

void SteamResetStatsAndAchievements(bool achievementsToo)
{
    Steam::AchievementManager* manager = ManagerWithStatistics();
    ISteamUserStats* stats = SteamUserStats();
    if (manager != nullptr && stats != nullptr && stats->ResetAllStats(achievementsToo) && achievementsToo)
        manager->ClearAchievedFlags();
}

void SteamSetRichPresence(const String& key, const String& value)
{
    ISteamFriends* friends = ManagerWithStatistics() != nullptr ? SteamFriends() : nullptr;
    if (friends == nullptr)
        return;
    friends->SetRichPresence(CutForBuffer(key, kRichPresenceKeyBytes).c_str(),
                             CutForBuffer(value, kRichPresenceValueBytes).c_str());
}

void SteamOpenAchievementUI()
{
    if (ISteamFriends* friends = ManagerWithStatistics() != nullptr ? SteamFriends() : nullptr)
        friends->ActivateGameOverlay("Achievements");
}

bool SteamOpenURLInOverlay(const String& url)
{
    ISteamFriends* friends = ManagerWithStatistics() != nullptr ? SteamFriends() : nullptr;
    ISteamUtils* utils = SteamUtils();
    if (friends == nullptr || utils == nullptr || !utils->IsOverlayEnabled())
        return false;
    friends->ActivateGameOverlayToWebPage(url.c_str());
    return true;
}

uint64_t SteamGetUserID()
{
    ISteamUser* user = SteamUser();
    return user != nullptr && user->BLoggedOn() ? user->GetSteamID() : 0;
}

void SteamStoreIfPending()
{
    if (Steam::AchievementManager* manager = Steam::AchievementManager::GetCurrent())
        manager->StoreIfPending();
}

void SteamPushAchievementTable(lua_State* L)
{
    Steam::AchievementManager* manager = ManagerWithStatistics();
    if (manager != nullptr)
    {
        manager->PushTable(L);
        return;
    }
    if (lua_checkstack(L, 1))
        lua_newtable(L);
}
