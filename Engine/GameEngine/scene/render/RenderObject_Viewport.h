#pragma once

// RenderObject_Viewport: a rectangle of the screen showing what one camera of its scene sees, as an
// extra view of the scene beside its main view. The viewport agent module (ViewportModule.h) makes
// one for every agent inheriting "module_viewport.prop"; the object is steered by the agent's four
// viewport keys (RenderModuleKeys.h's ViewportKeys). While the frame is built, every viewport of a
// scene whose agent is not hidden adds one view of its camera (view kind 6), in the order the
// viewports were made.
//
// Main thread only: key callbacks fire there and the frame is built there.

#include "core/math/Vector2.h"
#include "core/object/ListNode.h"
#include "core/object/Ptr.h"
#include "core/object/WeakPtr.h"
#include "core/text/Symbol.h"
#include "meta/MetaFwd.h"

#include <cstdint>

class Agent;
class Camera;
class PropertySet;
class ResourceConcreteLocation;
class Scene;
template <class T>
class Handle;
struct RenderSceneRecord;
struct RenderView;

class RenderObject_Viewport : public ListNode<RenderObject_Viewport>
{
public:
    // The kind of the views viewports add.
    static constexpr int32_t kViewKind = 6;

    // Holds the scene and joins the tail of its viewport list (none without a scene).
    explicit RenderObject_Viewport(Scene* pScene = nullptr);
    // Leaves the scene's list, unbinds the agent's keys and lets go of the camera, agent and scene.
    ~RenderObject_Viewport();
    RenderObject_Viewport(const RenderObject_Viewport&) = delete;
    RenderObject_Viewport& operator=(const RenderObject_Viewport&) = delete;

    // Holds the agent and binds the four viewport keys of its property set, firing them once so the
    // fields take the agent's values at once.
    void SetAgent(Agent* pAgent);

    void SetViewportOrigin(const Vector2& origin) { mViewportOrigin = origin; }
    void SetViewportSize(const Vector2& size) { mViewportSize = size; }
    void SetViewportRelative(const bool& relative) { mbViewportRelative = relative; }
    // A new name drops the camera found under the old one: the next frame looks it up again.
    void SetCameraName(const Symbol& name);

    // Looks the camera up when none is held (the agent of the camera name, its camera of the empty
    // name), then a kind-6 view of it in the record over the rectangle (size, then origin, as
    // stored). Null without a scene, a camera or memory.
    RenderView* AddView(RenderSceneRecord& record);

    // ---- the viewport agent module (ViewportModule.cpp) -----------------------------------------
    // Writes "module_viewport.prop" with the keys' defaults, in key order, into the location.
    static bool CreateModuleProps(const Ptr<ResourceConcreteLocation>& location);
    // For an agent inheriting the module's set and holding no viewport yet: a viewport of the agent's
    // scene bound to the agent, first in the agent's node objects under the empty name. The
    // viewport made, or null.
    static RenderObject_Viewport* OnSetupAgent(Agent* pAgent, const Handle<PropertySet>& moduleProps);

    Ptr<Scene> mpScene;
    Ptr<Agent> mpAgent;
    WeakPtr<Camera> mpCamera;
    Vector2 mViewportOrigin{0.0f, 0.0f};
    Vector2 mViewportSize{0.0f, 0.0f};
    // Stored and described; the view's rectangle does not depend on it.
    bool mbViewportRelative = true;
    Symbol mCameraName;
};

constexpr const char* MetaTypeNameOf(MetaTypeTag<RenderObject_Viewport>)
{
    return "RenderObject_Viewport";
}
// "mViewportOrigin", "mViewportSize", "mbViewportRelative", "mCameraName".
template <>
MetaClassDescription* GetMetaClassDescription<RenderObject_Viewport>();
