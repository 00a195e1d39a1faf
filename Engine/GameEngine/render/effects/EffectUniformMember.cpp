#include "render/effects/EffectUniformMember.h"

#include "render/effects/UniformBufferLayouts.h"

#include <cstring>

namespace
{

EffectUniformMember gMembers[kEffectUniformMemberCount];

} // namespace

// Buffers in id order put the members of BufferLightEnvData_High and BufferSkinning before their
// namesakes in later buffers, so lookups by name find those.
void BuildEffectUniformMemberTable()
{
    int32_t index = 0;
    for (int32_t buffer = 0; buffer < kEffectFixedLayoutBufferCount; ++buffer)
    {
        const UniformBufferLayout& layout = kUniformBufferLayouts[buffer];
        for (uint32_t i = 0; i < layout.count; ++i)
        {
            const UniformMemberRow& row = layout.members[i];
            gMembers[index++] = {row.name, static_cast<uint32_t>(buffer), row.type, row.arrayCount, row.offset};
        }
    }
}

const EffectUniformMember* GetEffectUniformMember(int32_t index)
{
    return index >= 0 && index < kEffectUniformMemberCount ? &gMembers[index] : nullptr;
}

int32_t FindEffectUniformMember(const char* text)
{
    for (int32_t index = 0; index < kEffectUniformMemberCount; ++index)
        if (gMembers[index].mName != nullptr && std::strcmp(gMembers[index].mName, text) == 0)
            return index;
    return -1;
}
