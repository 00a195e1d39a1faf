#include "meta/MetaTypeRegistration.h"

#include "core/Assert.h"
#include "meta/DescriptionStorage.h"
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
    // Tables whose rows have run since they were contributed (or since the descriptions were last
    // shut down): they are the first mRun, as tables are only ever appended.
    size_t mRun = 0;
};

StageTables gStages[kStages];
// The rows of one stage that a RegisterMetaTypes call runs, in run order.
const MetaRegistrationRow* gOrdered[kMaxRows];
bool gRegistrationBegun = false;

// Runs the rows of the tables contributed since the stage last ran, sorted by position; rows of an
// equal position keep their order of contribution. A row that ran already would describe nothing new
// (its descriptions are built, its operations registered), so running only the new tables runs the
// same steps in the same order as sorting and running every table again, which each layer's
// start-up would otherwise do for the whole set.
void RunStage(MetaRegistrationStage stage)
{
    StageTables& tables = gStages[static_cast<size_t>(stage)];
    const size_t contributed = tables.mCount;
    size_t count = 0;
    for (size_t t = tables.mRun; t < contributed; ++t)
    {
        const ContributedTable& table = tables.mTables[t];
        for (size_t r = 0; r < table.mCount && count < kMaxRows; ++r)
            gOrdered[count++] = &table.mpRows[r];
    }
    tables.mRun = contributed;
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
    PrepareDescriptionStorage();
    RegisterRuntimeNamedIntrinsics();
    RunStage(MetaRegistrationStage::OperationRegistrars);
    RunStage(MetaRegistrationStage::DescriptionGetters);
    RunStage(MetaRegistrationStage::GroupRegistrars);
}

void ForgetMetaRegistrationRows()
{
    for (StageTables& tables : gStages)
    {
        tables.mCount = 0;
        tables.mRun = 0;
    }
}

void RunMetaRegistrationRowsAgain()
{
    for (StageTables& tables : gStages)
        tables.mRun = 0;
}

bool HasMetaTypeRegistrationBegun()
{
    return __atomic_load_n(&gRegistrationBegun, __ATOMIC_RELAXED);
}
