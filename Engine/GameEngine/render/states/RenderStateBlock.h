#pragma once

// The fixed-function pipeline state of a draw (depth, stencil, culling, blending, alpha test) packed
// into three 32-bit words holding 32 fields. The bit layout follows from the field widths alone:
// fields go in index order from bit 0 of word 0 upwards, and a field that does not fit into the bits
// left in a word starts at bit 0 of the next. The widths are also hashed into every effect's stamp,
// so the layout never changes: it is computed at compile time, and every accessor is a pure function
// that any thread may call.

#include <cstdint>

#include "containers/SArray.h"
#include "meta/MetaFwd.h"

// The fields by index, as the back end reads them.
enum RenderStateField : uint32_t
{
    eRSField_SlopeDepthBias = 0,
    eRSField_DepthTest = 1,
    eRSField_DepthWrite = 2,
    eRSField_DepthFunc = 3, // comparison code
    eRSField_CullMode = 4,  // 0 none, 1 back faces, 2 front faces
    eRSField_FrontClockwise = 5,
    eRSField_AlphaToCoverage = 6,
    eRSField_AlphaTest = 7,
    eRSField_AlphaTestFunc = 8, // comparison code
    eRSField_AlphaTestRef = 9,  // 0 to 255
    eRSField_Blend = 10,
    eRSField_BlendOp = 11,        // blend operation code
    eRSField_SrcBlend = 12,       // blend factor code
    eRSField_DestBlend = 13,      // blend factor code
    eRSField_ColorWriteMask = 14, // bit 0 red, 1 green, 2 blue, 3 alpha
    eRSField_SeparateAlphaBlend = 15,
    eRSField_AlphaBlendOp = 16,
    eRSField_AlphaSrcBlend = 17,
    eRSField_AlphaDestBlend = 18,
    eRSField_Stencil = 19,
    eRSField_StencilFailOp = 20, // stencil operation code
    eRSField_StencilDepthFailOp = 21,
    eRSField_StencilPassOp = 22,
    eRSField_StencilFunc = 23, // comparison code
    eRSField_StencilRef = 24,
    eRSField_StencilReadMask = 25,
    eRSField_StencilWriteMask = 26,
    eRSField_Wireframe = 27,
    eRSField_UnreadFlag = 28, // set by one lighting pass; no device state reads it
    eRSField_ConstantDepthBias = 29,
    eRSField_Scissor = 30,
    eRSField_DepthClip = 31,
    eRSField_Count = 32,
};

// Comparison codes (depth, alpha test, stencil).
enum RenderStateCompare : uint32_t
{
    eRSCompare_Never = 0,
    eRSCompare_Less = 1,
    eRSCompare_Equal = 2,
    eRSCompare_LessEqual = 3,
    eRSCompare_Greater = 4,
    eRSCompare_NotEqual = 5,
    eRSCompare_GreaterEqual = 6,
    eRSCompare_Always = 7,
};

// Blend factor codes (11 to 15 are invalid).
enum RenderStateBlendFactor : uint32_t
{
    eRSBlend_Zero = 0,
    eRSBlend_One = 1,
    eRSBlend_SrcColor = 2,
    eRSBlend_InvSrcColor = 3,
    eRSBlend_SrcAlpha = 4,
    eRSBlend_InvSrcAlpha = 5,
    eRSBlend_DestAlpha = 6,
    eRSBlend_InvDestAlpha = 7,
    eRSBlend_DestColor = 8,
    eRSBlend_InvDestColor = 9,
    eRSBlend_BlendFactor = 10,
};

// Blend operation codes (5 to 7 are invalid).
enum RenderStateBlendOp : uint32_t
{
    eRSBlendOp_Add = 0,
    eRSBlendOp_Subtract = 1,    // source minus destination
    eRSBlendOp_RevSubtract = 2, // destination minus source
    eRSBlendOp_Min = 3,
    eRSBlendOp_Max = 4,
};

// Stencil operation codes.
enum RenderStateStencilOp : uint32_t
{
    eRSStencil_Keep = 0,
    eRSStencil_Zero = 1,
    eRSStencil_Replace = 2,
    eRSStencil_IncrClamp = 3,
    eRSStencil_DecrClamp = 4,
    eRSStencil_Invert = 5,
    eRSStencil_IncrWrap = 6,
    eRSStencil_DecrWrap = 7,
};

// Where one field lives: its word, its shift and its mask (in place).
struct RenderStateFieldLayout
{
    uint32_t mWord;
    uint32_t mShift;
    uint32_t mMask;
};

// The field widths in bits, in field order (92 bits in all).
inline constexpr uint8_t kRenderStateFieldWidths[eRSField_Count] = {1, 1, 1, 3, 2, 1, 1, 1, 3, 8, 1, 3, 4, 4, 4, 1,
                                                                    3, 4, 4, 1, 3, 3, 3, 3, 8, 8, 8, 1, 1, 1, 1, 1};

struct RenderStateLayoutTable
{
    RenderStateFieldLayout mFields[eRSField_Count];
};

// Places the fields of `widths` in order, starting a new word where a field would pass bit 32.
constexpr RenderStateLayoutTable BuildRenderStateLayout(const uint8_t (&widths)[eRSField_Count])
{
    RenderStateLayoutTable table{};
    uint32_t shift = 0;
    uint32_t word = 0;
    for (uint32_t field = 0; field < eRSField_Count; ++field)
    {
        const uint32_t width = widths[field];
        if (shift + width > 32)
        {
            shift = 0;
            ++word;
        }
        const uint32_t bits = width >= 32 ? 0xFFFFFFFFu : (1u << width) - 1u;
        table.mFields[field] = {word, shift, bits << shift};
        shift += width;
    }
    return table;
}

inline constexpr RenderStateLayoutTable kRenderStateLayout = BuildRenderStateLayout(kRenderStateFieldWidths);

struct QXRenderStateBlock
{
    SArray<uint32_t, 3> mData;

    // A new block holds every field's default: the words 0x04000058, 0x000000F0, 0x80000000 (held
    // against the table of field defaults below).
    constexpr QXRenderStateBlock() : mData{{0x04000058u, 0x000000F0u, 0x80000000u}} {}
    constexpr QXRenderStateBlock(uint32_t word0, uint32_t word1, uint32_t word2) : mData{{word0, word1, word2}} {}

    static const RenderStateLayoutTable& GetLayout() { return kRenderStateLayout; }

    // The value is masked to the field's width, so a value that does not fit (-1 for a comparison
    // code of 0 minus one) changes no neighbouring field.
    static constexpr void SetField(QXRenderStateBlock& block, uint32_t field, uint32_t value)
    {
        const RenderStateFieldLayout& f = kRenderStateLayout.mFields[field];
        uint32_t& word = block.mData.mData[f.mWord];
        word = (word & ~f.mMask) | ((value << f.mShift) & f.mMask);
    }
    static constexpr uint32_t GetField(const QXRenderStateBlock& block, uint32_t field)
    {
        const RenderStateFieldLayout& f = kRenderStateLayout.mFields[field];
        return (block.mData.mData[f.mWord] & f.mMask) >> f.mShift;
    }
    static constexpr void SetFieldBits(QXRenderStateBlock& block, uint32_t field)
    {
        const RenderStateFieldLayout& f = kRenderStateLayout.mFields[field];
        block.mData.mData[f.mWord] |= f.mMask;
    }
    static constexpr void ClearFieldBits(QXRenderStateBlock& block, uint32_t field)
    {
        const RenderStateFieldLayout& f = kRenderStateLayout.mFields[field];
        block.mData.mData[f.mWord] &= ~f.mMask;
    }

    // Per word: the bits of `mask` from `values`, the rest from `base`.
    static constexpr QXRenderStateBlock Merge(const QXRenderStateBlock& base, const QXRenderStateBlock& values,
                                              const QXRenderStateBlock& mask)
    {
        // Word by word with constant indices, so that the blocks stay in registers.
        const uint32_t* b = base.mData.mData;
        const uint32_t* v = values.mData.mData;
        const uint32_t* m = mask.mData.mData;
        return QXRenderStateBlock((v[0] & m[0]) | (b[0] & ~m[0]), (v[1] & m[1]) | (b[1] & ~m[1]),
                                  (v[2] & m[2]) | (b[2] & ~m[2]));
    }

    // True when depth test, depth write or stencil is on.
    static constexpr bool UsesDepthStencil(const QXRenderStateBlock& block)
    {
        return GetField(block, eRSField_DepthTest) != 0 || GetField(block, eRSField_DepthWrite) != 0 ||
               GetField(block, eRSField_Stencil) != 0;
    }

    // Applies one row of the material blend-mode table (render/states/BlendModes.h).
    static void SetBlendMode(QXRenderStateBlock& block, int32_t blendMode, bool bAlphaTestAllowed);

    friend constexpr bool operator==(const QXRenderStateBlock& a, const QXRenderStateBlock& b)
    {
        // One test of all three words, no branch per word.
        return ((a.mData.mData[0] ^ b.mData.mData[0]) | (a.mData.mData[1] ^ b.mData.mData[1]) |
                (a.mData.mData[2] ^ b.mData.mData[2])) == 0;
    }
    friend constexpr bool operator!=(const QXRenderStateBlock& a, const QXRenderStateBlock& b) { return !(a == b); }
};

// The fields whose default is not zero.
struct RenderStateFieldDefault
{
    uint32_t mField;
    uint32_t mValue;
};
inline constexpr RenderStateFieldDefault kRenderStateFieldDefaults[] = {
    {eRSField_DepthFunc, eRSCompare_LessEqual}, {eRSField_CullMode, 1},        {eRSField_SrcBlend, eRSBlend_One},
    {eRSField_DestBlend, eRSBlend_Zero},        {eRSField_ColorWriteMask, 15}, {eRSField_DepthClip, 1},
};

constexpr QXRenderStateBlock BuildDefaultRenderStateBlock()
{
    QXRenderStateBlock block(0, 0, 0);
    for (const RenderStateFieldDefault& d : kRenderStateFieldDefaults)
        QXRenderStateBlock::SetField(block, d.mField, d.mValue);
    return block;
}

// The default block that new draw records, effect passes and described blocks start from.
inline constexpr QXRenderStateBlock kDefaultRenderStateBlock;
static_assert(kDefaultRenderStateBlock == BuildDefaultRenderStateBlock(), "a new block holds the field defaults");

struct Fnv1Hash32;
// Feeds the 32 field widths into an effect stamp's hash, each as four bytes, most significant first
// (zero bytes included), so that a change of the layout changes every stamp.
void HashRenderStateLayout(Fnv1Hash32& hash);

constexpr const char* MetaTypeNameOf(MetaTypeTag<QXRenderStateBlock>)
{
    return "QXRenderStateBlock";
}
template <>
MetaClassDescription* GetMetaClassDescription<QXRenderStateBlock>();
