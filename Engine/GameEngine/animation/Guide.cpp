#include "animation/Guide.h"

#include <atomic>
#include <cstddef>

#include "containers/DCArray.h"
#include "meta/MetaDescriptionTables.h"
#include "meta/MetaOperations.h"
#include "meta/MetaTypeRegistration.h"
#include "streams/ContainerSerialize.h"

namespace
{

std::atomic<int32_t> gNextGuideSerial{0};

// A float source sets the time alone; a null float source changes nothing and still counts as
// handled. Every other source takes the default conversion.
int32_t GuideConvertFrom(void* pObj, MetaClassDescription* pDescription, MetaMemberDescription* pContext,
                         void* pUserData)
{
    const auto* from = static_cast<const MetaOperationConvertFrom*>(pUserData);
    if (from != nullptr && from->mpFromDescription == GetMetaClassDescription<float>())
    {
        if (from->mpFrom != nullptr && pObj != nullptr)
            static_cast<Guide*>(pObj)->m_Time = *static_cast<const float*>(from->mpFrom);
        return eMetaOp_Succeed;
    }
    return MetaOperation_ConvertFrom_Default(pObj, pDescription, pContext, pUserData);
}

void DescribeGuide(MetaClassDescription* d)
{
    static MetaMemberDescription sMembers[3];
    static MetaOperationDescription sOperations[1];
    BeginDescription<Guide>(d, "Guide");
    AddMemberRows(d, sMembers,
                  {
                      {"m_Time", offsetof(Guide, m_Time), &GetMetaClassDescription<float>},
                      {"m_Bitfield", offsetof(Guide, m_Bitfield), &GetMetaClassDescription<int32_t>},
                      {"m_AutoActRole", offsetof(Guide, m_AutoActRole), &GetMetaClassDescription<int32_t>,
                       MetaMemberDescription::eFlag_Enum},
                  });
    AddOperationRows(d, sOperations, {{eMetaOpId_ConvertFrom, &GuideConvertFrom, nullptr}});
}

void DescribeGuideArray()
{
    RegisterContainerSerialize<DCArray<Guide>>();
}

const MetaRegistrationRow kGuideGetters[] = {
    {185, &DescribeGuideArray},
};

} // namespace

META_DESCRIPTION_GETTER(Guide, &DescribeGuide)

Guide::Guide() : mSerial(gNextGuideSerial.fetch_add(1, std::memory_order_relaxed)) {}

Guide::Guide(float time) : m_Time(time), mSerial(gNextGuideSerial.fetch_add(1, std::memory_order_relaxed)) {}

Guide::Guide(const Guide& other)
    : m_Time(other.m_Time), m_Bitfield(other.m_Bitfield), m_AutoActRole(other.m_AutoActRole),
      mSerial(gNextGuideSerial.fetch_add(1, std::memory_order_relaxed))
{
}

Guide& Guide::operator=(const Guide& other)
{
    m_Time = other.m_Time;
    m_Bitfield = other.m_Bitfield;
    m_AutoActRole = other.m_AutoActRole;
    return *this;
}

int32_t Guide::PeekNextSerial()
{
    return gNextGuideSerial.load(std::memory_order_relaxed);
}

void ContributeGuideMetaTypes()
{
    ContributeMetaRegistrationRows(MetaRegistrationStage::DescriptionGetters, kGuideGetters);
}
