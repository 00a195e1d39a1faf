#pragma once

// Fills the frame graph's scene-record slots (render/frame/SceneRecordParameters.h): a scene record
// takes its scene block's values and its textures from its scene, and a camera view drawn from a
// scene camera fills its camera, post-effect and brush blocks from that camera and the scene.
//
// Game thread only, while a frame is built and finished.

class Camera;
class Scene;
struct RenderCameraView;
struct RenderSceneRecord;
struct SceneRecordTextures;
struct SceneShaderParams;

// The scene block's values of a scene: fog (zero while the scene's fog is off), the colour effect
// as colour plane (zero while it is off), shadow colour and shadow-filter biases, NPR line values,
// the HBAO values of the camera (while its HBAO is on, else the scene's) and the scene's render
// time. Colours are made linear on devices above level 6. The global levels, the atlas size and
// the HDR switch are left as they are.
void GatherSceneShaderParams(SceneShaderParams& out, Scene& scene, Camera* pCamera);

// The slot functions.
void PrepareSceneRecord(RenderSceneRecord& record, SceneRecordTextures& textures);
bool FillSceneCameraView(const RenderSceneRecord& record, RenderCameraView& view);

bool InstallSceneRecordHooks();
void RemoveSceneRecordHooks();
