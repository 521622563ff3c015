#include "PlatformFonts.h"

#if SKERROW_EMBEDDED_FONTS
 #include "EmbeddedFonts.h"
#endif

namespace skerrow::platform
{

#if JUCE_WINDOWS

// Windows has both faces; JUCE finds them by name.
void ensureSystemFonts() {}

bool hasEmbeddedSystemFonts()
{
    return false;
}

#else

namespace
{
    /** The two faces built into the program. Released with JUCE's other singletons at
        shutdown (so no glyph cache outlives JUCE) and loaded again on the next use.
    */
    class EmbeddedFaces final : public juce::DeletedAtShutdown
    {
    public:
        static EmbeddedFaces& get()
        {
            if (instance == nullptr)
                instance = new EmbeddedFaces();

            return *instance;
        }

        ~EmbeddedFaces() override
        {
            instance = nullptr;
        }

        juce::Typeface::Ptr black, bold;

    private:
        EmbeddedFaces()
        {
           #if SKERROW_EMBEDDED_FONTS
            black = juce::Typeface::createSystemTypefaceFor (EmbeddedFonts::InterBlack_otf,
                                                             (size_t) EmbeddedFonts::InterBlack_otfSize);
            bold = juce::Typeface::createSystemTypefaceFor (EmbeddedFonts::InterBold_otf,
                                                            (size_t) EmbeddedFonts::InterBold_otfSize);
           #endif
        }

        static inline EmbeddedFaces* instance = nullptr;
    };

    /** The process's default look-and-feel: JUCE's own, except that the two Windows
        faces resolve to the faces built into the program.
    */
    class FontMappingLookAndFeel final : public juce::LookAndFeel_V4
    {
    public:
        juce::Typeface::Ptr getTypefaceForFont (const juce::Font& font) override
        {
            const auto name = font.getTypefaceName();

            if (name == "Segoe UI Black")
                if (auto face = EmbeddedFaces::get().black)
                    return face;

            if (name == "Segoe UI" && font.getTypefaceStyle().containsIgnoreCase ("Bold"))
                if (auto face = EmbeddedFaces::get().bold)
                    return face;

            return juce::LookAndFeel_V4::getTypefaceForFont (font);
        }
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
    const auto& faces = EmbeddedFaces::get();
    return faces.black != nullptr && faces.bold != nullptr;
}

#endif

} // namespace skerrow::platform
