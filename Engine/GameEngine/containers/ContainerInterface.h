#pragma once

// ContainerInterface: the abstract base of every engine container (DCArray, Map, Set, List,
// Deque). It lets code that does not know the element type read and change a container by index:
// reflection, the container script functions and property sets reach containers only this way.
//
// Elements are addressed by a signed 32-bit index from 0 to GetSize() - 1 (AddElement also takes
// GetSize() to append). In a keyed container index i is the i-th entry in key order and the
// element is the mapped value. Generic access on trees and lists walks from the first element;
// code that owns a container should use the container's own operations.
//
// The base carries the ring of modification callbacks, run by the ...AndNotify wrappers only
// (calling the virtual operations directly, or a family's own methods, notifies nobody), and the
// flag telling whether a script object is bound to the container. Neither is ever copied: copies
// start with an empty ring and unlocked, and assignment leaves the target's own ring and flag.
//
// No locking: one thread uses a container at a time.

#include <cstdint>

#include "containers/ContainerIterator.h"
#include "core/object/Callbacks.h"
#include "meta/MetaFwd.h"

class String;

class ContainerInterface
{
public:
    ContainerInterface();
    ContainerInterface(const ContainerInterface&);
    ContainerInterface& operator=(const ContainerInterface&);
    virtual ~ContainerInterface();

    // Description of the element type (for a map: the mapped value type).
    virtual MetaClassDescription* GetContainerDataClassDescription() const = 0;
    virtual int32_t GetSize() const = 0;
    // Display name of an element: the index printed with "%d", or the key as text for a map.
    virtual String GetElementName(int32_t index) const = 0;
    // Address of the element (map: the value); no bounds check.
    virtual void* GetElement(int32_t index) = 0;

    // Index iteration: the state is one heap-allocated int32 position.
    virtual ContainerIterator& AllocateIterator(ContainerIterator& it);
    virtual void ResetIterator(ContainerIterator& it);
    virtual bool IteratorAtEnd(const ContainerIterator& it) const;
    virtual bool IteratorNext(ContainerIterator& it);
    virtual String GetIteratorElementName(const ContainerIterator& it) const;
    virtual void* GetIteratorElement(const ContainerIterator& it);
    virtual const void* GetIteratorKey(const ContainerIterator& it);

    virtual bool IsKeyed() const;
    virtual const void* GetKey(int32_t index);
    virtual MetaClassDescription* GetContainerKeyClassDescription() const;
    virtual bool AlwaysTrue() const;

    // Sets the element count; false when the family does not support it or storage failed.
    virtual bool Resize(int32_t count);
    // Base: removes from the last index down to 0, running the callbacks after each removal.
    virtual void ClearElements();
    virtual void RemoveElement(int32_t index) = 0;
    // Inserts at index (map: under *pKey). A null pValue inserts a default element. pValue is
    // already of the element type, named by pValueDescription. Keys and values are only read.
    virtual void AddElement(int32_t index, const void* pKey, const void* pValue,
                            MetaClassDescription* pValueDescription) = 0;
    // Assigns element index (map: the entry of *pKey, created when absent); null assigns a default.
    virtual void SetElement(int32_t index, const void* pKey, const void* pValue,
                            MetaClassDescription* pValueDescription) = 0;

    // Description and address of the most-derived container object.
    virtual MetaClassDescription* GetMetaClassDescription() const;
    virtual void* GetObjectPointer();

    // Notifying wrappers: the operation, then the modification callbacks once.
    bool ResizeAndNotify(int32_t count); // callbacks only when Resize succeeded
    void ClearAndNotify();
    void RemoveElementAndNotify(int32_t index);
    void AddElementAndNotify(int32_t index, const void* pKey, const void* pValue,
                             MetaClassDescription* pValueDescription);
    void SetElementAndNotify(int32_t index, const void* pKey, const void* pValue,
                             MetaClassDescription* pValueDescription);

    // Runs every modification callback once with this container; answers how many ran.
    int CallModifiedCallbacks();

    // The "%d" element name shared by the index-addressed families.
    static String GetIndexElementName(int32_t index);

    Callbacks mModifiedCallbacks;
    bool mbScriptLocked = false;
};

// Called by the destructor of a container that a script object is bound to, so that the script
// layer above ends that script object before its object goes. Null (the default) calls nothing.
using ContainerScriptObjectEndHook = void (*)(ContainerInterface* pContainer);
void SetContainerScriptObjectEndHook(ContainerScriptObjectEndHook hook);

// Containers are not reference counted: counted holders of a container change nothing.
void PtrModifyRefCount(ContainerInterface* pContainer, int delta);

// Meta operations shared by the container descriptions (FromString and ToString of arrays).
// pObj is the container's ContainerInterface part (the object itself for the single-base families).
// ContainerFromString: pUserData is the String to read. Elements are not parsed from text: any text
// makes the container empty, as ClearAndNotify does, and succeeds; keyed containers are left as
// they are and succeed. Without a String it fails and leaves the container as it was.
MetaOperationFn ContainerFromString;
// ContainerToString: writes nothing and answers success.
MetaOperationFn ContainerToString;
