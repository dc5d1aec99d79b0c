#pragma once
// Radix-2 FFT of real input: the N real samples are packed into N/2 complex values, one
// complex FFT of size N/2 runs, and the halves are separated with the twiddles of size N.
#include <complex>
#include <cstddef>
#include <vector>

namespace orvex::core {

class RealFft {
public:
    // n: a power of two, at least 2.
    explicit RealFft(size_t n);
    size_t size() const { return n_; }

    // out[k] for k = 0 .. n/2 - 1: the spectrum of `in` (n samples).
    void transform(const float* in, std::complex<double>* out);

private:
    size_t n_;
    std::vector<std::complex<double>> twiddles_;  // e^(-2 pi i k / n), k < n/2
    std::vector<size_t> reversed_;                 // bit reversal of size n/2
    std::vector<std::complex<double>> work_;
};

}  // namespace orvex::core
