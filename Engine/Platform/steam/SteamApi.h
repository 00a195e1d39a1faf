#pragma once

// Our stand-in for the Steam client library: the calls the engine makes on it, answered from state
// kept in memory. There is no Steam client here. "Loading the library" succeeds only when the run
// enables the stand-in (a launch option, or a test through steam_standin::Configure); by default it
// is missing, so no Steam client becomes active. Tests reach the state behind the calls through
// steam_standin (SteamStandIn.h): they set achievements and results and queue callbacks.
//
// Main thread only, like the client the engine talks to.

#include <cstddef>
#include <cstdint>

// Callback ids and data of the user-statistics callbacks, laid out as the client delivers them.
constexpr int kUserStatsReceivedId = 1101;
constexpr int kUserStatsStoredId = 1102;
constexpr int kUserAchievementStoredId = 1103;
constexpr int32_t kSteamResultOK = 1;
constexpr int32_t kSteamResultInvalidParam = 8;

struct UserStatsReceived_t
{
    uint64_t m_nGameID;
    int32_t m_eResult;
    uint64_t m_steamIDUser;
};
static_assert(sizeof(UserStatsReceived_t) == 24);

struct UserStatsStored_t
{
    uint64_t m_nGameID;
    int32_t m_eResult;
};
static_assert(sizeof(UserStatsStored_t) == 16);

struct UserAchievementStored_t
{
    uint64_t m_nGameID;
    bool m_bGroupAchievement;
    char m_rgchAchievementName[128];
    uint32_t m_nCurProgress;
    uint32_t m_nMaxProgress;
};
static_assert(sizeof(UserAchievementStored_t) == 152);

// A registered callback object: the client calls Run with the callback's data.
class CCallbackBase
{
public:
    static constexpr uint8_t k_ECallbackFlagsRegistered = 0x01;

    virtual ~CCallbackBase() = default;
    virtual void Run(void* data, bool ioFailure, uint64_t apiCall) = 0;
    virtual void Run(void* data) = 0;
    virtual int GetCallbackSizeBytes() = 0;

    uint8_t m_nCallbackFlags = 0;
    int m_iCallback = 0;
};

void SteamAPI_RegisterCallback(CCallbackBase* callback, int callbackId);
void SteamAPI_UnregisterCallback(CCallbackBase* callback);
bool SteamAPI_Init();
// Delivers the queued callbacks to the registered objects of their ids, in queue order.
void SteamAPI_RunCallbacks();
void SteamAPI_SetMiniDumpComment(const char* comment);

class ISteamUserStats
{
public:
    bool RequestCurrentStats();
    bool SetAchievement(const char* name);
    bool GetAchievement(const char* name, bool* achieved);
    bool SetStat(const char* name, int32_t value);
    bool SetStat(const char* name, float value);
    bool GetStat(const char* name, int32_t* value);
    bool GetStat(const char* name, float* value);
    bool StoreStats();
    bool ResetAllStats(bool achievementsToo);
};

class ISteamUser
{
public:
    bool BLoggedOn();
    uint64_t GetSteamID();
};

class ISteamFriends
{
public:
    bool SetRichPresence(const char* key, const char* value);
    void ActivateGameOverlay(const char* dialog);
    void ActivateGameOverlayToWebPage(const char* url);
};

class ISteamUtils
{
public:
    uint32_t GetAppID();
    bool IsOverlayEnabled();
};

class ISteamApps
{
public:
    const char* GetCurrentGameLanguage();
};

// The interfaces: null until SteamAPI_Init succeeded.
ISteamUserStats* SteamUserStats();
ISteamUser* SteamUser();
ISteamFriends* SteamFriends();
ISteamUtils* SteamUtils();
ISteamApps* SteamApps();
