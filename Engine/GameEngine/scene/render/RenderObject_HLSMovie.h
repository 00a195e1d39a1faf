#pragma once

// RenderObject_HLSMovie: what an agent with the HLS movie module ("module_hls.prop") draws: one quad
// in the agent's place, scaled by "HLS - Width" and "HLS - Height", showing the streamed movie's two
// planes (the render device's default textures of Sampler_sHLSMovieY and Sampler_sHLSMovieC). The
// object mirrors its agent's five movie keys and "Runtime: Visible", and keeps one playback record in
// the global list (HLSPlaybackRecord.h). No decoder streams into the planes here: the playback
// queries answer that nothing plays, and the quad shows the planes' defaults.
//
// Game thread only: key callbacks, attach and the per-view render while the frame is built.

#include "core/object/Ptr.h"
#include "core/text/String.h"
#include "meta/MetaFwd.h"
#include "resources/Handle.h"
#include "scene/render/RenderObjectInterface.h"

#include <cstdint>

class Agent;
class PropertySet;
class ResourceConcreteLocation;
struct HLSPlaybackRecord;

class RenderObject_HLSMovie : public RenderObjectBase_PerView
{
public:
    // The effect the quad draws with ("SceneHLSMovieYUV") and the pass it draws in.
    static constexpr int32_t kEffectType = 73;
    static constexpr int32_t kPassType = 5;

    // Takes the record (owned from here on), enters the agent's scene as a movie and binds the keys,
    // firing them once with the agent's values.
    RenderObject_HLSMovie(Agent* pAgent, HLSPlaybackRecord* pRecord);
    // Unbinds the keys, frees the playback record and lets go of the agent.
    ~RenderObject_HLSMovie() override;

    MetaClassDescription* GetMetaClassDescription() const override;
    void RenderForView(RenderView& view) override;

    // ---- playback queries (the movie script functions) ----------------------------------------------
    // 0: nothing plays ("none").
    int32_t GetPlaybackStatus() const { return 0; }
    float GetPlaybackTime() const { return 0.0f; }
    float GetDuration() const { return 0.0f; }
    // Nothing plays, so there is nothing to seek.
    void SetPlaybackTime(float) {}

    // ---- key callbacks ------------------------------------------------------------------------------
    void SetVisible(const bool& visible);
    void SetSource(const String& source);
    void SetWidth(const float& width);
    void SetHeight(const float& height);
    // A change of the key adds or removes the key's pause reason of the playback record.
    void SetPaused(const bool& paused);
    void SetVolume(const float& volume);

    Ptr<Agent> mpAgent;
    HLSPlaybackRecord* mpPlaybackRecord = nullptr;
    String mSource;
    float mWidth = 0.0f;
    float mHeight = 0.0f;
    bool mbPaused = false;
    float mVolume = 1.0f;
};

constexpr const char* MetaTypeNameOf(MetaTypeTag<RenderObject_HLSMovie>)
{
    return "RenderObject_HLSMovie";
}
// One member, "Baseclass_RenderObjectInterface".
template <>
MetaClassDescription* GetMetaClassDescription<RenderObject_HLSMovie>();

// The agent's movie object (its node's object under the empty name); null without one.
RenderObject_HLSMovie* GetAgentHLSMovie(Agent* pAgent);

// Writes "module_hls.prop" ("HLS - Source" empty, "HLS - Width" and "HLS - Height" 1, "HLS - Pause"
// false, "HLS - Volume" 1) into the location.
bool RegisterHLSMovieModule(const Ptr<ResourceConcreteLocation>& location);
// When the module's set is a parent of the agent's property set: a playback record and a movie
// object, added to the agent's node under the empty name. The object, or null.
RenderObject_HLSMovie* AttachHLSMovie(Agent* pAgent, const Handle<PropertySet>& moduleProps);

// The module's set-up step during agent-module set-up (with the module's global handle), installed
// and removed by the scene layer's start-up.
bool InstallHLSMovieModule();
void RemoveHLSMovieModule();
