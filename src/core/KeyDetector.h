#pragma once

namespace skerrow
{

/** Listens to a phrase for TWINDLE. (Placeholder.) */
class KeyDetector
{
public:
    void prepare (double) noexcept {}
    void reset() noexcept {}

    /** Listens to the chosen input while TWINDLE listens (audio thread). */
    void feed (const float*, int) noexcept {}
};

} // namespace skerrow
