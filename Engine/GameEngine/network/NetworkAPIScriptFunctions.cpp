// Category 54: the credential store, cloud sync sessions and JSON uploads for the game's scripts.
// Everything here runs on the main thread; the completions of uploads and sessions only build
// queued script calls (QueueScriptCall), so the named script functions run on the main thread too.

#include "network/NetworkAPIScriptFunctions.h"

#include "core/jobs/MTQueuedAction.h"
#include "core/jobs/MTQueuedActionQueue.h"
#include "meta/MetaClassDescription.h"
#include "network/CredentialStore.h"
#include "network/NetworkResources.h"
#include "network/ServiceHeaders.h"
#include "network/cloud/NetworkCloudSync.h"
#include "os/CriticalSection.h"
#include "resources/framer/ResourceFramer.h"
#include "resources/patchset/ResourcePatchSetHooks.h"
#include "script/ScriptFunctionCategory.h"
#include "script/ScriptFunctionRegistration.h"
#include "script/host/QueuedScriptCall.h"
#include "script/host/ScriptManager.h"
#include "script/host/ScriptThread.h"
#include "script/host/ScriptYield.h"
#include "script/lua/LuaArguments.h"
#include "streams/DataStream.h"
#include "streams/DataStreamOp.h"
#include "streams/MemoryStreams.h"

#include "lua.hpp"

#include <atomic>
#include <memory>
#include <new>
#include <vector>

namespace
{

// Set by NetworkAPICloudCancelAll, cleared by every new session; a content sync's transfers stop
// while it is set.
std::atomic<bool> gCloudCancelAll{false};

// The text of the value at the index, read from a copy: lua_tolstring turns a number into a string
// in place, which would break a lua_next walk over the keys.
String CopiedKeyText(lua_State* L, int index)
{
    lua_pushvalue(L, index);
    size_t length = 0;
    const char* text = lua_tolstring(L, -1, &length);
    String out = text != nullptr ? String(text, length) : String();
    lua_pop(L, 1);
    return out;
}

// The text entries of the table at the index (keys and values that are texts or numbers).
Map<String, String> ReadCredentialDataMap(lua_State* L, int index)
{
    Map<String, String> map;
    if (!lua_istable(L, index))
        return map;
    const int table = lua_absindex(L, index);
    lua_pushnil(L);
    while (lua_next(L, table) != 0)
    {
        if (LuaIsString(L, -2) && LuaIsString(L, -1))
            map[CopiedKeyText(L, -2)] = CopiedKeyText(L, -1);
        lua_pop(L, 1);
    }
    return map;
}

Set<String> ReadCloudFileNameSet(lua_State* L, int index)
{
    Set<String> names;
    if (!lua_istable(L, index))
        return names;
    const int table = lua_absindex(L, index);
    lua_pushnil(L);
    while (lua_next(L, table) != 0)
    {
        if (LuaIsString(L, -1))
            names.insert(CopiedKeyText(L, -1));
        lua_pop(L, 1);
    }
    return names;
}

void QueueNetworkAPICall(QueuedScriptCall* call)
{
    if (!QueueScriptCall(call))
        delete call;
}

// The named function hears (true, 0) or (false, the error text). The name is freed here.
void OnCredentialsDone(const Set<String>&, const String& error, void* userData)
{
    std::unique_ptr<String> name(static_cast<String*>(userData));
    auto* call = new (std::nothrow) QueuedScriptCall(*name);
    if (call == nullptr)
        return;
    const bool success = error.empty();
    const int32_t zero = 0;
    bool built = call->AddArgument(&success, GetMetaClassDescription<bool>());
    if (success)
        built = built && call->AddArgument(&zero, GetMetaClassDescription<int32_t>());
    else
        built = built && call->AddArgument(&error, GetMetaClassDescription<String>());
    if (built)
        QueueNetworkAPICall(call);
    else
        delete call;
}

// Once per session: (local changed, text, failed, conflict, start flag, lockout, fourth flag).
void OnCloudSyncDone(CloudLocation*, bool sessionFlag, bool lockout, bool unused, bool localChanged, bool conflict,
                     bool failed, const String& detail, void* userData)
{
    std::unique_ptr<String> name(static_cast<String*>(userData));
    if (!name || name->empty())
        return;
    auto* call = new (std::nothrow) QueuedScriptCall(*name);
    if (call == nullptr)
        return;
    MetaClassDescription* boolType = GetMetaClassDescription<bool>();
    const bool built = call->AddArgument(&localChanged, boolType) &&
                       call->AddArgument(&detail, GetMetaClassDescription<String>()) &&
                       call->AddArgument(&failed, boolType) && call->AddArgument(&conflict, boolType) &&
                       call->AddArgument(&sessionFlag, boolType) && call->AddArgument(&lockout, boolType) &&
                       call->AddArgument(&unused, boolType);
    if (built)
        QueueNetworkAPICall(call);
    else
        delete call;
}

String* CopyCallbackName(const String& name)
{
    return new (std::nothrow) String(name);
}

// Shared by a content sync's transfers (writer) and its progress script thread (reader).
struct CloudProgressRecord
{
    CriticalSection mLock{4000};
    String mFunction;
    uint64_t mDone = 0;
    uint64_t mTotal = 0;
    bool mbFinished = false;
};

bool OnContentProgress(CloudLocation*, bool finished, int64_t done, int64_t total, void* userData)
{
    auto* record = static_cast<CloudProgressRecord*>(userData);
    if (record != nullptr)
    {
        record->mLock.Enter();
        record->mbFinished = finished;
        record->mDone = static_cast<uint64_t>(done);
        record->mTotal = static_cast<uint64_t>(total);
        record->mLock.Leave();
    }
    return gCloudCancelAll.load(std::memory_order_relaxed);
}

// One frame of the progress thread: calls the progress function with the record's values, then
// waits for the next frame, or frees the record once the session finished.
int CloudProgressStep(lua_State* L)
{
    auto* record = static_cast<CloudProgressRecord*>(lua_touserdata(L, lua_upvalueindex(1)));
    if (record == nullptr)
    {
        lua_pushboolean(L, 0);
        return 1;
    }
    record->mLock.Enter();
    const uint64_t done = record->mDone;
    const uint64_t total = record->mTotal;
    const bool finished = record->mbFinished;
    record->mLock.Leave();
    if (!record->mFunction.empty() && total != 0)
    {
        lua_getglobal(L, record->mFunction.c_str());
        if (lua_isfunction(L, -1))
        {
            const int function = lua_gettop(L);
            lua_pushnumber(L, static_cast<float>(static_cast<float>(done) / static_cast<float>(total)));
            lua_pushnumber(L, static_cast<float>(done));
            lua_pushnumber(L, static_cast<float>(total));
            if (RunFunctionAsThread(L, function, 0) == nullptr)
                lua_settop(L, function - 1);
        }
        else
            lua_pop(L, 1);
    }
    if (!finished)
    {
        if (ScriptThread* thread = GetCurrentScriptThread(L))
        {
            thread->WaitForNextFrame();
            return kScriptYield;
        }
    }
    delete record;
    lua_pushboolean(L, 0);
    return 1;
}

int luaCloudProgressStep(lua_State* L)
{
    return RunScriptWaitStep(L, &CloudProgressStep);
}

// The thread loops over the step until it answers false; a resumed step answers nothing.
constexpr const char* kProgressLoop = "local step = ... repeat until step() == false";

bool StartProgressThread(lua_State* L, CloudProgressRecord* record)
{
    const int top = lua_gettop(L);
    if (luaL_loadstring(L, kProgressLoop) != LUA_OK)
    {
        lua_settop(L, top);
        return false;
    }
    lua_pushlightuserdata(L, record);
    lua_pushcclosure(L, &luaCloudProgressStep, 1);
    const bool started = RunFunctionAsThread(L, top + 1, 0) != nullptr;
    lua_settop(L, top);
    return started;
}

int luaNetworkAPILoadCredentials(lua_State* L)
{
    lua_settop(L, 0);
    BuildMachineIdentifiers(GetCredentialStore());
    return 0;
}

int luaNetworkAPIAddCredential(lua_State* L)
{
    const int count = lua_gettop(L);
    const String service = LuaTextArgument(L, 1);
    const Map<String, String> data = ReadCredentialDataMap(L, 2);
    const bool upload = count >= 4 && lua_toboolean(L, 4) != 0;
    String callback;
    const bool withCallback = count > 4 && upload && LuaReadText(L, 5, callback);
    lua_settop(L, 0);
    CredentialStore* store = GetCredentialStore();
    if (store == nullptr)
        return 0;
    String* name = withCallback ? CopyCallbackName(callback) : nullptr;
    // The store keeps one field set per service: argument 3's list of tables has no place in it.
    store->AddCredential(service, data, upload, name != nullptr ? &OnCredentialsDone : nullptr, name);
    return 0;
}

int luaNetworkAPIUpdateCredential(lua_State* L)
{
    const String service = LuaTextArgument(L, 1);
    const Map<String, String> data = ReadCredentialDataMap(L, 2);
    lua_settop(L, 0);
    if (CredentialStore* store = GetCredentialStore())
        store->UpdateCredential(service, data);
    return 0;
}

int luaNetworkAPIUploadCredentials(lua_State* L)
{
    String callback;
    const bool withCallback = lua_gettop(L) >= 1 && LuaReadText(L, 1, callback);
    lua_settop(L, 0);
    CredentialStore* store = GetCredentialStore();
    if (store == nullptr)
        return 0;
    String* name = withCallback ? CopyCallbackName(callback) : nullptr;
    store->UploadCredentials(name != nullptr ? &OnCredentialsDone : nullptr, name);
    return 0;
}

int luaNetworkAPIWriteCredentials(lua_State* L)
{
    lua_settop(L, 0);
    if (CredentialStore* store = GetCredentialStore())
        store->Write();
    return 0;
}

int luaNetworkAPIGetCredentialList(lua_State* L)
{
    lua_settop(L, 0);
    Set<String> services;
    if (CredentialStore* store = GetCredentialStore())
        store->GetCredentialList(services);
    lua_newtable(L);
    // The list has always started at key 2; scripts index it that way.
    int key = 2;
    for (const String& service : services)
    {
        lua_pushlstring(L, service.c_str(), service.length());
        lua_rawseti(L, -2, key++);
    }
    return 1;
}

int luaNetworkAPIGetCredential(lua_State* L)
{
    const String service = LuaTextArgument(L, 1);
    lua_settop(L, 0);
    CredentialStore* store = GetCredentialStore();
    Map<String, String> data;
    String error("Missing");
    if (store != nullptr)
    {
        error.clear();
        store->GetCredential(service, data, error);
    }
    if (!error.empty())
    {
        lua_pushnil(L);
        return 1;
    }
    lua_newtable(L);
    for (const auto& [key, value] : data)
    {
        lua_pushlstring(L, key.c_str(), key.length());
        lua_pushlstring(L, value.c_str(), value.length());
        lua_rawset(L, -3);
    }
    return 1;
}

int luaNetworkAPIClearCredential(lua_State* L)
{
    const String service = LuaTextArgument(L, 1);
    lua_settop(L, 0);
    if (CredentialStore* store = GetCredentialStore())
        store->ClearCredential(service);
    return 0;
}

int luaNetworkAPISetCustomerCohort(lua_State* L)
{
    const String cohort = LuaTextArgument(L, 1);
    lua_settop(L, 0);
    AddCustomerCohortHeader(cohort);
    return 0;
}

int luaNetworkAPIGetVHGAccountURLToken(lua_State* L)
{
    lua_settop(L, 0);
    CredentialStore* store = GetCredentialStore();
    const String token = store != nullptr ? store->GetAccountURLToken() : String();
    if (token.empty())
        lua_pushnil(L);
    else
        lua_pushlstring(L, token.c_str(), token.length());
    return 1;
}

int PushCloudResult(lua_State* L, bool value)
{
    lua_settop(L, 0);
    lua_pushboolean(L, value ? 1 : 0);
    return 1;
}

int luaNetworkAPICloudSyncUserData(lua_State* L)
{
    const String location = LuaTextArgument(L, 1);
    const Set<String> files = ReadCloudFileNameSet(L, 2);
    const String callback = LuaTextArgument(L, 3);
    const bool synced = lua_toboolean(L, 4) != 0;
    const bool startSession = lua_toboolean(L, 5) != 0;
    NetworkCloudSync* manager = GetNetworkCloudSync();
    if (manager == nullptr)
        return PushCloudResult(L, false);
    manager->PrepareLocation(location, synced ? eCloudLocationKind_UserDataSync : eCloudLocationKind_UserDataStore,
                             files);
    gCloudCancelAll.store(false);
    String* name = CopyCallbackName(callback);
    const bool started = manager->StartSync(location, startSession, &OnCloudSyncDone, name, nullptr, nullptr);
    if (!started)
        delete name;
    return PushCloudResult(L, started);
}

int luaNetworkAPICloudSyncContent(lua_State* L)
{
    const String location = LuaTextArgument(L, 1);
    const bool patch = lua_toboolean(L, 2) != 0;
    const String callback = LuaTextArgument(L, 3);
    String progressName;
    const bool withProgress = lua_gettop(L) >= 4 && LuaReadText(L, 4, progressName);
    lua_settop(L, 0);
    NetworkCloudSync* manager = GetNetworkCloudSync();
    if (manager == nullptr)
        return PushCloudResult(L, false);
    CloudProgressRecord* record = nullptr;
    if (withProgress)
    {
        record = new (std::nothrow) CloudProgressRecord;
        if (record != nullptr)
        {
            record->mFunction = progressName;
            if (!StartProgressThread(L, record))
            {
                delete record;
                record = nullptr;
            }
        }
    }
    manager->PrepareLocation(location, patch ? eCloudLocationKind_ContentPatch : eCloudLocationKind_ContentDLC,
                             Set<String>());
    gCloudCancelAll.store(false);
    String* name = CopyCallbackName(callback);
    const bool started = manager->StartSync(location, false, &OnCloudSyncDone, name,
                                            record != nullptr ? &OnContentProgress : nullptr, record);
    if (!started)
    {
        delete name;
        // The progress thread ends on its next frame.
        if (record != nullptr)
            OnContentProgress(nullptr, true, 0, 0, record);
    }
    return PushCloudResult(L, started);
}

int luaNetworkAPICloudSyncResolveLocationConflict(lua_State* L)
{
    const String location = LuaTextArgument(L, 1);
    const bool keepLocal = lua_toboolean(L, 2) != 0;
    const String callback = LuaTextArgument(L, 3);
    NetworkCloudSync* manager = GetNetworkCloudSync();
    if (manager == nullptr)
        return PushCloudResult(L, false);
    String* name = CopyCallbackName(callback);
    const bool accepted = manager->ResolveLocationConflict(location, keepLocal, &OnCloudSyncDone, name);
    if (!accepted)
        delete name;
    return PushCloudResult(L, accepted);
}

int luaNetworkAPICloudCancelAll(lua_State* L)
{
    lua_settop(L, 0);
    gCloudCancelAll.store(true);
    return 0;
}

int luaNetworkAPICloudGetPatchPath(lua_State* L)
{
    lua_settop(L, 0);
    NetworkCloudSync* manager = GetNetworkCloudSync();
    const String path = manager != nullptr ? manager->GetPatchPath() : String();
    if (path.empty())
        lua_pushnil(L);
    else
        lua_pushlstring(L, path.c_str(), path.length());
    return 1;
}

int luaNetworkAPICloudCheckLocalSize(lua_State* L)
{
    const String location = LuaTextArgument(L, 1);
    lua_settop(L, 0);
    NetworkCloudSync* manager = GetNetworkCloudSync();
    const int64_t size = manager != nullptr ? manager->CheckLocalSize(location) : 0;
    lua_pushnumber(L, static_cast<lua_Number>(static_cast<uint64_t>(size)));
    return 1;
}

int luaNetworkCloudErase(lua_State* L)
{
    const String location = LuaTextArgument(L, 1);
    lua_settop(L, 0);
    if (NetworkCloudSync* manager = GetNetworkCloudSync())
        manager->Erase(location);
    return 0;
}

// The game data's directories are mounted again and the sound system catches up.
void RemountGameDataAndSound()
{
    if (ResourceFramer* framer = ResourceFramer::Get())
        framer->MountGameData();
    if (void (*synchronize)() = GetResourcePatchSetHooks().sound.synchronizeSound)
        synchronize();
}

int luaNetworkAPICloudMountContent(lua_State* L)
{
    const String location = LuaTextArgument(L, 1);
    lua_settop(L, 0);
    if (NetworkCloudSync* manager = GetNetworkCloudSync())
        manager->MountContent(location);
    RemountGameDataAndSound();
    return 0;
}

int luaNetworkAPICloudMountAllContent(lua_State* L)
{
    lua_settop(L, 0);
    if (NetworkCloudSync* manager = GetNetworkCloudSync())
        manager->MountAllContent();
    RemountGameDataAndSound();
    return 0;
}

// The text as a stream of its own, for the upload to copy.
Ptr<DataStream> JsonTextStream(const String& name, const String& text)
{
    Ptr<DataStream> stream = CreateNamedMemoryStream(Symbol(name), nullptr);
    if (!stream)
        return stream;
    DataStreamOp op;
    op.mpBuffer = const_cast<char*>(text.c_str());
    op.mSize = static_cast<uint32_t>(text.length());
    if (!stream->Write(op) || op.mProcessed != op.mSize)
        return Ptr<DataStream>();
    return stream;
}

// Whether the thread still runs (a stopped thread is gone from the list).
bool IsRunningScriptThread(ScriptThread* thread)
{
    const int count = CountRunningThreads();
    std::vector<ScriptThread*> threads(static_cast<size_t>(count > 0 ? count : 0));
    const int listed = count > 0 ? GetRunningScriptThreads(threads.data(), count) : 0;
    for (int i = 0; i < listed; ++i)
        if (threads[static_cast<size_t>(i)] == thread)
            return true;
    return false;
}

// The end of a waited upload, on the main thread: the thread resumes with (true, nil) or (false,
// the error text) when it still waits.
class UploadJSONResumeAction final : public MTQueuedAction
{
public:
    UploadJSONResumeAction(ScriptThread* thread, const String& error) : mpThread(thread), mError(error) {}
    void Execute() override
    {
        lua_State* L = GetLuaState();
        if (L == nullptr || !IsRunningScriptThread(mpThread) || (mpThread->mFlags & ScriptThread::kWaiting) == 0)
            return;
        lua_pushboolean(L, mError.empty() ? 1 : 0);
        if (mError.empty())
            lua_pushnil(L);
        else
            lua_pushlstring(L, mError.c_str(), mError.length());
        mpThread->Wake(L, 2);
    }

private:
    ScriptThread* mpThread;
    String mError;
};

// On the HTTP worker that sent the upload.
void OnUploadJSONDone(const NetworkResourceInfo*, const String& error, void* userData)
{
    auto* thread = static_cast<ScriptThread*>(userData);
    Ptr<MTQueuedAction> action(new (std::nothrow) UploadJSONResumeAction(thread, error));
    if (action)
        MTQueuedActionQueue::GetPrimary()->Enqueue(action.Get());
}

int TakeUploadJSONWait(lua_State* L)
{
    const String name = LuaTextArgument(L, 1);
    const String json = LuaTextArgument(L, 2);
    const bool wait = lua_toboolean(L, 3) != 0;
    lua_settop(L, 0);
    NetworkResources* manager = GetNetworkResources();
    if (json.empty() || manager == nullptr)
        return 0;
    Ptr<DataStream> stream = JsonTextStream(name, json);
    if (!stream)
        return 0;
    ScriptThread* thread = wait ? GetCurrentScriptThread(L) : nullptr;
    if (thread == nullptr)
    {
        // Without a thread to resume the upload waits for the next batch, as an unwaited one does.
        manager->UploadJSON(stream, name, true, nullptr, nullptr);
        return 0;
    }
    if (!manager->UploadJSON(stream, name, false, &OnUploadJSONDone, thread))
        return 0;
    thread->SetWaiting();
    return kScriptYield;
}

int luaNetworkResourceUploadJSON(lua_State* L)
{
    return RunScriptWaitStep(L, &TakeUploadJSONWait);
}

// In the order of the script interface's list.
const ScriptFunctionEntry kNetworkAPIScriptFunctionEntries[] = {
    {"NetworkResourceUploadJSON", &luaNetworkResourceUploadJSON},
    {"NetworkAPICloudMountAllContent", &luaNetworkAPICloudMountAllContent},
    {"NetworkAPICloudMountContent", &luaNetworkAPICloudMountContent},
    {"NetworkAPICloudSyncContent", &luaNetworkAPICloudSyncContent},
    {"NetworkCloudErase", &luaNetworkCloudErase},
    {"NetworkAPICloudCheckLocalSize", &luaNetworkAPICloudCheckLocalSize},
    {"NetworkAPICloudCancelAll", &luaNetworkAPICloudCancelAll},
    {"NetworkAPICloudGetPatchPath", &luaNetworkAPICloudGetPatchPath},
    {"NetworkAPICloudSyncResolveLocationConflict", &luaNetworkAPICloudSyncResolveLocationConflict},
    {"NetworkAPICloudSyncUserData", &luaNetworkAPICloudSyncUserData},
    {"NetworkAPIGetVHGAccountURLToken", &luaNetworkAPIGetVHGAccountURLToken},
    {"NetworkAPISetCustomerCohort", &luaNetworkAPISetCustomerCohort},
    {"NetworkAPIClearCredential", &luaNetworkAPIClearCredential},
    {"NetworkAPIGetCredential", &luaNetworkAPIGetCredential},
    {"NetworkAPIGetCredentialList", &luaNetworkAPIGetCredentialList},
    {"NetworkAPIWriteCredentials", &luaNetworkAPIWriteCredentials},
    {"NetworkAPIUploadCredentials", &luaNetworkAPIUploadCredentials},
    {"NetworkAPIUpdateCredential", &luaNetworkAPIUpdateCredential},
    {"NetworkAPIAddCredential", &luaNetworkAPIAddCredential},
    {"NetworkAPILoadCredentials", &luaNetworkAPILoadCredentials},
};

const ScriptFunctionCategory kNetworkAPIScriptFunctions = {
    54, nullptr, kNetworkAPIScriptFunctionEntries,
    static_cast<int32_t>(sizeof(kNetworkAPIScriptFunctionEntries) / sizeof(kNetworkAPIScriptFunctionEntries[0]))};

} // namespace

bool ContributeNetworkAPIScriptFunctions()
{
    return AddScriptFunctionContribution(kNetworkAPIScriptFunctions);
}

void RemoveNetworkAPIScriptFunctions()
{
    RemoveScriptFunctionContribution(kNetworkAPIScriptFunctions);
}
