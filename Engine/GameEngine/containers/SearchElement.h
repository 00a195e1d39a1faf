#pragma once

// Search node of the walk-box path search, as far as its open set (Set<SearchElement*,
// SearchElement::Compare>) needs it: the cost of the path so far and the estimated remaining cost.

struct SearchElement
{
    float mPathCost = 0.0f;
    float mEstimatedRemainingCost = 0.0f;

    // Cheaper total first. Elements with equal totals are equivalent, so the open set keeps only
    // the first of them.
    struct Compare
    {
        bool operator()(const SearchElement* a, const SearchElement* b) const
        {
            return a->mPathCost + a->mEstimatedRemainingCost < b->mPathCost + b->mEstimatedRemainingCost;
        }
    };
};
