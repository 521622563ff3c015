#include "TakeCleaner.h"

#include "core/BlockRouting.h"
#include "core/Exchange.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace skerrow
{

namespace
{
    constexpr int ticksPerQuarter = 960;
    constexpr int beatboxChannel = 9;   // MIDI channel 10, 0-based
    constexpr double openNoteTail = 0.05;

    // The longest delta time a standard MIDI file holds (four bytes of seven bits).
    // With every tick at or below it no delta can exceed it either.
    constexpr int lastTick = 0x0FFFFFFF;

    struct Note
    {
        double on = 0.0, off = 0.0;
        bool open = true, ghost = false, pastEnd = false;
        int channel = 0, number = 0, velocity = 0;
        uint8_t offStatus = 0x80, offVelocity = 0;   // as recorded; a note we close gets a plain note-off
        size_t order = 0;
        int onTick = 0, offTick = 0;

        int key() const noexcept    { return channel << 7 | number; }
    };

    struct Other
    {
        double time = 0.0;
        uint8_t bytes[3] {};
        size_t order = 0;
    };

    struct Entry
    {
        int tick = 0;
        int rank = 0;       // note-offs first at a tick, so a repeated key closes before it restarts
        size_t order = 0;
        juce::MidiMessage message;
    };

    double finiteOr (double v, double fallback) noexcept
    {
        return std::isfinite (v) ? v : fallback;
    }

    /** The tick of a time, limited to lastTick before it becomes an int. */
    int toTick (double seconds, double ticksPerSecond) noexcept
    {
        return (int) std::lround (std::clamp (seconds * ticksPerSecond, 0.0, (double) lastTick));
    }

    bool isPastEnd (double seconds, double ticksPerSecond) noexcept
    {
        return seconds * ticksPerSecond > lastTick - 0.5;
    }

    /** Pairs each note-on with its note-off in recorded order. A note-on of a key that is
        still sounding closes the older note at its own time; note-offs without a note-on
        are dropped. */
    void collect (const std::vector<TakeEvent>& events, double latency,
                  std::vector<Note>& notes, std::vector<Other>& others)
    {
        std::array<int, 16 * 128> openIndex;
        openIndex.fill (-1);

        for (size_t i = 0; i < events.size(); ++i)
        {
            const auto& e = events[i];

            if (e.status < 0x80 || e.status >= 0xF0)
                continue;   // only channel messages are recorded

            const double t = std::max (finiteOr (e.seconds, 0.0) - latency, 0.0);
            const int type = e.status & 0xF0;
            const int channel = e.status & 0x0F;
            const int number = e.data1 & 0x7F;
            const int velocity = e.data2 & 0x7F;
            auto& open = openIndex[(size_t) (channel << 7 | number)];

            if (type == 0x90 && velocity > 0)
            {
                if (open >= 0)
                {
                    notes[(size_t) open].off = t;
                    notes[(size_t) open].open = false;
                }

                Note n;
                n.on = t;
                n.channel = channel;
                n.number = number;
                n.velocity = velocity;
                n.offStatus = (uint8_t) (0x80 | channel);
                n.order = i;
                open = (int) notes.size();
                notes.push_back (n);
            }
            else if (type == 0x80 || type == 0x90)
            {
                if (open >= 0)
                {
                    auto& n = notes[(size_t) open];
                    n.off = t;
                    n.open = false;
                    n.offStatus = e.status;
                    n.offVelocity = (uint8_t) velocity;
                    open = -1;
                }
            }
            else
            {
                Other o;
                o.time = t;
                o.bytes[0] = e.status;
                o.bytes[1] = (uint8_t) number;
                o.bytes[2] = (uint8_t) velocity;
                o.order = i;
                others.push_back (o);
            }
        }
    }

    /** Moves every note start to the nearest grid line and its note-off by the same amount. */
    void quantise (std::vector<Note>& notes, double grid)
    {
        for (auto& n : notes)
        {
            const double q = grid * std::round (n.on / grid);
            const double shift = q - n.on;
            n.on = q;

            if (! n.open)
                n.off = std::max (n.off + shift, 0.0);
        }
    }

    /** Visits the notes of each key in start order (recorded order among equal starts). */
    template <typename Visit>
    void forEachKeyRun (std::vector<Note>& notes, Visit&& visit)
    {
        std::vector<Note*> sorted;
        sorted.reserve (notes.size());

        for (auto& n : notes)
            if (! n.ghost)
                sorted.push_back (&n);

        std::stable_sort (sorted.begin(), sorted.end(), [] (const Note* a, const Note* b)
        {
            if (a->key() != b->key())
                return a->key() < b->key();

            return a->on < b->on;
        });

        for (size_t i = 0; i < sorted.size(); ++i)
        {
            Note* next = (i + 1 < sorted.size() && sorted[i + 1]->key() == sorted[i]->key())
                            ? sorted[i + 1] : nullptr;
            visit (*sorted[i], next);
        }
    }

    size_t ccSlot (const Other& o) noexcept
    {
        return (size_t) (o.bytes[0] & 0x0F) * 128 + o.bytes[1];
    }

    void addThinned (std::vector<Other>& others, double ticksPerSecond,
                     std::vector<Entry>& entries, double& latest)
    {
        std::stable_sort (others.begin(), others.end(),
                          [] (const Other& a, const Other& b) { return a.time < b.time; });

        std::array<int, 16> lastBend;
        std::array<double, 16> lastBendTime;
        lastBend.fill (-99999);
        lastBendTime.fill (-1.0);
        std::vector<int> lastCc (16 * 128, -99);
        std::vector<double> lastCcTime (16 * 128, -1.0);

        // The value each controller is left at, which the file must end on too.
        std::vector<size_t> finalCc (16 * 128, others.size());

        for (size_t i = 0; i < others.size(); ++i)
            if ((others[i].bytes[0] & 0xF0) == 0xB0)
                finalCc[ccSlot (others[i])] = i;

        for (size_t i = 0; i < others.size(); ++i)
        {
            const auto& o = others[i];
            const int type = o.bytes[0] & 0xF0;
            const auto channel = (size_t) (o.bytes[0] & 0x0F);

            if (type == 0xE0)
            {
                const int v = o.bytes[2] << 7 | o.bytes[1];

                if (std::abs (v - lastBend[channel]) < 48 && o.time - lastBendTime[channel] < 0.008 && v != 8192)
                    continue;

                lastBend[channel] = v;
                lastBendTime[channel] = o.time;
            }
            else if (type == 0xB0)
            {
                const auto slot = ccSlot (o);
                // A rest value is kept, as the bend's centre is.
                const bool thinnable = o.bytes[2] != 0 && finalCc[slot] != i;

                if (thinnable && std::abs (o.bytes[2] - lastCc[slot]) < 2 && o.time - lastCcTime[slot] < 0.01)
                    continue;

                lastCc[slot] = o.bytes[2];
                lastCcTime[slot] = o.time;
            }

            // Beyond the last tick a file can reach, a message would pile up at its end.
            if (isPastEnd (o.time, ticksPerSecond))
                continue;

            const int size = juce::MidiMessage::getMessageLengthFromFirstByte (o.bytes[0]);
            entries.push_back ({ toTick (o.time, ticksPerSecond), 1, o.order,
                                 juce::MidiMessage (o.bytes, size, 0.0) });
            latest = std::max (latest, o.time);
        }
    }
}

//==============================================================================
juce::MidiFile cleanTake (const std::vector<TakeEvent>& events,
                          double latencySeconds,
                          double shortestNoteSeconds,
                          double tempoBpm,
                          int gridDivisions,
                          int& keptNotes,
                          int& ghostNotes)
{
    keptNotes = 0;
    ghostNotes = 0;

    const double tempo = sanitiseTempo (tempoBpm);
    const double ticksPerSecond = tempo / 60.0 * ticksPerQuarter;
    const double latency = std::max (finiteOr (latencySeconds, 0.0), 0.0);
    const double shortest = finiteOr (shortestNoteSeconds, 0.0);

    std::vector<Note> notes;
    std::vector<Other> others;
    collect (events, latency, notes, others);

    if (gridDivisions > 0)
        quantise (notes, 60.0 / tempo * 4.0 / gridDivisions);

    // A note of one key ends where the next one of that key starts, so quantised
    // repeats never overlap.
    forEachKeyRun (notes, [] (Note& n, Note* next)
    {
        if (next == nullptr)
            return;

        n.off = n.open ? next->on : std::min (n.off, next->on);
        n.open = false;
    });

    for (auto& n : notes)
    {
        // A quiet note is a ghost whether or not it ended before the take did.
        if (n.open)
        {
            n.ghost = n.velocity < 10;
            continue;
        }

        const double length = n.off - n.on;
        const bool tooShort = n.channel != beatboxChannel && length < shortest;
        n.ghost = n.velocity < 10 || tooShort || length <= 0.0;
    }

    std::vector<Entry> entries;
    double latest = 0.0;
    addThinned (others, ticksPerSecond, entries, latest);

    for (const auto& n : notes)
        if (! n.ghost)
            latest = std::max ({ latest, n.on, n.open ? n.on : n.off });

    for (auto& n : notes)
    {
        if (n.ghost)
            continue;

        if (n.open)
            n.off = latest + openNoteTail;

        n.onTick = toTick (n.on, ticksPerSecond);
        n.offTick = toTick (n.off, ticksPerSecond);

        // A note starting at the last tick has no room left for its note-off; one
        // sounding past it ends there.
        n.pastEnd = n.onTick >= lastTick;
    }

    // In ticks: two notes of a key starting on one tick cannot both sound (the earlier is
    // a ghost), and every note lasts at least one tick.
    for (auto& n : notes)
        n.ghost = n.ghost || n.pastEnd;

    forEachKeyRun (notes, [] (Note& n, Note* next)
    {
        if (next != nullptr && next->onTick == n.onTick)
        {
            n.ghost = true;
            return;
        }

        // Rounding keeps offTick <= next->onTick, which is above onTick.
        n.offTick = std::max (n.offTick, n.onTick + 1);
    });

    for (const auto& n : notes)
    {
        if (n.ghost)
        {
            if (! n.pastEnd)
                ++ghostNotes;

            continue;
        }

        ++keptNotes;
        entries.push_back ({ n.onTick, 1, n.order,
                             juce::MidiMessage::noteOn (n.channel + 1, n.number, (juce::uint8) n.velocity) });
        // Notes still held at the end close in key order, after every recorded note-off.
        const auto offOrder = n.open ? events.size() + (size_t) n.key() : n.order;
        entries.push_back ({ n.offTick, 0, offOrder,
                             juce::MidiMessage (n.offStatus, n.number, n.offVelocity, 0.0) });
    }

    std::stable_sort (entries.begin(), entries.end(), [] (const Entry& a, const Entry& b)
    {
        if (a.tick != b.tick)   return a.tick < b.tick;
        if (a.rank != b.rank)   return a.rank < b.rank;
        return a.order < b.order;
    });

    juce::MidiMessageSequence track;
    track.addEvent (juce::MidiMessage::tempoMetaEvent ((int) std::lround (60000000.0 / tempo)), 0.0);

    for (const auto& e : entries)
        track.addEvent (e.message, (double) e.tick);

    track.sort();
    track.updateMatchedPairs();

    juce::MidiFile file;
    file.setTicksPerQuarterNote (ticksPerQuarter);
    file.addTrack (track);
    return file;
}

} // namespace skerrow
