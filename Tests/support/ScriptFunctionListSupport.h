#pragma once

// The listed script interface as test data: every category of script/ScriptFunctionList.inl with
// its table and its names in list order. Only for programs whose layer sees the script layer.

#include <cstdint>
#include <string>
#include <vector>

struct ListedScriptFunctionCategory
{
    int32_t number;
    const char* tableName;
    std::vector<std::string> names;
};

inline std::vector<ListedScriptFunctionCategory> ListedScriptFunctionCategories()
{
    std::vector<ListedScriptFunctionCategory> categories;
#define SCRIPT_FUNCTION_CATEGORY(number, table, theme) categories.push_back({number, table, {}});
#define SCRIPT_FUNCTION_NAME(number, name) categories.back().names.push_back(#name);
#include "script/ScriptFunctionList.inl"
#undef SCRIPT_FUNCTION_CATEGORY
#undef SCRIPT_FUNCTION_NAME
    return categories;
}
