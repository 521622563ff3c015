/*
 * Checks the embedded images: each is found by its id and by its file name in its own set, decodes
 * to the listed size and is absent from the other set. One table of expected images drives both
 * parameterized suites and the test of the table order, and idOf turns its file names into ids.
 * The remaining tests cover lookups that must give nothing, the hash behind the data lookup and
 * the sharing of decoded images.
 */
#include <gtest/gtest.h>

#include "kit/KitImages.h"
#include "editor/Palette.h"

#include <cstring>

namespace
{

enum class Set { kit, product };

// One expected image. Frames are stacked downwards, so height is that of the whole strip: 64
// frames of 128 px make 8192.
struct ResourceCase
{
    Set set;
    const char* fileName;
    int width, height, frames;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ResourceCase; without it a failure would show the raw bytes of the struct.
void PrintTo (const ResourceCase& c, std::ostream* os)    { *os << c.fileName; }

// Within each set the rows must keep the order of the resource tables, because
// TablesListEveryImageInOrder compares them index by index. A new image also needs the count there
// raised.
const ResourceCase resourceCases[]
{
    { Set::kit, "morvel_badge_128.png",       128, 128,  1 },
    { Set::kit, "knob_base_128.png",          128, 8192, 64 },
    { Set::kit, "knob_skerrow-midi_128.png",  128, 128,  1 },
    { Set::kit, "knob_fizzwick_128.png",      128, 128,  1 },
    { Set::kit, "knob_brindle-box_128.png",   128, 128,  1 },
    { Set::kit, "knob_quillon_128.png",       128, 128,  1 },
    { Set::kit, "knob_marrowby_128.png",      128, 128,  1 },
    { Set::kit, "knob_tansel_128.png",        128, 128,  1 },
    { Set::kit, "knob_ombry_128.png",         128, 128,  1 },
    { Set::kit, "knob_glenvar_128.png",       128, 128,  1 },
    { Set::kit, "knob_pettle_128.png",        128, 128,  1 },
    { Set::kit, "knob_sorrin_128.png",        128, 128,  1 },
    { Set::kit, "knob_wexlo_128.png",         128, 128,  1 },
    { Set::kit, "knob_dunquay_128.png",       128, 128,  1 },
    { Set::kit, "knob_halvey_128.png",        128, 128,  1 },
    { Set::kit, "knob_corrible_256.png",      256, 256,  1 },
    { Set::product, "station_chord.png",      640, 400,  1 },
    { Set::product, "station_rec1.png",       240, 200,  1 },
    { Set::product, "station_rec2.png",       240, 200,  1 },
    { Set::product, "station_rec3.png",       240, 200,  1 },
    { Set::product, "skknob_pink_160.png",    160, 7680, 48 },
    { Set::product, "skknob_yellow_160.png",  160, 7680, 48 },
    { Set::product, "skknob_peri_160.png",    160, 7680, 48 },
    { Set::product, "skknob_mint_160.png",    160, 7680, 48 },
};

// Drops each hyphen and turns each dot into an underscore: "knob_skerrow-midi_128.png" becomes
// "knob_skerrowmidi_128_png".
std::string idOf (const char* fileName)
{
    std::string id;

    for (const char* c = fileName; *c != 0; ++c)
        if (*c != '-')
            id += (*c == '.') ? '_' : *c;

    return id;
}

const char* find (Set set, const char* id, int& size)
{
    return set == Set::kit ? morvel::KitResources::findResource (id, size)
                           : morvel::ProductResources::findResource (id, size);
}

const char* sourceOf (Set set, const char* id)
{
    return set == Set::kit ? morvel::KitResources::sourceFileNameOf (id)
                           : morvel::ProductResources::sourceFileNameOf (id);
}

// Leaves out the four station pictures, which are not square, and so keeps 20 of the 24 rows, the
// badge among them.
std::vector<ResourceCase> knobCases()
{
    std::vector<ResourceCase> knobs;

    for (const auto& c : resourceCases)
        if (! juce::String (c.fileName).startsWith ("station_"))
            knobs.push_back (c);

    return knobs;
}

class EmbeddedImage : public ::testing::TestWithParam<ResourceCase> {};
class KnobImage : public ::testing::TestWithParam<ResourceCase> {};

TEST_P (EmbeddedImage, IsFoundByIdAndFileNameAndHasItsSizeAndFrames)
{
    const auto& c = GetParam();
    const auto id = idOf (c.fileName);

    // Starts at a value no image can have, so the check below shows that the lookup wrote it.
    int size = -1;
    const auto* data = find (c.set, id.c_str(), size);
    ASSERT_NE (data, nullptr);
    ASSERT_GT (size, 0);

    const auto image = juce::ImageFileFormat::loadFrom (data, (size_t) size);
    ASSERT_TRUE (image.isValid());
    EXPECT_EQ (image.getWidth(), c.width);
    EXPECT_EQ (image.getHeight(), c.height);

    // Single pictures may have other shapes, such as 640 x 400, so only strips must divide into
    // squares.
    if (c.frames > 1)
    {
        EXPECT_EQ (image.getHeight() % image.getWidth(), 0);
        EXPECT_EQ (image.getHeight() / image.getWidth(), c.frames);
    }

    EXPECT_TRUE (image.hasAlphaChannel());

    const auto* source = sourceOf (c.set, id.c_str());
    ASSERT_NE (source, nullptr);
    EXPECT_STREQ (source, c.fileName);

    const auto looked = c.set == Set::kit ? morvel::findKitImage (c.fileName)
                                          : skerrow::ui::findProductImage (c.fileName);
    ASSERT_TRUE (looked.isValid());
    EXPECT_EQ (looked.getBounds(), image.getBounds());

    // File names, not ids, are looked up; neither set holds the other's images.
    EXPECT_FALSE (morvel::findKitImage (id).isValid());
    EXPECT_FALSE (skerrow::ui::findProductImage (id).isValid());
    const auto other = c.set == Set::kit ? Set::product : Set::kit;
    // A failed lookup also writes the size: -1 has to turn into 0.
    int otherSize = -1;
    EXPECT_EQ (find (other, id.c_str(), otherSize), nullptr);
    EXPECT_EQ (otherSize, 0);
    EXPECT_EQ (sourceOf (other, id.c_str()), nullptr);
    EXPECT_FALSE ((c.set == Set::kit ? skerrow::ui::findProductImage (c.fileName)
                                     : morvel::findKitImage (c.fileName)).isValid());
}

TEST_P (KnobImage, FramesAreRoundFacesOnTransparentCorners)
{
    const auto& c = GetParam();

    const auto image = c.set == Set::kit ? morvel::findKitImage (c.fileName)
                                         : skerrow::ui::findProductImage (c.fileName);
    const auto side = image.getWidth();

    for (int f = 0; f < c.frames; ++f)
    {
        // Frame 2 of a 160 px strip starts at row 320. Two opposite corners and the centre are
        // sampled in each frame, and the number in the message tells which frame is off.
        const auto top = f * side;
        EXPECT_EQ (image.getPixelAt (0, top).getAlpha(), 0) << "frame " << f;
        EXPECT_EQ (image.getPixelAt (side - 1, top + side - 1).getAlpha(), 0) << "frame " << f;
        EXPECT_EQ (image.getPixelAt (side / 2, top + side / 2).getAlpha(), 255) << "frame " << f;
    }

    if (c.frames > 1)
    {
        // Every step moves the indicator, and the last frame is far from the first.
        auto frame = [&] (int f) { return image.getClippedImage ({ 0, f * side, side, side }).createCopy(); };
        auto differingPixels = [side] (const juce::Image& a, const juce::Image& b)
        {
            int n = 0;

            for (int y = 0; y < side; ++y)
                for (int x = 0; x < side; ++x)
                    n += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;

            return n;
        };

        // Neighbours must differ in at least one pixel, so a frame repeated in the strip fails.
        for (int f = 1; f < c.frames; ++f)
            EXPECT_GT (differingPixels (frame (f - 1), frame (f)), 0) << "frame " << f;

        const auto differing = differingPixels (frame (0), frame (c.frames - 1));
        // More pixels than one row of the frame holds, so more than 128 for the knob base.
        EXPECT_GT (differing, side);
    }
}

INSTANTIATE_TEST_SUITE_P (AllImages, EmbeddedImage, ::testing::ValuesIn (resourceCases));
INSTANTIATE_TEST_SUITE_P (KnobsAndCaps, KnobImage, ::testing::ValuesIn (knobCases()));

TEST (EmbeddedImages, TablesListEveryImageInOrder)
{
    // Asserted first because the loop below indexes the tables without checking bounds; 16 + 8
    // matches the 24 rows above.
    ASSERT_EQ (morvel::KitResources::resourceCount, 16);
    ASSERT_EQ (morvel::ProductResources::resourceCount, 8);

    int kit = 0, product = 0;

    for (const auto& c : resourceCases)
    {
        const auto id = idOf (c.fileName);

        if (c.set == Set::kit)
        {
            EXPECT_STREQ (morvel::KitResources::resourceNames[kit], id.c_str());
            // The index moves on only in this second check, so both lines look at the same entry.
            EXPECT_STREQ (morvel::KitResources::sourceFileNames[kit++], c.fileName);
        }
        else
        {
            EXPECT_STREQ (morvel::ProductResources::resourceNames[product], id.c_str());
            EXPECT_STREQ (morvel::ProductResources::sourceFileNames[product++], c.fileName);
        }
    }

    // Spelled out, so that the hyphen rule is not tested through idOf alone.
    EXPECT_STREQ (morvel::KitResources::resourceNames[2], "knob_skerrowmidi_128_png");
}

TEST (EmbeddedImages, UnknownEmptyAndNullIdsGiveNothing)
{
    // The cast gives the list a single element type. The last entry is a file name, which must not
    // pass for an id.
    for (const auto* id : { static_cast<const char*> (nullptr), "", "nothing_png", "morvel_badge_128.png" })
    {
        int size = 99;
        EXPECT_EQ (morvel::KitResources::findResource (id, size), nullptr);
        EXPECT_EQ (size, 0);
        size = 99;
        EXPECT_EQ (morvel::ProductResources::findResource (id, size), nullptr);
        EXPECT_EQ (size, 0);
        EXPECT_EQ (morvel::KitResources::sourceFileNameOf (id), nullptr);
        EXPECT_EQ (morvel::ProductResources::sourceFileNameOf (id), nullptr);
    }

    EXPECT_FALSE (morvel::findKitImage ("").isValid());
    // File names have to match in case too.
    EXPECT_FALSE (morvel::findKitImage ("MORVEL_BADGE_128.PNG").isValid());
    EXPECT_FALSE (skerrow::ui::findProductImage ("nothing.png").isValid());
}

TEST (EmbeddedImages, DataIsFoundByTheHashOfTheId)
{
    // Raising one character by 1 and lowering the next by 31 keeps h = h * 31 + c.
    std::string twin = "morvel_badge_128_png";
    // 'm' becomes 'n' and 'o' becomes 'P'. The first change adds 31 to the hash once the next
    // character is taken in, and the second takes 31 away, so two different ids end up with the
    // same hash.
    twin[0] = (char) (twin[0] + 1);
    twin[1] = (char) (twin[1] - 31);

    int size = 0, twinSize = 0;
    const auto* data = morvel::KitResources::findResource ("morvel_badge_128_png", size);
    EXPECT_EQ (morvel::KitResources::findResource (twin.c_str(), twinSize), data);
    EXPECT_EQ (twinSize, size);

    // The file name lookup compares whole ids.
    EXPECT_EQ (morvel::KitResources::sourceFileNameOf (twin.c_str()), nullptr);
}

TEST (EmbeddedImages, EachImageIsDecodedOncePerProcess)
{
    // juce::Image compares the shared pixel data and not the colours, so equality means that both
    // calls returned the same decoded image.
    EXPECT_EQ (morvel::findKitImage ("morvel_badge_128.png"), morvel::findKitImage ("morvel_badge_128.png"));
    EXPECT_EQ (skerrow::ui::findProductImage ("station_chord.png"), skerrow::ui::findProductImage ("station_chord.png"));
}

} // namespace
