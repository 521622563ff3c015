/*
 * Checks the built-in bank of one hundred presets against a second copy of it, written as a table
 * of text settings. presetFromRow parses one row into a preset that starts from the constructor's
 * defaults, and the row test compares it field by field with the entry getSoundBank returns at the
 * same index. The other tests check the names, the category order, a few entries against plain
 * numbers, and the defaults themselves. Table rows, bank entries and the names list are matched by
 * position, so a new sound has to go in at the same place in the table and the bank.
 */
#include <gtest/gtest.h>

#include "engines/SoundBank.h"

#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>

using namespace skerrow;

namespace
{

// One sound as plain text and numbers. The settings are items separated by commas, each a short
// key and, except for mono, a value after a space, as in "w2 3, o2ct 10". A field left out keeps
// its default, so a zero has to be written out where the default is something else: "kt 0" is
// needed because keyTrack starts at 0.5.
struct BankRow
{
    // Has to differ from the other names, since HasOneHundredUniquelyNamedEntries counts the
    // distinct names in the bank, and the names list must show it at this row's index.
    const char* name;
    // Rows of one category have to stand together, in the order and with the spelling used in
    // CategoriesComeInConsecutiveBlocks. It is empty just for the first row, Off.
    const char* category;
    // Passed to the SoundPreset constructor as a bare number. Other tests tie some of these
    // numbers to constants: row 0 has 0 for engineOff, row 3 has 6 for engine808, row 9 has 5 for
    // enginePiano and row 19 has 3 for engineOrgan.
    int engine;
    const char* settings;   // the fields that differ from the defaults, by their short keys
};

// The built-in bank, row by row.
const BankRow bankTable[] {
    { "Off", "", 0, "" },
    { "Tovel Lead", "Skerrow Classics", 1, "w2 3, o2ct 10, o2lv 0.7, cut 900, res 0.15, fenv 4500, fdec 0.25, d 0.2, s 0.7, r 0.12" },
    { "Taffy Pad", "Skerrow Classics", 1, "w1 1, w2 0, o2st 12.04, o2lv 0.5, a 0.12, s 0.85, r 0.6" },
    { "808 Bass", "Skerrow Classics", 6, "md 0.04, a 0.002, d 1.4, s 0.25, r 0.25, gl 0.05, mono, drv 2.2" },
    { "Bubble Pluck", "Skerrow Classics", 2, "fmr 2, fmi 1.8, md 0.25, a 0.002, d 0.28, s 0, r 0.12" },
    { "Grand Piano", "Pianos", 5, "a 0.001, d 1, s 1, r 0.35, lvl 1.1, noi 0.5, pdt 1.2" },
    { "Bright Piano", "Pianos", 5, "a 0.001, d 1, s 1, r 0.3, drv 0.2, noi 0.7, pb 1.6, pd 0.9, pdt 1.4" },
    { "Felt Piano", "Pianos", 5, "a 0.004, d 1, s 1, r 0.45, lvl 1.2, noi 0.15, pb 0.45, pd 0.8, pdt 0.8" },
    { "Upright Piano", "Pianos", 5, "a 0.001, d 1, s 1, r 0.3, drv 0.1, lvl 1.1, noi 0.6, pb 0.85, pd 0.7, pdt 2" },
    { "Honky Tonk", "Pianos", 5, "a 0.001, d 1, s 1, r 0.3, drv 0.15, noi 0.6, pb 1.2, pd 0.75, pdt 9" },
    { "Lofi Piano", "Pianos", 5, "cut 3200, kt 0, a 0.003, d 1, s 1, r 0.4, vr 0.6, vd 0.06, drv 0.6, noi 0.3, pb 0.6, pd 0.8, pdt 3" },
    { "Toy Piano", "Pianos", 2, "fmr 3.5, fmi 2.4, md 0.12, a 0.001, d 0.9, s 0, r 0.25, lvl 0.9" },
    { "Ballad Piano", "Pianos", 5, "a 0.002, d 1, s 1, r 0.6, lvl 1.15, noi 0.35, pb 0.8, pd 1.3" },
    { "Electric Piano", "Keys", 2, "w1 0, w2 0, o2st 26, o2lv 0.08, fmi 1.6, md 0.7, a 0.002, d 2.2, s 0.25, r 0.35" },
    { "Suitcase EP", "Keys", 2, "w1 0, w2 0, o2st 26, o2lv 0.12, fmi 2.4, a 0.002, d 2, s 0.3, r 0.3, vr 4.8, vd 0.03, drv 0.3" },
    { "Wurly", "Keys", 2, "fmi 3, md 0.35, a 0.002, d 1.6, s 0.35, r 0.25, drv 0.9, lvl 0.85" },
    { "Clav", "Keys", 1, "w1 5, w2 2, o2st 12, o2lv 0.3, cut 900, res 0.45, fenv 5500, kt 0.8, fdec 0.12, a 0.001, d 0.6, s 0.2, r 0.08" },
    { "Vibraphone", "Keys", 2, "fmr 4, fmi 0.9, md 0.4, a 0.002, d 2.6, s 0, r 0.8" },
    { "Marimba", "Keys", 2, "fmr 4, fmi 1.4, md 0.05, a 0.001, d 0.55, s 0" },
    { "Drawbar Organ", "Organs", 3, "a 0.004, d 0.1, s 1, r 0.06, vr 6.2, vd 0.04, db 0.8/1/0.8/0.5/0.3/0/0.2" },
    { "Church Organ", "Organs", 3, "a 0.04, d 0.1, s 1, r 0.4, db 1/1/0.9/0.7/0.7/0.5/0.6" },
    { "Rock Organ", "Organs", 3, "a 0.003, d 0.1, s 1, r 0.05, vr 6.5, vd 0.05, drv 1.4, lvl 0.85, db 0.9/1/1/0.4/0/0/0" },
    { "Tovel Organ", "Organs", 3, "a 0.01, d 0.1, s 1, r 0.1, db 0/1/0.6/0/0.4/0/0.25" },
    { "Saw Lead", "Synth Leads", 1, "w2 2, o2ct 8, o2lv 0.8, cut 2600, res 0.2, fenv 3500, a 0.004, d 0.2, r 0.15, vd 0.08, lvl 0.75" },
    { "Square Lead", "Synth Leads", 1, "w1 3, w2 3, o2st 12, o2ct 4, o2lv 0.3, cut 3000, res 0.1, fenv 2000, a 0.004, d 0.2, s 0.85, r 0.12, vr 5.2, vd 0.06, lvl 0.8" },
    { "Chip Lead", "Synth Leads", 1, "w1 5, a 0.001, d 0.1, s 0.9, r 0.05, vr 7, vd 0.12, lvl 0.7" },
    { "Soft Sine Lead", "Synth Leads", 1, "w1 0, w2 1, o2st 12, o2lv 0.25, a 0.02, s 0.9, vr 5, vd 0.12, lvl 1.2" },
    { "Whistle", "Synth Leads", 1, "w1 0, a 0.06, d 0.2, s 0.95, r 0.15, vr 5.6, vd 0.18, lvl 1.1, noi 0.06" },
    { "Glide Lead", "Synth Leads", 1, "w2 3, o2st -12, o2lv 0.4, cut 2200, res 0.3, fenv 3000, fdec 0.4, d 0.2, s 0.85, r 0.15, gl 0.09, mono" },
    { "Acid Lead", "Synth Leads", 1, "cut 500, res 0.82, fenv 4200, kt 0.3, fdec 0.18, a 0.002, s 0.7, r 0.1, drv 0.8, lvl 0.8" },
    { "Hyper Lead", "Synth Leads", 1, "w2 3, o2st 12, o2ct 7, o2lv 0.4, uni 5, unic 28, cut 6500, res 0.1, fenv 2000, a 0.003, d 0.2, s 0.85, r 0.15, vr 6, vd 0.1, drv 1, lvl 0.8" },
    { "Brass Lead", "Synth Leads", 1, "w2 2, o2ct 12, o2lv 0.9, cut 800, res 0.15, fenv 3200, fdec 0.25, a 0.03, r 0.15, lvl 0.7" },
    { "Warm Pad", "Pads", 1, "w2 2, o2ct 14, o2lv 1, uni 3, unic 18, cut 1400, res 0.1, fenv 600, fdec 1.2, a 0.35, d 0.8, s 0.85, r 0.9, lvl 0.85" },
    { "Supersaw Pad", "Pads", 1, "uni 7, unic 40, cut 4800, res 0.05, a 0.25, d 0.6, s 0.9, r 1, lvl 0.8" },
    { "Glass Pad", "Pads", 2, "w1 0, w2 0, o2st 19, o2ct 5, o2lv 0.25, fmr 2, fmi 0.8, md 2.5, a 0.3, d 1, r 1.2, vr 4, vd 0.03" },
    { "Choir Pad", "Pads", 1, "w2 2, o2ct 9, o2lv 1, uni 3, unic 14, cut 1100, res 0.35, kt 0.2, a 0.4, d 0.8, s 0.85, r 1, vr 5, vd 0.06, noi 0.04" },
    { "Dream Pad", "Pads", 1, "w1 1, w2 2, o2st 7, o2ct 10, o2lv 0.35, uni 3, unic 12, cut 2600, res 0.2, a 0.7, d 1, s 0.9, r 1.6, lfr 0.25, lfd 0.4" },
    { "String Pad", "Pads", 1, "w2 2, o2ct 11, o2lv 1, uni 5, unic 22, cut 2400, res 0.05, fenv 400, fdec 0.8, a 0.3, d 0.5, s 0.9, r 0.7, vr 5.2, vd 0.04, lvl 0.8" },
    { "Lofi Pad", "Pads", 1, "w1 1, w2 0, o2st 12, o2lv 0.4, cut 1800, kt 0, a 0.25, d 0.5, s 0.85, r 0.8, vr 0.7, vd 0.08, drv 0.5, noi 0.03" },
    { "Synth Bass", "Bass", 1, "w2 3, o2st -12, o2lv 0.6, cut 500, res 0.3, fenv 1800, kt 0.3, fdec 0.18, a 0.002, d 0.35, s 0.6, r 0.1, mono" },
    { "Sub Bass", "Bass", 1, "w1 0, w2 1, o2lv 0.15, a 0.004, s 0.95, r 0.15, mono, drv 0.3, lvl 1.3" },
    { "Reese Bass", "Bass", 1, "w2 2, o2ct 22, o2lv 1, uni 3, unic 15, cut 900, res 0.2, fenv 300, kt 0.2, fdec 0.4, s 0.9, r 0.15, gl 0.03, mono, drv 0.8, lvl 0.85" },
    { "Acid Bass", "Bass", 1, "cut 300, res 0.85, fenv 3200, kt 0.2, fdec 0.16, a 0.002, d 0.25, s 0.6, r 0.08, gl 0.05, mono, drv 0.6, lvl 0.9" },
    { "Pluck Bass", "Bass", 1, "w1 3, w2 2, o2ct 5, o2lv 0.5, cut 350, res 0.25, fenv 2600, kt 0.3, fdec 0.09, a 0.001, d 0.35, s 0, r 0.1" },
    { "Wobble Bass", "Bass", 1, "w2 3, o2st -12, o2ct 6, o2lv 0.6, cut 700, res 0.6, kt 0.2, a 0.004, d 0.2, s 0.95, r 0.12, gl 0.02, mono, drv 1, lvl 0.85, lfr 4, lfd 2.2" },
    { "808 Clean", "808s", 6, "md 0.03, a 0.002, d 2.2, s 0, r 0.3, gl 0.04, mono, drv 0.6, lvl 1.15" },
    { "808 Long Glide", "808s", 6, "md 0.04, a 0.002, d 3, s 0, r 0.4, gl 0.22, mono, drv 1.6" },
    { "808 Distorted", "808s", 6, "md 0.05, a 0.002, d 1.8, s 0, r 0.25, gl 0.06, mono, drv 5, lvl 0.75" },
    { "808 Punchy", "808s", 6, "md 0.025, a 0.001, d 0.9, s 0, r 0.15, gl 0.03, mono, drv 1.8, lvl 1.05, noi 0.4" },
    { "808 Sub Boom", "808s", 6, "md 0.06, a 0.003, d 4, s 0, r 0.6, gl 0.08, mono, drv 0.3, lvl 1.3" },
    { "808 Tight", "808s", 6, "md 0.02, a 0.001, d 0.45, s 0, r 0.08, drv 1.2, lvl 1.1, noi 0.25" },
    { "808 Growl", "808s", 6, "md 0.05, cut 1400, res 0.4, fenv 1800, kt 0, a 0.002, d 2, s 0, r 0.3, gl 0.07, mono, drv 7, lvl 0.7" },
    { "808 Trap Slide", "808s", 6, "md 0.035, a 0.002, d 2.6, s 0, r 0.35, gl 0.14, mono, drv 2.6, lvl 0.95" },
    { "Guitar Pluck", "Plucks", 4, "fmi 0.55, md 2.2, lvl 1.2" },
    { "Harp", "Plucks", 4, "fmi 0.8, md 3.5, a 0.001, d 1, s 1, r 0.6, lvl 0.75" },
    { "Nylon Pluck", "Plucks", 4, "fmi 0.35, md 1.6, lvl 1.3" },
    { "Kalimba", "Plucks", 2, "fmr 5.4, fmi 1.2, md 0.06, a 0.001, d 1.1, s 0, r 0.3" },
    { "Modern Pluck", "Plucks", 1, "w2 2, o2st 12, o2ct 9, o2lv 0.4, uni 5, unic 24, cut 600, res 0.2, fenv 7000, kt 0.4, fdec 0.12, a 0.001, d 0.32, s 0, r 0.15, lvl 0.8" },
    { "Bell", "Bells & Mallets", 2, "fmr 3.5, fmi 2.2, md 1.2, a 0.001, d 3, s 0, r 1" },
    { "Music Box", "Bells & Mallets", 2, "w1 0, w2 0, o2st 24, o2ct 3, o2lv 0.15, fmr 4, fmi 1, md 0.3, a 0.001, d 1.6, s 0, r 0.4" },
    { "Glockenspiel", "Bells & Mallets", 2, "w1 0, w2 0, o2st 31, o2lv 0.2, fmr 3, fmi 1.4, md 0.08, a 0.001, d 1.4, s 0, r 0.5" },
    { "Tubular Bell", "Bells & Mallets", 2, "fmr 1.4, fmi 3, md 2, a 0.002, d 4, s 0, r 1.5" },
    { "Crystal", "Bells & Mallets", 2, "w1 0, w2 0, o2st 12, o2ct 8, o2lv 0.4, fmr 7, fmi 1, a 0.002, d 2.2, s 0, r 0.8" },
    { "Steel Drum", "Bells & Mallets", 2, "fmr 2.3, fmi 1.6, md 0.15, a 0.001, d 0.8, s 0, r 0.25" },
    { "Strings", "Strings & Brass", 1, "w2 2, o2ct 9, o2lv 1, uni 5, unic 18, cut 3000, res 0.05, a 0.18, d 0.4, s 0.9, r 0.5, vd 0.05, lvl 0.8" },
    { "Pizzicato", "Strings & Brass", 4, "fmi 0.45, lvl 1.3" },
    { "Synth Brass", "Strings & Brass", 1, "w2 2, o2ct 10, o2lv 1, uni 3, unic 8, cut 700, res 0.1, fenv 3800, a 0.03, d 0.4, drv 0.2, lvl 0.85" },
    { "Flute", "Strings & Brass", 1, "w1 0, w2 1, o2st 12, o2lv 0.12, a 0.05, d 0.2, s 0.9, r 0.15, vr 5, vd 0.08, lvl 1.1, noi 0.12" },
    { "Future Bass Saw", "Modern", 1, "w2 2, o2st 12, o2lv 0.5, uni 7, unic 35, cut 5200, res 0.15, fenv 2000, fdec 0.2, a 0.002, d 0.45, s 0.55, r 0.25, drv 0.7, lvl 0.75" },
    { "Hyperpop Lead", "Modern", 1, "w1 3, w2 2, o2st 12, o2ct 15, o2lv 0.6, uni 3, unic 20, cut 7000, res 0.2, a 0.002, d 0.2, s 0.9, r 0.12, vr 7.5, vd 0.15, gl 0.04, mono, drv 2, lvl 0.7" },
    { "Trap Bell", "Modern", 2, "w1 0, w2 0, o2st 12, o2lv 0.2, fmr 5, fmi 2, md 0.25, a 0.001, d 1.6, s 0, r 0.6" },
    { "Lofi Keys", "Modern", 2, "fmi 1.2, md 0.6, cut 2600, kt 0, a 0.003, d 1.8, s 0.3, r 0.4, vr 0.8, vd 0.07, drv 0.7, noi 0.02" },
    { "Vapor Pad", "Modern", 1, "w2 1, o2st 7, o2ct 12, o2lv 0.5, uni 5, unic 30, cut 1800, res 0.25, kt 0.2, a 0.8, d 1, s 0.9, r 2, vr 0.5, vd 0.1, lfr 0.15, lfd 0.5" },
    { "House Stab", "Modern", 1, "w2 3, o2st 12, o2ct 5, o2lv 0.5, uni 3, unic 12, cut 900, res 0.35, fenv 5000, kt 0.4, fdec 0.1, a 0.001, s 0, r 0.15, drv 0.5, lvl 0.85" },
    { "Vocal Ooh", "Modern", 1, "w2 2, o2ct 7, o2lv 0.8, cut 700, res 0.55, kt 0.1, a 0.08, d 0.4, s 0.85, r 0.3, vr 5.3, vd 0.12, drv 0.2, lvl 0.8, noi 0.03" },
    { "Pluck Chord", "Modern", 1, "w2 1, o2st 12, o2lv 0.6, uni 3, unic 14, cut 700, res 0.15, fenv 5200, kt 0.4, fdec 0.14, a 0.001, d 0.6, s 0, r 0.3, drv 0.3, lvl 0.9" },
    { "Neo Soul Keys", "Modern", 2, "w1 0, w2 0, o2st 26, o2lv 0.1, fmi 2, md 0.4, a 0.002, d 2.4, s 0.35, r 0.35, vr 5, vd 0.02, drv 0.4" },
    { "Drill Glide", "Modern", 6, "md 0.03, a 0.002, d 2.4, s 0, r 0.3, gl 0.18, mono, drv 3, lvl 0.9" },
    { "Motor City Piano", "Rap & Club", 5, "a 0.001, d 1, s 1, r 0.5, drv 0.25, lvl 1.15, noi 0.4, pb 0.7, pd 1.1, pdt 4" },
    { "Motor City 808", "Rap & Club", 6, "md 0.03, a 0.001, d 1.6, s 0, gl 0.05, mono, drv 3.5, lvl 0.9, noi 0.35" },
    { "Motor City Bounce Bass", "Rap & Club", 1, "w2 0, o2st -12, o2lv 0.7, cut 420, res 0.35, fenv 2400, kt 0.3, fdec 0.1, a 0.001, s 0.25, r 0.08, drv 0.6" },
    { "Brew City Bell", "Rap & Club", 2, "w1 0, w2 0, o2st 24, o2lv 0.15, fmr 3.5, fmi 1.8, md 0.18, a 0.001, d 1, s 0, r 0.35, drv 0.2, lvl 0.95" },
    { "Brew City Flute", "Rap & Club", 1, "w1 4, w2 0, o2st 12, o2lv 0.3, cut 3500, res 0.1, a 0.02, d 0.2, s 0.9, r 0.12, vr 6, vd 0.14, drv 0.1, lvl 0.95, noi 0.08" },
    { "Brew City Glide 808", "Rap & Club", 6, "md 0.04, a 0.002, d 2.8, s 0, r 0.35, gl 0.16, mono, drv 2" },
    { "Rage Lead", "Rap & Club", 1, "w2 3, o2st 12, o2ct 18, o2lv 0.7, uni 5, unic 38, cut 8000, res 0.1, a 0.002, d 0.2, s 0.95, r 0.18, vr 6.5, vd 0.05, drv 3, lvl 0.65" },
    { "Rage Supersaw", "Rap & Club", 1, "w2 2, o2st 7, o2ct 12, o2lv 0.5, uni 7, unic 45, cut 9000, res 0.05, a 0.004, s 0.9, r 0.3, drv 2.4, lvl 0.6" },
    { "Vamp Bell", "Rap & Club", 2, "w1 0, w2 0, o2st -12, o2lv 0.25, fmr 2.5, fmi 2.6, md 0.4, a 0.001, d 1.8, s 0, r 0.6, drv 1.8, lvl 0.85" },
    { "Plugg Bell", "Rap & Club", 1, "w1 0, w2 1, o2st 12, o2lv 0.3, a 0.002, d 0.8, s 0.1, r 0.9, vr 5, vd 0.03, drv 0.2, lvl 1.1" },
    { "Pluggnb Keys", "Rap & Club", 2, "w1 0, w2 0, o2st 19, o2lv 0.08, fmi 1.1, md 0.8, a 0.004, d 2.4, s 0.3, r 0.7, vr 4.5, vd 0.03, drv 0.2, lvl 1.05" },
    { "Underground Glitch Lead", "Rap & Club", 1, "w1 5, w2 3, o2st 12, o2ct 25, o2lv 0.5, cut 5000, res 0.3, a 0.001, d 0.15, r 0.1, vr 11, vd 0.25, drv 2.2, lvl 0.7" },
    { "Dirty Slide 808", "Rap & Club", 6, "md 0.05, a 0.002, d 3.2, s 0, r 0.4, gl 0.2, mono, drv 6, lvl 0.7" },
    { "Cartoon Melodica", "Rap & Club", 1, "w1 3, w2 2, o2ct 6, o2lv 0.4, cut 2400, res 0.25, fenv 600, kt 0.4, fdec 0.2, a 0.03, d 0.2, s 0.9, r 0.12, vr 5.2, vd 0.06, drv 0.3, lvl 0.95, noi 0.06" },
    { "Wonky Organ", "Rap & Club", 3, "d 0.1, s 1, r 0.08, vr 2.2, vd 0.12, drv 0.9, lvl 0.85, db 0/1/0.7/0.5/0/0.3/0" },
    { "Dusty Synth Bass", "Rap & Club", 1, "w1 1, w2 2, o2lv 0.3, cut 650, res 0.2, fenv 900, kt 0.2, fdec 0.2, a 0.003, d 0.4, s 0.7, r 0.12, gl 0.03, mono, drv 0.8, lvl 1.1, noi 0.02" },
    { "Robot Disco Lead", "Rap & Club", 1, "w2 3, o2ct 8, o2lv 0.6, cut 900, res 0.7, fenv 2600, kt 0.3, fdec 0.35, s 0.85, r 0.15, vr 5.8, vd 0.04, gl 0.06, mono, drv 0.8, lvl 0.85" },
    { "Filter House Chords", "Rap & Club", 1, "w2 2, o2st 12, o2ct 7, o2lv 0.5, uni 3, unic 16, cut 800, res 0.5, kt 0.3, a 0.004, s 0.85, drv 0.4, lvl 0.85, lfr 0.12, lfd 2" },
    { "Disco Funk Bass", "Rap & Club", 1, "w1 3, w2 2, o2st -12, o2ct 3, o2lv 0.5, cut 500, res 0.4, fenv 3000, kt 0.3, fdec 0.08, a 0.001, d 0.25, s 0.35, r 0.07, drv 0.4" },
    { "Kawaii Chime", "Kawaii FX", 2, "w1 0, w2 0, o2st 24, o2ct 7, o2lv 0.3, fmr 6, fmi 1.5, md 0.2, a 0.001, d 1.2, s 0, r 0.5, vr 8, vd 0.05" },
    { "Bubble Pop", "Kawaii FX", 2, "fmr 1.5, fmi 4, md 0.03, a 0.001, d 0.15, s 0, r 0.05" },
    { "Laser Zap", "Kawaii FX", 6, "o2st 36, md 0.08, a 0.001, d 0.35, s 0, r 0.1, drv 1, lvl 0.5" },
};

/** A preset made from the defaults and the settings of one row of the table. */
SoundPreset presetFromRow (const BankRow& row)
{
    // The constructor fills in the defaults, so the loop below touches just the fields the row
    // names. Off has empty settings: the first getline fails and this preset is returned
    // unchanged.
    SoundPreset p (row.name, row.category, row.engine);

    using Setter = std::function<void (SoundPreset&, const std::string&)>;
    // Turns a pointer to a float member into a setter that writes that member of whichever preset
    // it is given. The pointer is captured by value because the setter lives on in the map after
    // this call returns. std::stof throws when the value is missing or is not a number, so "cut"
    // with nothing after it fails the test instead of quietly keeping the default.
    auto f = [] (float SoundPreset::* field) -> Setter { return [field] (SoundPreset& q, const std::string& v) { q.*field = std::stof (v); }; };
    // The same for whole-number fields. std::stoi stops at the first character that cannot belong
    // to an integer, so "uni 2.5" would store 2 without an error; waveforms and unison have to be
    // written without a fraction.
    auto i = [] (int32_t SoundPreset::* field) -> Setter { return [field] (SoundPreset& q, const std::string& v) { q.*field = std::stoi (v); }; };

    // A new preset field needs an entry here before a row can set it, and a comparison in
    // EveryEntryHoldsTheSettingsOfItsRow, without which a difference in it would go unnoticed.
    // Keys are matched whole, so d, drv and db do not get mixed up. The mono setter ignores its
    // value and can just switch the flag on; a row says "not mono" by leaving the key out.
    const std::map<std::string, Setter> keys {
        { "w1", i (&SoundPreset::waveform1) }, { "w2", i (&SoundPreset::waveform2) },
        { "o2st", f (&SoundPreset::osc2Semitones) }, { "o2ct", f (&SoundPreset::osc2Cents) },
        { "o2lv", f (&SoundPreset::osc2Level) }, { "uni", i (&SoundPreset::unison) },
        { "unic", f (&SoundPreset::unisonCents) }, { "fmr", f (&SoundPreset::fmRatio) },
        { "fmi", f (&SoundPreset::fmIndex) }, { "md", f (&SoundPreset::modDecay) },
        { "cut", f (&SoundPreset::cutoff) }, { "res", f (&SoundPreset::resonance) },
        { "fenv", f (&SoundPreset::filterEnvAmount) }, { "kt", f (&SoundPreset::keyTrack) },
        { "fdec", f (&SoundPreset::filterDecay) }, { "a", f (&SoundPreset::attack) },
        { "d", f (&SoundPreset::decay) }, { "s", f (&SoundPreset::sustain) },
        { "r", f (&SoundPreset::release) }, { "vr", f (&SoundPreset::vibratoRate) },
        { "vd", f (&SoundPreset::vibratoDepth) }, { "gl", f (&SoundPreset::glide) },
        { "drv", f (&SoundPreset::drive) }, { "lvl", f (&SoundPreset::level) },
        { "noi", f (&SoundPreset::noiseLevel) }, { "lfr", f (&SoundPreset::lfoRate) },
        { "lfd", f (&SoundPreset::lfoDepth) }, { "pb", f (&SoundPreset::pianoBright) },
        { "pd", f (&SoundPreset::pianoDecay) }, { "pdt", f (&SoundPreset::pianoDetuneCents) },
        { "mono", [] (SoundPreset& q, const std::string&) { q.mono = true; } },
        { "db", [] (SoundPreset& q, const std::string& v)
                {
                    // The levels are split at slashes because commas already separate the
                    // settings. They must not contain spaces, as the whole value is read as one
                    // word. "0.8/1/0.8/0.5/0.3/0/0.2" fills the seven bars from first to last.
                    std::istringstream levels (v);
                    std::string level;

                    // The loop walks the bars, not the text. With fewer levels than bars getline
                    // fails and the remaining bars keep their default of 0; levels beyond the last
                    // bar are not read.
                    for (auto& bar : q.drawbars)
                        if (std::getline (levels, level, '/'))
                            bar = std::stof (level);
                } },
    };

    // The text is cut at the commas. "md 0.04, a 0.002, mono" gives "md 0.04", " a 0.002" and "
    // mono", the later ones with a leading space. Items are applied from left to right, so a key
    // written twice would end up with its last value.
    std::istringstream items (row.settings);
    std::string item;

    while (std::getline (items, item, ','))
    {
        // Reading with >> skips the leading space and splits at the next one, so " a 0.002"
        // becomes "a" and "0.002". For " mono" the second read fails and leaves the value empty,
        // which its setter accepts. Words after the second are ignored.
        std::istringstream words (item);
        std::string key, value;
        words >> key >> value;

        // An item of nothing but spaces, such as a doubled comma would leave, has no key and is
        // passed over without a failure.
        if (key.empty())
            continue;

        const auto setter = keys.find (key);

        // A mistyped key has to be reported here. Skipping it would leave the field at its
        // default, and the later comparison would then seem to blame the bank. ADD_FAILURE does
        // not return, so parsing goes on and further bad keys show up in the same run.
        if (setter == keys.end())
            ADD_FAILURE() << "unknown key " << key << " in " << row.name;
        else
            setter->second (p, value);
    }

    return p;
}

} // namespace

// Besides the count, this fixes what callers may expect at the start of the bank: index 0 is Off,
// with an empty category and engineOff, and the named sounds follow from index 1.
TEST (SoundBank, HasOneHundredUniquelyNamedEntries)
{
    const auto& bank = getSoundBank();
    // This is an ASSERT because the lines below read bank[0] and bank[1], which must not happen on
    // an empty bank. builtInSoundCount is held to the same number, so the constant and the bank
    // cannot drift apart.
    ASSERT_EQ (bank.size(), 100u);
    EXPECT_EQ (builtInSoundCount, 100);

    EXPECT_STREQ (bank[0].name, "Off");
    EXPECT_STREQ (bank[0].category, "");
    EXPECT_EQ (bank[0].engine, engineOff);
    EXPECT_STREQ (bank[1].name, "Tovel Lead");

    // The set holds std::string so that it compares text. A set of const char* would compare
    // addresses and could count two equal names as different. A repeated name is dropped on
    // insertion, so a single duplicate would leave 99.
    std::set<std::string> names;
    for (const auto& p : bank)
        names.insert (p.name);

    EXPECT_EQ (names.size(), 100u);

    // The names list reads the bank's names in bank order.
    const auto& list = getSoundNames();
    // The list is compared with the table and not with the bank, so its text and order are checked
    // against an independent copy. Asserting equal sizes first keeps the loop inside both.
    ASSERT_EQ (list.size(), std::size (bankTable));

    for (size_t i = 0; i < list.size(); ++i)
        EXPECT_STREQ (list[i], bankTable[i].name) << i;
}

// Expected values come from the text table, and a field the row leaves out is compared too, with
// its default. A setting that slipped into the wrong field of the bank therefore shows twice: once
// where it is missing and once where it does not belong.
TEST (SoundBank, EveryEntryHoldsTheSettingsOfItsRow)
{
    const auto& bank = getSoundBank();
    // One index serves both sides, so a bank longer than the table would make the loop read past
    // the end of bankTable.
    ASSERT_EQ (bank.size(), std::size (bankTable));

    for (size_t index = 0; index < bank.size(); ++index)
    {
        const auto& got = bank[index];
        const auto expected = presetFromRow (bankTable[index]);
        // Adds the index and name, for example "44 Wobble Bass", to failures reported below it in
        // this pass, since the comparisons by themselves look alike for all sounds. It needs the
        // parsed name and so comes after presetFromRow, whose own failure message names the row
        // for itself.
        SCOPED_TRACE (std::to_string (index) + " " + expected.name);

        // EXPECT_STREQ compares characters. EXPECT_EQ on two const char* would compare addresses,
        // and equal literals in different source files need not share one.
        EXPECT_STREQ (got.name, expected.name);
        EXPECT_STREQ (got.category, expected.category);
        EXPECT_EQ (got.engine, expected.engine);
        EXPECT_EQ (got.waveform1, expected.waveform1);
        EXPECT_EQ (got.waveform2, expected.waveform2);
        // EXPECT_FLOAT_EQ allows a difference of four units in the last place, which leaves room
        // for a value that was rounded to float by another route than std::stof. The whole-number
        // fields and the mono flag are compared exactly.
        EXPECT_FLOAT_EQ (got.osc2Semitones, expected.osc2Semitones);
        EXPECT_FLOAT_EQ (got.osc2Cents, expected.osc2Cents);
        EXPECT_FLOAT_EQ (got.osc2Level, expected.osc2Level);
        EXPECT_EQ (got.unison, expected.unison);
        EXPECT_FLOAT_EQ (got.unisonCents, expected.unisonCents);
        EXPECT_FLOAT_EQ (got.fmRatio, expected.fmRatio);
        EXPECT_FLOAT_EQ (got.fmIndex, expected.fmIndex);
        EXPECT_FLOAT_EQ (got.modDecay, expected.modDecay);
        EXPECT_FLOAT_EQ (got.cutoff, expected.cutoff);
        EXPECT_FLOAT_EQ (got.resonance, expected.resonance);
        EXPECT_FLOAT_EQ (got.filterEnvAmount, expected.filterEnvAmount);
        EXPECT_FLOAT_EQ (got.keyTrack, expected.keyTrack);
        EXPECT_FLOAT_EQ (got.filterDecay, expected.filterDecay);
        EXPECT_FLOAT_EQ (got.attack, expected.attack);
        EXPECT_FLOAT_EQ (got.decay, expected.decay);
        EXPECT_FLOAT_EQ (got.sustain, expected.sustain);
        EXPECT_FLOAT_EQ (got.release, expected.release);
        EXPECT_FLOAT_EQ (got.vibratoRate, expected.vibratoRate);
        EXPECT_FLOAT_EQ (got.vibratoDepth, expected.vibratoDepth);
        EXPECT_FLOAT_EQ (got.glide, expected.glide);
        EXPECT_EQ (got.mono, expected.mono);
        EXPECT_FLOAT_EQ (got.drive, expected.drive);
        EXPECT_FLOAT_EQ (got.level, expected.level);
        EXPECT_FLOAT_EQ (got.noiseLevel, expected.noiseLevel);
        EXPECT_FLOAT_EQ (got.lfoRate, expected.lfoRate);
        EXPECT_FLOAT_EQ (got.lfoDepth, expected.lfoDepth);
        // std::array compares element by element without a tolerance, so the seven levels have to
        // be the very same floats on both sides. For rows without db this compares the default
        // levels.
        EXPECT_EQ (got.drawbars, expected.drawbars);
        EXPECT_FLOAT_EQ (got.pianoBright, expected.pianoBright);
        EXPECT_FLOAT_EQ (got.pianoDecay, expected.pianoDecay);
        EXPECT_FLOAT_EQ (got.pianoDetuneCents, expected.pianoDetuneCents);
    }
}

// Walks the bank once from front to back against a list of block sizes, so a category that is
// split, moved or misspelled fails at the first index where it differs.
TEST (SoundBank, CategoriesComeInConsecutiveBlocks)
{
    // The sizes add up to 100. Where a block starts follows from the sizes before it: Pianos begin
    // at 1 + 4 = 5 and run through 12, so Keys begin at 13. Adding a sound means raising the size
    // of its block here.
    const std::pair<const char*, int> blocks[] {
        { "", 1 }, { "Skerrow Classics", 4 }, { "Pianos", 8 }, { "Keys", 6 }, { "Organs", 4 },
        { "Synth Leads", 9 }, { "Pads", 7 }, { "Bass", 6 }, { "808s", 8 }, { "Plucks", 5 },
        { "Bells & Mallets", 6 }, { "Strings & Brass", 4 }, { "Modern", 10 }, { "Rap & Club", 19 },
        { "Kawaii FX", 3 },
    };

    const auto& bank = getSoundBank();
    // Runs on from block to block and is not reset; the inner loop's k counts within one block
    // while this counts within the bank.
    size_t index = 0;

    for (const auto& [category, size] : blocks)
    {
        for (int k = 0; k < size; ++k, ++index)
        {
            // Ends the test before bank[index] reads past the end, should the blocks ask for more
            // entries than the bank holds.
            ASSERT_LT (index, bank.size());
            EXPECT_STREQ (bank[index].category, category) << index;
        }
    }

    // Covers the opposite case: entries left over behind the last block, which the loops above do
    // not visit.
    EXPECT_EQ (index, bank.size());
}

// Checks six entries against numbers written out here, without the table or its parser. The
// indices are fixed, so a sound inserted in front of one of them shifts it; the name comes first
// in each group to make such a shift easy to tell from a wrong setting.
TEST (SoundBank, SampleRowsHoldTheirSettings)
{
    const auto& bank = getSoundBank();

    const auto& bass808 = bank[3];
    EXPECT_STREQ (bass808.name, "808 Bass");
    EXPECT_EQ (bass808.engine, engine808);
    EXPECT_FLOAT_EQ (bass808.modDecay, 0.04f);
    EXPECT_FLOAT_EQ (bass808.decay, 1.4f);
    EXPECT_FLOAT_EQ (bass808.sustain, 0.25f);
    EXPECT_FLOAT_EQ (bass808.glide, 0.05f);
    EXPECT_TRUE (bass808.mono);
    EXPECT_FLOAT_EQ (bass808.drive, 2.2f);
    EXPECT_FLOAT_EQ (bass808.cutoff, 18000.0f);   // untouched default

    const auto& organ = bank[19];
    EXPECT_STREQ (organ.name, "Drawbar Organ");
    EXPECT_EQ (organ.engine, engineOrgan);
    // The extra parentheses are needed because the preprocessor does not treat braces as grouping
    // and would split the array at its commas into further macro arguments.
    EXPECT_EQ (organ.drawbars, (std::array<float, 7> { 0.8f, 1.0f, 0.8f, 0.5f, 0.3f, 0.0f, 0.2f }));
    EXPECT_FLOAT_EQ (organ.vibratoRate, 6.2f);

    // Index 44 is the last of the Bass block: 1 + 4 + 8 + 6 + 4 + 9 + 7 = 39 entries come before
    // it, and its six sounds fill 39 to 44. This sample adds a negative setting and the two LFO
    // fields.
    const auto& wobble = bank[44];
    EXPECT_STREQ (wobble.name, "Wobble Bass");
    EXPECT_EQ (wobble.waveform2, 3);
    EXPECT_FLOAT_EQ (wobble.osc2Semitones, -12.0f);
    EXPECT_FLOAT_EQ (wobble.lfoRate, 4.0f);
    EXPECT_FLOAT_EQ (wobble.lfoDepth, 2.2f);

    const auto& honky = bank[9];
    EXPECT_STREQ (honky.name, "Honky Tonk");
    EXPECT_EQ (honky.engine, enginePiano);
    EXPECT_FLOAT_EQ (honky.pianoDetuneCents, 9.0f);

    const auto& rage = bank[85];
    EXPECT_STREQ (rage.name, "Rage Supersaw");
    EXPECT_EQ (rage.unison, 7);
    EXPECT_FLOAT_EQ (rage.unisonCents, 45.0f);

    // The final entry of the bank. Its osc2Semitones and level differ from the defaults of 0 and
    // 1, so a bank whose last row had lost its settings would fail here.
    const auto& zap = bank[99];
    EXPECT_STREQ (zap.name, "Laser Zap");
    EXPECT_STREQ (zap.category, "Kawaii FX");
    EXPECT_FLOAT_EQ (zap.osc2Semitones, 36.0f);
    EXPECT_FLOAT_EQ (zap.level, 0.5f);
}

// presetFromRow takes the fields a row leaves out from this same constructor, so the defaults are
// written down as numbers here. Changing one of them changes what the rows that omit its key mean.
TEST (SoundBank, APresetStartsFromTheDefaults)
{
    const SoundPreset p ("Name", "Category", engineAnalog);

    EXPECT_STREQ (p.name, "Name");
    EXPECT_STREQ (p.category, "Category");
    EXPECT_EQ (p.engine, engineAnalog);
    EXPECT_EQ (p.waveform1, 2);
    // No row of the table writes 7 for w2, so a preset that left this field alone can be told from
    // one that set it.
    EXPECT_EQ (p.waveform2, 7);
    // Plain EXPECT_EQ suffices for the floats in this test: the defaults are simple constants and
    // not results of arithmetic, so no rounding error has to be allowed for.
    EXPECT_EQ (p.osc2Semitones, 0.0f);
    EXPECT_EQ (p.osc2Cents, 0.0f);
    EXPECT_EQ (p.osc2Level, 0.0f);
    EXPECT_EQ (p.unison, 1);
    EXPECT_EQ (p.unisonCents, 0.0f);
    EXPECT_EQ (p.fmRatio, 1.0f);
    EXPECT_EQ (p.fmIndex, 0.0f);
    EXPECT_EQ (p.modDecay, 0.5f);
    EXPECT_EQ (p.cutoff, 18000.0f);
    EXPECT_EQ (p.resonance, 0.0f);
    EXPECT_EQ (p.filterEnvAmount, 0.0f);
    EXPECT_EQ (p.keyTrack, 0.5f);
    EXPECT_EQ (p.filterDecay, 0.3f);
    EXPECT_EQ (p.attack, 0.005f);
    EXPECT_EQ (p.decay, 0.3f);
    EXPECT_EQ (p.sustain, 0.8f);
    EXPECT_EQ (p.release, 0.2f);
    EXPECT_EQ (p.vibratoRate, 5.5f);
    EXPECT_EQ (p.vibratoDepth, 0.0f);
    EXPECT_EQ (p.glide, 0.0f);
    EXPECT_FALSE (p.mono);
    EXPECT_EQ (p.drive, 0.0f);
    EXPECT_EQ (p.level, 1.0f);
    EXPECT_EQ (p.noiseLevel, 0.0f);
    EXPECT_EQ (p.lfoRate, 0.0f);
    EXPECT_EQ (p.lfoDepth, 0.0f);
    // The empty braces set all seven levels to zero, which is also what an organ row gets for a
    // bar it does not list.
    EXPECT_EQ (p.drawbars, (std::array<float, 7> {}));
    EXPECT_EQ (p.pianoBright, 1.0f);
    EXPECT_EQ (p.pianoDecay, 1.0f);
    EXPECT_EQ (p.pianoDetuneCents, 1.0f);
}
