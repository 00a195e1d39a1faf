#pragma once

// The one bank format this stand-in reads: a text manifest of our own.
//
//   VHBANK 2                                   (or VHBANK 1: event and bus lines only)
//   event {8-4-4-4-12 hex GUID} <length in ms> <path>
//   oneshot | 3d | cue                         (the event above is one-shot, 3D, has a cue)
//   parameter <type> <minimum> <maximum> <default> <name>
//   property int|bool|float|string <name> <value>
//   plays wave <key> | plays programmer        (what the event above plays)
//   bus {GUID} <path>
//   wave <key> <byte count>                    (then that many bytes of an audio file and '\n')
//
// Lines end in '\n' (a '\r' before it is dropped); a path, a parameter's name and a property's value
// are the rest of the line and may hold blanks; a property's name and a wave's key may not. Events
// and snapshots are both event lines (their paths tell them apart: "event:/...", "snapshot:/...");
// buses are bus lines ("bus:/", "bus:/SFX"). Attribute lines belong to the last event line before
// them. A wave embeds an audio file under its key ("1234.wav"); its bytes are not counted as lines.
// Bytes that do not begin with the first line are a bank made by other tools, which loads empty. A
// manifest with a bad line is refused whole.

#include "fmod/FmodTypes.h"

#include <cstddef>
#include <string>
#include <vector>

namespace fmodstandin
{

struct BankManifestParameter
{
    std::string name;
    int32_t type = FMOD_STUDIO_PARAMETER_GAME_CONTROLLED;
    float minimum = 0.0f;
    float maximum = 0.0f;
    float defaultValue = 0.0f;
};

// In the order of the vendor's user property types.
enum class BankUserPropertyType : int32_t
{
    Integer = 0,
    Boolean = 1,
    Float = 2,
    String = 3,
};

struct BankManifestUserProperty
{
    std::string name;
    BankUserPropertyType type = BankUserPropertyType::Integer;
    int32_t intValue = 0; // integer, and boolean as 0 or 1
    float floatValue = 0.0f;
    std::string stringValue;
};

enum class BankEventPlays
{
    Nothing,
    Wave,       // the embedded wave `waveKey`
    Programmer, // a sound the game hands over through the programmer-sound callback
};

struct BankManifestEntry
{
    bool isBus = false;
    FMOD_GUID guid;
    int32_t lengthMs = 0;
    std::string path;
    // Events only, version 2.
    bool oneShot = false;
    bool is3D = false;
    bool hasCue = false;
    std::vector<BankManifestParameter> parameters = {};
    std::vector<BankManifestUserProperty> userProperties = {};
    BankEventPlays plays = BankEventPlays::Nothing;
    std::string waveKey = {};
};

struct BankManifestWave
{
    std::string key;
    std::string bytes;
};

struct BankManifest
{
    int32_t version = 1;
    std::vector<BankManifestEntry> entries;
    std::vector<BankManifestWave> waves;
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
// Writes version 2 when the manifest says so or holds anything version 1 cannot say.
std::string WriteBankManifest(const BankManifest& manifest);
// The embedded wave under the key, or null.
const BankManifestWave* FindBankManifestWave(const BankManifest& manifest, const std::string& key);

// "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}"; parsing accepts exactly that form.
std::string FormatGuid(const FMOD_GUID& guid);
bool ParseGuid(const std::string& text, FMOD_GUID& out);

} // namespace fmodstandin
