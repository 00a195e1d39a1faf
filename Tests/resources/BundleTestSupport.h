#pragma once
// The bundle tests' bench: a small "prop" resource type with a number and a text, a folder on disk
// mounted as a directory location in the root, and helpers that make, save and read bundles there.
#include "ObjCacheTestSupport.h"
#include "core/text/String.h"
#include "resources/HandleBase.h"
#include "resources/ResourceConcreteLocation_Directory.h"
#include "resources/bundle/ResourceBundle.h"
#include "support/TestFolderLocation.h"

#include <memory>
#include <string>

struct BundleProp
{
    int32_t mValue = 0;
    String mText;
};
constexpr const char* MetaTypeNameOf(MetaTypeTag<BundleProp>)
{
    return "BundleProp";
}
template <>
MetaClassDescription* GetMetaClassDescription<BundleProp>();

// A whole file as bytes ("" when it cannot be read).
std::string ReadFileBytes(const std::filesystem::path& path);

// Reads a bundle file into an unattached bundle (its data is then in memory); false when refused.
bool ReadBundleFile(const std::filesystem::path& path, ResourceBundle& bundle);

// Reads a bundle file on its own (no handle records): the value of the prop stored under the entry
// name, or -1 when the file is not a readable bundle or lacks a readable entry.
int32_t ReadPropValueFromBundleFile(const std::filesystem::path& path, const char* entryName);

// The handle record of an address text ("bundle:game.bundle!a.prop") and type.
HandleBase HandleAt(const char* address, MetaClassDescription* pType);

class BundleTest : public ObjCacheTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    static MetaClassDescription* PropType() { return GetMetaClassDescription<BundleProp>(); }
    static MetaClassDescription* BundleType() { return GetMetaClassDescription<ResourceBundle>(); }

    // A new, empty bundle attached to a record for the file of that name in the test folder.
    HandleBase NewBundle(const char* fileName);
    // The record of a bundle file of the test folder (loaded on demand through GetObject).
    HandleBase BundleHandle(const char* fileName);
    static ResourceBundle* BundleOf(const HandleBase& handle);
    // A new prop entry of the bundle holding the value and text.
    static BundleProp* AddProp(ResourceBundle& bundle, const char* name, int32_t value, const char* text = "");
    // The stored bytes of an entry, through its stream ("" when it has none).
    static std::string EntryBytes(ResourceBundle& bundle, const char* name);
    std::filesystem::path PathOf(const char* fileName) const { return mFolder->mPath / fileName; }
    // Unloads every record whose object the cache may let go.
    void UnloadEverything();

    std::unique_ptr<TempFolder> mFolder;
    Ptr<ResourceConcreteLocation> mpLocation;
};
