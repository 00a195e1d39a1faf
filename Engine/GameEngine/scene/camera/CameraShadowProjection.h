#pragma once

// The light and shadow projection helpers of the render layer (render/LightProjection.h) over a
// scene camera: shadow texture matrices from its view and projection, and a camera placed as a
// face of a tetrahedral point-light shadow.

#include <cstdint>

#include "core/math/Matrix4.h"
#include "core/math/Vector3.h"

class Camera;

// MakeShadowTextureMatrix over the camera's view x projection, with a border of `border` texels
// inside a tile of `atlasSize`; the plain form has no border.
void SetupShadowProjectionEx(Matrix4& out, Camera& camera, float depthBias, float atlasSize, float border);
void SetupShadowProjection(Matrix4& out, Camera& camera, float depthBias);
// The same with a view built from the camera's world position and orientation rather than its
// stored view matrix.
void SetupShadowProjectionFromPose(Matrix4& out, Camera& camera, float depthBias);
// Sets the camera's clip distances, field of view, aspect and placement to those of face 0-3 at
// `position`.
void SetupTetraFaceCamera(Camera& camera, uint32_t face, const Vector3& position, float farClip, float nearClip);
