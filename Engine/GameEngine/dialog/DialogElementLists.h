#pragma once

// Walks over an element's child lists (store keys resolved through the owner resource, keys with no
// element passed over) that every element class shares.

#include <vector>

#include "dialog/DialogResource.h"

namespace DialogElementLists
{
// The elements of T named by a list of keys, in list order (missing keys passed over).
template <class T>
std::vector<T*> ListedChildren(const DialogResource* pResource, const DArray<int>& list)
{
    std::vector<T*> out;
    for (int32_t i = 0; i < list.mSize && pResource != nullptr; ++i)
        if (T* child = pResource->GetRes<T>(list[i]))
            out.push_back(child);
    return out;
}

// Calls fn with each element of T named by a list of keys, in list order (missing keys passed
// over), until fn returns true; returns that element, or null. Walks without copying the list.
template <class T, class Fn>
T* FirstListedChildWhere(const DialogResource* pResource, const DArray<int>& list, Fn&& fn)
{
    for (int32_t i = 0; i < list.mSize && pResource != nullptr; ++i)
        if (T* child = pResource->GetRes<T>(list[i]); child != nullptr && fn(child))
            return child;
    return nullptr;
}

// The first listed element whose name matches ignoring ASCII case.
template <class T>
T* FindListedChild(const DialogResource* pResource, const DArray<int>& list, const String& name)
{
    for (int32_t i = 0; i < list.mSize && pResource != nullptr; ++i)
    {
        T* child = pResource->GetRes<T>(list[i]);
        if (child != nullptr && child->mName.EqualsNoCase(name))
            return child;
    }
    return nullptr;
}

template <class T>
int32_t IndexOfListedChild(const DialogResource* pResource, const DArray<int>& list, const T* pChild)
{
    for (int32_t i = 0; i < list.mSize && pResource != nullptr; ++i)
        if (pChild != nullptr && pResource->GetRes<T>(list[i]) == pChild)
            return i;
    return -1;
}

// Takes every key off the list, last first, removing each child from the resource.
template <class T>
void RemoveListedChildren(DialogResource* pResource, DArray<int>& list)
{
    while (list.mSize > 0)
    {
        const int32_t key = list[list.mSize - 1];
        --list.mSize;
        if (pResource != nullptr)
            pResource->RemoveRes<T>(key);
    }
}
} // namespace DialogElementLists
