#pragma once

// The C++ types behind the intrinsic descriptions.
//
// The engine describes its integers twice: the named intrinsics ("int8" ... "uint64", "float",
// "double", "bool") and the run-time-named ones, spelled as the Windows compiler names the
// built-in types (char, unsigned char, short, unsigned short, int, unsigned int, long,
// unsigned long, __int64, unsigned __int64). Stored layouts use Windows widths, so "long" and
// "unsigned long" are 32 bits here. On this platform several of those spellings are the same C++
// type as a named intrinsic, so each run-time-named integer that has no C++ type of its own gets a
// distinct 32-bit (or narrower) enum type below:
//
//   C++ type                 description          spelled in container names as
//   bool                     "bool"               bool
//   signed char (int8_t)     "int8"               signedchar
//   unsigned char (uint8_t)  "uint8"              unsignedchar
//   short (int16_t)          "int16"              short
//   unsigned short           "uint16"             unsignedshort
//   int (int32_t)            "int32"              int
//   unsigned int (uint32_t)  "uint32"             unsignedint
//   long (int64_t)           "int64"              __int64
//   unsigned long (uint64_t) "uint64"             unsigned__int64
//   float, double            "float", "double"    float, double
//   char                     char                 char
//   long long                __int64              __int64
//   unsigned long long       unsigned__int64      unsigned__int64
//   long32                   long                 long
//   ulong32                  unsignedlong         unsignedlong
//   MetaRuntimeInt::UChar    unsignedchar         unsignedchar
//   MetaRuntimeInt::Short    short                short
//   MetaRuntimeInt::UShort   unsignedshort        unsignedshort
//   MetaRuntimeInt::Int      int                  int
//   MetaRuntimeInt::UInt     unsignedint          unsignedint

#include <cstdint>

class MetaClassDescription;

// The Windows 32-bit "long" and "unsigned long" (e.g. the keys of Map<unsigned long,...>).
enum class long32 : int32_t
{
};
enum class ulong32 : uint32_t
{
};

// Tags for the run-time-named integers whose C++ type is already taken by a named intrinsic.
namespace MetaRuntimeInt
{
enum class UChar : unsigned char
{
};
enum class Short : short
{
};
enum class UShort : unsigned short
{
};
enum class Int : int
{
};
enum class UInt : unsigned int
{
};
} // namespace MetaRuntimeInt

// Builds the ten run-time-named integer descriptions (start-up, before other threads run).
void RegisterRuntimeNamedIntrinsics();
