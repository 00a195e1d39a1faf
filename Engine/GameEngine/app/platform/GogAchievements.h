#pragma once

// The GOG Galaxy client's user statistics as the engine uses them: one achievement manager while
// the client is active (made, started and ended by the store clients, StoreClients.h). It signs the
// player in (retrying with a growing delay after a failure), retrieves the statistics, keeps a cache
// of the achievements the game named, and turns every Galaxy answer into a console line and a state
// change. The functions below do nothing, or answer false, until a manager is signed in and has the
// statistics. Errors the library raises are caught here.

#include "containers/Map.h"
#include "core/text/String.h"

#include <cstdint>
#include <memory>

struct lua_State;

struct GogAchievement
{
    // The name Galaxy knows: the cache key with every "." replaced by "_".
    String mApiName;
    bool mbAchieved = false;
};

class UserStatsReceivedListener;
class StatStoreListener;
class AchievementStoreListener;
class AuthListener;

class GogAchievementManager
{
public:
    GogAchievementManager();
    ~GogAchievementManager();
    GogAchievementManager(const GogAchievementManager&) = delete;
    GogAchievementManager& operator=(const GogAchievementManager&) = delete;

    static GogAchievementManager* GetCurrent();

    // Makes this the current manager and lets the next update ask to sign in.
    void Start();
    // Unregisters and deletes the listeners, then clears the current manager.
    void UnregisterListeners();
    // The per-frame step: a pending store, a due sign-in, then Galaxy's data processing.
    void Update();

    GogAchievement& FindOrAddAchievement(const String& name);
    void RefreshAchievement(GogAchievement& entry);
    void RefreshAll();

    virtual void OnStatsRetrieved();
    virtual void OnStatsRetrieveFailed();
    virtual void OnStatStored();
    virtual void OnStatsStoreFailed();
    virtual void OnAchievementStored(const char* name);
    virtual void OnAuthSuccess();
    virtual void OnAuthLost();
    virtual void OnAuthFailure(int32_t reason);

    bool HasReceivedStatistics() const { return mbStatsReceived; }
    bool IsSignedIn() const { return mbSignedIn; }
    bool IsRetryAllowed() const { return mbRetryAllowed; }
    bool IsSignInRequested() const { return mbSignInRequested; }
    bool IsStorePending() const { return mbStorePending; }
    float GetRetryDelay() const { return mRetryDelay; }
    const Map<String, GogAchievement>& GetCache() const { return mCache; }

    // Ready: signed in with the statistics received.
    bool IsReady() const { return mbStatsReceived && mbSignedIn; }
    void SetStorePending() { mbStorePending = true; }
    void ClearAchievedFlags();
    void PushTable(lua_State* L) const;

private:
    Map<String, GogAchievement> mCache;
    int32_t mTableSizeHint = 0;
    bool mbStatsReceived = false;
    std::unique_ptr<UserStatsReceivedListener> mpRetrieveListener;
    std::unique_ptr<StatStoreListener> mpStoreListener;
    std::unique_ptr<AchievementStoreListener> mpAchievementListener;
    std::unique_ptr<AuthListener> mpAuthListener;
    bool mbStorePending = false;
    bool mbRetryAllowed = false;
    bool mbSignInRequested = false;
    bool mbSignedIn = false;
    uint64_t mLastAuthEventTime = 0;
    float mRetryDelay = 0.0f;
};

void GogRegisterAchievement(const String& name);
bool GogUnlockAchievement(const String& name);
bool GogSetStatInt(const String& name, int32_t value);
bool GogSetStatFloat(const String& name, float value);
bool GogGetStatInt(const String& name, int32_t& value);
bool GogGetStatFloat(const String& name, float& value);
void GogResetStatsAndAchievements(bool achievementsToo);
// Always under the key "status"; the key given is not used.
void GogSetRichPresence(const String& key, const String& value);
uint64_t GogGetUserID();
bool GogRequestStats();
// Pushes API name -> {id = the name with "_" turned into ".", achieved}; empty until ready.
void GogPushAchievementTable(lua_State* L);
bool GalaxyIsInitialized();
