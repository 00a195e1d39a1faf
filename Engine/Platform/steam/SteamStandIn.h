#pragma once

// The controls of the Steam stand-in (SteamApi.h): what the run or a test sets up before the engine
// loads the library, the state the calls work on, and what they recorded.

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace steam_standin
{

struct Settings
{
    // "Loading the library" succeeds only when this is set.
    bool libraryPresent = false;
    bool initSucceeds = true;
    bool loggedOn = true;
    uint32_t appId = 480;
    uint64_t steamId = 76561197960265728ull;
    bool overlayEnabled = true;
    // Steam's game language; empty: none.
    std::string gameLanguage;
    // The result RequestCurrentStats delivers (callback 1101); 0 delivers none.
    int32_t statsRequestResult = 1;
    // Whether StoreStats is taken, and the result its callback 1102 then delivers.
    bool storeAccepted = true;
    int32_t storeResult = 1;
};

// Sets the settings and forgets every state and record (a fresh client).
void Configure(const Settings& settings);
const Settings& GetSettings();
// Changes the settings without forgetting the state.
Settings& EditSettings();

bool LoadLibrary();
void FreeLibrary();
bool IsLibraryLoaded();

// The client's side of an achievement.
void SetServerAchievement(const std::string& name, bool achieved);
bool IsServerAchievementAchieved(const std::string& name);

// Queues a callback for the next SteamAPI_RunCallbacks (the bytes are copied).
void QueueCallback(int callbackId, const void* data, size_t size);

struct Recorded
{
    int loadAttempts = 0;
    int initCalls = 0;
    int runCallbacksCalls = 0;
    int requestStatsCalls = 0;
    int setAchievementCalls = 0;
    int getAchievementCalls = 0;
    int storeCalls = 0;
    int resetCalls = 0;
    std::map<std::string, int32_t> intStats;
    std::map<std::string, float> floatStats;
    std::map<std::string, std::string> richPresence;
    std::vector<std::string> overlayDialogs;
    std::vector<std::string> overlayWebPages;
    std::string miniDumpComment;
};
const Recorded& GetRecorded();
size_t RegisteredCallbackCount();

} // namespace steam_standin
