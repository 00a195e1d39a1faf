#pragma once

// The script host: one Lua 5.2 state (single-precision numbers) that runs every game script, and the
// engine's ways into it. Main thread only.
//
// Lua raises its errors and yields as C++ unwinding; they pass between Lua and the C functions it
// calls and never leave these functions: every call into scripts here is protected or runs as a
// script thread, and failures come back as results (false, 0, null, "FAILED") with the error
// written to the log under "ScriptError".

#include "containers/DCArray.h"
#include "core/text/String.h"

#include <cstddef>
#include <cstdint>

struct lua_State;
class Agent;
class ScriptThread;

// Shuts down any state, then builds a new one: allocator, libraries and their replacements, script
// functions, registry references, the engine reference table (LuaRef), metatables, boot chunks; then
// optionally runs the engine script and the system file named by the preferences. Every boot also
// installs the makers of script delegates in the callback rings and the memory reclaim's way to the
// collector.
void BootScripting(bool runSystemFile, bool runEngineScript);
// How many times BootScripting has run in this process (a diagnostic of the engine's life cycle).
uint32_t GetScriptBootCount();
// Tears the state down with everything that belongs to it; safe without a state.
void ShutdownScripting();
// The same, when another state is booted after it: the large blocks the state frees wait for that
// boot (which, like StopScriptHost, gives back those it does not reuse).
void ShutdownScriptingForNextBoot();
// The engine stops: ShutdownScripting, then what outlives a restart goes too (the engine
// reference slots, the makers of script delegates, the reclaim's way to the collector).
void StopScriptHost();
bool IsScriptingActive();
// The main state, null when none.
lua_State* GetLuaState();

// Registry references of common table keys, made at every boot.
enum class LuaKey : int
{
    X,
    Y,
    Z,
    W,
    R,
    G,
    B,
    A,
    Code,
    Type,
    Controller,
    Agent,
    AgentName,
    Yaw,
    Pitch,
    Min,
    Max,
    Count
};
int GetLuaKeyRef(LuaKey key);
int GetLuaKeyX();
int GetLuaKeyY();
int GetLuaKeyZ();

// Loads a script file found through the resource locations as a chunk on the stack of L. 0 on
// success; otherwise the Lua status (7 unreadable, 3 syntax error) with the error value on the
// stack: "Couldn't read file: <name>", a rich error table, or Lua's own message.
int LoadScriptFile(lua_State* L, const char* name);

class ScriptManager
{
public:
    // The state's lua_Alloc: blocks under 4096 bytes from the small-block pool, others from the
    // engine heap (counted in the heap byte count). Null when neither can serve; the old block stays.
    static void* Alloc(void* user, void* block, size_t oldSize, size_t newSize);
    static void Free(void* block);
    // Bytes of script blocks that live in the engine heap.
    static int64_t GetHeapByteCount();

    // Loading and running.
    static bool RunScriptFile(const char* name);
    static bool RunProjectScript();
    static bool RunEngineScript();
    static bool RunSystemFile();
    // Loads a text (not a file) as a chunk left on the stack; on failure nothing is left. Source
    // text only: precompiled chunks come from script files, which are checked.
    static bool LoadChunk(lua_State* L, const char* text, size_t length);

    // Global functions by name, on the main state (raw reads of the globals table).
    static bool IsGlobalFunction(const char* name);
    // A registry reference to the global; 0 when there is none.
    static int RefGlobalFunction(const char* name);
    // Pushes the global and gives its stack index; false (value left) when it is no function.
    static bool PushGlobalFunction(const char* name, int& index);
    static void CallGlobalFunction(const char* name);
    static void CallGlobalFunctionMultRet(const char* name);

    // Registry references, on the main state.
    static void UnrefRegistry(int ref);
    static void CallRefWithString(int ref, const char* text);
    static void CallRefWithStrings(int ref, const char* text1, const char* text2);
    static void CallRefWithStringProtected(int ref, const char* text);

    // The function at the index, with the values above it as arguments, starts as a script thread.
    static void CallFunction(lua_State* L, int functionIndex);
    static bool ProtectedCall(lua_State* L, int argumentCount, int resultCount);
    static bool ProtectedCallMultRet(lua_State* L, int functionIndex);
    // Runs the text as a script thread and answers its results as texts; {"FAILED"} when it does not
    // compile, empty without a state.
    static DCArray<String> ExecuteForResults(const char* text);

    // Input dispatch: the referenced function, or the method of the referenced table, starts as a
    // script thread with an event table (code, type, x, y, controller, agent, agentName).
    static void CallInputEventFunction(int ref, int code, int type, float x, float y, int controller, Agent* agent);
    static void CallInputEventMethod(int code, int type, float x, float y, int controller, Agent* agent, int tableRef,
                                     const char* methodName);

    // Rewrites a script written for Lua 5.0 or 5.1 (generic for over a table, the implicit "arg" of
    // var-arg functions); true with the new text left on the stack when anything changed.
    static bool FixupLua51Script(lua_State* L, const char* text, size_t length);

    // Rich errors: a table with "message", "file" and "line" under the metatable "__vhg_RichError".
    static void MakeRichError(lua_State* L, const char* message, const char* file, int line);
    static bool ReadRichError(lua_State* L, int index, String& message, String& file, int& line);
    static void PushRichErrorMetatable(lua_State* L);
    static String GetCallerLocation(lua_State* L);
    static String GetStackTrace(lua_State* L);

    // The weak object table: values kept by integer index, freed indexes reused first.
    static int WeakTableAdd(lua_State* L);
    static void WeakTablePush(lua_State* L, int index);
    static void WeakTableRemove(lua_State* L, int index);

    // Frame update: collector pacing, queued calls, a requested restart, the script threads.
    static void Update();
    static void RequestRestart(const String& name, bool loaded);
    // Mode 0: the paced step (answers the incremental steps done); mode 1: a full collection.
    static int GarbageCollect(int mode);
    // Resumes a script thread with n values from L (and the function below them when it starts);
    // up to r results (-1: all) come back onto L.
    static void ResumeThread(lua_State* L, ScriptThread* thread, int argumentCount, int resultCount, bool withFunction);

    // The clock the collector paces itself by, in seconds (tests inject one; null restores the
    // steady clock).
    static void SetCollectorClock(double (*clock)());
};

// Lua's panic handler: logs the message; Lua aborts afterwards.
int LuaPanic(lua_State* L);
