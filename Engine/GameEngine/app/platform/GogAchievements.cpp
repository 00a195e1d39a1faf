#include "app/platform/GogAchievements.h"

#include "core/diag/ConsoleBase.h"
#include "core/diag/EngineClock.h"
#include "galaxy/GalaxyApi.h"

#include "lua.hpp"

#include <cstdarg>

using galaxy::api::GalaxyFactory;

namespace
{

GogAchievementManager* gCurrentGogManager = nullptr;

__attribute__((format(printf, 1, 2))) void GogConsole(const char* format, ...)
{
    ConsoleBase* console = GetEngineConsole();
    if (console == nullptr)
        return;
    va_list arguments;
    va_start(arguments, format);
    console->VPrintf(format, arguments);
    va_end(arguments);
}

// The name with every `from` turned into `to` (Galaxy's "_" form of a dotted name, and back).
String WithSeparator(const String& name, const char* from, const char* to)
{
    String text(name);
    text.ReplaceAll(String(from), String(to));
    return text;
}

bool NoGalaxyError()
{
    return GalaxyFactory::GetErrorManager()->GetLastError() == nullptr;
}

// The current manager when it is ready, else null.
GogAchievementManager* ReadyManager()
{
    GogAchievementManager* manager = GogAchievementManager::GetCurrent();
    return manager != nullptr && manager->IsReady() && GalaxyFactory::GetInstance() != nullptr ? manager : nullptr;
}

galaxy::api::IStats* Stats()
{
    return GalaxyFactory::GetInstance()->GetStats();
}

galaxy::api::GalaxyID UserId()
{
    return GalaxyFactory::GetInstance()->GetUser()->GetGalaxyID();
}

} // namespace

// The four listeners: each forwards Galaxy's notifications to the manager.
class UserStatsReceivedListener final : public galaxy::api::IUserStatsAndAchievementsRetrieveListener
{
public:
    explicit UserStatsReceivedListener(GogAchievementManager* manager) : mpManager(manager) {}
    void OnUserStatsAndAchievementsRetrieveSuccess(galaxy::api::GalaxyID) override { mpManager->OnStatsRetrieved(); }
    void OnUserStatsAndAchievementsRetrieveFailure(galaxy::api::GalaxyID, FailureReason) override
    {
        mpManager->OnStatsRetrieveFailed();
    }

private:
    GogAchievementManager* mpManager;
};

class StatStoreListener final : public galaxy::api::IStatsAndAchievementsStoreListener
{
public:
    explicit StatStoreListener(GogAchievementManager* manager) : mpManager(manager) {}
    void OnUserStatsAndAchievementsStoreSuccess() override { mpManager->OnStatStored(); }
    void OnUserStatsAndAchievementsStoreFailure(FailureReason) override { mpManager->OnStatsStoreFailed(); }

private:
    GogAchievementManager* mpManager;
};

class AchievementStoreListener final : public galaxy::api::IAchievementChangeListener
{
public:
    explicit AchievementStoreListener(GogAchievementManager* manager) : mpManager(manager) {}
    void OnAchievementUnlocked(const char* name) override { mpManager->OnAchievementStored(name); }

private:
    GogAchievementManager* mpManager;
};

class AuthListener final : public galaxy::api::IAuthListener
{
public:
    explicit AuthListener(GogAchievementManager* manager) : mpManager(manager) {}
    void OnAuthSuccess() override { mpManager->OnAuthSuccess(); }
    void OnAuthFailure(FailureReason reason) override { mpManager->OnAuthFailure(reason); }
    void OnAuthLost() override { mpManager->OnAuthLost(); }

private:
    GogAchievementManager* mpManager;
};

GogAchievementManager::GogAchievementManager()
    : mpRetrieveListener(std::make_unique<UserStatsReceivedListener>(this)),
      mpStoreListener(std::make_unique<StatStoreListener>(this)),
      mpAchievementListener(std::make_unique<AchievementStoreListener>(this)),
      mpAuthListener(std::make_unique<AuthListener>(this)), mLastAuthEventTime(GetPerformanceCounter())
{
    galaxy::api::IGalaxy* galaxy = GalaxyFactory::GetInstance();
    galaxy::api::IListenerRegistrar* registrar = galaxy != nullptr ? galaxy->GetListenerRegistrar() : nullptr;
    if (registrar == nullptr)
        return;
    registrar->Register(galaxy::api::USER_STATS_AND_ACHIEVEMENTS_RETRIEVE, mpRetrieveListener.get());
    registrar->Register(galaxy::api::STATS_AND_ACHIEVEMENTS_STORE, mpStoreListener.get());
    registrar->Register(galaxy::api::ACHIEVEMENT_CHANGE, mpAchievementListener.get());
    registrar->Register(galaxy::api::AUTH, mpAuthListener.get());
}

GogAchievementManager::~GogAchievementManager()
{
    mCache.clear();
}

GogAchievementManager* GogAchievementManager::GetCurrent()
{
    return gCurrentGogManager;
}

void GogAchievementManager::Start()
{
    gCurrentGogManager = this;
    mbRetryAllowed = true;
    mLastAuthEventTime = GetPerformanceCounter();
    mRetryDelay = 0.0f;
    mbSignInRequested = false;
    mbSignedIn = false;
}

void GogAchievementManager::UnregisterListeners()
{
    galaxy::api::IGalaxy* galaxy = GalaxyFactory::GetInstance();
    galaxy::api::IListenerRegistrar* registrar = galaxy != nullptr ? galaxy->GetListenerRegistrar() : nullptr;
    if (registrar != nullptr && gCurrentGogManager != nullptr)
    {
        if (mpRetrieveListener)
            registrar->Unregister(galaxy::api::USER_STATS_AND_ACHIEVEMENTS_RETRIEVE, mpRetrieveListener.get());
        if (mpStoreListener)
            registrar->Unregister(galaxy::api::STATS_AND_ACHIEVEMENTS_STORE, mpStoreListener.get());
        if (mpAchievementListener)
            registrar->Unregister(galaxy::api::ACHIEVEMENT_CHANGE, mpAchievementListener.get());
        if (mpAuthListener)
            registrar->Unregister(galaxy::api::AUTH, mpAuthListener.get());
        mpRetrieveListener.reset();
        mpStoreListener.reset();
        mpAchievementListener.reset();
        mpAuthListener.reset();
    }
    gCurrentGogManager = nullptr;
}

void GogAchievementManager::Update()
{
    if (gCurrentGogManager == nullptr)
        return;
    galaxy::api::IGalaxy* galaxy = GalaxyFactory::GetInstance();
    if (mbSignedIn && mbStorePending && galaxy != nullptr)
    {
        try
        {
            galaxy->GetStats()->StoreStatsAndAchievements();
            mbStorePending = !NoGalaxyError();
        }
        catch (const galaxy::api::IError&)
        {
            mbStorePending = true;
        }
    }
    if (!mbSignedIn && mbRetryAllowed && !mbSignInRequested && galaxy != nullptr &&
        ElapsedSecondsSince(mLastAuthEventTime) >= mRetryDelay)
    {
        galaxy->GetUser()->SignIn();
        mbSignInRequested = true;
    }
    if (galaxy != nullptr)
        galaxy->ProcessData();
}

GogAchievement& GogAchievementManager::FindOrAddAchievement(const String& name)
{
    const auto found = mCache.find(name);
    if (found != mCache.end())
        return found->second;
    GogAchievement& entry = mCache[name];
    entry.mApiName = WithSeparator(name, ".", "_");
    entry.mbAchieved = false;
    if (mbSignedIn)
        RefreshAchievement(entry);
    return entry;
}

void GogAchievementManager::RefreshAchievement(GogAchievement& entry)
{
    if (!mbSignedIn || GalaxyFactory::GetInstance() == nullptr)
        return;
    try
    {
        uint32_t unlockTime = 0;
        Stats()->GetAchievement(entry.mApiName.c_str(), entry.mbAchieved, unlockTime, UserId());
    }
    catch (const galaxy::api::IError&)
    {
    }
}

void GogAchievementManager::RefreshAll()
{
    mbStatsReceived = true;
    for (auto& [name, entry] : mCache)
        RefreshAchievement(entry);
}

void GogAchievementManager::OnStatsRetrieved()
{
    GogConsole("GOG GALAXY: Stats retrieved!\n");
    RefreshAll();
}

void GogAchievementManager::OnStatsRetrieveFailed()
{
    GogConsole("GOG GALAXY: Stats retrieve failed!\n");
}

void GogAchievementManager::OnStatStored()
{
    GogConsole("GOG GALAXY: Stat stored!\n");
}

void GogAchievementManager::OnStatsStoreFailed()
{
    GogConsole("GOG GALAXY: Stats store failed!\n");
    RefreshAll();
}

void GogAchievementManager::OnAchievementStored(const char* name)
{
    GogConsole("GOG GALAXY: Achievement %s stored\n", name);
    const String key(name);
    GogAchievement& entry = mCache[key];
    if (entry.mApiName.empty())
        entry.mApiName = WithSeparator(key, ".", "_");
    entry.mbAchieved = true;
}

void GogAchievementManager::OnAuthSuccess()
{
    GogConsole("GOG GALAXY: Authentication completed\n");
    mbRetryAllowed = false;
    mbSignInRequested = false;
    mbSignedIn = true;
    mRetryDelay = 1.0f;
    GogRequestStats();
}

void GogAchievementManager::OnAuthLost()
{
    GogConsole("GOG GALAXY: Lost authentication\n");
    mLastAuthEventTime = GetPerformanceCounter();
    mRetryDelay = 0.0f;
    mbRetryAllowed = true;
    mbSignedIn = false;
}

void GogAchievementManager::OnAuthFailure(int32_t reason)
{
    GogConsole("GOG GALAXY: Failed to authenticate because of %d\n", reason);
    if (reason == 0 || reason == 3)
    {
        mbRetryAllowed = true;
        mRetryDelay = 2.0f * (mRetryDelay >= 1.0f ? mRetryDelay : 1.0f);
    }
    else if (reason == 1 || reason == 2 || reason == 4 || reason == 5)
    {
        mbRetryAllowed = false;
    }
    mLastAuthEventTime = GetPerformanceCounter();
    mbSignInRequested = false;
    mbSignedIn = false;
}

void GogAchievementManager::ClearAchievedFlags()
{
    for (auto& [name, entry] : mCache)
        entry.mbAchieved = false;
}

void GogAchievementManager::PushTable(lua_State* L) const
{
    if (!lua_checkstack(L, 4))
        return;
    lua_createtable(L, mTableSizeHint, 0);
    for (const auto& [name, entry] : mCache)
    {
        lua_pushlstring(L, entry.mApiName.c_str(), entry.mApiName.size());
        lua_createtable(L, 0, 2);
        const String id = WithSeparator(entry.mApiName, "_", ".");
        lua_pushlstring(L, id.c_str(), id.size());
        lua_setfield(L, -2, "id");
        lua_pushboolean(L, entry.mbAchieved ? 1 : 0);
        lua_setfield(L, -2, "achieved");
        lua_settable(L, -3);
    }
}

void GogRegisterAchievement(const String& name)
{
    if (GogAchievementManager* manager = GogAchievementManager::GetCurrent())
        manager->FindOrAddAchievement(name);
}

bool GogUnlockAchievement(const String& name)
{
    GogAchievementManager* manager = ReadyManager();
    if (manager == nullptr)
        return false;
    try
    {
        Stats()->SetAchievement(name.c_str());
        manager->SetStorePending();
        return NoGalaxyError();
    }
    catch (const galaxy::api::IError&)
    {
        return false;
    }
}

bool GogSetStatInt(const String& name, int32_t value)
{
    if (ReadyManager() == nullptr)
        return false;
    try
    {
        Stats()->SetStatInt(name.c_str(), value);
        return NoGalaxyError();
    }
    catch (const galaxy::api::IError&)
    {
        return false;
    }
}

bool GogSetStatFloat(const String& name, float value)
{
    if (ReadyManager() == nullptr)
        return false;
    try
    {
        Stats()->SetStatFloat(name.c_str(), value);
        return NoGalaxyError();
    }
    catch (const galaxy::api::IError&)
    {
        return false;
    }
}

bool GogGetStatInt(const String& name, int32_t& value)
{
    if (ReadyManager() == nullptr)
        return false;
    try
    {
        value = Stats()->GetStatInt(name.c_str(), UserId());
        return NoGalaxyError();
    }
    catch (const galaxy::api::IError&)
    {
        return false;
    }
}

bool GogGetStatFloat(const String& name, float& value)
{
    if (ReadyManager() == nullptr)
        return false;
    try
    {
        value = Stats()->GetStatFloat(name.c_str(), UserId());
        return NoGalaxyError();
    }
    catch (const galaxy::api::IError&)
    {
        return false;
    }
}

void GogResetStatsAndAchievements(bool achievementsToo)
{
    GogAchievementManager* manager = ReadyManager();
    if (manager == nullptr || !achievementsToo)
        return;
    try
    {
        Stats()->ResetStatsAndAchievements();
        manager->ClearAchievedFlags();
    }
    catch (const galaxy::api::IError&)
    {
        GogConsole("error resetting stats\n");
    }
}

void GogSetRichPresence(const String&, const String& value)
{
    if (ReadyManager() == nullptr)
        return;
    try
    {
        GalaxyFactory::GetInstance()->GetFriends()->SetRichPresence("status", value.c_str());
    }
    catch (const galaxy::api::IError&)
    {
        GogConsole("error SetRichPresenceContext\n");
    }
}

uint64_t GogGetUserID()
{
    GogAchievementManager* manager = GogAchievementManager::GetCurrent();
    if (manager == nullptr || !manager->IsSignedIn() || GalaxyFactory::GetInstance() == nullptr)
        return 0;
    try
    {
        return UserId();
    }
    catch (const galaxy::api::IError&)
    {
        return 0;
    }
}

bool GogRequestStats()
{
    GogAchievementManager* manager = GogAchievementManager::GetCurrent();
    if (manager == nullptr || !manager->IsSignedIn() || GalaxyFactory::GetInstance() == nullptr)
        return false;
    try
    {
        Stats()->RequestUserStatsAndAchievements(UserId());
        return NoGalaxyError();
    }
    catch (const galaxy::api::IError&)
    {
        return false;
    }
}

void GogPushAchievementTable(lua_State* L)
{
    GogAchievementManager* manager = GogAchievementManager::GetCurrent();
    if (manager != nullptr && manager->HasReceivedStatistics())
    {
        manager->PushTable(L);
        return;
    }
    if (lua_checkstack(L, 1))
        lua_newtable(L);
}

bool GalaxyIsInitialized()
{
    return GalaxyFactory::GetInstance() != nullptr;
}
