#pragma once

// The fifteen animated texture channels of a mesh render object: the value kind that drives each,
// its mixer slot in an animated texture entry and the suffix of its runtime key. Slots 0 to 12
// are floats, 13 the texture name (a String value), 14 the visibility (a bool value).

#include <cstdint>

struct MeshTextureChannel
{
    int32_t mValueKind;
    int32_t mSlot;
    const char* mpSuffix;
};

inline constexpr MeshTextureChannel kMeshTextureChannels[] = {
    {17, 0, "Move U"},         {18, 1, "Move V"},         {19, 2, "Scale U"},          {20, 3, "Scale V"},
    {30, 4, "Scale Origin U"}, {31, 5, "Scale Origin V"}, {24, 6, "Shear U"},          {25, 7, "Shear V"},
    {26, 8, "Shear Origin U"}, {27, 9, "Shear Origin V"}, {28, 10, "Rotate Origin U"}, {29, 11, "Rotate Origin V"},
    {21, 12, "Rotate"},        {22, 13, "Texture"},       {23, 14, "Visible"},
};
inline constexpr int32_t kMeshTextureChannelCount = 15;
static_assert(sizeof(kMeshTextureChannels) / sizeof(kMeshTextureChannels[0]) == kMeshTextureChannelCount);

// The mixer slot of a value kind, or -1 for a kind no channel takes.
int32_t MeshTextureChannelSlotForKind(int32_t kind);
