// The descriptions of the light environment's flag sets: one member "mFlags" of type Flags whose
// named bits are listed on the member (member flag 0x40000), declared from the lowest bit up so that
// the walk meets the highest first.

#include "scene/light/LightEnvFlagSets.h"

#include <cstddef>

#include "meta/MetaDescriptionTables.h"
#include "meta/MetaTypeRegistration.h"

// Named rather than anonymous: unity builds join these helpers with their neighbours'.
namespace LightEnvFlagSetRows
{
struct FlagBitName
{
    const char* mpName;
    uint32_t mBit;
};

constexpr FlagBitName kGroupSetBits[] = {
    {"Group0", FlagsQXLightEnvGroupSet::eGroup0},   {"Group1", FlagsQXLightEnvGroupSet::eGroup1},
    {"Group2", FlagsQXLightEnvGroupSet::eGroup2},   {"Group3", FlagsQXLightEnvGroupSet::eGroup3},
    {"Group4", FlagsQXLightEnvGroupSet::eGroup4},   {"Group5", FlagsQXLightEnvGroupSet::eGroup5},
    {"Ambient", FlagsQXLightEnvGroupSet::eAmbient},
};

constexpr FlagBitName kLODBits[] = {
    {"LOD on High Quality", QXLightEnvLOD::eLODOnHighQuality},
    {"LOD on Medium Quality", QXLightEnvLOD::eLODOnMediumQuality},
    {"LOD on Low Quality", QXLightEnvLOD::eLODOnLowQuality},
};

template <class T, size_t N>
void DescribeFlagSet(MetaClassDescription* d, const char* pName, const FlagBitName (&bits)[N])
{
    static MetaMemberDescription sMembers[1];
    static MetaEnumDescription sBits[N];
    BeginDescription<T>(d, pName);
    AddMemberRows(
        d, sMembers,
        {{"mFlags", offsetof(T, mFlags), &GetMetaClassDescription<Flags>, MetaMemberDescription::eFlag_FlagSet}});
    for (size_t i = 0; i < N; ++i)
    {
        sBits[i] = MetaEnumDescription();
        sBits[i].mpEnumName = bits[i].mpName;
        sBits[i].mEnumIntValue = static_cast<int32_t>(bits[i].mBit);
        sMembers[0].AddEnumValue(&sBits[i]);
    }
}

void DescribeGroupSet(MetaClassDescription* d)
{
    DescribeFlagSet<FlagsQXLightEnvGroupSet>(d, "FlagsQXLightEnvGroupSet", kGroupSetBits);
}

void DescribeLOD(MetaClassDescription* d)
{
    DescribeFlagSet<QXLightEnvLOD>(d, "QXLightEnvLOD", kLODBits);
}

// Their places in the master registration's order of description getters.
const MetaRegistrationRow kFlagSetGetters[] = {
    {100, &DescribeMetaType<FlagsQXLightEnvGroupSet>},
    {104, &DescribeMetaType<QXLightEnvLOD>},
};
} // namespace LightEnvFlagSetRows

META_DESCRIPTION_GETTER(FlagsQXLightEnvGroupSet, &LightEnvFlagSetRows::DescribeGroupSet)
META_DESCRIPTION_GETTER(QXLightEnvLOD, &LightEnvFlagSetRows::DescribeLOD)

void RegisterLightEnvFlagSetTypes()
{
    ContributeMetaRegistrationRows(MetaRegistrationStage::DescriptionGetters, LightEnvFlagSetRows::kFlagSetGetters);
    RegisterMetaTypes();
}
