#pragma once

// The one process-wide recorder and reader of effect preload packs. While a recording runs, every
// first use of a shader program is noted with its render state, vertex layout and the time since the
// recording's first use; the per-frame update rewrites the pack whole in the user location. Reading a
// pack asks the effect cache to create the listed programs ahead of use, and with blocking makes the
// frame being built wait for those needed soon. Packs are named per render quality level.
//
// Threads: start, stop, the switches, recording and reading run on the game thread; RecordEffect on
// any thread (the cache's draws note uses on the render thread). The entries, the layout set and the
// start time are changed and written under the instance's lock; the recording state a use reads
// first is atomic; the switches are plain bytes.

#include "core/object/Ptr.h"
#include "core/text/String.h"
#include "os/CriticalSection.h"
#include "render/effects/EffectFeatureKey.h"
#include "render/states/RenderStateBlock.h"

#include <atomic>
#include <cstdint>
#include <set>
#include <vector>

class DataStream;
class ResourceAddressString;
struct GFXPlatformVertexLayout;

constexpr uint32_t kEffectPreloadMagic = 0x87E10AD3u;
constexpr uint32_t kEffectPreloadEntrySize = 44;
constexpr const char* kEffectPreloadRecordLocation = "<User>/";

struct QXEffectPreloadEntry
{
    int32_t mEffectType = 141; // one past the last effect type until filled
    EffectFeatureKey mFeatures;
    QXRenderStateBlock mRenderState;
    const GFXPlatformVertexLayout* mpLayout = nullptr; // the shared copy, or null
    float mTime = 0.0f;                                // seconds since the recording's first use
    uint64_t mMaterialKey = 0;
};

// "<base name up to its first '.'>_<quality name>.qxfxpreloadpack" at the current render quality.
String GetEffectPreloadPackName(const String& baseName);

class QXEffectPreload
{
public:
    static constexpr int32_t kPriorityLow = -1;
    static constexpr int32_t kPriorityNormal = 0;
    static constexpr int32_t kPriorityCritical = 1;

    // ---- the instance ------------------------------------------------------------------------------
    // Makes the one instance (nothing when it exists) / destroys it (nothing without one).
    static void Initialize();
    static void Shutdown();
    static QXEffectPreload* Get();

    // ---- switches (false, or ignored, without an instance) ----------------------------------------
    static void SetRecordingEnabled(bool enabled);
    static void SetAutoRecordingEnabled(bool enabled);
    static bool IsAutoRecordingEnabled();
    static bool IsRecordingEnabled();
    static bool IsRecording();

    // ---- recording -----------------------------------------------------------------------------------
    // Creates the scene's pack in the user location. The scene name must be a plain resource name:
    // path separators and ".." are refused. True at once while a recording runs.
    static bool BeginRecording(const ResourceAddressString& scene);
    static void EndRecording();
    static void RecordEffect(int32_t effectType, StaticFeatureSet staticSet, DynamicFeatureSet dynamicSet,
                             uint64_t materialKey, const QXRenderStateBlock& renderState,
                             const GFXPlatformVertexLayout* layout);
    // The frame step: rewrites the recorded pack when it changed.
    static void Update();

    // ---- reading --------------------------------------------------------------------------------------
    static bool PreloadPackage(const ResourceAddressString& address, float timeOffset, int32_t priority, bool blocking);
    static bool PreloadForScene(const String& sceneName, float timeOffset);
    // Reads a pack and asks for its programs. Stops at a wrong magic, a layout record beyond 16
    // strides or 32 attributes, an effect type out of range or a truncated record.
    static bool Read(const Ptr<DataStream>& stream, float timeOffset, int32_t priority, bool blocking);
    // "LOW", "NORMAL", "CRITICAL", else "Unknown".
    static const char* GetPriorityName(int32_t priority);

    // ---- inspection ---------------------------------------------------------------------------------
    std::vector<QXEffectPreloadEntry> GetEntries();
    // Writes the pack of the current entries (sorted by time) into the stream from offset 0.
    bool WritePack(DataStream& stream);

private:
    QXEffectPreload();
    ~QXEffectPreload();
    QXEffectPreload(const QXEffectPreload&) = delete;
    QXEffectPreload& operator=(const QXEffectPreload&) = delete;

    bool AddEntry(const QXEffectPreloadEntry& entry);
    void ClearRecording();

    CriticalSection mLock;
    std::atomic<int32_t> mRecordedQuality{-1};
    std::vector<QXEffectPreloadEntry> mEntries;
    std::set<const GFXPlatformVertexLayout*> mLayouts;
    Ptr<DataStream> mpStream;
    float mStartTime = 0.0f;
    bool mbAutoRecordingEnabled = false;
    bool mbRecordingEnabled = true;
    std::atomic<bool> mbRecording{false};
    std::atomic<bool> mbDirty{false};
};
