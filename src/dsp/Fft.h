#pragma once

#include <complex>
#include <cstdint>
#include <vector>

namespace skerrow
{

/** A radix-2 complex FFT of size 2^order, transforming in place.

    The forward direction uses e^(-i 2 pi k n / N), the inverse the conjugate
    twiddles; neither direction scales, so a caller divides by N after an
    inverse transform where it needs to. The tables are built by the
    constructor, so perform() never allocates.
*/
class Fft
{
public:
    explicit Fft (int order);

    /** Transforms getSize() complex values in place. */
    void perform (std::complex<double>* data, bool inverse) const noexcept;

    int getSize() const noexcept    { return size; }
    int getOrder() const noexcept   { return order; }

private:
    int order = 0, size = 1;
    std::vector<int32_t> bitReversed;
    std::vector<std::complex<double>> twiddles;
};

} // namespace skerrow
