#pragma once

// Barycentric weights (of a, b, c) of p in the plane of the triangle a, b, c, for 2D and 3D points
// alike: the least-squares solve through the edge dot products, so a 3D point off the plane gets the
// weights of its projection. dot(u, v) is the point type's dot product.
template <class Point, class DotProduct>
void BarycentricWeights(float out[3], const Point& p, const Point& a, const Point& b, const Point& c, DotProduct dot)
{
    const Point e0 = b - a;
    const Point e1 = c - a;
    const Point e2 = p - a;
    const float d00 = dot(e0, e0);
    const float d01 = dot(e0, e1);
    const float d11 = dot(e1, e1);
    const float d20 = dot(e2, e0);
    const float d21 = dot(e2, e1);
    const float k = 1.0f / (d11 * d00 - d01 * d01);
    const float wb = (d20 * d11 - d21 * d01) * k;
    const float wc = (d21 * d00 - d20 * d01) * k;
    out[0] = 1.0f - wb - wc;
    out[1] = wb;
    out[2] = wc;
}
