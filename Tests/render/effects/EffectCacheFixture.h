#pragma once

// The effect cache over a recording device: the technique tables built, a job scheduler with
// workers, a fresh cache per case, and pack streams made with the tests' pack writer from the DXBC
// writer's shaders.

#include "../GFXContextFixture.h"
#include "core/jobs/JobScheduler.h"
#include "core/thread/EventPool.h"
#include "dxbcasm/TestShaders.h"
#include "render/effects/EffectTechniqueTables.h"
#include "render/effects/QXEffectCache.h"
#include "render/effects/ShaderPack.h"
#include "streams/DataStream.h"
#include "streams/MemoryStreams.h"
#include "support/CompiledShaderWriter.h"
#include "support/ShaderPackWriter.h"

#include <memory>
#include <vector>

class EffectCacheFixture : public GFXStartedContextFixture
{
protected:
    void SetUp() override
    {
        GFXStartedContextFixture::SetUp();
        BuildRenderTechniqueTables();
        ASSERT_TRUE(EventPool::Create());
        mbOwnScheduler = JobScheduler::Get() == nullptr && JobScheduler::Create(2);
        ASSERT_NE(JobScheduler::Get(), nullptr);
        QXEffectCache::Destroy();
        ASSERT_TRUE(QXEffectCache::CreateEffectCache());
    }
    void TearDown() override
    {
        QXEffectCache::Destroy();
        if (mbOwnScheduler)
            JobScheduler::Destroy();
        GFXStartedContextFixture::TearDown();
    }

    static QXEffectCache& Cache() { return *QXEffectCache::Get(); }

    // The pass-through vertex shader and the constant-colour pixel shader as a pack stores them.
    static ShaderPackWriter::Shader VertexShader(uint32_t maskWord0 = 0)
    {
        CompiledShaderWriter::Shader shader;
        shader.vertex = true;
        shader.vertexInputMask = (1ull << 0) | (1ull << 6);
        shader.bytecode = dxbcasm::MakeTestShader(dxbcasm::TestShader::PassThroughVertex);
        ShaderPackWriter::Shader out;
        out.stage = 0;
        out.mask[0] = maskWord0;
        out.bytes = CompiledShaderWriter::Write(shader);
        return out;
    }
    static ShaderPackWriter::Shader PixelShader(uint32_t maskWord1 = 0)
    {
        CompiledShaderWriter::Shader shader;
        shader.bytecode = dxbcasm::MakeTestShader(dxbcasm::TestShader::ConstantColourPixel);
        ShaderPackWriter::Shader out;
        out.stage = 1;
        out.mask[1] = maskWord1;
        out.bytes = CompiledShaderWriter::Write(shader);
        return out;
    }
    static ShaderPackWriter::Shader ComputeShader()
    {
        CompiledShaderWriter::Shader shader;
        shader.bytecode = dxbcasm::MakeTestShader(dxbcasm::TestShader::ThreadGroupCompute);
        ShaderPackWriter::Shader out;
        out.stage = 3;
        out.bytes = CompiledShaderWriter::Write(shader);
        return out;
    }
    // A graphics program of one pass naming the shader indices given.
    static ShaderPackWriter::Program GraphicsProgram(int32_t type, int32_t quality, int32_t vertex, int32_t pixel,
                                                     uint32_t dynamicWord1 = 0)
    {
        ShaderPackWriter::Program program;
        program.effectType = type;
        program.quality = quality;
        program.features[1] = dynamicWord1;
        ShaderPackWriter::Pass pass;
        pass.shaders[0] = vertex;
        pass.shaders[1] = pixel;
        program.passes.push_back(pass);
        return program;
    }

    // A stream over the pack's bytes (kept alive by the fixture).
    Ptr<DataStream> StreamOf(const ShaderPackWriter::Bytes& bytes)
    {
        mBuffers.push_back(std::make_unique<ShaderPackWriter::Bytes>(bytes));
        ShaderPackWriter::Bytes& kept = *mBuffers.back();
        return CreateBufferStream(ResourceAddress(Symbol("pack.qxfxpack"), ResourceAddress::eScheme_Memory),
                                  kept.data(), kept.size());
    }
    bool Load(const ShaderPackWriter::Pack& pack) { return LoadShaderPack(StreamOf(ShaderPackWriter::Write(pack))); }

    static int32_t StateCount(int32_t state) { return Cache().GetStateList(state).mCount; }

    std::vector<std::unique_ptr<ShaderPackWriter::Bytes>> mBuffers;
    bool mbOwnScheduler = false;
};
