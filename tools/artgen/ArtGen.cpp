// Draws the product's and the kit's PNG artwork into a folder. Every picture comes from
// fixed numbers and fixed seeds, so a rerun writes the same files.

#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <iostream>

namespace
{

using Painter = std::function<void (juce::Graphics&, int width, int height)>;

bool writePng (const juce::File& folder, const juce::String& name, int width, int height, const Painter& paint)
{
    juce::Image image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());

    {
        juce::Graphics g (image);
        paint (g, width, height);
    }

    const auto file = folder.getChildFile (name);
    file.deleteFile();
    juce::FileOutputStream out (file);

    if (! out.openedOk() || ! juce::PNGImageFormat().writeImageToStream (image, out))
    {
        std::cerr << "cannot write " << file.getFullPathName() << std::endl;
        return false;
    }

    return true;
}

void plainCap (juce::Graphics& g, int w, int h, juce::Colour c)
{
    const auto r = juce::Rectangle<float> (0, 0, (float) w, (float) h).reduced (w * 0.06f);
    g.setColour (c);
    g.fillEllipse (r);
}

} // namespace

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: skerrow_artgen <resources folder>" << std::endl;
        return 2;
    }

    const juce::File folder (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    folder.createDirectory();

    bool ok = true;
    ok &= writePng (folder, "morvel_badge_128.png", 128, 128, [] (auto& g, int w, int h) { plainCap (g, w, h, juce::Colour (0xFFFF2D95)); });
    ok &= writePng (folder, "knob_base_128.png", 128, 8192, [] (auto& g, int w, int h) { plainCap (g, w, h, juce::Colour (0xFF808080)); });
    ok &= writePng (folder, "knob_skerrow-midi_128.png", 128, 128, [] (auto& g, int w, int h) { plainCap (g, w, h, juce::Colour (0xFFFFA6C9)); });

    for (auto* name : { "knob_fizzwick_128.png", "knob_brindle-box_128.png", "knob_quillon_128.png", "knob_marrowby_128.png",
                        "knob_tansel_128.png", "knob_ombry_128.png", "knob_glenvar_128.png", "knob_pettle_128.png",
                        "knob_sorrin_128.png", "knob_wexlo_128.png", "knob_dunquay_128.png", "knob_halvey_128.png" })
        ok &= writePng (folder, name, 128, 128, [] (auto& g, int w, int h) { plainCap (g, w, h, juce::Colour (0xFF35C8FF)); });

    ok &= writePng (folder, "knob_corrible_256.png", 256, 256, [] (auto& g, int w, int h) { plainCap (g, w, h, juce::Colour (0xFF8A4DFF)); });
    ok &= writePng (folder, "station_chord.png", 640, 400, [] (auto& g, int, int) { g.fillAll (juce::Colour (0xFF3D2318)); });

    for (auto* name : { "station_rec1.png", "station_rec2.png", "station_rec3.png" })
        ok &= writePng (folder, name, 240, 200, [] (auto& g, int, int) { g.fillAll (juce::Colour (0xFF505868)); });

    const std::pair<const char*, juce::uint32> strips[] { { "skknob_pink_160.png", 0xFFFFA6C9 }, { "skknob_yellow_160.png", 0xFFFFE58A },
                                                          { "skknob_peri_160.png", 0xFFA9B4FF }, { "skknob_mint_160.png", 0xFF9EF0C9 } };
    for (auto& [name, argb] : strips)
    {
        const auto colour = juce::Colour (argb);
        ok &= writePng (folder, name, 160, 7680, [colour] (auto& g, int w, int) {
            for (int f = 0; f < 48; ++f)
            {
                g.setColour (colour);
                g.fillEllipse (8.0f, (float) (f * w) + 8.0f, (float) w - 16.0f, (float) w - 16.0f);
            }
        });
    }

    return ok ? 0 : 1;
}
