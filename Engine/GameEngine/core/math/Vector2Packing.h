#pragma once

#include "core/math/Vector2.h"

#include <cstdint>

// A Vector2 as one 32-bit word relative to a range [min, max]: x in bits 0-15 and y in bits 16-31,
// each the component's position in its range in steps of 1/65535 (truncated). A component whose
// range is empty (max not above min) packs as 0; values outside the range (and NaN) are clamped
// into it first, so a field never spills into the other.
uint32_t PackInRange(const Vector2& value, const Vector2& min, const Vector2& max);
// The value of a packed word: min + (max - min) x field / 65535, per component.
Vector2 UnpackFromRange(uint32_t packed, const Vector2& min, const Vector2& max);
