#pragma once

// The camera and object uniform blocks of a draw. "BufferCamera" holds a camera view's matrices
// (row-major, points as row vectors: V x P maps view, then projection), their inverses, the depth
// and screen-size constants and the clip planes; a frame fills one per camera view. "BufferObject"
// holds what one draw's object adds: its world matrix and the previous one (columns 0-2 stored as
// rows), alpha, brush, shadow, reflection and stencil values.

#include <cstdint>

#include "render/RenderDefaultRecords.h"

inline constexpr uint32_t kBufferCameraFloats = 164;
inline constexpr uint32_t kBufferObjectFloats = 48;

// Two renderer-wide scales of the camera block: the camera filter size divides by the first, the
// sharp detail filter multiplies by the second.
inline constexpr float kDefaultCameraFilterScale = 800.0f;
inline constexpr float kDefaultSharpDetailScale = 200.0f;
float GetCameraFilterScale();
void SetCameraFilterScale(float scale);
float GetSharpDetailScale();
void SetSharpDetailScale(float scale);

// Writes every member of the camera block from the view's values, the render view size and the
// reversed-depth switch (the last word, padding, is left alone). Reciprocals of a size of 0, of a
// zero depth range or of an exposure that underflows to 0 are written as 0.
void FillBufferCamera(float block[kBufferCameraFloats], const CameraViewValues& values);
// The block a draw reads when no camera filled it: identity matrices, zero elsewhere.
void InitBufferCameraDefaults(float block[kBufferCameraFloats]);
// Writes the object block from the world matrix and the object's values; words 41-43 and 46-47 are
// not written.
void FillBufferObject(float block[kBufferObjectFloats], const Matrix4& world, const ObjectRenderValues& values);

// The reflection mip count: 1 for sizes up to 2, else the least n with 2^n >= size, at most 30.
int32_t GetReflectionMipCount(int32_t textureSize);
