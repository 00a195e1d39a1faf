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
void BlendMixerEntries(ComputedValue<T>& out, Source& source, int32_t activeCount, float incoming, uint32_t mixerFlags,
                       int32_t minAdditivePriority)
{
    using Rules = MixerTypeRules<T>;
    using Entry = std::remove_pointer_t<decltype(source.First())>;

    Entry* entry = source.First();
    if (activeCount <= 0 || entry == nullptr)
    {
        out.mContribution = 0.0f;
        return;
    }

    // The entry results of the group being collected, then the closed groups' results.
    MixerScratch<ComputedValue<T>, 16> scratch(2 * activeCount);
    ComputedValue<T>* results = scratch.Data();
    ComputedValue<T>* groups = results != nullptr ? results + activeCount : nullptr;
    if (results == nullptr)
    {
        out.mContribution = 0.0f;
        return;
    }

    const bool skipPaused = (mixerFlags & eMixer_SkipPaused) != 0;
    MixerWalkPass walk(source.Priority(entry), minAdditivePriority);
    float maxCoverage = 0.0f;
    T additiveSum = Rules::DefaultAdditive();
    int32_t closed = 0;
    int32_t counted = 0;
    float total = 0.0f;

    bool stopped = false;
    for (int32_t seen = 0; entry != nullptr && seen < activeCount; entry = source.Next(entry), ++seen)
    {
        const int32_t entryPriority = source.Priority(entry);
        if (entryPriority != walk.mPriority)
        {
            walk.LeaveGroup();
            if (counted > 0)
            {
                const float coverage = Rules::BlendGroup(results, counted, groups[closed], total);
                ++closed;
                maxCoverage = coverage > maxCoverage ? coverage : maxCoverage;
                if (walk.Stops(coverage > kMixerFullCoverage, kMixerCountedContribution))
                {
                    stopped = true;
                    break;
                }
            }
            counted = 0;
            total = 0.0f;
            walk.EnterGroup(entryPriority);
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
        if (walk.mAdditiveAware)
        {
            // The child may have changed w; the read-back value is the one that counts.
            walk.TakeEntry(result.mAdditiveMix, source.AdditiveMix(entry), w);
            if (walk.mPass > kMixerCountedContribution)
                Rules::Accumulate(additiveSum, result.mAdditiveValue, walk.mPass);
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
    out.mAdditiveMix = walk.OutputMix();
}
