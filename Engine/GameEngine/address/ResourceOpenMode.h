#pragma once

#include <cstdint>

// What a stream opened on a resource may do: the access bits asked for (read 1, write 2). A request
// for no access opens nothing.
enum class ResourceOpenMode : int32_t
{
    None = 0,
    Read = 1,
    Write = 2,
    ReadWrite = 3,
};

// What opening does about the resource's existence.
enum class ResourceDisposition : int32_t
{
    OpenExisting = 0, // the resource must exist
    CreateAlways = 1, // the resource is made anew; an existing file is replaced whole once written
};

// True when the mode asks to write.
constexpr bool WantsWrite(ResourceOpenMode mode)
{
    return (static_cast<int32_t>(mode) & static_cast<int32_t>(ResourceOpenMode::Write)) != 0;
}

// The access bits of the mode, as a file open takes them (read 1, write 2).
constexpr uint32_t AccessBitsOf(ResourceOpenMode mode)
{
    return static_cast<uint32_t>(mode) & 3u;
}
