// libFuzzer target of the dialog script functions' arguments: the bytes are cut at zero bytes into
// texts that scripts pass as dialog names, node ids ("dlg_id: <digits>", names, empty), kind names
// and instance ids (numbers of any size, NaN and infinities from the input's bytes); each text is
// handed, as a string and as a number where it reads as one, to DlgRun, DlgIsRunning, DlgStop,
// DlgGetCurrentNode, DlgGetUserTable, DlgSetCallbackNodeBegin and DlgPause, with the sample game's
// dialog in the object cache; a frame of the manager runs after each input and every run is
// stopped. No function may raise a script error. With DLG_SCRIPT_ARGS_FUZZ_SEEDS=<folder> set,
// seeds are first written there.

#include "FuzzSupport.h"
#include "dlg/DlgManager.h"
#include "dlg/DlgStartUp.h"
#include "dlg/DlgSystemSettings.h"
#include "lua.hpp"
#include "resources/ObjCacheMgr.h"
#include "script/host/ScriptManager.h"
#include "support/E2EDialog.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace
{
const char* const kDlgScriptArgFunctions[] = {
    "DlgIsRunning", "DlgStop",   "DlgGetCurrentNode",        "DlgGetUserTable",
    "DlgPause",     "DlgResume", "DlgStopAfterNodeCompletes"};

// Calls the global with the arguments pushed by `push`; a raised error is a failure.
template <class Push>
void CallDlgScriptFunction(lua_State* L, const char* function, Push&& push)
{
    const int top = lua_gettop(L);
    lua_getglobal(L, function);
    const int count = push(L);
    if (lua_pcall(L, count, LUA_MULTRET, 0) != LUA_OK)
        std::abort();
    lua_settop(L, top);
}

void WriteDlgScriptArgSeeds(const char* folder)
{
    const std::string id = "dlg_id: " + std::to_string(E2EDialog::ID("S").mID.mCrc64);
    const std::vector<std::string> seeds = {std::string("e2e") + '\0' + "S", std::string("e2e.dlog") + '\0' + id,
                                            std::string("e2e") + '\0' + "Choice" + '\0' + "7.9",
                                            std::string("") + '\0' + "all" + '\0' + "-1"};
    int n = 0;
    for (const std::string& seed : seeds)
        WriteSeedBytes(folder, n++, ".bin", std::vector<uint8_t>(seed.begin(), seed.end()));
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartFuzzEngine(&StartUpToDlg);
    EnableDlgSystem(true);
    DlgManager::Create();
    RequireFuzzSetUp(DlgManager::Get() != nullptr, "the dialog manager");
    BootScripting(false, false);
    RequireFuzzSetUp(GetLuaState() != nullptr, "the script state");
    RequireFuzzSetUp(luaL_dostring(GetLuaState(), "function DlgFuzzNodeBegun() end") == LUA_OK, "the callback");
    Dlg* dialog = new (std::nothrow) Dlg();
    RequireFuzzSetUp(dialog != nullptr, "the dialog");
    E2EDialog::Build(*dialog);
    ObjCacheMgr::Get()->AddObject(ResourceAddress(Symbol("e2e.dlog")), dialog, GetMetaClassDescription<Dlg>());
    if (const char* folder = std::getenv("DLG_SCRIPT_ARGS_FUZZ_SEEDS"))
        WriteDlgScriptArgSeeds(folder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    lua_State* L = GetLuaState();
    std::vector<std::string> texts(1);
    for (size_t i = 0; i < size && texts.size() < 8; ++i)
    {
        if (data[i] == 0)
            texts.emplace_back();
        else
            texts.back().push_back(static_cast<char>(data[i]));
    }
    double number = 0.0;
    if (size >= sizeof(double))
        std::memcpy(&number, data + size - sizeof(double), sizeof(double));
    for (size_t i = 0; i < texts.size(); ++i)
    {
        const std::string& first = texts[i];
        const std::string& second = texts[(i + 1) % texts.size()];
        CallDlgScriptFunction(L, "DlgRun", [&](lua_State* S) {
            lua_pushlstring(S, first.data(), first.size());
            lua_pushlstring(S, second.data(), second.size());
            return 2;
        });
        CallDlgScriptFunction(L, "DlgSetCallbackNodeBegin", [&](lua_State* S) {
            lua_pushstring(S, "DlgFuzzNodeBegun");
            lua_pushlstring(S, second.data(), second.size());
            return 2;
        });
        for (const char* function : kDlgScriptArgFunctions)
        {
            CallDlgScriptFunction(L, function, [&](lua_State* S) {
                lua_pushlstring(S, first.data(), first.size());
                return 1;
            });
            CallDlgScriptFunction(L, function, [&](lua_State* S) {
                lua_pushnumber(S, static_cast<lua_Number>(number));
                lua_pushboolean(S, 0);
                return 2;
            });
        }
    }
    DlgManager::Get()->Update();
    DlgManager::Get()->StopAllNow();
    DlgManager::Get()->ClearRuntimeState();
    return 0;
}
