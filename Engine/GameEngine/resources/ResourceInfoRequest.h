#pragma once

// The argument of MetaOperation_GetResourceInfo (eMetaOpId_GetResourceInfo): what a record asks of
// its type when it looks for, tests or reads its data. Mode 0 finds the location only, 1 tests
// existence, 2 opens the data and reads a new object.

#include "address/ResourceConcreteLocation.h"
#include "core/object/Ptr.h"
#include "core/text/Symbol.h"
#include "streams/DataStream.h"

#include <cstdint>

struct ResourceInfoRequest
{
    enum : int32_t
    {
        eMode_FindLocation = 0,
        eMode_Exists = 1,
        eMode_Read = 2,
    };

    int32_t mMode = eMode_FindLocation;
    Symbol mName;
    Ptr<ResourceConcreteLocation> mpLocation; // filled in when null
    Ptr<DataStream> mpStream;
    const void* mpCipherContext = nullptr; // the stream cipher context of enciphered legacy data
    void* mpObject = nullptr;              // the object a read created
    uint64_t mSize = 0;                    // bytes that reading the object consumed
    bool mbResult = false;                 // mode 1: the location holds the name; mode 2: a stream was opened
};

class HandleObjectInfo;
class String;

// The argument of MetaOperation_Save (eMetaOpId_Save).
struct ResourceSaveRequest
{
    HandleObjectInfo* mpRecord = nullptr;
    Symbol mName;
    Ptr<ResourceConcreteLocation> mpLocation; // replaced by the location that finally holds the data
    uint8_t mStreamOptions[2] = {0, 0};
};

// The argument of MetaOperation_DeleteResource (eMetaOpId_DeleteResource): the record, its name and
// the location to delete the resource from.
struct ResourceDeleteRequest
{
    HandleObjectInfo* mpRecord = nullptr;
    Symbol mName;
    ResourceConcreteLocation* mpLocation = nullptr;
};

// The argument of MetaOperation_CopyResource (eMetaOpId_CopyResource): the source record, the new
// object the copy produced (out), the target's name and name text, and both locations.
struct ResourceCopyRequest
{
    HandleObjectInfo* mpRecord = nullptr;
    void* mpNewObject = nullptr;
    Symbol mTargetName;
    const String* mpTargetNameText = nullptr;
    ResourceConcreteLocation* mpSource = nullptr;
    ResourceConcreteLocation* mpTarget = nullptr;
};
