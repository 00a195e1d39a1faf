#include "meta/MetaRegistration.h"

#include "containers/ContainerInterface.h"
#include "core/Color.h"
#include "core/DlgObjID.h"
#include "core/Ptr.h"
#include "core/Quaternion.h"
#include "core/Symbol.h"
#include "core/Vector2.h"
#include "core/Vector3.h"
#include "core/Vector4.h"
#include "meta/ColorHDR.h"
#include "meta/ComparisonOperations.h"
#include "meta/Flags.h"
#include "meta/IntrinsicOperations.h"
#include "meta/IntrinsicTypes.h"
#include "meta/BitSetBase.h"
#include "meta/DebugString.h"
#include "meta/EnumWrappers.h"
#include "meta/RenderSwizzleParams.h"
#include "meta/TRange.h"
#include "meta/ToolProps.h"
#include "core/BoundingBox.h"
#include "core/Sphere.h"
#include "core/Transform.h"
#include "meta/MetaClassDescription.h"
#include "meta/TextAlignmentTypes.h"
#include "meta/UID.h"

void RegisterIntrinsicMetaTypes()
{
    RegisterRuntimeNamedIntrinsics();
    RegisterToStringOperations();
    RegisterFromStringOperations();
    RegisterStateCrcOperations();
    RegisterEquivalenceOperations();
    RegisterConvertFromOperations();
    RegisterComparisonOperations();
    RegisterArithmeticOperations();
}

void RegisterCoreValueMetaTypes()
{
    GetMetaClassDescription<Symbol>();
    GetMetaClassDescription<Vector2>();
    GetMetaClassDescription<Vector3>();
    GetMetaClassDescription<Vector4>();
    GetMetaClassDescription<Color>();
    GetMetaClassDescription<Quaternion>();
    GetMetaClassDescription<ContainerInterface>();
    GetMetaClassDescription<Ptr<PtrBase>>();
    GetMetaClassDescription<UID::Owner>();
    GetMetaClassDescription<Flags>();
    GetMetaClassDescription<ColorHDR>();
    GetMetaClassDescription<EnumBase>();
    GetMetaClassDescription<TextAlignmentType>();
    GetMetaClassDescription<EnumHTextAlignmentType>();
    GetMetaClassDescription<EnumVTextAlignmentType>();
    GetMetaClassDescription<DlgObjID>();
    GetMetaClassDescription<DebugString>();
    GetMetaClassDescription<Transform>();
    GetMetaClassDescription<TRange<float>>();
    GetMetaClassDescription<BoundingBox>();
    GetMetaClassDescription<Sphere>();
    GetMetaClassDescription<BitSetBase<1>>();
    GetMetaClassDescription<BitSetBase<2>>();
    GetMetaClassDescription<ToolProps>();
    GetMetaClassDescription<RenderSwizzleParams>();
    GetMetaClassDescription<EnumMeshDebugRenderType>();
    GetMetaClassDescription<EnumPlatformType>();
    GetMetaClassDescription<RecordingUtils::EnumRecordingStatus>();
}

// Element types of the containers whose descriptions come with their owners. Each owner adds its
// getter here (and the matching rows of meta/ContainerRegistrationTable.cpp) when it lands.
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
//   UID::Generator                                 dialog resources (language database)
//   LuaCallback*, ScriptObject*, JobThreadGroup*   script host, jobs (named pointer spellings)
