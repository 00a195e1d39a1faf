#include "core/object/Callbacks.h"

#include "core/object/FunctionBase.h"

#include <atomic>

namespace
{

// A pass of Callbacks::Call in progress on this thread. Passes nest when a delegate calls a ring
// again; removals consult them so that a pass never steps onto a delegate that has been deleted.
struct CallPass
{
    const Callbacks* pRing;
    FunctionBase* pNext; // the delegate to call next; null when the pass is done
    CallPass* pOuter;
};

thread_local CallPass* tActivePasses = nullptr;

// Installed by the script host when it starts (main thread, before any script runs).
Callbacks::LuaDelegateByName sLuaDelegateByName = nullptr;
Callbacks::LuaDelegateFromStack sLuaDelegateFromStack = nullptr;

// Installed by the property layer when it starts: finds the value behind a key.
std::atomic<Callbacks::KeyValueLookup> gKeyValueLookup{nullptr};

// `pDelegate` leaves `pRing`; `pSuccessor` is what a pass should call instead (null to stop).
void RedirectPasses(const Callbacks* pRing, const FunctionBase* pDelegate, FunctionBase* pSuccessor)
{
    for (CallPass* pass = tActivePasses; pass; pass = pass->pOuter)
        if (pass->pRing == pRing && pass->pNext == pDelegate)
            pass->pNext = pSuccessor;
}

} // namespace

Callbacks::~Callbacks()
{
    Clear();
}

bool Callbacks::AddCallback(FunctionBase* pDelegate)
{
    if (!pDelegate || pDelegate->mpNext)
        return false;
    if (mpTail)
    {
        pDelegate->mpNext = mpTail->mpNext;
        mpTail->mpNext = pDelegate;
    }
    else
    {
        pDelegate->mpNext = pDelegate;
    }
    mpTail = pDelegate;
    return true;
}

bool Callbacks::AddLuaCallback(const String& functionName)
{
    return sLuaDelegateByName && AddCallback(sLuaDelegateByName(functionName));
}

bool Callbacks::AddLuaCallbackFromStack(lua_State* L, int index)
{
    return sLuaDelegateFromStack && AddCallback(sLuaDelegateFromStack(L, index));
}

void Callbacks::SetLuaDelegateMakers(LuaDelegateByName byName, LuaDelegateFromStack fromStack)
{
    sLuaDelegateByName = byName;
    sLuaDelegateFromStack = fromStack;
}

void Callbacks::Unlink(FunctionBase* pPrev, FunctionBase* pDelegate)
{
    FunctionBase* successor = nullptr;
    if (pDelegate == pPrev)
    {
        mpTail = nullptr; // it was the only delegate
    }
    else
    {
        pPrev->mpNext = pDelegate->mpNext;
        if (pDelegate == mpTail)
            mpTail = pPrev; // a pass that reached the old tail stops there
        else
            successor = pDelegate->mpNext;
    }
    pDelegate->mpNext = nullptr;
    RedirectPasses(this, pDelegate, successor);
}

bool Callbacks::RemoveCallback(const FunctionBase* pPattern)
{
    if (!mpTail || !pPattern)
        return false;
    FunctionBase* prev = mpTail;
    FunctionBase* current = mpTail->mpNext;
    for (;;)
    {
        if (current->Equals(pPattern))
        {
            Unlink(prev, current);
            // Deleted only once the ring is consistent again: its destructor may reach this ring.
            delete current;
            return true;
        }
        if (current == mpTail)
            return false;
        prev = current;
        current = current->mpNext;
    }
}

int Callbacks::DeleteChain(FunctionBase* pFirst)
{
    int deleted = 0;
    while (pFirst)
    {
        FunctionBase* next = pFirst->mpNext;
        pFirst->mpNext = nullptr;
        delete pFirst;
        pFirst = next;
        ++deleted;
    }
    return deleted;
}

int Callbacks::RemoveCallbacksOfObject(const void* pObject)
{
    // Deleted only after the walk, once the ring is consistent again.
    return DeleteChain(DetachCallbacksOfObject(pObject));
}

FunctionBase* Callbacks::DetachCallbacksOfObject(const void* pObject)
{
    // Delegates without an object (free functions, script functions) belong to nobody; a null
    // object must not sweep them all away.
    if (!mpTail || !pObject)
        return nullptr;
    if (mpTail->mpNext != mpTail)
        return DetachCallbacksOfObjectWalk(pObject);
    // A ring of one delegate, the usual case of a controller's rings, takes no walk.
    FunctionBase* only = mpTail;
    if (only->GetObject() != pObject)
        return nullptr;
    Unlink(only, only);
    return only;
}

FunctionBase* Callbacks::DetachCallbacksOfObjectWalk(const void* pObject)
{
    FunctionBase* detached = nullptr; // unlinked matches, the latest first
    FunctionBase* prev = mpTail;
    FunctionBase* current = mpTail->mpNext;
    bool last = false;
    while (!last && mpTail)
    {
        last = current == mpTail;
        FunctionBase* next = current->mpNext;
        if (current->GetObject() == pObject)
        {
            Unlink(prev, current);
            current->mpNext = detached;
            detached = current;
        }
        else
        {
            prev = current;
        }
        current = next;
    }
    return detached;
}

bool Callbacks::Contains(const FunctionBase* pPattern) const
{
    if (!mpTail || !pPattern)
        return false;
    const FunctionBase* current = mpTail;
    do
    {
        current = current->mpNext;
        if (current->Equals(pPattern))
            return true;
    } while (current != mpTail);
    return false;
}

int Callbacks::Count() const
{
    if (!mpTail)
        return 0;
    int count = 0;
    const FunctionBase* current = mpTail;
    do
    {
        current = current->mpNext;
        ++count;
    } while (current != mpTail);
    return count;
}

int Callbacks::Call(const void* pArg, MetaClassDescription* pArgDescription)
{
    return CallSelected(pArg, pArgDescription, nullptr, nullptr, nullptr);
}

int Callbacks::CallSelected(const void* pArg, MetaClassDescription* pArgDescription, Selector select,
                            const void* pContext, bool* pSkipped)
{
    if (pSkipped)
        *pSkipped = false;
    if (!mpTail)
        return 0;
    CallPass pass{this, mpTail->mpNext, tActivePasses};
    tActivePasses = &pass;
    int count = 0;
    while (pass.pNext)
    {
        FunctionBase* current = pass.pNext;
        // The successor is chosen before the call: the delegate that is the tail now ends the pass,
        // so one appended by that delegate waits for the next pass, while one appended earlier is
        // reached. Removals during the call redirect pass.pNext.
        pass.pNext = current == mpTail ? nullptr : current->mpNext;
        if (select && !select(current, pContext))
        {
            if (pSkipped)
                *pSkipped = true;
            continue;
        }
        current->Call(pArg, pArgDescription);
        ++count;
        // The ring itself may be gone now (its owner destroyed by the delegate): once pNext is
        // null it is not touched again.
    }
    tActivePasses = pass.pOuter;
    return count;
}

void Callbacks::Clear()
{
    if (!mpTail)
        return;
    // Detach the whole chain first, so that destructors that reach this ring find it empty.
    FunctionBase* first = mpTail->mpNext;
    mpTail->mpNext = nullptr;
    mpTail = nullptr;
    for (CallPass* pass = tActivePasses; pass; pass = pass->pOuter)
        if (pass->pRing == this)
            pass->pNext = nullptr;
    DeleteChain(first);
}

void Callbacks::SetKeyValueLookup(KeyValueLookup lookup)
{
    gKeyValueLookup.store(lookup, std::memory_order_release);
}

template <class Qualifies>
int Callbacks::CallQualifying(Qualifies qualifies, void* pPropertySet, const Symbol& key, bool* pOtherObjects)
{
    if (!mpTail)
        return 0;
    CallPass pass{this, mpTail->mpNext, tActivePasses};
    tActivePasses = &pass;
    int count = 0;
    bool looked = false;
    const void* value = nullptr;
    MetaClassDescription* description = nullptr;
    while (pass.pNext)
    {
        FunctionBase* current = pass.pNext;
        pass.pNext = current == mpTail ? nullptr : current->mpNext;
        if (!qualifies(current->GetObject()))
        {
            if (pOtherObjects)
                *pOtherObjects = true;
            continue;
        }
        if (!looked)
        {
            looked = true;
            const KeyValueLookup lookup = gKeyValueLookup.load(std::memory_order_acquire);
            if (!lookup || !lookup(pPropertySet, key, &value, &description))
                break;
        }
        current->Call(value, description);
        ++count;
    }
    tActivePasses = pass.pOuter;
    return count;
}

int Callbacks::CallForObject(const void* pObject, void* pPropertySet, const Symbol& key, bool* pOtherObjects)
{
    return CallQualifying([pObject](const void* bound) { return bound == pObject; }, pPropertySet, key, pOtherObjects);
}

int Callbacks::CallForObjects(const void* const* ppObjects, int count, void* pPropertySet, const Symbol& key,
                              bool* pOtherObjects)
{
    return CallQualifying(
        [ppObjects, count](const void* bound) {
            for (int i = 0; i < count; ++i)
                if (ppObjects[i] == bound)
                    return true;
            return false;
        },
        pPropertySet, key, pOtherObjects);
}
