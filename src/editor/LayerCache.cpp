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

namespace
{
    constexpr int blitTile = 64;

    /** Draws image pixel p at user position origin + p / scale, in squares of the image,
        skipping those outside the clip.
    */
    void drawTiles (juce::Graphics& g, const juce::Image& image, juce::Point<float> origin, float sx, float sy,
                    const std::vector<bool>* clearTiles = nullptr)
    {
        const auto drawn = juce::Rectangle<float> (origin.x, origin.y, (float) image.getWidth() / sx,
                                                   (float) image.getHeight() / sy);
        const auto clip = g.getClipBounds().toFloat().getIntersection (drawn);

        if (clip.isEmpty())
            return;

        // Only the squares under the clip's bounds are visited.
        const int firstX = juce::jmax (0, (int) std::floor ((clip.getX() - origin.x) * sx) / blitTile * blitTile);
        const int firstY = juce::jmax (0, (int) std::floor ((clip.getY() - origin.y) * sy) / blitTile * blitTile);
        const int endX = juce::jmin (image.getWidth(), (int) std::ceil ((clip.getRight() - origin.x) * sx));
        const int endY = juce::jmin (image.getHeight(), (int) std::ceil ((clip.getBottom() - origin.y) * sy));

        const juce::Graphics::ScopedSaveState state (g);
        g.setOpacity (1.0f);

        // An image that is resampled on its way to the screen goes in one piece: cut into
        // squares, each square's edges would be filtered on their own.
        const float devicePerPixel = g.getInternalContext().getPhysicalPixelScaleFactor();

        if (std::abs (devicePerPixel / sx - 1.0f) > 0.002f || std::abs (devicePerPixel / sy - 1.0f) > 0.002f)
        {
            g.drawImageTransformed (image, juce::AffineTransform::scale (1.0f / sx, 1.0f / sy).translated (origin), false);
            return;
        }

        const int tilesAcross = (image.getWidth() + blitTile - 1) / blitTile;

        for (int y = firstY; y < endY; y += blitTile)
            for (int x = firstX; x < endX; x += blitTile)
            {
                // A square with no visible pixel would blend to the very pixels beneath it.
                if (clearTiles != nullptr && (*clearTiles)[(size_t) (y / blitTile * tilesAcross + x / blitTile)])
                    continue;

                const auto square = juce::Rectangle<int> (x, y, blitTile, blitTile).getIntersection (image.getBounds());
                const auto onScreen = juce::Rectangle<float> (origin.x + (float) square.getX() / sx,
                                                              origin.y + (float) square.getY() / sy,
                                                              (float) square.getWidth() / sx, (float) square.getHeight() / sy);

                if (! g.clipRegionIntersects (onScreen.getSmallestIntegerContainer()))
                    continue;

                g.drawImageTransformed (image.getClippedImage (square),
                                        juce::AffineTransform::scale (1.0f / sx, 1.0f / sy)
                                            .translated (onScreen.getX(), onScreen.getY()),
                                        false);
            }
    }

    /** Where a point of the owner falls inside its device pixel, the top-level
        component's corner lying on a pixel corner.
    */
    juce::Point<float> pixelOffset (const juce::Component* owner, juce::Point<int> corner, float scale)
    {
        if (owner == nullptr)
            return {};

        const auto p = owner->getTopLevelComponent()->getLocalPoint (owner, corner).toFloat() * scale;
        return { p.x - std::floor (p.x), p.y - std::floor (p.y) };
    }
}

void LayerCache::draw (juce::Graphics& g, juce::Rectangle<int> area, const Painter& painter,
                       const juce::Component* owner)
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
    const auto offset = pixelOffset (owner, area.getPosition(), scale);

    if (! valid || area != builtArea || scale != builtScale || offset != builtOffset)
        rebuild (area, scale, offset, painter);

    drawTiles (g, image, area.getPosition().toFloat() - offset / scale, scale, scale, &clearTiles);
}

void drawImageInTiles (juce::Graphics& g, const juce::Image& image, juce::Rectangle<int> area)
{
    if (image.isNull() || area.isEmpty())
        return;

    drawTiles (g, image, area.getPosition().toFloat(),
               (float) image.getWidth() / (float) area.getWidth(), (float) image.getHeight() / (float) area.getHeight());
}

void LayerCache::rebuild (juce::Rectangle<int> area, float scale, juce::Point<float> offset, const Painter& painter)
{
    // The image starts at the device pixel holding area's corner and covers the area.
    const int width = juce::jmax (1, (int) std::ceil (offset.x + (float) area.getWidth() * scale));
    const int height = juce::jmax (1, (int) std::ceil (offset.y + (float) area.getHeight() * scale));

    if (image.isNull() || image.getWidth() != width || image.getHeight() != height)
        image = juce::Image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
    else
        image.clear (image.getBounds());

    {
        juce::Graphics lg (image);
        lg.addTransform (juce::AffineTransform::translation ((float) -area.getX(), (float) -area.getY())
                             .scaled (scale)
                             .translated (offset.x, offset.y));
        painter (lg);
    }

    builtArea = area;
    builtScale = scale;
    builtOffset = offset;
    valid = true;
    ++builds;
    findOpaqueArea();
    findClearTiles();
}

void LayerCache::findClearTiles()
{
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
    const int across = (data.width + blitTile - 1) / blitTile;
    const int down = (data.height + blitTile - 1) / blitTile;
    clearTiles.assign ((size_t) (across * down), true);

    for (int y = 0; y < data.height; ++y)
    {
        const auto* line = reinterpret_cast<const juce::PixelARGB*> (data.getLinePointer (y));

        for (int x = 0; x < data.width; ++x)
            if (line[x].getAlpha() != 0)
                clearTiles[(size_t) (y / blitTile * across + x / blitTile)] = false;
    }
}

void LayerCache::findOpaqueArea()
{
    opaque.clear();

    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
    const float scale = builtScale;
    const auto offset = builtOffset;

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
        const int left = (int) std::ceil (((float) x0 - offset.x) / scale);
        const int right = (int) std::floor (((float) x1 - offset.x) / scale);
        const int top = (int) std::ceil (((float) y0 - offset.y) / scale);
        const int bottom = (int) std::floor (((float) y1 - offset.y) / scale);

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

    // One pixel in from every edge: a pixel just inside a curved edge that rounds to
    // opaque here may be partly clear when the layer is drawn at a finer scale.
    juce::RectangleList<int> inner;

    for (const auto& r : opaque)
        if (r.getWidth() > 2 && r.getHeight() > 2)
            inner.addWithoutMerging (r.reduced (1));

    opaque.swapWith (inner);
}

juce::RectangleList<int> findOpaqueCover (const juce::Component& c)
{
    juce::RectangleList<int> cover;

    if (! c.isVisible())
        return cover;

    if (c.isOpaque())
    {
        cover.add (c.getBounds());
        return cover;
    }

    if (auto* covered = dynamic_cast<const OpaqueCover*> (&c))
        cover = covered->getOpaqueCover();

    for (auto* child : c.getChildren())
        cover.add (findOpaqueCover (*child));

    cover.clipTo (c.getLocalBounds());
    cover.offsetAll (c.getPosition());
    return cover;
}

} // namespace skerrow::ui
