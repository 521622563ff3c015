#pragma once

#include <juce_core/juce_core.h>

namespace skerrow::platform
{

/** The file's absolute path with every link and "." or ".." resolved, or an
    invalid File when it does not exist or cannot be resolved.
*/
juce::File realPathOf (const juce::File& file);

/** True when the file, its links followed, is an existing regular file: not a
    folder, a FIFO, a device or a socket.
*/
bool isRegularFile (const juce::File& file);

} // namespace skerrow::platform
