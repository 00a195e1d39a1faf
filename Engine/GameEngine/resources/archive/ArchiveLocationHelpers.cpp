#include "resources/archive/ArchiveLocationHelpers.h"

#include "address/ResourceConcreteLocation.h"
#include "containers/Set.h"
#include "resources/archive/ResourceLocation_VHArchive.h"
#include "resources/archive/VHArchive2.h"
#include "streams/DataStream.h"

#include <memory>

Ptr<ResourceConcreteLocation>& CreateConcreteArchiveLocation(Ptr<ResourceConcreteLocation>& out, Symbol name,
                                                             const Ptr<DataStream>& stream, int32_t cacheMode)
{
    out = ResourceLocationFind(name);
    if (out || !stream)
        return out;
    std::unique_ptr<VHArchive2> reader = VHArchive2::Create(stream);
    // A reader is always made; one whose table cannot be read is no archive.
    if (!reader || !reader->LoadArchiveTable(stream))
        return out;

    const ResourceAddress& fileAddress = stream->GetAddress();
    String archiveName;
    if (Ptr<ResourceConcreteLocation> holder =
            ResourceConcreteLocationFindByAddress(*fileAddress.GetConcreteLocation()))
        archiveName = holder->GetFileName(fileAddress.GetResourceName());

    ResourceLocation_VHArchive* location = new (std::nothrow) ResourceLocation_VHArchive(name, archiveName);
    if (location == nullptr)
        return out;
    location->SetArchive(std::move(reader));
    location->SetCacheMode(cacheMode);
    out = location;
    return out;
}

Ptr<ResourceLocation_VHArchive>& FindArchiveLocation(Ptr<ResourceLocation_VHArchive>& out, const String& archiveName)
{
    out = nullptr;
    ResourceLocation_VHArchive::ForEach([&](ResourceLocation_VHArchive& location) {
        if (location.GetArchiveName() != archiveName)
            return true;
        out = &location;
        return false;
    });
    return out;
}

Set<String, std::less<String>>& FindArchiveResource(Set<String, std::less<String>>& out, const String& pattern)
{
    ResourceLocation_VHArchive::ForEach([&](ResourceLocation_VHArchive& location) {
        if (String::MatchesWildcard(pattern.c_str(), location.GetArchiveName().c_str()))
            out.insert(location.GetArchiveName());
        return true;
    });
    return out;
}

VHArchive2* GetLocationArchive(ResourceConcreteLocation* location)
{
    auto* archive = dynamic_cast<ResourceLocation_VHArchive*>(location);
    return archive != nullptr ? archive->GetArchive() : nullptr;
}

VHArchive2* SetLocationArchiveStream(ResourceConcreteLocation* location, const Ptr<DataStream>& stream)
{
    auto* archive = dynamic_cast<ResourceLocation_VHArchive*>(location);
    if (archive == nullptr || !stream)
        return nullptr;
    std::unique_ptr<VHArchive2> reader = VHArchive2::Create(stream);
    if (!reader || !reader->LoadArchiveTable(stream))
        return nullptr;
    return archive->SetArchive(std::move(reader));
}

int32_t ArchiveCreationCacheMode(const String& modeWord)
{
    return Symbol(modeWord) == Symbol("mem") ? ResourceLocation_VHArchive::kCacheMemory
                                             : ResourceLocation_VHArchive::kCacheNone;
}
