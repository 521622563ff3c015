#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

namespace skerrow
{

/** Replaces a file's content through a temporary sibling: the target changes only
    once every byte is written and flushed, and is left as it was otherwise.
    Creates the parent folder when missing. Returns false on any failure.
*/
bool replaceFileWithBytes (const juce::File& file, const void* data, size_t numBytes);

/** Writes every channel of the buffer as a 24-bit WAV file (message thread).

    The whole file is made in memory and written to a temporary sibling first; the
    target is replaced only once that write, flush included, has succeeded, so a
    failure leaves an existing file as it was and no partial file behind.
    Returns the empty text on success, else "Couldn't write " and the file's name.
*/
juce::String writeWavFile (const juce::File& file, const juce::AudioBuffer<float>& buffer, double sampleRate);

} // namespace skerrow
