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

// Who runs the first radix-4 pass and the magnitudes: SSE2 code where the build has SSE2, the
// portable code elsewhere. Both give the same bits, which the tests hold them to.
enum class FftKernels { portable, sse2 };
#if defined(__SSE2__)
inline constexpr FftKernels best_fft_kernels = FftKernels::sse2;
#else
inline constexpr FftKernels best_fft_kernels = FftKernels::portable;
#endif

class RealFft {
public:
    // n: a power of two, at least 2. SSE2 kernels asked for where there is no SSE2 give the
    // portable ones.
    explicit RealFft(size_t n, FftKernels kernels = best_fft_kernels);
    RealFft(const RealFft&) = delete;
    RealFft& operator=(const RealFft&) = delete;
    size_t size() const { return n_; }

    // out[k] for k = 0 .. n/2 - 1: the spectrum of `in` (n samples).
    void transform(const float* in, std::complex<float>* out);

    // The packed input: set real(j) = in[2j] and imag(j) = in[2j + 1] for j < n/2, then call
    // magnitudes(), which writes |X[k]| * scale to out[k * stride] for k < n/2.
    float* packed_real() { return re_; }
    float* packed_imag() { return im_; }
    void magnitudes(float* out, size_t stride, float scale);

private:
    // The complex FFT of re_/im_; answers the arrays that hold the result.
    std::pair<const float*, const float*> complex_transform();
    void first_pass(const float* xr, const float* xi, float* yr, float* yi) const;
    // X[k] of the real input from the complex result.
    std::complex<float> separate(const float* zr, const float* zi, size_t k) const;

    size_t n_;
    size_t half_;
    bool sse2_;
    // The packed input and the work arrays in one block, each after a gap of its own: where
    // arrays a multiple of 4 KB apart are read and written at the same offset, the processor
    // takes loads for ones that must wait on the stores.
    std::vector<float> buffers_;
    float *re_, *im_, *work_re_, *work_im_;
    // The first radix-4 pass's twiddles e^(-2 pi i p k / len) with len = n/2 are those of the
    // halves at 2pk: k = 1 and 2 are read there, which keeps the memory a transform touches
    // small. Those of k = 3 (beyond the halves' table) are kept by groups of four butterflies
    // p: cos of the four, then sin, so that four butterflies load each as one vector.
    std::vector<float> third_twiddles_;
    // Per later radix-4 pass, for p < len/4: the same six values one after another.
    std::vector<float> pass_twiddles_;
    bool radix2_last_ = false;
    // e^(-2 pi i k / n) for k < n/2, to separate the halves.
    std::vector<float> split_re_, split_im_;
};

}  // namespace orvex::core
