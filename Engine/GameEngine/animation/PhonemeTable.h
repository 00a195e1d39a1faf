#pragma once

// Stand-in for the phoneme table resource until lip sync is built: its described name and extension
// ("ptable"), so that handles and phoneme tracks can name tables. Its description has no members and
// no object functions, so no table is created or loaded yet.

#include "meta/MetaFwd.h"

class PhonemeTable
{
};

constexpr const char* MetaTypeNameOf(MetaTypeTag<PhonemeTable>)
{
    return "PhonemeTable";
}
template <>
MetaClassDescription* GetMetaClassDescription<PhonemeTable>();
