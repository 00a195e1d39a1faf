#include "meta/ContainerInstantiationTables.h"

#include "containers/DCArray.h"
#include "containers/Map.h"
#include "containers/SArray.h"
#include "containers/Set.h"
#include "containers/StringCompareCaseInsensitive.h"
#include "core/math/TRange.h"
#include "core/math/Transform.h"
#include "core/object/BitSetBase.h"
#include "core/text/String.h"
#include "core/text/Symbol.h"
#include "meta/ContainerInstantiations.h"
#include "meta/MetaClassDescription.h"

namespace
{
const ContainerInstantiationGetter kRows[] = {
    &GetMetaClassDescription<DCArray<unsigned short>>,
    &GetMetaClassDescription<DCArray<float>>,
    &GetMetaClassDescription<DCArray<Transform>>,
    &GetMetaClassDescription<Map<Symbol, bool, std::less<Symbol>>>,
    &GetMetaClassDescription<Set<unsigned int, std::less<unsigned int>>>,
    &GetMetaClassDescription<Set<String, StringCompareCaseInsensitive>>,
    &GetMetaClassDescription<SArray<unsigned int, 3>>,
    &GetMetaClassDescription<BitSetBase<3>>,
    &GetMetaClassDescription<BitSetBase<4>>,
    &GetMetaClassDescription<BitSetBase<5>>,
    &GetMetaClassDescription<BitSetBase<6>>,
    &GetMetaClassDescription<BitSetBase<7>>,
    &GetMetaClassDescription<BitSetBase<8>>,
    &GetMetaClassDescription<BitSetBase<9>>,
    &GetMetaClassDescription<TRange<unsigned int>>,
};

// One per layer above this one that contributes operations; start-up runs on the main thread.
constexpr size_t kMaxContributions = 4;
ContainerInstantiationOperations gContributions[kMaxContributions];
size_t gContributionCount = 0;
} // namespace

const ContainerInstantiationGetter* GetContainerInstantiationTable(size_t& count)
{
    count = sizeof(kRows) / sizeof(kRows[0]);
    return kRows;
}

bool AddContainerInstantiationOperations(ContainerInstantiationOperations contribution)
{
    if (!contribution)
        return false;
    for (size_t i = 0; i < gContributionCount; ++i)
    {
        if (gContributions[i] == contribution)
            return true;
    }
    if (gContributionCount == kMaxContributions)
        return false;
    gContributions[gContributionCount++] = contribution;
    return true;
}

void RegisterContainerInstantiationTables()
{
    // The start-up container list first (the types every layer's stored data uses), then the rows
    // of this table, then the operations handed down by higher layers.
    RegisterContainerTypes();
    for (ContainerInstantiationGetter getter : kRows)
        getter();
    for (size_t i = 0; i < gContributionCount; ++i)
        gContributions[i]();
}
