#include "app/platform/PlatformScriptFunctions.h"

#include "app/Platform_PC.h"
#include "app/platform/Platform.h"
#include "app/platform/PlatformWaitStep.h"
#include "app/platform/TextEntryDialogs.h"
#include "containers/DCArray.h"
#include "core/diag/ConsoleBase.h"
#include "core/diag/EventLogger.h"
#include "core/math/SaturatingConvert.h"
#include "core/thread/FrameTimer.h"
#include "core/thread/PlatformProcessorInfo.h"
#include "render/config/RenderDevice.h"
#include "resources/ResourceConcreteLocation_Directory.h"
#include "script/ScriptFunctionCategory.h"
#include "script/ScriptFunctionRegistration.h"
#include "script/host/ScriptError.h"
#include "script/host/ScriptThread.h"
#include "script/host/ScriptYield.h"
#include "script/lua/LuaArguments.h"
#include "script/lua/LuaFixedAnswer.h"
#include "script/lua/LuaRef.h"

#include "lua.hpp"

#include <cstdio>
#include <cstring>
#include <map>

namespace
{

constexpr const char* kPlatformTelemetryFile = "Engine/GameEngine/LuaPlatform";
constexpr int32_t kPlatformTelemetryLevel = 10;
constexpr int32_t kPlatformTelemetryMode = 1;

// Fixed answers of functions that do nothing on this platform.
using Fixed = LuaFixed;

void PushString(lua_State* L, const String& text)
{
    lua_pushlstring(L, text.c_str(), text.size());
}

// ---- Global data -------------------------------------------------------------------------------

int luaPlatformGlobalDataSet(lua_State* L)
{
    const String key = LuaTextArgument(L, 1);
    const String name = LuaTextArgument(L, 2);
    String value;
    const bool isText = lua_gettop(L) >= 3 && LuaReadText(L, 3, value);
    lua_settop(L, 0);
    Platform_PC* platform = Platform::Get();
    lua_pushboolean(L, isText && platform != nullptr && platform->SetRegistryValue(key, name, value));
    return 1;
}

int luaPlatformGlobalDataGet(lua_State* L)
{
    const String key = LuaTextArgument(L, 1);
    const String name = LuaTextArgument(L, 2);
    lua_settop(L, 0);
    String value;
    Platform_PC* platform = Platform::Get();
    if (platform == nullptr || !platform->GetRegistryValue(key, name, value))
        value = String();
    PushString(L, value);
    return 1;
}

int luaStartExternalPlatforms(lua_State* L)
{
    lua_settop(L, 0);
    if (Platform_PC* platform = Platform::Get())
        platform->StartExternalPlatforms();
    return 0;
}

// ---- Text-entry dialogs ------------------------------------------------------------------------

int luaShowPasswordBox(lua_State* L)
{
    const String email = LuaTextArgument(L, 1);
    const String message = LuaTextArgument(L, 2);
    const bool confirm = lua_gettop(L) >= 3 && lua_toboolean(L, 3) != 0;
    lua_settop(L, 0);
    ShowPasswordDialog(email, message, confirm);
    return 0;
}

int luaIsPasswordBoxFinished(lua_State* L)
{
    lua_settop(L, 0);
    String email, password, confirm;
    lua_pushboolean(L, PollPasswordDialog(email, password, confirm) != kTextEntryOpen);
    return 1;
}

int luaGetPasswordBoxResults(lua_State* L)
{
    lua_settop(L, 0);
    String email, password, confirm;
    if (PollPasswordDialog(email, password, confirm) != kTextEntryOk)
    {
        lua_pushnil(L);
        lua_pushnil(L);
        lua_pushnil(L);
        return 3;
    }
    PushString(L, email);
    PushString(L, password);
    PushString(L, confirm);
    // Handed out once: a password does not stay readable in the engine.
    ClearPasswordDialogResults();
    return 3;
}

int luaShowGenericTextBox(lua_State* L)
{
    const String text = LuaTextArgument(L, 1);
    const String message = LuaTextArgument(L, 2);
    lua_settop(L, 0);
    ShowGenericTextDialog(text, message);
    return 0;
}

int luaIsGenericTextBoxFinished(lua_State* L)
{
    lua_settop(L, 0);
    String text;
    lua_pushboolean(L, PollGenericTextDialog(text) != kTextEntryOpen);
    return 1;
}

int luaGetGenericTextBoxResults(lua_State* L)
{
    lua_settop(L, 0);
    String text;
    if (PollGenericTextDialog(text) == kTextEntryOk)
        PushString(L, text);
    else
        lua_pushnil(L);
    return 1;
}

// ---- Achievements and statistics ---------------------------------------------------------------

int luaPlatformUnlockAchievement(lua_State* L)
{
    const String id = LuaTextArgument(L, 1);
    lua_settop(L, 0);
    EventLogger::BeginEvent(kPlatformTelemetryFile, 0);
    EventLogger::AddValue(Symbol("Achievement"), Symbol(id.c_str()), kPlatformTelemetryLevel, kPlatformTelemetryMode);
    EventLogger::EndEvent();
    if (Platform_PC* platform = Platform::Get())
        platform->UnlockAchievement(id);
    return 0;
}

int luaPlatformResetStatsAndAchievements(lua_State* L)
{
    const bool achievementsToo = lua_toboolean(L, 1) != 0;
    lua_settop(L, 0);
    if (Platform_PC* platform = Platform::Get())
        platform->ResetStatsAndAchievements(achievementsToo);
    return 0;
}

// True for "int"; "float" and anything else (reported) read as float.
bool StatTypeIsInt(lua_State* L, int index)
{
    if (lua_gettop(L) < index || lua_isnil(L, index))
        return false;
    const String type = LuaTextArgument(L, index);
    if (type == String("int"))
        return true;
    if (type != String("float"))
        LogScriptError(L, "%s", type.c_str());
    return false;
}

int luaPlatformGetStat(lua_State* L)
{
    const String name = LuaTextArgument(L, 1);
    const bool isInt = StatTypeIsInt(L, 2);
    lua_settop(L, 0);
    Platform_PC* platform = Platform::Get();
    if (isInt)
    {
        int32_t value = 0;
        if (platform != nullptr && platform->GetStatInt(name, value))
            lua_pushinteger(L, value);
        else
            lua_pushnil(L);
        return 1;
    }
    float value = 0.0f;
    if (platform != nullptr && platform->GetStatFloat(name, value))
        lua_pushnumber(L, value);
    else
        lua_pushnil(L);
    return 1;
}

int luaPlatformSetStat(lua_State* L)
{
    const String name = LuaTextArgument(L, 1);
    const bool isInt = StatTypeIsInt(L, 3);
    const int valueType = lua_type(L, 2);
    double number = 0.0;
    bool haveValue = true;
    if (valueType == LUA_TNUMBER)
    {
        number = lua_tonumber(L, 2);
    }
    else if (valueType == LUA_TSTRING)
    {
        const char* text = lua_tostring(L, 2);
        int parsedInt = 0;
        float parsedFloat = 0.0f;
        if (isInt)
            number = std::sscanf(text, "%i", &parsedInt) == 1 ? parsedInt : 0;
        else
            number = std::sscanf(text, "%f", &parsedFloat) == 1 ? parsedFloat : 0.0f;
    }
    else
    {
        haveValue = false;
    }
    lua_settop(L, 0);
    Platform_PC* platform = Platform::Get();
    if (!haveValue || platform == nullptr)
        return 0;
    if (isInt)
        platform->SetStatInt(name, SaturatingFloatToInt32(number));
    else
        platform->SetStatFloat(name, static_cast<float>(number));
    return 0;
}

int TakeAchievements(lua_State* L)
{
    DCArray<String> names;
    const bool haveNames = lua_istable(L, 1);
    if (haveNames)
    {
        const int count = static_cast<int>(lua_rawlen(L, 1));
        for (int i = 1; i <= count; ++i)
        {
            lua_rawgeti(L, 1, i);
            size_t length = 0;
            const char* text = lua_tolstring(L, -1, &length);
            names.Push(text != nullptr ? String(text, length) : String());
            lua_pop(L, 1);
        }
    }
    lua_settop(L, 0);
    Platform_PC* platform = Platform::Get();
    if (platform == nullptr)
    {
        lua_pushnil(L);
        return 1;
    }
    platform->GetAchievements(L, haveNames ? &names : nullptr);
    return AnswerOrWait(L, lua_gettop(L));
}

int luaPlatformGetAchievements(lua_State* L)
{
    return RunScriptWaitStep(L, &TakeAchievements);
}

int luaPlatformSetUserContext(lua_State* L)
{
    const String key = LuaTextArgument(L, 1);
    const String value = LuaTextArgument(L, 2);
    lua_settop(L, 0);
    if (Platform_PC* platform = Platform::Get())
        platform->SetUserContext(key, value);
    return 0;
}

// ---- Sessions, reports and openers -------------------------------------------------------------

template <void (VHPlatform::*operation)(bool), bool value>
int luaPlatformFlagCall(lua_State* L)
{
    lua_settop(L, 0);
    if (Platform_PC* platform = Platform::Get())
        (platform->*operation)(value);
    return 0;
}

int luaPlatformReportProgress(lua_State* L)
{
    const float progress = LuaReadNumber(L, 1);
    lua_settop(L, 0);
    if (Platform_PC* platform = Platform::Get())
        platform->ReportProgress(progress);
    return 0;
}

int luaPlatformReportEpisodesCompleted(lua_State* L)
{
    const int32_t count = LuaReadInt(L, 1);
    lua_settop(L, 0);
    if (Platform_PC* platform = Platform::Get())
        platform->ReportEpisodesCompleted(count);
    return 0;
}

template <void (VHPlatform::*operation)()>
int luaPlatformPlainCall(lua_State* L)
{
    lua_settop(L, 0);
    if (Platform_PC* platform = Platform::Get())
        (platform->*operation)();
    return 0;
}

template <void (VHPlatform::*operation)()>
int TakeOpener(lua_State* L)
{
    lua_settop(L, 0);
    if (Platform_PC* platform = Platform::Get())
        (platform->*operation)();
    return AnswerOrWait(L, 0);
}

template <void (VHPlatform::*operation)()>
int luaPlatformOpener(lua_State* L)
{
    return RunScriptWaitStep(L, &TakeOpener<operation>);
}

int TakeAccountPicker(lua_State* L)
{
    lua_settop(L, 0);
    PlatformUser* user = nullptr;
    if (Platform_PC* platform = Platform::Get())
        platform->OpenAccountPickerUI(user);
    return AnswerOrWait(L, 0);
}

int luaPlatformOpenAccountPickerUI(lua_State* L)
{
    return RunScriptWaitStep(L, &TakeAccountPicker);
}

int TakeSignInRequest(lua_State* L)
{
    lua_settop(L, 0);
    PlatformUser* user = nullptr;
    if (Platform_PC* platform = Platform::Get())
        platform->GetSignedInUser(user);
    return AnswerOrWait(L, 0);
}

int luaPlatformRequestSignIn(lua_State* L)
{
    return RunScriptWaitStep(L, &TakeSignInRequest);
}

// ---- Identity, device and system queries -------------------------------------------------------

template <String (VHPlatform::*query)()>
int luaPlatformTextQuery(lua_State* L)
{
    lua_settop(L, 0);
    Platform_PC* platform = Platform::Get();
    PushString(L, platform != nullptr ? (platform->*query)() : String());
    return 1;
}

template <bool (VHPlatform::*query)()>
int luaPlatformBoolQuery(lua_State* L)
{
    lua_settop(L, 0);
    Platform_PC* platform = Platform::Get();
    lua_pushboolean(L, platform != nullptr && (platform->*query)());
    return 1;
}

template <String PlatformDeviceInfo::*field>
int luaPlatformDeviceText(lua_State* L)
{
    lua_settop(L, 0);
    PlatformDeviceInfo info;
    if (Platform_PC* platform = Platform::Get())
        platform->GetDeviceInfo(info);
    PushString(L, info.*field);
    return 1;
}

int luaPlatformGetFreeDiskSpace(lua_State* L)
{
    lua_settop(L, 0);
    Platform_PC* platform = Platform::Get();
    lua_pushnumber(L, platform != nullptr ? static_cast<lua_Number>(platform->GetFreeDiskSpace()) : 0);
    return 1;
}

int luaPlatformGetGPUQuality(lua_State* L)
{
    lua_settop(L, 0);
    lua_pushinteger(L, GpuQualityOfClass(RenderDevice::GetGPUId()));
    return 1;
}

int luaPlatformGetGPUMemory(lua_State* L)
{
    lua_settop(L, 0);
    const uint64_t kibibytes = RenderDevice::GetTextureMemoryBudget() / 1024;
    lua_pushnumber(L, static_cast<lua_Number>(static_cast<double>(kibibytes) * (1.0 / 1024.0)));
    return 1;
}

int luaPlatformGetShowNetworkDisconnectMessage(lua_State* L)
{
    lua_settop(L, 0);
    Platform_PC* platform = Platform::Get();
    lua_pushboolean(L, platform != nullptr && platform->GetShowNetworkDisconnectMessage());
    return 1;
}

int luaPlatformSetShowNetworkDisconnectMessage(lua_State* L)
{
    const bool show = lua_toboolean(L, 1) != 0;
    lua_settop(L, 0);
    if (Platform_PC* platform = Platform::Get())
        platform->SetShowNetworkDisconnectMessage(show);
    return 0;
}

// ---- Web pages and the external user space -----------------------------------------------------

int luaPlatformOpenURL(lua_State* L)
{
    const String url = LuaTextArgument(L, 1);
    lua_settop(L, 0);
    EventLogger::BeginEvent(kPlatformTelemetryFile, 1);
    EventLogger::AddValue(Symbol("Platform Open URL"), Symbol(url.c_str()), kPlatformTelemetryLevel,
                          kPlatformTelemetryMode);
    EventLogger::AddValue(Symbol("Time"), static_cast<int64_t>(FrameTimer::GetGameClock()), kPlatformTelemetryLevel,
                          kPlatformTelemetryMode);
    EventLogger::EndEvent();
    if (Platform_PC* platform = Platform::Get())
        platform->OpenURL(url);
    return 0;
}

// A folder name of the user's documents a script may mount: one plain name.
bool IsPlainUserSpaceName(const String& name)
{
    return !name.empty() && std::strpbrk(name.c_str(), "/\\:") == nullptr && std::strstr(name.c_str(), "..") == nullptr;
}

int luaPlatformMountExternalUserSpace(lua_State* L)
{
    const Symbol locationName = GetSymbolFromLua(L, 1);
    LuaRef callback = LuaRef::FromLuaFunction(L, 3);
    String directory;
    if (lua_istable(L, 2))
    {
        lua_getfield(L, 2, "directory_name");
        LuaReadText(L, -1, directory);
        lua_pop(L, 1);
    }
    lua_settop(L, 0);
    Platform_PC* platform = Platform::Get();
    const String documents = platform != nullptr ? platform->GetDocumentsFolder() : String();
    bool mounted = false;
    if (!documents.empty() && IsPlainUserSpaceName(directory))
    {
        String path(documents.c_str());
        path.append("/Varnholt Games/");
        path.append(directory.c_str());
        path.append("/");
        Ptr<ResourceConcreteLocation> location = ResourceConcreteLocation_Directory::Create(locationName, path, true);
        mounted = location != nullptr;
        // A location of that name keeps the folder it was first mounted over.
        static std::map<Symbol, String> sMountedFolders;
        if (mounted)
        {
            const auto [entry, inserted] = sMountedFolders.emplace(locationName, path);
            if (!inserted && entry->second != path)
                if (ConsoleBase* console = GetEngineConsole())
                    console->Printf("PlatformMountExternalUserSpace: the location keeps its folder %s\n",
                                    entry->second.c_str());
        }
    }
    else if (!documents.empty())
    {
        LogScriptError(L, "PlatformMountExternalUserSpace: \"%s\" is not a plain folder name", directory.c_str());
    }
    if (mounted)
    {
        const bool yes = true;
        callback.CallWithValue(L, &yes, GetMetaClassDescription<bool>());
    }
    callback.Release();
    lua_pushboolean(L, mounted);
    return 1;
}

int luaPlatformRequestExternalUserResource(lua_State* L)
{
    LuaRef callback = LuaRef::FromLuaFunction(L, 3);
    lua_settop(L, 0);
    const bool yes = true;
    callback.CallWithValue(L, &yes, GetMetaClassDescription<bool>());
    callback.Release();
    lua_pushboolean(L, 1);
    return 1;
}

// Each name gets a function of its own, also where two names do the same.
template <int N, lua_CFunction function>
int OwnFunction(lua_State* L)
{
    return function(L);
}

// In the order of the interface's list of the category.
const ScriptFunctionEntry kPlatformScriptFunctionEntries[] = {
    {"PlatformSupportsHLSVideo", &OwnFunction<1, &luaFixedAnswer<Fixed::False>>},
    {"PlatformVideoRecordingReady", &OwnFunction<2, &luaFixedAnswer<Fixed::False>>},
    {"PlatformStartVideoRecording", &OwnFunction<3, &luaFixedAnswer<Fixed::Nothing>>},
    {"PlatformSetShowNetworkDisconnectMessage", &luaPlatformSetShowNetworkDisconnectMessage},
    {"PlatformGetShowNetworkDisconnectMessage", &luaPlatformGetShowNetworkDisconnectMessage},
    {"PlatformXBOneEnableKinect", &OwnFunction<4, &luaFixedAnswer<Fixed::Nothing>>},
    {"PlatformGetIOSDeviceType", &OwnFunction<5, &luaFixedAnswer<Fixed::Unknown>>},
    {"DbgPlatformForceGPUQuality", &OwnFunction<6, &luaFixedAnswer<Fixed::Nothing>>},
    {"PlatformGetGPUMemory", &luaPlatformGetGPUMemory},
    {"PlatformGetGPUQuality", &luaPlatformGetGPUQuality},
    {"PlatformIsDiscBootGame", &luaPlatformBoolQuery<&VHPlatform::IsDiscBootGame>},
    {"PlatformGetFreeDiskSpace", &luaPlatformGetFreeDiskSpace},
    {"PlatformRequestExternalUserResource", &luaPlatformRequestExternalUserResource},
    {"PlatformMountExternalUserSpace", &luaPlatformMountExternalUserSpace},
    {"PlatformGetTextureFormat", &OwnFunction<7, &luaFixedAnswer<Fixed::Unknown>>},
    {"PlatformGetFriends", &OwnFunction<8, &luaFixedAnswer<Fixed::Nothing>>},
    {"ShowGamerCardUI", &OwnFunction<9, &luaFixedAnswer<Fixed::Nothing>>},
    {"PlatformFlushStats", &OwnFunction<10, &luaFixedAnswer<Fixed::False>>},
    {"PlatformUpdateStats", &OwnFunction<11, &luaFixedAnswer<Fixed::False>>},
    {"PlatformGetStatsByXUIDList", &OwnFunction<12, &luaFixedAnswer<Fixed::Nil>>},
    {"PlatformGetStatsByXUID", &OwnFunction<13, &luaFixedAnswer<Fixed::Nil>>},
    {"PlatformGetStatsByRank", &OwnFunction<14, &luaFixedAnswer<Fixed::Nil>>},
    {"PlatformUpdateNotification", &OwnFunction<15, &luaFixedAnswer<Fixed::False>>},
    {"PlatformRatingEventNotify", &OwnFunction<16, &luaFixedAnswer<Fixed::Nothing>>},
    {"PlatformRatingSetParameters", &OwnFunction<17, &luaFixedAnswer<Fixed::Nothing>>},
    {"PlatformRatingSetStrings", &OwnFunction<18, &luaFixedAnswer<Fixed::Nothing>>},
    {"PlatformGetLaunchURL", &OwnFunction<19, &luaFixedAnswer<Fixed::EmptyText>>},
    {"PlatformCanOpenURL", &OwnFunction<20, &luaFixedAnswer<Fixed::False>>},
    {"PlatformHideKeyboard", &OwnFunction<21, &luaFixedAnswer<Fixed::Nothing>>},
    {"PlatformShowKeyboard", &OwnFunction<22, &luaFixedAnswer<Fixed::Nothing>>},
    {"PlatformRegisterNotification", &OwnFunction<23, &luaFixedAnswer<Fixed::Nothing>>},
    {"PlatformSetExternalScreenCutoff", &OwnFunction<24, &luaFixedAnswer<Fixed::Nothing>>},
    {"PlatformEnableExternalScreenCutoff", &OwnFunction<25, &luaFixedAnswer<Fixed::Nothing>>},
    {"PlatformHideActivityIndicator", &OwnFunction<26, &luaFixedAnswer<Fixed::Nothing>>},
    {"PlatformShowActivityIndicator", &OwnFunction<27, &luaFixedAnswer<Fixed::Nothing>>},
    {"PlatformUpdateActivityIndicator", &OwnFunction<28, &luaFixedAnswer<Fixed::Nothing>>},
    {"PlatformGetDeviceName", &luaPlatformDeviceText<&PlatformDeviceInfo::computerName>},
    {"PlatformGetDeviceModel", &luaPlatformDeviceText<&PlatformDeviceInfo::model>},
    {"PlatformGetDeviceType", &luaPlatformDeviceText<&PlatformDeviceInfo::deviceType>},
    {"PlatformGetOsString", &luaPlatformTextQuery<&VHPlatform::GetOSInfo>},
    {"PlatformGetUserName", &OwnFunction<29, &luaFixedAnswer<Fixed::EmptyText>>},
    {"PlatformGetUserID", &luaPlatformTextQuery<&VHPlatform::GetUserID>},
    {"PlatformGetRegion", &luaPlatformTextQuery<&VHPlatform::GetRegion>},
    {"PlatformGetMachineID", &luaPlatformTextQuery<&VHPlatform::GetMachineID>},
    {"PlatformIsSystemUpdateRequired", &OwnFunction<30, &luaPlatformBoolQuery<&VHPlatform::IsUpdateRequired>>},
    {"PlatformIsTitleUpdateRequired", &OwnFunction<31, &luaPlatformBoolQuery<&VHPlatform::IsUpdateRequired>>},
    {"PlatformIsConnectedToInternet", &luaPlatformBoolQuery<&VHPlatform::IsConnectedToInternet>},
    {"PlatformIsUserSignedIn", &luaPlatformBoolQuery<&VHPlatform::IsUserSignedIn>},
    {"PlatformIsAgeRestricted", &luaPlatformBoolQuery<&VHPlatform::IsAgeRestricted>},
    {"PlatformOpenURL", &luaPlatformOpenURL},
    {"PlatformIsUserSpaceAvailable", &luaPlatformBoolQuery<&VHPlatform::IsUserStorageAvailable>},
    {"PlatformRequestSignIn", &luaPlatformRequestSignIn},
    {"IsRunningFromPack", &luaPlatformBoolQuery<&VHPlatform::IsRunningFromPack>},
    {"PlatformOpenAchivementUI", &OwnFunction<32, &luaPlatformOpener<&VHPlatform::OpenAchievementUI>>},
    {"PlatformOpenAchievementUI", &OwnFunction<33, &luaPlatformOpener<&VHPlatform::OpenAchievementUI>>},
    {"PlatformOpenHelpUI", &luaPlatformOpener<&VHPlatform::OpenHelpUI>},
    {"PlatformOpenAccountPickerUI", &luaPlatformOpenAccountPickerUI},
    {"PlatformGetAchievements", &luaPlatformGetAchievements},
    {"PlatformSetStat", &luaPlatformSetStat},
    {"PlatformGetStat", &luaPlatformGetStat},
    {"PlatformReportIncrementTimesDied", &luaPlatformPlainCall<&VHPlatform::ReportTimesDied>},
    {"PlatformReportIncrementChoiceMade", &luaPlatformPlainCall<&VHPlatform::ReportChoiceMade>},
    {"PlatformReportEpisodesCompleted", &luaPlatformReportEpisodesCompleted},
    {"PlatformReportProgress", &luaPlatformReportProgress},
    {"PlatformPlayerSessionResume", &luaPlatformFlagCall<&VHPlatform::SetPlayerSessionPaused, false>},
    {"PlatformPlayerSessionPause", &luaPlatformFlagCall<&VHPlatform::SetPlayerSessionPaused, true>},
    {"PlatformPlayerSessionEnd", &luaPlatformFlagCall<&VHPlatform::SetPlayerSessionActive, false>},
    {"PlatformPlayerSessionStart", &luaPlatformFlagCall<&VHPlatform::SetPlayerSessionActive, true>},
    {"PlatformUnlockAchievement", &luaPlatformUnlockAchievement},
    {"PlatformSetUserContext", &luaPlatformSetUserContext},
    {"pgdg", &OwnFunction<34, &luaPlatformGlobalDataGet>},
    {"PlatformGlobalData_Get", &OwnFunction<35, &luaPlatformGlobalDataGet>},
    {"PlatformResetStatsAndAchievements", &luaPlatformResetStatsAndAchievements},
    {"GetGenericTextBoxResults", &luaGetGenericTextBoxResults},
    {"IsGenericTextBoxFinished", &luaIsGenericTextBoxFinished},
    {"ShowGenericTextBox", &luaShowGenericTextBox},
    {"GetPasswordBoxResults", &luaGetPasswordBoxResults},
    {"IsPasswordBoxFinished", &luaIsPasswordBoxFinished},
    {"ShowPasswordBox", &luaShowPasswordBox},
    {"IsPasswordBoxSupported", &luaFixedAnswer<Fixed::True>},
    {"StartExternalPlatforms", &luaStartExternalPlatforms},
    {"pgds", &OwnFunction<36, &luaPlatformGlobalDataSet>},
    {"PlatformGlobalData_Set", &OwnFunction<37, &luaPlatformGlobalDataSet>},
};

const ScriptFunctionCategory kPlatformScriptFunctions = {
    44, nullptr, kPlatformScriptFunctionEntries,
    static_cast<int32_t>(sizeof(kPlatformScriptFunctionEntries) / sizeof(kPlatformScriptFunctionEntries[0]))};

} // namespace

int32_t GpuQualityOfClass(int32_t gpuClass)
{
    if (gpuClass >= 59)
        return 4;
    if ((gpuClass >= 38 && gpuClass <= 41) || (gpuClass >= 53 && gpuClass <= 58))
        return 3;
    if ((gpuClass >= 35 && gpuClass <= 37) || (gpuClass >= 42 && gpuClass <= 52) || gpuClass <= 0)
        return 2;
    if (gpuClass >= 30 && gpuClass <= 34)
        return 1;
    return 0;
}

bool AddPlatformScriptFunctions()
{
    return AddScriptFunctionContribution(kPlatformScriptFunctions);
}

void RemovePlatformScriptFunctions()
{
    RemoveScriptFunctionContribution(kPlatformScriptFunctions);
}
