#pragma once

// A texture's transform as the mesh render objects hold it: 13 floats in the order of the texture
// transform parameter table (render/materials/MaterialTables.h), and the 17-float record the
// render math builds the texture matrix from.

#include "core/text/Symbol.h"

#include <cstdint>

constexpr int32_t kTextureTransformRecordSize = 17;

// Copies the 13 parameters into the record's order (move, scale with its origin, shear with its
// origin, then rotation ahead of its origin, an extra offset of 0 and an extra scale of 1).
void MakeTextureTransformRecord(float record[kTextureTransformRecordSize], const float params[13]);

// The property key of one parameter: the base continued with " " and the parameter's display name
// (a base of "Tex" and parameter 0 give the Symbol of "Tex Move U"). The empty Symbol for a
// parameter outside 0-12. Reads the built parameter table.
Symbol MakeTextureTransformPropertyName(Symbol base, int32_t param);
