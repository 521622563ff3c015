#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

namespace skerrow::ui
{

/** The palette's colours as ARGB values: compile-time constants, safe to use from any
    initialiser.
*/
namespace paletteArgb
{
    constexpr juce::uint32 gold         = 0xFFD9A441;
    constexpr juce::uint32 iceWhite     = 0xFFF4F8FF;
    constexpr juce::uint32 boardGreen   = 0xFF1D5A4B;
    constexpr juce::uint32 chocolate    = 0xFF5E3520;
    constexpr juce::uint32 ink          = 0xFF1B1030;
    constexpr juce::uint32 periwinkle   = 0xFFA9B4FF;
    constexpr juce::uint32 cream        = 0xFFF7F0FB;
    constexpr juce::uint32 lavenderGrey = 0xFFD3C7E0;
    constexpr juce::uint32 pink         = 0xFFFFA6C9;
    constexpr juce::uint32 yellow       = 0xFFFFE58A;
    constexpr juce::uint32 mint         = 0xFF9EF0C9;
    constexpr juce::uint32 slate        = 0xFF38323F;
    constexpr juce::uint32 white        = 0xFFFFFFFF;
    constexpr juce::uint32 black        = 0xFF000000;
    constexpr juce::uint32 hotPink      = 0xFFFF6FAE;
    constexpr juce::uint32 well         = 0xFF1E1B22;
    constexpr juce::uint32 clear        = 0x00000000;
}

/** The editor's named colours. Each is built from its own literal only, never from
    another constant, so no initialisation order between source files matters.
*/
struct Palette
{
    static inline const juce::Colour gold         { paletteArgb::gold };
    static inline const juce::Colour iceWhite     { paletteArgb::iceWhite };
    static inline const juce::Colour boardGreen   { paletteArgb::boardGreen };
    static inline const juce::Colour chocolate    { paletteArgb::chocolate };
    static inline const juce::Colour ink          { paletteArgb::ink };
    static inline const juce::Colour periwinkle   { paletteArgb::periwinkle };
    static inline const juce::Colour cream        { paletteArgb::cream };
    static inline const juce::Colour lavenderGrey { paletteArgb::lavenderGrey };
    static inline const juce::Colour pink         { paletteArgb::pink };
    static inline const juce::Colour yellow       { paletteArgb::yellow };
    static inline const juce::Colour mint         { paletteArgb::mint };
    static inline const juce::Colour slate        { paletteArgb::slate };
    static inline const juce::Colour white        { paletteArgb::white };
    static inline const juce::Colour black        { paletteArgb::black };
    static inline const juce::Colour hotPink      { paletteArgb::hotPink };
    static inline const juce::Colour well         { paletteArgb::well };
    static inline const juce::Colour clear        { paletteArgb::clear };
};

/** The four accent colours handed out round-robin: 0 pink, 1 yellow, 2 periwinkle,
    3 mint. A constant table of ARGB values, so it is ready before any static
    initialiser runs.
*/
struct AccentColourTable
{
    std::array<juce::uint32, 4> argb;

    /** Entry i of the table; an index outside 0..3 wraps round. */
    juce::Colour operator[] (int i) const noexcept
    {
        return juce::Colour (argb[(size_t) (((i % 4) + 4) % 4)]);
    }

    static constexpr int size() noexcept    { return 4; }
};

inline constexpr AccentColourTable accentColours
{
    { paletteArgb::pink, paletteArgb::yellow, paletteArgb::periwinkle, paletteArgb::mint }
};

/** The twelve sharp note names, "C" to "B". */
inline const juce::StringArray editorNoteNames
{
    "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"
};

/** The note's name with its octave, octave 3 holding note 60 ("C3"); "-" for a
    negative note.
*/
juce::String midiNoteName (int note);

/** Decodes one image of the product image set by the file name it was made from (not
    its resource id); a null image when the name is not in the set. Each image is
    decoded once per process through JUCE's image cache.
*/
juce::Image findProductImage (const juce::String& fileName);

} // namespace skerrow::ui
