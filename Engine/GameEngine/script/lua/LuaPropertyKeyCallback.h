#pragma once

// LUAPropertyKeyCallback: a script function bound to one key of one property set. The set keeps it
// in that key's callback ring; when the key's value changes the function is called with the key
// (a Symbol) and the key's current value in the set, read through the set's parents. The value the
// ring passes is not used.
//
// Callbacks that stay bound come from the pool "LUAPropertyKeyCallback"; those built only to test
// or remove a binding live on the stack for one call. Every bound callback is on one process-wide
// list, so that a set that is cleared or destroyed can unbind its own (RemoveForPropertySet, which
// the script host installs as the property sets' hook). Main thread only.

#include "core/text/Symbol.h"
#include "script/lua/LuaFunction.h"

class PropertySet;

class LUAPropertyKeyCallback final : public LUAFunction
{
public:
    LUAPropertyKeyCallback() = default;
    ~LUAPropertyKeyCallback() override;

    // The script value at the index: a non-empty text (or number) names a global function, looked up now;
    // anything else is referenced as it is.
    void SetFunctionFromArgument(lua_State* L, int index);

    void SetKey(Symbol key) { mKey = key; }
    Symbol GetKey() const { return mKey; }
    // Binds the callback to the set: marks the set as holding script callbacks and takes the key's
    // value type there as the argument type (null while the set lacks the key).
    void SetPropertySet(PropertySet* pSet);
    PropertySet* GetPropertySet() const { return mpSet; }

    // Same key, same set and the same script value.
    bool Equals(const FunctionBase* pOther) const override;
    MetaClassDescription* GetArgumentDescription() const override { return mpArgType; }
    // Calls the function with the key and its current value; nothing without a function or a set.
    void Call(const void* pArg, MetaClassDescription* pArgDescription) override;

    // Unbinds every callback bound to the set: they stay in its rings, which delete them, and do
    // nothing from now on.
    static void RemoveForPropertySet(PropertySet* pSet);
    // Scripting shuts down: every bound callback leaves its key's ring (which deletes it) and the
    // list, so that no set keeps a binding to a function of a state that is gone.
    static void RemoveAllFromKeys();
    // The callbacks bound to a set now.
    static int32_t GetBoundCount();

    static void* operator new(size_t size) noexcept;
    static void operator delete(void* block, size_t size) noexcept;

private:
    void Unlink();

    Symbol mKey;
    MetaClassDescription* mpArgType = nullptr;
    PropertySet* mpSet = nullptr;
    LUAPropertyKeyCallback* mpPrevBound = nullptr;
    LUAPropertyKeyCallback* mpNextBound = nullptr;
};
