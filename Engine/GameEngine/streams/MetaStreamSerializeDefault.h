#pragma once

// Default object serialisation: a described type without its own operation eMetaOpId_Serialize is
// saved and loaded member by member in declaration order, each member through its type's operation
// eMetaOpId_Serialize. Reading is version-tolerant: an object whose class layout changed since the
// data was written is read through the stored layout of that version (version files), by member
// name, converting members whose type changed and skipping members that no longer exist.

#include <cstdint>

#include "meta/MetaFwd.h"

// One entry of a class's serialise list; the list ends with an all-null entry.
struct MetaSerializeListEntry
{
    MetaOperation mpSerialize = nullptr;
    MetaOperation mpSerializeComplete = nullptr;
    MetaMemberDescription* mpMember = nullptr;
    // The member's eMetaOpId_SerializeComplete can only answer 1: the default over a type with no
    // serialised member (every intrinsic number), which is then not called at all.
    bool mbCompleteDoesNothing = false;
    // The read plan of the binary stream, worked out with the list. The member sits in a size block.
    bool mbBlocked = false;
    // The member's type reads through the intrinsic bool form.
    bool mbBool = false;
    // The member's type reads through an intrinsic number form of this many bytes (0: another form).
    uint8_t mNumberBytes = 0;
    // The member's type reads through the default over plain numbers only (GetPlainWireSize): its
    // wire size, read in one copy while every class of the stream has its current layout (0: no).
    uint32_t mPlainObjectBytes = 0;
    // The member's type reads through the default and has no serialised member (an empty base such
    // as EnumBase): while every class of the stream has its current layout, nothing is read for it
    // but its block.
    bool mbEmptyObject = false;
    // The member's type reads through the default as one unblocked number followed by a blocked
    // member with nothing to read (an enum wrapper): the number's bytes and where it is held in the
    // member (0: another form). Taken in one step under the same condition as plain objects.
    uint8_t mValueBeforeEmptyBytes = 0;
    uint32_t mValueBeforeEmptyOffset = 0;
    // Whether the member's eMetaOpId_SerializeComplete can only answer 1 (IsSerializeCompleteTrivial),
    // found on first use: 0 not yet known, 1 trivial, 2 not.
    mutable uint8_t mCompleteTrivial = 0;
    // On the first of two or more unblocked numbers that are stored back to back and held back to
    // back from this member's offset on: how many entries the run covers and its bytes (else 0).
    uint16_t mRunEntries = 0;
    uint32_t mRunBytes = 0;
};

// Operation eMetaOpId_Serialize default (user data: the MetaStream).
MetaOperationFn MetaOperation_SerializeDefault;
// Operation eMetaOpId_SerializeComplete default: forwards to every serialised member.
MetaOperationFn MetaOperation_SerializeCompleteDefault;

// The class's cached serialise list (built and published on first call), or null when the class has
// no serialised member. (The reflection layer's MetaClassDescription::BuildSerializeList.)
const MetaSerializeListEntry* BuildSerializeList(MetaClassDescription* pDescription);

// Operation eMetaOpId_Serialize of a type, or the serialise default when it registers none.
MetaOperation GetSerializeOperation(MetaClassDescription* pDescription);
MetaOperation GetSerializeCompleteOperation(MetaClassDescription* pDescription);

// True when operation eMetaOpId_SerializeComplete on an object of the type can only answer 1
// without doing anything: the type uses the default and so do all its serialised members,
// recursively. Containers skip their element walk then.
bool IsSerializeCompleteTrivial(MetaClassDescription* pDescription);

// Start-up: registers operation eMetaOpId_Serialize of the intrinsic types and of Symbol, operation
// eMetaOpId_SerializedVersionInfo's default users, and installs the eMetaOpId_Serialize and
// eMetaOpId_SerializeComplete defaults used by MetaSerializeObject. Re-running adds nothing.
void RegisterSerializeOperations();

// The wire size of one object of the type when it is a run of plain little-endian numbers that the
// binary stream stores byte for byte (its own operation is an intrinsic number form, or the default
// over such members without blocks covering the object exactly); 0 otherwise. Arrays use it to
// move whole element blocks at once.
uint32_t GetPlainWireSize(MetaClassDescription* pDescription);
// The fewest bytes one value of the type takes in the binary stream when stored in its current
// layout: the wire size of intrinsic numbers, 8 for a Symbol, 4 for a String's length, the plain
// wire size of a type stored byte for byte, and 1 for every other type (a safe floor that element
// counts have always been checked with).
uint32_t GetMinimumWireSize(MetaClassDescription* pDescription);
