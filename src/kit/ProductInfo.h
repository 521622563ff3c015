#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <vector>

namespace morvel
{

/** One parameter of a product built on the kit's effect-plug-in shell. */
struct ParamSpec
{
    juce::String id;                  ///< parameter id in the tree
    juce::String name;                ///< display name
    juce::String unit;                ///< "Hz", ":1", "dB", any other unit or empty: chooses the text format
    float minValue = 0.0f;
    float maxValue = 1.0f;
    float defaultValue = 0.0f;        ///< the value of presets that do not name the parameter
    juce::int32 flags = 0;            ///< the product's own; the shell never reads it
    int group = 0;                    ///< index into ProductInfo::groupNames
    juce::StringArray choices;        ///< non-empty: a stepped parameter whose value is a choice index
    int decimals = 1;                 ///< decimals of the value text for units other than "Hz" and ":1"

    /** The value's text: a choice name, a frequency in Hz or kHz, a ratio, or the
        value with the ParamSpec's decimals and unit.
    */
    juce::String valueToText (float value) const;

    /** Reads a text back: a choice name in any letter case gives its index; otherwise
        the leading number, times 1000 for a spec in "Hz" when "kHz" or "k" follows it
        ("1.50 kHz"), so every text valueToText writes reads back as its value. No
        number reads as 0.
    */
    float textToValue (const juce::String& text) const;

    /** True for specs with choices. */
    bool isStepped() const noexcept         { return ! choices.isEmpty(); }

    /** Limits a value to the ParamSpec's range (non-finite values give the minimum). */
    float limit (float value) const noexcept;
};

/** One entry of a preset, or one setting returned by a product's analysis hook. */
struct ParamValue
{
    juce::String id;
    float value = 0.0f;
};

/** The six colours of a product. */
struct ProductColours
{
    juce::Colour left;                ///< left half of the header art, frame tint
    juce::Colour right;               ///< right half of the header art
    juce::Colour accent;              ///< knob fill, preset buttons, group panels, LED ladders
    juce::Colour accent2;             ///< title, layer toggles, screen glow and curves
    juce::Colour text;                ///< labels, tagline, version line
    juce::Colour screen;              ///< screen background, base of the editor background
};

/** The kit's own colours, for a picture drawn without a product's. */
const ProductColours& kitProductColours();

/** The screens a product can show on its board. */
enum ScreenKind
{
    curveScreen = 0,
    scopeScreen = 1,
    vuScreen = 2,
    riderScreen = 3,
    rackScreen = 4
};

constexpr int numShellPresets = 7;

/** The constant descriptor of one product; it outlives every processor and editor
    that points to it.
*/
struct ProductInfo
{
    juce::String title;
    juce::String slug;                ///< knob image key
    juce::String tag;                 ///< drawn upper-cased in a pill under the title
    juce::String tagline;             ///< replaced by the processor's status once twindled
    ProductColours colours;
    int screenKind = curveScreen;     ///< a ScreenKind; any other value shows no screen
    juce::StringArray groupNames;
    std::vector<ParamSpec> params;    ///< every parameter, in layout order
    std::array<std::vector<ParamValue>, numShellPresets> presets;
    juce::StringArray presetNames;    ///< program names of presets 0..6; the board shows each from after its first blank
    juce::StringArray moduleNames;
    int bandCount = 0;                ///< frequency bands the curve screen draws
    bool nodesOnCurve = false;        ///< markers are nodes on the curve (else crossover lines)
    bool monoInputAllowed = false;    ///< mono input with stereo output is accepted
    bool colourWheel = false;         ///< the board draws the colour-wheel badge

    /** The desktop's animation setting, which only the product's platform layer can
        read: false means clicks on the board make no ripples. Null reads as on.
    */
    bool (*animationEnabled)() = nullptr;
};

/** A number as juce::String (double, decimals) writes it in the classic ("C") locale,
    whatever the process's locale: with decimals > 0 in fixed notation, otherwise in
    the stream's default format (440, 0.5, 1e+06).
*/
juce::String classicNumberText (double value, int decimals);

/** A value with a fixed number of decimals in the classic ("C") number format,
    whatever the process's locale; 0 decimals gives a whole number. Non-finite values
    give "0", and values are limited to +-1e9, so the text stays short.
*/
juce::String fixedDecimalText (double value, int decimals);

} // namespace morvel
