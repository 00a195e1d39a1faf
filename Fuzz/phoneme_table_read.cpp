// libFuzzer target of phoneme tables ("ptable"): the input is read as a binary meta stream into a
// PhonemeTable (name, scaler, entries of animations or chores with their scalars); what reads must
// write and read back equal. Then every phoneme of the table is asked for its animation under a
// controller of its own, and a first-generation lip-sync entry is made of the table and plays a key
// of every phoneme to its end. The object cache holds one animation and one chore (whose agent is
// "default") that entries may name. With PHONEME_TABLE_FUZZ_SEEDS=<folder> set, tables written by
// the engine's writer go there first.

#include "FuzzSupport.h"
#include "animation/Animation.h"
#include "chore/Chore.h"
#include "chore/ChoreStartUp.h"
#include "language/LipSyncTableEntry.h"
#include "language/PhonemeTable.h"
#include "resources/HandleObjectInfoTable.h"

#include <cstdlib>

namespace
{
constexpr const char* kFuzzAnimationName = "fuzz_mouth.anm";
constexpr const char* kFuzzChoreName = "fuzz_mouth.chore";
constexpr const char* kFuzzTableName = "fuzz_mouth.ptable";

void CacheFuzzClips()
{
    auto* animation = new Animation();
    animation->mLength = 1.0f;
    HandleObjectInfoTable::Get()->CreateRecord(Symbol(kFuzzAnimationName), animation,
                                               GetMetaClassDescription<Animation>(), true);
    auto* chore = new Chore();
    chore->mName = kFuzzChoreName;
    chore->mLength = 1.0f;
    chore->AddAgent("default");
    HandleObjectInfoTable::Get()->CreateRecord(Symbol(kFuzzChoreName), chore, GetMetaClassDescription<Chore>(), true);
}

void WritePhonemeTableSeeds(const char* folder)
{
    int seed = 0;
    PhonemeTable empty;
    WriteSeedFile(folder, seed++, ".ptable", WriteFuzzObject(empty));
    PhonemeTable table;
    table.mName = kFuzzTableName;
    table.mContributionScaler = 0.75f;
    table.AddAnimation(Symbol("AA"), Handle<Animation>::HandleFromName(Symbol(kFuzzAnimationName)));
    table.AddChore(Symbol("EE"), Handle<Chore>::HandleFromName(Symbol(kFuzzChoreName)));
    table.AddAnimation(Symbol("Neutral"), Handle<Animation>::HandleFromName(Symbol("missing.anm")));
    table.mAnimations[Symbol("O")].mTimeScalar = 2.0f;
    WriteSeedFile(folder, seed++, ".ptable", WriteFuzzObject(table));
}

void PlayEveryPhoneme(PhonemeTable& table)
{
    for (auto& [phoneme, entry] : table.mAnimations)
    {
        Ptr<PlaybackController> controller(PlaybackController::New());
        RequireFuzzSetUp(controller.Get() != nullptr, "a controller");
        table.GetPhonemeAnimation(phoneme, Ptr<Agent>(), controller);
        controller->Kill();
    }
    auto* copy = new PhonemeTable(table);
    HandleBase owned = HandleObjectInfoTable::Get()->CreateRecord(Symbol("played.ptable"), copy,
                                                                  GetMetaClassDescription<PhonemeTable>(), true);
    Handle<PhonemeTable> handle(owned.GetHandleObjectInfo());
    {
        std::unique_ptr<LipSync::TableEntry> lipSync = LipSync::TableEntry::Create(Ptr<Agent>(), handle, true);
        RequireFuzzSetUp(lipSync != nullptr, "an entry of a loaded table");
        for (auto& [phoneme, entry] : table.mAnimations)
        {
            PhonemeKey key;
            key.mPhoneme = phoneme;
            if (LipSync::KeyPlayback* record = lipSync->StartKey(key, Ptr<Agent>()))
                record->mFadeOutTime = entry.mTimeScalar;
        }
        for (int step = 0; step < 100 && lipSync->GetActiveKeyCount() > 0; ++step)
            lipSync->StepKeys(0.1f);
    }
    PlaybackController::FlushDeleted();
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartFuzzEngine(&StartUpToChore);
    CacheFuzzClips();
    if (const char* folder = std::getenv("PHONEME_TABLE_FUZZ_SEEDS"))
        WritePhonemeTableSeeds(folder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ReadWriteAndCompareFuzzObject<PhonemeTable>(data, size, [](PhonemeTable& table) { PlayEveryPhoneme(table); });
    return 0;
}
