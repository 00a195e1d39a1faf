// The install-information category: what the installer recorded in the registry under
// "Software\Varnholt Games\<product>\", read through the platform.

#include "script/ScriptFunctionCategory.h"
#include "script/functions/ScriptFunctionUnits.h"
#include "script/lua/LuaArguments.h"

#include "core/text/String.h"
#include "core/text/Utf8Cut.h"
#include "core/thread/VHPlatform.h"

#include "lua.hpp"

#include <string_view>

namespace
{
// A registry text value is read into a buffer of this many bytes.
constexpr size_t kInstallValueBytes = 1024;

// The value of the product's key, or nil when it is missing or empty.
int PushInstallValue(lua_State* L, const char* valueName)
{
    const String product = LuaTextArgument(L, 1);
    lua_settop(L, 0);
    // The platform reads under "Software\\Varnholt Games\\" + product + "\\".
    String value;
    VHPlatform* platform = VHPlatform::Get();
    if (platform == nullptr || !platform->GetRegistryValue(product, String(valueName), value) || value.empty())
    {
        lua_pushnil(L);
        return 1;
    }
    lua_pushlstring(L, value.c_str(),
                    Utf8PrefixLength(std::string_view(value.c_str(), value.size()), kInstallValueBytes));
    return 1;
}

// The registry value each function reads, by the function's place in the category.
const char* const kInstallValueNames[] = {"Uninstaller", "Registration", "Readme",
                                          "Manual",      "Language",     "Install Location"};

// Each name a function of its own.
template <int I>
int luaInstallValue(lua_State* L)
{
    return PushInstallValue(L, kInstallValueNames[I]);
}

// In the order of the interface's list of the category.
const ScriptFunctionEntry kInstallEntries[] = {
    {"InstallGetUninstaller", &luaInstallValue<0>}, {"InstallGetRegistration", &luaInstallValue<1>},
    {"InstallGetReadme", &luaInstallValue<2>},      {"InstallGetManual", &luaInstallValue<3>},
    {"InstallGetLanguage", &luaInstallValue<4>},    {"InstallGetPath", &luaInstallValue<5>},
};
} // namespace

extern const ScriptFunctionCategory kInstallScriptFunctions = {
    41, nullptr, kInstallEntries, static_cast<int32_t>(sizeof(kInstallEntries) / sizeof(kInstallEntries[0]))};
