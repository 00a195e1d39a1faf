#pragma once

// The blend walk of a typed mixer. The active entries come in list order (descending priority,
// equal priorities adjacent); each child is evaluated with its entry weight, counted entries of one
// priority are combined into a group, and the groups are folded from the lowest priority reached
// up to the highest. Additive values are carried apart, scaled by the pass that the groups above
// them leave. The walk ends early at a fully covering group once no additive value can pass.
//
// The entries are read through a source, so that the same walk serves the mixers' own lists and
// plain arrays of entries:
//   Entry* First(); Entry* Next(Entry*);
//   int32_t Priority(const Entry*);            the driving controller's priority
//   float Weight(const Entry*);                 its contribution when playing (else 0) x the entry weight
//   float AdditiveMix(const Entry*);            the controller's additive mix
//   bool TreePaused(const Entry*);              whether the controller's top-most ancestor is paused
//   void Evaluate(Entry*, ComputedValue<T>&, const float* pWeight);

#include <type_traits>

#include "animation/MixerScratch.h"
#include "animation/MixerTypeRules.h"

template <class T, class Source>
void BlendMixerEntries(ComputedValue<T>& out, Source& source, int32_t activeCount, float incoming,
                       uint32_t mixerFlags, int32_t minAdditivePriority)
{
    using Rules = MixerTypeRules<T>;
    using Entry = std::remove_pointer_t<decltype(source.First())>;

    Entry* entry = source.First();
    if (activeCount <= 0 || entry == nullptr)
    {
        out.mContribution = 0.0f;
        return;
    }

    MixerScratch<ComputedValue<T>> entryScratch(activeCount);
    MixerScratch<ComputedValue<T>> groupScratch(activeCount);
    ComputedValue<T>* results = entryScratch.Data();
    ComputedValue<T>* groups = groupScratch.Data();
    if (results == nullptr || groups == nullptr)
    {
        out.mContribution = 0.0f;
        return;
    }

    const bool skipPaused = (mixerFlags & eMixer_SkipPaused) != 0;
    float maxCoverage = 0.0f;
    float pass = 1.0f;      // c: how much of an additive value still reaches the output
    float groupPass = 1.0f; // o: what the current group lets through to lower ones
    T additiveSum = Rules::DefaultAdditive();
    int32_t closed = 0;
    int32_t priority = source.Priority(entry);
    int32_t counted = 0;
    float total = 0.0f;
    bool additiveAware = priority >= minAdditivePriority;

    bool stopped = false;
    for (int32_t seen = 0; entry != nullptr && seen < activeCount; entry = source.Next(entry), ++seen)
    {
        const int32_t entryPriority = source.Priority(entry);
        if (entryPriority != priority)
        {
            if (additiveAware)
            {
                pass *= groupPass;
                groupPass = 1.0f;
            }
            if (counted > 0)
            {
                const float coverage = Rules::BlendGroup(results, counted, groups[closed], total);
                ++closed;
                maxCoverage = coverage > maxCoverage ? coverage : maxCoverage;
                if (coverage > kMixerFullCoverage && (!additiveAware || pass < kMixerCountedContribution))
                {
                    stopped = true;
                    break;
                }
            }
            priority = entryPriority;
            counted = 0;
            total = 0.0f;
            if (additiveAware && priority < minAdditivePriority)
                additiveAware = false;
        }

        float w = source.Weight(entry) * incoming;
        if (skipPaused && source.TreePaused(entry))
            continue;

        ComputedValue<T>& result = results[counted];
        Rules::Prepare(result);
        source.Evaluate(entry, result, &w);
        if (result.mContribution > kMixerCountedContribution)
        {
            total += result.mContribution;
            ++counted;
        }
        if (additiveAware)
        {
            // The child may have changed w; the read-back value is the one that counts.
            const float d = (result.mAdditiveMix * source.AdditiveMix(entry) - 1.0f) * w + 1.0f;
            groupPass = d < groupPass ? d : groupPass;
            if (pass > kMixerCountedContribution)
                Rules::Accumulate(additiveSum, result.mAdditiveValue, pass);
        }
    }
    if (!stopped && counted > 0 && total > 0.0f)
    {
        const float coverage = Rules::BlendGroup(results, counted, groups[closed], total);
        ++closed;
        maxCoverage = coverage > maxCoverage ? coverage : maxCoverage;
    }

    if (closed > 0 && maxCoverage > 0.0f)
        out.mContribution = Rules::Fold(out, groups, closed, maxCoverage, mixerFlags);
    else
        out.mContribution = maxCoverage;
    out.mAdditiveValue = static_cast<T&&>(additiveSum);
    out.mAdditiveMix = groupPass * pass;
}
