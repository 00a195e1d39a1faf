#include "render/effects/ShaderPack.h"

#include "core/diag/Diagnostics.h"
#include "render/config/RenderDevice.h"
#include "render/effects/EffectTechniqueTables.h"
#include "render/effects/QXEffectCache.h"
#include "streams/ContainerStream.h"
#include "streams/DataStream.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace
{
constexpr const char* kCategory = "Render";
// Pack records registered per hold of the cache's locks.
constexpr uint32_t kProgramsPerBatch = 64;

uint32_t ReadU32(const uint8_t* bytes)
{
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

// A bounded reader over the table region: reading past its end answers false and leaves the rest.
struct TableReader
{
    const uint8_t* mpBytes;
    size_t mSize;
    size_t mPosition = 0;

    bool Has(size_t bytes) const { return mSize - mPosition >= bytes; }
    uint32_t U32()
    {
        const uint32_t value = ReadU32(mpBytes + mPosition);
        mPosition += 4;
        return value;
    }
    uint64_t U64()
    {
        const uint64_t low = U32();
        return low | uint64_t{U32()} << 32;
    }
};

struct ShaderRecord
{
    uint32_t mStage = 0;
    EffectParameterMask mMask;
    uint32_t mOffset = 0;
    uint32_t mSize = 0;
    QXEffectShader* mpShader = nullptr; // made when the first new program names it
};

struct ProgramHeader
{
    int32_t mEffectType = 0;
    EffectFeatureKey mFeatures;
    uint64_t mMaterialKey = 0;
    int32_t mQuality = 0;
    uint32_t mPassCount = 0;
    uint32_t mOverrideCount = 0;
    size_t mBodyStart = 0; // where the overrides begin
    bool mbCompute = false;
};

// The fixed part of a record the caller knows to lie inside the tables; the reader ends on its body.
void ParseProgramHeader(TableReader& reader, ProgramHeader& out)
{
    out.mEffectType = static_cast<int32_t>(reader.U32());
    for (uint32_t& word : out.mFeatures.mWords)
        word = reader.U32();
    out.mMaterialKey = reader.U64();
    out.mQuality = static_cast<int32_t>(reader.U32());
    out.mPassCount = reader.U32();
    out.mOverrideCount = reader.U32();
    out.mBodyStart = reader.mPosition;
    const EffectTypeDesc* desc = GetEffectTypeDesc(out.mEffectType);
    out.mbCompute = desc != nullptr && desc->mCategory == kEffectCategoryCompute;
}

size_t ProgramBodySize(const ProgramHeader& header)
{
    const size_t passSize = header.mbCompute ? kShaderPackComputePassSize : kShaderPackGraphicsPassSize;
    return size_t{header.mOverrideCount} * kShaderPackOverrideSize + size_t{header.mPassCount} * passSize;
}

bool ReadProgramHeader(TableReader& reader, uint32_t index, ProgramHeader& out)
{
    if (!reader.Has(kShaderPackProgramFixedSize))
        return RefuseData(kCategory, "Shader pack program %u runs past the tables", index);
    ParseProgramHeader(reader, out);
    if (out.mEffectType < 0 || out.mEffectType >= kEffectTypeCount)
        return RefuseData(kCategory, "Shader pack program %u has effect type %d", index, out.mEffectType);
    if (out.mQuality < 0 || out.mQuality >= kEffectQualityCount)
        return RefuseData(kCategory, "Shader pack program %u has quality %d", index, out.mQuality);
    if (out.mPassCount > kShaderPackMaxPasses || out.mOverrideCount > kShaderPackMaxOverrides)
        return RefuseData(kCategory, "Shader pack program %u has %u passes and %u sampler overrides", index,
                          out.mPassCount, out.mOverrideCount);
    if (!reader.Has(ProgramBodySize(out)))
        return RefuseData(kCategory, "Shader pack program %u runs past the tables", index);
    return true;
}

// Checks every program record before anything is registered, so that a malformed pack adds nothing.
bool CheckProgramTable(TableReader reader, uint32_t programCount)
{
    for (uint32_t index = 0; index < programCount; ++index)
    {
        ProgramHeader header;
        if (!ReadProgramHeader(reader, index, header))
            return false;
        for (uint32_t i = 0; i < header.mOverrideCount; ++i)
        {
            const uint32_t slot = reader.U32();
            reader.mPosition += 8;
            if (slot > kShaderPackMaxTextureSlot)
                return RefuseData(kCategory, "Shader pack program %u overrides texture slot %u", index, slot);
        }
        reader.mPosition +=
            size_t{header.mPassCount} * (header.mbCompute ? kShaderPackComputePassSize : kShaderPackGraphicsPassSize);
    }
    return true;
}
} // namespace

uint32_t GetShaderPackVersion(int32_t platform)
{
    switch (platform)
    {
    case 2:
    case 6: return 117;
    case 4:
    case 12: return 116;
    case 7: return 133;
    case 8: return 132;
    case 11: return 120;
    default: return 115;
    }
}

bool ReadShaderPackHeader(const Ptr<DataStream>& stream, bool checkVersion, ShaderPackHeader& header)
{
    if (!stream)
        return false;
    uint8_t bytes[kShaderPackHeaderSize] = {};
    DataStreamOp op;
    op.mpBuffer = bytes;
    op.mSize = 8;
    op.mOffset = 0;
    if (!stream->Read(op) || op.mProcessed != 8)
        return false;
    const uint32_t magic = ReadU32(bytes);
    if (magic != kShaderPackMagic)
    {
        EngineLog(LogLevel::Ordinary, kCategory, "Shader magic mismatch, found %d expected %d",
                  static_cast<int32_t>(magic), static_cast<int32_t>(kShaderPackMagic));
        return false;
    }
    const uint32_t version = ReadU32(bytes + 4);
    const uint32_t expected = GetShaderPackVersion(kRenderRunningPlatform);
    if (checkVersion && version != expected)
    {
        EngineLog(LogLevel::Ordinary, kCategory, "Shader pack version mismatch, found %d expected %d",
                  static_cast<int32_t>(version), static_cast<int32_t>(expected));
        return false;
    }
    op.mpBuffer = bytes + 8;
    op.mSize = 12;
    op.mOffset = 8;
    op.mProcessed = 0;
    if (!stream->Read(op) || op.mProcessed != 12)
        return false;
    header.mProgramCount = ReadU32(bytes + 8);
    header.mShaderCount = ReadU32(bytes + 12);
    header.mTablesEnd = ReadU32(bytes + 16);
    return true;
}

bool LoadShaderPack(const Ptr<DataStream>& packStream)
{
    QXEffectCache* cache = QXEffectCache::Get();
    if (cache == nullptr || !packStream)
        return false;
    Ptr<DataStream> stream = OpenContainerStream(packStream, 0);
    if (!stream)
        return RefuseData(kCategory, "A shader pack is not a container stream");
    ShaderPackHeader header;
    if (!ReadShaderPackHeader(stream, true, header))
        return false;
    const uint64_t streamSize = stream->GetSize();
    if (header.mTablesEnd < kShaderPackHeaderSize || header.mTablesEnd > streamSize)
        return RefuseData(kCategory, "Shader pack tables end at %u, outside 20 to %llu", header.mTablesEnd,
                          static_cast<unsigned long long>(streamSize));

    // Read whole or refused, so the bytes need no initial value.
    const size_t tableBytes = header.mTablesEnd - kShaderPackHeaderSize;
    std::unique_ptr<uint8_t[]> tables(tableBytes != 0 ? new (std::nothrow) uint8_t[tableBytes] : nullptr);
    if (tableBytes != 0)
    {
        DataStreamOp op;
        op.mpBuffer = tables.get();
        op.mSize = static_cast<uint32_t>(tableBytes);
        op.mOffset = kShaderPackHeaderSize;
        if (!tables || !stream->Read(op) || op.mProcessed != tableBytes)
            return RefuseData(kCategory, "A shader pack's tables could not be read");
    }
    TableReader reader{tables.get(), tableBytes};
    if (uint64_t{header.mShaderCount} * kShaderPackShaderRecordSize > tableBytes)
        return RefuseData(kCategory, "Shader pack's %u shader records run past the tables", header.mShaderCount);
    std::vector<ShaderRecord> shaders(header.mShaderCount);
    for (ShaderRecord& shader : shaders)
    {
        shader.mStage = reader.U32();
        for (uint32_t& word : shader.mMask.mWords)
            word = reader.U32();
        shader.mOffset = reader.U32();
        shader.mSize = reader.U32();
    }
    if (!CheckProgramTable(reader, header.mProgramCount))
        return false;

    auto shaderOf = [&](uint32_t index) -> QXEffectShader* {
        if (index >= shaders.size()) // negative indices read as large unsigned values
            return nullptr;
        ShaderRecord& record = shaders[index];
        if (record.mpShader == nullptr)
            record.mpShader = cache->NewShader(record.mStage, record.mMask, record.mOffset, record.mSize);
        return record.mpShader;
    };

    struct PendingRecord
    {
        ProgramHeader mHeader;
        EffectVariantKey mKey;
        uint64_t mHash;
    };
    PendingRecord run[kProgramsPerBatch];
    size_t nextHeader = reader.mPosition;
    QXEffectPackPrograms made;
    // One index entry per record at most; written before it is read, so left uninitialised.
    std::unique_ptr<QXEffectPackPrograms::Index[]> index(
        header.mProgramCount != 0 ? new (std::nothrow) QXEffectPackPrograms::Index[header.mProgramCount] : nullptr);
    if (header.mProgramCount != 0 && !index)
        return RefuseData(kCategory, "No memory to index a shader pack's %u programs", header.mProgramCount);
    made.mpIndex = index.get();
    for (uint32_t runStart = 0; runStart < header.mProgramCount; runStart += kProgramsPerBatch)
    {
        const uint32_t runLength = std::min(header.mProgramCount - runStart, kProgramsPerBatch);
        // The run's set keys are hashed first, outside the locks, each starting the fetch of its
        // bucket of the large set table, so that the lookups below do not wait on memory one by one.
        TableReader ahead{tables.get(), tableBytes, nextHeader};
        for (uint32_t r = 0; r < runLength; ++r)
        {
            PendingRecord& pending = run[r];
            ParseProgramHeader(ahead, pending.mHeader);
            ahead.mPosition += ProgramBodySize(pending.mHeader);
            pending.mKey = EffectVariantKey{pending.mHeader.mFeatures.GetStaticPart(), pending.mHeader.mQuality,
                                            pending.mHeader.mMaterialKey};
            pending.mHash = QXEffectCache::HashVariantKey(pending.mHeader.mEffectType, pending.mKey);
            cache->PrefetchSetBucket(pending.mHash);
        }
        nextHeader = ahead.mPosition;
        cache->BeginPackBatch();
        for (uint32_t r = 0; r < runLength; ++r)
        {
            const ProgramHeader& program = run[r].mHeader;
            QXEffectVariantSet* set = cache->FindVariantSet(program.mEffectType, run[r].mKey, run[r].mHash, true);
            const DynamicFeatureSet dynamicSet = program.mFeatures.GetDynamicPart();
            // An earlier pack's program under the same dynamic set stays.
            if (set == nullptr || cache->HasProgramExactly(set, dynamicSet))
                continue;
            QXEffectProgram* added = cache->NewPackProgram(made, set, dynamicSet, program.mPassCount,
                                                           program.mOverrideCount, program.mbCompute, stream);
            if (added == nullptr)
                continue;
            reader.mPosition = program.mBodyStart;
            for (uint32_t i = 0; i < program.mOverrideCount; ++i)
            {
                QXEffectSamplerOverride& entry = added->mpSamplerOverrides[i];
                entry.mTextureSlot = reader.U32();
                entry.mSamplerState = reader.U32();
                entry.mMask = reader.U32();
            }
            for (uint32_t i = 0; i < program.mPassCount; ++i)
            {
                if (program.mbCompute)
                {
                    QXEffectComputePass& pass = added->mpComputePasses[i];
                    for (uint32_t& size : pass.mGroupSize)
                        size = reader.U32();
                    pass.mpShader = shaderOf(reader.U32());
                    if (pass.mpShader != nullptr)
                        OrParameterMask(pass.mParameterMask, pass.mpShader->mParameterMask);
                    OrParameterMask(added->mParameterMask, pass.mParameterMask);
                    continue;
                }
                QXEffectPass& pass = added->mpPasses[i];
                for (uint32_t& value : pass.mRenderStateValue)
                    value = reader.U32();
                for (uint32_t& mask : pass.mRenderStateMask)
                    mask = reader.U32();
                for (QXEffectShader*& shader : pass.mpShaders)
                {
                    shader = shaderOf(reader.U32());
                    if (shader != nullptr)
                        OrParameterMask(pass.mParameterMask, shader->mParameterMask);
                }
                OrParameterMask(added->mParameterMask, pass.mParameterMask);
            }
        }
        cache->EndPackBatch();
    }
    cache->PublishPrograms(made);
    return true;
}
