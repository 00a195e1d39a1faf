#pragma once

// Set-up and helpers shared by the fuzz targets: start-up through the engine's start-up table, the
// services compressed data needs, a version-file folder, and seed writing.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "core/jobs/JobScheduler.h"
#include "core/text/String.h"
#include "meta/MetaClassDescription.h"
#include "streams/DataStream.h"
#include "streams/DataStreamContainerCache.h"
#include "streams/MemoryStreams.h"
#include "streams/MetaStream.h"
#include "streams/MetaVersionFiles.h"
#include "streams/SerializedVersionInfo.h"
#include "streams/StreamsStartUp.h"

// The fuzz input read as a program of bytes: past the end every byte reads as 0, so a target that
// interprets it as opcodes always ends.
struct FuzzProgram
{
    const uint8_t* data;
    size_t size;
    size_t at = 0;

    bool More() const { return at < size; }
    uint8_t Byte() { return at < size ? data[at++] : 0; }
    uint32_t Word()
    {
        uint32_t value = 0;
        for (int i = 0; i < 4; ++i)
            value = value << 8 | Byte();
        return value;
    }
};

// A set-up step that failed leaves nothing worth fuzzing: the target stops at once.
inline void RequireFuzzSetUp(bool done, const char* step)
{
    if (!done)
    {
        std::fprintf(stderr, "fuzz set-up failed: %s\n", step);
        std::abort();
    }
}

// Starts the engine up to a layer (StartUpToStreams, StartUpToResources, ...) from
// LLVMFuzzerInitialize, on the thread that then runs the inputs, and adds the worker services the
// start-up table leaves to the engine shell: a job scheduler of two groups (container windows are
// inflated by jobs; without it every compressed section reads as empty) and the cache of inflated
// container windows.
inline void StartFuzzEngine(bool (*startUpToLayer)())
{
    RequireFuzzSetUp(startUpToLayer(), "start-up table");
    RequireFuzzSetUp(JobScheduler::Create(2), "job scheduler");
    RequireFuzzSetUp(DataStreamContainerCache::Create(), "container cache");
}

// The engine up to the stream layer, with jobs and the container cache.
inline void StartMetaStreamFuzz()
{
    StartFuzzEngine(&StartUpToStreams);
}

// A fresh temporary folder registered as where version files are found and saved, removed when the
// process exits. Must run before the first input: a layout looked up and not found stays unfound.
inline void StartVersionFileFolder(const char* tag)
{
    static std::filesystem::path sFolder;
    sFolder = std::filesystem::temp_directory_path() /
              (std::string("engine_fuzz_vers_") + tag + "_" + std::to_string(::getpid()));
    std::error_code error;
    std::filesystem::remove_all(sFolder, error);
    RequireFuzzSetUp(std::filesystem::create_directories(sFolder, error), "version-file folder");
    ClearVersionFileFolders();
    AddVersionFileFolder(String(sFolder.c_str()));
    SetToolMetaFolder(String(sFolder.c_str()));
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(sFolder, ignored);
    });
}

// Saves the current layout of `layout` as the version file of an older layout of `current`: a
// stream whose class table lists current's type with that layout's CRC is read through the file.
// Answers the layout CRC the file is stored under.
inline uint32_t SaveOlderLayout(MetaClassDescription* layout, MetaClassDescription* current)
{
    SerializedVersionInfo older = *GetSerializedVersionInfo(layout);
    older.mTypeSymbolCrc = current->mHash;
    RequireFuzzSetUp(older.mVersionCrc != GetSerializedVersionInfo(current)->mVersionCrc, "distinct older layout");
    RequireFuzzSetUp(older.Save(), "version file");
    return older.mVersionCrc;
}

// Offset of a member of a described record that is not standard layout (it holds containers),
// measured on an object of the record.
template <class T>
int64_t OffsetIn(const T& probe, const void* member)
{
    return static_cast<int64_t>(static_cast<const char*>(member) - reinterpret_cast<const char*>(&probe));
}

// Every byte of a stream.
inline std::vector<uint8_t> StreamBytes(const Ptr<DataStream>& stream)
{
    std::vector<uint8_t> bytes(stream->GetSize());
    DataStreamOp op;
    op.mpBuffer = bytes.data();
    op.mSize = static_cast<uint32_t>(bytes.size());
    stream->Read(op);
    bytes.resize(op.mProcessed);
    return bytes;
}

// Writes the bytes to <folder>/seed<seed><extension>; a file that cannot be made is skipped.
inline void WriteSeedBytes(const char* folder, int seed, const char* extension, const std::vector<uint8_t>& bytes)
{
    const std::string path = std::string(folder) + "/seed" + std::to_string(seed) + extension;
    if (FILE* file = std::fopen(path.c_str(), "wb"))
    {
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
    }
}

// Writes every byte of `written` to <folder>/seed<seed><extension>.
inline void WriteSeedFile(const char* folder, int seed, const char* extension, const Ptr<DataStream>& written)
{
    WriteSeedBytes(folder, seed, extension, StreamBytes(written));
}

// One described object written as a complete meta stream in memory.
template <class T>
Ptr<DataStream> WriteFuzzObject(T& object)
{
    Ptr<DataStream> target =
        CreateMemoryStream(ResourceAddress(Symbol("fuzz.object"), ResourceAddress::eScheme_Memory), nullptr);
    MetaStream stream;
    stream.Attach(target, eMetaStreamMode_Write, MetaStreamParams());
    MetaSerializeObject(&stream, &object, GetMetaClassDescription<T>());
    stream.Close();
    return target;
}

// One described object read from a complete meta stream; true when it read whole.
template <class T>
bool ReadFuzzObject(const Ptr<DataStream>& source, T& object)
{
    MetaStream stream;
    if (!stream.Attach(source, eMetaStreamMode_Read, MetaStreamParams()))
        return false;
    return MetaSerializeObject(&stream, &object, GetMetaClassDescription<T>()) == eMetaOp_Succeed;
}

// A read stream over the fuzz input (not copied).
inline Ptr<DataStream> FuzzInputStream(const uint8_t* data, size_t size)
{
    return CreateBufferStream(ResourceAddress(Symbol("fuzz.input"), ResourceAddress::eScheme_Memory),
                              const_cast<uint8_t*>(data), size);
}

// Reads an object of T from the input; one that reads is handed to `use`, then written, read
// back and written again, and the two writings must be equal.
template <class T, class Use>
void ReadWriteAndCompareFuzzObject(const uint8_t* data, size_t size, Use&& use)
{
    T object;
    if (!ReadFuzzObject(FuzzInputStream(data, size), object))
        return;
    use(object);
    const Ptr<DataStream> first = WriteFuzzObject(object);
    T again;
    if (!ReadFuzzObject(first, again) || StreamBytes(WriteFuzzObject(again)) != StreamBytes(first))
        std::abort();
}
