#include "orvex/core/fft.h"

#include <cmath>
#include <cstring>
#include <numbers>
#include <utility>

namespace orvex::core {

namespace {

// Four lanes of floats; the compilers lower it to SSE where there is SSE, to scalar code
// elsewhere.
typedef float v4 __attribute__((vector_size(16)));

// Vectors pass by reference only: where there is no SSE, a vector by value has no fixed ABI.
inline void load4(v4& v, const float* p) { std::memcpy(&v, p, sizeof v); }

inline void store4(float* p, const v4& v) { std::memcpy(p, &v, sizeof v); }

// One radix-4 butterfly on values of type T (float or v4) with the pass's twiddles w.
template <class T>
struct Butterfly {
    T ar, ai, br, bi, cr, ci, dr, di;
    void run(const float* w, T out_r[4], T out_i[4]) const {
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

// One Stockham radix-4 pass of length `len` at stride `s` from x to y.
void radix4_pass(size_t len, size_t s, const float* w, const float* __restrict xr, const float* __restrict xi,
                 float* __restrict yr, float* __restrict yi) {
    const size_t quarter = len / 4;
    const size_t step = s * quarter;
    if (s == 1) {
        for (size_t p = 0; p < quarter; ++p, w += 6) {
            Butterfly<float> b{xr[p],
                               xi[p],
                               xr[p + step],
                               xi[p + step],
                               xr[p + 2 * step],
                               xi[p + 2 * step],
                               xr[p + 3 * step],
                               xi[p + 3 * step]};
            float out_r[4], out_i[4];
            b.run(w, out_r, out_i);
            for (int k = 0; k < 4; ++k) {
                yr[4 * p + size_t(k)] = out_r[k];
                yi[4 * p + size_t(k)] = out_i[k];
            }
        }
        return;
    }
    for (size_t p = 0; p < quarter; ++p, w += 6) {
        const float* ir = xr + s * p;
        const float* ii = xi + s * p;
        float* orr = yr + s * 4 * p;
        float* oi = yi + s * 4 * p;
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
            b.run(w, out_r, out_i);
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

}  // namespace

RealFft::RealFft(size_t n)
    : n_(n),
      half_(n / 2),
      re_(half_),
      im_(half_),
      work_re_(half_),
      work_im_(half_),
      split_re_(half_),
      split_im_(half_) {
    size_t len = half_;
    for (; len >= 4; len /= 4) {
        for (size_t p = 0; p < len / 4; ++p) {
            for (size_t k = 1; k <= 3; ++k) {
                const double angle = -2.0 * std::numbers::pi * double(p * k) / double(len);
                pass_twiddles_.push_back(float(std::cos(angle)));
                pass_twiddles_.push_back(float(std::sin(angle)));
            }
        }
    }
    radix2_last_ = len == 2;
    for (size_t k = 0; k < half_; ++k) {
        const double angle = -2.0 * std::numbers::pi * double(k) / double(n);
        split_re_[k] = float(std::cos(angle));
        split_im_[k] = float(std::sin(angle));
    }
}

std::pair<const float*, const float*> RealFft::complex_transform() {
    float *xr = re_.data(), *xi = im_.data(), *yr = work_re_.data(), *yi = work_im_.data();
    const float* w = pass_twiddles_.data();
    size_t s = 1;
    for (size_t len = half_; len >= 4; len /= 4, s *= 4) {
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

template <class Sink>
void RealFft::separate(const float* zr, const float* zi, Sink&& sink) const {
    // Z[k] = E[k] + i O[k] with E and O the spectra of the even and the odd samples:
    // E = (Z[k] + conj Z[half - k]) / 2, O = -i (Z[k] - conj Z[half - k]) / 2, X = E + w^k O.
    for (size_t k = 0; k < half_; ++k) {
        const size_t m = k == 0 ? 0 : half_ - k;
        const float ar = zr[k], ai = zi[k], br = zr[m], bi = -zi[m];
        const float er = 0.5f * (ar + br), ei = 0.5f * (ai + bi);
        const float dr = ar - br, di = ai - bi;
        const float orr = 0.5f * di, oi = -0.5f * dr;
        const float wr = split_re_[k], wi = split_im_[k];
        sink(k, er + wr * orr - wi * oi, ei + wr * oi + wi * orr);
    }
}

void RealFft::transform(const float* in, std::complex<float>* out) {
    for (size_t j = 0; j < half_; ++j) {
        re_[j] = in[2 * j];
        im_[j] = in[2 * j + 1];
    }
    const auto [zr, zi] = complex_transform();
    separate(zr, zi, [out](size_t k, float r, float i) { out[k] = {r, i}; });
}

void RealFft::magnitudes(float* out, size_t stride, float scale) {
    const auto [zr, zi] = complex_transform();
    separate(zr, zi,
             [out, stride, scale](size_t k, float r, float i) { out[k * stride] = std::sqrt(r * r + i * i) * scale; });
}

}  // namespace orvex::core
