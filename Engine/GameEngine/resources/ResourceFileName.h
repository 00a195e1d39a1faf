#pragma once

// A resource file name typed by the resource it names: the name Symbol, and the description of the
// type the name is for. Names compare by their Symbol alone, so they sort and look up like it.

#include "core/text/Symbol.h"
#include "meta/MetaFwd.h"

class FileNameBase
{
public:
    FileNameBase() = default;
    explicit FileNameBase(const Symbol& name) : mFileName(name) {}

    bool operator==(const FileNameBase& other) const { return mFileName == other.mFileName; }
    bool operator<(const FileNameBase& other) const { return mFileName < other.mFileName; }

    Symbol mFileName;
    // The resource type the name is for (not described, never stored).
    MetaClassDescription* mpResourceType = nullptr;
};

template <class T>
class FileName : public FileNameBase
{
public:
    FileName() { mpResourceType = GetMetaClassDescription<T>(); }
    explicit FileName(const Symbol& name) : FileName() { mFileName = name; }
};

constexpr const char* MetaTypeNameOf(MetaTypeTag<FileNameBase>)
{
    return "FileNameBase";
}
// One member, mFileName (a Symbol).
template <>
MetaClassDescription* GetMetaClassDescription<FileNameBase>();
