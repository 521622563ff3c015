#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

namespace skerrow
{

/** One generated MIDI message packed in 64 bits: sample offset (32 bits),
    status (8), data1 (7) and data2 (7).
*/
struct MidiEvent
{
    uint64_t packed = 0;

    static MidiEvent make (int offset, int status, int data1, int data2) noexcept
    {
        MidiEvent e;
        e.packed = ((uint64_t) (uint32_t) offset)
                 | ((uint64_t) (status & 0xff) << 32)
                 | ((uint64_t) (data1 & 0x7f) << 40)
                 | ((uint64_t) (data2 & 0x7f) << 48);
        return e;
    }

    int offset() const noexcept  { return (int) (uint32_t) (packed & 0xffffffffu); }
    int status() const noexcept  { return (int) ((packed >> 32) & 0xff); }
    int data1() const noexcept   { return (int) ((packed >> 40) & 0x7f); }
    int data2() const noexcept   { return (int) ((packed >> 48) & 0x7f); }
};

/** A fixed queue of 1024 events; what does not fit is dropped. */
class MidiEventQueue
{
public:
    static constexpr int capacity = 1024;

    /** Empties the queue and lifts a limit. */
    void clear() noexcept                 { count = 0; limit = capacity; }

    /** Takes no more than this many events in all, at most its capacity, until
        the next clear().
    */
    void limitTo (int maxEvents) noexcept { limit = std::clamp (maxEvents, 0, capacity); }

    int size() const noexcept             { return count; }
    int room() const noexcept             { return count < limit ? limit - count : 0; }

    /** Appends the event; returns false and drops it when the queue is full. */
    bool push (MidiEvent e) noexcept
    {
        if (count >= limit)
            return false;

        events[(size_t) count++] = e;
        return true;
    }

    bool push (int offset, int status, int data1, int data2) noexcept
    {
        return push (MidiEvent::make (offset, status, data1, data2));
    }

    /** Puts the events in time order, those at one offset in the order they were
        added: the order a MidiBuffer keeps them in. Costs one pass when they are
        in order already.
    */
    void sortByOffset() noexcept
    {
        for (int i = 1; i < count; ++i)
        {
            const auto e = events[(size_t) i];
            int j = i;

            for (; j > 0 && events[(size_t) (j - 1)].offset() > e.offset(); --j)
                events[(size_t) j] = events[(size_t) (j - 1)];

            events[(size_t) j] = e;
        }
    }

    const MidiEvent& operator[] (int i) const noexcept  { return events[(size_t) i]; }
    const MidiEvent* begin() const noexcept             { return events.data(); }
    const MidiEvent* end() const noexcept               { return events.data() + count; }

private:
    std::array<MidiEvent, capacity> events {};
    int count = 0, limit = capacity;
};

} // namespace skerrow
