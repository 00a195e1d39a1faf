#pragma once

// Material blend modes (a signed number; -1 "Default" to 14 "Multiply Inverse Alpha Test"): what
// each does to a render state block and which dynamic effect features its shaders need. Alpha
// testing reaches no device state; shaders do it through the ALPHA_TEST feature.

#include <cstdint>

struct QXRenderStateBlock;

// The dynamic features a blend mode asks for, as bits of the compact dynamic feature word.
inline constexpr uint32_t kBlendModeFeature_AlphaTest = 0x4000; // ALPHA_TEST, dynamic feature 14
inline constexpr uint32_t kBlendModeFeature_VarAlpha = 0x8000;  // VAR_ALPHA, dynamic feature 15

// The enumeration's text of a mode, or null for a number that is no mode.
const char* GetBlendModeName(int32_t blendMode);

// ORs the mode's dynamic features into `dynamicWord` (nothing for modes outside the table).
void SetBlendModePassFlags(int32_t blendMode, uint32_t& dynamicWord);

// The see-through counterpart of a mode: -1 and 0 give 1, 3 gives 2, 4 gives 10, 5 gives 8; every
// other mode is its own.
int32_t GetTranslucentBlendMode(int32_t blendMode);
