// The table of the mesh render object's key bindings and the binding of an object to a set.

#include "mesh/RenderObject_MeshKeys.h"

#include <array>

#include "core/diag/Diagnostics.h"
#include "mesh/MeshKeyDelegate.h"
#include "mesh/RenderObject_Mesh.h"
#include "properties/PropertySet.h"
#include "render/MeshSceneLightmapData.h"

// Named rather than anonymous: unity builds join these helpers with their neighbours'.
namespace MeshKeyRows
{
using M = RenderObject_Mesh;

// A setter of the mesh itself: the optimised kind.
template <auto Method>
FunctionBase* Own(M& mesh)
{
    return NewMeshKeyDelegate(&mesh, Method);
}

// A setter of the mesh's interface part, owned by the mesh: the complex kind, removed with the
// mesh's callbacks.
template <auto Method>
FunctionBase* Interface(M& mesh)
{
    return NewMeshKeyDelegate(static_cast<RenderObjectInterface*>(&mesh), Method, static_cast<void*>(&mesh));
}

constexpr MeshKeyRow kRows[] = {
    {"Runtime: Visible", &Interface<&RenderObjectInterface::SetVisibleFromKey>},
    {"D3D Mesh", &Own<&M::SetMeshHandle>},
    {"D3D Mesh List", &Own<&M::SetMeshList>},
    {"Camera Facing", &Own<&M::SetCameraFacing>},
    {"Camera Facing Type", &Own<&M::SetCameraFacingType>},
    {"Render Global Scale", &Own<&M::SetGlobalScale>},
    {"Render Axis Scale", &Own<&M::SetAxisScale>},
    {"Render Layer", &Interface<&RenderObjectInterface::SetRenderLayer>},
    {"Render Depth Test", &Own<&M::SetZTest>},
    {"Render Depth Write", &Own<&M::SetZWrite>},
    {"Render Depth Write Alpha", &Own<&M::SetZWriteAlpha>},
    {"Render 3D Alpha", &Own<&M::SetZ3DAlpha>},
    {"Render Texture Overrides", &Own<&M::SetTextureOverrides>},
    {"Render Constant Alpha", &Own<&M::SetConstantAlpha>},
    {"Render Constant Alpha Multiply", &Own<&M::SetConstantAlphaMultiply>},
    {"Render Color Write", &Own<&M::SetColorWrite>},
    {"Render Force As Alpha", &Own<&M::SetForceAsAlpha>},
    {"Render Depth Test Function", &Own<&M::SetZFunc>},
    {"Render Cull", &Own<&M::SetCulling>},
    {"Motion Blur Enabled", &Own<&M::SetMotionBlurEnabled>},
    {"Render Toon Outline", &Own<&M::SetRenderToonOutline>},
    {"Toon Outline Color", &Own<&M::SetToonOutlineColor>},
    {"Override Toon Outline Color", &Own<&M::SetOverrideToonOutlineColor>},
    {"Render NPR Line Falloff", &Own<&M::SetNPRLineFalloff>},
    {"Render NPR Line Falloff", &Own<&M::SetNPRLineAlphaFalloff>},
    {"Render NPR Line Bias", &Own<&M::SetNPRLineBias>},
    {"Render NPR Line Bias", &Own<&M::SetNPRLineAlphaBias>},
    {"Render NPR Line Falloff Override", &Own<&M::SetNPRLineFalloffBiasOverride>},
    {"Render NPR Line Falloff Override", &Own<&M::SetNPRLineAlphaFalloffBiasOverride>},
    {"Render FX Color Enabled", &Own<&M::SetFXColorActive>},
    {"Render Emission Color", &Own<&M::SetEmissionColor>},
    {"Render Color Correction", &Own<&M::SetColorCorrection>},
    {"Force Write Linear Depth", &Own<&M::SetForceWriteLinearDepth>},
    {"Render After Post-Effects", &Own<&M::SetAfterPostEffects>},
    {"Render Static", &Own<&M::SetStatic>},
    {"Render Mask Write", &Own<&M::SetMaskWrite>},
    {"Render Mask Test", &Own<&M::SetMaskTest>},
    {"Render Disable Light Bake", &Own<&M::SetDisableLightBake>},
    {"Render Brush Scale", &Own<&M::SetBrushScale>},
    {"Render Brush Near Detail Bias", &Own<&M::SetBrushNearDetailBias>},
    {"Render Brush Far Detail Bias", &Own<&M::SetBrushFarDetailBias>},
    {"Render Brush Scale By Vertex", &Own<&M::SetBrushScaleByVertex>},
    {"Render Brush Force Enable", &Own<&M::SetBrushForceEnable>},
    {"Render LightEnv Enable", &Own<&M::SetLightEnvEnable>},
    {"Render LightEnv Reflection Enable", &Own<&M::SetLightEnvReflectionEnable>},
    {"Render LightEnv Node", &Own<&M::SetLightEnvNode>},
    {"Render LightEnv Intensity", &Own<&M::SetLightEnvIntensity>},
    {"Render LightEnv Reflection Intensity", &Own<&M::SetLightEnvReflectionIntensity>},
    {"Render Auto Focus Enable", &Own<&M::SetAutoFocusEnable>},
    {"Render LOD Scale", &Own<&M::SetLODScale>},
    {"Render LOD Bias", &Own<&M::SetLODBias>},
    {"Render Material Time", &Own<&M::SetMaterialTime>},
    {"Render Diffuse Color", &Own<&M::SetDiffuseColor>},
    {"Render EnvLight Group", &Own<&M::SetEnvLightGroup>},
    {"Render EnvLight Shadow Cast Groups", &Own<&M::SetEnvLightShadowCastGroups>},
    {"Render EnvLight Shadow Cast Enable", &Own<&M::SetEnvLightShadowCastEnable>},
    {"Render Scene Lightmap Data", &Own<&M::SetSceneLightmapData>},
    {"Render CinLight Rig", &Own<&M::SetCinLightRig>},
};
constexpr size_t kRowCount = sizeof(kRows) / sizeof(kRows[0]);
// 54 of the module's 57 keys, three of them twice, and the agent's visibility.
static_assert(kRowCount == 58, "the mesh render object binds 58 key callbacks");

const std::array<Symbol, kRowCount>& RowSymbols()
{
    static const std::array<Symbol, kRowCount> sSymbols = [] {
        std::array<Symbol, kRowCount> symbols;
        for (size_t i = 0; i < kRowCount; ++i)
            symbols[i] = Symbol(kRows[i].mpKeyName);
        return symbols;
    }();
    return sSymbols;
}
} // namespace MeshKeyRows

const MeshKeyRow* GetMeshKeyRows(size_t& count)
{
    count = MeshKeyRows::kRowCount;
    return MeshKeyRows::kRows;
}

const Symbol& GetMeshKeyRowSymbol(size_t row)
{
    return MeshKeyRows::RowSymbols()[row];
}

void BindMeshKeys(RenderObject_Mesh& mesh, PropertySet& props)
{
    const std::array<Symbol, MeshKeyRows::kRowCount>& symbols = MeshKeyRows::RowSymbols();
    for (size_t i = 0; i < MeshKeyRows::kRowCount; ++i)
    {
        FunctionBase* delegate = MeshKeyRows::kRows[i].mpMakeDelegate(mesh);
        if (delegate == nullptr)
        {
            EngineLog(LogLevel::Report, "RenderObject_Mesh", "no delegate for the key \"%s\": it stays unbound",
                      MeshKeyRows::kRows[i].mpKeyName);
            continue;
        }
        // A set that cannot keep the callback deletes the delegate itself.
        props.AddKeyCallback(symbols[i], delegate);
    }
}
