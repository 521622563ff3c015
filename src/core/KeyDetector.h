#pragma once

namespace skerrow
{

/** Listens to a phrase for TWINDLE. (Placeholder.) */
class KeyDetector
{
public:
    void prepare (double) noexcept {}
    void reset() noexcept {}
};

} // namespace skerrow
