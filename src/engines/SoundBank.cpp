/*
 * Holds the table of built-in sounds and hands it out as two read-only lists with matching
 * indices: the full presets and just their names. The presets are built by code on the first
 * request, one row per sound, and then stay unchanged for the rest of the program. The name list
 * is derived from the finished presets, so a row's position in the table is its index in both. The
 * number of sounds is also given as a plain constant, which has to be kept in step with the table
 * by hand.
 */
#include "SoundBank.h"

namespace skerrow
{

namespace
{
    // The order of the rows is the numbering: "Off" is 0, "Tovel Lead" is 1 and "Laser Zap" is 99.
    // A row inserted in the middle shifts the ones after it; one placed before "Grand Piano" would
    // move that from 5 to 6. Adding at the end leaves the existing numbers alone. The rows of one
    // category stand together, which a new row in the middle should respect. This function must
    // not call getSoundNames, since that needs the finished bank and would enter its construction
    // a second time.
    SoundBank buildSoundBank()
    {
        // A preset field that a row leaves out keeps its default, so changing a default changes
        // the rows that do not mention it. "Pizzicato" sets only fmIndex and level, and so takes
        // its envelope and filter values from the defaults, while "Cartoon Melodica" spells out
        // most of its sound. Before changing a default, look for the rows that lack the field and
        // decide whether they should follow.
        SoundBank bank;
        // Room for the 100 rows below, "Off" included, so the list is allocated once. This is no
        // upper limit: a further row would only make the list grow. The number should still follow
        // the table, together with builtInSoundCount.
        bank.reserve (100);

        // The explicit return type matters: without it the lambda would return a copy, and the
        // rows could not bind it to auto& to fill in the stored preset. Each row uses its
        // reference only inside its own braces, before the next add, so growth of the list cannot
        // leave it dangling. The braces also let every row reuse the name p. Category and engine
        // are independent: "Toy Piano" is listed under "Pianos" but uses engineFm, and "Laser Zap"
        // under "Kawaii FX" uses engine808.
        auto add = [&bank] (const char* name, const char* category, int32_t engine) -> SoundPreset&
        {
            // The new preset goes to the end, so the call order alone sets its index. Nothing
            // checks the name or the category: a misspelt category would become a group of its
            // own, and a repeated name would appear twice in the name list. Name and category come
            // from string literals, which last as long as the program, so no text has to be kept
            // alive for them.
            return bank.emplace_back (name, category, engine);
        };

        // Each row starts from the defaults and sets only what differs from them.
        add ("Off", "", engineOff);
        { auto& p = add ("Tovel Lead", "Skerrow Classics", engineAnalog); p.waveform2 = 3; p.osc2Cents = 10.0f; p.osc2Level = 0.7f; p.cutoff = 900.0f; p.resonance = 0.15f; p.filterEnvAmount = 4500.0f; p.filterDecay = 0.25f; p.decay = 0.2f; p.sustain = 0.7f; p.release = 0.12f; }
        { auto& p = add ("Taffy Pad", "Skerrow Classics", engineAnalog); p.waveform1 = 1; p.waveform2 = 0; p.osc2Semitones = 12.04f; p.osc2Level = 0.5f; p.attack = 0.12f; p.sustain = 0.85f; p.release = 0.6f; }
        { auto& p = add ("808 Bass", "Skerrow Classics", engine808); p.modDecay = 0.04f; p.attack = 0.002f; p.decay = 1.4f; p.sustain = 0.25f; p.release = 0.25f; p.glide = 0.05f; p.mono = true; p.drive = 2.2f; }
        { auto& p = add ("Bubble Pluck", "Skerrow Classics", engineFm); p.fmRatio = 2.0f; p.fmIndex = 1.8f; p.modDecay = 0.25f; p.attack = 0.002f; p.decay = 0.28f; p.sustain = 0.0f; p.release = 0.12f; }
        { auto& p = add ("Grand Piano", "Pianos", enginePiano); p.attack = 0.001f; p.decay = 1.0f; p.sustain = 1.0f; p.release = 0.35f; p.level = 1.1f; p.noiseLevel = 0.5f; p.pianoDetuneCents = 1.2f; }
        { auto& p = add ("Bright Piano", "Pianos", enginePiano); p.attack = 0.001f; p.decay = 1.0f; p.sustain = 1.0f; p.release = 0.3f; p.drive = 0.2f; p.noiseLevel = 0.7f; p.pianoBright = 1.6f; p.pianoDecay = 0.9f; p.pianoDetuneCents = 1.4f; }
        { auto& p = add ("Felt Piano", "Pianos", enginePiano); p.attack = 0.004f; p.decay = 1.0f; p.sustain = 1.0f; p.release = 0.45f; p.level = 1.2f; p.noiseLevel = 0.15f; p.pianoBright = 0.45f; p.pianoDecay = 0.8f; p.pianoDetuneCents = 0.8f; }
        { auto& p = add ("Upright Piano", "Pianos", enginePiano); p.attack = 0.001f; p.decay = 1.0f; p.sustain = 1.0f; p.release = 0.3f; p.drive = 0.1f; p.level = 1.1f; p.noiseLevel = 0.6f; p.pianoBright = 0.85f; p.pianoDecay = 0.7f; p.pianoDetuneCents = 2.0f; }
        { auto& p = add ("Honky Tonk", "Pianos", enginePiano); p.attack = 0.001f; p.decay = 1.0f; p.sustain = 1.0f; p.release = 0.3f; p.drive = 0.15f; p.noiseLevel = 0.6f; p.pianoBright = 1.2f; p.pianoDecay = 0.75f; p.pianoDetuneCents = 9.0f; }
        { auto& p = add ("Lofi Piano", "Pianos", enginePiano); p.cutoff = 3200.0f; p.keyTrack = 0.0f; p.attack = 0.003f; p.decay = 1.0f; p.sustain = 1.0f; p.release = 0.4f; p.vibratoRate = 0.6f; p.vibratoDepth = 0.06f; p.drive = 0.6f; p.noiseLevel = 0.3f; p.pianoBright = 0.6f; p.pianoDecay = 0.8f; p.pianoDetuneCents = 3.0f; }
        { auto& p = add ("Toy Piano", "Pianos", engineFm); p.fmRatio = 3.5f; p.fmIndex = 2.4f; p.modDecay = 0.12f; p.attack = 0.001f; p.decay = 0.9f; p.sustain = 0.0f; p.release = 0.25f; p.level = 0.9f; }
        { auto& p = add ("Ballad Piano", "Pianos", enginePiano); p.attack = 0.002f; p.decay = 1.0f; p.sustain = 1.0f; p.release = 0.6f; p.level = 1.15f; p.noiseLevel = 0.35f; p.pianoBright = 0.8f; p.pianoDecay = 1.3f; }
        { auto& p = add ("Electric Piano", "Keys", engineFm); p.waveform1 = 0; p.waveform2 = 0; p.osc2Semitones = 26.0f; p.osc2Level = 0.08f; p.fmIndex = 1.6f; p.modDecay = 0.7f; p.attack = 0.002f; p.decay = 2.2f; p.sustain = 0.25f; p.release = 0.35f; }
        { auto& p = add ("Suitcase EP", "Keys", engineFm); p.waveform1 = 0; p.waveform2 = 0; p.osc2Semitones = 26.0f; p.osc2Level = 0.12f; p.fmIndex = 2.4f; p.attack = 0.002f; p.decay = 2.0f; p.sustain = 0.3f; p.release = 0.3f; p.vibratoRate = 4.8f; p.vibratoDepth = 0.03f; p.drive = 0.3f; }
        { auto& p = add ("Wurly", "Keys", engineFm); p.fmIndex = 3.0f; p.modDecay = 0.35f; p.attack = 0.002f; p.decay = 1.6f; p.sustain = 0.35f; p.release = 0.25f; p.drive = 0.9f; p.level = 0.85f; }
        { auto& p = add ("Clav", "Keys", engineAnalog); p.waveform1 = 5; p.waveform2 = 2; p.osc2Semitones = 12.0f; p.osc2Level = 0.3f; p.cutoff = 900.0f; p.resonance = 0.45f; p.filterEnvAmount = 5500.0f; p.keyTrack = 0.8f; p.filterDecay = 0.12f; p.attack = 0.001f; p.decay = 0.6f; p.sustain = 0.2f; p.release = 0.08f; }
        { auto& p = add ("Vibraphone", "Keys", engineFm); p.fmRatio = 4.0f; p.fmIndex = 0.9f; p.modDecay = 0.4f; p.attack = 0.002f; p.decay = 2.6f; p.sustain = 0.0f; p.release = 0.8f; }
        { auto& p = add ("Marimba", "Keys", engineFm); p.fmRatio = 4.0f; p.fmIndex = 1.4f; p.modDecay = 0.05f; p.attack = 0.001f; p.decay = 0.55f; p.sustain = 0.0f; }
        { auto& p = add ("Drawbar Organ", "Organs", engineOrgan); p.attack = 0.004f; p.decay = 0.1f; p.sustain = 1.0f; p.release = 0.06f; p.vibratoRate = 6.2f; p.vibratoDepth = 0.04f; p.drawbars = { 0.8f, 1.0f, 0.8f, 0.5f, 0.3f, 0.0f, 0.2f }; }
        { auto& p = add ("Church Organ", "Organs", engineOrgan); p.attack = 0.04f; p.decay = 0.1f; p.sustain = 1.0f; p.release = 0.4f; p.drawbars = { 1.0f, 1.0f, 0.9f, 0.7f, 0.7f, 0.5f, 0.6f }; }
        { auto& p = add ("Rock Organ", "Organs", engineOrgan); p.attack = 0.003f; p.decay = 0.1f; p.sustain = 1.0f; p.release = 0.05f; p.vibratoRate = 6.5f; p.vibratoDepth = 0.05f; p.drive = 1.4f; p.level = 0.85f; p.drawbars = { 0.9f, 1.0f, 1.0f, 0.4f, 0.0f, 0.0f, 0.0f }; }
        { auto& p = add ("Tovel Organ", "Organs", engineOrgan); p.attack = 0.01f; p.decay = 0.1f; p.sustain = 1.0f; p.release = 0.1f; p.drawbars = { 0.0f, 1.0f, 0.6f, 0.0f, 0.4f, 0.0f, 0.25f }; }
        { auto& p = add ("Saw Lead", "Synth Leads", engineAnalog); p.waveform2 = 2; p.osc2Cents = 8.0f; p.osc2Level = 0.8f; p.cutoff = 2600.0f; p.resonance = 0.2f; p.filterEnvAmount = 3500.0f; p.attack = 0.004f; p.decay = 0.2f; p.release = 0.15f; p.vibratoDepth = 0.08f; p.level = 0.75f; }
        { auto& p = add ("Square Lead", "Synth Leads", engineAnalog); p.waveform1 = 3; p.waveform2 = 3; p.osc2Semitones = 12.0f; p.osc2Cents = 4.0f; p.osc2Level = 0.3f; p.cutoff = 3000.0f; p.resonance = 0.1f; p.filterEnvAmount = 2000.0f; p.attack = 0.004f; p.decay = 0.2f; p.sustain = 0.85f; p.release = 0.12f; p.vibratoRate = 5.2f; p.vibratoDepth = 0.06f; p.level = 0.8f; }
        { auto& p = add ("Chip Lead", "Synth Leads", engineAnalog); p.waveform1 = 5; p.attack = 0.001f; p.decay = 0.1f; p.sustain = 0.9f; p.release = 0.05f; p.vibratoRate = 7.0f; p.vibratoDepth = 0.12f; p.level = 0.7f; }
        { auto& p = add ("Soft Sine Lead", "Synth Leads", engineAnalog); p.waveform1 = 0; p.waveform2 = 1; p.osc2Semitones = 12.0f; p.osc2Level = 0.25f; p.attack = 0.02f; p.sustain = 0.9f; p.vibratoRate = 5.0f; p.vibratoDepth = 0.12f; p.level = 1.2f; }
        { auto& p = add ("Whistle", "Synth Leads", engineAnalog); p.waveform1 = 0; p.attack = 0.06f; p.decay = 0.2f; p.sustain = 0.95f; p.release = 0.15f; p.vibratoRate = 5.6f; p.vibratoDepth = 0.18f; p.level = 1.1f; p.noiseLevel = 0.06f; }
        { auto& p = add ("Glide Lead", "Synth Leads", engineAnalog); p.waveform2 = 3; p.osc2Semitones = -12.0f; p.osc2Level = 0.4f; p.cutoff = 2200.0f; p.resonance = 0.3f; p.filterEnvAmount = 3000.0f; p.filterDecay = 0.4f; p.decay = 0.2f; p.sustain = 0.85f; p.release = 0.15f; p.glide = 0.09f; p.mono = true; }
        { auto& p = add ("Acid Lead", "Synth Leads", engineAnalog); p.cutoff = 500.0f; p.resonance = 0.82f; p.filterEnvAmount = 4200.0f; p.keyTrack = 0.3f; p.filterDecay = 0.18f; p.attack = 0.002f; p.sustain = 0.7f; p.release = 0.1f; p.drive = 0.8f; p.level = 0.8f; }
        { auto& p = add ("Hyper Lead", "Synth Leads", engineAnalog); p.waveform2 = 3; p.osc2Semitones = 12.0f; p.osc2Cents = 7.0f; p.osc2Level = 0.4f; p.unison = 5; p.unisonCents = 28.0f; p.cutoff = 6500.0f; p.resonance = 0.1f; p.filterEnvAmount = 2000.0f; p.attack = 0.003f; p.decay = 0.2f; p.sustain = 0.85f; p.release = 0.15f; p.vibratoRate = 6.0f; p.vibratoDepth = 0.1f; p.drive = 1.0f; p.level = 0.8f; }
        { auto& p = add ("Brass Lead", "Synth Leads", engineAnalog); p.waveform2 = 2; p.osc2Cents = 12.0f; p.osc2Level = 0.9f; p.cutoff = 800.0f; p.resonance = 0.15f; p.filterEnvAmount = 3200.0f; p.filterDecay = 0.25f; p.attack = 0.03f; p.release = 0.15f; p.level = 0.7f; }
        { auto& p = add ("Warm Pad", "Pads", engineAnalog); p.waveform2 = 2; p.osc2Cents = 14.0f; p.osc2Level = 1.0f; p.unison = 3; p.unisonCents = 18.0f; p.cutoff = 1400.0f; p.resonance = 0.1f; p.filterEnvAmount = 600.0f; p.filterDecay = 1.2f; p.attack = 0.35f; p.decay = 0.8f; p.sustain = 0.85f; p.release = 0.9f; p.level = 0.85f; }
        { auto& p = add ("Supersaw Pad", "Pads", engineAnalog); p.unison = 7; p.unisonCents = 40.0f; p.cutoff = 4800.0f; p.resonance = 0.05f; p.attack = 0.25f; p.decay = 0.6f; p.sustain = 0.9f; p.release = 1.0f; p.level = 0.8f; }
        { auto& p = add ("Glass Pad", "Pads", engineFm); p.waveform1 = 0; p.waveform2 = 0; p.osc2Semitones = 19.0f; p.osc2Cents = 5.0f; p.osc2Level = 0.25f; p.fmRatio = 2.0f; p.fmIndex = 0.8f; p.modDecay = 2.5f; p.attack = 0.3f; p.decay = 1.0f; p.release = 1.2f; p.vibratoRate = 4.0f; p.vibratoDepth = 0.03f; }
        { auto& p = add ("Choir Pad", "Pads", engineAnalog); p.waveform2 = 2; p.osc2Cents = 9.0f; p.osc2Level = 1.0f; p.unison = 3; p.unisonCents = 14.0f; p.cutoff = 1100.0f; p.resonance = 0.35f; p.keyTrack = 0.2f; p.attack = 0.4f; p.decay = 0.8f; p.sustain = 0.85f; p.release = 1.0f; p.vibratoRate = 5.0f; p.vibratoDepth = 0.06f; p.noiseLevel = 0.04f; }
        { auto& p = add ("Dream Pad", "Pads", engineAnalog); p.waveform1 = 1; p.waveform2 = 2; p.osc2Semitones = 7.0f; p.osc2Cents = 10.0f; p.osc2Level = 0.35f; p.unison = 3; p.unisonCents = 12.0f; p.cutoff = 2600.0f; p.resonance = 0.2f; p.attack = 0.7f; p.decay = 1.0f; p.sustain = 0.9f; p.release = 1.6f; p.lfoRate = 0.25f; p.lfoDepth = 0.4f; }
        { auto& p = add ("String Pad", "Pads", engineAnalog); p.waveform2 = 2; p.osc2Cents = 11.0f; p.osc2Level = 1.0f; p.unison = 5; p.unisonCents = 22.0f; p.cutoff = 2400.0f; p.resonance = 0.05f; p.filterEnvAmount = 400.0f; p.filterDecay = 0.8f; p.attack = 0.3f; p.decay = 0.5f; p.sustain = 0.9f; p.release = 0.7f; p.vibratoRate = 5.2f; p.vibratoDepth = 0.04f; p.level = 0.8f; }
        { auto& p = add ("Lofi Pad", "Pads", engineAnalog); p.waveform1 = 1; p.waveform2 = 0; p.osc2Semitones = 12.0f; p.osc2Level = 0.4f; p.cutoff = 1800.0f; p.keyTrack = 0.0f; p.attack = 0.25f; p.decay = 0.5f; p.sustain = 0.85f; p.release = 0.8f; p.vibratoRate = 0.7f; p.vibratoDepth = 0.08f; p.drive = 0.5f; p.noiseLevel = 0.03f; }
        { auto& p = add ("Synth Bass", "Bass", engineAnalog); p.waveform2 = 3; p.osc2Semitones = -12.0f; p.osc2Level = 0.6f; p.cutoff = 500.0f; p.resonance = 0.3f; p.filterEnvAmount = 1800.0f; p.keyTrack = 0.3f; p.filterDecay = 0.18f; p.attack = 0.002f; p.decay = 0.35f; p.sustain = 0.6f; p.release = 0.1f; p.mono = true; }
        { auto& p = add ("Sub Bass", "Bass", engineAnalog); p.waveform1 = 0; p.waveform2 = 1; p.osc2Level = 0.15f; p.attack = 0.004f; p.sustain = 0.95f; p.release = 0.15f; p.mono = true; p.drive = 0.3f; p.level = 1.3f; }
        { auto& p = add ("Reese Bass", "Bass", engineAnalog); p.waveform2 = 2; p.osc2Cents = 22.0f; p.osc2Level = 1.0f; p.unison = 3; p.unisonCents = 15.0f; p.cutoff = 900.0f; p.resonance = 0.2f; p.filterEnvAmount = 300.0f; p.keyTrack = 0.2f; p.filterDecay = 0.4f; p.sustain = 0.9f; p.release = 0.15f; p.glide = 0.03f; p.mono = true; p.drive = 0.8f; p.level = 0.85f; }
        { auto& p = add ("Acid Bass", "Bass", engineAnalog); p.cutoff = 300.0f; p.resonance = 0.85f; p.filterEnvAmount = 3200.0f; p.keyTrack = 0.2f; p.filterDecay = 0.16f; p.attack = 0.002f; p.decay = 0.25f; p.sustain = 0.6f; p.release = 0.08f; p.glide = 0.05f; p.mono = true; p.drive = 0.6f; p.level = 0.9f; }
        { auto& p = add ("Pluck Bass", "Bass", engineAnalog); p.waveform1 = 3; p.waveform2 = 2; p.osc2Cents = 5.0f; p.osc2Level = 0.5f; p.cutoff = 350.0f; p.resonance = 0.25f; p.filterEnvAmount = 2600.0f; p.keyTrack = 0.3f; p.filterDecay = 0.09f; p.attack = 0.001f; p.decay = 0.35f; p.sustain = 0.0f; p.release = 0.1f; }
        { auto& p = add ("Wobble Bass", "Bass", engineAnalog); p.waveform2 = 3; p.osc2Semitones = -12.0f; p.osc2Cents = 6.0f; p.osc2Level = 0.6f; p.cutoff = 700.0f; p.resonance = 0.6f; p.keyTrack = 0.2f; p.attack = 0.004f; p.decay = 0.2f; p.sustain = 0.95f; p.release = 0.12f; p.glide = 0.02f; p.mono = true; p.drive = 1.0f; p.level = 0.85f; p.lfoRate = 4.0f; p.lfoDepth = 2.2f; }
        { auto& p = add ("808 Clean", "808s", engine808); p.modDecay = 0.03f; p.attack = 0.002f; p.decay = 2.2f; p.sustain = 0.0f; p.release = 0.3f; p.glide = 0.04f; p.mono = true; p.drive = 0.6f; p.level = 1.15f; }
        { auto& p = add ("808 Long Glide", "808s", engine808); p.modDecay = 0.04f; p.attack = 0.002f; p.decay = 3.0f; p.sustain = 0.0f; p.release = 0.4f; p.glide = 0.22f; p.mono = true; p.drive = 1.6f; }
        { auto& p = add ("808 Distorted", "808s", engine808); p.modDecay = 0.05f; p.attack = 0.002f; p.decay = 1.8f; p.sustain = 0.0f; p.release = 0.25f; p.glide = 0.06f; p.mono = true; p.drive = 5.0f; p.level = 0.75f; }
        { auto& p = add ("808 Punchy", "808s", engine808); p.modDecay = 0.025f; p.attack = 0.001f; p.decay = 0.9f; p.sustain = 0.0f; p.release = 0.15f; p.glide = 0.03f; p.mono = true; p.drive = 1.8f; p.level = 1.05f; p.noiseLevel = 0.4f; }
        { auto& p = add ("808 Sub Boom", "808s", engine808); p.modDecay = 0.06f; p.attack = 0.003f; p.decay = 4.0f; p.sustain = 0.0f; p.release = 0.6f; p.glide = 0.08f; p.mono = true; p.drive = 0.3f; p.level = 1.3f; }
        { auto& p = add ("808 Tight", "808s", engine808); p.modDecay = 0.02f; p.attack = 0.001f; p.decay = 0.45f; p.sustain = 0.0f; p.release = 0.08f; p.drive = 1.2f; p.level = 1.1f; p.noiseLevel = 0.25f; }
        { auto& p = add ("808 Growl", "808s", engine808); p.modDecay = 0.05f; p.cutoff = 1400.0f; p.resonance = 0.4f; p.filterEnvAmount = 1800.0f; p.keyTrack = 0.0f; p.attack = 0.002f; p.decay = 2.0f; p.sustain = 0.0f; p.release = 0.3f; p.glide = 0.07f; p.mono = true; p.drive = 7.0f; p.level = 0.7f; }
        { auto& p = add ("808 Trap Slide", "808s", engine808); p.modDecay = 0.035f; p.attack = 0.002f; p.decay = 2.6f; p.sustain = 0.0f; p.release = 0.35f; p.glide = 0.14f; p.mono = true; p.drive = 2.6f; p.level = 0.95f; }
        { auto& p = add ("Guitar Pluck", "Plucks", enginePluck); p.fmIndex = 0.55f; p.modDecay = 2.2f; p.level = 1.2f; }
        { auto& p = add ("Harp", "Plucks", enginePluck); p.fmIndex = 0.8f; p.modDecay = 3.5f; p.attack = 0.001f; p.decay = 1.0f; p.sustain = 1.0f; p.release = 0.6f; p.level = 0.75f; }
        { auto& p = add ("Nylon Pluck", "Plucks", enginePluck); p.fmIndex = 0.35f; p.modDecay = 1.6f; p.level = 1.3f; }
        { auto& p = add ("Kalimba", "Plucks", engineFm); p.fmRatio = 5.4f; p.fmIndex = 1.2f; p.modDecay = 0.06f; p.attack = 0.001f; p.decay = 1.1f; p.sustain = 0.0f; p.release = 0.3f; }
        { auto& p = add ("Modern Pluck", "Plucks", engineAnalog); p.waveform2 = 2; p.osc2Semitones = 12.0f; p.osc2Cents = 9.0f; p.osc2Level = 0.4f; p.unison = 5; p.unisonCents = 24.0f; p.cutoff = 600.0f; p.resonance = 0.2f; p.filterEnvAmount = 7000.0f; p.keyTrack = 0.4f; p.filterDecay = 0.12f; p.attack = 0.001f; p.decay = 0.32f; p.sustain = 0.0f; p.release = 0.15f; p.level = 0.8f; }
        { auto& p = add ("Bell", "Bells & Mallets", engineFm); p.fmRatio = 3.5f; p.fmIndex = 2.2f; p.modDecay = 1.2f; p.attack = 0.001f; p.decay = 3.0f; p.sustain = 0.0f; p.release = 1.0f; }
        { auto& p = add ("Music Box", "Bells & Mallets", engineFm); p.waveform1 = 0; p.waveform2 = 0; p.osc2Semitones = 24.0f; p.osc2Cents = 3.0f; p.osc2Level = 0.15f; p.fmRatio = 4.0f; p.fmIndex = 1.0f; p.modDecay = 0.3f; p.attack = 0.001f; p.decay = 1.6f; p.sustain = 0.0f; p.release = 0.4f; }
        { auto& p = add ("Glockenspiel", "Bells & Mallets", engineFm); p.waveform1 = 0; p.waveform2 = 0; p.osc2Semitones = 31.0f; p.osc2Level = 0.2f; p.fmRatio = 3.0f; p.fmIndex = 1.4f; p.modDecay = 0.08f; p.attack = 0.001f; p.decay = 1.4f; p.sustain = 0.0f; p.release = 0.5f; }
        { auto& p = add ("Tubular Bell", "Bells & Mallets", engineFm); p.fmRatio = 1.4f; p.fmIndex = 3.0f; p.modDecay = 2.0f; p.attack = 0.002f; p.decay = 4.0f; p.sustain = 0.0f; p.release = 1.5f; }
        { auto& p = add ("Crystal", "Bells & Mallets", engineFm); p.waveform1 = 0; p.waveform2 = 0; p.osc2Semitones = 12.0f; p.osc2Cents = 8.0f; p.osc2Level = 0.4f; p.fmRatio = 7.0f; p.fmIndex = 1.0f; p.attack = 0.002f; p.decay = 2.2f; p.sustain = 0.0f; p.release = 0.8f; }
        { auto& p = add ("Steel Drum", "Bells & Mallets", engineFm); p.fmRatio = 2.3f; p.fmIndex = 1.6f; p.modDecay = 0.15f; p.attack = 0.001f; p.decay = 0.8f; p.sustain = 0.0f; p.release = 0.25f; }
        { auto& p = add ("Strings", "Strings & Brass", engineAnalog); p.waveform2 = 2; p.osc2Cents = 9.0f; p.osc2Level = 1.0f; p.unison = 5; p.unisonCents = 18.0f; p.cutoff = 3000.0f; p.resonance = 0.05f; p.attack = 0.18f; p.decay = 0.4f; p.sustain = 0.9f; p.release = 0.5f; p.vibratoDepth = 0.05f; p.level = 0.8f; }
        { auto& p = add ("Pizzicato", "Strings & Brass", enginePluck); p.fmIndex = 0.45f; p.level = 1.3f; }
        { auto& p = add ("Synth Brass", "Strings & Brass", engineAnalog); p.waveform2 = 2; p.osc2Cents = 10.0f; p.osc2Level = 1.0f; p.unison = 3; p.unisonCents = 8.0f; p.cutoff = 700.0f; p.resonance = 0.1f; p.filterEnvAmount = 3800.0f; p.attack = 0.03f; p.decay = 0.4f; p.drive = 0.2f; p.level = 0.85f; }
        { auto& p = add ("Flute", "Strings & Brass", engineAnalog); p.waveform1 = 0; p.waveform2 = 1; p.osc2Semitones = 12.0f; p.osc2Level = 0.12f; p.attack = 0.05f; p.decay = 0.2f; p.sustain = 0.9f; p.release = 0.15f; p.vibratoRate = 5.0f; p.vibratoDepth = 0.08f; p.level = 1.1f; p.noiseLevel = 0.12f; }
        { auto& p = add ("Future Bass Saw", "Modern", engineAnalog); p.waveform2 = 2; p.osc2Semitones = 12.0f; p.osc2Level = 0.5f; p.unison = 7; p.unisonCents = 35.0f; p.cutoff = 5200.0f; p.resonance = 0.15f; p.filterEnvAmount = 2000.0f; p.filterDecay = 0.2f; p.attack = 0.002f; p.decay = 0.45f; p.sustain = 0.55f; p.release = 0.25f; p.drive = 0.7f; p.level = 0.75f; }
        { auto& p = add ("Hyperpop Lead", "Modern", engineAnalog); p.waveform1 = 3; p.waveform2 = 2; p.osc2Semitones = 12.0f; p.osc2Cents = 15.0f; p.osc2Level = 0.6f; p.unison = 3; p.unisonCents = 20.0f; p.cutoff = 7000.0f; p.resonance = 0.2f; p.attack = 0.002f; p.decay = 0.2f; p.sustain = 0.9f; p.release = 0.12f; p.vibratoRate = 7.5f; p.vibratoDepth = 0.15f; p.glide = 0.04f; p.mono = true; p.drive = 2.0f; p.level = 0.7f; }
        { auto& p = add ("Trap Bell", "Modern", engineFm); p.waveform1 = 0; p.waveform2 = 0; p.osc2Semitones = 12.0f; p.osc2Level = 0.2f; p.fmRatio = 5.0f; p.fmIndex = 2.0f; p.modDecay = 0.25f; p.attack = 0.001f; p.decay = 1.6f; p.sustain = 0.0f; p.release = 0.6f; }
        { auto& p = add ("Lofi Keys", "Modern", engineFm); p.fmIndex = 1.2f; p.modDecay = 0.6f; p.cutoff = 2600.0f; p.keyTrack = 0.0f; p.attack = 0.003f; p.decay = 1.8f; p.sustain = 0.3f; p.release = 0.4f; p.vibratoRate = 0.8f; p.vibratoDepth = 0.07f; p.drive = 0.7f; p.noiseLevel = 0.02f; }
        { auto& p = add ("Vapor Pad", "Modern", engineAnalog); p.waveform2 = 1; p.osc2Semitones = 7.0f; p.osc2Cents = 12.0f; p.osc2Level = 0.5f; p.unison = 5; p.unisonCents = 30.0f; p.cutoff = 1800.0f; p.resonance = 0.25f; p.keyTrack = 0.2f; p.attack = 0.8f; p.decay = 1.0f; p.sustain = 0.9f; p.release = 2.0f; p.vibratoRate = 0.5f; p.vibratoDepth = 0.1f; p.lfoRate = 0.15f; p.lfoDepth = 0.5f; }
        { auto& p = add ("House Stab", "Modern", engineAnalog); p.waveform2 = 3; p.osc2Semitones = 12.0f; p.osc2Cents = 5.0f; p.osc2Level = 0.5f; p.unison = 3; p.unisonCents = 12.0f; p.cutoff = 900.0f; p.resonance = 0.35f; p.filterEnvAmount = 5000.0f; p.keyTrack = 0.4f; p.filterDecay = 0.1f; p.attack = 0.001f; p.sustain = 0.0f; p.release = 0.15f; p.drive = 0.5f; p.level = 0.85f; }
        { auto& p = add ("Vocal Ooh", "Modern", engineAnalog); p.waveform2 = 2; p.osc2Cents = 7.0f; p.osc2Level = 0.8f; p.cutoff = 700.0f; p.resonance = 0.55f; p.keyTrack = 0.1f; p.attack = 0.08f; p.decay = 0.4f; p.sustain = 0.85f; p.release = 0.3f; p.vibratoRate = 5.3f; p.vibratoDepth = 0.12f; p.drive = 0.2f; p.level = 0.8f; p.noiseLevel = 0.03f; }
        { auto& p = add ("Pluck Chord", "Modern", engineAnalog); p.waveform2 = 1; p.osc2Semitones = 12.0f; p.osc2Level = 0.6f; p.unison = 3; p.unisonCents = 14.0f; p.cutoff = 700.0f; p.resonance = 0.15f; p.filterEnvAmount = 5200.0f; p.keyTrack = 0.4f; p.filterDecay = 0.14f; p.attack = 0.001f; p.decay = 0.6f; p.sustain = 0.0f; p.release = 0.3f; p.drive = 0.3f; p.level = 0.9f; }
        { auto& p = add ("Neo Soul Keys", "Modern", engineFm); p.waveform1 = 0; p.waveform2 = 0; p.osc2Semitones = 26.0f; p.osc2Level = 0.1f; p.fmIndex = 2.0f; p.modDecay = 0.4f; p.attack = 0.002f; p.decay = 2.4f; p.sustain = 0.35f; p.release = 0.35f; p.vibratoRate = 5.0f; p.vibratoDepth = 0.02f; p.drive = 0.4f; }
        { auto& p = add ("Drill Glide", "Modern", engine808); p.modDecay = 0.03f; p.attack = 0.002f; p.decay = 2.4f; p.sustain = 0.0f; p.release = 0.3f; p.glide = 0.18f; p.mono = true; p.drive = 3.0f; p.level = 0.9f; }
        { auto& p = add ("Motor City Piano", "Rap & Club", enginePiano); p.attack = 0.001f; p.decay = 1.0f; p.sustain = 1.0f; p.release = 0.5f; p.drive = 0.25f; p.level = 1.15f; p.noiseLevel = 0.4f; p.pianoBright = 0.7f; p.pianoDecay = 1.1f; p.pianoDetuneCents = 4.0f; }
        { auto& p = add ("Motor City 808", "Rap & Club", engine808); p.modDecay = 0.03f; p.attack = 0.001f; p.decay = 1.6f; p.sustain = 0.0f; p.glide = 0.05f; p.mono = true; p.drive = 3.5f; p.level = 0.9f; p.noiseLevel = 0.35f; }
        { auto& p = add ("Motor City Bounce Bass", "Rap & Club", engineAnalog); p.waveform2 = 0; p.osc2Semitones = -12.0f; p.osc2Level = 0.7f; p.cutoff = 420.0f; p.resonance = 0.35f; p.filterEnvAmount = 2400.0f; p.keyTrack = 0.3f; p.filterDecay = 0.1f; p.attack = 0.001f; p.sustain = 0.25f; p.release = 0.08f; p.drive = 0.6f; }
        { auto& p = add ("Brew City Bell", "Rap & Club", engineFm); p.waveform1 = 0; p.waveform2 = 0; p.osc2Semitones = 24.0f; p.osc2Level = 0.15f; p.fmRatio = 3.5f; p.fmIndex = 1.8f; p.modDecay = 0.18f; p.attack = 0.001f; p.decay = 1.0f; p.sustain = 0.0f; p.release = 0.35f; p.drive = 0.2f; p.level = 0.95f; }
        { auto& p = add ("Brew City Flute", "Rap & Club", engineAnalog); p.waveform1 = 4; p.waveform2 = 0; p.osc2Semitones = 12.0f; p.osc2Level = 0.3f; p.cutoff = 3500.0f; p.resonance = 0.1f; p.attack = 0.02f; p.decay = 0.2f; p.sustain = 0.9f; p.release = 0.12f; p.vibratoRate = 6.0f; p.vibratoDepth = 0.14f; p.drive = 0.1f; p.level = 0.95f; p.noiseLevel = 0.08f; }
        { auto& p = add ("Brew City Glide 808", "Rap & Club", engine808); p.modDecay = 0.04f; p.attack = 0.002f; p.decay = 2.8f; p.sustain = 0.0f; p.release = 0.35f; p.glide = 0.16f; p.mono = true; p.drive = 2.0f; }
        { auto& p = add ("Rage Lead", "Rap & Club", engineAnalog); p.waveform2 = 3; p.osc2Semitones = 12.0f; p.osc2Cents = 18.0f; p.osc2Level = 0.7f; p.unison = 5; p.unisonCents = 38.0f; p.cutoff = 8000.0f; p.resonance = 0.1f; p.attack = 0.002f; p.decay = 0.2f; p.sustain = 0.95f; p.release = 0.18f; p.vibratoRate = 6.5f; p.vibratoDepth = 0.05f; p.drive = 3.0f; p.level = 0.65f; }
        { auto& p = add ("Rage Supersaw", "Rap & Club", engineAnalog); p.waveform2 = 2; p.osc2Semitones = 7.0f; p.osc2Cents = 12.0f; p.osc2Level = 0.5f; p.unison = 7; p.unisonCents = 45.0f; p.cutoff = 9000.0f; p.resonance = 0.05f; p.attack = 0.004f; p.sustain = 0.9f; p.release = 0.3f; p.drive = 2.4f; p.level = 0.6f; }
        { auto& p = add ("Vamp Bell", "Rap & Club", engineFm); p.waveform1 = 0; p.waveform2 = 0; p.osc2Semitones = -12.0f; p.osc2Level = 0.25f; p.fmRatio = 2.5f; p.fmIndex = 2.6f; p.modDecay = 0.4f; p.attack = 0.001f; p.decay = 1.8f; p.sustain = 0.0f; p.release = 0.6f; p.drive = 1.8f; p.level = 0.85f; }
        { auto& p = add ("Plugg Bell", "Rap & Club", engineAnalog); p.waveform1 = 0; p.waveform2 = 1; p.osc2Semitones = 12.0f; p.osc2Level = 0.3f; p.attack = 0.002f; p.decay = 0.8f; p.sustain = 0.1f; p.release = 0.9f; p.vibratoRate = 5.0f; p.vibratoDepth = 0.03f; p.drive = 0.2f; p.level = 1.1f; }
        { auto& p = add ("Pluggnb Keys", "Rap & Club", engineFm); p.waveform1 = 0; p.waveform2 = 0; p.osc2Semitones = 19.0f; p.osc2Level = 0.08f; p.fmIndex = 1.1f; p.modDecay = 0.8f; p.attack = 0.004f; p.decay = 2.4f; p.sustain = 0.3f; p.release = 0.7f; p.vibratoRate = 4.5f; p.vibratoDepth = 0.03f; p.drive = 0.2f; p.level = 1.05f; }
        { auto& p = add ("Underground Glitch Lead", "Rap & Club", engineAnalog); p.waveform1 = 5; p.waveform2 = 3; p.osc2Semitones = 12.0f; p.osc2Cents = 25.0f; p.osc2Level = 0.5f; p.cutoff = 5000.0f; p.resonance = 0.3f; p.attack = 0.001f; p.decay = 0.15f; p.release = 0.1f; p.vibratoRate = 11.0f; p.vibratoDepth = 0.25f; p.drive = 2.2f; p.level = 0.7f; }
        { auto& p = add ("Dirty Slide 808", "Rap & Club", engine808); p.modDecay = 0.05f; p.attack = 0.002f; p.decay = 3.2f; p.sustain = 0.0f; p.release = 0.4f; p.glide = 0.2f; p.mono = true; p.drive = 6.0f; p.level = 0.7f; }
        { auto& p = add ("Cartoon Melodica", "Rap & Club", engineAnalog); p.waveform1 = 3; p.waveform2 = 2; p.osc2Cents = 6.0f; p.osc2Level = 0.4f; p.cutoff = 2400.0f; p.resonance = 0.25f; p.filterEnvAmount = 600.0f; p.keyTrack = 0.4f; p.filterDecay = 0.2f; p.attack = 0.03f; p.decay = 0.2f; p.sustain = 0.9f; p.release = 0.12f; p.vibratoRate = 5.2f; p.vibratoDepth = 0.06f; p.drive = 0.3f; p.level = 0.95f; p.noiseLevel = 0.06f; }
        { auto& p = add ("Wonky Organ", "Rap & Club", engineOrgan); p.decay = 0.1f; p.sustain = 1.0f; p.release = 0.08f; p.vibratoRate = 2.2f; p.vibratoDepth = 0.12f; p.drive = 0.9f; p.level = 0.85f; p.drawbars = { 0.0f, 1.0f, 0.7f, 0.5f, 0.0f, 0.3f, 0.0f }; }
        { auto& p = add ("Dusty Synth Bass", "Rap & Club", engineAnalog); p.waveform1 = 1; p.waveform2 = 2; p.osc2Level = 0.3f; p.cutoff = 650.0f; p.resonance = 0.2f; p.filterEnvAmount = 900.0f; p.keyTrack = 0.2f; p.filterDecay = 0.2f; p.attack = 0.003f; p.decay = 0.4f; p.sustain = 0.7f; p.release = 0.12f; p.glide = 0.03f; p.mono = true; p.drive = 0.8f; p.level = 1.1f; p.noiseLevel = 0.02f; }
        { auto& p = add ("Robot Disco Lead", "Rap & Club", engineAnalog); p.waveform2 = 3; p.osc2Cents = 8.0f; p.osc2Level = 0.6f; p.cutoff = 900.0f; p.resonance = 0.7f; p.filterEnvAmount = 2600.0f; p.keyTrack = 0.3f; p.filterDecay = 0.35f; p.sustain = 0.85f; p.release = 0.15f; p.vibratoRate = 5.8f; p.vibratoDepth = 0.04f; p.glide = 0.06f; p.mono = true; p.drive = 0.8f; p.level = 0.85f; }
        { auto& p = add ("Filter House Chords", "Rap & Club", engineAnalog); p.waveform2 = 2; p.osc2Semitones = 12.0f; p.osc2Cents = 7.0f; p.osc2Level = 0.5f; p.unison = 3; p.unisonCents = 16.0f; p.cutoff = 800.0f; p.resonance = 0.5f; p.keyTrack = 0.3f; p.attack = 0.004f; p.sustain = 0.85f; p.drive = 0.4f; p.level = 0.85f; p.lfoRate = 0.12f; p.lfoDepth = 2.0f; }
        { auto& p = add ("Disco Funk Bass", "Rap & Club", engineAnalog); p.waveform1 = 3; p.waveform2 = 2; p.osc2Semitones = -12.0f; p.osc2Cents = 3.0f; p.osc2Level = 0.5f; p.cutoff = 500.0f; p.resonance = 0.4f; p.filterEnvAmount = 3000.0f; p.keyTrack = 0.3f; p.filterDecay = 0.08f; p.attack = 0.001f; p.decay = 0.25f; p.sustain = 0.35f; p.release = 0.07f; p.drive = 0.4f; }
        { auto& p = add ("Kawaii Chime", "Kawaii FX", engineFm); p.waveform1 = 0; p.waveform2 = 0; p.osc2Semitones = 24.0f; p.osc2Cents = 7.0f; p.osc2Level = 0.3f; p.fmRatio = 6.0f; p.fmIndex = 1.5f; p.modDecay = 0.2f; p.attack = 0.001f; p.decay = 1.2f; p.sustain = 0.0f; p.release = 0.5f; p.vibratoRate = 8.0f; p.vibratoDepth = 0.05f; }
        { auto& p = add ("Bubble Pop", "Kawaii FX", engineFm); p.fmRatio = 1.5f; p.fmIndex = 4.0f; p.modDecay = 0.03f; p.attack = 0.001f; p.decay = 0.15f; p.sustain = 0.0f; p.release = 0.05f; }
        { auto& p = add ("Laser Zap", "Kawaii FX", engine808); p.osc2Semitones = 36.0f; p.modDecay = 0.08f; p.attack = 0.001f; p.decay = 0.35f; p.sustain = 0.0f; p.release = 0.1f; p.drive = 1.0f; p.level = 0.5f; }

        // The rows follow some habits worth keeping. Each row that sets glide also sets mono,
        // though "Synth Bass" and "Sub Bass" are mono without glide. unison appears only on
        // engineAnalog rows, with 3, 5 or 7, and always together with unisonCents. Each
        // engineOrgan row gives its seven drawbars, and the enginePiano rows hold sustain at 1.0.
        // Strong drive tends to come with a lower level: "808 Growl" has drive 7.0 and level 0.7,
        // "808 Sub Boom" 0.3 and 1.3. fmIndex is not reserved for engineFm; the enginePluck rows
        // set it as well.
        return bank;
    }

    // Can call getSoundBank although its body comes further down, because the header has declared
    // it. The call builds the bank if nobody has asked for it yet, so callers need not request the
    // two lists in a particular order.
    std::vector<const char*> buildSoundNames()
    {
        // Holds pointers to the names, not copies of the text. That works because the names are
        // literals; a name put together at run time would need storage that outlives this list.
        std::vector<const char*> names;

        // Walks the bank in table order and skips nothing, so names[i] belongs to preset i. "Off"
        // is therefore entry 0 here too, and an index chosen from the names can be used on the
        // bank without an offset. Filtering or sorting here would break that match.
        for (auto& preset : getSoundBank())
            names.push_back (preset.name);

        // The list is a snapshot, but it cannot go stale, because the bank is const once it has
        // been built.
        return names;
    }
}

// Returns the same object on every call, so callers may keep the reference, or the address of a
// preset in it, until the program shuts down. The bank is const, so a caller who wants to alter a
// sound has to work on a copy of the preset.
const SoundBank& getSoundBank()
{
    // A local static is built when control first reaches it, and the language makes other threads
    // wait until it is complete. This also makes it usable from the initialisers of other globals,
    // whatever order they run in. The first call allocates and fills the whole table, so it
    // belongs in start-up code and not in an audio callback; later calls only return the
    // reference.
    static const SoundBank bank = buildSoundBank();
    return bank;
}

// Gives the names alone, for uses such as a list of choices that need no preset data. As with the
// bank, the reference stays valid and its contents do not change.
const std::vector<const char*>& getSoundNames()
{
    // Building this list builds the bank first if necessary. The bank is thus always complete
    // before the names are, and since statics are destroyed in reverse order, it also outlives
    // them at exit. The dependency runs one way only and must stay so. The first call allocates
    // here as well, so it too should happen before audio starts.
    static const std::vector<const char*> names = buildSoundNames();
    return names;
}

// Matches the rows in buildSoundBank with "Off" counted, so the valid indices run from 0 to 99 and
// 99 sounds remain without it. Nothing here compares it with the size of the bank: when a row is
// added or removed, this number must be changed too. Being a plain constant, it can be read
// without building the table and is ready before any code runs. A const at namespace scope is
// private to its source file unless an extern declaration comes before it, so other files depend
// on the one in the header.
const int builtInSoundCount = 100;

} // namespace skerrow
