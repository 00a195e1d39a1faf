#include "text/OverlayInstance.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "animation/Animation.h"
#include "animation/AnimationValueInterfaceBase.h"
#include "chore/Chore.h"
#include "chore/ChoreAgent.h"
#include "chore/ChoreResource.h"
#include "core/math/Color.h"
#include "core/math/Vector3.h"
#include "meta/MetaClassDescription.h"
#include "render/Font.h"
#include "render/ParticleSprite.h"
#include "render/QXTexture.h"

namespace
{
constexpr float kShortestChore = 1e-6f;
constexpr float kVisibleAlpha = 1e-6f;
// Overlay keys are the chore's values of kind 5.
constexpr int32_t kOverlayValueKind = 5;

MetaClassDescription* OverlayKeyType(int32_t index)
{
    switch (index)
    {
    case eOverlayKey_Position: return GetMetaClassDescription<Vector3>();
    case eOverlayKey_Color: return GetMetaClassDescription<Color>();
    case eOverlayKey_Visible: return GetMetaClassDescription<bool>();
    default: return GetMetaClassDescription<float>();
    }
}
} // namespace

OverlayInstance* OverlayInstance::Create(const Handle<QXOverlayData>& overlay)
{
    const QXOverlayData* data = overlay.GetObject();
    if (data == nullptr)
        return nullptr;
    auto* instance = new (std::nothrow) OverlayInstance();
    if (instance == nullptr)
        return nullptr;
    instance->mName = overlay.GetObjectName();
    instance->mhData = overlay;
    instance->mhBackground = data->mParams.mhBackgroundTexture;
    instance->mhChore = data->mParams.mhChore;
    instance->mMinDisplayTime = data->mParams.mMinDisplayTime;
    instance->mFadeTime = data->mParams.mFadeTime;
    if (instance->mhBackground.GetObject() != nullptr)
    {
        instance->Append(new QXOverlayObject_Background(instance->mhBackground));
        instance->mbHasBackground = true;
    }
    for (int32_t i = 0; i < data->mSpriteObjects.GetSize(); ++i)
    {
        const QXOverlayObjectData_Sprite& record = data->mSpriteObjects[i];
        const ParticleSprite* sheet = record.mParams.mhSprite.GetObject();
        if (sheet == nullptr)
            continue;
        const int32_t animation = std::max(sheet->FindAnimation(record.mParams.mAnimation), 0);
        instance->Append(new QXOverlayObject_Sprite(record.mName, record.mParams, animation));
    }
    for (int32_t i = 0; i < data->mTextObjects.GetSize(); ++i)
    {
        const QXOverlayObjectData_Text& record = data->mTextObjects[i];
        if (record.mParams.mhFont.GetObject() == nullptr)
            continue;
        instance->Append(new QXOverlayObject_Text(record.mName, record.mParams));
    }
    return instance;
}

void OverlayInstance::Destroy(OverlayInstance* pInstance)
{
    if (pInstance == nullptr)
        return;
    pInstance->Deactivate();
    while (QXOverlayObject* object = pInstance->mpFirst)
    {
        pInstance->mpFirst = object->mpNext;
        delete object;
    }
    pInstance->mpLast = nullptr;
    pInstance->mObjectCount = 0;
    delete pInstance;
}

void OverlayInstance::Append(QXOverlayObject* pObject)
{
    pObject->mpPrev = mpLast;
    if (mpLast != nullptr)
        mpLast->mpNext = pObject;
    else
        mpFirst = pObject;
    mpLast = pObject;
    ++mObjectCount;
}

AnimationValueInterfaceBase* OverlayInstance::FindOverlayValue(const Animation& animation, int32_t index)
{
    const Symbol* key = GetOverlayKeyName(index);
    if (key == nullptr)
        return nullptr;
    return animation.FindValue(*key, OverlayKeyType(index), kOverlayValueKind, 0);
}

void OverlayInstance::Activate()
{
    if (mbActivated)
        return;
    Chore* chore = mhChore.GetObject();
    if (!mhChore.IsNull())
        mChoreLock = mhChore;
    mChoreLength = chore != nullptr ? std::max(chore->mLength, kShortestChore) : 0.0f;
    mbHasValues = false;
    for (QXOverlayObject* object = mpFirst; object != nullptr; object = object->mpNext)
    {
        const int32_t agent = chore != nullptr ? chore->FindAgentIndex(object->mName) : -1;
        const ChoreAgent* choreAgent = agent >= 0 ? chore->GetAgent(agent) : nullptr;
        const ChoreResource* resource = choreAgent != nullptr ? choreAgent->GetAgentResource() : nullptr;
        if (resource != nullptr)
        {
            for (int32_t i = 0; i < eOverlayKey_Count; ++i)
                object->mpValues[i] = FindOverlayValue(resource->GetControlAnimation(), i);
        }
        mbHasValues = mbHasValues || object->HasValues();
        object->Bind();
    }
    mbActivated = true;
}

void OverlayInstance::Deactivate()
{
    if (!mbActivated)
        return;
    mChoreLock.Clear();
    for (QXOverlayObject* object = mpFirst; object != nullptr; object = object->mpNext)
    {
        for (AnimationValueInterfaceBase*& value : object->mpValues)
        {
            if (value != nullptr && value->mFlags.Test(eAnimValue_OwnedByHolder))
                delete value;
            value = nullptr;
        }
        object->Unbind();
    }
    mbHasValues = false;
    mbActivated = false;
}

void OverlayInstance::ApplyMinimumDisplay()
{
    if (mMinDisplayTime > 0.0f && !(mRemaining > 0.0f) && !mbVisible)
        mRemaining = mMinDisplayTime;
}

void OverlayInstance::Bump(float seconds)
{
    ApplyMinimumDisplay();
    mRemaining = std::max(mRemaining, seconds);
}

void OverlayInstance::SetVisible(bool visible)
{
    if (visible)
        ApplyMinimumDisplay();
    mbVisible = visible;
}

void OverlayInstance::Reset()
{
    mbVisible = false;
    mRemaining = 0.0f;
}

void OverlayInstance::Draw(OverlayDrawSink& sink, float dt, float objectAlpha, float backgroundAlpha)
{
    mRemaining = std::max(mRemaining - dt, 0.0f);
    if (!(mRemaining > 0.0f) && !mbVisible)
        return;
    mTime += dt;
    int32_t width = 0;
    int32_t height = 0;
    sink.GetBackBufferSize(width, height);
    const float choreTime = mChoreLength > 0.0f ? std::fmod(mTime, mChoreLength) : mTime;
    for (QXOverlayObject* object = mpFirst; object != nullptr; object = object->mpNext)
    {
        // Objects without chore values keep their fields: only visibility needs checking.
        if (mbHasValues ? !object->SampleValues(choreTime) : !object->mbVisible)
            continue;
        OverlayObjectDrawParams params = object->MakeDrawParams(mTime);
        params.mTargetWidth = width;
        params.mTargetHeight = height;
        params.mAlpha *= object->mKind == QXOverlayObject::eKind_Background ? backgroundAlpha : objectAlpha;
        if (params.mAlpha > kVisibleAlpha)
            object->Draw(sink, params);
    }
}
