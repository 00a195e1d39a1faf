#pragma once

// Pieces shared by the descriptions of the node and child kinds (dlg/*Descriptions.cpp).

#include "dlg/DlgChild.h"
#include "dlg/DlgDescriptionSupport.h"
#include "dlg/DlgNode.h"

// DlgNode's serialise operation: the members, answering 1 or 0 (never another code).
MetaOperationFn DlgNodeSerializeMembers;
// Operation 4 of the marker, notes and storyboard kinds.
MetaOperationFn DlgNodeAnswerSuccess;

template <class T>
MetaMemberRow DlgNodeBaseRow()
{
    return {"Baseclass_DlgNode", BaseOffset<T, DlgNode>(), &GetMetaClassDescription<DlgNode>, kDlgBase};
}

template <class T>
MetaMemberRow DlgChildBaseRow()
{
    return {"Baseclass_DlgChild", BaseOffset<T, DlgChild>(), &GetMetaClassDescription<DlgChild>, kDlgBase};
}

template <class T>
void BeginDlgNodeKind(MetaClassDescription* d, const char* pName)
{
    BeginDlgDescription<T, DlgObjIDOwner>(d, pName, MetaClassDescription::eFlag_Flag8);
}

template <class T>
void BeginDlgChildKind(MetaClassDescription* d, const char* pName)
{
    BeginDlgDescription<T, DlgChainHead>(d, pName, MetaClassDescription::eFlag_Flag8);
}

// A node kind whose only member is its base; the marker answers operation 4.
template <class T, bool kAnswers4 = false>
void DescribeDlgBaseOnlyNode(MetaClassDescription* d)
{
    static MetaMemberDescription sMembers[1];
    static MetaOperationDescription sOperations[1];
    BeginDlgNodeKind<T>(d, MetaTypeNameOf(MetaTypeTag<T>{}));
    AddMemberRows(d, sMembers, {DlgNodeBaseRow<T>()});
    if constexpr (kAnswers4)
        AddOperationRows(d, sOperations, {{eMetaOpId_NoName4, &DlgNodeAnswerSuccess, nullptr}});
}

template <class T>
void DescribeDlgBaseOnlyChild(MetaClassDescription* d)
{
    static MetaMemberDescription sMembers[1];
    BeginDlgChildKind<T>(d, MetaTypeNameOf(MetaTypeTag<T>{}));
    AddMemberRows(d, sMembers, {DlgChildBaseRow<T>()});
}

template <class T>
void DescribeDlgChildSetKind(MetaClassDescription* d)
{
    static MetaMemberDescription sMembers[1];
    BeginDlgDescription<T, DlgChildSet>(d, MetaTypeNameOf(MetaTypeTag<T>{}), 0);
    AddMemberRows(
        d, sMembers,
        {{"Baseclass_DlgChildSet", BaseOffset<T, DlgChildSet>(), &GetMetaClassDescription<DlgChildSet>, kDlgBase}});
}

// Defines Type::GetMetaClassDescription as the type's own description.
#define DLG_DEFINE_OWN_DESCRIPTION(Type)                  \
    MetaClassDescription* Type::GetMetaClassDescription() \
    {                                                     \
        return ::GetMetaClassDescription<Type>();         \
    }
