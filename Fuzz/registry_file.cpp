// libFuzzer target of the registry file (the registry replacement's text file): every input is
// read; what reads must write, read back without a refused line, and write the same text again, and
// every value read must be found by its key and name. With REGISTRY_FILE_FUZZ_SEEDS=<folder> set,
// seeds are first written there by the registry's own writer: escapes of every kind, keys and names
// that need sanitising, empty names, values at the size limit, and many keys.

#include "FuzzSupport.h"
#include "os/RegistryFile.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
void WriteRegistrySeed(const char* folder, int seed, const os::RegistryFile& registry)
{
    const std::string text = registry.Serialize();
    WriteSeedBytes(folder, seed, ".txt", std::vector<uint8_t>(text.begin(), text.end()));
}

void WriteSeeds(const char* folder)
{
    int seed = 0;
    os::RegistryFile registry;
    registry.Set("Software\\Varnholt Games\\My Game", "SaveGameFolderName", "My Game");
    WriteRegistrySeed(folder, seed++, registry);
    registry.Set("Software\\Varnholt Games\\Other", "Path", "C:\\Games\\Other\\");
    registry.Set("Software\\Varnholt Games\\Other", "", "default");
    registry.Set("Software\\Varnholt Games\\Other", "Lines", std::string("a\nb\rc\td\x01\x7f", 10));
    registry.Set("A]\n[B", "x=y", "sanitised");
    registry.Set("Software/Varnholt Games//Slashes/", "[name", "#value;");
    WriteRegistrySeed(folder, seed++, registry);
    registry.Set("Big", "value", std::string(os::RegistryFile::kMaxValueBytes, '\\'));
    WriteRegistrySeed(folder, seed++, registry);
    os::RegistryFile many;
    for (int i = 0; i < 200; ++i)
        many.Set("Key " + std::to_string(i % 17), "Name " + std::to_string(i), std::to_string(i * 7919));
    WriteRegistrySeed(folder, seed++, many);
}

struct ReadValue
{
    std::string key;
    std::string name;
    std::string value;
};

// The key and value lines of a text the writer made, in order.
std::vector<ReadValue> ValuesOf(const std::string& text)
{
    std::vector<ReadValue> values;
    std::string key;
    size_t start = 0;
    while (start < text.size())
    {
        const size_t end = text.find('\n', start);
        if (end == std::string::npos)
            break; // the writer ends every line
        const std::string line = text.substr(start, end - start);
        start = end + 1;
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']')
            key = line.substr(1, line.size() - 2);
        else
        {
            const size_t equals = line.find('=');
            values.push_back({key, line.substr(0, equals), line.substr(equals + 1)});
        }
    }
    return values;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    if (const char* folder = std::getenv("REGISTRY_FILE_FUZZ_SEEDS"))
        WriteSeeds(folder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    os::RegistryFile registry;
    std::string problem;
    const size_t refused = registry.Parse(reinterpret_cast<const char*>(data), size, &problem);
    if (refused > 0 && problem.empty())
        std::abort();
    if (registry.Count() > os::RegistryFile::kMaxEntries)
        std::abort();

    const std::string written = registry.Serialize();
    os::RegistryFile again;
    if (again.Parse(written.data(), written.size()) != 0 || again.Count() != registry.Count() ||
        again.Serialize() != written)
        std::abort();

    // Every value written is found by its stored key and name; the text form is escaped, so compare
    // through a second write of the value found.
    for (const ReadValue& entry : ValuesOf(written))
    {
        std::string value;
        if (!again.Get(entry.key, entry.name, value))
            std::abort();
        os::RegistryFile single;
        if (!single.Set(entry.key, entry.name, value) ||
            single.Serialize() != "[" + entry.key + "]\n" + entry.name + "=" + entry.value + "\n")
            std::abort();
    }
    return 0;
}
