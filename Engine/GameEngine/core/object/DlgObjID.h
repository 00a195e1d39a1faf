#pragma once

// Id of a dialog object: one Symbol. A default-constructed id is the null id, the Symbol of
// "_*_**_TheEnd_**_*_"; deques and maps of ids use it for default elements.

#include "core/text/Symbol.h"

class DlgObjID
{
public:
    DlgObjID();
    explicit DlgObjID(const Symbol& id) : mID(id) {}

    // The process-wide null id (made on first use, so usable from static constructors).
    static const DlgObjID& GetNullID();

    bool IsNull() const { return mID == GetNullID().mID; }
    bool operator==(const DlgObjID& other) const { return mID == other.mID; }
    bool operator!=(const DlgObjID& other) const { return !(mID == other.mID); }
    bool operator<(const DlgObjID& other) const { return mID.mCrc64 < other.mID.mCrc64; }

    Symbol mID;
};

// Order of DlgObjID keys: the ids' 64-bit CRCs compared unsigned.
struct DlgObjIDLess
{
    bool operator()(const DlgObjID& a, const DlgObjID& b) const { return a.mID.mCrc64 < b.mID.mCrc64; }
};
