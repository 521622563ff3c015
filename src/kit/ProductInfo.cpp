#include "ProductInfo.h"

#include <cmath>
#include <iomanip>
#include <locale>
#include <sstream>

namespace morvel
{

namespace
{
    int roundHalfAway (float v) noexcept
    {
        if (! std::isfinite (v))
            return 0;

        // Limited before the cast so that the result fits an int; 2.5 gives 3 and -2.5 gives -3.
        return (int) std::round (juce::jlimit (-1.0e9f, 1.0e9f, v));
    }

    /** Length of the decimal number at the start of text (after any blanks), and its value. */
    int readLeadingNumber (const juce::String& text, double& value)
    {
        // Only ASCII characters are consumed, so the byte count returned is also a character
        // index, which textToValue passes to substring.
        const auto* s = text.toRawUTF8();
        int i = 0;

        while (s[i] == ' ' || s[i] == '\t')
            ++i;

        const auto start = i;

        if (s[i] == '+' || s[i] == '-')
            ++i;

        int digits = 0;

        while (s[i] >= '0' && s[i] <= '9')
            ++i, ++digits;

        if (s[i] == '.')
        {
            ++i;

            while (s[i] >= '0' && s[i] <= '9')
                ++i, ++digits;
        }

        // A lone sign or point is no number, and the length 0 tells the caller so.
        if (digits == 0)
        {
            value = 0.0;
            return 0;
        }

        if (s[i] == 'e' || s[i] == 'E')
        {
            auto j = i + 1;

            if (s[j] == '+' || s[j] == '-')
                ++j;

            // An exponent counts only when a digit follows: "2e3" reads as 2000, but "3e" reads as
            // 3 and stops before the letter.
            if (s[j] >= '0' && s[j] <= '9')
            {
                while (s[j] >= '0' && s[j] <= '9')
                    ++j;

                i = j;
            }
        }

        // JUCE's reader ignores the locale, as the texts written here do.
        value = juce::String (s + start, (size_t) (i - start)).getDoubleValue();
        return i;
    }
}

const ProductColours& kitProductColours()
{
    static const ProductColours colours { juce::Colour (0xFFFF2D95u), juce::Colour (0xFF35C8FFu),
                                          juce::Colour (0xFFFF2D95u), juce::Colour (0xFFFFD400u),
                                          juce::Colours::white, juce::Colour (0xFF1B1030u) };
    return colours;
}

juce::String classicNumberText (double value, int decimals)
{
    // The stream's own locale decides the decimal point, so it is set here: JUCE's
    // String (double, int) takes the process's global C++ locale.
    std::ostringstream out;
    out.imbue (std::locale::classic());

    if (decimals > 0)
        out << std::fixed << std::setprecision (juce::jmin (decimals, 17));

    out << value;
    return juce::String (out.str());
}

juce::String fixedDecimalText (double value, int decimals)
{
    // NaN is replaced first, since the limits below would not catch it.
    if (! std::isfinite (value))
        value = 0.0;

    value = juce::jlimit (-1.0e9, 1.0e9, value);

    // llround keeps whole numbers out of the stream's default format, which would write 1000000 as
    // 1e+06.
    if (decimals <= 0)
        return juce::String ((juce::int64) std::llround (value));

    return classicNumberText (value, juce::jmin (decimals, 6));
}

//==============================================================================
float ParamSpec::limit (float value) const noexcept
{
    if (! std::isfinite (value))
        return minValue;

    return value < minValue ? minValue : juce::jmin (value, maxValue);
}

juce::String ParamSpec::valueToText (float value) const
{
    // Rounded and then held inside the list: with three choices, 1.6 and 9 both show the last one.
    if (! choices.isEmpty())
        return choices[juce::jlimit (0, choices.size() - 1, roundHalfAway (value))];

    if (unit == "Hz")
    {
        // 1500 gives "1.50 kHz", 12000 gives "12.0 kHz", 440 gives "440 Hz" and 63.5 gives "63.5
        // Hz".
        if (value >= 1000.0f)
            return classicNumberText (value / 1000.0f, value >= 10000.0f ? 1 : 2) + " kHz";

        return classicNumberText (value, value < 100.0f ? 1 : 0) + " Hz";
    }

    if (unit == ":1")
        return classicNumberText (value, 1) + ":1";

    const auto number = classicNumberText (value, decimals);
    return unit.isEmpty() ? number : number + " " + unit;
}

float ParamSpec::textToValue (const juce::String& text) const
{
    for (int i = 0; i < choices.size(); ++i)
        if (choices[i].equalsIgnoreCase (text))
            return (float) i;

    double value = 0.0;
    const auto end = readLeadingNumber (text, value);

    // Only a frequency reads "2.5 kHz" as 2500: "3 kg" on any spec, or "5 k" on one
    // in ms, stays the number it starts with.
    if (end > 0 && unit == "Hz")
    {
        const auto textUnit = text.substring (end).trim();

        if (textUnit.equalsIgnoreCase ("kHz") || textUnit.equalsIgnoreCase ("k"))
            value *= 1000.0;
    }

    // A number too large for a float is no value a ParamSpec can hold.
    if (! std::isfinite (value) || std::abs (value) > 3.0e38)
        return defaultValue;

    return (float) value;
}

} // namespace morvel
