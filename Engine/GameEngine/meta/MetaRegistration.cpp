#include "meta/MetaRegistration.h"

#include "containers/ContainerInterface.h"
#include "core/diag/TextBuffer.h"
#include "core/geometry/BoundingBox.h"
#include "core/geometry/Sphere.h"
#include "core/math/Color.h"
#include "core/math/ColorHDR.h"
#include "core/math/Matrix4.h"
#include "core/math/Quaternion.h"
#include "core/math/TRange.h"
#include "core/math/Transform.h"
#include "core/math/Vector2.h"
#include "core/math/Vector3.h"
#include "core/math/Vector4.h"
#include "core/object/BitSetBase.h"
#include "core/object/DlgObjID.h"
#include "core/object/Flags.h"
#include "core/object/Ptr.h"
#include "core/text/Symbol.h"
#include "meta/ComparisonOperations.h"
#include "meta/ContainerInstantiationTables.h"
#include "meta/DebugString.h"
#include "meta/EnumWrapperTables.h"
#include "meta/EnumWrappers.h"
#include "meta/IntrinsicOperations.h"
#include "meta/IntrinsicTypes.h"
#include "meta/MetaClassDescription.h"
#include "meta/MetaTypeRegistration.h"
#include "meta/RenderSwizzleParams.h"
#include "meta/TextAlignmentTypes.h"
#include "meta/ToolProps.h"
#include "meta/UID.h"

void RegisterIntrinsicMetaTypes()
{
    RegisterMetaLayerTypes();
}

namespace
{
void DescribeTextBufferLine()
{
    TextBuffer::Line::spDescription = GetMetaClassDescription<TextBuffer::Line>();
}

// The reflection layer's registrars (the serialisers come with the stream layer, the mixer and
// animation registrars with animation).
const MetaRegistrationRow kRegistrars[] = {
    {2, &RegisterToStringOperations},    {3, &RegisterFromStringOperations},  {5, &RegisterStateCrcOperations},
    {7, &RegisterEquivalenceOperations}, {9, &RegisterConvertFromOperations}, {10, &RegisterComparisonOperations},
    {11, &RegisterArithmeticOperations},
};

// Types described at start-up that no catalogued type reaches yet go past the catalogue.
constexpr int32_t kBeyond = kMetaGetterPositionBeyondCatalogue;

const MetaRegistrationRow kMetaLayerGetters[] = {
    {4, &DescribeMetaType<BitSetBase<1>>},
    {5, &DescribeMetaType<BitSetBase<2>>},
    {18, &DescribeMetaType<Chore_EnumExtentsMode>},
    {21, &DescribeMetaType<Color>},
    {22, &DescribeMetaType<ColorHDR>},
    {33, &DescribeMetaType<DialogItem_EnumPlaybackMode>},
    {65, &DescribeMetaType<DlgObjID>},
    {67, &DescribeMetaType<FontTool_EnumLanguageSet>},
    {75, &DescribeMetaType<EnumEmitterSpawnShape>},
    {76, &DescribeMetaType<EnumEmitterColorType>},
    {77, &DescribeMetaType<EnumEmitterConstraintType>},
    {78, &DescribeMetaType<EnumEmitterSpriteAnimationType>},
    {79, &DescribeMetaType<EnumParticleSortMode>},
    {80, &DescribeMetaType<EnumEmittersEnableType>},
    {81, &DescribeMetaType<EnumEmitterTriggerEnable>},
    {83, &DescribeMetaType<EnumParticleAffectorType>},
    {84, &DescribeMetaType<EnumPlatformType>},
    {85, &DescribeMetaType<EnumRenderMaskTest>},
    {86, &DescribeMetaType<EnumRenderMaskWrite>},
    {87, &DescribeMetaType<EnumHTextAlignmentType>},
    {88, &DescribeMetaType<EnumVTextAlignmentType>},
    {89, &DescribeMetaType<EnumQXMaterialLightModelType>},
    {90, &DescribeMetaType<EnumQXMaterialNormalSpaceType>},
    {91, &DescribeMetaType<EnumQXDetailShadingType>},
    {92, &DescribeMetaType<EnumLightCellBlendMode>},
    {93, &DescribeMetaType<EnumQXNPRSpecularType>},
    {94, &DescribeMetaType<EnumQXLightEnvType>},
    {95, &DescribeMetaType<EnumQXLightEnvGroup>},
    {96, &DescribeMetaType<EnumRenderLightmapUVGenerationType>},
    {97, &DescribeMetaType<EnumQXLightEnvMobility>},
    {98, &DescribeMetaType<EnumQXLightEnvShadowType>},
    {99, &DescribeMetaType<EnumQXLightEnvShadowQuality>},
    {101, &DescribeMetaType<EnumQXLightEnvLODBehavior>},
    {105, &DescribeMetaType<EnumTextOrientationType>},
    {107, &DescribeMetaType<EnumParticleGeometryType>},
    {108, &DescribeMetaType<EnumRenderTextureResolution>},
    {127, &DescribeMetaType<Matrix4>},
    {130, &DescribeMetaType<NavCam_EnumMode>},
    {165, &DescribeMetaType<Symbol>},
    {170, &DescribeMetaType<TRange<float>>},
    {171, &DescribeMetaType<UID::Generator>},
    {172, &DescribeMetaType<UID::Owner>},
    {173, &DescribeMetaType<Vector2>},
    {174, &DescribeMetaType<Vector3>},
    {183, &DescribeMetaType<TextAlignmentType>},
    {186, &DescribeMetaType<EnumDOFQualityLevel>},
    {187, &DescribeMetaType<EnumBokehQualityLevel>},
    {188, &DescribeMetaType<EnumHBAOPreset>},
    {189, &DescribeMetaType<EnumHBAOQualityLevel>},
    {190, &DescribeMetaType<EnumHBAOResolution>},
    {194, &DescribeMetaType<EnumHBAOParticipationType>},
    // The stage-2 value types whose registrars come later, and base and member types whose
    // holders come later.
    {kBeyond, &DescribeMetaType<Vector4>},
    {kBeyond, &DescribeMetaType<Quaternion>},
    {kBeyond, &DescribeMetaType<Transform>},
    {kBeyond, &DescribeMetaType<DebugString>},
    {kBeyond, &DescribeMetaType<ContainerInterface>},
    {kBeyond, &DescribeMetaType<Ptr<PtrBase>>},
    {kBeyond, &DescribeMetaType<Flags>},
    {kBeyond, &DescribeMetaType<EnumBase>},
    {kBeyond, &DescribeMetaType<BoundingBox>},
    {kBeyond, &DescribeMetaType<Sphere>},
    {kBeyond, &DescribeMetaType<ToolProps>},
    {kBeyond, &DescribeMetaType<RenderSwizzleParams>},
    {kBeyond, &DescribeMetaType<EnumMeshDebugRenderType>},
    {kBeyond, &DescribeMetaType<RecordingUtils::EnumRecordingStatus>},
    {kBeyond, &DescribeTextBufferLine},
};

const MetaRegistrationRow kGroups[] = {
    {3, &RegisterContainerInstantiationTables},
};
} // namespace

void ContributeMetaLayerTypes()
{
    ContributeMetaRegistrationRows(MetaRegistrationStage::OperationRegistrars, kRegistrars);
    ContributeMetaRegistrationRows(MetaRegistrationStage::DescriptionGetters, kMetaLayerGetters);
    ContributeMetaRegistrationRows(MetaRegistrationStage::GroupRegistrars, kGroups);
}

void RegisterMetaLayerTypes()
{
    ContributeMetaLayerTypes();
    RegisterMetaTypes();
}

// Element types of the containers whose descriptions come with their owners. Each owner builds
// them from its own start-up row, with its container instantiations in a list of its own folder
// (expanded as meta/ContainerInstantiationList.inl shows), when it lands.
//
//   type                                          owner
//   Handle<T>, HandleLock<T> of resource types     the owners of the resource types
//   ResourceAddress, Scene::AddSceneInfo,          resources, scenes
//     Scene::RemoveSceneInfo
//   PropertySet, PropertySet::KeyInfo,             property sets
//     PropertyValue, the key set
//   LanguageResourceProxy::ModRes,                 localisation
//     Localization::Language, LanguageRes,
//     LanguageResLocal, LanguageLookupMap::DlgIDSet
//   RenderDevice::RenderTargetStackEntry           render device
//   DFA<String>::State<String>                     containers (DFA, with its users)
//   NoteCategory                                   notes
//   InputMapper::RawEvent, InputMapper*            input mapping
//   ChorecorderParameters                          chores (chore recorder)
//   FontConfig, Font::FontCreateParam,             fonts
//     Font::GlyphInfo, FontTool::EnumLanguageSet
//   IdleTransitionSettings, IdleSlotDefaults       idles
//   LuaCallback*, ScriptObject*, JobThreadGroup*   script host, jobs (named pointer spellings)
