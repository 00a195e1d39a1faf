// libFuzzer target of the resource address parser: every input is parsed under three default
// schemes and as text from data; the results are then used the ways the engine uses addresses.
// With RESOURCE_ADDRESS_FUZZ_SEEDS=<folder> set, seeds are first written there: address texts in
// every shape the parser knows, and the text forms the engine writes for them.

#include "FuzzSupport.h"
#include "address/ResourceAddress.h"
#include "address/ResourceAddressString.h"
#include "core/text/String.h"
#include "core/text/Symbol.h"
#include "resources/ResourcesStartUp.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace
{
void WriteSeed(const char* folder, int index, const String& text)
{
    char path[4096];
    std::snprintf(path, sizeof(path), "%s/seed%03d", folder, index);
    if (FILE* file = std::fopen(path, "wb"))
    {
        std::fwrite(text.c_str(), 1, text.length(), file);
        std::fclose(file);
    }
}

void WriteSeeds(const char* folder)
{
    const char* const paths[] = {
        "x.prop",
        "/a/b/c.prop",
        "/a//b/",
        "C:/a/c.prop",
        "//host/share:/a/c.prop",
        "<User>/saves/s.save",
        "a.vharch!m.prop",
        "outer.vharch!inner.vharch!m",
        "game.exe!m",
        "//host/p",
        "a\\b.prop",
        "foo!a:b",
    };
    int index = 0;
    // Nested container addresses: "vharch:" written many times in front of "a.vharch!m", up to and
    // past the depth the parser accepts, and the same nesting spelt with '!' separators.
    for (int levels : {2, 8, 31, 32, 33, 64, 200, 1000})
    {
        String nested;
        String chained("a.vharch");
        for (int i = 0; i < levels; ++i)
        {
            nested += "vharch:";
            chained += "!b.vharch";
        }
        nested += "a.vharch!m";
        WriteSeed(folder, index++, nested);
        WriteSeed(folder, index++, chained + "!m");
        const ResourceAddress address(nested, ResourceAddress::eScheme_Locator);
        if (!address.IsEmpty())
            WriteSeed(folder, index++, address.ToString());
    }
    for (const char* path : paths)
    {
        WriteSeed(folder, index++, String(path));
        for (int32_t scheme = 1; scheme < ResourceAddress::eScheme_Count; ++scheme)
        {
            // The engine builds scheme texts from its own table and writes addresses by ToString.
            const ResourceAddress address(String(path), scheme, false);
            WriteSeed(folder, index++, String(ResourceAddress::GetSchemeText(scheme)) + ":" + path);
            if (!address.IsEmpty())
                WriteSeed(folder, index++, address.ToString());
        }
    }
}

void CheckParents(const ResourceAddress& address)
{
    for (const ResourceAddress* parent = address.mpParent; parent != nullptr; parent = parent->mpParent)
        if (ResourceAddress::Intern(*parent) != parent)
            std::abort();
}

void Exercise(const ResourceAddress& address)
{
    CheckParents(address);
    (void)address.ToString();
    (void)address.GetResourceName();
    (void)address.IsLocationAddress();
    (void)address.IsFullyConcrete();
    (void)address.GetConcreteLocation();
    (void)address.CreateChild(Symbol("child"));
    (void)address.CreateContainerAddress(ResourceAddress::eScheme_VHArch);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartFuzzEngine(&StartUpToResources);
    if (const char* folder = std::getenv("RESOURCE_ADDRESS_FUZZ_SEEDS"))
        WriteSeeds(folder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const String text(reinterpret_cast<const char*>(data), size);
    const int32_t defaults[] = {ResourceAddress::eScheme_None, ResourceAddress::eScheme_Locator,
                                ResourceAddress::eScheme_File};
    for (int32_t scheme : defaults)
    {
        ResourceAddressString parsed;
        (void)parsed.Parse(text, scheme);
        (void)parsed.GetResourceName();
        Exercise(ResourceAddress(parsed));
    }
    const ResourceAddress fromData = ResourceAddress::FromDataText(text);
    if (!ResourceAddress::IsAllowedFromData(fromData))
        std::abort();
    Exercise(fromData);
    return 0;
}
