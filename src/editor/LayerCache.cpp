#include "LayerCache.h"

#include <atomic>
#include <cmath>

namespace skerrow::ui
{

namespace
{
    std::atomic<bool> cachingEnabled { true };

    // The opaque area is found in squares of this many image pixels: fine enough to
    // follow a panel's rounded corners, coarse enough to keep the list short.
    constexpr int opaqueTile = 8;
}

void LayerCache::setCachingEnabled (bool shouldCache) noexcept
{
    cachingEnabled = shouldCache;
}

bool LayerCache::isCachingEnabled() noexcept
{
    return cachingEnabled.load();
}

void LayerCache::invalidate() noexcept
{
    valid = false;
    opaque.clear();
}

void LayerCache::draw (juce::Graphics& g, juce::Rectangle<int> area, const Painter& painter)
{
    if (! isCachingEnabled())
    {
        const juce::Graphics::ScopedSaveState state (g);
        painter (g);
        return;
    }

    if (area.isEmpty())
        return;

    const float scale = g.getInternalContext().getPhysicalPixelScaleFactor();

    if (! valid || area != builtArea || scale != builtScale)
        rebuild (area, scale, painter);

    drawImageInTiles (g, image, area);
}

void drawImageInTiles (juce::Graphics& g, const juce::Image& image, juce::Rectangle<int> area)
{
    constexpr int tile = 64;

    if (image.isNull() || area.isEmpty())
        return;

    const float sx = (float) area.getWidth() / (float) image.getWidth();
    const float sy = (float) area.getHeight() / (float) image.getHeight();
    const auto clip = g.getClipBounds().getIntersection (area);

    if (clip.isEmpty())
        return;

    // Only the squares under the clip's bounds are visited.
    const int firstX = juce::jmax (0, (int) std::floor ((float) (clip.getX() - area.getX()) / sx) / tile * tile);
    const int firstY = juce::jmax (0, (int) std::floor ((float) (clip.getY() - area.getY()) / sy) / tile * tile);
    const int endX = juce::jmin (image.getWidth(), (int) std::ceil ((float) (clip.getRight() - area.getX()) / sx));
    const int endY = juce::jmin (image.getHeight(), (int) std::ceil ((float) (clip.getBottom() - area.getY()) / sy));

    const juce::Graphics::ScopedSaveState state (g);
    g.setOpacity (1.0f);

    for (int y = firstY; y < endY; y += tile)
        for (int x = firstX; x < endX; x += tile)
        {
            const auto square = juce::Rectangle<int> (x, y, tile, tile).getIntersection (image.getBounds());
            const auto onScreen = juce::Rectangle<float> ((float) area.getX() + (float) square.getX() * sx,
                                                          (float) area.getY() + (float) square.getY() * sy,
                                                          (float) square.getWidth() * sx, (float) square.getHeight() * sy);

            if (! g.clipRegionIntersects (onScreen.getSmallestIntegerContainer()))
                continue;

            g.drawImageTransformed (image.getClippedImage (square),
                                    juce::AffineTransform::scale (sx, sy).translated (onScreen.getX(), onScreen.getY()),
                                    false);
        }
}

void LayerCache::rebuild (juce::Rectangle<int> area, float scale, const Painter& painter)
{
    const int width = juce::jmax (1, juce::roundToInt ((float) area.getWidth() * scale));
    const int height = juce::jmax (1, juce::roundToInt ((float) area.getHeight() * scale));

    if (image.isNull() || image.getWidth() != width || image.getHeight() != height)
        image = juce::Image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
    else
        image.clear (image.getBounds());

    {
        juce::Graphics lg (image);
        lg.addTransform (juce::AffineTransform::translation ((float) -area.getX(), (float) -area.getY())
                             .scaled ((float) width / (float) area.getWidth(), (float) height / (float) area.getHeight()));
        painter (lg);
    }

    builtArea = area;
    builtScale = scale;
    valid = true;
    ++builds;
    findOpaqueArea();
}

void LayerCache::findOpaqueArea()
{
    opaque.clear();

    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
    const float sx = (float) image.getWidth() / (float) builtArea.getWidth();
    const float sy = (float) image.getHeight() / (float) builtArea.getHeight();

    auto tileIsOpaque = [&data] (int x0, int y0, int x1, int y1)
    {
        for (int y = y0; y < y1; ++y)
        {
            const auto* line = reinterpret_cast<const juce::PixelARGB*> (data.getLinePointer (y));

            for (int x = x0; x < x1; ++x)
                if (line[x].getAlpha() != 255)
                    return false;
        }

        return true;
    };

    // Image pixels back to the layer's coordinates, rounding inwards so that a partly
    // covered pixel never counts as covered.
    auto addRun = [&] (int x0, int x1, int y0, int y1)
    {
        const int left = (int) std::ceil ((float) x0 / sx), right = (int) std::floor ((float) x1 / sx);
        const int top = (int) std::ceil ((float) y0 / sy), bottom = (int) std::floor ((float) y1 / sy);

        if (right > left && bottom > top)
            opaque.addWithoutMerging ({ builtArea.getX() + left, builtArea.getY() + top, right - left, bottom - top });
    };

    for (int y0 = 0; y0 < data.height; y0 += opaqueTile)
    {
        const int y1 = juce::jmin (data.height, y0 + opaqueTile);
        int runStart = -1;

        for (int x0 = 0; x0 < data.width; x0 += opaqueTile)
        {
            const int x1 = juce::jmin (data.width, x0 + opaqueTile);

            if (tileIsOpaque (x0, y0, x1, y1))
            {
                if (runStart < 0)
                    runStart = x0;
            }
            else if (runStart >= 0)
            {
                addRun (runStart, x0, y0, y1);
                runStart = -1;
            }
        }

        if (runStart >= 0)
            addRun (runStart, data.width, y0, y1);
    }

    opaque.consolidate();
}

} // namespace skerrow::ui
