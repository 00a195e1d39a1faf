// libFuzzer target of the compiled material data ("__QXMaterialData__" of a material set), read from
// a binary meta stream. A record that reads has only variants 0 and 1 and every pre-shader program
// starting inside its variant's buffer; each program then runs on the material function interpreter
// up to the buffer's end, over parameter floats sized by the variant's scalar counts. The record must
// write, read back and write the same bytes again. With MATERIAL_DATA_FUZZ_SEEDS=<folder> set, seeds
// written by the engine's writer are put there.

#include "FuzzSupport.h"
#include "properties/PropertiesStartUp.h"
#include "render/materials/MaterialContainers.h"
#include "render/materials/MaterialFunction.h"
#include "render/materials/QXMaterialData.h"

#include <cstdlib>
#include <vector>

namespace
{
void RunPreShaders(QXMaterialData& data)
{
    for (QXMaterialCompiledData& compiled : data.mCompiled)
    {
        const uint32_t size = compiled.mPreShaderBuffer.mDataSize;
        const auto* code = static_cast<const uint8_t*>(compiled.mPreShaderBuffer.mpData);
        // At most 4096 parameter floats, however large the stored count.
        const uint32_t count = compiled.mPreShaderParameterBufferScalarSize & 0xFFFu;
        std::vector<float> parameters(count, 0.5f);
        for (int32_t i = 0; i < compiled.mPreShaders.GetSize(); ++i)
        {
            const int32_t offset = compiled.mPreShaders[i].mPreShaderOffset;
            if (offset < 0 || static_cast<uint32_t>(offset) >= size)
                std::abort(); // the reader refuses such a record
            MaterialFunctionContext context;
            context.mpParameters = parameters.data();
            context.mParameterCount = count;
            MaterialFunctionVector output{};
            RunMaterialFunction(output, context, 1.0f, code + offset, code + size);
        }
    }
}

void WriteMaterialDataSeeds(const char* folder)
{
    QXMaterialData data;
    data.mMaterialName = Symbol("stone");
    data.mRuntimePropertiesName = Symbol("stone_rt");
    data.mRuntimeProperties.Push({Symbol("Diffuse"), Symbol("rt Diffuse")});
    WriteSeedFile(folder, 0, ".bin", WriteFuzzObject(data));
    for (QXMaterialCompiledData& compiled : data.mCompiled)
    {
        QXMaterialParameter parameter;
        parameter.mPropertyType = 3;
        compiled.mParameters.Push(parameter);
        // Push the constant 0.0 (four bytes), then end.
        const uint8_t code[] = {2, 0, 0, 0, 0, 1};
        compiled.mPreShaderBuffer.Assign(sizeof(code), code, 8);
        QXMaterialPreShader preShader;
        preShader.mPreShaderOffset = 0;
        compiled.mPreShaders.Push(preShader);
        compiled.mPreShaderParameterBufferScalarSize = 4;
    }
    WriteSeedFile(folder, 1, ".bin", WriteFuzzObject(data));
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartFuzzEngine(&StartUpToProperties);
    RegisterMaterialContainers();
    if (const char* folder = std::getenv("MATERIAL_DATA_FUZZ_SEEDS"))
        WriteMaterialDataSeeds(folder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ReadWriteAndCompareFuzzObject<QXMaterialData>(data, size,
                                                  [](QXMaterialData& material) { RunPreShaders(material); });
    return 0;
}
