/*
 * Pins how a ParamSpec turns values into text and typed text into values, and how fixedDecimalText
 * rounds and limits numbers whatever the locale. Several tests are tables whose specs come from
 * specWith and whose rows go through valueToText, textToValue or both. One test goes through a
 * real effect's parameters to show that they use the specs' texts. The locale test changes
 * process-wide settings and has to put them back.
 */
#include <gtest/gtest.h>

#include "TestEffect.h"

#include <clocale>
#include <locale>

namespace
{

using morvel::ParamSpec;

// The range is wide enough not to limit the test values. defaultValue stays as ParamSpec sets it,
// and unreadable text is expected to return it as 0.
ParamSpec specWith (const char* unit, int decimals, juce::StringArray choices = {})
{
    ParamSpec s;
    s.id = "p";
    s.name = "P";
    s.unit = unit;
    s.minValue = -100000.0f;
    s.maxValue = 100000.0f;
    s.decimals = decimals;
    s.choices = std::move (choices);
    return s;
}

TEST (ParamSpecText, WritesEachKindOfValue)
{
    const juce::StringArray modes { "Soft", "Hard", "Fold" };

    struct Row { ParamSpec spec; float value; const char* text; };
    // The format is picked before rounding: 99.99 is below 100, gets one decimal and reads 100.0
    // Hz, while 100 reads 100 Hz. Likewise 9999 gets two kHz decimals and reads 10.00 kHz. Choice
    // values are rounded, then limited to the list. Ratios show one decimal even where the spec
    // asks for three.
    const Row rows[] {
        { specWith ("", 0, modes), 0.0f, "Soft" },
        { specWith ("", 0, modes), 0.5f, "Hard" },        // half away from zero
        { specWith ("", 0, modes), 1.5f, "Fold" },
        { specWith ("", 0, modes), 7.0f, "Fold" },
        { specWith ("", 0, modes), -3.0f, "Soft" },
        { specWith ("dB", 1, modes), 1.0f, "Hard" },      // choices win over a unit
        { specWith ("Hz", 1), 440.0f, "440 Hz" },         // JUCE's default format
        { specWith ("Hz", 1), 50.5f, "50.5 Hz" },
        { specWith ("Hz", 1), 99.94f, "99.9 Hz" },
        { specWith ("Hz", 1), 1500.0f, "1.50 kHz" },
        { specWith ("Hz", 1), 99.99f, "100.0 Hz" },
        { specWith ("Hz", 1), 100.0f, "100 Hz" },
        { specWith ("Hz", 1), 999.0f, "999 Hz" },
        { specWith ("Hz", 1), 1000.0f, "1.00 kHz" },
        { specWith ("Hz", 1), 9999.0f, "10.00 kHz" },
        { specWith ("Hz", 1), 10000.0f, "10.0 kHz" },      // 1 decimal from 10000 on
        { specWith ("Hz", 1), 12000.0f, "12.0 kHz" },
        { specWith (":1", 3), 4.0f, "4.0:1" },
        { specWith (":1", 3), 2.54f, "2.5:1" },
        { specWith ("dB", 1), -6.0f, "-6.0 dB" },
        { specWith ("dB", 2), 0.126f, "0.13 dB" },
        { specWith ("%", 0), 75.0f, "75 %" },
        { specWith ("ms", 1), 12.34f, "12.3 ms" },
        { specWith ("", 2), 0.5f, "0.50" },
    };

    for (const auto& row : rows)
        EXPECT_EQ (row.spec.valueToText (row.value), row.text) << row.text;
}

TEST (ParamSpecText, ReadsItsOwnTextsBack)
{
    const juce::StringArray modes { "Soft", "Hard", "Fold" };

    struct Row { ParamSpec spec; float value; float tolerance; };
    // These values survive their own text; a ratio of 2.54 would not, as it is written 2.5:1. A
    // tolerance of 0 asks for an exact match.
    const Row rows[] {
        { specWith ("", 0, modes), 2.0f, 0.0f },
        { specWith ("Hz", 1), 440.0f, 0.0f },
        { specWith ("Hz", 1), 63.5f, 0.01f },
        { specWith ("Hz", 1), 1500.0f, 0.01f },
        { specWith ("Hz", 1), 2500.0f, 0.01f },
        { specWith ("Hz", 1), 12000.0f, 0.01f },
        { specWith (":1", 1), 2.5f, 0.001f },
        { specWith ("dB", 1), -6.5f, 0.001f },
        { specWith ("dB", 1), 3.0f, 0.001f },
        { specWith ("%", 0), 75.0f, 0.0f },
        { specWith ("", 2), 0.25f, 0.001f },
    };

    for (const auto& row : rows)
    {
        const auto text = row.spec.valueToText (row.value);
        EXPECT_NEAR (row.spec.textToValue (text), row.value, row.tolerance) << text;
    }
}

TEST (ParamSpecText, ReadsTypedTexts)
{
    const auto choice = specWith ("", 0, { "Soft", "Hard", "Fold" });
    // Names match in any letter case, and a plain number is taken as the index.
    EXPECT_EQ (choice.textToValue ("hard"), 1.0f);
    EXPECT_EQ (choice.textToValue ("FOLD"), 2.0f);
    EXPECT_EQ (choice.textToValue ("1"), 1.0f);

    const auto hz = specWith ("Hz", 1);
    // The number is read from the front, and other text after it is ignored unless it is a kilo
    // suffix. An exponent counts if it has digits, so "2e" is 2.
    EXPECT_FLOAT_EQ (hz.textToValue ("2.5 kHz"), 2500.0f);
    EXPECT_FLOAT_EQ (hz.textToValue ("  2.5k"), 2500.0f);
    EXPECT_FLOAT_EQ (hz.textToValue ("880"), 880.0f);
    EXPECT_FLOAT_EQ (hz.textToValue ("-12 dB"), -12.0f);
    EXPECT_FLOAT_EQ (hz.textToValue ("+3"), 3.0f);
    EXPECT_FLOAT_EQ (hz.textToValue (".5"), 0.5f);
    EXPECT_FLOAT_EQ (hz.textToValue ("1e3 Hz"), 1000.0f);
    EXPECT_FLOAT_EQ (hz.textToValue ("2e"), 2.0f);
    EXPECT_FLOAT_EQ (hz.textToValue ("loud"), 0.0f);
    EXPECT_FLOAT_EQ (hz.textToValue (""), 0.0f);
    EXPECT_FLOAT_EQ (hz.textToValue ("-"), 0.0f);
    EXPECT_FLOAT_EQ (hz.textToValue ("1e999"), 0.0f);   // no float: the default
}

TEST (ParamSpecText, OnlyAFrequencyReadsKiloAsThousand)
{
    struct Row { const char* unit; const char* text; float value; };
    // The suffix must be k or kHz as a whole, in any case and with spaces allowed; "2 kHz!"
    // therefore stays 2. The spec's unit must be Hz: with a unit of kHz the value is already in
    // thousands.
    const Row rows[] {
        { "Hz", "2.5 kHz", 2500.0f },
        { "Hz", "2.5kHz", 2500.0f },
        { "Hz", "2.5 KHZ", 2500.0f },
        { "Hz", "5 k", 5000.0f },
        { "Hz", "5k ", 5000.0f },
        { "Hz", "3 kg", 3.0f },            // another unit that starts with "k"
        { "Hz", "2 kbps", 2.0f },
        { "Hz", "2 kHz!", 2.0f },
        { "Hz", "440 Hz", 440.0f },
        { "ms", "5 k", 5.0f },             // "k" means thousand only for a frequency
        { "ms", "5 kHz", 5.0f },
        { "dB", "3 kg", 3.0f },
        { "", "2k", 2.0f },
        { "kHz", "2 kHz", 2.0f },
    };

    for (const auto& row : rows)
        EXPECT_FLOAT_EQ (specWith (row.unit, 1).textToValue (row.text), row.value) << row.unit << " / " << row.text;
}

TEST (ParamSpecText, ParametersUseTheSpecsTexts)
{
    morvel::test::TestEffect fx;
    auto* freq = fx.parameters.getParameter ("freq");
    auto* mode = fx.parameters.getParameter ("mode");
    ASSERT_NE (freq, nullptr);
    ASSERT_NE (mode, nullptr);

    // getText and getValueForText work on normalised values, hence the conversions around them; 20
    // is the longest text allowed.
    EXPECT_EQ (freq->getText (freq->convertTo0to1 (1500.0f), 20), "1.50 kHz");
    EXPECT_NEAR (freq->convertFrom0to1 (freq->getValueForText ("1.50 kHz")), 1500.0f, 0.01f);
    EXPECT_EQ (mode->getText (mode->convertTo0to1 (1.0f), 20), "Hard");
    EXPECT_NEAR (mode->convertFrom0to1 (mode->getValueForText ("fold")), 2.0f, 1.0e-4f);
}

TEST (FixedDecimalText, IsBoundedAndLocaleFree)
{
    EXPECT_EQ (morvel::fixedDecimalText (-20.4, 0), "-20");
    // A negative value that rounds to zero loses its minus sign.
    EXPECT_EQ (morvel::fixedDecimalText (-0.4, 0), "0");
    EXPECT_EQ (morvel::fixedDecimalText (6.39, 1), "6.4");
    // NaN is written as zero, with the decimals asked for.
    EXPECT_EQ (morvel::fixedDecimalText (std::numeric_limits<double>::quiet_NaN(), 1), "0.0");
    EXPECT_EQ (morvel::fixedDecimalText (1.0e300, 0), "1000000000");

    // A C++ locale that writes decimal commas changes nothing...
    struct CommaPoint : std::numpunct<char>
    {
        char do_decimal_point() const override   { return ','; }
    };

    // The locale takes ownership of the facet made with new. Results are gathered under it and
    // compared once the old locale is back, so gtest's own output isn't affected.
    const auto previous = std::locale::global (std::locale (std::locale::classic(), new CommaPoint));
    const auto underComma = morvel::fixedDecimalText (6.39, 1);
    const auto hzUnderComma = specWith ("Hz", 1).valueToText (1500.0f);
    const auto readUnderComma = specWith ("Hz", 1).textToValue ("1.50 kHz");
    const auto dbUnderComma = specWith ("dB", 1).valueToText (-6.5f);
    const auto defaultUnderComma = specWith ("Hz", 1).valueToText (440.0f);
    std::locale::global (previous);
    EXPECT_EQ (underComma, "6.4");
    EXPECT_EQ (hzUnderComma, "1.50 kHz");
    EXPECT_EQ (dbUnderComma, "-6.5 dB");
    EXPECT_EQ (defaultUnderComma, "440 Hz");
    EXPECT_FLOAT_EQ (readUnderComma, 1500.0f);

    // ...nor does a C locale that writes them (when the system has one).
    const std::string before = std::setlocale (LC_NUMERIC, nullptr);

    // `before` is a copy because a later setlocale call may overwrite the returned string. With
    // neither locale installed, setlocale changes nothing and the checks are skipped.
    if (std::setlocale (LC_NUMERIC, "de_DE.UTF-8") != nullptr || std::setlocale (LC_NUMERIC, "fr_FR.UTF-8") != nullptr)
    {
        EXPECT_EQ (morvel::fixedDecimalText (6.39, 1), "6.4");
        EXPECT_EQ (specWith ("Hz", 1).valueToText (1500.0f), "1.50 kHz");
    }

    std::setlocale (LC_NUMERIC, before.c_str());
}

} // namespace
