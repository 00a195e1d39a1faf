// Descriptions of the overlay resource ("overlay") and its records, and of the sprite sheet
// ("sprite") and its animations. Both resources are stored member by member and take their resource
// name into mName. An overlay names a chore and a dialog, whose handles the acting layer above
// describes: their member types are found by name when the overlay is described, which the text
// layer's start-up does after the acting layer's.

#include <cstddef>

#include "meta/MetaDescriptionTables.h"
#include "meta/MetaOperations.h"
#include "render/BlendMode.h"
#include "render/Font.h"
#include "render/OverlayContainers.h"
#include "resources/HandleTypeSupport.h"
#include "streams/MetaStreamSerializeDefault.h"

namespace
{
constexpr uint32_t kNameFlag = MetaMemberDescription::eFlag_Flag20;
constexpr uint32_t kFlagSet = MetaMemberDescription::eFlag_FlagSet;

MetaClassDescription* ChoreHandleDescription()
{
    return FindMetaClassDescription(Symbol("Handle<Chore>"));
}
MetaClassDescription* DlgHandleDescription()
{
    return FindMetaClassDescription(Symbol("Handle<Dlg>"));
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void DescribeOverlayParams(MetaClassDescription* d)
{
    using P = QXOverlayParams;
    static MetaMemberDescription sMembers[4];
    BeginDescription<P>(d, "QXOverlayParams");
    AddMemberRows(
        d, sMembers,
        {
            {"mhBackgroundTexture", offsetof(P, mhBackgroundTexture), &GetMetaClassDescription<Handle<QXTexture>>},
            {"mhChore", offsetof(P, mhChore), &ChoreHandleDescription},
            {"mMinDisplayTime", offsetof(P, mMinDisplayTime), &GetMetaClassDescription<float>},
            {"mFadeTime", offsetof(P, mFadeTime), &GetMetaClassDescription<float>},
        });
}

void DescribeOverlaySpriteParams(MetaClassDescription* d)
{
    using P = QXOverlaySpriteParams;
    static MetaMemberDescription sMembers[6];
    static MetaEnumDescription sLoopBit;
    BeginDescription<P>(d, "QXOverlaySpriteParams");
    AddMemberRows(d, sMembers,
                  {
                      {"mhSprite", offsetof(P, mhSprite), &GetMetaClassDescription<Handle<ParticleSprite>>},
                      {"mInitialPosition", offsetof(P, mInitialPosition), &GetMetaClassDescription<Vector2>},
                      {"mSize", offsetof(P, mSize), &GetMetaClassDescription<Vector2>},
                      {"mAnimation", offsetof(P, mAnimation), &GetMetaClassDescription<Symbol>},
                      {"mAnimationSpeed", offsetof(P, mAnimationSpeed), &GetMetaClassDescription<float>},
                      {"mFlags", offsetof(P, mFlags), &GetMetaClassDescription<Flags>, kFlagSet},
                  });
    sLoopBit = MetaEnumDescription();
    sLoopBit.mpEnumName = "eOverlaySprite_AnimationLoop";
    sLoopBit.mEnumIntValue = static_cast<int32_t>(P::eOverlaySprite_AnimationLoop);
    sMembers[5].AddEnumValue(&sLoopBit);
}

void DescribeOverlayTextParams(MetaClassDescription* d)
{
    using P = QXOverlayTextParams;
    static MetaMemberDescription sMembers[5];
    BeginDescription<P>(d, "QXOverlayTextParams");
    AddMemberRows(d, sMembers,
                  {
                      {"mhFont", offsetof(P, mhFont), &GetMetaClassDescription<Handle<Font>>},
                      {"mhDlg", offsetof(P, mhDlg), &DlgHandleDescription},
                      {"mDlgNodeName", offsetof(P, mDlgNodeName), &GetMetaClassDescription<Symbol>},
                      {"mText", offsetof(P, mText), &GetMetaClassDescription<String>},
                      {"mInitialPosition", offsetof(P, mInitialPosition), &GetMetaClassDescription<Vector2>},
                  });
}

void DescribeOverlaySpriteObject(MetaClassDescription* d)
{
    using O = QXOverlayObjectData_Sprite;
    static MetaMemberDescription sMembers[2];
    BeginDescription<O>(d, "QXOverlayObjectData_Sprite");
    AddMemberRows(d, sMembers,
                  {
                      {"mName", offsetof(O, mName), &GetMetaClassDescription<Symbol>},
                      {"mParams", offsetof(O, mParams), &GetMetaClassDescription<QXOverlaySpriteParams>},
                  });
}

void DescribeOverlayTextObject(MetaClassDescription* d)
{
    using O = QXOverlayObjectData_Text;
    static MetaMemberDescription sMembers[2];
    BeginDescription<O>(d, "QXOverlayObjectData_Text");
    AddMemberRows(d, sMembers,
                  {
                      {"mName", offsetof(O, mName), &GetMetaClassDescription<Symbol>},
                      {"mParams", offsetof(O, mParams), &GetMetaClassDescription<QXOverlayTextParams>},
                  });
}

void DescribeOverlayData(MetaClassDescription* d)
{
    using O = QXOverlayData;
    static MetaMemberDescription sMembers[4];
    static MetaOperationDescription sOperations[2];
    BeginDescription<O>(d, "QXOverlayData");
    d->mpExt = "overlay";
    AddMemberRows(
        d, sMembers,
        {
            {"mName", offsetof(O, mName), &GetMetaClassDescription<String>, kNameFlag},
            {"mSpriteObjects", offsetof(O, mSpriteObjects),
             &GetMetaClassDescription<DCArray<QXOverlayObjectData_Sprite>>},
            {"mTextObjects", offsetof(O, mTextObjects), &GetMetaClassDescription<DCArray<QXOverlayObjectData_Text>>},
            {"mParams", offsetof(O, mParams), &GetMetaClassDescription<QXOverlayParams>},
        });
    AddOperationRows(d, sOperations,
                     {
                         {eMetaOpId_Serialize, &MetaOperation_SerializeDefault, nullptr},
                         {eMetaOpId_SetObjectName, &QXOverlayData::MetaOperation_SetObjectName, nullptr},
                     });
}

void DescribeSpriteAnimation(MetaClassDescription* d)
{
    using A = ParticleSprite::Animation;
    static MetaMemberDescription sMembers[3];
    BeginDescription<A>(d, "ParticleSprite::Animation");
    AddMemberRows(d, sMembers,
                  {
                      {"mName", offsetof(A, mName), &GetMetaClassDescription<Symbol>},
                      {"mStartFrame", offsetof(A, mStartFrame), &GetMetaClassDescription<int32_t>},
                      {"mFrameCount", offsetof(A, mFrameCount), &GetMetaClassDescription<int32_t>},
                  });
}

void DescribeParticleSprite(MetaClassDescription* d)
{
    using S = ParticleSprite;
    static MetaMemberDescription sMembers[7];
    static MetaOperationDescription sOperations[2];
    BeginDescription<S>(d, "ParticleSprite");
    d->mpExt = "sprite";
    AddMemberRows(
        d, sMembers,
        {
            {"mName", offsetof(S, mName), &GetMetaClassDescription<String>, kNameFlag},
            {"mhTexture", offsetof(S, mhTexture), &GetMetaClassDescription<SArray<Handle<QXTexture>, 1>>},
            {"mTextureX", offsetof(S, mTextureX), &GetMetaClassDescription<int32_t>},
            {"mTextureY", offsetof(S, mTextureY), &GetMetaClassDescription<int32_t>},
            {"mSpriteSize", offsetof(S, mSpriteSize), &GetMetaClassDescription<Vector2>},
            {"mBlendMode", offsetof(S, mBlendMode), &GetMetaClassDescription<BlendMode>},
            {"mAnimations", offsetof(S, mAnimations), &GetMetaClassDescription<DCArray<ParticleSprite::Animation>>},
        });
    AddOperationRows(d, sOperations,
                     {
                         {eMetaOpId_Serialize, &MetaOperation_SerializeDefault, nullptr},
                         {eMetaOpId_SetObjectName, &ParticleSprite::MetaOperation_SetObjectName, nullptr},
                     });
}
#pragma GCC diagnostic pop

} // namespace

META_DESCRIPTION_GETTER(QXOverlayParams, &DescribeOverlayParams)
META_DESCRIPTION_GETTER(QXOverlaySpriteParams, &DescribeOverlaySpriteParams)
META_DESCRIPTION_GETTER(QXOverlayTextParams, &DescribeOverlayTextParams)
META_DESCRIPTION_GETTER(QXOverlayObjectData_Sprite, &DescribeOverlaySpriteObject)
META_DESCRIPTION_GETTER(QXOverlayObjectData_Text, &DescribeOverlayTextObject)
META_DESCRIPTION_GETTER(QXOverlayData, &DescribeOverlayData)
META_DESCRIPTION_GETTER(ParticleSprite::Animation, &DescribeSpriteAnimation)
META_DESCRIPTION_GETTER(ParticleSprite, &DescribeParticleSprite)
