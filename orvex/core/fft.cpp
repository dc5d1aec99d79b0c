#include "orvex/core/fft.h"

#include <cmath>
#include <cstring>
#include <numbers>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace orvex::core {

namespace {

// Four lanes of floats; the compilers lower it to SSE where there is SSE, to scalar code
// elsewhere.
typedef float v4 __attribute__((vector_size(16)));

// Vectors pass by reference only: where there is no SSE, a vector by value has no fixed ABI.
inline void load4(v4& v, const float* p) { std::memcpy(&v, p, sizeof v); }

inline void store4(float* p, const v4& v) { std::memcpy(p, &v, sizeof v); }

// One radix-4 butterfly on values of type T (float or a vector) with the pass's twiddles w
// (floats, or vectors of one twiddle per lane).
template <class T>
struct Butterfly {
    T ar, ai, br, bi, cr, ci, dr, di;
    template <class W>
    void run(const W* w, T out_r[4], T out_i[4]) const {
        const T apc_r = ar + cr, apc_i = ai + ci, amc_r = ar - cr, amc_i = ai - ci;
        const T bpd_r = br + dr, bpd_i = bi + di;
        // j (b - d)
        const T jbmd_r = di - bi, jbmd_i = br - dr;
        out_r[0] = apc_r + bpd_r;
        out_i[0] = apc_i + bpd_i;
        const T x1r = amc_r - jbmd_r, x1i = amc_i - jbmd_i;
        const T x2r = apc_r - bpd_r, x2i = apc_i - bpd_i;
        const T x3r = amc_r + jbmd_r, x3i = amc_i + jbmd_i;
        out_r[1] = x1r * w[0] - x1i * w[1];
        out_i[1] = x1r * w[1] + x1i * w[0];
        out_r[2] = x2r * w[2] - x2i * w[3];
        out_i[2] = x2r * w[3] + x2i * w[2];
        out_r[3] = x3r * w[4] - x3i * w[5];
        out_i[3] = x3r * w[5] + x3i * w[4];
    }
};

// A later Stockham radix-4 pass (stride s of at least 4) of length `len` from x to y. The
// twiddles are broadcast once per butterfly group and the stores unrolled, so that the
// results go straight from registers to y.
void radix4_pass(size_t len, size_t s, const float* w, const float* __restrict xr, const float* __restrict xi,
                 float* __restrict yr, float* __restrict yi) {
    const size_t quarter = len / 4;
    const size_t step = s * quarter;
    for (size_t p = 0; p < quarter; ++p, w += 6) {
        const float* ir = xr + s * p;
        const float* ii = xi + s * p;
        float* orr = yr + s * 4 * p;
        float* oi = yi + s * 4 * p;
        v4 t[6];
        for (size_t j = 0; j < 6; ++j) t[j] = v4{w[j], w[j], w[j], w[j]};
        for (size_t q = 0; q < s; q += 4) {
            Butterfly<v4> b;
            load4(b.ar, ir + q);
            load4(b.ai, ii + q);
            load4(b.br, ir + q + step);
            load4(b.bi, ii + q + step);
            load4(b.cr, ir + q + 2 * step);
            load4(b.ci, ii + q + 2 * step);
            load4(b.dr, ir + q + 3 * step);
            load4(b.di, ii + q + 3 * step);
            v4 out_r[4], out_i[4];
            b.run(t, out_r, out_i);
#pragma GCC unroll 4
            for (size_t k = 0; k < 4; ++k) {
                store4(orr + q + k * s, out_r[k]);
                store4(oi + q + k * s, out_i[k]);
            }
        }
    }
}

// The last pass when the size is not a power of 4: length 2, stride half / 2.
void radix2_pass(size_t s, const float* __restrict xr, const float* __restrict xi, float* __restrict yr,
                 float* __restrict yi) {
    for (size_t q = 0; q < s; ++q) {
        const float ar = xr[q], ai = xi[q], br = xr[q + s], bi = xi[q + s];
        yr[q] = ar + br;
        yi[q] = ai + bi;
        yr[q + s] = ar - br;
        yi[q + s] = ai - bi;
    }
}

// Floats between the arrays of RealFft's block: 256 bytes.
constexpr size_t buffer_gap = 64;

// Where the first pass's twiddles of k = 3 for butterfly p sit in their table: cos, then sin.
size_t third_twiddle(size_t p, size_t part) { return p / 4 * 8 + part * 4 + p % 4; }

#if defined(__SSE2__)
// The first pass, four butterflies at a time: butterfly p writes y[4p .. 4p + 3], so the
// outputs of four of them are a 4 x 4 transpose of the four result vectors.
void first_pass_sse2(size_t quarter, const float* third, const float* split_re, const float* split_im, const float* xr,
                     const float* xi, float* yr, float* yi) {
    // Lanes 0, 2, 4 and 6 of v[0 .. 7].
    auto evens = [](const float* v) {
        return _mm_shuffle_ps(_mm_loadu_ps(v), _mm_loadu_ps(v + 4), _MM_SHUFFLE(2, 0, 2, 0));
    };
    auto fourths = [](const float* v) { return _mm_setr_ps(v[0], v[4], v[8], v[12]); };
    for (size_t p = 0; p < quarter; p += 4, third += 8) {
        Butterfly<v4> b{_mm_loadu_ps(xr + p),
                        _mm_loadu_ps(xi + p),
                        _mm_loadu_ps(xr + p + quarter),
                        _mm_loadu_ps(xi + p + quarter),
                        _mm_loadu_ps(xr + p + 2 * quarter),
                        _mm_loadu_ps(xi + p + 2 * quarter),
                        _mm_loadu_ps(xr + p + 3 * quarter),
                        _mm_loadu_ps(xi + p + 3 * quarter)};
        const v4 t[6] = {evens(split_re + 2 * p),   evens(split_im + 2 * p), fourths(split_re + 4 * p),
                         fourths(split_im + 4 * p), _mm_loadu_ps(third),     _mm_loadu_ps(third + 4)};
        v4 out_r[4], out_i[4];
        b.run(t, out_r, out_i);
        _MM_TRANSPOSE4_PS(out_r[0], out_r[1], out_r[2], out_r[3]);
        _MM_TRANSPOSE4_PS(out_i[0], out_i[1], out_i[2], out_i[3]);
        for (size_t k = 0; k < 4; ++k) {
            _mm_storeu_ps(yr + 4 * p + 4 * k, out_r[k]);
            _mm_storeu_ps(yi + 4 * p + 4 * k, out_i[k]);
        }
    }
}

// Lanes in the opposite order.
inline __m128 reversed(__m128 v) { return _mm_shuffle_ps(v, v, _MM_SHUFFLE(0, 1, 2, 3)); }
#endif

}  // namespace

RealFft::RealFft(size_t n, FftKernels kernels)
    : n_(n),
      half_(n / 2),
#if defined(__SSE2__)
      sse2_(kernels == FftKernels::sse2),
#else
      sse2_(false),
#endif
      buffers_(4 * (half_ + buffer_gap)),
      re_(buffers_.data()),
      im_(re_ + half_ + buffer_gap),
      work_re_(im_ + half_ + buffer_gap),
      work_im_(work_re_ + half_ + buffer_gap),
      split_re_(half_),
      split_im_(half_) {
    auto twiddle = [](size_t p, size_t k, size_t len, int part) {
        const double angle = -2.0 * std::numbers::pi * double(p * k) / double(len);
        return float(part == 0 ? std::cos(angle) : std::sin(angle));
    };
    size_t len = half_;
    if (len >= 4) {
        const size_t quarter = len / 4;
        third_twiddles_.assign((quarter + 3) / 4 * 8, 0.0f);
        for (size_t p = 0; p < quarter; ++p)
            for (size_t part = 0; part < 2; ++part)
                third_twiddles_[third_twiddle(p, part)] = twiddle(p, 3, len, int(part));
        len /= 4;
    }
    for (; len >= 4; len /= 4)
        for (size_t p = 0; p < len / 4; ++p)
            for (size_t j = 0; j < 6; ++j) pass_twiddles_.push_back(twiddle(p, j / 2 + 1, len, int(j % 2)));
    radix2_last_ = len == 2;
    for (size_t k = 0; k < half_; ++k) {
        split_re_[k] = twiddle(k, 1, n, 0);
        split_im_[k] = twiddle(k, 1, n, 1);
    }
}

void RealFft::first_pass(const float* __restrict xr, const float* __restrict xi, float* __restrict yr,
                         float* __restrict yi) const {
    const size_t quarter = half_ / 4;
#if defined(__SSE2__)
    if (sse2_ && quarter % 4 == 0) {
        first_pass_sse2(quarter, third_twiddles_.data(), split_re_.data(), split_im_.data(), xr, xi, yr, yi);
        return;
    }
#endif
    for (size_t p = 0; p < quarter; ++p) {
        Butterfly<float> b{xr[p],
                           xi[p],
                           xr[p + quarter],
                           xi[p + quarter],
                           xr[p + 2 * quarter],
                           xi[p + 2 * quarter],
                           xr[p + 3 * quarter],
                           xi[p + 3 * quarter]};
        const float w[6] = {split_re_[2 * p],
                            split_im_[2 * p],
                            split_re_[4 * p],
                            split_im_[4 * p],
                            third_twiddles_[third_twiddle(p, 0)],
                            third_twiddles_[third_twiddle(p, 1)]};
        float out_r[4], out_i[4];
        b.run(w, out_r, out_i);
        for (size_t k = 0; k < 4; ++k) {
            yr[4 * p + k] = out_r[k];
            yi[4 * p + k] = out_i[k];
        }
    }
}

std::pair<const float*, const float*> RealFft::complex_transform() {
    float *xr = re_, *xi = im_, *yr = work_re_, *yi = work_im_;
    size_t s = 1;
    size_t len = half_;
    if (len >= 4) {
        first_pass(xr, xi, yr, yi);
        std::swap(xr, yr);
        std::swap(xi, yi);
        len /= 4;
        s = 4;
    }
    const float* w = pass_twiddles_.data();
    for (; len >= 4; len /= 4, s *= 4) {
        radix4_pass(len, s, w, xr, xi, yr, yi);
        w += 6 * (len / 4);
        std::swap(xr, yr);
        std::swap(xi, yi);
    }
    if (radix2_last_) {
        radix2_pass(s, xr, xi, yr, yi);
        std::swap(xr, yr);
        std::swap(xi, yi);
    }
    return {xr, xi};
}

std::complex<float> RealFft::separate(const float* zr, const float* zi, size_t k) const {
    // Z[k] = E[k] + i O[k] with E and O the spectra of the even and the odd samples:
    // E = (Z[k] + conj Z[half - k]) / 2, O = -i (Z[k] - conj Z[half - k]) / 2, X = E + w^k O.
    const size_t m = k == 0 ? 0 : half_ - k;
    const float ar = zr[k], ai = zi[k], br = zr[m], bi = -zi[m];
    const float er = 0.5f * (ar + br), ei = 0.5f * (ai + bi);
    const float dr = ar - br, di = ai - bi;
    const float orr = 0.5f * di, oi = -0.5f * dr;
    const float wr = split_re_[k], wi = split_im_[k];
    return {er + wr * orr - wi * oi, ei + wr * oi + wi * orr};
}

void RealFft::transform(const float* in, std::complex<float>* out) {
    for (size_t j = 0; j < half_; ++j) {
        re_[j] = in[2 * j];
        im_[j] = in[2 * j + 1];
    }
    const auto [zr, zi] = complex_transform();
    for (size_t k = 0; k < half_; ++k) out[k] = separate(zr, zi, k);
}

void RealFft::magnitudes(float* out, size_t stride, float scale) {
    const auto [zr, zi] = complex_transform();
    // Captured by copy: clang 14 cannot capture a structured binding itself.
    auto magnitude = [&, zr = zr, zi = zi](size_t k) {
        const std::complex<float> x = separate(zr, zi, k);
        out[k * stride] = std::sqrt(x.real() * x.real() + x.imag() * x.imag()) * scale;
    };
    magnitude(0);
    size_t k = 1;
#if defined(__SSE2__)
    // Four bins at a time, the same operations in the same order as separate() in each lane.
    // Bin k pairs with half - k, so the partners of k .. k + 3 are one load read backwards.
    if (sse2_) {
        const __m128 sign = _mm_set1_ps(-0.0f), one_half = _mm_set1_ps(0.5f), minus_half = _mm_set1_ps(-0.5f);
        const __m128 scale4 = _mm_set1_ps(scale);
        for (; k + 4 <= half_; k += 4) {
            const __m128 ar = _mm_loadu_ps(zr + k), ai = _mm_loadu_ps(zi + k);
            const __m128 br = reversed(_mm_loadu_ps(zr + half_ - k - 3));
            const __m128 bi = _mm_xor_ps(reversed(_mm_loadu_ps(zi + half_ - k - 3)), sign);
            const __m128 er = one_half * (ar + br), ei = one_half * (ai + bi);
            const __m128 dr = ar - br, di = ai - bi;
            const __m128 orr = one_half * di, oi = minus_half * dr;
            const __m128 wr = _mm_loadu_ps(split_re_.data() + k), wi = _mm_loadu_ps(split_im_.data() + k);
            const __m128 r = er + wr * orr - wi * oi, i = ei + wr * oi + wi * orr;
            // Each lane straight from the register to its place.
            const __m128 m = _mm_sqrt_ps(r * r + i * i) * scale4;
            float* to = out + k * stride;
            _mm_store_ss(to, m);
            _mm_store_ss(to + stride, _mm_shuffle_ps(m, m, _MM_SHUFFLE(1, 1, 1, 1)));
            _mm_store_ss(to + 2 * stride, _mm_movehl_ps(m, m));
            _mm_store_ss(to + 3 * stride, _mm_shuffle_ps(m, m, _MM_SHUFFLE(3, 3, 3, 3)));
        }
    }
#endif
    for (; k < half_; ++k) magnitude(k);
}

}  // namespace orvex::core
