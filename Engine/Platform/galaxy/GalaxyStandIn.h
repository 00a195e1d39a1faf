#pragma once

// The controls of the GOG Galaxy stand-in (GalaxyApi.h): what the run or a test sets up, the
// answers queued for the next ProcessData, calls made to fail, and what the calls recorded.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace galaxy_standin
{

struct Settings
{
    bool libraryPresent = false;
    uint64_t galaxyId = 0x0100000012345678ull;
    // What a sign-in answers with at the next ProcessData: success, or the failure reason (>= 0).
    bool signInSucceeds = true;
    int32_t signInFailureReason = 3;
    // What a statistics request answers with.
    bool retrieveSucceeds = true;
};

void Configure(const Settings& settings);
Settings& EditSettings();

bool LoadLibrary();
void FreeLibrary();
bool IsLibraryLoaded();

// The next call of this name ("Init", "SignIn", "SetAchievement", "StoreStatsAndAchievements",
// "GetAchievement", "ResetStatsAndAchievements", "SetRichPresence", "RequestUserStatsAndAchievements",
// "ProcessData", ...) fails: it sets the last error and, when the library throws, throws it.
void FailNextCall(const std::string& callName);

void SetServerAchievement(const std::string& name, bool achieved);
// Notifications for the next ProcessData.
void QueueAuthLost();
void QueueAuthFailure(int32_t reason);
void QueueAchievementUnlocked(const std::string& name);
void QueueStoreFailure();

struct Recorded
{
    std::vector<std::string> initArguments; // client id, secret
    int signInCalls = 0;
    int retrieveCalls = 0;
    int storeCalls = 0;
    int resetCalls = 0;
    int getAchievementCalls = 0;
    int processDataCalls = 0;
    std::vector<std::string> setAchievements;
    std::map<std::string, int32_t> intStats;
    std::map<std::string, float> floatStats;
    std::vector<std::pair<std::string, std::string>> richPresence;
};
const Recorded& GetRecorded();
size_t RegisteredListenerCount();

} // namespace galaxy_standin
