#include "core/math/Quaternion.h"

#include "core/math/AngleConstants.h"

#include <cmath>

namespace
{
using namespace AngleConstants;

Quaternion MakeConstant(const Vector3& axis, float factor, float w)
{
    Quaternion q(axis.x * factor, axis.y * factor, axis.z * factor, w);
    q.Normalize();
    return q;
}
} // namespace

bool Quaternion::IsNormalized() const
{
    const float length = std::sqrt(LengthSquared());
    return length >= 0.95f && length <= 1.05f;
}

bool Quaternion::IsEquivalent(const Quaternion& other, float tolerance) const
{
    Quaternion self = *this;
    if (self.Dot(other) < 0.0f)
        self = -self;
    const float dx = self.x - other.x;
    const float dy = self.y - other.y;
    const float dz = self.z - other.z;
    const float dw = self.w - other.w;
    const float distance = dx * dx + dy * dy + dz * dz + dw * dw;
    const float limit = 0.0002618f * tolerance;
    return limit * limit > distance;
}

bool Quaternion::AxesAgree(const Quaternion& a, const Quaternion& b)
{
    const Vector3 axes[3] = {Vector3::NegXAxis, Vector3::Up, Vector3::Forward};
    for (const Vector3& axis : axes)
    {
        Vector3 ra, rb;
        RotateVector(ra, axis, a);
        RotateVector(rb, axis, b);
        const float d = ::Dot(ra, rb);
        if (d < 1.0f && std::acos(d) * kRadiansToDegrees > 89.0f)
            return false;
    }
    return true;
}

void Quaternion::GetEuler(float& ax, float& ay, float& az) const
{
    const double dx = x, dy = y, dz = z, dw = w;
    const double sqx = dx * dx, sqy = dy * dy, sqz = dz * dz, sqw = dw * dw;
    const double unit = sqx + sqy + sqz + sqw;
    const double test = dx * dy + dz * dw;
    if (test > 0.499 * unit)
    {
        ay = static_cast<float>(2.0 * std::atan2(dx, dw));
        az = kHalfPi;
        ax = 0.0f;
        return;
    }
    if (test < -0.499 * unit)
    {
        ay = static_cast<float>(-2.0 * std::atan2(dx, dw));
        az = -kHalfPi;
        ax = 0.0f;
        return;
    }
    ay = static_cast<float>(std::atan2(2.0 * dy * dw - 2.0 * dx * dz, sqx - sqy - sqz + sqw));
    az = static_cast<float>(std::asin(2.0 * test / unit));
    ax = static_cast<float>(std::atan2(2.0 * dx * dw - 2.0 * dy * dz, -sqx + sqy - sqz + sqw));
}

void Quaternion::SetEuler(float ax, float ay, float az)
{
    const double h1 = static_cast<double>(ax) * 0.5, h2 = static_cast<double>(ay) * 0.5,
                 h3 = static_cast<double>(az) * 0.5;
    const double c1 = std::cos(h1), s1 = std::sin(h1);
    const double c2 = std::cos(h2), s2 = std::sin(h2);
    const double c3 = std::cos(h3), s3 = std::sin(h3);
    w = static_cast<float>(c3 * c2 * c1 + s3 * s2 * s1);
    x = static_cast<float>(c3 * c2 * s1 - s3 * s2 * c1);
    y = static_cast<float>(c3 * s2 * c1 + s3 * c2 * s1);
    z = static_cast<float>(s3 * c2 * c1 - c3 * s2 * s1);
    Normalize();
}

void Quaternion::GetEulerXYZ(float& ax, float& ay, float& az) const
{
    const double dx = x, dy = y, dz = z, dw = w;
    const double sqx = dx * dx, sqy = dy * dy, sqz = dz * dz, sqw = dw * dw;
    const double unit = sqx + sqy + sqz + sqw;
    const double test = dw * dy - dz * dx;
    if (test > 0.49999 * unit)
    {
        ax = static_cast<float>(2.0 * std::atan2(dx, dw));
        ay = kHalfPi;
        az = 0.0f;
        return;
    }
    if (test < -0.49999 * unit)
    {
        ax = static_cast<float>(2.0 * std::atan2(dx, dw));
        ay = -kHalfPi;
        az = 0.0f;
        return;
    }
    ax = static_cast<float>(std::atan2(2.0 * (dz * dy + dw * dx), sqw - sqx - sqy + sqz));
    ay = static_cast<float>(std::asin(2.0 * test / unit));
    az = static_cast<float>(std::atan2(2.0 * (dx * dy + dw * dz), sqw + sqx - sqy - sqz));
}

void Quaternion::ToAxisAngle(Vector3& axis, float& angle) const
{
    angle = 2.0f * std::acos(w);
    if ((angle > -1e-6f && angle < 1e-6f) || (angle > 6.2831845f && angle < 6.2831864f))
    {
        axis = Vector3::XAxis;
        return;
    }
    axis = Vector3(x, y, z);
    axis.Normalize(1.0f);
}

void Quaternion::SetRotationVector(const Vector3& v)
{
    const float a = v.Length();
    const float half = a * 0.5f;
    float k;
    if (a >= 0.06499675f)
        k = std::sin(half) / a;
    else
        k = 0.5f - a * a * 0.020833334f; // series of sin(a/2)/a, exact near 0
    w = std::cos(half);
    x = v.x * k;
    y = v.y * k;
    z = v.z * k;
}

void Quaternion::FromRotationVector(const Vector3& v)
{
    SetIdentity();
    SetRotationVector(v);
}

void Quaternion::ToRotationVector(Vector3& v) const
{
    const Vector3 axis(x, y, z);
    const float l = axis.Length();
    if (l >= 0.001f)
    {
        float cw = w;
        if (cw > 1.0f)
            cw = 1.0f;
        else if (cw < -1.0f)
            cw = -1.0f;
        v = axis * (2.0f * std::acos(cw) / l);
    }
    else
    {
        v = Vector3::Zero;
    }
}

void Quaternion::Nlerp(Quaternion& out, const Quaternion& a, const Quaternion& b, float t)
{
    const float s = a.Dot(b) >= 0.0f ? 1.0f : -1.0f;
    const float ax = s * a.x, ay = s * a.y, az = s * a.z, aw = s * a.w;
    Quaternion r(ax + (b.x - ax) * t, ay + (b.y - ay) * t, az + (b.z - az) * t, aw + (b.w - aw) * t);
    r.Normalize();
    out = r;
}

void Quaternion::CatmullRom(const Quaternion q[4], Quaternion& out, float t)
{
    if (t < 0.0f)
        t = 0.0f;
    else if (t > 1.0f)
        t = 1.0f;
    Quaternion a1, a2, a3, b1, b2;
    Nlerp(a1, q[0], q[1], t + 1.0f);
    Nlerp(a2, q[1], q[2], t);
    Nlerp(a3, q[2], q[3], t - 1.0f);
    Nlerp(b1, a1, a2, (t + 1.0f) / 2.0f);
    Nlerp(b2, a2, a3, t / 2.0f);
    Nlerp(out, b1, b2, t);
}

const Quaternion& Quaternion::HalfTurnUp()
{
    static const Quaternion q = MakeConstant(Vector3::Up, 1.0f, std::cos(3.14159265358979323846f / 2.0f));
    return q;
}

const Quaternion& Quaternion::QuarterTurnX()
{
    static const Quaternion q = MakeConstant(Vector3::XAxis, 0.70710677f, 0.70710677f);
    return q;
}

const Quaternion& Quaternion::QuarterTurnNegX()
{
    static const Quaternion q = MakeConstant(Vector3::XAxis, -0.70710677f, 0.70710677f);
    return q;
}

void RotateVector(Vector3& out, const Vector3& v, const Quaternion& q)
{
    const Vector3 u(q.x, q.y, q.z);
    const Vector3 t = Cross(u, v) * 2.0f;
    out = v + t * q.w + Cross(u, t);
}

Vector3 RotateVector(const Vector3& v, const Quaternion& q)
{
    Vector3 out;
    RotateVector(out, v, q);
    return out;
}

void QuaternionFromEuler(Quaternion& q, float ax, float ay, float az)
{
    const double c1 = std::cos(ax / 2.0f), s1 = std::sin(ax / 2.0f);
    const double c2 = std::cos(ay / 2.0f), s2 = std::sin(ay / 2.0f);
    const double c3 = std::cos(az / 2.0f), s3 = std::sin(az / 2.0f);
    q.w = static_cast<float>(c1 * c2 * c3 - s1 * s2 * s3);
    q.x = static_cast<float>(s1 * c2 * c3 + c1 * s2 * s3);
    q.y = static_cast<float>(s1 * c2 * s3 + c1 * s2 * c3);
    q.z = static_cast<float>(c1 * c2 * s3 - s1 * s2 * c3);
    q.Normalize();
}

namespace
{
bool IsUnitDirection(const Vector3& d)
{
    const float length = d.Length();
    // Written so that a not-a-number direction is refused as well.
    return length >= 0.999999f && length <= 1.000001f;
}
} // namespace

bool QuaternionFromDirection(Quaternion& q, const Vector3& d)
{
    if (!IsUnitDirection(d))
        return false;
    QuaternionFromEuler(q, -std::asin(d.y), std::atan2(d.x, d.z), 0.0f);
    return true;
}

bool QuaternionFromDirectionXYZ(Quaternion& q, const Vector3& d)
{
    if (!IsUnitDirection(d))
        return false;
    q.SetEuler(-std::asin(d.y), std::atan2(d.x, d.z), 0.0f);
    return true;
}

void Slerp(Quaternion& out, const Quaternion& a, const Quaternion& b, float t)
{
    float d = a.Dot(b);
    Quaternion end = b;
    if (d < 0.0f)
    {
        end = -b;
        d = -d;
    }
    float wa, wb;
    if (1.0 - static_cast<double>(d) > static_cast<double>(1e-6f))
    {
        const float theta = std::acos(d);
        const float sinTheta = std::sin(theta);
        wa = std::sin((1.0f - t) * theta) / sinTheta;
        wb = std::sin(t * theta) / sinTheta;
    }
    else
    {
        wa = 1.0f - t;
        wb = t;
    }
    out = Quaternion(a.x * wa + end.x * wb, a.y * wa + end.y * wb, a.z * wa + end.z * wb, a.w * wa + end.w * wb);
}

void SlerpInto(const Quaternion& a, const Quaternion& b, float t, Quaternion& out)
{
    Slerp(out, a, b, t);
}
