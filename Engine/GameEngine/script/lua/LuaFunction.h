#pragma once

// LUAFunction: a delegate that sits in any engine callback ring (core/object/Callbacks.h) and calls
// a script value, held by a registry reference of the main Lua state. A call pushes the value and
// the ring's argument (converted by its type description) and starts them as a new script thread.
//
// Every LUAFunction is on one process-wide list, so that scripting's shutdown can release every
// reference at once (ReleaseAll); the objects themselves stay with the rings that own them and do
// nothing afterwards. Main thread only.

#include "core/object/FunctionBase.h"

struct lua_State;
class String;

class LUAFunction : public FunctionBase
{
public:
    static constexpr int kNoRef = -1;

    LUAFunction();
    explicit LUAFunction(const String& globalName); // SetFromGlobalName
    explicit LUAFunction(int mainStateIndex);       // a value on the main state's stack
    LUAFunction(lua_State* L, int index);           // SetFromLua
    ~LUAFunction() override;

    // The same value: equal references, or references to raw-equal values.
    bool Equals(const FunctionBase* pOther) const override;

    // Pushes the value and the argument (nil when none) and starts them as a new script thread;
    // nothing when there is no reference or no main state. Lua errors stay inside Lua.
    void Call(const void* pArg, MetaClassDescription* pArgDescription) override;

    // References the value at the index (nil: no reference), releasing the reference held before.
    void SetFromLua(lua_State* L, int index);
    // References the value the global of that name has now; the empty name references nothing.
    void SetFromGlobalName(const String& name);
    // Releases the reference; the delegate then does nothing.
    void ReleaseRef();

    // ReleaseRef on every LUAFunction (scripting shuts down); property key callbacks first leave
    // their keys (LUAPropertyKeyCallback::RemoveAllFromKeys).
    static void ReleaseAll();
    // The number of LUAFunction objects alive.
    static int32_t GetCount();

    // Installs the makers of script delegates in the callback rings (Callbacks::AddLuaCallback,
    // AddLuaCallbackFromStack); the script host's start-up does it.
    static void InstallCallbackMakers();

    int GetRef() const { return mRef; }

    static void* operator new(size_t size) noexcept;
    static void operator delete(void* block, size_t size) noexcept;

private:
    void Link();

    LUAFunction* mpPrevFunction = nullptr;
    LUAFunction* mpNextFunction = nullptr;
    int32_t mRef = kNoRef;
};
