// libFuzzer target of the arguments of the render settings (category 30), meshes (33) and textures
// and photos (37) script functions. The bytes are cut at zero bytes into texts; every function is
// called with up to four arguments, each of a kind the input picks: the text, the text as a mesh or
// texture name the object cache holds, a number read from the input, NaN, 10^9, a negative number,
// infinity, a boolean, a table or nil. No function may raise a script error or crash; afterwards the
// resolution scale is a number from 0 to 1, the global LOD scale one from 0 to 1000, the quality
// level one of the four, the render delay not negative, and the cached texture's sampler word
// differs from its start at most in the filtering bit. With RENDER_SCRIPT_ARGS_FUZZ_SEEDS=<folder>
// set, seeds are first written there.

#include "FuzzSupport.h"
#include "lua.hpp"
#include "mesh/MeshStartUp.h"
#include "mesh/RenderObject_Mesh.h"
#include "render/D3DMesh.h"
#include "render/QXTexture.h"
#include "render/config/RenderDevice.h"
#include "render/config/RenderFeatures.h"
#include "resources/ObjCacheMgr.h"
#include "scene/camera/CameraLayer.h"
#include "scene/render/RenderControl.h"
#include "script/host/ScriptManager.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace
{
// Every function of the three categories but RenderTargetDebugDump and RenderSetMultithreadEnable,
// which only hand frames to a render thread (none runs here).
const char* const kFuzzedFunctions[] = {
    "RenderSetTextureQuality",
    "RenderPreloadShader",
    "RenderGetGamma",
    "RenderSetGamma",
    "RenderAfterEffectsOnOff",
    "RenderSetFXShadowsRenderingQuality",
    "RenderSetFXToonRenderingQuality",
    "RenderSetAspectRatio",
    "RenderGetAspectRatio",
    "RenderGetDeviceResolution",
    "RenderGetScreenResolution",
    "RenderForce_16_by_9_AspectRatio",
    "RenderSetSelectDimAmountAE",
    "RenderSetAgentSelectableAE",
    "ResetShaderEmulation",
    "RenderSetIphoneEmulation",
    "RenderGetScale",
    "RenderSetScaleForResolution",
    "RenderSetScale",
    "RenderGetFeatureSupported",
    "RenderGetFeatureEnabled",
    "RenderSetFeatureEnabled",
    "RenderSetCurQualityLevel",
    "RenderUseLightsRadiusForDistances",
    "RenderGetCurQualityLevel",
    "RenderGetQualityLevels",
    "RenderGetDisplayResolutions",
    "TestResolution",
    "RenderSetScreenSize",
    "ScreenShot",
    "RenderSetQualityLevel",
    "RenderGetQualityLevel",
    "RenderLightmaps",
    "RenderIsRendering",
    "RenderDelay",
    "RenderEnable",
    "RenderFullscreenTexture",
    "RenderSetRebootTexture",
    "RenderReset",
    "Render",
    "MeshSetGlobalLODScale",
    "MeshGetDiffuseTexture",
    "MeshSetDiffuseTexture",
    "MeshSetAlphaMode",
    "MeshGetAlphaMode",
    "MeshGetVertCount",
    "TextureTestCollision2",
    "TextureTestCollision",
    "TextureGetPixel",
    "TextureSetFiltering",
    "TextureGetMipMapping",
    "Photo_GetPhotoTexture",
    "Photo_LoadPhotos",
    "Photo_SavePhotos",
    "Photo_IsPhotoReady",
    "Photo_CapturePhoto",
    "Photo_IsSlotUsed",
};

constexpr const char* kMeshName = "fuzz_crate.d3dmesh";
constexpr const char* kTextureName = "fuzz_stone.d3dtx";
constexpr uint32_t kFilteringBit = 0x100;
QXTexture* gTexture = nullptr;
HandleBase* gHeldRecords[2] = {};
uint32_t gSamplerWord = 0;

// One argument of kind 0..11.
void PushArgument(lua_State* L, int kind, const std::string& text, double number)
{
    switch (kind)
    {
    case 0: lua_pushlstring(L, text.data(), text.size()); break;
    case 1: lua_pushstring(L, kMeshName); break;
    case 2: lua_pushstring(L, kTextureName); break;
    case 3: lua_pushnumber(L, static_cast<lua_Number>(number)); break;
    case 4: lua_pushnumber(L, std::numeric_limits<lua_Number>::quiet_NaN()); break;
    case 5: lua_pushnumber(L, static_cast<lua_Number>(1e9)); break;
    case 6: lua_pushnumber(L, static_cast<lua_Number>(-1e9 * (text.size() + 1) / 7.0)); break;
    case 7: lua_pushnumber(L, std::numeric_limits<lua_Number>::infinity()); break;
    case 8: lua_pushboolean(L, text.size() & 1); break;
    case 9:
        lua_createtable(L, 0, 2);
        lua_pushnumber(L, static_cast<lua_Number>(number));
        lua_setfield(L, -2, "x");
        lua_pushnumber(L, std::numeric_limits<lua_Number>::quiet_NaN());
        lua_setfield(L, -2, "y");
        break;
    case 10: lua_pushnumber(L, -1); break;
    default: lua_pushnil(L); break;
    }
}

void Check(bool holds)
{
    if (!holds)
        std::abort();
}

void WriteRenderScriptArgSeeds(const char* folder)
{
    const std::vector<std::string> seeds = {std::string("\x01\x02\x03") + '\0' + "shadows" + '\0' + "8",
                                            std::string("\x04\x05\x06") + '\0' + "SSAO" + '\0' + "-2",
                                            std::string("\x07\x08\x09") + '\0' + "" + '\0' + "nan",
                                            std::string("\x0a\x0b\x00", 3) + std::string(300, 'q')};
    int n = 0;
    for (const std::string& seed : seeds)
        WriteSeedBytes(folder, n++, ".bin", std::vector<uint8_t>(seed.begin(), seed.end()));
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartFuzzEngine(&StartUpToMesh);
    BootScripting(false, false);
    RequireFuzzSetUp(GetLuaState() != nullptr, "the script state");
    RenderFeatures::Create();
    RenderDevice::SetRenderViewSize(640, 360);
    auto* mesh = static_cast<D3DMesh*>(GetMetaClassDescription<D3DMesh>()->New());
    RequireFuzzSetUp(mesh != nullptr, "the mesh");
    mesh->mMeshData.mVertexCount = 36;
    mesh->mMeshData.mMaterials.Push(QXMeshMaterial());
    mesh->mMeshData.mMaterials.Push(QXMeshMaterial());
    HandleBase meshRecord =
        ObjCacheMgr::Get()->AddObject(ResourceAddress(Symbol(kMeshName)), mesh, GetMetaClassDescription<D3DMesh>());
    RequireFuzzSetUp(meshRecord.GetHandleObjectInfo() != nullptr, "the cached mesh");
    gTexture = static_cast<QXTexture*>(GetMetaClassDescription<QXTexture>()->New());
    RequireFuzzSetUp(gTexture != nullptr, "the texture");
    gTexture->SetName(String("fuzz_stone.tga"));
    HandleBase textureRecord = ObjCacheMgr::Get()->AddObject(ResourceAddress(Symbol(kTextureName)), gTexture,
                                                             GetMetaClassDescription<QXTexture>());
    RequireFuzzSetUp(textureRecord.GetHandleObjectInfo() != nullptr, "the cached texture");
    // The records stay referenced for the whole run.
    gHeldRecords[0] = new HandleBase(meshRecord);
    gHeldRecords[1] = new HandleBase(textureRecord);
    gSamplerWord = gTexture->mSamplerState.mData;
    if (const char* folder = std::getenv("RENDER_SCRIPT_ARGS_FUZZ_SEEDS"))
        WriteRenderScriptArgSeeds(folder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    lua_State* L = GetLuaState();
    std::vector<std::string> texts(1);
    for (size_t i = 0; i < size && texts.size() < 5; ++i)
    {
        if (data[i] == 0)
            texts.emplace_back();
        else
            texts.back().push_back(static_cast<char>(data[i]));
    }
    double number = 0.0;
    if (size >= sizeof(double))
        std::memcpy(&number, data + size - sizeof(double), sizeof(double));
    const uint32_t kinds = size >= 3 ? (data[0] | (data[1] << 8) | (data[2] << 16)) : 0;
    for (const char* function : kFuzzedFunctions)
    {
        for (size_t t = 0; t < texts.size(); ++t)
        {
            const int top = lua_gettop(L);
            lua_getglobal(L, function);
            Check(lua_type(L, -1) == LUA_TFUNCTION);
            const int count = static_cast<int>((kinds + t) % 5);
            for (int a = 0; a < count; ++a)
                PushArgument(L, static_cast<int>(((kinds >> (a * 4)) + t + a) % 12),
                             texts[(t + static_cast<size_t>(a)) % texts.size()], number);
            if (lua_pcall(L, count, LUA_MULTRET, 0) != LUA_OK)
                std::abort();
            lua_settop(L, top);
        }
    }
    const float scale = RenderFeatures::GetResolutionScale();
    Check(scale >= 0.0f && scale <= 1.0f);
    const float lodScale = GetGlobalLODScale();
    Check(lodScale >= 0.0f && lodScale <= 1000.0f);
    const int32_t level = RenderFeatures::GetQualityLevel();
    Check(level >= 0 && level < eRenderQuality_Count);
    Check(GetRenderDelayFrames() >= 0);
    Check((gTexture->mSamplerState.mData & ~kFilteringBit) == (gSamplerWord & ~kFilteringBit));
    // Each input starts from the same settings.
    ResetRenderDelayFrames();
    SetRenderEnabled(true);
    SetGlobalLODScale(1.0f);
    RenderFeatures::SetResolutionScale(1.0f);
    RenderDevice::SetDeviceSettingsDirty(false);
    gTexture->mSamplerState.mData = gSamplerWord;
    return 0;
}
