#pragma once

// Pieces of the location tests: a concrete location that holds the names it is given (mapped
// nowhere until a test maps it), and files written into a temporary folder.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "address/ResourceAddress.h"
#include "address/ResourceConcreteLocation.h"
#include "containers/Map.h"
#include "containers/Set.h"
#include "core/text/String.h"
#include "core/text/Symbol.h"
#include "support/TestFolderLocation.h"

class HeldNamesLocation : public ResourceConcreteLocation
{
public:
    explicit HeldNamesLocation(const char* name, int32_t listIndex = 1)
        : ResourceConcreteLocation(Symbol(name), listIndex), mAddress(name, ResourceAddress::eScheme_File)
    {
    }
    ResourceAddress GetAddress() override { return mAddress; }
    bool HasResource(const Symbol& name) override { return mNames.count(name.GetCRC()) != 0; }
    bool GetResourceNames(ResourceNameSet& out, const String*) override
    {
        for (uint64_t crc : mNames)
            out.insert(Symbol(crc));
        return true;
    }
    HeldNamesLocation& Hold(const char* name)
    {
        mNames.insert(Symbol(name).GetCRC());
        return *this;
    }

    ResourceAddress mAddress;
    std::set<uint64_t> mNames;
};

inline void WriteTextFile(const std::filesystem::path& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
}

inline std::string ReadTextFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
