#include "scene/render/EnvLightShadowState.h"

#include <algorithm>

namespace
{
bool HasId(const std::vector<uint64_t>& ids, uint64_t id)
{
    const auto it = std::lower_bound(ids.begin(), ids.end(), id);
    return it != ids.end() && *it == id;
}
} // namespace

bool EnvLightShadowState::HasFirstId(uint64_t id) const
{
    return HasId(mFirstIds, id);
}

bool EnvLightShadowState::HasSecondId(uint64_t id) const
{
    return HasId(mSecondIds, id);
}
