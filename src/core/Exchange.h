#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>

namespace skerrow
{

/** One recorded MIDI message: seconds since REC and three bytes. */
struct TakeEvent
{
    double seconds = 0.0;
    uint8_t status = 0, data1 = 0, data2 = 0;
};

//==============================================================================
/** Short MIDI messages from the Editor to the audio thread.

    A slot packs the status in bits 0-7, data1 in bits 8-14 and data2 in bits
    16-22. One producer (the message thread) and one consumer (the audio thread);
    one slot always stays free, so at most capacity - 1 messages wait at once.
*/
struct UiMidiFifo
{
    static constexpr int capacity = 256;

    static int32_t pack (int status, int data1, int data2) noexcept
    {
        return (int32_t) ((status & 0xff) | ((data1 & 0x7f) << 8) | ((data2 & 0x7f) << 16));
    }

    static int statusOf (int32_t slot) noexcept   { return slot & 0xff; }
    static int data1Of (int32_t slot) noexcept    { return (slot >> 8) & 0x7f; }
    static int data2Of (int32_t slot) noexcept    { return (slot >> 16) & 0x7f; }

    /** Producer side: writes the message when a slot is free, else drops it. */
    bool push (int status, int data1, int data2) noexcept
    {
        if (fifo.getFreeSpace() < 1)
            return false;

        const auto scope = fifo.write (1);
        slots[(size_t) (scope.blockSize1 > 0 ? scope.startIndex1 : scope.startIndex2)] = pack (status, data1, data2);
        return true;
    }

    /** Consumer side: hands every waiting slot to the callback in order, then
        releases them all at once. Returns how many there were.
    */
    template <typename Callback>
    int drain (Callback&& callback) noexcept
    {
        const int ready = fifo.getNumReady();

        if (ready <= 0)
            return 0;

        fifo.read (ready).forEach ([this, &callback] (int index) { callback (slots[(size_t) index]); });
        return ready;
    }

    juce::AbstractFifo fifo { capacity };
    std::array<int32_t, capacity> slots {};
};

} // namespace skerrow
