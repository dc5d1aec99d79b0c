#include "orvex/core/fft.h"

#include <cmath>
#include <numbers>

namespace orvex::core {

RealFft::RealFft(size_t n) : n_(n), twiddles_(n / 2), reversed_(n / 2), work_(n / 2) {
    for (size_t k = 0; k < n / 2; ++k) {
        double angle = -2.0 * std::numbers::pi * double(k) / double(n);
        twiddles_[k] = {std::cos(angle), std::sin(angle)};
    }
    size_t half = n / 2, bits = 0;
    while ((size_t(1) << bits) < half) ++bits;
    for (size_t i = 0; i < half; ++i) {
        size_t r = 0;
        for (size_t b = 0; b < bits; ++b)
            if (i >> b & 1) r |= size_t(1) << (bits - 1 - b);
        reversed_[i] = r;
    }
}

void RealFft::transform(const float* in, std::complex<double>* out) {
    const size_t half = n_ / 2;
    for (size_t i = 0; i < half; ++i) work_[reversed_[i]] = {double(in[2 * i]), double(in[2 * i + 1])};

    // Iterative butterflies of size half; the twiddle for span `len` is twiddles_[k * n / len].
    for (size_t len = 2; len <= half; len <<= 1) {
        size_t stride = n_ / len;
        for (size_t start = 0; start < half; start += len) {
            for (size_t k = 0; k < len / 2; ++k) {
                std::complex<double> t = twiddles_[k * stride] * work_[start + k + len / 2];
                std::complex<double> u = work_[start + k];
                work_[start + k] = u + t;
                work_[start + k + len / 2] = u - t;
            }
        }
    }

    // Separate the spectra of the even and the odd samples, then combine them.
    for (size_t k = 0; k < half; ++k) {
        std::complex<double> z = work_[k];
        std::complex<double> zc = std::conj(work_[(half - k) % half]);
        std::complex<double> even = 0.5 * (z + zc);
        std::complex<double> odd = std::complex<double>(0, -0.5) * (z - zc);
        out[k] = even + twiddles_[k] * odd;
    }
}

}  // namespace orvex::core
