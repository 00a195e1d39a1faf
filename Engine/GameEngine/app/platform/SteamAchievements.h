#pragma once

// The Steam client's user statistics as the engine uses them: one achievement manager while the
// client is active (made and ended by the store clients, StoreClients.h), its cache of the
// achievements the game named, and the functions the platform object calls. Each does nothing, or
// answers false, without a manager or before the user's statistics arrived.

#include "containers/Map.h"
#include "core/text/String.h"
#include "steam/SteamApi.h"

struct lua_State;

namespace Steam
{

struct Achievement
{
    String name;
    bool achieved = false;
};

// The callback object of one statistics callback: runs the manager's handler with the data.
template <class Owner, class Data>
class CCallback final : public CCallbackBase
{
public:
    using Handler = void (Owner::*)(Data*);
    CCallback(Owner* owner, Handler handler, int callbackId) : mOwner(owner), mHandler(handler)
    {
        SteamAPI_RegisterCallback(this, callbackId);
    }
    ~CCallback() override
    {
        if ((m_nCallbackFlags & k_ECallbackFlagsRegistered) != 0)
            SteamAPI_UnregisterCallback(this);
    }
    CCallback(const CCallback&) = delete;
    CCallback& operator=(const CCallback&) = delete;

    void Run(void* data, bool, uint64_t) override { Run(data); }
    void Run(void* data) override { (mOwner->*mHandler)(static_cast<Data*>(data)); }
    int GetCallbackSizeBytes() override { return static_cast<int>(sizeof(Data)); }

private:
    Owner* mOwner;
    Handler mHandler;
};

class AchievementManager
{
public:
    AchievementManager();
    ~AchievementManager();
    AchievementManager(const AchievementManager&) = delete;
    AchievementManager& operator=(const AchievementManager&) = delete;

    // The current manager (set by the store clients); null while the client is not active.
    static AchievementManager* GetCurrent();
    static void SetCurrent(AchievementManager* manager);

    Achievement& FindOrAddAchievement(const String& name);

    void OnUserStatsReceived(UserStatsReceived_t* data);
    void OnUserStatsStored(UserStatsStored_t* data);
    void OnAchievementStored(UserAchievementStored_t* data);

    bool HasReceivedStatistics() const { return mbStatsReceived; }
    bool IsStorePending() const { return mbStorePending; }
    uint64_t GetGameId() const { return mGameId; }
    const Map<String, Achievement>& GetCache() const { return mCache; }

    // An unlock sent to Steam, to be stored with the next frame's store (false before statistics).
    bool Unlock(const String& name);
    // Stores a pending unlock; a refused store stays pending.
    void StoreIfPending();
    void ClearAchievedFlags();
    // Pushes name -> {id, achieved} in cache order (the statistics must have arrived).
    void PushTable(lua_State* L) const;

private:
    CCallback<AchievementManager, UserStatsReceived_t> mStatsReceived;
    CCallback<AchievementManager, UserStatsStored_t> mStatsStored;
    CCallback<AchievementManager, UserAchievementStored_t> mAchievementStored;
    uint64_t mGameId = 0;
    Map<String, Achievement> mCache;
    int32_t mTableSizeHint = 0;
    bool mbStatsReceived = false;
    ISteamUser* mpUser = nullptr;
    ISteamUserStats* mpUserStats = nullptr;
    bool mbStorePending = false;
};

} // namespace Steam

void SteamRegisterAchievement(const String& name);
bool SteamUnlockAchievement(const String& name);
bool SteamSetStatInt(const String& name, int32_t value);
bool SteamSetStatFloat(const String& name, float value);
bool SteamGetStatInt(const String& name, int32_t& value);
bool SteamGetStatFloat(const String& name, float& value);
void SteamResetStatsAndAchievements(bool achievementsToo);
// Rich presence: the key cut to 63 bytes and the value to 255, on UTF-8 character boundaries.
void SteamSetRichPresence(const String& key, const String& value);
void SteamOpenAchievementUI();
bool SteamOpenURLInOverlay(const String& url);
uint64_t SteamGetUserID();
// Every active frame after the callbacks: stores a pending unlock; a refused store stays pending.
void SteamStoreIfPending();
// Pushes name -> {id = name, achieved = flag}; an empty table without statistics.
void SteamPushAchievementTable(lua_State* L);
