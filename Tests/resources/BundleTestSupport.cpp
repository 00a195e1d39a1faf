#include "BundleTestSupport.h"

#include "address/ResourceAddressString.h"
#include "meta/MetaDescriptionTables.h"
#include "meta/MetaOperations.h"
#include "resources/bundle/BundleFileWriter.h"
#include "resources/bundle/BundlePlatformHooks.h"
#include "resources/bundle/SaveBundleState.h"
#include "streams/DataStream.h"
#include "streams/MemoryStreams.h"
#include "streams/MetaStream.h"
#include "support/BundleEntryBytes.h"

#include <cstddef>
#include <fstream>
#include <iterator>

namespace
{
void DescribeBundleProp(MetaClassDescription* d)
{
    static MetaMemberDescription sMembers[2];
    BeginDescription<BundleProp>(d, "BundleProp");
    d->mpExt = "prop";
    AddMemberRows(d, sMembers,
                  {{"mValue", offsetof(BundleProp, mValue), &GetMetaClassDescription<int32_t>},
                   {"mText", offsetof(BundleProp, mText), &GetMetaClassDescription<String>}});
}
} // namespace

META_DESCRIPTION_GETTER(BundleProp, &DescribeBundleProp)

std::string ReadFileBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool ReadBundleFile(const std::filesystem::path& path, ResourceBundle& bundle)
{
    std::string bytes = ReadFileBytes(path);
    if (bytes.empty())
        return false;
    Ptr<DataStream> file = CreateBufferStream(
        ResourceAddress(Symbol("bundle under test"), ResourceAddress::eScheme_Memory), bytes.data(), bytes.size());
    MetaStream reader;
    if (!reader.Attach(file, eMetaStreamMode_Read, MetaStreamParams()))
        return false;
    const bool read =
        MetaSerializeObject(&reader, &bundle, GetMetaClassDescription<ResourceBundle>()) == eMetaOp_Succeed;
    reader.Close();
    return read;
}

int32_t ReadPropValueFromBundleFile(const std::filesystem::path& path, const char* entryName)
{
    ResourceBundle bundle;
    if (!ReadBundleFile(path, bundle))
        return -1;
    Ptr<DataStream> entry = bundle.OpenResourceStream(Symbol(entryName));
    if (!entry)
        return -1;
    BundleProp prop;
    MetaStream reader;
    if (!reader.Attach(entry, eMetaStreamMode_Read, MetaStreamParams()) ||
        MetaSerializeObject(&reader, &prop, GetMetaClassDescription<BundleProp>()) != eMetaOp_Succeed)
        return -1;
    return prop.mValue;
}

HandleBase HandleAt(const char* address, MetaClassDescription* pType)
{
    HandleBase handle;
    handle.SetObject(ResourceAddress(ResourceAddressString(String(address))), pType);
    return handle;
}

void BundleTest::SetUp()
{
    ObjCacheTest::SetUp();
    PropType();
    BundleType();
    SaveBundleState::Get().Reset();
    ResetBundlePlatformCounts();
    ResetBundleWriteFaults();
    mFolder = std::make_unique<TempFolder>("bundle");
    const std::string folder = mFolder->mPath.string() + "/";
    mpLocation = ResourceConcreteLocation_Directory::Create(Symbol(folder.c_str()), String(folder.c_str()), false);
    ASSERT_TRUE(mpLocation);
    ASSERT_TRUE(GetRootLocation()->AddChild(Symbol("bundle tests"), ++TestFolderLocation::sPriority,
                                            Ptr<ResourceLogicalLocation>(mpLocation.Get())));
}

void BundleTest::TearDown()
{
    SaveBundleState::Get().Reset();
    ResetBundleWriteFaults();
    GetRootLocation()->RemoveChild(Symbol("bundle tests"), Ptr<ResourceLogicalLocation>(mpLocation.Get()));
    mpLocation = nullptr;
    ObjCacheTest::TearDown();
    mFolder.reset();
}

HandleBase BundleTest::NewBundle(const char* fileName)
{
    auto* bundle = new ResourceBundle();
    bundle->mName = fileName;
    return Cache().AddObject(mpLocation->GetAddress().CreateChild(Symbol(fileName)), bundle, BundleType());
}

HandleBase BundleTest::BundleHandle(const char* fileName)
{
    return Cache().FindOrCreate(mpLocation->GetAddress().CreateChild(Symbol(fileName)), BundleType());
}

ResourceBundle* BundleTest::BundleOf(const HandleBase& handle)
{
    return static_cast<ResourceBundle*>(handle.GetObject());
}

BundleProp* BundleTest::AddProp(ResourceBundle& bundle, const char* name, int32_t value, const char* text)
{
    HandleBase handle = bundle.GetOrAddResource(String(name), PropType());
    auto* prop = static_cast<BundleProp*>(handle.GetObject());
    if (prop != nullptr)
    {
        prop->mValue = value;
        prop->mText = text;
    }
    return prop;
}

std::string BundleTest::EntryBytes(ResourceBundle& bundle, const char* name)
{
    return BundleEntryBytes(bundle, name);
}

void BundleTest::UnloadEverything()
{
    Cache().UnloadAll();
}
