#pragma once

// The records the scene keeps of what it draws and lights. Lights, light groups and shadow layers
// are the lighting folder's (scene/light/); the render objects below are STAND-INS, the least the
// scene's registry, automatic focus and the light groups need of them (render objects are
// RenderObjectInterface.h's), until their owners replace them under the same names.

#include <cstdint>
#include <set>
#include <vector>

#include "core/geometry/Plane.h"
#include "core/geometry/Sphere.h"
#include "core/math/Matrix4.h"
#include "core/object/ListNode.h"
#include "core/text/Symbol.h"
#include "meta/MetaFwd.h"
#include "scene/light/EnvironmentTile.h"
#include "scene/light/LightGroup.h"
#include "scene/light/LightInstance.h"
#include "scene/light/LightManager.h"
#include "scene/light/ShadowLayer.h"
#include "scene/render/RenderObjectInterface.h"

class Agent;
class Scene;
struct EnvLightData;

// The mesh render object is the mesh layer's; the scene reads it through SceneMeshHooks.h.
class RenderObject_Mesh;
// The markup text objects are the text layer's; the scene reaches them through SceneTextHooks.h.

// The viewport render object, which the scene's viewport list holds.
#include "scene/render/RenderObject_Viewport.h"

// The render textures of the scene's materials (scene/render/RenderTexture.h).
class RenderTexture;

// What automatic focus needs of a camera: its far clip, the six planes of its view-projection
// frustum (a point inside has n.p + d >= 0 for each) and its view matrix (row vectors times matrix).
struct CameraFocusView
{
    float mFarClip = 0.0f;
    Plane mFrustum[6];
    Matrix4 mView;
};
