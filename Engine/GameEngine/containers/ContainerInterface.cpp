#include "containers/ContainerInterface.h"

#include <new>

#include "core/memory/MainHeap.h"
#include "core/object/Ptr.h"
#include "core/text/String.h"
#include "meta/MetaClassDescription.h"

namespace
{
// The default iteration state: one int32 position in a small heap block.
void ReleaseIndexState(void* pState)
{
    MainHeapFree(pState);
}

void StoreNewIndexState(ContainerIterator& it)
{
    void* block = MainHeapAlloc(sizeof(int32_t), AllocParams{-1, alignof(int32_t)});
    if (block)
        *static_cast<int32_t*>(block) = 0;
    it.mpState = block;
    it.mpfnRelease = block ? &ReleaseIndexState : nullptr;
}

// A missing state (the block could not be had) behaves as an iterator that is already at the end.
int32_t PositionOf(const ContainerIterator& it, int32_t size)
{
    return it.mpState ? *static_cast<const int32_t*>(it.mpState) : size;
}
} // namespace

ContainerInterface::ContainerInterface() = default;

// Copies start fresh: the ring and the script binding belong to the original object.
ContainerInterface::ContainerInterface(const ContainerInterface&) : ContainerInterface() {}

ContainerInterface& ContainerInterface::operator=(const ContainerInterface&)
{
    return *this;
}

// The ring deletes its delegates in its own destructor.
namespace
{
ContainerScriptObjectEndHook gScriptObjectEndHook = nullptr;
} // namespace

void SetContainerScriptObjectEndHook(ContainerScriptObjectEndHook hook)
{
    gScriptObjectEndHook = hook;
}

ContainerInterface::~ContainerInterface()
{
    if (mbScriptLocked && gScriptObjectEndHook != nullptr)
        gScriptObjectEndHook(this);
}

ContainerIterator& ContainerInterface::AllocateIterator(ContainerIterator& it)
{
    StoreNewIndexState(it);
    return it;
}

void ContainerInterface::ResetIterator(ContainerIterator& it)
{
    if (it.mpfnRelease)
        it.mpfnRelease(it.mpState);
    StoreNewIndexState(it);
}

bool ContainerInterface::IteratorAtEnd(const ContainerIterator& it) const
{
    const int32_t size = GetSize();
    return PositionOf(it, size) >= size;
}

bool ContainerInterface::IteratorNext(ContainerIterator& it)
{
    if (!it.mpState)
        return false;
    int32_t& position = *static_cast<int32_t*>(it.mpState);
    position += 1;
    return position < GetSize();
}

String ContainerInterface::GetIteratorElementName(const ContainerIterator& it) const
{
    const int32_t size = GetSize();
    const int32_t position = PositionOf(it, size);
    return position < size ? GetElementName(position) : String();
}

void* ContainerInterface::GetIteratorElement(const ContainerIterator& it)
{
    const int32_t size = GetSize();
    const int32_t position = PositionOf(it, size);
    return position < size ? GetElement(position) : nullptr;
}

const void* ContainerInterface::GetIteratorKey(const ContainerIterator& it)
{
    const int32_t size = GetSize();
    const int32_t position = PositionOf(it, size);
    return position < size ? GetKey(position) : nullptr;
}

bool ContainerInterface::IsKeyed() const
{
    return false;
}

const void* ContainerInterface::GetKey(int32_t)
{
    return nullptr;
}

MetaClassDescription* ContainerInterface::GetContainerKeyClassDescription() const
{
    return nullptr;
}

bool ContainerInterface::AlwaysTrue() const
{
    return true;
}

bool ContainerInterface::Resize(int32_t)
{
    return false;
}

void ContainerInterface::ClearElements()
{
    for (int32_t index = GetSize() - 1; index >= 0; --index)
    {
        RemoveElement(index);
        CallModifiedCallbacks();
    }
}

MetaClassDescription* ContainerInterface::GetMetaClassDescription() const
{
    return ::GetMetaClassDescription<ContainerInterface>();
}

void* ContainerInterface::GetObjectPointer()
{
    return this;
}

bool ContainerInterface::ResizeAndNotify(int32_t count)
{
    if (!Resize(count))
        return false;
    CallModifiedCallbacks();
    return true;
}

void ContainerInterface::ClearAndNotify()
{
    ClearElements();
    CallModifiedCallbacks();
}

void ContainerInterface::RemoveElementAndNotify(int32_t index)
{
    RemoveElement(index);
    CallModifiedCallbacks();
}

void ContainerInterface::AddElementAndNotify(int32_t index, const void* pKey, const void* pValue,
                                             MetaClassDescription* pValueDescription)
{
    AddElement(index, pKey, pValue, pValueDescription);
    CallModifiedCallbacks();
}

void ContainerInterface::SetElementAndNotify(int32_t index, const void* pKey, const void* pValue,
                                             MetaClassDescription* pValueDescription)
{
    SetElement(index, pKey, pValue, pValueDescription);
    CallModifiedCallbacks();
}

// Listeners receive the address of a counted holder of the container, typed as the generic
// counted pointer, so one listener signature serves every container family.
int ContainerInterface::CallModifiedCallbacks()
{
    Ptr<ContainerInterface> holder(this);
    return mModifiedCallbacks.Call(&holder, ::GetMetaClassDescription<Ptr<PtrBase>>());
}

String ContainerInterface::GetIndexElementName(int32_t index)
{
    return String(index);
}

void PtrModifyRefCount(ContainerInterface*, int) {}

int32_t ContainerFromString(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    ContainerInterface* container = static_cast<ContainerInterface*>(pObj);
    const String* text = static_cast<const String*>(pUserData);
    if (!container || !text)
        return eMetaOp_Fail;
    // Elements are not read from text: whatever the text says, an array is emptied as a clear with
    // its notification would, so a value set from text never keeps stale elements.
    if (container->IsKeyed())
        return eMetaOp_Succeed;
    container->ClearAndNotify();
    return eMetaOp_Succeed;
}

int32_t ContainerToString(void*, MetaClassDescription*, MetaMemberDescription*, void*)
{
    return eMetaOp_Succeed;
}
