#pragma once

// The mesh resource ("d3dmesh"): its mesh data, the resources embedded in the same file, the
// lightmap settings, and the mesh property set that every mesh of the same name shares ("Visible",
// per-material overrides and render-to-texture settings). Loaded through the object cache like
// every resource: D3DMesh::Serialize reads the file, D3DMesh::SerializeComplete finishes it for use.
//
// The file is one meta stream: the members (version 37 written), the embedded resources (version 22
// on), a legacy word (a non-zero one is followed by a block that is skipped), then one block holding
// the mesh data. Files older than version 19 are refused (code 0).

#include "containers/DCArray.h"
#include "core/object/Callbacks.h"
#include "core/text/String.h"
#include "meta/MetaFwd.h"
#include "meta/ToolProps.h"
#include "render/QXMeshData.h"
#include "resources/HandleBase.h"
#include "resources/HandleLock.h"

#include <cstdint>

class MetaStream;
class PropertySet;

enum RenderLightmapUVGenerationType : int32_t
{
    eRenderLightmapUVGeneration_Default = 0,
    eRenderLightmapUVGeneration_Auto = 1,
    eRenderLightmapUVGeneration_UV0 = 2,
    eRenderLightmapUVGeneration_UV1 = 3,
    eRenderLightmapUVGeneration_UV2 = 4,
    eRenderLightmapUVGeneration_UV3 = 5,
};

class D3DMesh
{
public:
    static constexpr int32_t kWrittenVersion = 37;
    static constexpr int32_t kOldestReadVersion = 19;
    static constexpr int32_t kInternalResourcesVersion = 22;

    D3DMesh() = default;
    // Runs ReleaseData first.
    ~D3DMesh();
    D3DMesh(const D3DMesh&) = delete;
    D3DMesh& operator=(const D3DMesh&) = delete;

    // Calls the unload callbacks with the mesh and its description, empties the mesh data, deletes
    // the embedded resources' objects and forgets them and the callbacks.
    void ReleaseData();

    // Meta operations 74 and 75.
    int32_t Serialize(MetaStream& stream);
    int32_t SerializeInternalResources(MetaStream& stream);
    int32_t SerializeComplete(MetaStream& stream);
    // Points mhMeshProperties at the cached set "\"<name>\" Mesh Properties", made and filled when
    // no mesh of that name made it before.
    void CreateMeshProperties();

    String mName;
    int32_t mVersion = 0;
    HandleLock<PropertySet> mhMeshProperties;
    Callbacks mUnloadCallbacks;
    ToolProps mToolProps;
    QXMeshData mMeshData;
    DCArray<HandleBase> mInternalResources;
    int32_t mLightmapUVGenerationType = eRenderLightmapUVGeneration_Auto;
    float mLightmapTexelAreaPerSurfaceArea = 0.0f;
    float mLightmapGlobalScale = 1.0f;
    int32_t mLightmapTexCoordVersion = 0;
    uint32_t mLightmapTextureWidth = 0;
    uint32_t mLightmapTextureHeight = 0;
};

constexpr const char* MetaTypeNameOf(MetaTypeTag<D3DMesh>)
{
    return "D3DMesh";
}
template <>
MetaClassDescription* GetMetaClassDescription<D3DMesh>();
