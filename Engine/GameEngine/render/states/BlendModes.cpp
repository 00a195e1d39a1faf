#include "render/states/BlendModes.h"

#include "render/states/RenderStateBlock.h"

namespace
{

enum BlendAlphaTest : uint8_t
{
    eAlphaTest_None,
    eAlphaTest_Greater127,   // comparison greater, reference 127
    eAlphaTest_LessEqual127, // comparison less or equal, reference 127
};

struct BlendModeRow
{
    int32_t mMode;
    const char* mpName;
    bool mbBlend;
    uint8_t mOp;   // blend operation code, when blending
    uint8_t mSrc;  // source factor code, when blending
    uint8_t mDest; // destination factor code, when blending
    BlendAlphaTest mAlphaTest;
    uint32_t mFeatures; // dynamic feature bits
};

constexpr uint32_t kAT = kBlendModeFeature_AlphaTest;
constexpr uint32_t kVA = kBlendModeFeature_VarAlpha;

// Mode 10 blends with a less-or-equal alpha test but asks for no ALPHA_TEST feature: kept as the
// engine has always had it, since programs are keyed by these features.
constexpr BlendModeRow kBlendModes[] = {
    {-1, "Default", false, 0, 0, 0, eAlphaTest_None, 0},
    {0, "Normal", false, 0, 0, 0, eAlphaTest_None, 0},
    {1, "Alpha", true, eRSBlendOp_Add, eRSBlend_SrcAlpha, eRSBlend_InvSrcAlpha, eAlphaTest_None, kVA},
    {2, "Alpha Alpha Test", true, eRSBlendOp_Add, eRSBlend_SrcAlpha, eRSBlend_InvSrcAlpha, eAlphaTest_Greater127,
     kAT | kVA},
    {3, "Alpha Test", false, 0, 0, 0, eAlphaTest_Greater127, kAT},
    {4, "Inverse Alpha Test", false, 0, 0, 0, eAlphaTest_LessEqual127, kAT},
    {5, "Add", true, eRSBlendOp_Add, eRSBlend_SrcAlpha, eRSBlend_One, eAlphaTest_None, 0},
    {6, "Multiply", true, eRSBlendOp_Add, eRSBlend_DestColor, eRSBlend_Zero, eAlphaTest_None, 0},
    {7, "Inverse Multiply", true, eRSBlendOp_Add, eRSBlend_Zero, eRSBlend_InvSrcColor, eAlphaTest_None, 0},
    {8, "Alpha Add", true, eRSBlendOp_Add, eRSBlend_SrcAlpha, eRSBlend_One, eAlphaTest_None, kVA},
    {9, "Alpha Subtract", true, eRSBlendOp_RevSubtract, eRSBlend_SrcAlpha, eRSBlend_One, eAlphaTest_None, kVA},
    {10, "Alpha Inverse Alpha Test", true, eRSBlendOp_Add, eRSBlend_SrcAlpha, eRSBlend_InvSrcAlpha,
     eAlphaTest_LessEqual127, kVA},
    {11, "Add Alpha Test", true, eRSBlendOp_Add, eRSBlend_SrcAlpha, eRSBlend_One, eAlphaTest_Greater127, kAT},
    {12, "Add Inverse Alpha Test", true, eRSBlendOp_Add, eRSBlend_SrcAlpha, eRSBlend_One, eAlphaTest_LessEqual127, kAT},
    {13, "Multiply Alpha Test", true, eRSBlendOp_Add, eRSBlend_DestColor, eRSBlend_Zero, eAlphaTest_Greater127, kAT},
    {14, "Multiply Inverse Alpha Test", true, eRSBlendOp_Add, eRSBlend_DestColor, eRSBlend_Zero,
     eAlphaTest_LessEqual127, kAT},
};

constexpr bool BlendModesInOrder()
{
    int32_t expected = -1;
    for (const BlendModeRow& row : kBlendModes)
    {
        if (row.mMode != expected++)
            return false;
    }
    return true;
}
static_assert(BlendModesInOrder(), "row i holds mode i - 1: lookups index the table");

// Numbers outside the table blend nothing and test nothing.
constexpr BlendModeRow kNoBlendMode = {0, nullptr, false, 0, 0, 0, eAlphaTest_None, 0};

const BlendModeRow& FindBlendMode(int32_t blendMode)
{
    const int32_t index = blendMode + 1;
    if (index < 0 || index >= static_cast<int32_t>(sizeof(kBlendModes) / sizeof(kBlendModes[0])))
        return kNoBlendMode;
    return kBlendModes[index];
}

constexpr uint32_t kAlphaTestReference = 127;

} // namespace

void QXRenderStateBlock::SetBlendMode(QXRenderStateBlock& block, int32_t blendMode, bool bAlphaTestAllowed)
{
    const BlendModeRow& row = FindBlendMode(blendMode);
    SetField(block, eRSField_Blend, row.mbBlend ? 1u : 0u);
    if (row.mbBlend)
    {
        SetField(block, eRSField_BlendOp, row.mOp);
        SetField(block, eRSField_SrcBlend, row.mSrc);
        SetField(block, eRSField_DestBlend, row.mDest);
    }
    if (row.mAlphaTest != eAlphaTest_None && bAlphaTestAllowed)
    {
        SetField(block, eRSField_AlphaTest, 1);
        SetField(block, eRSField_AlphaTestFunc,
                 row.mAlphaTest == eAlphaTest_Greater127 ? eRSCompare_Greater : eRSCompare_LessEqual);
        SetField(block, eRSField_AlphaTestRef, kAlphaTestReference);
    }
    else
    {
        SetField(block, eRSField_AlphaTest, 0);
    }
}

const char* GetBlendModeName(int32_t blendMode)
{
    return FindBlendMode(blendMode).mpName;
}

void SetBlendModePassFlags(int32_t blendMode, uint32_t& dynamicWord)
{
    dynamicWord |= FindBlendMode(blendMode).mFeatures;
}

int32_t GetTranslucentBlendMode(int32_t blendMode)
{
    switch (blendMode)
    {
    case -1:
    case 0: return 1;
    case 3: return 2;
    case 4: return 10;
    case 5: return 8;
    default: return blendMode;
    }
}
