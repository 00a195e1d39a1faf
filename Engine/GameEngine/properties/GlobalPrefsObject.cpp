#include "properties/GlobalPrefsObject.h"

#include "core/object/FunctionBase.h"
#include "properties/GlobalPrefs.h"
#include "properties/PropertySet.h"
#include "properties/PropertySetTypeSupport.h"

// The registry and the kind lists, made on first use (objects register during static construction).
struct GlobalPrefsRegistry
{
    struct Chain
    {
        int32_t mCount = 0;
        GlobalPrefsObjectBase* mpFirst = nullptr;
        GlobalPrefsObjectBase* mpLast = nullptr;
    };
    Chain mAll;
    Chain mKinds[GlobalPrefsObjectBase::kKindCount];

    static GlobalPrefsRegistry& Get()
    {
        static GlobalPrefsRegistry sRegistry;
        return sRegistry;
    }

    void Link(GlobalPrefsObjectBase* pObject)
    {
        pObject->mpPrev = mAll.mpLast;
        pObject->mpNext = nullptr;
        (mAll.mpLast != nullptr ? mAll.mpLast->mpNext : mAll.mpFirst) = pObject;
        mAll.mpLast = pObject;
        ++mAll.mCount;
        Chain& kind = mKinds[pObject->mKindIndex];
        pObject->mpKindPrev = kind.mpLast;
        pObject->mpKindNext = nullptr;
        (kind.mpLast != nullptr ? kind.mpLast->mpKindNext : kind.mpFirst) = pObject;
        kind.mpLast = pObject;
        ++kind.mCount;
        pObject->mbLinked = true;
    }

    void Unlink(GlobalPrefsObjectBase* pObject)
    {
        if (!pObject->mbLinked)
            return;
        (pObject->mpPrev != nullptr ? pObject->mpPrev->mpNext : mAll.mpFirst) = pObject->mpNext;
        (pObject->mpNext != nullptr ? pObject->mpNext->mpPrev : mAll.mpLast) = pObject->mpPrev;
        --mAll.mCount;
        Chain& kind = mKinds[pObject->mKindIndex];
        (pObject->mpKindPrev != nullptr ? pObject->mpKindPrev->mpKindNext : kind.mpFirst) = pObject->mpKindNext;
        (pObject->mpKindNext != nullptr ? pObject->mpKindNext->mpKindPrev : kind.mpLast) = pObject->mpKindPrev;
        --kind.mCount;
        pObject->mpPrev = pObject->mpNext = pObject->mpKindPrev = pObject->mpKindNext = nullptr;
        pObject->mbLinked = false;
    }
};

namespace
{
// The key callback of one object: hands the value and its type to the object, which takes only a
// value of its own type.
class GlobalPrefsKeyCallback final : public FunctionBase
{
public:
    GlobalPrefsKeyCallback(GlobalPrefsObjectBase* pObject, GlobalPrefsObjectBase::ChangeFn change)
        : mpObject(pObject), mChange(change)
    {
    }
    bool Equals(const FunctionBase* pOther) const override
    {
        const auto* other = dynamic_cast<const GlobalPrefsKeyCallback*>(pOther);
        return other != nullptr && other->mpObject == mpObject && other->mChange == mChange;
    }
    void* GetObject() const override { return mpObject; }
    void Call(const void* pArg, MetaClassDescription* pArgDescription) override
    {
        mChange(mpObject, pArg, pArgDescription);
    }

    POOLED_ALLOCATION("MethodComplexImpl")

private:
    GlobalPrefsObjectBase* mpObject;
    GlobalPrefsObjectBase::ChangeFn mChange;
};
} // namespace

GlobalPrefsObjectBase::GlobalPrefsObjectBase(int32_t kind, Symbol key, StoreFn store, BindFn bind, ReleaseFn release)
    : mKindIndex(kind < 0 || kind >= kKindCount ? 0 : kind), mPrefKey(key), mStoreFn(store), mBindFn(bind),
      mReleaseFn(release)
{
    GlobalPrefsRegistry::Get().Link(this);
}

GlobalPrefsObjectBase::~GlobalPrefsObjectBase()
{
    GlobalPrefsRegistry::Get().Unlink(this);
}

void GlobalPrefsObjectBase::BindKey(PropertySet* pPrefs, ChangeFn change)
{
    PropertySet* owner = nullptr;
    if (PropertySet::KeyInfo* info = pPrefs->FindKeyInfo(mPrefKey, PropertySet::eFind_WithParents, &owner))
        change(this, info->mValue.GetValuePtr(), info->mValue.GetType());
    pPrefs->AddKeyCallback(mPrefKey, new GlobalPrefsKeyCallback(this, change));
}

void GlobalPrefsObjectBase::ReadAll()
{
    HandleLock<PropertySet> prefs(GetGlobalPrefs());
    PropertySet* set = prefs.GetObject();
    if (set == nullptr)
        return;
    for (GlobalPrefsObjectBase* object = GlobalPrefsRegistry::Get().mAll.mpFirst; object != nullptr;
         object = object->mpNext)
        object->mBindFn(object, set);
}

void GlobalPrefsObjectBase::ReleaseAll(bool restarting)
{
    GlobalPrefsRegistry& registry = GlobalPrefsRegistry::Get();
    HandleLock<PropertySet> prefs(GetGlobalPrefs());
    PropertySet* set = prefs.GetObject();
    for (GlobalPrefsObjectBase* object = registry.mAll.mpFirst; object != nullptr; object = object->mpNext)
    {
        if (set != nullptr)
            set->RemoveAllCallbacks(object, Symbol());
        object->mReleaseFn(object);
    }
    if (restarting)
        return;
    while (registry.mAll.mpFirst != nullptr)
        registry.Unlink(registry.mAll.mpFirst);
}

int32_t GlobalPrefsObjectBase::GetRegisteredCount()
{
    return GlobalPrefsRegistry::Get().mAll.mCount;
}

bool GlobalPrefsTypeMatches(MetaClassDescription* pType, MetaClassDescription* pWanted)
{
    if (pType == nullptr)
        return false;
    if (pType == pWanted)
        return true;
    return (pType->mFlags & MetaClassDescription::eFlag_ScriptEnum) != 0 &&
           (pWanted->mFlags & MetaClassDescription::eFlag_ScriptEnum) != 0 && pType->mClassSize == pWanted->mClassSize;
}

void GlobalPrefsStore(PropertySet* pPrefs, Symbol key, const void* pValue, MetaClassDescription* pType)
{
    PropertySet* owner = nullptr;
    if (PropertySet::KeyInfo* info = pPrefs->FindKeyInfo(key, PropertySet::eFind_Create, &owner))
        info->SetValue(owner, pValue, pType);
}

bool GlobalPrefsEquals(const void* pValue, MetaClassDescription* pType, const void* pOther)
{
    return MetaEquals(pValue, pType, pOther);
}
