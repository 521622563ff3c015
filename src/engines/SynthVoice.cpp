#include "SynthVoice.h"

#include <algorithm>
#include <utility>

namespace skerrow
{

void SynthVoice::reset() noexcept
{
    // Moving the storage out and back keeps its capacity: no allocation on the audio thread.
    auto storage = std::move (string);
    *this = SynthVoice();
    string = std::move (storage);
    std::fill (string.begin(), string.end(), 0.0f);
}

} // namespace skerrow
