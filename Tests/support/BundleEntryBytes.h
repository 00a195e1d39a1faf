#pragma once

// The bytes of a bundle's stored entry, read through the entry's stream: what the bundle and save
// tests compare across saves and copies.

#include <string>

#include "core/text/Symbol.h"
#include "resources/bundle/ResourceBundle.h"
#include "streams/DataStream.h"

// Empty when the entry has no stored bytes or they cannot be read.
inline std::string BundleEntryBytes(ResourceBundle& bundle, const char* name)
{
    Ptr<DataStream> stream = bundle.OpenResourceStream(Symbol(name));
    if (!stream)
        return {};
    std::string bytes(static_cast<size_t>(stream->GetSize()), '\0');
    DataStreamOp op;
    op.mpBuffer = bytes.data();
    op.mSize = static_cast<uint32_t>(bytes.size());
    if (!bytes.empty() && (!stream->Read(op) || op.mProcessed != bytes.size()))
        return {};
    return bytes;
}
