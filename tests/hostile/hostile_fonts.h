// Hostile fonts: font files as hard on the add-in as a font can be within what the font library
// reads (65,535 points and 4,096 components to one outline), each with one glyph mapped to 'A':
//
//   collinear.ttf   one contour of 65,535 on-curve points on one line: 65,535 lines that the
//                   simplification merges into two
//   zigzag.ttf      one contour of 65,535 on-curve points in a zigzag: 65,535 lines, none merged
//   composite.ttf   a composite of 4,096 components, each a closed zigzag of 15 points
//   repeated.ttf    a triangle whose corners are each repeated 21,845 times: the clean-up
//                   removes 65,532 points
//   contours.ttf    32,766 contours of two points (each removed by the clean-up) and a triangle
//   zigzag.nlf      the zigzag as a line font: one open stroke of 65,535 points
//
// Header only: the unit tests of the text data and the hostile-font benchmark build them in
// memory or write them into a fonts directory; `hostile_fonts DIR` writes them all.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sfnt_builder.h"

namespace hostile {

struct Font {
    std::string file;   // the file name: a line font unless it ends in .ttf
    std::string what;   // one line on what it holds
    std::vector<uint8_t> bytes;
};

// The most points of one outline, and of its components.
const int kMaxPoints = 65535;
const int kMaxComponents = 4096;

// A font of one glyph mapped to 'A' (long loca offsets: the glyph is larger than short ones
// reach).
inline std::vector<uint8_t> OneGlyphFont(const sfnt::Bytes &glyph, const std::vector<sfnt::Bytes> &parts = {})
{
    sfnt::FontBuilder font;
    font.indexToLocFormat = 1;
    for (const auto &part : parts)
        font.addGlyph(part, 500, 0);
    uint16_t a = font.addGlyph(glyph, 1000, 0);
    font.map(u'A', a);
    return font.build();
}

// n on-curve points from x0 on, one unit apart, y alternating between 0 and height (0 for a
// straight line).
inline sfnt::Contour Zigzag(int n, int x0, int height)
{
    sfnt::Contour c;
    for (int i = 0; i < n; i++)
        c.push_back({x0 + i, (i % 2 == 1) ? height : 0, true});
    return c;
}

// A font for the bound on what one text may hold (limit entities): 'A' a zigzag of 65,535
// points (65,535 lines, none merged), 'B' and 'C' zigzags of the points that bring "AAAB" to the
// limit and "AAAC" one past it.
inline sfnt::FontBuilder LimitFont(int limit)
{
    const int rest = limit - 3 * kMaxPoints;
    sfnt::FontBuilder f;
    f.indexToLocFormat = 1;
    uint16_t a = f.addGlyph(sfnt::simpleGlyph({Zigzag(kMaxPoints, -(kMaxPoints / 2), 100)}), 1000, 0);
    uint16_t b = f.addGlyph(sfnt::simpleGlyph({Zigzag(rest, 0, 100)}), 1000, 0);
    uint16_t c = f.addGlyph(sfnt::simpleGlyph({Zigzag(rest + 1, 0, 100)}), 1000, 0);
    f.map(u'A', a);
    f.map(u'B', b);
    f.map(u'C', c);
    f.kerning = {{a, b, -10}};   // a font with a kerning table, as real ones have
    return f;
}

inline std::vector<Font> Fonts()
{
    std::vector<Font> fonts;
    // x from -32767 to 32767: every point a whole coordinate of its own.
    const int x0 = -(kMaxPoints / 2);
    fonts.push_back({"collinear.ttf", "one contour of 65,535 collinear points",
                     OneGlyphFont(sfnt::simpleGlyph({Zigzag(kMaxPoints, x0, 0)}))});
    fonts.push_back({"zigzag.ttf", "one zigzag contour of 65,535 points",
                     OneGlyphFont(sfnt::simpleGlyph({Zigzag(kMaxPoints, x0, 100)}))});

    const int part_points = 15;   // 4,096 components of 15 points: 61,440 points
    std::vector<sfnt::Component> components;
    for (int k = 0; k < kMaxComponents; k++)
        components.push_back(sfnt::Component(1, (k % 64) * 20 - 640, (k / 64) * 20 - 640, true));
    fonts.push_back({"composite.ttf", "a composite of 4,096 components of 15 points",
                     OneGlyphFont(sfnt::compositeGlyph(components, {-640, -640, 654, 650}),
                                  {sfnt::simpleGlyph({Zigzag(part_points, 0, 10)})})});

    sfnt::Contour repeated;
    const sfnt::Point corners[3] = {{0, 0}, {500, 0}, {250, 400}};
    for (const auto &corner : corners)
        for (int i = 0; i < kMaxPoints / 3; i++)
            repeated.push_back(corner);
    fonts.push_back({"repeated.ttf", "a triangle of corners repeated 21,845 times",
                     OneGlyphFont(sfnt::simpleGlyph({repeated}))});

    std::vector<sfnt::Contour> contours;
    for (int k = 0; k < (kMaxPoints - 3) / 2; k++)
        contours.push_back({{x0 + 2 * k, 0}, {x0 + 2 * k + 1, 10}});
    contours.push_back({{0, 0}, {500, 0}, {250, 400}});
    fonts.push_back({"contours.ttf", "32,766 contours of two points and a triangle",
                     OneGlyphFont(sfnt::simpleGlyph(contours))});

    fonts.push_back({"zigzag.nlf", "a line font: one zigzag stroke of 65,535 points",
                     OneGlyphFont(sfnt::simpleGlyph({Zigzag(kMaxPoints, x0, 100)}))});
    return fonts;
}

}  // namespace hostile
