#include "animation/compressed/PackedStreamLoad.h"

#include <cstring>

#include "animation/AnimationValueInterfaceBase.h"
#include "animation/compressed/BitBuffer.h"
#include "animation/compressed/KeyBufferCarving.h"
#include "streams/MetaStream.h"

bool LoadPackedStream(AnimationValueSerializeContext& context, BitBuffer& buffer, PackedCountForm form)
{
    buffer.Release();
    MetaStream* stream = context.mpStream;
    if (stream == nullptr)
        return false;
    uint32_t count = 0;
    if (form == PackedCountForm::eByteOrEscape)
    {
        uint8_t small = 0;
        stream->SerializeUInt8(&small);
        count = small;
    }
    if (form == PackedCountForm::eUInt16 || count == 255)
    {
        uint16_t wide = 0;
        stream->SerializeUInt16(&wide);
        count = wide;
    }
    uint8_t* bytes = ScratchBuffer::Allocate(context, count);
    if (bytes == nullptr)
        return false;
    if (count > 0)
    {
        std::memset(bytes, 0, count);
        stream->ReadData(bytes, count);
    }
    buffer.Attach(bytes, count);
    return true;
}
