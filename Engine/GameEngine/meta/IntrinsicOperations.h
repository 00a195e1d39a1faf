#pragma once

// The operations of the intrinsic types (text, state CRC, equivalence, conversion) and the
// registrars that attach them. Each registrar is run once by the start-up type registration, in
// the engine's registrar order; a second run adds nothing (the first registration of an id wins).

#include <cstdint>

class MetaClassDescription;
class MetaMemberDescription;
class String;

void RegisterToStringOperations(); // eMetaOpId_ToString: String, DebugString, bool, int8, float, double, uint8..uint64,
                                   // int16..int64
void RegisterFromStringOperations();  // eMetaOpId_FromString: String, DebugString, bool, int8..int64, uint8..uint64,
                                      // float, double
void RegisterStateCrcOperations();    // eMetaOpId_StateCrc: bool, int8, uint8, int16, uint16, int32, uint32, uint64,
                                      // float, double, String
void RegisterEquivalenceOperations(); // eMetaOpId_Equivalence: bool, int8, uint8, int16, uint16, int32, uint32, float,
                                      // double, String
void RegisterConvertFromOperations(); // eMetaOpId_ConvertFrom: int8..int64, uint8..uint64, float, String

// The comma rule of the small value types: `count` numbers read from one text. Each number is read
// from the start of the working text; the working text then moves past the first comma (it stays
// when there is none, and becomes empty when the comma ends it).
void ReadCommaSeparatedFloats(const String& text, float* pValues, int count);
