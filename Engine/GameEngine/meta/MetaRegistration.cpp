#include "meta/MetaRegistration.h"

#include "containers/ContainerInterface.h"
#include "core/Color.h"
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
}
