#pragma once

// What a camera view of a frame takes from its camera and scene before its uniform blocks are
// filled: the camera's transforms and projection values (the camera block's input), and the
// post-effect and brush values of the view with the depth-of-field terms derived from the camera's
// or the scene's depth of field (the "BufferPost" and "BufferBrush" blocks' input).
//
// Game thread only.

#include <cstdint>

#include "render/BrushParameters.h"
#include "render/RenderDefaultRecords.h"
#include "render/frame/PostEffectViewValues.h"

class Camera;
class Scene;

// View, previous view, projection, position, clip distances, aspect, exposure and the two field-of-
// view angles (radians) of the camera. A flipped view is mirrored vertically (scaled by (1, -1, 1)).
void FillViewTransforms(CameraViewValues& out, Camera& camera, bool bFlip);

// What the camera view record adds to the gathering.
struct CameraViewPostInputs
{
    int32_t mPassWidth = 0;
    int32_t mPassHeight = 0;
    // The view's blur buffer scale when the device's depth-of-field resolution setting names none.
    float mDefaultScale = 0.5f;
    // The device's depth-of-field resolution setting: 0 a quarter, 1 and 2 half resolution.
    int32_t mDOFResolution = 0;
    // The view's depth-of-field resolution factor before the gathering.
    float mResolutionFactor = 1.0f;
};

struct CameraViewPostValues
{
    PostEffectViewValues mPost;
    BrushSettings mBrush;
    BrushView mBrushView;
    // The view's depth-of-field resolution factor: the input's unless a depth of field is on.
    float mResolutionFactor = 1.0f;
    bool mbDepthOfField = false;
};

// Gathers the post-effect and brush values of a scene's camera view (view kind 0).
void GatherCameraViewPostValues(CameraViewPostValues& out, Scene& scene, Camera& camera,
                                const CameraViewPostInputs& inputs);

// What a camera view record holds for its fill.
struct CameraViewRecordValues
{
    RenderViewport mViewport;
    Vector4 mClipPlanes[4];
    uint32_t mClipPlaneCount = 0;
    int32_t mViewKind = 0;
    CameraViewPostInputs mPost; // the pass size and the blur buffer settings
};

// The blocks a camera view fills; a null block is skipped.
struct CameraViewBlocks
{
    float* mpCamera = nullptr; // "BufferCamera"
    float* mpPost = nullptr;   // "BufferPost"
    float* mpBrush = nullptr;  // "BufferBrush"
};

// Fills one camera view: its camera block from the camera (not flipped) and the record; then, for a
// scene view (kind 0 with a scene), its post-effect and brush blocks from the gathered values. The
// view's depth-of-field resolution factor comes back in `resolutionFactor` (the record's when no
// depth of field is on). False when only the camera block was filled.
bool FillCameraViewBlocks(const CameraViewBlocks& blocks, Scene* pScene, Camera& camera,
                          const CameraViewRecordValues& record, float& resolutionFactor);
