#pragma once

// Preload packages: small resources, prepared with the game data, that list what a scene or a dialog
// will need so that it can be queued for asynchronous loading before it is asked for. A scene
// package ("preloadpackagerts") is a flat list of resource keys; a dialog package
// ("preloadpackagertd") holds per dialog object the resources with the times (from the dialog's
// start) at which each is first and last needed, and per dialog an optional start-node chain.

#include "containers/DCArray.h"
#include "containers/Set.h"
#include "core/object/DlgObjID.h"
#include "core/text/String.h"
#include "core/text/Symbol.h"
#include "meta/MetaFwd.h"

#include <cstdint>

class HandleObjectInfo;

struct PreloadPackage
{
    struct ResourceKey
    {
        Symbol mResourceName;
        // The name hash of the resource's type description.
        uint64_t mMetaClassDescriptionCrc = 0;
    };

    class ResourceSeenTimes
    {
    public:
        virtual ~ResourceSeenTimes() = default;
        virtual MetaClassDescription* GetMetaClassDescription() const;
        virtual const void* GetObjectAddress() const { return this; }

        float mfEarliest = 0.0f;
        float mfLatest = 0.0f;
        // Not used by preloading.
        Set<Symbol, std::less<Symbol>> mAdditionalScenes;
    };

    struct StartNodeOffset
    {
        DlgObjID mStartNodeChain;
        float fStartTimeSeconds = 0.0f;
        float mfMinDurationToPreload = 0.0f;
    };

    struct RuntimeDataScene
    {
        DCArray<ResourceKey> mResources;
        // Set when the object is named and attached to its record (kept locked while a preload job
        // is pending).
        String mName;
        HandleObjectInfo* mpHandleObjectInfo = nullptr;

        // Queues the scene's resources (see PreloadPackageScene.cpp). skipRender leaves out render
        // resources while the global switch is on; unused: see the source.
        void Preload(float timeOffset, int32_t batchCount, bool unused, bool wait, bool skipRender);
    };

    struct RuntimeDataDialog
    {
        struct DialogResourceInfo
        {
            ResourceKey mResourceKey;
            ResourceSeenTimes mResourceSeenTimes;
        };
        struct DlgObjIdAndResourceVector
        {
            DlgObjID mID;
            // Sorted by ascending mfEarliest.
            DCArray<DialogResourceInfo> mVector;
        };
        struct DlgObjIdAndStartNodeOffset
        {
            DlgObjID mID;
            StartNodeOffset mOffset;
        };

        DCArray<DlgObjIdAndResourceVector> mDialogResourceVectors;
        DCArray<DlgObjIdAndStartNodeOffset> mStartNodeOffsets;
        String mName;
        HandleObjectInfo* mpHandleObjectInfo = nullptr;

        // Queues the resources of dialog `id` (or of its start-node chain) inside the window after
        // the offset (see PreloadPackageDialog.cpp).
        void PreloadDialog(const DlgObjID& id, float timeOffset, float window, int32_t batchCount, bool unused,
                           bool wait, bool sceneClock);
    };

    // A scene package with at most this many keys is preloaded on the calling thread.
    static constexpr int32_t kInlineSceneKeys = 16;
    // The recently preloaded dialogs remembered (newest first).
    static constexpr size_t kRecentDialogs = 5;

    // The global switch of the script function that skips render resources during preloads.
    static void SetSkipRenderResources(bool skip);
    static bool GetSkipRenderResources();
    // Forgets the recently preloaded dialogs (tests, restart).
    static void ClearRecentDialogs();
    // Registers the container serialisers of the packages' arrays (start-up).
    static void RegisterTypes();
};

constexpr const char* MetaTypeNameOf(MetaTypeTag<PreloadPackage::ResourceKey>)
{
    return "PreloadPackage::ResourceKey";
}
constexpr const char* MetaTypeNameOf(MetaTypeTag<PreloadPackage::ResourceSeenTimes>)
{
    return "PreloadPackage::ResourceSeenTimes";
}
constexpr const char* MetaTypeNameOf(MetaTypeTag<PreloadPackage::StartNodeOffset>)
{
    return "PreloadPackage::StartNodeOffset";
}
constexpr const char* MetaTypeNameOf(MetaTypeTag<PreloadPackage::RuntimeDataScene>)
{
    return "PreloadPackage::RuntimeDataScene";
}
constexpr const char* MetaTypeNameOf(MetaTypeTag<PreloadPackage::RuntimeDataDialog>)
{
    return "PreloadPackage::RuntimeDataDialog";
}
constexpr const char* MetaTypeNameOf(MetaTypeTag<PreloadPackage::RuntimeDataDialog::DialogResourceInfo>)
{
    return "PreloadPackage::RuntimeDataDialog::DialogResourceInfo";
}
constexpr const char* MetaTypeNameOf(MetaTypeTag<PreloadPackage::RuntimeDataDialog::DlgObjIdAndResourceVector>)
{
    return "PreloadPackage::RuntimeDataDialog::DlgObjIdAndResourceVector";
}
constexpr const char* MetaTypeNameOf(MetaTypeTag<PreloadPackage::RuntimeDataDialog::DlgObjIdAndStartNodeOffset>)
{
    return "PreloadPackage::RuntimeDataDialog::DlgObjIdAndStartNodeOffset";
}

template <>
MetaClassDescription* GetMetaClassDescription<PreloadPackage::ResourceKey>();
template <>
MetaClassDescription* GetMetaClassDescription<PreloadPackage::ResourceSeenTimes>();
template <>
MetaClassDescription* GetMetaClassDescription<PreloadPackage::StartNodeOffset>();
template <>
MetaClassDescription* GetMetaClassDescription<PreloadPackage::RuntimeDataScene>();
template <>
MetaClassDescription* GetMetaClassDescription<PreloadPackage::RuntimeDataDialog>();
template <>
MetaClassDescription* GetMetaClassDescription<PreloadPackage::RuntimeDataDialog::DialogResourceInfo>();
template <>
MetaClassDescription* GetMetaClassDescription<PreloadPackage::RuntimeDataDialog::DlgObjIdAndResourceVector>();
template <>
MetaClassDescription* GetMetaClassDescription<PreloadPackage::RuntimeDataDialog::DlgObjIdAndStartNodeOffset>();
