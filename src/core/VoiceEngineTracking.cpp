#include "VoiceEngine.h"

#include "core/VoiceEngineHelpers.h"

#include <algorithm>
#include <cmath>

namespace skerrow
{

using voiceengine::roundToInt;

namespace
{
    constexpr int centreBend = 8192;
    constexpr std::array<int, 5> resonanceOffsets { -12, -19, 19, 31, 38 };
}

//==============================================================================
void VoiceEngine::trackNote (int offset, MidiEventQueue& queue, bool isVoiced, double note, double levelDb, double hop) noexcept
{
    if (! isVoiced)
    {
        silenceTime += hop;
        pendingNote = -1;
        pendingTime = 0.0;
        pendingPeak = -180.0;

        if (trackedNote >= 0 && silenceTime > 0.045)
            allNotesOff (offset, queue);

        return;
    }

    silenceTime = 0.0;

    const double target = octave * 12.0 + note;
    const int rounded = roundToInt (target);
    const int mask = scaleMaskFor (scale);
    int candidate = rounded;

    for (int d = 0; d <= 6; ++d)
    {
        const int up = rounded + d, down = rounded - d;
        const bool upIn = isInScale (up, root, mask);

        if (isInScale (down, root, mask))
        {
            candidate = (upIn && std::abs (target - up) < std::abs (target - down)) ? up : down;
            break;
        }

        if (upIn)
        {
            candidate = up;
            break;
        }
    }

    candidate = std::clamp (candidate, 0, 127);
    const double shortest = std::max (ghost / 1000.0, 0.005);

    if (trackedNote < 0)
    {
        if (candidate != pendingNote)
        {
            pendingNote = candidate;
            pendingTime = 0.0;
            pendingPeak = levelDb;
        }

        pendingPeak = std::max (pendingPeak, levelDb);
        pendingTime += hop;

        if (pendingTime >= shortest && startNote (offset, queue, candidate, velocityFromLevel (*this, pendingPeak)))
        {
            pendingNote = -1;
            pendingTime = 0.0;
        }
    }
    else if (std::abs (target - trackedNote) <= stick / 100.0 + 0.5 || candidate == trackedNote)
    {
        pendingNote = -1;
        pendingTime = 0.0;

        if (onset && levelDb > gate + 12.0)
            startNote (offset, queue, trackedNote, velocityFromLevel (*this, levelDb));
    }
    else
    {
        if (candidate != pendingNote)
        {
            pendingNote = candidate;
            pendingTime = 0.0;
            pendingPeak = levelDb;
        }

        pendingTime += hop;

        if (pendingTime >= std::max (shortest / 2.0, 0.012)
             && startNote (offset, queue, candidate, velocityFromLevel (*this, std::max (levelDb, pendingPeak))))
        {
            pendingNote = -1;
            pendingTime = 0.0;
        }
    }

    if (trackedNote < 0)
        return;

    double dev = target - trackedNote;

    if (bend == 1)
    {
        if (! snapOn)
        {
            if (std::abs (dev) * 100.0 > snap)
                snapOn = true;
            else
                dev = 0.0;
        }
        else if (std::abs (dev) * 100.0 < snap / 2.0)
        {
            snapOn = false;
            dev = 0.0;
        }
    }
    else if (bend != 0)
    {
        dev = 0.0;
    }

    const double k = std::exp (-hop / std::max (glide / 1000.0, 0.001));
    smoothedBend = k * (smoothedBend - dev) + dev;
    bendSemitones.store ((float) smoothedBend);

    const double span = std::max ((double) range, 1.0);
    const int value = std::clamp (roundToInt (std::clamp (smoothedBend / span, -1.0, 1.0) * 8191.0) + centreBend, 0, 16383);

    // What is remembered as sent is what went out.
    if (std::abs (value - lastBendMelody) >= 2 || (value == centreBend && lastBendMelody != centreBend))
    {
        if (queue.push (offset, 0xE0 | noteChannel, value & 0x7f, value >> 7))
            lastBendMelody = value;

        if (resonanceCount > 0 && queue.push (offset, 0xE0 | ((noteChannel + 1) & 15), value & 0x7f, value >> 7))
            lastBendResonance = value;
    }
}

bool VoiceEngine::startNote (int offset, MidiEventQueue& queue, int note, int velocity) noexcept
{
    std::array<int, maxChordNotes> chordNotes {};
    int chordCount = 1;
    chordNotes[0] = note;

    if (chordOn)
        chordCount = buildChord (note, chord, voicing, root, scaleMaskFor (scale), { cust1, cust2, cust3 }, chordNotes);

    std::array<int, 5> resNotes {}, resVelocities {};
    int resCount = 0;

    if (resOn)
    {
        for (size_t i = 0; i < resonanceOffsets.size(); ++i)
        {
            const int n = note + resonanceOffsets[i];

            if (res[i] > 0.02f && n >= 0 && n <= 127)
            {
                resVelocities[(size_t) resCount] = std::clamp (roundToInt (velocity * (double) res[i]), 1, 127);
                resNotes[(size_t) resCount++] = n;
            }
        }
    }

    const int melodyStatus = noteChannel;
    const int resonanceStatus = (noteChannel + 1) & 15;
    const bool centreFirst = melodyCount == 0 && lastBendMelody != centreBend;

    // A note-on for every new note and a note-off for every held one (ended, or
    // started again): all of them go out, or the note does not start yet and the
    // held notes sound on, so no note is forgotten while it still sounds.
    if (queue.room() < (centreFirst ? 1 : 0) + chordCount + melodyCount + resCount + resonanceCount)
        return false;

    if (centreFirst)
    {
        queue.push (offset, 0xE0 | melodyStatus, 0, 64);
        lastBendMelody = centreBend;
    }

    auto contains = [] (const auto& list, int count, int n)
    {
        for (int i = 0; i < count; ++i)
            if (list[(size_t) i] == n)
                return true;

        return false;
    };

    // A note that sounds already (a retrigger, or a note the old chord shares) is
    // ended right before it starts again: a receiver that pairs note-ons with
    // note-offs must find one note-off for each.
    for (int i = 0; i < chordCount; ++i)
    {
        const int n = chordNotes[(size_t) i];

        if (contains (melodyNotes, melodyCount, n))
            queue.push (offset, 0x80 | melodyStatus, n, 0);

        queue.push (offset, 0x90 | melodyStatus, n, velocity);
        setHeldBit (n);
    }

    for (int i = 0; i < resCount; ++i)
    {
        const int n = resNotes[(size_t) i];

        if (contains (resonanceNotes, resonanceCount, n))
            queue.push (offset, 0x80 | resonanceStatus, n, 0);

        queue.push (offset, 0x90 | resonanceStatus, n, resVelocities[(size_t) i]);
        setHeldBit (n);
    }

    std::array<int32_t, maxChordNotes + 5> released {};
    int releasedCount = 0;

    for (int i = 0; i < melodyCount; ++i)
    {
        const int n = melodyNotes[(size_t) i];

        if (! contains (chordNotes, chordCount, n))
        {
            queue.push (offset, 0x80 | melodyStatus, n, 0);
            released[(size_t) releasedCount++] = n;
        }
    }

    for (int i = 0; i < resonanceCount; ++i)
    {
        const int n = resonanceNotes[(size_t) i];

        if (! contains (resNotes, resCount, n))
        {
            queue.push (offset, 0x80 | resonanceStatus, n, 0);
            released[(size_t) releasedCount++] = n;
        }
    }

    for (int i = 0; i < chordCount; ++i)
        melodyNotes[(size_t) i] = chordNotes[(size_t) i];

    for (int i = 0; i < resCount; ++i)
        resonanceNotes[(size_t) i] = resNotes[(size_t) i];

    melodyCount = chordCount;
    resonanceCount = resCount;

    for (int i = 0; i < releasedCount; ++i)
        clearHeldBit (released[(size_t) i]);

    // The bend was relative to the old note: carry it over to the new one so the
    // sounding pitch goes on from where it was instead of jumping by the interval.
    if (trackedNote >= 0 && bend != 2)
        smoothedBend += trackedNote - note;

    trackedNote = note;
    snapOn = false;
    currentNote.store (note);
    return true;
}

void VoiceEngine::allNotesOff (int offset, MidiEventQueue& queue) noexcept
{
    const int melodyStatus = noteChannel;
    const int resonanceStatus = (noteChannel + 1) & 15;

    // A note is forgotten only once its note-off went out. One that finds the
    // queue full stays held, and the next process() call ends it first.
    std::array<int32_t, maxChordNotes + 5> ended {};
    int endedCount = 0;

    auto endNotes = [&] (auto& notes, int32_t& count, int status)
    {
        int kept = 0;

        for (int i = 0; i < count; ++i)
        {
            const int n = notes[(size_t) i];

            if (queue.push (offset, 0x80 | status, n, 0))
                ended[(size_t) endedCount++] = n;
            else
                notes[(size_t) kept++] = n;
        }

        count = kept;
    };

    endNotes (melodyNotes, melodyCount, melodyStatus);
    endNotes (resonanceNotes, resonanceCount, resonanceStatus);

    for (int i = 0; i < endedCount; ++i)
        clearHeldBit (ended[(size_t) i]);

    if (trackedNote >= 0)
    {
        if (lastBendMelody != centreBend && queue.push (offset, 0xE0 | melodyStatus, 0, 64))
            lastBendMelody = centreBend;

        if (lastBendResonance >= 0 && lastBendResonance != centreBend && queue.push (offset, 0xE0 | resonanceStatus, 0, 64))
            lastBendResonance = centreBend;
    }

    trackedNote = -1;
    smoothedBend = 0.0;
    snapOn = false;
    releasePending = melodyCount > 0 || resonanceCount > 0;
    currentNote.store (-1);
    bendSemitones.store (0.0f);
}

} // namespace skerrow
