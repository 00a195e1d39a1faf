#include "meta/ContainerRegistrationTable.h"

#include "containers/DCArray.h"
#include "containers/List.h"
#include "containers/Map.h"
#include "containers/SArray.h"
#include "containers/Set.h"
#include "containers/StringCompareCaseInsensitive.h"
#include "core/math/Color.h"
#include "core/object/DlgObjID.h"
#include "core/text/String.h"
#include "core/text/Symbol.h"
#include "core/math/Vector3.h"
#include "meta/MetaClassDescription.h"
#include "core/math/TRange.h"

namespace
{
const ContainerRegistration kRows[] = {
    {"DCArray<bool>", &GetMetaClassDescription<DCArray<bool>>, nullptr},
    {"DCArray<Color>", &GetMetaClassDescription<DCArray<Color>>, nullptr},
    {"DCArray<DCArray<PropertySet>>", nullptr, "property sets"},
    {"DCArray<DCArray<String>>", &GetMetaClassDescription<DCArray<DCArray<String>>>, nullptr},
    {"DCArray<DlgNodeInstanceSequence::ElemInstanceData>", nullptr, "dialogs"},
    {"DCArray<DlgNodeInstanceParallel::ElemInstanceData>", nullptr, "dialogs"},
    {"DCArray<float>", &GetMetaClassDescription<DCArray<float>>, nullptr},
    {"DCArray<FileName<SoundEventBankDummy>>", nullptr, "resources (file names)"},
    {"DCArray<Handle<AnimOrChore>>", nullptr, "chores (resource type of the handle)"},
    {"DCArray<Handle<AudioData>>", nullptr, "sound (resource type of the handle)"},
    {"DCArray<Handle<SoundData>>", nullptr, "sound (resource type of the handle)"},
    {"DCArray<Handle<Chore>>", nullptr, "chores (resource type of the handle)"},
    {"DCArray<Handle<D3DMesh>>", nullptr, "meshes (resource type of the handle)"},
    {"DCArray<Handle<PropertySet>>", nullptr, "property sets"},
    {"DCArray<Handle<Rules>>", nullptr, "rules (resource type of the handle)"},
    {"DCArray<Handle<Scene>>", nullptr, "scenes (resource type of the handle)"},
    {"DCArray<Handle<QXTexture>>", nullptr, "textures (resource type of the handle)"},
    {"DCArray<HandleLock<Scene>>", nullptr, "scenes (resource type of the handle)"},
    {"DCArray<Map<String,String,less<String>>>", &GetMetaClassDescription<DCArray<Map<String, String>>>, nullptr},
    {"DCArray<int>", &GetMetaClassDescription<DCArray<int>>, nullptr},
    {"DCArray<Procedural_LookAt::Constraint>", nullptr, "skeletons and look-at"},
    {"DCArray<PropertySet>", nullptr, "property sets"},
    {"DCArray<String>", &GetMetaClassDescription<DCArray<String>>, nullptr},
    {"DCArray<Symbol>", &GetMetaClassDescription<DCArray<Symbol>>, nullptr},
    {"DCArray<QXToonGradientRegion>", nullptr, "materials"},
    {"DCArray<unsignedchar>", &GetMetaClassDescription<DCArray<unsigned char>>, nullptr},
    {"DCArray<Vector3>", &GetMetaClassDescription<DCArray<Vector3>>, nullptr},
    {"DCArray<PreloadPackage::RuntimeDataDialog::DialogResourceInfo>", nullptr, "resources (preload packages)"},
    {"List<bool>", &GetMetaClassDescription<List<bool>>, nullptr},
    {"List<Color>", &GetMetaClassDescription<List<Color>>, nullptr},
    {"List<DCArray<String>>", &GetMetaClassDescription<List<DCArray<String>>>, nullptr},
    {"List<List<Symbol>>", &GetMetaClassDescription<List<List<Symbol>>>, nullptr},
    {"List<float>", &GetMetaClassDescription<List<float>>, nullptr},
    {"List<Handle<AnimOrChore>>", nullptr, "chores (resource type of the handle)"},
    {"List<Handle<AudioData>>", nullptr, "sound (resource type of the handle)"},
    {"List<Handle<SoundData>>", nullptr, "sound (resource type of the handle)"},
    {"List<Handle<Chore>>", nullptr, "chores (resource type of the handle)"},
    {"List<Handle<D3DMesh>>", nullptr, "meshes (resource type of the handle)"},
    {"List<Handle<PropertySet>>", nullptr, "property sets"},
    {"List<Handle<Rules>>", nullptr, "rules (resource type of the handle)"},
    {"List<Handle<Scene>>", nullptr, "scenes (resource type of the handle)"},
    {"List<Handle<QXTexture>>", nullptr, "textures (resource type of the handle)"},
    {"List<HandleLock<Scene>>", nullptr, "scenes (resource type of the handle)"},
    {"List<List<PropertySet>>", nullptr, "property sets"},
    {"List<Map<String,String,less<String>>>", &GetMetaClassDescription<List<Map<String, String>>>, nullptr},
    {"List<int>", &GetMetaClassDescription<List<int>>, nullptr},
    {"List<PropertySet>", nullptr, "property sets"},
    {"List<String>", &GetMetaClassDescription<List<String>>, nullptr},
    {"List<QXToonGradientRegion>", nullptr, "materials"},
    {"List<unsignedint>", &GetMetaClassDescription<List<unsigned int>>, nullptr},
    {"List<Vector3>", &GetMetaClassDescription<List<Vector3>>, nullptr},
    {"Map<String,DCArray<unsignedchar>,less<String>>", &GetMetaClassDescription<Map<String, DCArray<unsigned char>>>, nullptr},
    {"Map<DlgObjID,int,DlgObjIDLess>", &GetMetaClassDescription<Map<DlgObjID, int, DlgObjIDLess>>, nullptr},
    {"Map<FontTool::EnumLanguageSet,DCArray<FontConfig>,less<FontTool::EnumLanguageSet>>", nullptr, "fonts"},
    {"Map<int,int,less<int>>", &GetMetaClassDescription<Map<int, int>>, nullptr},
    {"Map<int,LanguageResource,less<int>>", nullptr, "localisation"},
    {"Map<int,String,less<int>>", &GetMetaClassDescription<Map<int, String>>, nullptr},
    {"Map<int,Symbol,less<int>>", &GetMetaClassDescription<Map<int, Symbol>>, nullptr},
    {"Map<int,String,less<int>>", &GetMetaClassDescription<Map<int, String>>, nullptr},
    {"Map<int,PropertySet,less<int>>", nullptr, "property sets"},
    {"Map<String,AnimOrChore,less<String>>", nullptr, "chores"},
    {"Map<String,bool,less<String>>", &GetMetaClassDescription<Map<String, bool>>, nullptr},
    {"Map<String,float,less<String>>", &GetMetaClassDescription<Map<String, float>>, nullptr},
    {"Map<String,int,less<String>>", &GetMetaClassDescription<Map<String, int>>, nullptr},
    {"Map<String,ChorecorderParameters,less<String>>", nullptr, "chores"},
    {"Map<String,Map<String,DCArray<String>,less<String>>,less<String>>", &GetMetaClassDescription<Map<String, Map<String, DCArray<String>>>>, nullptr},
    {"Map<String,PhonemeTable::PhonemeEntry,less<String>>", nullptr, "lip sync"},
    {"Map<String,PropertySet,less<String>>", nullptr, "property sets"},
    {"Map<String,Set<String,less<String>>,less<String>>", &GetMetaClassDescription<Map<String, Set<String>>>, nullptr},
    {"Map<String,Set<Symbol,less<Symbol>>,less<String>>", &GetMetaClassDescription<Map<String, Set<Symbol>>>, nullptr},
    {"Map<String,String,less<String>>", &GetMetaClassDescription<Map<String, String>>, nullptr},
    {"Map<String,StyleGuideRef,less<String>>", nullptr, "acting"},
    {"Map<Symbol,bool,less<Symbol>>", &GetMetaClassDescription<Map<Symbol, bool>>, nullptr},
    {"Map<Symbol,DCArray<LanguageResLocal>,less<Symbol>>", nullptr, "localisation"},
    {"Map<Symbol,int,less<Symbol>>", &GetMetaClassDescription<Map<Symbol, int>>, nullptr},
    {"Map<Symbol,Localization::Language,less<Symbol>>", nullptr, "localisation"},
    {"Map<Symbol,PhonemeTable::PhonemeEntry,less<Symbol>>", nullptr, "lip sync"},
    {"Map<Symbol,Symbol,less<Symbol>>", &GetMetaClassDescription<Map<Symbol, Symbol>>, nullptr},
    {"Map<Symbol,String,less<Symbol>>", &GetMetaClassDescription<Map<Symbol, String>>, nullptr},
    {"Map<String,DCArray<String>,less<String>>", &GetMetaClassDescription<Map<String, DCArray<String>>>, nullptr},
    {"Map<String,Vector3,less<String>>", &GetMetaClassDescription<Map<String, Vector3>>, nullptr},
    {"Map<String,PropertySet,less<String>>", nullptr, "property sets"},
    {"Map<String,Handle<PropertySet>,less<String>>", nullptr, "property sets"},
    {"Map<SoundFootsteps::EnumMaterial,DCArray<Handle<SoundData>>,less<SoundFootsteps::EnumMaterial>>", nullptr, "sound (resource type of the handle)"},
    {"Map<Symbol,FootSteps::FootstepBank,less<Symbol>>", nullptr, "walking"},
    {"Map<Symbol,Footsteps2::FootstepBank,less<Symbol>>", nullptr, "walking"},
    {"Map<Symbol,WalkPath,less<Symbol>>", nullptr, "walking"},
    {"Map<unsignedlong,LanguageRes,less<unsignedlong>>", nullptr, "localisation"},
    {"Map<unsignedlong,Font::GlyphInfo,less<unsignedlong>>", nullptr, "fonts"},
    {"Map<unsignedint,Set<Symbol,less<Symbol>>,less<unsignedint>>", &GetMetaClassDescription<Map<unsigned int, Set<Symbol>>>, nullptr},
    {"Map<Symbol,SoundBankWaveMapEntry,less<Symbol>>", nullptr, "sound"},
    {"Map<PreloadPackage::ResourceKey,PreloadPackage::ResourceSeenTimes,less<PreloadPackage::ResourceKey>>", nullptr, "resources (preload packages)"},
    {"Map<Symbol,PreloadPackage::ResourceSeenTimes,less<Symbol>>", nullptr, "resources (preload packages)"},
    {"Map<String,ChorecorderParameters,less<String>>", nullptr, "chores"},
    {"Map<Symbol,Map<Symbol,int,less<Symbol>>,less<Symbol>>", &GetMetaClassDescription<Map<Symbol, Map<Symbol, int>>>, nullptr},
    {"Map<String,Set<Symbol,less<Symbol>>,less<String>>", &GetMetaClassDescription<Map<String, Set<Symbol>>>, nullptr},
    {"Map<String,Set<Symbol,less<Symbol>>,StringCompareCaseInsensitive>", &GetMetaClassDescription<Map<String, Set<Symbol>, StringCompareCaseInsensitive>>, nullptr},
    {"Set<Symbol,less<Symbol>>", &GetMetaClassDescription<Set<Symbol>>, nullptr},
    {"Set<FileName<SoundEventBankDummy>,less<FileName<SoundEventBankDummy>>>", nullptr, "resources (file names)"},
    {"Set<int,less<int>>", &GetMetaClassDescription<Set<int>>, nullptr},
    {"Set<String,less<String>>", &GetMetaClassDescription<Set<String>>, nullptr},
    {"Set<Symbol,less<Symbol>>", &GetMetaClassDescription<Set<Symbol>>, nullptr},
    {"Set<Color,less<Color>>", nullptr, "math (Color ordering)"},
    // --- end of the start-up rows (kStartUpRows) ---

    // The instantiations used as members by the descriptions of render, scene, resource, language
    // and dialog types (built with those descriptions; listed here so every name is checked).
    {"DCArray<int>", &GetMetaClassDescription<DCArray<int>>, nullptr},
    {"DCArray<RenderObject_Mesh::BonePaletteInstance>", nullptr, "mesh render objects"},
    {"DCArray<LightGroupInstance::SHLightEntry>", nullptr, "lighting"},
    {"DCArray<SklNodeData>", nullptr, "skeletons"},
    {"DCArray<QXMeshBatch>", nullptr, "meshes"},
    {"DCArray<QXMeshBonePaletteEntry>", nullptr, "meshes"},
    {"DCArray<QXMeshCPUSkinningEntry>", nullptr, "meshes"},
    {"DCArray<QXMeshLOD>", nullptr, "meshes"},
    {"DCArray<QXMeshLocalTransformEntry>", nullptr, "meshes"},
    {"DCArray<QXMeshMaterial>", nullptr, "meshes"},
    {"DCArray<QXMeshMaterialOverride>", nullptr, "meshes"},
    {"DCArray<QXMeshTexture>", nullptr, "meshes"},
    {"DCArray<RenderObject_Mesh::TextureInstance>", nullptr, "mesh render objects"},
    {"DCArray<RenderObject_Mesh::TriangleSetInstance>", nullptr, "mesh render objects"},
    {"DCArray<DCArray<QXMeshBonePaletteEntry>>", nullptr, "meshes"},
    {"DCArray<DCArray<QXMeshLocalTransformEntry>>", nullptr, "meshes"},
    {"DCArray<Ptr<QXGFXVertexState>>", nullptr, "render device"},
    {"DCArray<Skeleton::Entry>", nullptr, "skeletons"},
    {"DCArray<LightGroupInstance>", nullptr, "lighting"},
    {"DCArray<RenderObject_Mesh::MeshInstance>", nullptr, "mesh render objects"},
    {"DCArray<RenderObject_Mesh::MeshLODInstance>", nullptr, "mesh render objects"},
    {"DCArray<RenderObject_Mesh::MeshVertexStateInstance>", nullptr, "mesh render objects"},
    {"DCArray<Symbol>", &GetMetaClassDescription<DCArray<Symbol>>, nullptr},
    {"DCArray<QXToonGradientRegion>", nullptr, "materials"},
    {"DCArray<RenderObject_Mesh::VertexAnimationInstance>", nullptr, "mesh render objects"},
    {"DCArray<EventStorage::PageEntry>", nullptr, "event storage"},
    {"DCArray<Ptr<AnimationValueInterfaceBase>>", nullptr, "animated values"},
    {"DCArray<LanguageResLocal>", nullptr, "localisation"},
    {"DCArray<ProjectDatabaseIDPair>", nullptr, "language database"},
    {"Map<String,float,less<String>>", &GetMetaClassDescription<Map<String, float>>, nullptr},
    {"Map<Symbol,Symbol,less<Symbol>>", &GetMetaClassDescription<Map<Symbol, Symbol>>, nullptr},
    {"Map<unsignedint,unsignedint,less<unsignedint>>", &GetMetaClassDescription<Map<unsigned int, unsigned int>>, nullptr},
    {"Map<int,Symbol,less<int>>", &GetMetaClassDescription<Map<int, Symbol>>, nullptr},
    {"Map<unsignedint,LanguageRes,less<unsignedint>>", nullptr, "localisation"},
    {"Map<String,Ptr<JiraRecord>,less<String>>", nullptr, "language database (tool records)"},
    {"Map<Symbol,int,less<Symbol>>", &GetMetaClassDescription<Map<Symbol, int>>, nullptr},
    {"Set<Handle<PropertySet>,less<Handle<PropertySet>>>", nullptr, "property sets"},
    {"Set<Ptr<PlaybackController>,less<Ptr<PlaybackController>>>", nullptr, "animation playback"},
    {"SArray<TRange<float>,3>", &GetMetaClassDescription<SArray<TRange<float>, 3>>, nullptr},
};

// The start-up rows come first; the member rows follow them in the same table.
constexpr size_t kStartUpRows = 103;
constexpr size_t kAllRows = sizeof(kRows) / sizeof(kRows[0]);
static_assert(kAllRows > kStartUpRows, "the member rows follow the start-up rows");
} // namespace

const ContainerRegistration* GetContainerRegistrationTable(size_t& count)
{
    count = kStartUpRows;
    return kRows;
}

const ContainerRegistration* GetMemberContainerRegistrations(size_t& count)
{
    count = kAllRows - kStartUpRows;
    return kRows + kStartUpRows;
}
