#include "meta/MetaRegistration.h"

#include "containers/ContainerInterface.h"
#include "core/math/Color.h"
#include "core/object/DlgObjID.h"
#include "core/object/Ptr.h"
#include "core/math/Quaternion.h"
#include "core/text/Symbol.h"
#include "core/math/Vector2.h"
#include "core/math/Vector3.h"
#include "core/math/Vector4.h"
#include "core/math/ColorHDR.h"
#include "meta/ComparisonOperations.h"
#include "core/object/Flags.h"
#include "meta/IntrinsicOperations.h"
#include "meta/IntrinsicTypes.h"
#include "core/object/BitSetBase.h"
#include "meta/DebugString.h"
#include "meta/EnumWrappers.h"
#include "meta/RenderSwizzleParams.h"
#include "core/math/TRange.h"
#include "meta/ToolProps.h"
#include "core/geometry/BoundingBox.h"
#include "core/geometry/Sphere.h"
#include "core/math/Transform.h"
#include "meta/MetaClassDescription.h"
#include "meta/TextAlignmentTypes.h"
#include "meta/UID.h"
#include "core/diag/TextBuffer.h"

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
    TextBuffer::Line::spDescription = GetMetaClassDescription<TextBuffer::Line>();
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
//   UID::Generator                                 dialog resources (language database)
//   LuaCallback*, ScriptObject*, JobThreadGroup*   script host, jobs (named pointer spellings)
