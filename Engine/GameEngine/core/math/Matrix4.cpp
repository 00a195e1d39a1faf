#include "core/math/Matrix4.h"

#include "core/math/Quaternion.h"

#include <cmath>
#include <utility>

namespace
{
// Determinant of rows 0-2 of m without column `skip`.
float Minor3(const float m[4][4], int skip)
{
    int c[3];
    for (int j = 0, k = 0; j < 4; ++j)
        if (j != skip)
            c[k++] = j;
    return m[0][c[0]] * (m[1][c[1]] * m[2][c[2]] - m[1][c[2]] * m[2][c[1]]) -
           m[0][c[1]] * (m[1][c[0]] * m[2][c[2]] - m[1][c[2]] * m[2][c[0]]) +
           m[0][c[2]] * (m[1][c[0]] * m[2][c[1]] - m[1][c[1]] * m[2][c[0]]);
}

Matrix4 MakeConstant(const Quaternion& q)
{
    Matrix4 r;
    r.FromQuaternion(q);
    return r;
}

// Rows x, y, z of an orientation with a (0, 0, 0, 1) fourth row and column.
Matrix4& SetRows(Matrix4& out, const Vector3& x, const Vector3& y, const Vector3& z)
{
    out.SetIdentity();
    out.m[0][0] = x.x;
    out.m[0][1] = x.y;
    out.m[0][2] = x.z;
    out.m[1][0] = y.x;
    out.m[1][1] = y.y;
    out.m[1][2] = y.z;
    out.m[2][0] = z.x;
    out.m[2][1] = z.y;
    out.m[2][2] = z.z;
    return out;
}

// Perspective projection from its x and y scales. Depth maps near to 0 and far to 1 looking
// down +z (left-handed) or -z (right-handed), where w takes z or -z.
Matrix4& SetPerspective(Matrix4& out, float xScale, float yScale, float n, float f, bool rightHanded)
{
    out.SetZero();
    out.m[0][0] = xScale;
    out.m[1][1] = yScale;
    if (rightHanded)
    {
        out.m[2][2] = f / (n - f);
        out.m[2][3] = -1.0f;
        out.m[3][2] = n * f / (n - f);
    }
    else
    {
        out.m[2][2] = f / (f - n);
        out.m[2][3] = 1.0f;
        out.m[3][2] = -n * f / (f - n);
    }
    return out;
}

// Orthographic projection from its x and y scales and offsets; depth maps near to 0 and far to 1
// along +z (left-handed) or -z (right-handed).
Matrix4& SetOrthographic(Matrix4& out, float xScale, float yScale, float xOffset, float yOffset, float n, float f,
                         bool rightHanded)
{
    out.SetZero();
    out.m[0][0] = xScale;
    out.m[1][1] = yScale;
    out.m[3][0] = xOffset;
    out.m[3][1] = yOffset;
    out.m[2][2] = rightHanded ? 1.0f / (n - f) : 1.0f / (f - n);
    out.m[3][2] = rightHanded ? n / (n - f) : -n / (f - n);
    out.m[3][3] = 1.0f;
    return out;
}

// Orthographic projection of the box left..right, bottom..top onto -1..1.
Matrix4& SetOrthographicBounds(Matrix4& out, float l, float r, float b, float t, float n, float f, bool rightHanded)
{
    return SetOrthographic(out, 2.0f / (r - l), 2.0f / (t - b), -(l + r) / (r - l), -(t + b) / (t - b), n, f,
                           rightHanded);
}
} // namespace

bool Matrix4::operator==(const Matrix4& o) const
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            if (m[i][j] != o.m[i][j])
                return false;
    return true;
}

Matrix4& Matrix4::SetIdentity()
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            m[i][j] = i == j ? 1.0f : 0.0f;
    return *this;
}

Matrix4& Matrix4::SetZero()
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            m[i][j] = 0.0f;
    return *this;
}

Matrix4& Matrix4::Multiply(Matrix4& out, const Matrix4& other) const
{
    Matrix4 r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r.m[i][j] =
                m[i][0] * other.m[0][j] + m[i][1] * other.m[1][j] + m[i][2] * other.m[2][j] + m[i][3] * other.m[3][j];
    out = r;
    return out;
}

Matrix4& Matrix4::operator*=(const Matrix4& other)
{
    return Multiply(*this, other);
}

Matrix4& Matrix4::Divide(Matrix4& out, const Matrix4& other) const
{
    Matrix4 inverse;
    other.Inverse(inverse);
    return Multiply(out, inverse);
}

Matrix4& Matrix4::operator/=(const Matrix4& other)
{
    return Divide(*this, other);
}

Matrix4& Matrix4::Add(Matrix4& out, const Matrix4& other) const
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            out.m[i][j] = m[i][j] + other.m[i][j];
    return out;
}

Matrix4& Matrix4::Subtract(Matrix4& out, const Matrix4& other) const
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            out.m[i][j] = m[i][j] - other.m[i][j];
    return out;
}

Matrix4& Matrix4::operator+=(const Matrix4& other)
{
    return Add(*this, other);
}

Matrix4& Matrix4::operator-=(const Matrix4& other)
{
    return Subtract(*this, other);
}

Matrix4& Matrix4::ScaledBy(Matrix4& out, float s) const
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            out.m[i][j] = m[i][j] * s;
    return out;
}

Matrix4& Matrix4::ScaleInPlace(float s)
{
    return ScaledBy(*this, s);
}

Matrix4& Matrix4::Transpose(Matrix4& out) const
{
    Matrix4 r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r.m[i][j] = m[j][i];
    out = r;
    return out;
}

float Matrix4::Determinant() const
{
    // Cofactor expansion along the fourth row; the signs of row 3 are -, +, -, +.
    return -m[3][0] * Minor3(m, 0) + m[3][1] * Minor3(m, 1) - m[3][2] * Minor3(m, 2) + m[3][3] * Minor3(m, 3);
}

bool Matrix4::IsIdentity(float tolerance) const
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
        {
            const float d = i == j ? 1.0f : 0.0f;
            if (!(std::fabs(m[i][j] - d) < tolerance))
                return false;
        }
    return true;
}

Matrix4& Matrix4::Inverse(Matrix4& out) const
{
    const float a00 = m[0][0], a01 = m[0][1], a02 = m[0][2], a03 = m[0][3];
    const float a10 = m[1][0], a11 = m[1][1], a12 = m[1][2], a13 = m[1][3];
    const float a20 = m[2][0], a21 = m[2][1], a22 = m[2][2], a23 = m[2][3];
    const float a30 = m[3][0], a31 = m[3][1], a32 = m[3][2], a33 = m[3][3];

    // 2x2 minors of rows 0-1 (s) and rows 2-3 (c).
    const float s0 = a00 * a11 - a10 * a01;
    const float s1 = a00 * a12 - a10 * a02;
    const float s2 = a00 * a13 - a10 * a03;
    const float s3 = a01 * a12 - a11 * a02;
    const float s4 = a01 * a13 - a11 * a03;
    const float s5 = a02 * a13 - a12 * a03;
    const float c5 = a22 * a33 - a32 * a23;
    const float c4 = a21 * a33 - a31 * a23;
    const float c3 = a21 * a32 - a31 * a22;
    const float c2 = a20 * a33 - a30 * a23;
    const float c1 = a20 * a32 - a30 * a22;
    const float c0 = a20 * a31 - a30 * a21;

    const float det = s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0;
    if (det == 0.0f || std::isnan(det))
        return out.SetIdentity();

    Matrix4 r;
    r.m[0][0] = (a11 * c5 - a12 * c4 + a13 * c3) / det;
    r.m[0][1] = (-a01 * c5 + a02 * c4 - a03 * c3) / det;
    r.m[0][2] = (a31 * s5 - a32 * s4 + a33 * s3) / det;
    r.m[0][3] = (-a21 * s5 + a22 * s4 - a23 * s3) / det;
    r.m[1][0] = (-a10 * c5 + a12 * c2 - a13 * c1) / det;
    r.m[1][1] = (a00 * c5 - a02 * c2 + a03 * c1) / det;
    r.m[1][2] = (-a30 * s5 + a32 * s2 - a33 * s1) / det;
    r.m[1][3] = (a20 * s5 - a22 * s2 + a23 * s1) / det;
    r.m[2][0] = (a10 * c4 - a11 * c2 + a13 * c0) / det;
    r.m[2][1] = (-a00 * c4 + a01 * c2 - a03 * c0) / det;
    r.m[2][2] = (a30 * s4 - a31 * s2 + a33 * s0) / det;
    r.m[2][3] = (-a20 * s4 + a21 * s2 - a23 * s0) / det;
    r.m[3][0] = (-a10 * c3 + a11 * c1 - a12 * c0) / det;
    r.m[3][1] = (a00 * c3 - a01 * c1 + a02 * c0) / det;
    r.m[3][2] = (-a30 * s3 + a31 * s1 - a32 * s0) / det;
    r.m[3][3] = (a20 * s3 - a21 * s1 + a22 * s0) / det;
    out = r;
    return out;
}

Matrix4& Matrix4::GetInverse(const Matrix4& source, Matrix4& out)
{
    return source.Inverse(out);
}

Matrix4& Matrix4::InvertGaussJordan(const Matrix4& source)
{
    *this = source;
    int pivotCount[4] = {0, 0, 0, 0};
    int rowIndex[4] = {0, 0, 0, 0};
    int columnIndex[4] = {0, 0, 0, 0};

    for (int pass = 0; pass < 4; ++pass)
    {
        float best = 0.0f;
        int row = -1;
        int column = -1;
        for (int j = 0; j < 4; ++j)
        {
            if (pivotCount[j] == 1)
                continue;
            for (int k = 0; k < 4; ++k)
            {
                if (pivotCount[k] == 0)
                {
                    const float magnitude = std::fabs(m[j][k]);
                    if (magnitude >= best)
                    {
                        best = magnitude;
                        row = j;
                        column = k;
                    }
                }
                else if (pivotCount[k] > 1)
                {
                    return SetIdentity();
                }
            }
        }
        // No candidate at all (only not-a-number elements left) is as singular as a zero pivot.
        if (column < 0)
            return SetIdentity();
        ++pivotCount[column];
        if (row != column)
            for (int l = 0; l < 4; ++l)
                std::swap(m[row][l], m[column][l]);
        rowIndex[pass] = row;
        columnIndex[pass] = column;
        if (m[column][column] == 0.0f)
            return SetIdentity();
        const float inverse = 1.0f / m[column][column];
        m[column][column] = 1.0f;
        for (int l = 0; l < 4; ++l)
            m[column][l] *= inverse;
        for (int ll = 0; ll < 4; ++ll)
        {
            if (ll == column)
                continue;
            const float factor = m[ll][column];
            m[ll][column] = 0.0f;
            for (int l = 0; l < 4; ++l)
                m[ll][l] -= m[column][l] * factor;
        }
    }
    for (int l = 3; l >= 0; --l)
        if (rowIndex[l] != columnIndex[l])
            for (int k = 0; k < 4; ++k)
                std::swap(m[k][rowIndex[l]], m[k][columnIndex[l]]);
    return *this;
}

Matrix4& Matrix4::InverseRotationScale(Matrix4& out) const
{
    const float k = 1.0f / (m[0][0] * m[0][0] + m[0][1] * m[0][1] + m[0][2] * m[0][2]);
    Matrix4 r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r.m[i][j] = m[j][i] * k;
    const float tx = m[3][0], ty = m[3][1], tz = m[3][2];
    for (int j = 0; j < 3; ++j)
        r.m[3][j] = -(tx * r.m[0][j] + ty * r.m[1][j] + tz * r.m[2][j]);
    r.m[0][3] = r.m[1][3] = r.m[2][3] = 0.0f;
    r.m[3][3] = 1.0f;
    out = r;
    return out;
}

Matrix4& Matrix4::FromUniformScale(float s)
{
    return FromScale(s, s, s);
}

Matrix4& Matrix4::FromScale(float sx, float sy, float sz)
{
    SetIdentity();
    m[0][0] = sx;
    m[1][1] = sy;
    m[2][2] = sz;
    return *this;
}

Matrix4& Matrix4::FromTranslation(const Vector3& t)
{
    SetIdentity();
    m[3][0] = t.x;
    m[3][1] = t.y;
    m[3][2] = t.z;
    return *this;
}

Matrix4& Matrix4::FromScaleTranslation(const Vector3& s, const Vector3& t)
{
    return FromTranslationScale(t.x, t.y, t.z, s.x, s.y, s.z);
}

Matrix4& Matrix4::FromTranslationScale(float tx, float ty, float tz, float sx, float sy, float sz)
{
    FromScale(sx, sy, sz);
    m[3][0] = tx;
    m[3][1] = ty;
    m[3][2] = tz;
    return *this;
}

Matrix4& Matrix4::FromQuaternion(const Quaternion& q)
{
    const float x = q.x, y = q.y, z = q.z, w = q.w;
    SetIdentity();
    m[0][0] = 1.0f - 2.0f * y * y - 2.0f * z * z;
    m[0][1] = 2.0f * x * y + 2.0f * w * z;
    m[0][2] = 2.0f * x * z - 2.0f * w * y;
    m[1][0] = 2.0f * x * y - 2.0f * w * z;
    m[1][1] = 1.0f - 2.0f * x * x - 2.0f * z * z;
    m[1][2] = 2.0f * y * z + 2.0f * w * x;
    m[2][0] = 2.0f * x * z + 2.0f * w * y;
    m[2][1] = 2.0f * y * z - 2.0f * w * x;
    m[2][2] = 1.0f - 2.0f * x * x - 2.0f * y * y;
    return *this;
}

Matrix4& Matrix4::FromRotationTranslation(const Quaternion& q, const Vector3& t)
{
    FromQuaternion(q);
    m[3][0] += t.x;
    m[3][1] += t.y;
    m[3][2] += t.z;
    return *this;
}

Matrix4& Matrix4::FromUniformScaleRotationTranslation(float s, const Quaternion& q, const Vector3& t)
{
    return FromScaleRotationTranslation(Vector3(s, s, s), q, t);
}

Matrix4& Matrix4::FromScaleRotationTranslation(const Vector3& s, const Quaternion& q, const Vector3& t)
{
    Matrix4 scale, rotation;
    scale.FromScale(s.x, s.y, s.z);
    rotation.FromQuaternion(q);
    scale.Multiply(*this, rotation);
    m[3][0] += t.x;
    m[3][1] += t.y;
    m[3][2] += t.z;
    return *this;
}

Matrix4& Matrix4::RotationX(float a)
{
    const float c = std::cos(a), s = std::sin(a);
    SetIdentity();
    m[1][1] = c;
    m[1][2] = s;
    m[2][1] = -s;
    m[2][2] = c;
    return *this;
}

Matrix4& Matrix4::RotationY(float a)
{
    const float c = std::cos(a), s = std::sin(a);
    SetIdentity();
    m[0][0] = c;
    m[0][2] = -s;
    m[2][0] = s;
    m[2][2] = c;
    return *this;
}

Matrix4& Matrix4::RotationZ(float a)
{
    const float c = std::cos(a), s = std::sin(a);
    SetIdentity();
    m[0][0] = c;
    m[0][1] = s;
    m[1][0] = -s;
    m[1][1] = c;
    return *this;
}

Matrix4& Matrix4::PerspectiveSizeLH(float w, float h, float n, float f)
{
    return SetPerspective(*this, 2.0f * n / w, 2.0f * n / h, n, f, false);
}

Matrix4& Matrix4::PerspectiveLH(float fovY, float aspect, float n, float f)
{
    const float y = 1.0f / std::tan(fovY / 2.0f);
    return SetPerspective(*this, y / aspect, y, n, f, false);
}

Matrix4& Matrix4::OrthographicSizeLH(float w, float h, float n, float f)
{
    return SetOrthographic(*this, 2.0f / w, 2.0f / h, 0.0f, 0.0f, n, f, false);
}

Matrix4& Matrix4::Orthographic(float l, float r, float b, float t, float n, float f)
{
    return SetOrthographicBounds(*this, l, r, b, t, n, f, false);
}

Matrix4& Matrix4::PerspectiveSizeRH(float w, float h, float n, float f)
{
    return SetPerspective(*this, 2.0f * n / w, 2.0f * n / h, n, f, true);
}

Matrix4& Matrix4::Perspective(float fovY, float aspect, float n, float f)
{
    const float y = 1.0f / std::tan(fovY / 2.0f);
    return SetPerspective(*this, y / aspect, y, n, f, true);
}

Matrix4& Matrix4::OrthographicSizeRH(float w, float h, float n, float f)
{
    return SetOrthographic(*this, 2.0f / w, 2.0f / h, 0.0f, 0.0f, n, f, true);
}

Matrix4& Matrix4::OrthographicRH(float l, float r, float b, float t, float n, float f)
{
    return SetOrthographicBounds(*this, l, r, b, t, n, f, true);
}

Matrix4& Matrix4::LookAtDirection(const Vector3& eye, const Vector3& direction, const Vector3& up)
{
    const Vector3 z = SafeNormalize(direction);
    const Vector3 x = SafeNormalize(Cross(up, z));
    const Vector3 y = Cross(z, x);
    SetIdentity();
    m[0][0] = x.x;
    m[0][1] = y.x;
    m[0][2] = z.x;
    m[1][0] = x.y;
    m[1][1] = y.y;
    m[1][2] = z.y;
    m[2][0] = x.z;
    m[2][1] = y.z;
    m[2][2] = z.z;
    m[3][0] = -Dot(x, eye);
    m[3][1] = -Dot(y, eye);
    m[3][2] = -Dot(z, eye);
    return *this;
}

Matrix4& Matrix4::LookAt(const Vector3& eye, const Vector3& target, const Vector3& up)
{
    return LookAtDirection(eye, eye - target, up);
}

Matrix4& Matrix4::LookAtLH(const Vector3& eye, const Vector3& target, const Vector3& up)
{
    return LookAtDirection(eye, target - eye, up);
}

Matrix4& Matrix4::CameraFacing(Matrix4& out, const Matrix4& m)
{
    return HalfTurnUp().Multiply(out, m);
}

Matrix4& Matrix4::CameraFacingUpLocked(Matrix4& out, const Matrix4& m)
{
    const Vector3 forward(m.m[2][0], m.m[2][1], m.m[2][2]);
    const Vector3 up(m.m[1][0], m.m[1][1], m.m[1][2]);
    const Vector3 x = SafeNormalize(Cross(forward, up));
    const Vector3 z = SafeNormalize(Cross(x, Vector3::Up));
    return SetRows(out, x, Vector3::Up, z);
}

Matrix4& Matrix4::CameraFacingAxisLocked(Matrix4& out, const Matrix4& m, const Quaternion& q)
{
    const Vector3 forward(m.m[2][0], m.m[2][1], m.m[2][2]);
    Vector3 axis;
    RotateVector(axis, Vector3::Up, q);
    const Vector3 x = SafeNormalize(Cross(forward, axis));
    const Vector3 z = SafeNormalize(Cross(x, axis));
    return SetRows(out, x, axis, z);
}

const Matrix4& Matrix4::HalfTurnUp()
{
    static const Matrix4 r = MakeConstant(Quaternion::HalfTurnUp());
    return r;
}

const Matrix4& Matrix4::QuarterTurnX()
{
    static const Matrix4 r = MakeConstant(Quaternion::QuarterTurnX());
    return r;
}

const Matrix4& Matrix4::QuarterTurnNegX()
{
    static const Matrix4 r = MakeConstant(Quaternion::QuarterTurnNegX());
    return r;
}

Matrix4 operator*(const Matrix4& a, const Matrix4& b)
{
    Matrix4 r;
    a.Multiply(r, b);
    return r;
}
