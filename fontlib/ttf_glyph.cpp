// Glyph outlines from "loca" and "glyf": simple glyphs from their packed flags and coordinate
// deltas, composite glyphs assembled from their components.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "fontlib/ttf.h"
#include "fontlib/ttf_internal.h"

using namespace ttf_internal;

namespace {

// Returns 0, the failure value of the functions here, so a refusal can be reported and returned in
// one statement. The error call gets the address of the by-value parameter, which is gone once
// this returns.
int badGlyph(uint32_t glyphIndex) {
    TTF_error(TTF_ERR_BAD_GLYPH, &glyphIndex);
    return 0;
}

// The innermost glyph on the chain, used to name the culprit in errors. Without a load, or with an
// empty chain, errors name glyph 0.
uint32_t currentGlyph(const TTF_GlyphLoad* load) {
    return load && load->depth > 0 ? load->chain[load->depth - 1] : 0;
}

// The outline of glyph g inside one request: refuses an index the font does not have, data
// outside "glyf", a glyph that contains itself and nesting deeper than the limit; only then are
// the glyph's bytes read.
int loadGlyph(const TTF_Font* font, uint32_t g, TTF_GlyphData* glyph, TTF_GlyphLoad* load) {
    TTF_HorMetric metric;
    uint32_t start, end;
    // A font without glyph data refuses every index here, even one whose glyph would be empty. The
    // metric is fetched before the offsets are compared because an empty glyph still needs its
    // bearings.
    if (!font->glyfLength || !TTF_getGlyphMetric(font, g, &metric) || !TTF_getGlyphOffsets(font, g, &start, &end))
        return badGlyph(g);
    // Equal offsets mean a glyph without an outline, such as a space. That is a success, and it
    // returns before the range, cycle and depth checks because no bytes are read and nothing is
    // nested.
    if (start == end) {
        TTF_emptyGlyph(&metric, glyph);
        return 1;
    }
    if (end < start || end > font->glyfLength) return badGlyph(g);
    // The chain holds only the glyphs still being assembled, from the requested one down to the
    // parent. A composite may therefore use the same component twice side by side, while a glyph
    // that reappears below itself is refused.
    for (int32_t i = 0; i < load->depth; ++i)
        if (load->chain[i] == g) return badGlyph(g);  // contains itself
    // This must precede the push onto the chain below: it keeps the index written there at
    // TTF_MAX_COMPONENT_DEPTH or less. The requested glyph takes entry 0, which leaves that many
    // levels for components.
    if (load->depth >= TTF_MAX_COMPONENT_DEPTH + 1) return badGlyph(g);
    Span data;
    if (!glyphBytes(font, start, end, &data)) return 0;
    // A composite glyph loads its components through the same glyph window, which may then be
    // read again elsewhere: it works on its own copy of its bytes (a few records, usually).
    uint8_t local[256];
    uint8_t* copy = nullptr;
    // Only a negative contour count marks a composite. A simple glyph loads nothing else and can
    // be decoded straight from the window, and bytes held by the caller do not move. Data under 2
    // bytes has no count to look at and is refused later by the header check.
    if (font->fileKind != TTF_FILE_CALLER && data.length >= 2 && bes16(data.data) < 0) {
        copy = data.length <= sizeof local ? local : static_cast<uint8_t*>(std::malloc(data.length));
        if (!copy) {
            TTF_error(TTF_ERR_NO_MEMORY, nullptr);
            return 0;
        }
        std::memcpy(copy, data.data, data.length);
        data.data = copy;
    }
    // The glyph is on the chain only while its own data is decoded. The pop below runs after
    // success and failure alike, so the next sibling component sees the same chain as this one
    // did.
    load->chain[load->depth++] = static_cast<uint16_t>(g);
    const int result = TTF_getGlyphData(font, data.data, data.length, &metric, glyph, load);
    --load->depth;
    // Three cases meet here: null when no copy was made, which free accepts, the stack buffer,
    // which must not be freed, and a heap block for more than 256 bytes.
    if (copy != local) std::free(copy);
    return result;
}

}  // namespace

// ---------------------------------------------------------------------------------------------

int TTF_getGlyphOutline(const TTF_Font* font, uint16_t code, TTF_GlyphData* glyph) {
    return TTF_getGlyphByIndex(font, TTF_charToGlyph(font, code), glyph);
}

// Starts a new request with an empty chain and a full component budget. The outline is built in a
// local and handed over only on success, so a failure leaves the caller's glyph untouched. The
// caller then owns the two arrays and releases them with TTF_freeGlyphData.
int TTF_getGlyphByIndex(const TTF_Font* font, uint16_t glyphIndex, TTF_GlyphData* glyph) {
    TTF_GlyphLoad load;
    std::memset(&load, 0, sizeof load);
    // One budget for the whole request: nested composites draw on the same count instead of each
    // getting their own.
    load.componentsLeft = TTF_MAX_COMPONENTS;
    TTF_GlyphData outline;
    std::memset(&outline, 0, sizeof outline);
    if (!loadGlyph(font, glyphIndex, &outline, &load)) return 0;
    *glyph = outline;
    return 1;
}

// Releases only the two arrays, not the structure itself. The pointers are reset, so a second call
// does nothing.
void TTF_freeGlyphData(TTF_GlyphData* glyph) {
    if (glyph->endPts) std::free(glyph->endPts);
    if (glyph->points) std::free(glyph->points);
    glyph->endPts = nullptr;
    glyph->points = nullptr;
}

int TTF_getGlyphData(const TTF_Font* font, const uint8_t* data, uint32_t length,
                     const TTF_HorMetric* metric, TTF_GlyphData* glyph, TTF_GlyphLoad* load) {
    if (length < 10) return badGlyph(currentGlyph(load));  // not even a header
    // A count of zero goes to the simple branch, which turns it into an outline without contours.
    // A negative one goes to the composite branch, which can come back to this function for each
    // component.
    if (Cursor(Span{data, length}).s16() >= 0) return TTF_getSimpleGlyph(data, length, metric, glyph, currentGlyph(load));
    return TTF_getCompositeGlyph(font, data, length, metric, glyph, load);
}

// With a box of zero width the right bearing is what the advance leaves after the left one: an
// advance of 500 and an lsb of 20 give 480. The null arrays make the result valid for
// TTF_freeGlyphData.
void TTF_emptyGlyph(const TTF_HorMetric* metric, TTF_GlyphData* glyph) {
    glyph->xMin = glyph->yMin = glyph->xMax = glyph->yMax = 0;
    glyph->lsb = metric->lsb;
    glyph->rsb = static_cast<int32_t>(metric->advanceWidth) - metric->lsb;
    glyph->numEndPts = 0;
    glyph->endPts = nullptr;
    glyph->points = nullptr;
}

// Overwrites both pointers, so the glyph must not own arrays yet. A count of 0 still asks for one
// element, since malloc(0) may return null and would look like a lack of memory. If only one
// allocation succeeds, it is released before the failure is returned.
int TTF_allocGlyphData(TTF_GlyphData* glyph, int32_t contours, int32_t points) {
    // Not cleared: the simple and the composite glyph builders write every element.
    glyph->endPts = static_cast<int32_t*>(std::malloc(sizeof(int32_t) * static_cast<size_t>(contours > 0 ? contours : 1)));
    glyph->points = static_cast<TTF_POINT*>(std::malloc(sizeof(TTF_POINT) * static_cast<size_t>(points > 0 ? points : 1)));
    if (!glyph->endPts || !glyph->points) {
        TTF_freeGlyphData(glyph);
        TTF_error(TTF_ERR_NO_MEMORY, nullptr);
        return 0;
    }
    return 1;
}

// ---------------------------------------------------------------------------------------------
// Simple glyphs

namespace {

// The largest point count, at one byte a point, whose flags are kept on the stack. A glyph with
// exactly 512 points still uses the stack.
constexpr uint32_t kStackFlags = 512;

// The packed flags into parse->flags (numPoints bytes); the x coordinates begin after them.
int unpackFlags(TTF_SimpleGlyphParse* parse) {
    // The cursor covers everything from the first packed flag to the end of the glyph, as the
    // packed length is known only once all points have their flags.
    Cursor c(Span{parse->packedFlags, static_cast<uint32_t>(parse->end - parse->packedFlags)});
    uint8_t* const flags = parse->flags;
    const uint32_t count = parse->numPoints;
    uint32_t i = 0;
    while (i < count) {
        const uint8_t flag = c.u8();
        if (flag & GLYPH_REPEAT) {
            uint32_t repeat = c.u8();
            // Since i is below count, the subtraction cannot wrap. With 10 points, i at 7 and a
            // repeat of 5, the repeat becomes 2, the fill writes flags 7 to 9 and i ends at 10.
            if (repeat > count - i - 1) repeat = count - i - 1;  // repeats beyond the last point are dropped
            // One more than the repeat count, because the flag also stands for its own point. The
            // stored copies keep the repeat bit, which the coordinate passes do not look at.
            std::memset(flags + i, flag, repeat + 1);
            i += repeat + 1;
        } else {
            flags[i++] = flag;
        }
        if (!c.ok()) return badGlyph(parse->glyphIndex);
    }
    // The cursor started at packedFlags, so its offset is the packed size of the flags, which
    // differs from the point count wherever flags were repeated.
    parse->xCoords = parse->packedFlags + c.offset();
    return 1;
}

}  // namespace

// The steps depend on each other: the parse finds the point count and the packed flags, unpacking
// them finds the x coordinates, and the build needs all of these. A failed parse can return at
// once because it has allocated nothing.
int TTF_getSimpleGlyph(const uint8_t* data, uint32_t length, const TTF_HorMetric* metric,
                       TTF_GlyphData* glyph, uint32_t glyphIndex) {
    TTF_SimpleGlyphParse parse;
    if (!TTF_simpleGlyphParse(&parse, data, length, metric, glyphIndex)) return 0;
    int result = 1;
    if (parse.numberOfContours == 0) {
        // No end point to count points from: an outline without contours, whatever follows.
        glyph->xMin = parse.xMin;
        glyph->yMin = parse.yMin;
        glyph->xMax = parse.xMax;
        glyph->yMax = parse.yMax;
        glyph->lsb = metric->lsb;
        // The right bearing is what remains of the advance after the left bearing and the box
        // width: an advance of 600, lsb 50, xMin 50 and xMax 450 give 600 - (50 + 450 - 50) = 150.
        glyph->rsb = static_cast<int32_t>(metric->advanceWidth) - (glyph->lsb + glyph->xMax - glyph->xMin);
        glyph->numEndPts = 0;
        glyph->endPts = nullptr;
        glyph->points = nullptr;
    } else if (parse.numPoints <= kStackFlags) {
        // The flags of a glyph of usual size live on the stack, those of a larger one on the heap.
        uint8_t flags[kStackFlags];
        parse.flags = flags;
        result = unpackFlags(&parse) && TTF_buildSimpleGlyph(&parse, glyph);
        // The stack buffer has to be detached before TTF_simpleGlyphParseFree, which passes any
        // pointer left here to free.
        parse.flags = nullptr;
    } else {
        result = TTF_decodeFlags(&parse) && TTF_buildSimpleGlyph(&parse, glyph);
    }
    TTF_simpleGlyphParseFree(&parse);
    return result;
}

// Validates everything in front of the packed flags. The parse keeps the data and metric pointers
// without copying what they point to, so both must outlive it. With zero contours it succeeds
// early, leaving numPoints at 0 and packedFlags null.
int TTF_simpleGlyphParse(TTF_SimpleGlyphParse* parse, const uint8_t* data, uint32_t length,
                         const TTF_HorMetric* metric, uint32_t glyphIndex) {
    std::memset(parse, 0, sizeof *parse);
    parse->data = data;
    parse->end = data + length;
    parse->metric = metric;
    parse->glyphIndex = glyphIndex;
    const Span glyph{data, length};
    if (length < 10) return badGlyph(glyphIndex);
    Cursor c(glyph);
    parse->numberOfContours = c.s16();
    parse->xMin = c.s16();
    parse->yMin = c.s16();
    parse->xMax = c.s16();
    parse->yMax = c.s16();
    if (parse->numberOfContours < 0) return badGlyph(glyphIndex);
    if (parse->numberOfContours == 0) return 1;
    const uint32_t contours = static_cast<uint32_t>(parse->numberOfContours);
    // The end points and instructionLength.
    if (!glyph.has(10, 2ull * contours + 2)) return badGlyph(glyphIndex);
    // Starting at -1 lets the first contour end at point 0, a contour of a single point.
    int32_t previous = -1;
    for (uint32_t k = 0; k < contours; ++k) {
        const int32_t endPoint = c.u16();
        if (endPoint <= previous) return badGlyph(glyphIndex);  // end points must increase
        previous = endPoint;
    }
    // An end point of 65535 would mean 65536 points, which wraps to 0 in the 16-bit count. The
    // largest one accepted is 65534.
    if (previous >= 0xFFFF) return badGlyph(glyphIndex);  // the point count must fit 16 bits
    parse->numPoints = static_cast<uint16_t>(previous + 1);
    const uint32_t instructionLength = c.u16();
    // The instructions are skipped, not run. The check comes before the pointer is formed because
    // unpackFlags turns the distance to the end into an unsigned length, and a pointer beyond the
    // end would make that huge.
    if (!glyph.has(c.offset(), instructionLength)) return badGlyph(glyphIndex);
    parse->packedFlags = data + c.offset() + instructionLength;
    return 1;
}

// The heap counterpart of the stack buffer in TTF_getSimpleGlyph. When unpacking fails the buffer
// stays in the parse, so TTF_simpleGlyphParseFree is needed after a failure too.
int TTF_decodeFlags(TTF_SimpleGlyphParse* parse) {
    parse->flags = static_cast<uint8_t*>(std::calloc(parse->numPoints ? parse->numPoints : 1, 1));
    if (!parse->flags) {
        TTF_error(TTF_ERR_NO_MEMORY, nullptr);
        return 0;
    }
    return unpackFlags(parse);
}

// Needs flags and xCoords already set by the unpacking. The work is done on a local glyph, so a
// failure frees its arrays and leaves the output as it was.
int TTF_buildSimpleGlyph(TTF_SimpleGlyphParse* parse, TTF_GlyphData* glyph) {
    TTF_GlyphData built;
    std::memset(&built, 0, sizeof built);
    if (!TTF_allocGlyphData(&built, parse->numberOfContours, parse->numPoints)) return 0;
    built.xMin = parse->xMin;
    built.yMin = parse->yMin;
    built.xMax = parse->xMax;
    built.yMax = parse->yMax;
    built.lsb = parse->metric->lsb;
    built.rsb = static_cast<int32_t>(parse->metric->advanceWidth) - (built.lsb + built.xMax - built.xMin);
    built.numEndPts = parse->numberOfContours;
    if (!TTF_readEndPoints(parse, &built) || !TTF_decodeCoordinates(parse, &built)) {
        TTF_freeGlyphData(&built);
        return 0;
    }
    *glyph = built;
    return 1;
}

int TTF_readEndPoints(const TTF_SimpleGlyphParse* parse, TTF_GlyphData* glyph) {
    // Read again: they must still be the ones the point count came from, or the outline would
    // name points it has not got.
    Cursor c(Span{parse->data, static_cast<uint32_t>(parse->end - parse->data)}, 10);
    int32_t previous = -1;
    for (int32_t k = 0; k < parse->numberOfContours; ++k) {
        const int32_t endPoint = c.u16();
        if (endPoint <= previous) return badGlyph(parse->glyphIndex);
        glyph->endPts[k] = previous = endPoint;
    }
    // Other functions here take the number of points to be the last end point plus one, for
    // example 8 for end points 3 and 7. It must therefore equal the count the points array was
    // allocated for.
    if (!c.ok() || previous + 1 != parse->numPoints) return badGlyph(parse->glyphIndex);
    return 1;
}

namespace {

// One pass over the points: the x coordinates (GLYPH_X_SHORT, GLYPH_X_SAME_OR_POSITIVE) or
// the y coordinates (GLYPH_Y_SHORT, GLYPH_Y_SAME_OR_POSITIVE). At most 65535 points of at most
// 32767 each: the sums stay inside 32 bits. False when the coordinates run past the glyph's
// data.
template <uint8_t kShortBit, uint8_t kSameBit, int32_t TTF_POINT::*kAxis>
bool decodeAxis(const TTF_SimpleGlyphParse* parse, const uint8_t*& at, TTF_POINT* points) {
    const uint8_t* const flags = parse->flags;
    const uint32_t count = parse->numPoints;
    Cursor c(Span{at, static_cast<uint32_t>(parse->end - at)});
    int32_t value = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t f = flags[i];
        // With the short bit, one byte follows and the same bit gives its sign, set for plus.
        // Without it, the same bit means no bytes and an unchanged value, and neither bit means a
        // signed 16-bit delta. From 100, a short 30 without the same bit gives 70, and a flag with
        // only the same bit keeps 70.
        if (f & kShortBit) {
            const int32_t d = c.u8();
            value += (f & kSameBit) ? d : -d;
        } else if (!(f & kSameBit)) {
            value += c.s16();
        }
        points[i].*kAxis = value;
    }
    // One check after the loop is enough: the loop is bounded by the point count, not by the data,
    // and the caller discards the points when this is false.
    if (!c.ok()) return false;
    // Moves the caller's position past this axis, so that the next pass starts where this one
    // stopped.
    at += c.offset();
    return true;
}

}  // namespace

int TTF_decodeCoordinates(const TTF_SimpleGlyphParse* parse, TTF_GlyphData* glyph) {
    for (uint32_t i = 0; i < parse->numPoints; ++i) glyph->points[i].onCurve = parse->flags[i] & GLYPH_ON_CURVE;
    const uint8_t* p = parse->xCoords;
    // The order is fixed: the y coordinates follow the x coordinates, and where they begin is
    // known only after the x pass has advanced p.
    if (!decodeAxis<GLYPH_X_SHORT, GLYPH_X_SAME_OR_POSITIVE, &TTF_POINT::x>(parse, p, glyph->points) ||
        !decodeAxis<GLYPH_Y_SHORT, GLYPH_Y_SAME_OR_POSITIVE, &TTF_POINT::y>(parse, p, glyph->points))
        return badGlyph(parse->glyphIndex);
    return 1;
}

// Releases only the flags, since the glyph data and the metric are borrowed.
void TTF_simpleGlyphParseFree(TTF_SimpleGlyphParse* parse) {
    if (parse->flags) std::free(parse->flags);
    parse->flags = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Composite glyphs

int TTF_getCompositeGlyph(const TTF_Font* font, const uint8_t* data, uint32_t length,
                          const TTF_HorMetric* metric, TTF_GlyphData* glyph, TTF_GlyphLoad* load) {
    DynArray components;
    int status = ArrayInit(&components, sizeof(TTF_Component), 10, 10);
    if (status != DYNARRAY_OK) {
        ArrayStatusPrint(status);
        return 0;
    }
    // All records are parsed before any component is loaded, so a malformed record refuses the
    // glyph before work is spent on its components.
    int result = TTF_parseComponents(data, length, &components, load);
    if (result) {
        TTF_CompositeArrays collection;
        result = TTF_compositeArraysInit(&collection);
        if (result) {
            result = TTF_addComponents(font, &components, &collection, load) &&
                     TTF_compositeGlyphBuild(data, metric, &collection, glyph);
            // Reached whether adding or building failed or succeeded, because the finished glyph
            // has its own copies. A failed init is not followed by this call, as it has already
            // cleaned up after itself.
            TTF_compositeArraysFree(&collection);
        }
    }
    ArrayFree(&components);
    return result;
}

int TTF_parseComponents(const uint8_t* data, uint32_t length, DynArray* components, TTF_GlyphLoad* load) {
    const uint32_t glyphIndex = currentGlyph(load);
    Cursor c(Span{data, length}, 10);
    uint16_t flags;
    do {
        if (load) {
            // Depth alone would not bound the work, since components can multiply at each level:
            // two per glyph over five levels already make 2 + 4 + 8 + 16 + 32 = 62 records.
            // Without a load only the data ends the loop, each record taking at least 6 bytes.
            if (load->componentsLeft <= 0) return badGlyph(glyphIndex);
            --load->componentsLeft;
        }
        TTF_Component component;
        std::memset(&component, 0, sizeof component);
        // With the cleared s01 and s10 this is the identity, which stays in force when no scale
        // flag is set.
        component.s00 = component.s11 = 1.0f;
        component.flags = flags = c.u16();
        component.glyphIndex = c.u16();
        if (flags & COMPONENT_ARGS_ARE_WORDS) {
            component.arg1 = c.s16();
            component.arg2 = c.s16();
        } else {
            component.arg1 = c.s8();
            component.arg2 = c.s8();
        }
        // The scale forms are tried in this order and only the first one flagged is read, which
        // also decides where the next record begins: 2, 4 or 8 bytes further on.
        if (flags & COMPONENT_SCALE) {
            component.s00 = component.s11 = TTF_F2Dot14ToFloat(c.u16());
        } else if (flags & COMPONENT_XY_SCALE) {
            component.s00 = TTF_F2Dot14ToFloat(c.u16());
            component.s11 = TTF_F2Dot14ToFloat(c.u16());
        } else if (flags & COMPONENT_TWO_BY_TWO) {
            component.s00 = TTF_F2Dot14ToFloat(c.u16());
            component.s01 = TTF_F2Dot14ToFloat(c.u16());
            component.s10 = TTF_F2Dot14ToFloat(c.u16());
            component.s11 = TTF_F2Dot14ToFloat(c.u16());
        }
        if (!c.ok()) return badGlyph(glyphIndex);  // the record runs past the glyph's data
        const int status = ArrayAdd(components, &component);
        if (status != DYNARRAY_OK) {
            ArrayStatusPrint(status);
            return 0;
        }
    } while (flags & COMPONENT_MORE);
    // Each successful parse writes its records to standard output, and nested composites do the
    // same when their turn comes.
    const auto* list = static_cast<const TTF_Component*>(ArrayData(components));
    for (int32_t i = 0; i < ArrayCount(components); ++i) TTF_printComponent(&list[i]);
    return 1;
}

// Succeeds with both arrays or fails with neither: when the second cannot be set up, the first is
// released here, and the caller must not free the collection.
int TTF_compositeArraysInit(TTF_CompositeArrays* collection) {
    std::memset(collection, 0, sizeof *collection);
    int status = ArrayInit(&collection->endPts, sizeof(int32_t), 10, 10);
    if (status != DYNARRAY_OK) {
        ArrayStatusPrint(status);
        return 0;
    }
    status = ArrayInit(&collection->points, sizeof(TTF_POINT), 30, 20);
    if (status != DYNARRAY_OK) {
        ArrayStatusPrint(status);
        ArrayFree(&collection->endPts);
        return 0;
    }
    return 1;
}

void TTF_compositeArraysFree(TTF_CompositeArrays* collection) {
    ArrayFree(&collection->endPts);
    ArrayFree(&collection->points);
}

int TTF_addComponents(const TTF_Font* font, DynArray* components, TTF_CompositeArrays* collection,
                      TTF_GlyphLoad* load) {
    TTF_GlyphLoad standalone;
    // A caller without a load gets a fresh budget and an empty chain. Refusals that name the
    // composite then report glyph 0.
    if (!load) {
        std::memset(&standalone, 0, sizeof standalone);
        standalone.componentsLeft = TTF_MAX_COMPONENTS;
        load = &standalone;
    }
    const uint32_t composite = currentGlyph(load);
    for (int32_t i = 0; i < ArrayCount(components); ++i) {
        void* pointer = nullptr;
        const int status = ArrayGetPtr(components, &pointer, i);
        if (status != DYNARRAY_OK) {
            ArrayStatusPrint(status);
            return 0;
        }
        const auto* component = static_cast<const TTF_Component*>(pointer);
        TTF_GlyphData outline;
        std::memset(&outline, 0, sizeof outline);
        // The recursion closes here: a component that is itself a composite comes back through
        // TTF_getCompositeGlyph and arrives as one flat outline. After a failure the outline is
        // still all zero, so there is nothing to free.
        if (!loadGlyph(font, component->glyphIndex, &outline, load)) return 0;
        TTF_transformComponent(component, &outline);
        if (outline.numEndPts > 0) {
            // The sums are made in 64 bits so that they cannot overflow before the comparison. As
            // nested outlines arrive flattened, their points and contours count towards the limits
            // as well.
            const int64_t points = static_cast<int64_t>(outline.endPts[outline.numEndPts - 1]) + 1;
            if (ArrayCount(&collection->points) + points > TTF_MAX_OUTLINE_POINTS ||
                ArrayCount(&collection->endPts) + static_cast<int64_t>(outline.numEndPts) > TTF_MAX_OUTLINE_CONTOURS) {
                TTF_freeGlyphData(&outline);
                // Names the composite that grew too large, not the component that happened to
                // cross the limit.
                return badGlyph(composite);
            }
        }
        if (!TTF_appendComponent(collection, &outline)) {
            TTF_freeGlyphData(&outline);
            return 0;
        }
        TTF_freeGlyphData(&outline);
    }
    return 1;
}

// Applies the 2x2 matrix and then an offset scaled by m and n. With a = d = 0.5 and b = c = 0, m
// and n are 0.5, so arguments 100 and 20 move the point (10, 6) to (55, 13). An outline without
// points is left alone.
void TTF_transformComponent(const TTF_Component* component, TTF_GlyphData* outline) {
    if (outline->numEndPts <= 0 || !outline->points) return;
    const double a = component->s00, b = component->s01, c = component->s10, d = component->s11;
    double m = std::fabs(a) > std::fabs(b) ? std::fabs(a) : std::fabs(b);
    double n = std::fabs(c) > std::fabs(d) ? std::fabs(c) : std::fabs(d);
    // The tolerance is about 0.0005, which absorbs the coarse steps of the stored scales. In a 45
    // degree rotation all four entries are about 0.7071 in size, so both factors double to about
    // 1.414.
    if (std::fabs(std::fabs(a) - std::fabs(c)) <= 33.0 / 65536.0) m *= 2;
    if (std::fabs(std::fabs(b) - std::fabs(d)) <= 33.0 / 65536.0) n *= 2;
    const double arg1 = static_cast<float>(component->arg1);
    const double arg2 = static_cast<float>(component->arg2);
    const int32_t count = outline->endPts[outline->numEndPts - 1] + 1;
    for (int32_t i = 0; i < count; ++i) {
        const double x = static_cast<float>(outline->points[i].x);
        const double y = static_cast<float>(outline->points[i].y);
        outline->points[i].x = TTF_round(static_cast<float>(a * x + c * y + m * arg1));
        outline->points[i].y = TTF_round(static_cast<float>(b * x + d * y + n * arg2));
    }
}

// On failure the collection may hold part of the outline, so it has to be discarded. The end
// points are shifted in place, so the same outline must not be appended a second time.
int TTF_appendComponent(TTF_CompositeArrays* collection, TTF_GlyphData* outline) {
    if (outline->numEndPts <= 0) return 1;
    // Taken before any point is added, as it is the index the first new point will get. With 4
    // points collected, end points 3 and 7 become 7 and 11.
    const int32_t base = ArrayCount(&collection->points);
    const int32_t count = outline->endPts[outline->numEndPts - 1] + 1;
    for (int32_t i = 0; i < count; ++i) {
        const int status = ArrayAdd(&collection->points, &outline->points[i]);
        if (status != DYNARRAY_OK) {
            ArrayStatusPrint(status);
            return 0;
        }
    }
    for (int32_t k = 0; k < outline->numEndPts; ++k) {
        outline->endPts[k] += base;
        const int status = ArrayAdd(&collection->endPts, &outline->endPts[k]);
        if (status != DYNARRAY_OK) {
            ArrayStatusPrint(status);
            return 0;
        }
    }
    return 1;
}

// The box comes from the composite's own header and is not recomputed from the assembled points,
// and the bearings come from the metric passed in.
int TTF_compositeGlyphBuild(const uint8_t* data, const TTF_HorMetric* metric,
                            TTF_CompositeArrays* collection, TTF_GlyphData* glyph) {
    TTF_GlyphData built;
    std::memset(&built, 0, sizeof built);
    Cursor header(Span{data, 10}, 2);  // the caller has checked the 10-byte header
    built.xMin = header.s16();
    built.yMin = header.s16();
    built.xMax = header.s16();
    built.yMax = header.s16();
    built.lsb = metric->lsb;
    built.rsb = static_cast<int32_t>(metric->advanceWidth) - (built.lsb + built.xMax - built.xMin);
    built.numEndPts = ArrayCount(&collection->endPts);
    // When no component has contours the glyph still succeeds, with its box and bearings but null
    // arrays.
    if (built.numEndPts > 0) {
        const int32_t points = ArrayCount(&collection->points);
        if (!TTF_allocGlyphData(&built, built.numEndPts, points)) return 0;
        std::memcpy(built.endPts, ArrayData(&collection->endPts), sizeof(int32_t) * static_cast<size_t>(built.numEndPts));
        std::memcpy(built.points, ArrayData(&collection->points), sizeof(TTF_POINT) * static_cast<size_t>(points));
    }
    *glyph = built;
    return 1;
}

// Each flag prints its letters with a plus when set and a minus when not. The matrix entries
// follow only for the scale forms that are flagged.
void TTF_printComponent(const TTF_Component* component) {
    static const struct {
        uint16_t bit;
        const char* set;
        const char* unset;
    } marks[] = {
        {COMPONENT_ARGS_ARE_WORDS, "W+ ", "W- "},  {COMPONENT_ARGS_ARE_XY, "V+ ", "V- "},
        {COMPONENT_ROUND_XY_TO_GRID, "R+ ", "R- "}, {COMPONENT_SCALE, "US+ ", "US- "},
        {COMPONENT_MORE, "C+ ", "C- "},            {COMPONENT_XY_SCALE, "NS+ ", "NS- "},
        {COMPONENT_TWO_BY_TWO, "T+ ", "T- "},      {COMPONENT_INSTRUCTIONS, "I+ ", "I- "},
        {COMPONENT_USE_MY_METRICS, "M+ ", "M- "},  {COMPONENT_OVERLAP, "O+ ", "O- "},
    };
    std::printf("\nindex: %4u  ", static_cast<unsigned>(component->glyphIndex));
    for (const auto& mark : marks) std::fputs((component->flags & mark.bit) ? mark.set : mark.unset, stdout);
    std::printf("\n arg1: %i", static_cast<int>(component->arg1));
    std::printf("\n arg2: %i", static_cast<int>(component->arg2));
    if (component->flags & COMPONENT_SCALE) std::printf("\n scale : %f", static_cast<double>(component->s00));
    if (component->flags & COMPONENT_XY_SCALE)
        std::printf("\n x-scale: %f \n y-scale: %f", static_cast<double>(component->s00),
                    static_cast<double>(component->s11));
    if (component->flags & COMPONENT_TWO_BY_TWO)
        std::printf("\n s00: %f \n s01: %f \n s10: %f \n s11: %f \n", static_cast<double>(component->s00),
                    static_cast<double>(component->s01), static_cast<double>(component->s10),
                    static_cast<double>(component->s11));
}

// The bits are reread as signed before scaling: 0x4000 gives 1.0, 0x6000 gives 1.5 and 0xC000
// gives -1.0. The range runs from -2 to just under 2.
float TTF_F2Dot14ToFloat(uint16_t value) {
    return static_cast<float>(static_cast<int16_t>(value)) / 16384.0f;
}

// Halves go away from zero, since the final cast truncates: 2.5 gives 3 and -2.5 gives -3.
int32_t TTF_round(float value) {
    if (std::isnan(value)) return 0;
    const float t = static_cast<float>(value >= 0 ? static_cast<double>(value) + 0.5 : static_cast<double>(value) - 0.5);
    // Converting a float outside the int32_t range is undefined, so such values are clamped first.
    // The bound is 2^31 because INT32_MAX itself has no exact float.
    if (t >= 2147483648.0f) return INT32_MAX;
    if (t <= -2147483648.0f) return INT32_MIN;
    return static_cast<int32_t>(t);
}

void TTF_printGlyphData(const TTF_GlyphData* glyph) {
    std::printf("\n end points: %d\n xMin: %d\n yMin: %d\n xMax: %d\n yMax: %d\n", glyph->numEndPts,
                glyph->xMin, glyph->yMin, glyph->xMax, glyph->yMax);
    std::printf("\n End points:");
    for (int32_t c = 0; c < glyph->numEndPts; ++c) std::printf("\n %d: %d", c, glyph->endPts[c]);
    // The point count below is read from the last end point, which needs at least one contour.
    if (glyph->numEndPts <= 0 || !glyph->endPts || !glyph->points) {
        std::printf("\n No end points");
        return;
    }
    std::printf("\n\n Outline points:");
    const int32_t count = glyph->endPts[glyph->numEndPts - 1] + 1;
    for (int32_t i = 0; i < count; ++i)
        std::printf("\n %3d: ( %5d, %5d ) ... on curve = %d", i, glyph->points[i].x, glyph->points[i].y,
                    glyph->points[i].onCurve);
}
