#pragma once

// What a scene record of a frame graph binds for every draw of its views, and the camera-view
// blocks it fills when the frame is finished. The scene's values and textures, and the camera views
// drawn from a scene camera, belong to the scene layer above: it fills the slots here when it
// starts and empties them when it stops. While a slot is empty a record keeps the neutral scene
// values (the device's global levels, the request's atlas size and HDR switch) and fills its camera
// blocks from the views' camera values alone.

#include <cstdint>

#include "core/object/HookSlot.h"

class QXTexture;
struct RenderCameraView;
struct RenderSceneRecord;
struct RenderSceneRecordRequest;

// The scene textures a record binds: "Sampler_sBrushNearMap", "Sampler_sBrushFarMap",
// "Sampler_sLightEnvShadowGoboMap" and "Sampler_sEnvironmentMap" (null: none).
struct SceneRecordTextures
{
    QXTexture* mpBrushNear = nullptr;
    QXTexture* mpBrushFar = nullptr;
    QXTexture* mpGobo = nullptr;
    QXTexture* mpEnvironment = nullptr;
};

struct RenderSceneRecordHooks
{
    // Fills the record's scene values from its scene (the record's scene is set) and hands back the
    // scene's textures, loaded and marked used in the record's frame.
    HookSlot<void (*)(RenderSceneRecord& record, SceneRecordTextures& textures)> prepareScene;
    // Fills the camera view's blocks from the scene camera its values were taken from; false when
    // the view has none (the record then fills the camera block from the values).
    HookSlot<bool (*)(const RenderSceneRecord& record, RenderCameraView& view)> fillCameraView;
};

RenderSceneRecordHooks& GetRenderSceneRecordHooks();

// Effect parameter types of the blocks and textures involved.
inline constexpr int32_t kBufferCameraType = 0;
inline constexpr int32_t kBufferSceneType = 1;
inline constexpr int32_t kBufferPostType = 13;
inline constexpr int32_t kBufferBrushType = 14;
inline constexpr int32_t kBrushNearMapType = 47;
inline constexpr int32_t kBrushFarMapType = 48;
inline constexpr int32_t kEnvironmentMapType = 49;
inline constexpr int32_t kLightEnvShadowGoboMapType = 77;
// The record flag of a record that binds its scene's environment texture.
inline constexpr uint32_t kSceneRecordFlagEnvironment = 4;

// Sets the record's scene values (through the scene slot for a record with a scene), then adds the
// group of its scene block and scene textures to its parameters. Without an update list to hold the
// block the record gets no group.
void PrepareSceneRecordParameters(RenderSceneRecord& record, const RenderSceneRecordRequest& request);
// Gives a new camera-view record its blocks: the camera block, and the post-effect and brush blocks
// for a scene view (kind 0) of a record with a scene, each starting from its default contents.
// Without an update list the view has no blocks.
void AllocCameraViewBlocks(RenderSceneRecord& record, RenderCameraView& view);
