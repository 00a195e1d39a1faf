#pragma once

// The blend walk of the transform mixer. It follows the walk of animation/MixerBlend.h with three
// differences: translation and rotation carry their own weights (two totals per group, two running
// largest coverages, a walk that ends only when both are covered); additive transforms are composed
// rather than added; and below the lowest additive priority a controller may ask for an
// "absoluteNode" track's rate of change instead of its value, and for mirroring.
//
// The source is the one of MixerBlend.h plus:
//   bool EvaluatesDelta(const Entry*);   relative mover controller over an "absoluteNode" child
//   void EvaluateDelta(Entry*, ComputedValue<Transform>&, const float* pWeight);
//   bool Mirrors(const Entry*);          mirrored controller while mirroring is switched on

#include "animation/MixerScratch.h"
#include "animation/MixerTypeRules.h"
#include "core/math/Transform.h"

struct TransformMixerRules
{
    static void Prepare(ComputedValue<Transform>& result)
    {
        result.mValue = Transform(Quaternion(0, 0, 0, 0), Vector3());
        result.mAdditiveValue = Transform();
        result.mTransContribution = 0.0f;
        result.mRotContribution = 0.0f;
        result.mAdditiveMix = 1.0f;
    }

    // The y and z of the rotation and the x of the translation change sign, in both parts.
    static void Mirror(ComputedValue<Transform>& result)
    {
        for (Transform* t : {&result.mValue, &result.mAdditiveValue})
        {
            t->mRot.y = -t->mRot.y;
            t->mRot.z = -t->mRot.z;
            t->mTrans.x = -t->mTrans.x;
        }
    }

    static void BlendGroup(const ComputedValue<Transform>* entries, int32_t count, ComputedValue<Transform>& group,
                           float transTotal, float rotTotal)
    {
        const float dT = 1.0f / MixerFloor(transTotal);
        const float dR = 1.0f / MixerFloor(rotTotal);
        Vector3 trans = entries[0].mValue.mTrans * (entries[0].mTransContribution * dT);
        const float firstShare = entries[0].mRotContribution * dR;
        const Quaternion& firstRot = entries[0].mValue.mRot;
        Quaternion rot(firstShare * firstRot.x, firstShare * firstRot.y, firstShare * firstRot.z,
                       firstShare * firstRot.w);
        float transCoverage = entries[0].mTransContribution;
        float rotCoverage = entries[0].mRotContribution;
        for (int32_t i = 1; i < count; ++i)
        {
            const ComputedValue<Transform>& e = entries[i];
            trans = trans + e.mValue.mTrans * (e.mTransContribution * dT);
            MixerTypeRules<Quaternion>::AddAligned(rot, e.mValue.mRot, e.mRotContribution * dR);
            transCoverage = e.mTransContribution > transCoverage ? e.mTransContribution : transCoverage;
            rotCoverage = e.mRotContribution > rotCoverage ? e.mRotContribution : rotCoverage;
        }
        group.mValue = Transform(rot, trans);
        group.mAdditiveValue = Transform();
        group.mTransContribution = transCoverage;
        group.mRotContribution = rotCoverage;
        group.mAdditiveMix = 1.0f;
    }

    // Groups in list order (highest priority first); writes out's value and both weights.
    static void Fold(ComputedValue<Transform>& out, const ComputedValue<Transform>* groups, int32_t count,
                     float maxTrans, float maxRot, uint32_t mixerFlags)
    {
        const float inverseT = 1.0f / MixerFloor(maxTrans);
        const float inverseR = 1.0f / MixerFloor(maxRot);
        const ComputedValue<Transform>& lowest = groups[count - 1];
        Transform acc = lowest.mValue;
        float reachedT = MixerFloor(lowest.mTransContribution);
        float reachedR = MixerFloor(lowest.mRotContribution);
        float sumT = lowest.mTransContribution;
        float sumR = lowest.mRotContribution;
        const bool normalised = (mixerFlags & eMixer_Normalised) != 0;
        if (count == 1)
            acc.mRot.Normalize();
        for (int32_t i = count - 2; i >= 0; --i)
        {
            const ComputedValue<Transform>& g = groups[i];
            float tT = 0.0f;
            float tR = 0.0f;
            if (normalised)
            {
                sumT += g.mTransContribution;
                sumR += g.mRotContribution;
                tT = g.mTransContribution / MixerFloor(sumT);
                tR = g.mRotContribution / MixerFloor(sumR);
            }
            else
            {
                tT = g.mTransContribution * inverseT;
                tR = g.mRotContribution * inverseR;
                reachedT = g.mTransContribution > reachedT ? g.mTransContribution : reachedT;
                reachedR = g.mRotContribution > reachedR ? g.mRotContribution : reachedR;
            }
            acc.mTrans = acc.mTrans + (g.mValue.mTrans - acc.mTrans) * tT;
            Quaternion blended;
            Quaternion::Nlerp(blended, acc.mRot, g.mValue.mRot, tR);
            acc.mRot = blended;
        }
        out.mValue = acc;
        out.mTransContribution = normalised ? sumT : reachedT;
        out.mRotContribution = normalised ? sumR : reachedR;
    }

    // sum = sum composed with the part of the additive transform that the pass lets through.
    static void Accumulate(Transform& sum, const Transform& additive, float pass)
    {
        Quaternion partRot;
        Quaternion::Nlerp(partRot, Quaternion(), additive.mRot, pass);
        const Vector3 partTrans = additive.mTrans * pass;
        sum.mTrans = sum.mTrans + RotateVector(partTrans, sum.mRot);
        sum.mRot = Quaternion::Multiply(sum.mRot, partRot);
    }
};

template <class Source>
void BlendTransformEntries(ComputedValue<Transform>& out, Source& source, int32_t activeCount, float incoming,
                           uint32_t mixerFlags, int32_t minAdditivePriority)
{
    using Rules = TransformMixerRules;
    using Entry = std::remove_pointer_t<decltype(source.First())>;

    Entry* entry = source.First();
    // The entry results of the group being collected, then the closed groups' results.
    MixerScratch<ComputedValue<Transform>, 16> scratch(entry != nullptr ? 2 * activeCount : 0);
    ComputedValue<Transform>* results = scratch.Data();
    if (activeCount <= 0 || entry == nullptr || results == nullptr)
    {
        out.mTransContribution = 0.0f;
        out.mRotContribution = 0.0f;
        return;
    }
    ComputedValue<Transform>* groups = results + activeCount;

    const bool skipPaused = (mixerFlags & eMixer_SkipPaused) != 0;
    MixerWalkPass walk(source.Priority(entry), minAdditivePriority);
    float maxTrans = 0.0f;
    float maxRot = 0.0f;
    Transform additiveSum;
    int32_t closed = 0;
    int32_t counted = 0;
    float transTotal = 0.0f;
    float rotTotal = 0.0f;

    auto closeGroup = [&]() {
        Rules::BlendGroup(results, counted, groups[closed], transTotal, rotTotal);
        maxTrans = groups[closed].mTransContribution > maxTrans ? groups[closed].mTransContribution : maxTrans;
        maxRot = groups[closed].mRotContribution > maxRot ? groups[closed].mRotContribution : maxRot;
        ++closed;
    };

    bool stopped = false;
    for (int32_t seen = 0; entry != nullptr && seen < activeCount; entry = source.Next(entry), ++seen)
    {
        const int32_t entryPriority = source.Priority(entry);
        if (entryPriority != walk.mPriority)
        {
            walk.LeaveGroup();
            if (counted > 0)
            {
                closeGroup();
                // Both weights must be covered, by the largest coverages so far.
                if (walk.Stops(maxTrans > kMixerFullCoverage && maxRot > kMixerFullCoverage, kMixerCountedContribution))
                {
                    stopped = true;
                    break;
                }
            }
            counted = 0;
            transTotal = 0.0f;
            rotTotal = 0.0f;
            walk.EnterGroup(entryPriority);
        }

        float w = source.Weight(entry) * incoming;
        if (skipPaused && source.TreePaused(entry))
            continue;

        ComputedValue<Transform>& result = results[counted];
        Rules::Prepare(result);
        if (walk.mAdditiveAware)
        {
            source.Evaluate(entry, result, &w);
            if (result.mTransContribution > kMixerCountedContribution ||
                result.mRotContribution > kMixerCountedContribution)
            {
                transTotal += result.mTransContribution;
                rotTotal += result.mRotContribution;
                ++counted;
            }
            walk.TakeEntry(result.mAdditiveMix, source.AdditiveMix(entry), w);
            if (walk.mPass > kMixerCountedContribution)
                Rules::Accumulate(additiveSum, result.mAdditiveValue, walk.mPass);
        }
        else
        {
            // Below the additive entries every entry joins its group: deltas and mirroring apply.
            if (source.EvaluatesDelta(entry))
                source.EvaluateDelta(entry, result, &w);
            else
                source.Evaluate(entry, result, &w);
            if (source.Mirrors(entry))
                Rules::Mirror(result);
            transTotal += result.mTransContribution;
            rotTotal += result.mRotContribution;
            ++counted;
        }
    }
    if (!stopped && counted > 0)
        closeGroup();

    if (closed > 0)
    {
        Rules::Fold(out, groups, closed, maxTrans, maxRot, mixerFlags);
    }
    else
    {
        out.mTransContribution = maxTrans;
        out.mRotContribution = maxRot;
    }
    out.mAdditiveValue = additiveSum;
    out.mAdditiveMix = walk.OutputMix();
}
