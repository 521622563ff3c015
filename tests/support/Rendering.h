#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <functional>

namespace skerrow::test
{

/** Paints into a fresh software ARGB image, cleared to a background colour. */
inline juce::Image render (int width, int height, const std::function<void (juce::Graphics&)>& paint,
                           juce::Colour background = juce::Colours::transparentBlack)
{
    juce::Image image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
    juce::Graphics g (image);

    if (! background.isTransparent())
        g.fillAll (background);

    paint (g);
    return image;
}

/** Paints a component and its children into an image of its size. */
inline juce::Image snapshot (juce::Component& c)
{
    return c.createComponentSnapshot (c.getLocalBounds(), true, 1.0f);
}

/** Number of pixels whose ARGB values differ between two images of equal size
    (-1 when the sizes differ).
*/
inline int countDifferentPixels (const juce::Image& a, const juce::Image& b,
                                 juce::Rectangle<int> region = {})
{
    if (a.getBounds() != b.getBounds())
        return -1;

    if (region.isEmpty())
        region = a.getBounds();

    const juce::Image::BitmapData da (a, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData db (b, juce::Image::BitmapData::readOnly);
    int count = 0;

    for (int y = region.getY(); y < region.getBottom(); ++y)
        for (int x = region.getX(); x < region.getRight(); ++x)
            if (da.getPixelColour (x, y).getARGB() != db.getPixelColour (x, y).getARGB())
                ++count;

    return count;
}

/** How far apart two pictures are. */
struct ImageDifference
{
    int largest = 0;        // the largest difference of one channel of one pixel, 0..255
    int pixelsOverOne = 0;  // pixels with a channel more than 1 apart
};

/** The difference of two images of equal size (all pixels 255 apart when the sizes differ). */
inline ImageDifference compareImages (const juce::Image& a, const juce::Image& b)
{
    ImageDifference d;

    if (a.getBounds() != b.getBounds())
        return { 255, a.getWidth() * a.getHeight() };

    const juce::Image::BitmapData da (a, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData db (b, juce::Image::BitmapData::readOnly);

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = da.getPixelColour (x, y), q = db.getPixelColour (x, y);
            const int worst = std::max ({ std::abs (p.getAlpha() - q.getAlpha()), std::abs (p.getRed() - q.getRed()),
                                          std::abs (p.getGreen() - q.getGreen()), std::abs (p.getBlue() - q.getBlue()) });
            d.largest = std::max (d.largest, worst);
            d.pixelsOverOne += worst > 1 ? 1 : 0;
        }

    return d;
}

/** Pixels of a whose colour lies outside, by more than tolerance in a channel, the range
    of colours that b holds within one pixel of the same place: what moving an edge by
    up to a pixel, or covering an edge pixel more or less, cannot explain. Images of
    different sizes count every pixel.
*/
inline int pixelsBeyondAntiAliasing (const juce::Image& a, const juce::Image& b, int tolerance = 4)
{
    if (a.getBounds() != b.getBounds())
        return a.getWidth() * a.getHeight();

    const juce::Image::BitmapData da (a, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData db (b, juce::Image::BitmapData::readOnly);
    int count = 0;

    auto channels = [] (juce::Colour c) { return std::array<int, 4> { c.getAlpha(), c.getRed(), c.getGreen(), c.getBlue() }; };

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            std::array<int, 4> low { 255, 255, 255, 255 }, high { 0, 0, 0, 0 };

            for (int ny = std::max (0, y - 1); ny <= std::min (a.getHeight() - 1, y + 1); ++ny)
                for (int nx = std::max (0, x - 1); nx <= std::min (a.getWidth() - 1, x + 1); ++nx)
                {
                    const auto q = channels (db.getPixelColour (nx, ny));

                    for (size_t i = 0; i < 4; ++i)
                    {
                        low[i] = std::min (low[i], q[i]);
                        high[i] = std::max (high[i], q[i]);
                    }
                }

            const auto p = channels (da.getPixelColour (x, y));

            for (size_t i = 0; i < 4; ++i)
                if (p[i] < low[i] - tolerance || p[i] > high[i] + tolerance)
                {
                    ++count;
                    break;
                }
        }

    return count;
}

/** True when two images have the same size and identical pixels. */
inline bool samePixels (const juce::Image& a, const juce::Image& b)
{
    return countDifferentPixels (a, b) == 0;
}

/** Sum of the alpha values (0..1) of a region: how much ink was put down. */
inline double inkIn (const juce::Image& image, juce::Rectangle<int> region = {})
{
    if (region.isEmpty())
        region = image.getBounds();

    region = region.getIntersection (image.getBounds());
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
    double sum = 0.0;

    for (int y = region.getY(); y < region.getBottom(); ++y)
        for (int x = region.getX(); x < region.getRight(); ++x)
            sum += data.getPixelColour (x, y).getFloatAlpha();

    return sum;
}

/** Writes an image as a PNG into the test artefacts folder and returns the file. */
inline juce::File writeArtefact (const juce::Image& image, const juce::String& fileName)
{
    const juce::File folder (SKERROW_TEST_ARTEFACTS);
    folder.createDirectory();
    const auto file = folder.getChildFile (fileName);
    file.deleteFile();
    juce::FileOutputStream out (file);

    if (out.openedOk())
        juce::PNGImageFormat().writeImageToStream (image, out);

    return file;
}

} // namespace skerrow::test
