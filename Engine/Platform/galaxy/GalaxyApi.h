#pragma once

// Our stand-in for the GOG Galaxy client library: the calls the engine makes on it, answered from
// state kept in memory, with the library's way of reporting errors (an error manager holding the
// last call's error, and, once initialised so, exceptions). There is no Galaxy client here. Loading
// the library succeeds only when the run enables the stand-in (galaxy_standin::Configure, in
// GalaxyStandIn.h, where tests also queue answers and make calls fail). Main thread only: listener
// notifications arrive inside ProcessData.

#include <cstdint>

namespace galaxy::api
{

using GalaxyID = uint64_t;

enum ListenerType
{
    AUTH = 7,
    USER_STATS_AND_ACHIEVEMENTS_RETRIEVE = 12,
    STATS_AND_ACHIEVEMENTS_STORE = 13,
    ACHIEVEMENT_CHANGE = 14,
};

class IGalaxyListener
{
public:
    virtual ~IGalaxyListener() = default;
};

template <ListenerType type>
class GalaxyTypeAwareListener : public IGalaxyListener
{
public:
    static ListenerType GetListenerType() { return type; }
};

class IAuthListener : public GalaxyTypeAwareListener<AUTH>
{
public:
    // 0 undefined, 1 Galaxy service not available, 2 not signed in to the client, 3 connection
    // failure, 4 no licence, 5 invalid credentials.
    using FailureReason = int32_t;
    virtual void OnAuthSuccess() = 0;
    virtual void OnAuthFailure(FailureReason reason) = 0;
    virtual void OnAuthLost() = 0;
};

class IUserStatsAndAchievementsRetrieveListener : public GalaxyTypeAwareListener<USER_STATS_AND_ACHIEVEMENTS_RETRIEVE>
{
public:
    using FailureReason = int32_t;
    virtual void OnUserStatsAndAchievementsRetrieveSuccess(GalaxyID userID) = 0;
    virtual void OnUserStatsAndAchievementsRetrieveFailure(GalaxyID userID, FailureReason reason) = 0;
};

class IStatsAndAchievementsStoreListener : public GalaxyTypeAwareListener<STATS_AND_ACHIEVEMENTS_STORE>
{
public:
    using FailureReason = int32_t;
    virtual void OnUserStatsAndAchievementsStoreSuccess() = 0;
    virtual void OnUserStatsAndAchievementsStoreFailure(FailureReason reason) = 0;
};

class IAchievementChangeListener : public GalaxyTypeAwareListener<ACHIEVEMENT_CHANGE>
{
public:
    virtual void OnAchievementUnlocked(const char* name) = 0;
};

// An error of the last call; also what is thrown once the library raises errors as exceptions.
class IError
{
public:
    IError(const char* name, const char* message) : mName(name), mMessage(message) {}
    const char* GetName() const { return mName; }
    const char* GetMsg() const { return mMessage; }

private:
    const char* mName;
    const char* mMessage;
};

class IErrorManager
{
public:
    // The error of the last call, or null.
    const IError* GetLastError();
};

class IUser
{
public:
    void SignIn();
    GalaxyID GetGalaxyID();
};

class IFriends
{
public:
    void SetRichPresence(const char* key, const char* value);
};

class IStats
{
public:
    void RequestUserStatsAndAchievements(GalaxyID userID);
    int32_t GetStatInt(const char* name, GalaxyID userID);
    float GetStatFloat(const char* name, GalaxyID userID);
    void SetStatInt(const char* name, int32_t value);
    void SetStatFloat(const char* name, float value);
    void GetAchievement(const char* name, bool& unlocked, uint32_t& unlockTime, GalaxyID userID);
    void SetAchievement(const char* name);
    void StoreStatsAndAchievements();
    void ResetStatsAndAchievements();
};

class IListenerRegistrar
{
public:
    void Register(ListenerType type, IGalaxyListener* listener);
    void Unregister(ListenerType type, IGalaxyListener* listener);
};

class IGalaxy
{
public:
    // With throwExceptions, every call that fails throws its IError as well.
    void Init(const char* clientID, const char* clientSecret, bool throwExceptions);
    IUser* GetUser();
    IFriends* GetFriends();
    IStats* GetStats();
    IListenerRegistrar* GetListenerRegistrar();
    // Delivers the queued notifications to the registered listeners.
    void ProcessData();
};

struct GalaxyFactory
{
    static IGalaxy* CreateInstance();
    // The instance, or null (none created, or reset).
    static IGalaxy* GetInstance();
    static IErrorManager* GetErrorManager();
    static void ResetInstance();
};

} // namespace galaxy::api
