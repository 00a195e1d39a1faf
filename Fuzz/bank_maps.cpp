// libFuzzer target of the bank maps: the first byte picks how the rest is read. 0: a bank map
// ("soundeventbankmap") whose banks are asked for globally and posted as the frame posts them, with
// every bank held by some location: no more loads are posted than the map names banks, and a name
// that carries the ".bank" extension is never given a second one. 1: a dialog bank's wave map
// ("bankwavemap") loaded for two owners, every wave looked up, then let go: the owners share one
// table and the map is empty afterwards. With BANK_MAPS_FUZZ_SEEDS=<folder> set, seeds of both are
// written there.

#include "FuzzSupport.h"
#include "sound/DialogWaveMap.h"
#include "sound/MessageQueue.h"
#include "sound/SoundBankMaps.h"
#include "sound/SoundContainers.h"
#include "sound/SoundEventBankMap.h"
#include "sound/SoundStartUp.h"

#include <cstring>

namespace
{
Symbol FuzzBankLocation(Symbol)
{
    return Symbol("<fuzz banks>");
}

bool BankMapsFuzzEndsWithBank(const String& text)
{
    const size_t length = std::strlen(text.c_str());
    if (length < 5)
        return false;
    String tail(text.c_str() + length - 5);
    return Symbol(tail) == Symbol(".bank");
}

void FuzzBankMap(SoundEventBankMap& map)
{
    EventBankSets loaded;
    EventBankSets toLoad;
    EventBankSets toUnload;
    const Symbol global(kGloballyLoadedBanksOwner);
    std::set<Symbol> named;
    CollectBankMapBanks(map, loaded[global], toLoad[global], named);

    size_t names = 0;
    for (const auto& [group, entries] : map.mBankMap)
    {
        names += static_cast<size_t>(entries.GetSize());
        for (int32_t i = 0; i < entries.GetSize(); ++i)
        {
            String doubled(entries[i]);
            doubled.append(".bank");
            if (BankMapsFuzzEndsWithBank(entries[i]) && toLoad[global].count(Symbol(doubled)) != 0)
                std::abort();
        }
    }

    MessageQueue queue(1 << 20, false);
    if (PostEventBankChanges({loaded, toLoad, toUnload}, queue, nullptr, &FuzzBankLocation) ==
        EventBankPosting::eDeferred)
        std::abort();
    size_t posted = 0;
    const Symbol loadId("LoadEventBank");
    for (const MessageBuffer* sent : {queue.TakePublished(), queue.GetWriteBuffer()})
    {
        if (sent == nullptr)
            continue;
        Symbol id;
        const uint8_t* cursor = nullptr;
        while (sent->Next(id, cursor))
            posted += id == loadId ? 1 : 0;
    }
    if (posted > names || (!map.mbLoadAllBanksGlobally && posted != 0))
        std::abort();
}

void FuzzWaveMap(const SoundBankWaveMap& waveMap)
{
    DialogWaveMap map;
    const Symbol bank("lines.bank");
    map.AddBank(Symbol("Alice"), bank, waveMap);
    map.AddBank(Symbol("Bob"), bank, SoundBankWaveMap());
    if (map.GetTable(Symbol("Alice"), bank) != map.GetTable(Symbol("Bob"), bank))
        std::abort();
    for (const auto& [wave, entry] : waveMap.mWaveMap)
    {
        const SoundBankWaveMapEntry* found = map.FindWave(Symbol("Bob"), wave);
        if (found == nullptr || std::memcmp(&found->fLengthSeconds, &entry.fLengthSeconds, sizeof(float)) != 0)
            std::abort();
    }
    map.FindWave(Symbol(), MakeWaveKey(Symbol(), 1234));
    map.RemoveBank(Symbol("Alice"), bank);
    map.RemoveBank(Symbol("Bob"), bank);
    if (!map.IsEmpty())
        std::abort();
}

template <class T>
void WriteBankMapsSeed(const char* folder, int seed, uint8_t kind, T& object)
{
    std::vector<uint8_t> bytes = {kind};
    const std::vector<uint8_t> body = StreamBytes(WriteFuzzObject(object));
    bytes.insert(bytes.end(), body.begin(), body.end());
    WriteSeedBytes(folder, seed, ".bin", bytes);
}

void WriteBankMapsSeeds(const char* folder)
{
    SoundEventBankMap map;
    map.mbLoadAllBanksGlobally = true;
    for (const char* name : {"Music", "Master Bank", "Voices.bank", "Music"})
        *map.mBankMap[String("group")].AddDefault() = String(name);
    WriteBankMapsSeed(folder, 0, 0, map);
    map.mbLoadAllBanksGlobally = false;
    WriteBankMapsSeed(folder, 1, 0, map);
    SoundBankWaveMap waves;
    waves.mWaveMap[Symbol("1234.wav")] = SoundBankWaveMapEntry{2.5f, String("1234.wav")};
    waves.mWaveMap[Symbol("door.wav")] = SoundBankWaveMapEntry{0.5f, String("door.wav")};
    WriteBankMapsSeed(folder, 2, 1, waves);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartFuzzEngine(&StartUpToSound);
    if (const char* folder = std::getenv("BANK_MAPS_FUZZ_SEEDS"))
        WriteBankMapsSeeds(folder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const Ptr<DataStream> input = FuzzInputStream(data + 1, size - 1);
    if ((data[0] & 1) == 0)
    {
        SoundEventBankMap map;
        if (ReadFuzzObject(input, map))
            FuzzBankMap(map);
    }
    else
    {
        SoundBankWaveMap waves;
        if (ReadFuzzObject(input, waves))
            FuzzWaveMap(waves);
    }
    return 0;
}
