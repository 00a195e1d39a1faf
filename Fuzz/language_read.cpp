// libFuzzer target of the localisation's stored forms: the first byte picks the type ("langdb",
// "landb", "lanreg", "locreg", "llm", "aam", notes or the map of declared languages), the rest is read as
// a meta stream holding one object of it; an object that reads is written, read back and written
// again: the two writings must be equal. With LANGUAGE_READ_FUZZ_SEEDS=<folder> set, seeds are
// first written there by the engine's writers.

#include "FuzzSupport.h"
#include "chore/ChoreStartUp.h"
#include "language/ActorAgentMapper.h"
#include "language/LanguageContainers.h"
#include "language/LanguageDB.h"
#include "language/LanguageDatabase.h"
#include "language/LanguageLookupMap.h"
#include "language/LanguageRegister.h"
#include "language/Note.h"
#include "streams/MemoryStreams.h"
#include "streams/MetaStream.h"

#include <cstdint>
#include <cstdlib>

namespace
{
template <class T>
void ReadWriteAndCompare(const uint8_t* data, size_t size)
{
    ReadWriteAndCompareFuzzObject<T>(data, size, [](T&) {});
}

using LanguageTable = Map<Symbol, Localization::Language>;

void WriteLanguageSeed(const char* folder, int seed, uint8_t kind, const Ptr<DataStream>& written)
{
    std::vector<uint8_t> bytes = StreamBytes(written);
    bytes.insert(bytes.begin(), kind);
    WriteSeedBytes(folder, seed, ".bin", bytes);
}

void WriteSeeds(const char* folder)
{
    LanguageDatabase older;
    older.mName = "english.langdb";
    older.mLanguageResources[3].SetID(3);
    older.mLanguageResources[3].SetText(String("Hello [waves]."));
    WriteLanguageSeed(folder, 0, 0, WriteFuzzObject(older));

    LanguageDB newer;
    newer.miUniqueID = 2;
    newer.mProjectID = 1;
    LanguageRes& line = newer.mLanguageResources[static_cast<ulong32>(MakeLanguageResID(1, 2, 1))];
    line.mID = MakeLanguageResID(1, 2, 1);
    line.mIDAlias = MakeLanguageResID(1, 2, 2);
    line.mLocalData.AddDefault()->mText = "{silent 2.5}";
    newer.mExpandedIDRanges.Push(ProjectDatabaseIDPair{1, 3});
    newer.mRegistry.mFlagIndexMap[Symbol("censored")] = 1;
    WriteLanguageSeed(folder, 1, 1, WriteFuzzObject(newer));

    LanguageRegister languageRegister;
    languageRegister.GetNextUniqueID(true);
    WriteLanguageSeed(folder, 2, 2, WriteFuzzObject(languageRegister));

    LocalizationRegistry registry;
    registry.mFlagIndexMap[Symbol("censored")] = 0;
    registry.mFlagIndexMapReverse[0] = Symbol("censored");
    WriteLanguageSeed(folder, 3, 3, WriteFuzzObject(registry));

    LanguageLookupMap lookup;
    LanguageLookupMap::FindOrAddDlgIDSet(lookup.mIDSets, Handle<Dlg>::HandleFromName(Symbol("a.dlog")), true)
        ->mAdditionalIDs.insert(5u);
    WriteLanguageSeed(folder, 4, 4, WriteFuzzObject(lookup));

    ActorAgentMapper mapper;
    SetPropertyString(mapper.mActorAgentMap, String("Ana"), String("Anabel"));
    mapper.mActionActors.insert(String("Crowd"));
    WriteLanguageSeed(folder, 5, 5, WriteFuzzObject(mapper));

    LanguageTable languages;
    languages[Symbol("english")].mName = "english";
    languages[Symbol("english")].mIndex = 1;
    WriteLanguageSeed(folder, 6, 7, WriteFuzzObject(languages));

    NoteCollection notes;
    Note* note = nullptr;
    notes.AddNote(&note);
    note->mName = "todo";
    note->AddEntry()->mText = "Check the line.";
    WriteLanguageSeed(folder, 7, 6, WriteFuzzObject(notes));
}

constexpr int kLanguageReadKinds = 8;
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartFuzzEngine(&StartUpToChore);
    if (const char* folder = std::getenv("LANGUAGE_READ_FUZZ_SEEDS"))
        WriteSeeds(folder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    switch (data[0] % kLanguageReadKinds)
    {
    case 0: ReadWriteAndCompare<LanguageDatabase>(data + 1, size - 1); break;
    case 1: ReadWriteAndCompare<LanguageDB>(data + 1, size - 1); break;
    case 2: ReadWriteAndCompare<LanguageRegister>(data + 1, size - 1); break;
    case 3: ReadWriteAndCompare<LocalizationRegistry>(data + 1, size - 1); break;
    case 4: ReadWriteAndCompare<LanguageLookupMap>(data + 1, size - 1); break;
    case 5: ReadWriteAndCompare<ActorAgentMapper>(data + 1, size - 1); break;
    case 6: ReadWriteAndCompare<NoteCollection>(data + 1, size - 1); break;
    default: ReadWriteAndCompare<LanguageTable>(data + 1, size - 1); break;
    }
    return 0;
}
