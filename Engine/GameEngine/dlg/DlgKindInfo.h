#pragma once

// The static class-info record of each node and child kind (filled when the kinds are registered)
// and the definitions of a node kind's answers.

#include "dlg/DlgNode.h"

template <class T>
DlgNodeClassInfo& DlgNodeKindInfo()
{
    static DlgNodeClassInfo sInfo;
    return sInfo;
}

template <class T>
DlgChildClassInfo& DlgChildKindInfo()
{
    static DlgChildClassInfo sInfo;
    return sInfo;
}

// The answers of node kind `Type` (number `kindNumber`, type flags `typeFlags`).
#define DLG_NODE_KIND_DEFINITIONS(Type, kindNumber, typeFlags) \
    const Flags& Type::GetTypeFlags()                          \
    {                                                          \
        static const Flags sFlags(typeFlags);                  \
        return sFlags;                                         \
    }                                                          \
    int32_t Type::GetType()                                    \
    {                                                          \
        return kindNumber;                                     \
    }                                                          \
    DlgNodeClassInfo* Type::GetClassInfo()                     \
    {                                                          \
        return &DlgNodeKindInfo<Type>();                       \
    }

// The answers of child kind `Type` (its label text).
#define DLG_CHILD_KIND_DEFINITIONS(Type, labelText) \
    DlgChildClassInfo* Type::GetClassInfo()         \
    {                                               \
        return &DlgChildKindInfo<Type>();           \
    }                                               \
    const String& Type::GetLabel()                  \
    {                                               \
        static const String sLabel(labelText);      \
        return sLabel;                              \
    }

// The child class of child set `Set`.
#define DLG_CHILD_SET_DEFINITIONS(Set, Child)                 \
    MetaClassDescription* Set::GetChildMetaClassDescription() \
    {                                                         \
        return ::GetMetaClassDescription<Child>();            \
    }
