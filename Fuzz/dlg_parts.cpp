// libFuzzer target of the parts of dialog files read alone: the first byte picks a child set of
// each kind, a condition set, a line collection, an exchange node (its collections follow its
// members) or a map of group definitions; the rest is read as a meta stream holding one such object. An object that
// reads is written, read back and written again: the two writings must be equal; a condition set that reads is also
// instanced and evaluated. With DLG_PARTS_FUZZ_SEEDS=<folder> set, seeds are first written there by the engine's
// writers (the parts of a dialog holding every kind).

#include "FuzzSupport.h"
#include "dlg/DlgConditionInstance.h"
#include "dlg/DlgObjectPropsMap.h"
#include "dlg/DlgStartUp.h"
#include "streams/MemoryStreams.h"
#include "streams/MetaStream.h"
#include "support/DlgAllKinds.h"

#include <cstdint>
#include <cstdlib>

namespace
{
void UseDlgPart(DlgConditionSet& set)
{
    DlgConditionSetInstance instance(&set);
    instance.EvaluateAll(nullptr);
    int32_t id = 0;
    float remaining = 0.0f, total = 0.0f;
    instance.FindInputCondition(id);
    instance.GetTimeCondition(id, remaining, total);
}

template <class T>
void UseDlgPart(T&)
{
}

template <class T>
void ReadWriteAndCompareDlgPart(const uint8_t* data, size_t size)
{
    ReadWriteAndCompareFuzzObject<T>(data, size, [](T& object) { UseDlgPart(object); });
}

template <class T>
void WriteDlgPartSeed(const char* folder, int seed, uint8_t kind, T& object)
{
    std::vector<uint8_t> bytes = StreamBytes(WriteFuzzObject(object));
    bytes.insert(bytes.begin(), kind);
    WriteSeedBytes(folder, seed, ".bin", bytes);
}

void WriteSeeds(const char* folder)
{
    Dlg all;
    DlgTest::BuildAllKinds(all);
    auto* choices = static_cast<DlgNodeChoices*>(all.FindNodeByName(Symbol("choices")));
    WriteDlgPartSeed(folder, 0, 0, choices->mChoices);
    WriteDlgPartSeed(folder, 1, 1, choices->mPreChoice);
    WriteDlgPartSeed(folder, 2, 2, choices->mPostChoice);
    WriteDlgPartSeed(folder, 3, 3, static_cast<DlgNodeConditional*>(all.FindNodeByName(Symbol("conditional")))->mCases);
    WriteDlgPartSeed(folder, 4, 4, static_cast<DlgNodeSequence*>(all.FindNodeByName(Symbol("sequence")))->mElements);
    WriteDlgPartSeed(folder, 5, 5, static_cast<DlgNodeParallel*>(all.FindNodeByName(Symbol("parallel")))->mPElements);
    WriteDlgPartSeed(folder, 6, 6, static_cast<DlgNodeStats*>(all.FindNodeByName(Symbol("stats")))->mCohorts);
    DlgConditionSet& conditions = *static_cast<DlgChoice*>(choices->mChoices.GetChild(0));
    WriteDlgPartSeed(folder, 7, 7, conditions);
    auto* exchange = static_cast<DlgNodeExchange*>(all.FindNodeByName(Symbol("exchange")));
    WriteDlgPartSeed(folder, 8, 8, *exchange->mpLines);
    WriteDlgPartSeed(folder, 9, 9, *exchange);
    DlgObjectPropsMap groups;
    groups.AddGroupDefinition()->mhProps = Handle<PropertySet>::HandleFromName(Symbol("module_dlgProps_all.prop"));
    groups.AddGroupDefinition()->mGroupCat = eDlgNode_Exchange;
    WriteDlgPartSeed(folder, 10, 10, groups);
}

constexpr int kDlgPartKinds = 11;
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartFuzzEngine(&StartUpToDlg);
    if (const char* folder = std::getenv("DLG_PARTS_FUZZ_SEEDS"))
        WriteSeeds(folder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const uint8_t* rest = data + 1;
    const size_t left = size - 1;
    switch (data[0] % kDlgPartKinds)
    {
    case 0: ReadWriteAndCompareDlgPart<DlgChildSetChoice>(rest, left); break;
    case 1: ReadWriteAndCompareDlgPart<DlgChildSetChoicesChildPre>(rest, left); break;
    case 2: ReadWriteAndCompareDlgPart<DlgChildSetChoicesChildPost>(rest, left); break;
    case 3: ReadWriteAndCompareDlgPart<DlgChildSetConditionalCase>(rest, left); break;
    case 4: ReadWriteAndCompareDlgPart<DlgNodeSequence::DlgChildSetElement>(rest, left); break;
    case 5: ReadWriteAndCompareDlgPart<DlgNodeParallel::DlgChildSetElement>(rest, left); break;
    case 6: ReadWriteAndCompareDlgPart<DlgNodeStats::DlgChildSetCohort>(rest, left); break;
    case 7: ReadWriteAndCompareDlgPart<DlgConditionSet>(rest, left); break;
    case 8: ReadWriteAndCompareDlgPart<DlgLineCollection>(rest, left); break;
    case 9: ReadWriteAndCompareDlgPart<DlgNodeExchange>(rest, left); break;
    default: ReadWriteAndCompareDlgPart<DlgObjectPropsMap>(rest, left); break;
    }
    return 0;
}
