#pragma once

// The one bank format this stand-in reads: a text manifest of our own.
//
//   VHBANK 1
//   event {8-4-4-4-12 hex GUID} <length in ms> <path>
//   bus {GUID} <path>
//
// Lines end in '\n' (a '\r' before it is dropped); the path is the rest of the line and may hold
// blanks. Events and snapshots are both event lines (their paths tell them apart: "event:/...",
// "snapshot:/..."); buses are bus lines ("bus:/", "bus:/SFX"). Bytes that do not begin with the
// first line are a bank made by other tools, which loads empty. A manifest with a bad line is
// refused whole.

#include "fmod/FmodTypes.h"

#include <cstddef>
#include <string>
#include <vector>

namespace fmodstandin
{

struct BankManifestEntry
{
    bool isBus = false;
    FMOD_GUID guid;
    int32_t lengthMs = 0;
    std::string path;
};

struct BankManifest
{
    std::vector<BankManifestEntry> entries;
};

enum class BankManifestRead
{
    Manifest, // entries read
    Opaque,   // not our format: an empty bank
    Refused,  // our format with a bad line
};

// A refused manifest gives, through `why` when it is not null, the bad line's number and what is
// wrong with it ("line 3: bad GUID").
BankManifestRead ReadBankManifest(const void* data, size_t size, BankManifest& out, std::string* why = nullptr);
std::string WriteBankManifest(const BankManifest& manifest);

// "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}"; parsing accepts exactly that form.
std::string FormatGuid(const FMOD_GUID& guid);
bool ParseGuid(const std::string& text, FMOD_GUID& out);

} // namespace fmodstandin
