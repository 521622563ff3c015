#include "PlatformFonts.h"

#if SKERROW_EMBEDDED_FONTS
 #include "EmbeddedFonts.h"
#endif

namespace skerrow::platform
{

namespace
{
    /** The process's default look-and-feel: JUCE's own, except that the two Windows
        faces map to the faces compiled into the program.
    */
    class FontMappingLookAndFeel final : public juce::LookAndFeel_V4
    {
    public:
        FontMappingLookAndFeel()
        {
           #if SKERROW_EMBEDDED_FONTS
            black = juce::Typeface::createSystemTypefaceFor (EmbeddedFonts::InterBlack_otf,
                                                             (size_t) EmbeddedFonts::InterBlack_otfSize);
            bold = juce::Typeface::createSystemTypefaceFor (EmbeddedFonts::InterBold_otf,
                                                            (size_t) EmbeddedFonts::InterBold_otfSize);
           #endif
        }

        juce::Typeface::Ptr getTypefaceForFont (const juce::Font& font) override
        {
            const auto name = font.getTypefaceName();

            if (black != nullptr && name == "Segoe UI Black")
                return black;

            if (bold != nullptr && name == "Segoe UI"
                 && font.getTypefaceStyle().containsIgnoreCase ("Bold"))
                return bold;

            return juce::LookAndFeel_V4::getTypefaceForFont (font);
        }

        juce::Typeface::Ptr black, bold;
    };

    // Lives until the process ends, longer than any desktop that refers to it.
    FontMappingLookAndFeel& mappingLookAndFeel()
    {
        static FontMappingLookAndFeel lookAndFeel;
        return lookAndFeel;
    }
}

void ensureSystemFonts()
{
    auto& mapping = mappingLookAndFeel();

    // The desktop (and with it the default look-and-feel) is rebuilt whenever JUCE is
    // shut down and started again inside one process, as plug-in hosts do.
    if (&juce::LookAndFeel::getDefaultLookAndFeel() != &mapping)
    {
        juce::LookAndFeel::setDefaultLookAndFeel (&mapping);
        juce::Typeface::clearTypefaceCache();
    }
}

bool hasEmbeddedSystemFonts()
{
    auto& mapping = mappingLookAndFeel();
    return mapping.black != nullptr && mapping.bold != nullptr;
}

} // namespace skerrow::platform
