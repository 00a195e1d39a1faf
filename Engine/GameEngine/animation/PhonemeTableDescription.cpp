// The phoneme table stand-in's description: name and extension only.

#include "animation/PhonemeTable.h"
#include "meta/MetaDescriptionTables.h"

namespace
{

void DescribePhonemeTableStandIn(MetaClassDescription* d)
{
    BeginDescription(d, "PhonemeTable", 0, static_cast<int32_t>(sizeof(PhonemeTable)), nullptr);
    d->mpExt = "ptable";
}

} // namespace

META_DESCRIPTION_GETTER(PhonemeTable, &DescribePhonemeTableStandIn)
