#pragma once

// The spoken lines of an exchange node: each refers to a language resource by id; the collection
// holds them by line id and numbers new ones.

#include <cstdint>

#include "containers/Map.h"
#include "dlg/DlgObjIDOwner.h"
#include "meta/UID.h"
#include "script/lua/LanguageResProxy.h"

class DlgLine : public UID::Owner, public DlgObjIDOwner
{
public:
    MetaClassDescription* GetMetaClassDescription() override;
    void* GetObjectPointer() override { return this; }

    LanguageResProxy mLangResProxy;
};

class DlgLineCollection : public UID::Generator
{
public:
    MetaClassDescription* GetMetaClassDescription() override;
    void* GetObjectPointer() override { return this; }

    // The line stored under the id, or null (nothing is inserted).
    DlgLine* FindLine(int32_t id);
    // Every line removed; ids start again at 1.
    void Clear();

    Map<int, DlgLine> mLines;
};

constexpr const char* MetaTypeNameOf(MetaTypeTag<DlgLine>)
{
    return "DlgLine";
}
constexpr const char* MetaTypeNameOf(MetaTypeTag<DlgLineCollection>)
{
    return "DlgLineCollection";
}
template <>
MetaClassDescription* GetMetaClassDescription<DlgLine>();
template <>
MetaClassDescription* GetMetaClassDescription<DlgLineCollection>();
