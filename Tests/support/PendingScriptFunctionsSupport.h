#pragma once

// What of the listed script interface is not built yet, from every owner's
// Tests/<folder>/PendingScriptFunctions.inl (gathered by the build into AllPendingScriptFunctions.inl):
// whole categories, single names, and the categories built in parts, by the names built so far
// (every other name of such a category is pending). Only for programs whose layer sees the script
// layer.

#include <cstdint>
#include <map>
#include <set>
#include <string>

struct PendingScriptFunctions
{
    std::set<int32_t> categories;
    std::set<std::string> names;
    std::map<int32_t, std::set<std::string>> partlyBuilt;

    bool IsPending(int32_t category, const std::string& name) const
    {
        if (categories.count(category) != 0 || names.count(name) != 0)
            return true;
        auto partly = partlyBuilt.find(category);
        return partly != partlyBuilt.end() && partly->second.count(name) == 0;
    }
};

inline const PendingScriptFunctions& GetPendingScriptFunctions()
{
    static const PendingScriptFunctions sPending = [] {
        PendingScriptFunctions pending;
#define PENDING_SCRIPT_CATEGORY(number) pending.categories.insert(number);
#define PENDING_SCRIPT_FUNCTION(name) pending.names.insert(name);
#define PARTLY_BUILT_SCRIPT_CATEGORY(number, ...) pending.partlyBuilt[number] = {__VA_ARGS__};
#include "AllPendingScriptFunctions.inl"
#undef PENDING_SCRIPT_CATEGORY
#undef PENDING_SCRIPT_FUNCTION
#undef PARTLY_BUILT_SCRIPT_CATEGORY
        return pending;
    }();
    return sPending;
}
