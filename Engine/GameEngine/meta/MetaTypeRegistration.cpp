#include "meta/MetaTypeRegistration.h"

#include "core/Assert.h"
#include "meta/IntrinsicTypes.h"

#include <algorithm>

namespace
{
// Fixed storage: contributions are a few tables per subsystem, their rows a few hundred per stage.
constexpr size_t kMaxTables = 64;
constexpr size_t kMaxRows = 1024;
constexpr size_t kStages = 3;

struct ContributedTable
{
    const MetaRegistrationRow* mpRows;
    size_t mCount;
};

struct StageTables
{
    ContributedTable mTables[kMaxTables];
    size_t mCount = 0;
};

StageTables gStages[kStages];
// The rows of one stage in run order (rebuilt by each RegisterMetaTypes).
const MetaRegistrationRow* gOrdered[kMaxRows];
bool gRegistrationBegun = false;

void RunStage(MetaRegistrationStage stage)
{
    const StageTables& tables = gStages[static_cast<size_t>(stage)];
    size_t count = 0;
    for (size_t t = 0; t < tables.mCount; ++t)
    {
        const ContributedTable& table = tables.mTables[t];
        for (size_t r = 0; r < table.mCount && count < kMaxRows; ++r)
            gOrdered[count++] = &table.mpRows[r];
    }
    // By position; rows of an equal position keep their order of contribution. Every layer's
    // start-up sorts the whole set again, so the sort must not grow with its square.
    std::stable_sort(gOrdered, gOrdered + count, [](const MetaRegistrationRow* a, const MetaRegistrationRow* b) {
        return a->mPosition < b->mPosition;
    });
    for (size_t i = 0; i < count; ++i)
        gOrdered[i]->mpRegister();
}
} // namespace

bool ContributeMetaRegistrationRows(MetaRegistrationStage stage, const MetaRegistrationRow* pRows, size_t count)
{
    StageTables& tables = gStages[static_cast<size_t>(stage)];
    for (size_t t = 0; t < tables.mCount; ++t)
    {
        if (tables.mTables[t].mpRows == pRows)
            return true;
    }
    size_t rows = count;
    for (size_t t = 0; t < tables.mCount; ++t)
        rows += tables.mTables[t].mCount;
    ENGINE_ASSERT(tables.mCount < kMaxTables && rows <= kMaxRows);
    if (tables.mCount == kMaxTables || rows > kMaxRows)
        return false;
    tables.mTables[tables.mCount++] = {pRows, count};
    return true;
}

void RegisterMetaTypes()
{
    __atomic_store_n(&gRegistrationBegun, true, __ATOMIC_RELAXED);
    RegisterRuntimeNamedIntrinsics();
    RunStage(MetaRegistrationStage::OperationRegistrars);
    RunStage(MetaRegistrationStage::DescriptionGetters);
    RunStage(MetaRegistrationStage::GroupRegistrars);
}

void ForgetMetaRegistrationRows()
{
    for (StageTables& tables : gStages)
        tables.mCount = 0;
}

bool HasMetaTypeRegistrationBegun()
{
    return __atomic_load_n(&gRegistrationBegun, __ATOMIC_RELAXED);
}
