#pragma once

// The phoneme table by name: what handles and animated values of tables need without the table's
// entries (see language/PhonemeTable.h).

#include "meta/MetaFwd.h"

class PhonemeTable;

constexpr const char* MetaTypeNameOf(MetaTypeTag<PhonemeTable>)
{
    return "PhonemeTable";
}
template <>
MetaClassDescription* GetMetaClassDescription<PhonemeTable>();
