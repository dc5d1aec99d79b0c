#pragma once
// FFT of real input in single precision: the N real samples are packed into N/2 complex
// values (even samples real, odd samples imaginary), one complex FFT of size N/2 runs
// (Stockham radix-4 passes, a radix-2 pass when the size is not a power of 4, no bit
// reversal), and the halves are separated with the twiddles of size N. Every table is made
// once, by the constructor.
#include <complex>
#include <cstddef>
#include <utility>
#include <vector>

namespace orvex::core {

class RealFft {
public:
    // n: a power of two, at least 2.
    explicit RealFft(size_t n);
    size_t size() const { return n_; }

    // out[k] for k = 0 .. n/2 - 1: the spectrum of `in` (n samples).
    void transform(const float* in, std::complex<float>* out);

    // The packed input: set real(j) = in[2j] and imag(j) = in[2j + 1] for j < n/2, then call
    // magnitudes(), which writes |X[k]| * scale to out[k * stride] for k < n/2.
    float* packed_real() { return re_.data(); }
    float* packed_imag() { return im_.data(); }
    void magnitudes(float* out, size_t stride, float scale);

private:
    // The complex FFT of re_/im_; answers the arrays that hold the result.
    std::pair<const float*, const float*> complex_transform();
    // X[k] of the real input from the complex result, for k < n/2.
    template <class Sink>
    void separate(const float* zr, const float* zi, Sink&& sink) const;

    size_t n_;
    size_t half_;
    std::vector<float> re_, im_, work_re_, work_im_;
    // Per radix-4 pass, for p < len/4: the twiddles e^(-2 pi i p k / len), k = 1, 2, 3.
    std::vector<float> pass_twiddles_;
    bool radix2_last_ = false;
    // e^(-2 pi i k / n) for k < n/2, to separate the halves.
    std::vector<float> split_re_, split_im_;
};

}  // namespace orvex::core
