#pragma once

// Three-component float vector: points, directions and scales (row vectors, +y up, +z forward).
struct Vector3
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    constexpr Vector3() = default;
    constexpr Vector3(float inX, float inY, float inZ) : x(inX), y(inY), z(inZ) {}
    constexpr Vector3(const Vector3&) = default;

    constexpr Vector3& operator=(const Vector3& o) = default;

    constexpr Vector3 operator+(const Vector3& o) const { return Vector3(x + o.x, y + o.y, z + o.z); }
    constexpr Vector3 operator-(const Vector3& o) const { return Vector3(x - o.x, y - o.y, z - o.z); }
    constexpr Vector3 operator*(float s) const { return Vector3(x * s, y * s, z * s); }
    constexpr Vector3 operator/(float s) const { return Vector3(x / s, y / s, z / s); }
    constexpr Vector3 operator-() const { return Vector3(-x, -y, -z); }
    constexpr Vector3& operator+=(const Vector3& o)
    {
        x += o.x;
        y += o.y;
        z += o.z;
        return *this;
    }
    constexpr Vector3& operator-=(const Vector3& o)
    {
        x -= o.x;
        y -= o.y;
        z -= o.z;
        return *this;
    }
    constexpr Vector3& operator*=(float s)
    {
        x *= s;
        y *= s;
        z *= s;
        return *this;
    }

    // Exact component-wise comparison.
    constexpr bool operator==(const Vector3& o) const { return x == o.x && y == o.y && z == o.z; }
    constexpr bool operator!=(const Vector3& o) const { return !(*this == o); }

    constexpr float LengthSquared() const { return x * x + y * y + z * z; }
    float Length() const;

    // Scales the vector to the given length. A vector whose squared length is below 1e-20 is
    // treated as having length 1 (so it is only multiplied by `length`). Returns the value the
    // vector was divided by: its old length, or 1.
    // Inline: the lighting maths normalise in their inner loops.
    float Normalize(float length = 1.0f)
    {
        const float squared = LengthSquared();
        const float old = squared >= 1e-20f ? __builtin_sqrtf(squared) : 1.0f;
        const float k = length / old;
        x *= k;
        y *= k;
        z *= k;
        return old;
    }

    // Sets the vector to the unit scale (1, 1, 1).
    void SetFromStatic();

    // Distance from p to the infinite line through a and b (the distance to a when a == b).
    static float DistanceToLine(const Vector3& a, const Vector3& b, const Vector3& p);

    static const Vector3 Zero;
    static const Vector3 Up;        // (0, 1, 0)
    static const Vector3 Forward;   // (0, 0, 1)
    static const Vector3 XAxis;     // (1, 0, 0)
    static const Vector3 NegXAxis;  // (-1, 0, 0)
    static const Vector3 UnitScale; // (1, 1, 1)
};

// Whether every component is a finite number (no NaN, no infinity). The compiler's own test keeps
// this header free of <cmath>.
constexpr bool IsFinite(const Vector3& v)
{
    return __builtin_isfinite(v.x) && __builtin_isfinite(v.y) && __builtin_isfinite(v.z);
}

inline constexpr Vector3 Vector3::Zero{0.0f, 0.0f, 0.0f};
inline constexpr Vector3 Vector3::Up{0.0f, 1.0f, 0.0f};
inline constexpr Vector3 Vector3::Forward{0.0f, 0.0f, 1.0f};
inline constexpr Vector3 Vector3::XAxis{1.0f, 0.0f, 0.0f};
inline constexpr Vector3 Vector3::NegXAxis{-1.0f, 0.0f, 0.0f};
inline constexpr Vector3 Vector3::UnitScale{1.0f, 1.0f, 1.0f};

constexpr Vector3 operator*(float s, const Vector3& v)
{
    return v * s;
}

constexpr float Dot(const Vector3& a, const Vector3& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

constexpr Vector3 Cross(const Vector3& a, const Vector3& b)
{
    return Vector3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

// Safe normalisation: divided by the length when the squared length is at least 1e-20,
// otherwise returned unchanged (divided by 1).
Vector3 SafeNormalize(const Vector3& v);
