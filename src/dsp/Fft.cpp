#include "Fft.h"

#include <cmath>
#include <utility>

namespace skerrow
{

Fft::Fft (int fftOrder)
    : order (fftOrder < 0 ? 0 : (fftOrder > 24 ? 24 : fftOrder)),
      size (1 << order),
      bitReversed ((size_t) size),
      twiddles ((size_t) (size / 2 > 0 ? size / 2 : 1))
{
    for (int i = 0; i < size; ++i)
    {
        int r = 0;

        for (int b = 0; b < order; ++b)
            if ((i >> b) & 1)
                r |= 1 << (order - 1 - b);

        bitReversed[(size_t) i] = r;
    }

    const double pi = 3.14159265358979323846;

    for (int j = 0; j < size / 2; ++j)
    {
        const double w = -2.0 * pi * j / size;
        twiddles[(size_t) j] = { std::cos (w), std::sin (w) };
    }
}

void Fft::perform (std::complex<double>* data, bool inverse) const noexcept
{
    if (size < 2)
        return;

    for (int i = 0; i < size; ++i)
    {
        const int r = bitReversed[(size_t) i];

        if (r > i)
            std::swap (data[i], data[r]);
    }

    // Plain arithmetic on the parts: std::complex's operator* takes a slow
    // path guarding against infinities that a transform never needs.
    auto* d = reinterpret_cast<double*> (data);
    const auto* tw = reinterpret_cast<const double*> (twiddles.data());
    const double sign = inverse ? -1.0 : 1.0;

    for (int half = 1; half < size; half <<= 1)
    {
        const int stride = size / (2 * half);

        for (int start = 0; start < size; start += 2 * half)
        {
            for (int k = 0; k < half; ++k)
            {
                const double wr = tw[2 * k * stride];
                const double wi = sign * tw[2 * k * stride + 1];

                double* a = d + 2 * (start + k);
                double* b = d + 2 * (start + k + half);

                const double br = b[0] * wr - b[1] * wi;
                const double bi = b[0] * wi + b[1] * wr;

                b[0] = a[0] - br;
                b[1] = a[1] - bi;
                a[0] += br;
                a[1] += bi;
            }
        }
    }
}

} // namespace skerrow
