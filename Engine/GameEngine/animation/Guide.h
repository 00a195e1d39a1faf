#pragma once

// A guide mark of a blend track: a time, a bit field and an acting role. Every guide constructed
// takes the next number of one process-wide counter (from 0), which is not part of its stored
// form. A float converts into a guide as its time.

#include <cstdint>

#include "meta/MetaFwd.h"

class Guide
{
public:
    Guide();
    explicit Guide(float time);
    Guide(const Guide& other);
    Guide& operator=(const Guide& other);

    float m_Time = 0.0f;
    int32_t m_Bitfield = 0;
    int32_t m_AutoActRole = 0;
    int32_t mSerial = 0;

    // The number the next constructed guide takes.
    static int32_t PeekNextSerial();
};

constexpr const char* MetaTypeNameOf(MetaTypeTag<Guide>)
{
    return "Guide";
}
template <>
MetaClassDescription* GetMetaClassDescription<Guide>();

// The stage-3 description of DCArray<Guide> and its stream operations, for the master registration.
void ContributeGuideMetaTypes();
