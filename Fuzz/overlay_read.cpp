// libFuzzer target of overlays ("overlay") and sprite sheets ("sprite"): the first byte picks the
// resource, the rest is read as a binary meta stream into it. Arrays never hold more elements than
// the bytes could carry, a sheet's blend mode is one of -1..14, and whatever reads must write and
// read back to the same bytes. With OVERLAY_READ_FUZZ_SEEDS=<folder> set, the engine's writer puts
// an overlay and a sheet there first.

#include "FuzzSupport.h"
#include "address/ResourceAddress.h"
#include "render/ParticleSprite.h"
#include "render/QXOverlayData.h"
#include "text/TextStartUp.h"

#include <cstdlib>
#include <vector>

namespace
{
template <class T>
void SetName(Handle<T>& handle, const char* name)
{
    handle.SetObject(ResourceAddress(Symbol(name)), GetMetaClassDescription<T>());
}

template <class T>
std::vector<uint8_t> Seed(uint8_t kind, T& object)
{
    std::vector<uint8_t> bytes{kind};
    const std::vector<uint8_t> written = StreamBytes(WriteFuzzObject(object));
    bytes.insert(bytes.end(), written.begin(), written.end());
    return bytes;
}

void WriteSeeds(const char* folder)
{
    QXOverlayData overlay;
    overlay.mName = "saving.overlay";
    QXOverlayObjectData_Sprite* sprite = overlay.mSpriteObjects.AddDefault();
    sprite->mName = Symbol("Spinner");
    SetName(sprite->mParams.mhSprite, "spinner.sprite");
    sprite->mParams.mAnimation = Symbol("spin");
    sprite->mParams.mAnimationSpeed = 12.0f;
    sprite->mParams.mFlags.Set(QXOverlaySpriteParams::eOverlaySprite_AnimationLoop);
    QXOverlayObjectData_Text* text = overlay.mTextObjects.AddDefault();
    text->mName = Symbol("Caption");
    SetName(text->mParams.mhFont, "default.font");
    text->mParams.mText = "Saving...";
    SetName(overlay.mParams.mhBackgroundTexture, "black.d3dtx");
    WriteSeedBytes(folder, 0, ".bin", Seed(0, overlay));

    ParticleSprite sheet;
    sheet.mName = "spinner.sprite";
    SetName(sheet.mhTexture[0], "spinner.d3dtx");
    sheet.mTextureX = 4;
    sheet.mTextureY = 4;
    sheet.mBlendMode.mVal = 8;
    sheet.mAnimations.Push({Symbol("spin"), 0, 8});
    sheet.mAnimations.Push({Symbol("blink"), 8, 2});
    WriteSeedBytes(folder, 1, ".bin", Seed(1, sheet));
}

template <class T, class Check>
void ReadAndCheck(const uint8_t* data, size_t size, Check&& check)
{
    ReadWriteAndCompareFuzzObject<T>(data, size, [&](T& object) { check(object, size); });
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartFuzzEngine(&StartUpToText);
    if (const char* folder = std::getenv("OVERLAY_READ_FUZZ_SEEDS"))
        WriteSeeds(folder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const uint8_t kind = data[0];
    ++data;
    --size;
    if ((kind & 1) == 0)
    {
        ReadAndCheck<QXOverlayData>(data, size, [](QXOverlayData& overlay, size_t bytes) {
            RequireFuzzSetUp(static_cast<size_t>(overlay.mSpriteObjects.GetSize()) <= bytes,
                             "sprites within the bytes");
            RequireFuzzSetUp(static_cast<size_t>(overlay.mTextObjects.GetSize()) <= bytes, "texts within the bytes");
        });
    }
    else
    {
        ReadAndCheck<ParticleSprite>(data, size, [](ParticleSprite& sheet, size_t bytes) {
            RequireFuzzSetUp(static_cast<size_t>(sheet.mAnimations.GetSize()) <= bytes, "animations within the bytes");
            RequireFuzzSetUp(BlendMode::IsValid(sheet.mBlendMode.mVal), "a blend mode of the table");
        });
    }
    return 0;
}
