#pragma once

// A concrete location over a folder on disk, made for the tests: it opens and creates the files of
// the folder with the engine's file streams and counts what it was asked. When the root location
// exists it is mapped into it while it lives, above the locations made before it, so that lookups
// by bare name find its files.

#include <cstdint>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "address/ResourceAddress.h"
#include "address/ResourceConcreteLocation.h"
#include "address/ResourceRootLocation.h"
#include "core/text/String.h"
#include "core/text/Symbol.h"
#include "streams/DataStream.h"
#include "streams/DataStreamFile_Win.h"

class TestFolderLocation : public ResourceConcreteLocation
{
public:
    // Named after its folder unless given a name.
    explicit TestFolderLocation(const std::filesystem::path& folder, const char* name = nullptr)
        : ResourceConcreteLocation(Symbol(name != nullptr ? name : folder.string().c_str())), mFolder(folder),
          mAddress(String((folder.string() + "/").c_str()), ResourceAddress::eScheme_File)
    {
        if (Ptr<ResourceLogicalLocation> root = GetRootLocation())
            mbMapped = root->AddChild(Symbol("test folders"), ++sPriority, Ptr<ResourceLogicalLocation>(this));
    }
    ~TestFolderLocation() override
    {
        if (!mbMapped)
            return;
        if (Ptr<ResourceLogicalLocation> root = GetRootLocation())
            root->RemoveChild(Symbol("test folders"), Ptr<ResourceLogicalLocation>(this));
    }

    ResourceAddress GetAddress() override { return mAddress; }
    bool HasResource(const Symbol& name) override { return !PathOf(name).empty(); }
    // The path of the file, as a folder location names it.
    String GetFileName(const Symbol& name) override { return String(PathOf(name).string().c_str()); }

    Ptr<DataStream> Open(const Symbol& name, ResourceOpenMode mode, ResourceDisposition disposition) override
    {
        ++mOpens;
        const std::filesystem::path path = PathOf(name);
        if (path.empty())
            return nullptr;
        const uint32_t access = AccessBitsOf(mode);
        return OpenFileHandle(String(path.string().c_str()), access,
                              disposition == ResourceDisposition::CreateAlways ? DataStreamFile_Win::kCreateAlways
                                                                               : DataStreamFile_Win::kOpenExisting);
    }

    Ptr<DataStream> Create(const String& fileName, ResourceOpenMode) override
    {
        ++mCreates;
        if (mRefuseCreate)
            return nullptr;
        return OpenFileHandle(String((mFolder / fileName.c_str()).string().c_str()),
                              DataStreamFile_Win::kAccessRead | DataStreamFile_Win::kAccessWrite,
                              DataStreamFile_Win::kCreateAlways);
    }

    bool Delete(const Symbol& name) override
    {
        const std::filesystem::path path = PathOf(name);
        std::error_code error;
        return !path.empty() && std::filesystem::remove(path, error);
    }

    bool Rename(const Symbol& name, const String& newFileName) override
    {
        const std::filesystem::path path = PathOf(name);
        std::error_code error;
        if (path.empty())
            return false;
        std::filesystem::rename(path, mFolder / newFileName.c_str(), error);
        return !error;
    }

    // The file whose name has this Symbol (names compare without regard to case), or empty.
    std::filesystem::path PathOf(const Symbol& name) const
    {
        std::error_code error;
        for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(mFolder, error))
        {
            if (Symbol(entry.path().filename().string().c_str()) == name)
                return entry.path();
        }
        return {};
    }

    // The text address of a file of the folder.
    std::string FileAddress(const char* fileName) const { return (mFolder / fileName).string(); }

    std::filesystem::path mFolder;
    ResourceAddress mAddress;
    int mOpens = 0;
    int mCreates = 0;
    bool mRefuseCreate = false;
    bool mbMapped = false;
    static inline int32_t sPriority = 0;
};

// A fresh, empty folder under the system's temporary folder, removed with the holder.
struct TempFolder
{
    explicit TempFolder(const char* tag)
    {
        const std::string stamp = std::to_string(getpid()) + "_" + std::to_string(sSequence++);
        mPath = std::filesystem::temp_directory_path() / (std::string("engine_") + tag + "_" + stamp);
        std::filesystem::remove_all(mPath);
        std::filesystem::create_directories(mPath);
    }
    ~TempFolder()
    {
        std::error_code error;
        std::filesystem::remove_all(mPath, error);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    static inline int sSequence = 0;
    std::filesystem::path mPath;
};
