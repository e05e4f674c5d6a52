#pragma once
// Four float lanes (Float4) and two double lanes (Double2) for the loops
// that work on several values at once: matrix products, boxes, the frustum,
// the solver's packets and the renderer's corner checks.
//
// Two forms with the same operations and the same bits: SSE2 registers
// (WideSse) and plain arrays (WidePlain). Math::Float4 and Math::Double2 are
// the SSE2 form where the compiler offers SSE2 and the build asks for it
// (HALVEX_SIMD, on by default), the plain form otherwise; the plain form is
// compiled and tested against the other on every build, so a machine without
// SSE2 runs code that has been checked.
//
// Every lane rounds as the scalar operation does (the build never contracts
// into fused multiply-adds). A comparison gives each lane all one bits or
// all zero bits; And, Or, AndNot, Xor and Select work on those bits. Min and
// Max are SSE's: Min(a, b) is a < b ? a : b and Max(a, b) is a > b ? a : b,
// so a NaN in either lane or two zeros of either sign give b, exactly as
// std::min(b, a) and std::max(b, a) do.

#include <bit>
#include <cmath>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#define HALVEX_WIDE_SSE2_AVAILABLE 1
#else
#define HALVEX_WIDE_SSE2_AVAILABLE 0
#endif

// The build defines HALVEX_SIMD=0 to choose the plain form everywhere.
#ifndef HALVEX_SIMD
#define HALVEX_SIMD 1
#endif

namespace Math {

namespace WidePlain {

namespace Bits {
inline std::uint32_t Of(float v) { return std::bit_cast<std::uint32_t>(v); }
inline std::uint64_t Of(double v) { return std::bit_cast<std::uint64_t>(v); }
inline float Float(std::uint32_t bits) { return std::bit_cast<float>(bits); }
inline double Double(std::uint64_t bits) { return std::bit_cast<double>(bits); }
inline float Mask(bool on) { return Float(on ? 0xFFFFFFFFu : 0u); }
inline double WideMask(bool on) { return Double(on ? ~std::uint64_t{0} : 0u); }
}  // namespace Bits

// x op y with SSE's choice of NaN: when both are NaNs, x's, made quiet. A
// compiler may swap the operands of a scalar + or * (which changes only
// that choice), so the plain form states it.
template <class T, class Op>
inline T Arithmetic(T x, T y, Op op) {
  if (std::isnan(x) && std::isnan(y)) [[unlikely]] {
    if constexpr (sizeof(T) == 4) return Bits::Float(Bits::Of(x) | 0x00400000u);
    else return Bits::Double(Bits::Of(x) | 0x0008000000000000u);
  }
  return op(x, y);
}

class Float4 {
public:
  Float4() = default;  // lanes unset, as a register's are

  static Float4 Set(float x, float y, float z, float w) {
    Float4 r;
    r.f_[0] = x;
    r.f_[1] = y;
    r.f_[2] = z;
    r.f_[3] = w;
    return r;
  }
  static Float4 Splat(float v) { return Set(v, v, v, v); }
  static Float4 Zero() { return Splat(0.0f); }
  static Float4 SplatBits(std::uint32_t bits) { return Splat(Bits::Float(bits)); }
  static Float4 Load(const float* p) { return Set(p[0], p[1], p[2], p[3]); }
  // p on a 16-byte boundary.
  static Float4 LoadAligned(const float* p) { return Load(p); }
  // Four lanes of bits (masks kept as integers), p on a 16-byte boundary.
  static Float4 LoadAlignedBits(const std::uint32_t* p) {
    return Set(Bits::Float(p[0]), Bits::Float(p[1]), Bits::Float(p[2]), Bits::Float(p[3]));
  }
  // p[0] and p[1] in the low two lanes, zeros above.
  static Float4 LoadPair(const float* p) { return Set(p[0], p[1], 0.0f, 0.0f); }
  // The x (p[k][0]) of four pairs in one vector and their y (p[k][1]) in another.
  static void LoadXY(const float* const* p, Float4& x, Float4& y) {
    x = Set(p[0][0], p[1][0], p[2][0], p[3][0]);
    y = Set(p[0][1], p[1][1], p[2][1], p[3][1]);
  }

  void Store(float* p) const {
    for (int i = 0; i < 4; ++i) p[i] = f_[i];
  }
  void StoreAligned(float* p) const { Store(p); }
  void StoreLowPair(float* p) const {
    p[0] = f_[0];
    p[1] = f_[1];
  }
  // The pairs LoadXY reads, written back in order of p.
  static void StoreXY(float* const* p, const Float4& x, const Float4& y) {
    for (int k = 0; k < 4; ++k) {
      p[k][0] = x.f_[k];
      p[k][1] = y.f_[k];
    }
  }

  template <int kLane>
  float Lane() const {
    static_assert(kLane >= 0 && kLane < 4, "four lanes");
    return f_[kLane];
  }

  friend Float4 operator+(const Float4& a, const Float4& b) {
    return Map(a, b, [](float x, float y) { return Arithmetic(x, y, [](float u, float v) { return u + v; }); });
  }
  friend Float4 operator-(const Float4& a, const Float4& b) {
    return Map(a, b, [](float x, float y) { return Arithmetic(x, y, [](float u, float v) { return u - v; }); });
  }
  friend Float4 operator*(const Float4& a, const Float4& b) {
    return Map(a, b, [](float x, float y) { return Arithmetic(x, y, [](float u, float v) { return u * v; }); });
  }
  friend Float4 operator/(const Float4& a, const Float4& b) {
    return Map(a, b, [](float x, float y) { return Arithmetic(x, y, [](float u, float v) { return u / v; }); });
  }
  friend Float4 Min(const Float4& a, const Float4& b) { return Map(a, b, [](float x, float y) { return x < y ? x : y; }); }
  friend Float4 Max(const Float4& a, const Float4& b) { return Map(a, b, [](float x, float y) { return x > y ? x : y; }); }
  friend Float4 Sqrt(const Float4& a) { return Map(a, a, [](float x, float) { return std::sqrt(x); }); }

  friend Float4 Less(const Float4& a, const Float4& b) { return Compare(a, b, [](float x, float y) { return x < y; }); }
  friend Float4 Greater(const Float4& a, const Float4& b) {
    return Compare(a, b, [](float x, float y) { return x > y; });
  }
  friend Float4 LessEqual(const Float4& a, const Float4& b) {
    return Compare(a, b, [](float x, float y) { return x <= y; });
  }
  // Neither lane a NaN.
  friend Float4 Ordered(const Float4& a, const Float4& b) {
    return Compare(a, b, [](float x, float y) { return !std::isnan(x) && !std::isnan(y); });
  }

  friend Float4 And(const Float4& a, const Float4& b) { return BitMap(a, b, [](auto x, auto y) { return x & y; }); }
  friend Float4 Or(const Float4& a, const Float4& b) { return BitMap(a, b, [](auto x, auto y) { return x | y; }); }
  friend Float4 Xor(const Float4& a, const Float4& b) { return BitMap(a, b, [](auto x, auto y) { return x ^ y; }); }
  // b where mask's bits are clear.
  friend Float4 AndNot(const Float4& mask, const Float4& b) {
    return BitMap(mask, b, [](auto x, auto y) { return ~x & y; });
  }
  // a where mask's bits are set, b where they are clear.
  friend Float4 Select(const Float4& mask, const Float4& a, const Float4& b) { return Or(And(mask, a), AndNot(mask, b)); }

  // Bit k is lane k's sign bit.
  friend int SignBits(const Float4& a) {
    int bits = 0;
    for (int i = 0; i < 4; ++i) bits |= static_cast<int>(Bits::Of(a.f_[i]) >> 31) << i;
    return bits;
  }
  // Bit k is set where lane k of a and b hold the same bits.
  friend int SameBits(const Float4& a, const Float4& b) {
    int bits = 0;
    for (int i = 0; i < 4; ++i) bits |= (Bits::Of(a.f_[i]) == Bits::Of(b.f_[i]) ? 1 : 0) << i;
    return bits;
  }

  // Min (and Max) of lanes 0 and 2 and of lanes 1 and 3, then of the two.
  friend float LeastLane(const Float4& a) {
    const Float4 v = Min(a, Swapped(a));
    return v.f_[0] < v.f_[1] ? v.f_[0] : v.f_[1];
  }
  friend float GreatestLane(const Float4& a) {
    const Float4 v = Max(a, Swapped(a));
    return v.f_[0] > v.f_[1] ? v.f_[0] : v.f_[1];
  }

  // Rows become columns.
  friend void Transpose(Float4& r0, Float4& r1, Float4& r2, Float4& r3) {
    Float4* rows[4] = {&r0, &r1, &r2, &r3};
    for (int i = 0; i < 4; ++i)
      for (int j = i + 1; j < 4; ++j) {
        const float t = rows[i]->f_[j];
        rows[i]->f_[j] = rows[j]->f_[i];
        rows[j]->f_[i] = t;
      }
  }

private:
  template <class Op>
  static Float4 Map(const Float4& a, const Float4& b, Op op) {
    Float4 r;
    for (int i = 0; i < 4; ++i) r.f_[i] = op(a.f_[i], b.f_[i]);
    return r;
  }
  template <class Op>
  static Float4 Compare(const Float4& a, const Float4& b, Op op) {
    return Map(a, b, [op](float x, float y) { return Bits::Mask(op(x, y)); });
  }
  template <class Op>
  static Float4 BitMap(const Float4& a, const Float4& b, Op op) {
    return Map(a, b, [op](float x, float y) { return Bits::Float(op(Bits::Of(x), Bits::Of(y))); });
  }
  // Lanes 2, 3 in 0, 1.
  static Float4 Swapped(const Float4& a) { return Set(a.f_[2], a.f_[3], a.f_[2], a.f_[3]); }

  float f_[4];
};

class Double2 {
public:
  Double2() = default;

  static Double2 Set(double low, double high) {
    Double2 r;
    r.d_[0] = low;
    r.d_[1] = high;
    return r;
  }
  static Double2 Splat(double v) { return Set(v, v); }
  static Double2 Zero() { return Splat(0.0); }
  static Double2 SplatBits(std::uint64_t bits) { return Splat(Bits::Double(bits)); }
  // p[0] and p[1], widened.
  static Double2 WidenPair(const float* p) { return Set(p[0], p[1]); }

  template <int kLane>
  double Lane() const {
    static_assert(kLane == 0 || kLane == 1, "two lanes");
    return d_[kLane];
  }

  // (a's low, b's low) and (a's high, b's high).
  friend Double2 Lows(const Double2& a, const Double2& b) { return Set(a.d_[0], b.d_[0]); }
  friend Double2 Highs(const Double2& a, const Double2& b) { return Set(a.d_[1], b.d_[1]); }

  friend Double2 operator+(const Double2& a, const Double2& b) {
    const auto op = [](double u, double v) { return u + v; };
    return Set(Arithmetic(a.d_[0], b.d_[0], op), Arithmetic(a.d_[1], b.d_[1], op));
  }
  friend Double2 operator-(const Double2& a, const Double2& b) {
    const auto op = [](double u, double v) { return u - v; };
    return Set(Arithmetic(a.d_[0], b.d_[0], op), Arithmetic(a.d_[1], b.d_[1], op));
  }
  friend Double2 operator*(const Double2& a, const Double2& b) {
    const auto op = [](double u, double v) { return u * v; };
    return Set(Arithmetic(a.d_[0], b.d_[0], op), Arithmetic(a.d_[1], b.d_[1], op));
  }
  friend Double2 operator/(const Double2& a, const Double2& b) {
    const auto op = [](double u, double v) { return u / v; };
    return Set(Arithmetic(a.d_[0], b.d_[0], op), Arithmetic(a.d_[1], b.d_[1], op));
  }

  friend Double2 Less(const Double2& a, const Double2& b) {
    return Set(Bits::WideMask(a.d_[0] < b.d_[0]), Bits::WideMask(a.d_[1] < b.d_[1]));
  }
  friend Double2 Greater(const Double2& a, const Double2& b) {
    return Set(Bits::WideMask(a.d_[0] > b.d_[0]), Bits::WideMask(a.d_[1] > b.d_[1]));
  }
  friend Double2 LessEqual(const Double2& a, const Double2& b) {
    return Set(Bits::WideMask(a.d_[0] <= b.d_[0]), Bits::WideMask(a.d_[1] <= b.d_[1]));
  }
  friend Double2 And(const Double2& a, const Double2& b) {
    return Set(Bits::Double(Bits::Of(a.d_[0]) & Bits::Of(b.d_[0])), Bits::Double(Bits::Of(a.d_[1]) & Bits::Of(b.d_[1])));
  }
  // Bit k is lane k's sign bit.
  friend int SignBits(const Double2& a) {
    return static_cast<int>(Bits::Of(a.d_[0]) >> 63) | static_cast<int>(Bits::Of(a.d_[1]) >> 63) << 1;
  }

private:
  double d_[2];
};

}  // namespace WidePlain

#if HALVEX_WIDE_SSE2_AVAILABLE
namespace WideSse {

class Float4 {
public:
  Float4() = default;
  explicit Float4(__m128 v) : v_(v) {}

  static Float4 Set(float x, float y, float z, float w) { return Float4(_mm_setr_ps(x, y, z, w)); }
  static Float4 Splat(float v) { return Float4(_mm_set1_ps(v)); }
  static Float4 Zero() { return Float4(_mm_setzero_ps()); }
  static Float4 SplatBits(std::uint32_t bits) {
    return Float4(_mm_castsi128_ps(_mm_set1_epi32(static_cast<int>(bits))));
  }
  static Float4 Load(const float* p) { return Float4(_mm_loadu_ps(p)); }
  static Float4 LoadAligned(const float* p) { return Float4(_mm_load_ps(p)); }
  static Float4 LoadAlignedBits(const std::uint32_t* p) {
    return Float4(_mm_castsi128_ps(_mm_load_si128(reinterpret_cast<const __m128i*>(p))));
  }
  static Float4 LoadPair(const float* p) {
    return Float4(_mm_loadl_pi(_mm_setzero_ps(), reinterpret_cast<const __m64*>(p)));
  }
  static void LoadXY(const float* const* p, Float4& x, Float4& y) {
    const __m128 low = _mm_loadh_pi(LoadPair(p[0]).v_, reinterpret_cast<const __m64*>(p[1]));
    const __m128 high = _mm_loadh_pi(LoadPair(p[2]).v_, reinterpret_cast<const __m64*>(p[3]));
    x = Float4(_mm_shuffle_ps(low, high, _MM_SHUFFLE(2, 0, 2, 0)));
    y = Float4(_mm_shuffle_ps(low, high, _MM_SHUFFLE(3, 1, 3, 1)));
  }

  void Store(float* p) const { _mm_storeu_ps(p, v_); }
  void StoreAligned(float* p) const { _mm_store_ps(p, v_); }
  void StoreLowPair(float* p) const { _mm_storel_pi(reinterpret_cast<__m64*>(p), v_); }
  static void StoreXY(float* const* p, const Float4& x, const Float4& y) {
    const __m128 low = _mm_unpacklo_ps(x.v_, y.v_);
    const __m128 high = _mm_unpackhi_ps(x.v_, y.v_);
    _mm_storel_pi(reinterpret_cast<__m64*>(p[0]), low);
    _mm_storeh_pi(reinterpret_cast<__m64*>(p[1]), low);
    _mm_storel_pi(reinterpret_cast<__m64*>(p[2]), high);
    _mm_storeh_pi(reinterpret_cast<__m64*>(p[3]), high);
  }

  template <int kLane>
  float Lane() const {
    static_assert(kLane >= 0 && kLane < 4, "four lanes");
    if constexpr (kLane == 0) {
      return _mm_cvtss_f32(v_);
    } else {
      return _mm_cvtss_f32(_mm_shuffle_ps(v_, v_, _MM_SHUFFLE(kLane, kLane, kLane, kLane)));
    }
  }

  __m128 Register() const { return v_; }

  friend Float4 operator+(Float4 a, Float4 b) { return Float4(_mm_add_ps(a.v_, b.v_)); }
  friend Float4 operator-(Float4 a, Float4 b) { return Float4(_mm_sub_ps(a.v_, b.v_)); }
  friend Float4 operator*(Float4 a, Float4 b) { return Float4(_mm_mul_ps(a.v_, b.v_)); }
  friend Float4 operator/(Float4 a, Float4 b) { return Float4(_mm_div_ps(a.v_, b.v_)); }
  friend Float4 Min(Float4 a, Float4 b) { return Float4(_mm_min_ps(a.v_, b.v_)); }
  friend Float4 Max(Float4 a, Float4 b) { return Float4(_mm_max_ps(a.v_, b.v_)); }
  friend Float4 Sqrt(Float4 a) { return Float4(_mm_sqrt_ps(a.v_)); }

  friend Float4 Less(Float4 a, Float4 b) { return Float4(_mm_cmplt_ps(a.v_, b.v_)); }
  friend Float4 Greater(Float4 a, Float4 b) { return Float4(_mm_cmpgt_ps(a.v_, b.v_)); }
  friend Float4 LessEqual(Float4 a, Float4 b) { return Float4(_mm_cmple_ps(a.v_, b.v_)); }
  friend Float4 Ordered(Float4 a, Float4 b) { return Float4(_mm_cmpord_ps(a.v_, b.v_)); }

  friend Float4 And(Float4 a, Float4 b) { return Float4(_mm_and_ps(a.v_, b.v_)); }
  friend Float4 Or(Float4 a, Float4 b) { return Float4(_mm_or_ps(a.v_, b.v_)); }
  friend Float4 Xor(Float4 a, Float4 b) { return Float4(_mm_xor_ps(a.v_, b.v_)); }
  friend Float4 AndNot(Float4 mask, Float4 b) { return Float4(_mm_andnot_ps(mask.v_, b.v_)); }
  friend Float4 Select(Float4 mask, Float4 a, Float4 b) { return Or(And(mask, a), AndNot(mask, b)); }

  friend int SignBits(Float4 a) { return _mm_movemask_ps(a.v_); }
  friend int SameBits(Float4 a, Float4 b) {
    return _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(_mm_castps_si128(a.v_), _mm_castps_si128(b.v_))));
  }

  friend float LeastLane(Float4 a) {
    const __m128 v = _mm_min_ps(a.v_, _mm_movehl_ps(a.v_, a.v_));
    return _mm_cvtss_f32(_mm_min_ss(v, _mm_shuffle_ps(v, v, 1)));
  }
  friend float GreatestLane(Float4 a) {
    const __m128 v = _mm_max_ps(a.v_, _mm_movehl_ps(a.v_, a.v_));
    return _mm_cvtss_f32(_mm_max_ss(v, _mm_shuffle_ps(v, v, 1)));
  }

  friend void Transpose(Float4& r0, Float4& r1, Float4& r2, Float4& r3) {
    _MM_TRANSPOSE4_PS(r0.v_, r1.v_, r2.v_, r3.v_);
  }

private:
  __m128 v_;
};

class Double2 {
public:
  Double2() = default;
  explicit Double2(__m128d v) : v_(v) {}

  static Double2 Set(double low, double high) { return Double2(_mm_setr_pd(low, high)); }
  static Double2 Splat(double v) { return Double2(_mm_set1_pd(v)); }
  static Double2 Zero() { return Double2(_mm_setzero_pd()); }
  static Double2 SplatBits(std::uint64_t bits) {
    return Double2(_mm_castsi128_pd(_mm_set1_epi64x(static_cast<long long>(bits))));
  }
  static Double2 WidenPair(const float* p) { return Double2(_mm_cvtps_pd(Float4::LoadPair(p).Register())); }

  template <int kLane>
  double Lane() const {
    static_assert(kLane == 0 || kLane == 1, "two lanes");
    if constexpr (kLane == 0) {
      return _mm_cvtsd_f64(v_);
    } else {
      return _mm_cvtsd_f64(_mm_unpackhi_pd(v_, v_));
    }
  }

  friend Double2 Lows(Double2 a, Double2 b) { return Double2(_mm_unpacklo_pd(a.v_, b.v_)); }
  friend Double2 Highs(Double2 a, Double2 b) { return Double2(_mm_unpackhi_pd(a.v_, b.v_)); }

  friend Double2 operator+(Double2 a, Double2 b) { return Double2(_mm_add_pd(a.v_, b.v_)); }
  friend Double2 operator-(Double2 a, Double2 b) { return Double2(_mm_sub_pd(a.v_, b.v_)); }
  friend Double2 operator*(Double2 a, Double2 b) { return Double2(_mm_mul_pd(a.v_, b.v_)); }
  friend Double2 operator/(Double2 a, Double2 b) { return Double2(_mm_div_pd(a.v_, b.v_)); }

  friend Double2 Less(Double2 a, Double2 b) { return Double2(_mm_cmplt_pd(a.v_, b.v_)); }
  friend Double2 Greater(Double2 a, Double2 b) { return Double2(_mm_cmpgt_pd(a.v_, b.v_)); }
  friend Double2 LessEqual(Double2 a, Double2 b) { return Double2(_mm_cmple_pd(a.v_, b.v_)); }
  friend Double2 And(Double2 a, Double2 b) { return Double2(_mm_and_pd(a.v_, b.v_)); }
  friend int SignBits(Double2 a) { return _mm_movemask_pd(a.v_); }

private:
  __m128d v_;
};

}  // namespace WideSse
#endif

#if HALVEX_SIMD && HALVEX_WIDE_SSE2_AVAILABLE
using Float4 = WideSse::Float4;
using Double2 = WideSse::Double2;
inline constexpr bool kWideIsSse2 = true;
#else
using Float4 = WidePlain::Float4;
using Double2 = WidePlain::Double2;
inline constexpr bool kWideIsSse2 = false;
#endif

}  // namespace Math
