#pragma once

// Callbacks: a ring of delegates, one per event source (a property key, a container, a playback
// controller, an agent, the console). The ring is a single pointer to its most recently added
// delegate (the tail); the tail's next is the oldest delegate, so appending is O(1) and no head is
// stored. Delegates are called in the order in which they were added.
//
// A ring owns its delegates: removing or clearing deletes them through their virtual destructor.
// Rings belong to their owner's thread and take no lock.
//
// While a pass of Call runs, the ring may change under it: a delegate may remove itself or any
// other delegate, clear the ring, or append. Removed delegates are never called afterwards and
// never touched by the pass once deleted; a delegate appended by an earlier delegate of the pass is
// called in the same pass, one appended by the last delegate is not.

class FunctionBase;
class MetaClassDescription;
class String;
struct lua_State;
class Symbol;

class Callbacks
{
public:
    Callbacks() noexcept = default;
    ~Callbacks();

    // A ring owns its delegates, so it cannot be shared by copying. Owners that are copied (the
    // containers) give their copy a fresh, empty ring.
    Callbacks(const Callbacks&) = delete;
    Callbacks& operator=(const Callbacks&) = delete;

    // Appends the delegate after the current tail; the ring takes ownership. False, with nothing
    // changed, for null or for a delegate that already belongs to a ring.
    bool AddCallback(FunctionBase* pDelegate);

    // Appends a delegate that calls a script function: the value of the global of that name now, or
    // the value at a stack index. Script delegates are made by the script host, a layer above; until
    // it installs its makers (SetLuaDelegateMakers) these answer false and add nothing.
    bool AddLuaCallback(const String& functionName);
    bool AddLuaCallbackFromStack(lua_State* L, int index);

    using LuaDelegateByName = FunctionBase* (*)(const String& functionName);
    using LuaDelegateFromStack = FunctionBase* (*)(lua_State* L, int index);
    // The script host's makers of script delegates (null: none).
    static void SetLuaDelegateMakers(LuaDelegateByName byName, LuaDelegateFromStack fromStack);

    // Removes and deletes the oldest delegate that Equals the pattern. The pattern itself stays with
    // the caller. False when none matches.
    bool RemoveCallback(const FunctionBase* pPattern);

    // Removes and deletes every delegate whose GetObject is `pObject`; answers how many. A null
    // object removes nothing.
    int RemoveCallbacksOfObject(const void* pObject);

    // Removes the same delegates without deleting them and hands them to the caller: a chain
    // linked through mpNext, the latest in ring order first, ended by null (null when none
    // matched). An owner that adds the same delegates again soon can reuse them instead of
    // allocating new ones; DeleteChain deletes what it does not keep.
    FunctionBase* DetachCallbacksOfObject(const void* pObject);

    // Deletes a chain of delegates that belong to no ring, linked through mpNext and ended by null,
    // first to last; answers how many.
    static int DeleteChain(FunctionBase* pFirst);

    // Whether some delegate of the ring Equals the pattern.
    bool Contains(const FunctionBase* pPattern) const;

    int Count() const;
    bool IsEmpty() const { return mpTail == nullptr; }

    // Calls every delegate's ring entry with the argument and its description, first to last;
    // answers how many delegates were called.
    int Call(const void* pArg, MetaClassDescription* pArgDescription);

    // The same pass over the delegates that `select` accepts (called with each delegate and
    // `pContext`); *pSkipped (when given) tells whether some delegate was passed over.
    using Selector = bool (*)(const FunctionBase* pDelegate, const void* pContext);
    int CallSelected(const void* pArg, MetaClassDescription* pArgDescription, Selector select, const void* pContext,
                     bool* pSkipped);

    // Deletes every delegate, first to last, and leaves the ring empty.
    void Clear();

    // The key value that CallForObject passes to the delegates: the property layer installs the
    // lookup (the key found in the set or through its parents; false when the key is missing or
    // its owning set is closed to callbacks). Without a lookup no key is ever found.
    using KeyValueLookup = bool (*)(void* pPropertySet, const Symbol& key, const void** ppValue,
                                    MetaClassDescription** ppDescription);
    static void SetKeyValueLookup(KeyValueLookup lookup);

    // Calls, in ring order, only the delegates bound to pObject with the key's value, looked up
    // once before the first such call (nothing is called when the key is not found). Delegates
    // bound to other objects set *pOtherObjects (when given). Answers how many were called.
    int CallForObject(const void* pObject, void* pPropertySet, const Symbol& key, bool* pOtherObjects);
    // The same for the delegates bound to any of `count` objects.
    int CallForObjects(const void* const* ppObjects, int count, void* pPropertySet, const Symbol& key,
                       bool* pOtherObjects);

private:
    template <class Qualifies>
    int CallQualifying(Qualifies qualifies, void* pPropertySet, const Symbol& key, bool* pOtherObjects);

    // Unlinks `pDelegate`, whose predecessor in the ring is `pPrev`, and tells the passes running
    // on this ring to skip it. Does not delete it.
    void Unlink(FunctionBase* pPrev, FunctionBase* pDelegate);

    // DetachCallbacksOfObject over a ring of several delegates; kept apart so that the usual ring
    // of one pays for no walk.
    [[gnu::noinline]] FunctionBase* DetachCallbacksOfObjectWalk(const void* pObject);

    FunctionBase* mpTail = nullptr;
};
