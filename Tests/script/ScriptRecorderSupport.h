#pragma once

// Shared by the script tests that watch what scripts did: a global `Record(...)` that appends its
// arguments' texts, joined by ',', as one line to the global `log`, the log read back, and queued
// calls with arguments.

#include <gtest/gtest.h>

#include <string>

#include "core/text/String.h"
#include "lua.hpp"
#include "meta/MetaClassDescription.h"
#include "script/host/QueuedScriptCall.h"

#define SCRIPT_RECORD_FUNCTION                                                                \
    "log = {}\n"                                                                              \
    "function Record(...)\n"                                                                  \
    "    local parts = {}\n"                                                                  \
    "    for i = 1, select('#', ...) do parts[#parts + 1] = tostring((select(i, ...))) end\n" \
    "    log[#log + 1] = table.concat(parts, ',')\n"                                          \
    "end\n"

// The lines of `log`, joined by '|'.
inline std::string RecordedLog(lua_State* L)
{
    lua_getglobal(L, "log");
    std::string text;
    for (int i = 1; i <= static_cast<int>(lua_rawlen(L, -1)); ++i)
    {
        lua_rawgeti(L, -1, i);
        text += (i > 1 ? "|" : "") + std::string(lua_tostring(L, -1));
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
    return text;
}

// A queued call of a global function with a number and, when given, a text argument.
inline QueuedScriptCall* NewQueuedCall(const char* function, int32_t number, const char* text = nullptr)
{
    QueuedScriptCall* call = new QueuedScriptCall(String(function));
    EXPECT_TRUE(call->AddArgument(&number, GetMetaClassDescription<int32_t>()));
    if (text)
    {
        const String value(text);
        EXPECT_TRUE(call->AddArgument(&value, GetMetaClassDescription<String>()));
    }
    return call;
}
