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
    String product;
    if (lua_gettop(L) >= 1)
        LuaReadText(L, 1, product);
    lua_settop(L, 0);
    String key("Software\\Varnholt Games\\");
    key.append(product.c_str());
    key.append("\\");
    String value;
    VHPlatform* platform = VHPlatform::Get();
    if (platform == nullptr || !platform->GetRegistryValue(key, String(valueName), value) || value.empty())
    {
        lua_pushnil(L);
        return 1;
    }
    lua_pushlstring(L, value.c_str(),
                    Utf8PrefixLength(std::string_view(value.c_str(), value.size()), kInstallValueBytes));
    return 1;
}

int luaInstallGetUninstaller(lua_State* L)
{
    return PushInstallValue(L, "Uninstaller");
}

int luaInstallGetRegistration(lua_State* L)
{
    return PushInstallValue(L, "Registration");
}

int luaInstallGetReadme(lua_State* L)
{
    return PushInstallValue(L, "Readme");
}

int luaInstallGetManual(lua_State* L)
{
    return PushInstallValue(L, "Manual");
}

int luaInstallGetLanguage(lua_State* L)
{
    return PushInstallValue(L, "Language");
}

int luaInstallGetPath(lua_State* L)
{
    return PushInstallValue(L, "Install Location");
}

// In the order of the interface's list of the category.
const ScriptFunctionEntry kInstallEntries[] = {
    {"InstallGetUninstaller", &luaInstallGetUninstaller}, {"InstallGetRegistration", &luaInstallGetRegistration},
    {"InstallGetReadme", &luaInstallGetReadme},           {"InstallGetManual", &luaInstallGetManual},
    {"InstallGetLanguage", &luaInstallGetLanguage},       {"InstallGetPath", &luaInstallGetPath},
};
} // namespace

extern const ScriptFunctionCategory kInstallScriptFunctions = {
    41, nullptr, kInstallEntries, static_cast<int32_t>(sizeof(kInstallEntries) / sizeof(kInstallEntries[0]))};
