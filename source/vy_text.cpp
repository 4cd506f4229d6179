// The text data: the bounded narrowing of the font's names; the font selection, the start-up
// defaults and the fonts directory; building the text data from the font (each character's
// outline cleaned and converted, the bound on what one text may hold), releasing and placing
// it; the entity and dimension-bit access by global index for section building; the metrics
// that place the characters; the outline clean-ups; and the text line, font and justification
// callbacks.
//
// The look-ups by global index, the line-font dimension bits and the character offsets are
// asked for in order, entity after entity and character after character: each keeps where the
// last one ended (a cursor that every build, release and placement forgets), so that a whole
// text costs one walk, not one walk per entity.

#include "vy_text.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bspline.h"
#include "ent2d.h"
#include "status.h"
#include "transform.h"
#include "vmain.h"

TextData Textdata;
TTF_StrFile TTF_s_f;
char fonts_dir[VY_FONTS_DIR_SIZE];

namespace {

const char kNotAvailable[] = "N/A";

// Number of units of a wide string, looking at no more than max units.
size_t WideLength(const char16_t *wide, size_t max)
{
    size_t n = 0;
    while (n < max && wide[n] != 0)
        n++;
    return n;
}

// Characters of the text line that the text data takes: the line ends at its terminator, and
// never holds more than the capacity less one (the place of the terminator).
int TextLineLength(void)
{
    return (int)WideLength(TTF_s_f.str, VY_MAX_LINE_LEN - 1);
}

void CopyBounded(char *dst, size_t size, const char *src)
{
    std::snprintf(dst, size, "%s", src);
}

void NamesNotAvailable(void)
{
    CopyBounded(TTF_s_f.font_copyright, sizeof TTF_s_f.font_copyright, kNotAvailable);
    CopyBounded(TTF_s_f.font_name, sizeof TTF_s_f.font_name, kNotAvailable);
    CopyBounded(TTF_s_f.font_version, sizeof TTF_s_f.font_version, kNotAvailable);
}

// A font file name is a plain name inside the fonts directory: not empty, no directory
// separator, not "." or "..", and it ends within its field.
bool FontFileNameIsPlain(const char *name, size_t size)
{
    size_t n = strnlen(name, size);
    return n > 0 && n < size && std::strchr(name, '/') == nullptr && std::strchr(name, '\\') == nullptr &&
           std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0;
}

// Where the last look-up by global index found its entity: the character, its array as it was
// then, and the global index of the character's first entity.
struct EntityCursor {
    const TextData *tdata;
    int character;
    ProArray array;
    int base;
};
EntityCursor entity_cursor = {nullptr, 0, nullptr, 0};

void EntityCursorForget(void)
{
    entity_cursor = {nullptr, 0, nullptr, 0};
}

// The walk of the entity access: the character and the place in its array of the entity with
// the given global index. 0 when the index lies past the last entity. The walk goes on from the
// character where the last one ended when the index lies there or later (the sizes of the
// characters before it cannot have changed since: only a build or a release changes them, and
// both forget the cursor); it asks the size of each character it passes, as a walk from the
// first character would. A size query that fails counts as an empty character and leaves no
// cursor behind. *size (when asked for) receives the size of the character's array.
bool EntityFind(TextData *tdata, int index, int *character, int *place, int *size_out = nullptr)
{
    int i = 0;
    int base = 0;
    const EntityCursor &cur = entity_cursor;
    if (cur.tdata == tdata && cur.character < tdata->char_count && cur.array != nullptr &&
        tdata->entarray[cur.character] == cur.array && index >= cur.base) {
        i = cur.character;
        base = cur.base;
    }
    bool sizes_known = true;
    bool found = false;
    for (; index >= 0 && i < tdata->char_count && !found; i++) {
        if (tdata->entarray[i] == nullptr)
            continue;  // a character whose array could not be allocated holds no entity
        int size = 0;
        if (STATUS_CHECK(ProArraySizeGet( tdata->entarray[i], &size )) != PRO_TK_NO_ERROR || size < 0) {
            size = 0;
            sizes_known = false;
        }
        if (index - base < size) {
            *character = i;
            *place = index - base;
            if (size_out != nullptr)
                *size_out = size;
            if (sizes_known)
                entity_cursor = {tdata, i, tdata->entarray[i], base};
            else
                EntityCursorForget();
            found = true;
        } else {
            base += size;
        }
    }
    return found;
}

// Whether p equals the start or the end point of one of the entities 0 .. k - 1 of array.
bool PointShared(P_Pro2dEntdef *ents, int k, const double p[2])
{
    bool shared = false;
    for (int j = 0; j < k && !shared; j++) {
        if (ents[j] == nullptr)
            continue;
        double s[2], e[2];
        Pnt2dCopy(s, ZOK_Pro2dEntdefStartPoint(ents[j]));
        Pnt2dCopy(e, ZOK_Pro2dEntdefEndPoint(ents[j]));
        shared = Pnt2dEqual(p, s) || Pnt2dEqual(p, e);
    }
    return shared;
}

// The end points of the entities 0 .. built - 1 of one character, by cell, for the line-font
// dimension bits: a point is shared when one of them equals it within the tolerance, and only
// the cells within the tolerance of the point can hold such a one. The entities are taken in
// lazily, just before the bits of a later entity are asked for: by then section building has
// added them, and their coordinates no longer change.
const double kEndCell = 1e-5;               // cell width, wider than the window below
const double kEndWindow = 2 * GEOM_EPS;     // the tolerance and a margin for rounding

struct EndPoint {
    double p[2];
    int next;  // the next end point of its cell, -1 at the end
};

struct EndCell {
    int64_t cx, cy;
    int head;  // -1: the slot is free
};

struct EndPointIndex {
    const TextData *tdata;
    int character;
    ProArray array;
    int built;          // entities taken in
    EndCell *cells;
    int mask;
    EndPoint *points;
    int capacity;       // end points the buffer holds
    int used;
};
EndPointIndex end_index = {nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0, 0};

void EndPointIndexForget(void)
{
    std::free(end_index.cells);
    std::free(end_index.points);
    end_index = {nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0, 0};
}

int64_t EndCellOf(double v)
{
    // Far out (or not a number) all points share a cell: they are compared exactly anyway.
    if (!(v > -1e12))
        return INT64_MIN / 2;
    if (!(v < 1e12))
        return INT64_MAX / 2;
    return (int64_t)std::floor(v / kEndCell);
}

uint64_t EndCellHash(int64_t cx, int64_t cy)
{
    uint64_t x = (uint64_t)cx * 0x9E3779B97F4A7C15ULL ^ ((uint64_t)cy + 0x632BE59BD9B4E019ULL);
    x ^= x >> 29;
    x *= 0xBF58476D1CE4E5B9ULL;
    return x ^ (x >> 32);
}

// The slot of cell (cx, cy); a free one when the cell holds no point yet.
EndCell *EndCellFind(int64_t cx, int64_t cy)
{
    int i = (int)(EndCellHash(cx, cy) & (uint64_t)end_index.mask);
    while (end_index.cells[i].head != -1 && (end_index.cells[i].cx != cx || end_index.cells[i].cy != cy))
        i = (i + 1) & end_index.mask;
    return &end_index.cells[i];
}

void EndPointAdd(const double p[2])
{
    EndCell *cell = EndCellFind(EndCellOf(p[0]), EndCellOf(p[1]));
    if (cell->head == -1) {
        cell->cx = EndCellOf(p[0]);
        cell->cy = EndCellOf(p[1]);
    }
    EndPoint &e = end_index.points[end_index.used];
    Pnt2dCopy(e.p, p);
    e.next = cell->head;
    cell->head = end_index.used++;
}

// The buffers of an index for character c (its array of size entities), all taken in again;
// false when they cannot be had (nothing is then held).
bool EndPointIndexAlloc(TextData *tdata, int c, int size)
{
    EndPointIndex &x = end_index;
    EndPointIndexForget();
    int slots = 16;
    while (slots < 4 * size && slots < (1 << 28))
        slots *= 2;
    bool ready = slots >= 4 * size;
    if (ready) {
        x.cells = (EndCell *)std::malloc(sizeof(EndCell) * (size_t)slots);
        x.points = (EndPoint *)std::malloc(sizeof(EndPoint) * 2 * (size_t)size + 1);
        ready = x.cells != nullptr && x.points != nullptr;
    }
    if (ready) {
        for (int i = 0; i < slots; i++)
            x.cells[i].head = -1;
        x.mask = slots - 1;
        x.capacity = 2 * size;
        x.tdata = tdata;
        x.character = c;
        x.array = tdata->entarray[c];
    } else {
        EndPointIndexForget();
    }
    return ready;
}

// The index of character c (its array of size entities) holding the entities before place k;
// false when its buffers cannot be had.
bool EndPointIndexReady(TextData *tdata, int c, int size, int k)
{
    EndPointIndex &x = end_index;
    bool ready = true;
    if (x.tdata != tdata || x.character != c || x.array != tdata->entarray[c] || x.built > k ||
        x.capacity < 2 * size)
        ready = EndPointIndexAlloc(tdata, c, size);
    P_Pro2dEntdef *ents = (P_Pro2dEntdef *)tdata->entarray[c];
    for (; ready && x.built < k; x.built++) {
        if (ents[x.built] == nullptr)
            continue;
        double s[2], e[2];
        Pnt2dCopy(s, ZOK_Pro2dEntdefStartPoint(ents[x.built]));
        Pnt2dCopy(e, ZOK_Pro2dEntdefEndPoint(ents[x.built]));
        EndPointAdd(s);
        EndPointAdd(e);
    }
    return ready;
}

// PointShared through the index.
bool EndPointShared(const double p[2])
{
    const int64_t x0 = EndCellOf(p[0] - kEndWindow), x1 = EndCellOf(p[0] + kEndWindow);
    const int64_t y0 = EndCellOf(p[1] - kEndWindow), y1 = EndCellOf(p[1] + kEndWindow);
    bool shared = false;
    for (int64_t cx = x0; cx <= x1 && !shared; cx++)
        for (int64_t cy = y0; cy <= y1 && !shared; cy++)
            for (int e = EndCellFind(cx, cy)->head; e != -1 && !shared; e = end_index.points[e].next)
                shared = Pnt2dEqual(p, end_index.points[e].p);
    return shared;
}

// The clean-ups work in place in one pass over the points (and one over the contours): the
// points kept so far stand compacted at the front, so that no removal moves the points behind
// it. Each logs the indices that the points have at that moment, as if the earlier points had
// been removed one by one (GlyphPointRemove).

// The first pass of both clean-ups, for every contour: a run of equal consecutive points
// collapses to its first point, which becomes on-curve; for TrueType a contour whose first point
// equals its last then loses the last.
void RepeatedPointsCompact(TTF_GlyphData *glyph, bool truetype)
{
    TTF_POINT *pts = glyph->points;
    int kept = 0;  // points kept, of the contours done and of this one
    int next = 0;  // the next point not yet looked at
    for (int c = 0; c < glyph->numEndPts; c++) {
        const int first = kept;
        const int end = glyph->endPts[c];
        if (next <= end)
            pts[kept++] = pts[next++];
        for (; next <= end; next++) {
            if (GlyphPointsEqual(&pts[kept - 1], &pts[next])) {
                LogPrint("EQUAL TTF_POINT index = %d\n", kept);
                pts[kept - 1].onCurve = 1;
            } else {
                pts[kept++] = pts[next];
            }
        }
        if (truetype && kept - 1 >= first && GlyphPointsEqual(&pts[first], &pts[kept - 1])) {
            LogPrint("EQUAL first = last \n");
            kept--;
        }
        glyph->endPts[c] = kept - 1;
    }
}

// The second pass: every contour of fewer than three points (TrueType) or of exactly one point
// (line fonts) goes with its points; the log names each by the index it has at that moment.
void ContoursCompact(TTF_GlyphData *glyph, bool truetype)
{
    TTF_POINT *pts = glyph->points;
    int kept_contours = 0;
    int kept = 0;
    int first = 0;
    for (int c = 0; c < glyph->numEndPts; c++) {
        const int end = glyph->endPts[c];
        const int length = end - first + 1;
        if (truetype ? length >= 3 : length != 1) {
            for (int k = first; k <= end; k++)
                pts[kept++] = pts[k];
            glyph->endPts[kept_contours++] = kept - 1;
        } else {
            LogPrint("REMOVE OUTLINE %d\n", kept_contours);
        }
        first = end + 1;
    }
    glyph->numEndPts = kept_contours;
}

// The compacting passes need contours in order, each ending at or after the one before (a
// contour may be empty) and none before the first point: what the font library hands out, and
// what the passes leave.
bool ContoursInOrder(const TTF_GlyphData *glyph)
{
    bool in_order = true;
    int previous = -1;
    for (int c = 0; c < glyph->numEndPts && in_order; c++) {
        in_order = glyph->endPts[c] >= previous;
        previous = glyph->endPts[c];
    }
    return in_order;
}

// The compacting passes of both clean-ups, when the contours are in order; false when they are
// not, and nothing is then changed.
bool OutlineCompact(TTF_GlyphData *glyph, bool truetype)
{
    const bool in_order = ContoursInOrder(glyph);
    if (in_order) {
        RepeatedPointsCompact(glyph, truetype);
        ContoursCompact(glyph, truetype);
    }
    return in_order;
}

// The first pass of both clean-ups for contours out of order, point by point.
void RepeatedPointsRemove(TTF_GlyphData *glyph, int c)
{
    int first = c == 0 ? 0 : glyph->endPts[c - 1] + 1;
    int k = first + 1;
    while (k <= glyph->endPts[c]) {
        if (GlyphPointsEqual(&glyph->points[k - 1], &glyph->points[k])) {
            LogPrint("EQUAL TTF_POINT index = %d\n", k);
            glyph->points[k - 1].onCurve = 1;
            GlyphPointRemove(glyph, k);
        } else {
            k++;
        }
    }
}

// Removes contour c with all its points, point by point.
void ContourRemove(TTF_GlyphData *glyph, int c)
{
    LogPrint("REMOVE OUTLINE %d\n", c);
    int first = c == 0 ? 0 : glyph->endPts[c - 1] + 1;
    int count = glyph->endPts[c] - first + 1;
    for (int n = 0; n < count; n++)
        GlyphPointRemove(glyph, first);
    for (int j = c; j + 1 < glyph->numEndPts; j++)
        glyph->endPts[j] = glyph->endPts[j + 1];
    glyph->numEndPts--;
}

// The entities the converter makes of a cleaned outline, before its simplification joins any:
// a TrueType contour makes one for each of its on-curve points (one when it has none), a line-
// font stroke one for each on-curve point after its first. The simplification only ever joins
// entities, so the text never holds more.
int64_t OutlineEntityCount(const TTF_GlyphData *glyph, bool truetype)
{
    int64_t count = 0;
    int64_t first = 0;
    for (int c = 0; glyph->endPts != nullptr && glyph->points != nullptr && c < glyph->numEndPts; c++) {
        const int64_t last = glyph->endPts[c];
        int64_t on = 0;
        for (int64_t k = truetype ? first : first + 1; k <= last; k++)
            on += glyph->points[k].onCurve ? 1 : 0;
        if (truetype && last > first && on == 0)
            on = 1;
        count += on;
        first = last + 1;
    }
    return count;
}

bool OutlineUsable(const TTF_GlyphData *glyph)
{
    return glyph->numEndPts > 0 && glyph->endPts != nullptr && glyph->points != nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// String helpers

int VyNarrowBounded(char *dst, size_t size, const char16_t *wide)
{
    int cut = 0;
    // Each unit narrows to at most three bytes (a pair of units to four).
    char *narrow = nullptr;
    if (size > 0 && wide != nullptr)
        narrow = (char *)std::malloc(3 * std::char_traits<char16_t>::length(wide) + 1);
    if (narrow != nullptr) {
        WideToNarrowCopy(narrow, wide);
        size_t n = std::strlen(narrow);
        if (n >= size) {
            n = size - 1;
            // Never cut inside a UTF-8 sequence: step back over continuation bytes.
            while (n > 0 && ((unsigned char)narrow[n] & 0xC0) == 0x80)
                n--;
            cut = 1;
        }
        std::memcpy(dst, narrow, n);
        dst[n] = '\0';
        std::free(narrow);
    } else if (size > 0) {
        CopyBounded(dst, size, kNotAvailable);  // no string, or no memory to narrow it in
    }
    return cut;
}

// ---------------------------------------------------------------------------------------------
// Font selection and defaults

void FontFileSetDefault(void)
{
    CopyBounded(TTF_s_f.file, sizeof TTF_s_f.file, TTF_FILE);
}

int FontIsTrueType(void)
{
    const char *name = TTF_s_f.file;
    size_t n = strnlen(name, sizeof TTF_s_f.file);
    const char *dot = (const char *)std::memchr(name, '.', n);
    int truetype = 0;
    if (n < 5 || dot == nullptr) {
        ErrorPrint("VyxoraTEXT Bad font name: %.*s\n", (int)n, name);
    } else {
        const char *ext = name;
        for (size_t i = 0; i < n; i++)
            if (name[i] == '.')
                ext = name + i;
        static const char kTrueType[] = ".TTF";
        truetype = n - (size_t)(ext - name) == 4;
        for (size_t i = 0; i < 4 && truetype; i++) {
            char c = ext[i];
            if (c >= 'a' && c <= 'z')
                c = (char)(c - 'a' + 'A');
            truetype = c == kTrueType[i];
        }
    }
    return truetype;
}

void TextInitDefaults(void)
{
    FontFileSetDefault();
    ProStringToWstring(TTF_s_f.str, TTF_DEFAULT_TEXT);

    ProPath exec_path;
    exec_path[0] = 0;
    if (STATUS_CHECK(ProToolkitApplExecPathGet( exec_path )) != PRO_TK_NO_ERROR)
        exec_path[0] = 0;
    exec_path[PRO_PATH_SIZE - 1] = 0;

    // Narrowed whole (three bytes per unit at most), then cut after the last separator.
    char path[3 * PRO_PATH_SIZE + 1];
    WideToNarrowCopy(path, exec_path);
    char *slash = std::strrchr(path, '/');
    if (slash != nullptr)
        slash[1] = '\0';
    else
        path[0] = '\0';

    int n = std::snprintf(fonts_dir, sizeof fonts_dir, "%s%s%c", path, "fonts", '/');
    if (n < 0 || (size_t)n >= sizeof fonts_dir) {
        // A directory that does not fit is not cut (that would name another directory): the
        // fonts are then looked for as when the plug-in's path holds no directory.
        ErrorPrint("VyxoraTEXT Fonts directory too long: %sfonts/\n", path);
        std::snprintf(fonts_dir, sizeof fonts_dir, "%s%c", "fonts", '/');
    }
}

// ---------------------------------------------------------------------------------------------
// Building and releasing

// Character i of the text line into the text data: its outline, its kerning to the character
// before it, and its array of entities converted from the cleaned outline (a character whose
// array cannot be allocated keeps its outline, without entities). PRO_TK_INVALID_FILE when the
// outline cannot be read; PRO_TK_OUT_OF_MEMORY when the text would make more entities than
// one text may hold, *made counting those of the characters so far.
static ProError CharacterBuild(TextData *tdata, TTF_Font *font, int i, bool truetype, int64_t *made)
{
    const char16_t *str = TTF_s_f.str;
    LogPrint("TTF_getGlyphOutline (%u)\n", (unsigned)(uint16_t)str[i]);
    std::memset(&tdata->glyph[i], 0, sizeof tdata->glyph[i]);
    tdata->entarray[i] = nullptr;
    ProError result = PRO_TK_NO_ERROR;
    if (TTF_getGlyphOutline(font, (uint16_t)str[i], &tdata->glyph[i]) != 1) {
        ErrorPrint("Error: Glyph data !\n");
        result = PRO_TK_INVALID_FILE;
    } else {
        if (i > 0)
            tdata->kerning[i] = (int)TTF_getKerning(font, (uint16_t)str[i - 1], (uint16_t)str[i]);
        if (STATUS_CHECK(ProArrayAlloc( 0, sizeof(P_Pro2dEntdef), 1, &tdata->entarray[i] )) != PRO_TK_NO_ERROR) {
            tdata->entarray[i] = nullptr;
        } else {
            if (truetype)
                TTFOutlineClean(&tdata->glyph[i]);
            else
                LineFontOutlineClean(&tdata->glyph[i]);
            // A text is refused before it makes more entities than one text may hold: each
            // character is counted before it is converted, so that no more is ever built.
            *made += OutlineEntityCount(&tdata->glyph[i], truetype);
            if (*made > VY_MAX_TEXT_ENTITIES)
                result = PRO_TK_OUT_OF_MEMORY;
            else if (truetype)
                STATUS_CHECK(TTF_GlyphData_to_Pro2dEntdefArray( tdata->glyph + i, B_SPLINE_PRESNOST, &tdata->entarray[i] ));
            else
                STATUS_CHECK(LineF_GlyphData_to_Pro2dEntdefArray( tdata->glyph + i, B_SPLINE_PRESNOST, &tdata->entarray[i] ));
        }
    }
    return result;
}

// The text data from the open font: its names, the metrics, every character of the text line
// and the Deform button; the font is closed on every way out. The status of the characters'
// build: PRO_TK_INVALID_FILE when a glyph could not be read (the characters before it are
// held), PRO_TK_OUT_OF_MEMORY when the text is refused for its size (nothing is then held).
static ProError TextDataBuild(TextData *tdata, TTF_Font *font)
{
    VyNarrowBounded(TTF_s_f.font_copyright, sizeof TTF_s_f.font_copyright, TTF_getCopyright(font));
    VyNarrowBounded(TTF_s_f.font_name, sizeof TTF_s_f.font_name, TTF_getFullName(font));
    VyNarrowBounded(TTF_s_f.font_version, sizeof TTF_s_f.font_version, TTF_getVersionString(font));

    transform.em_size = (int)(uint16_t)TTF_getUnitsPerEm(font);
    transform.char_height = TTF_getCharHeight(font);

    int count = TextLineLength();
    tdata->char_count = 0;
    tdata->kerning[0] = 0;
    const bool truetype = FontIsTrueType();

    ProError result = PRO_TK_NO_ERROR;
    int64_t made = 0;  // entities the converters make of the characters so far
    for (int i = 0; i < count && result == PRO_TK_NO_ERROR; i++) {
        result = CharacterBuild(tdata, font, i, truetype, &made);
        // The characters before one whose glyph cannot be read stay complete and counted; it
        // and the rest of the line are left out. A refused text counts its last character, so
        // that its release finds it.
        if (result != PRO_TK_INVALID_FILE)
            tdata->char_count = i + 1;
    }

    // The Deform button follows the kind of the font, also when a glyph could not be read: the
    // characters held are of that font. For a refused text it stays as it was.
    if (result != PRO_TK_OUT_OF_MEMORY) {
        if (truetype)
            DeformMenuEnable();
        else
            DeformMenuDisable(true);
    }
    if (TTF_done(font) == 0)
        LogPrint("Error: TTF_done !\n");
    if (result == PRO_TK_OUT_OF_MEMORY) {
        // Nothing of the refused text is kept.
        LogPrint("Text refused: more than %d entities\n", VY_MAX_TEXT_ENTITIES);
        ZOK_TextDataDone(tdata);
        int limit = VY_MAX_TEXT_ENTITIES;
        STATUS_CHECK(ProMessageDisplay( msgfile, "VYXTEXT Text too complex %0d", &limit ));
    }
    return result;
}

ProError ZOK_TextDataInit(TextData *tdata)
{
    // Whatever an earlier build left (a caller that builds again after a failed build without
    // releasing first) is released here, so that nothing leaks.
    if (tdata->char_count > 0)
        ZOK_TextDataDone(tdata);
    EntityCursorForget();
    EndPointIndexForget();

    char ttf_dir_file[VY_FONT_PATH_SIZE];
    size_t dir_len = strnlen(fonts_dir, sizeof fonts_dir);
    size_t file_len = strnlen(TTF_s_f.file, sizeof TTF_s_f.file);
    std::snprintf(ttf_dir_file, sizeof ttf_dir_file, "%.*s%.*s", (int)dir_len, fonts_dir, (int)file_len,
                  TTF_s_f.file);
    LogPrint("TTF_initialize ( %s )\n", ttf_dir_file);

    TTF_Font font;
    std::memset(&font, 0, sizeof font);
    const bool plain = FontFileNameIsPlain(TTF_s_f.file, sizeof TTF_s_f.file);
    if (!plain)
        ErrorPrint("VyxoraTEXT Bad font name: %s\n", ttf_dir_file);
    ProError result = PRO_TK_NO_ERROR;
    if (!plain || !TTF_initialize(&font, ttf_dir_file)) {
        STATUS_CHECK(ProMessageDisplay( msgfile, "VYXTEXT Unable to open font file %0s", ttf_dir_file ));
        tdata->char_count = 0;
        NamesNotAvailable();
        result = PRO_TK_CANT_OPEN;
    } else {
        result = TextDataBuild(tdata, &font);
    }
    if (result == PRO_TK_NO_ERROR)
        LogPrint("End ZOK_TextDataInit\n");
    return result;
}

ProError ZOK_TextDataDone(TextData *tdata)
{
    LogPrint("TextdataDone\n");
    EntityCursorForget();
    EndPointIndexForget();
    int count = tdata->char_count;
    if (count > VY_MAX_CHARS)
        count = VY_MAX_CHARS;
    for (int i = 0; i < count; i++) {
        LogPrint("%d : ", i);
        TTF_freeGlyphData(&tdata->glyph[i]);
        tdata->glyph[i].numEndPts = 0;
        if (tdata->entarray[i] != nullptr) {
            STATUS_CHECK(ZOK_Pro2dEntdefArrayFlush( &tdata->entarray[i] ));
            STATUS_CHECK(ProArrayFree( &tdata->entarray[i] ));
            tdata->entarray[i] = nullptr;
        }
    }
    LogPrint("\n");
    // Nothing is held any more: a second release, and every walk of the entities, finds an
    // empty text.
    tdata->char_count = 0;
    return PRO_TK_NO_ERROR;
}

void ZOK_TextDataTransform(TextData *tdata)
{
    // The placement moves every end point: the line-font end points taken in are forgotten.
    EndPointIndexForget();
    for (int i = 0; i < tdata->char_count; i++)
        TextCharPlace(&transform, i, tdata->entarray[i]);
}

void TextDataRestore(const char *file, const char16_t *str)
{
    char f[VY_FONT_FILE_SIZE];
    char16_t line[VY_MAX_LINE_LEN];
    CopyBounded(f, sizeof f, file);
    size_t n = WideLength(str, VY_MAX_LINE_LEN - 1);
    std::memcpy(line, str, n * sizeof line[0]);
    line[n] = 0;
    LogPrint("Text and font as they were: %s\n", f);
    CopyBounded(TTF_s_f.file, sizeof TTF_s_f.file, f);
    std::memset(TTF_s_f.str, 0, sizeof TTF_s_f.str);
    std::memcpy(TTF_s_f.str, line, (n + 1) * sizeof line[0]);
    STATUS_CHECK(ZOK_TextDataInit( &Textdata ));
}

// ---------------------------------------------------------------------------------------------
// Entity access

ProError ZOK_TextDataNumEntitiesGet(TextData *tdata, int *count)
{
    *count = 0;
    ProError st = PRO_TK_NO_ERROR;
    for (int i = 0; i < tdata->char_count && st == PRO_TK_NO_ERROR; i++) {
        if (tdata->entarray[i] == nullptr)
            continue;  // no array, no entity
        int size = 0;
        st = STATUS_CHECK(ProArraySizeGet( tdata->entarray[i], &size ));
        if (st == PRO_TK_NO_ERROR)
            *count += size;
    }
    return st;
}

ProError ZOK_TextDataEntityGet(TextData *tdata, int index, P_Pro2dEntdef *entity)
{
    int c = 0, k = 0;
    const bool found = EntityFind(tdata, index, &c, &k);
    if (found)
        *entity = ((P_Pro2dEntdef *)tdata->entarray[c])[k];
    return found ? PRO_TK_NO_ERROR : PRO_TK_BAD_INPUTS;
}

// The dimension bits of entity e at place k of character c (its array of size entities) of a
// line font: an end point that an entity before it in the array shares carries no dimension.
static unsigned int LineFontDimensionBits(TextData *tdata, int c, int size, int k, Pro2dEntdef *e)
{
    P_Pro2dEntdef *ents = (P_Pro2dEntdef *)tdata->entarray[c];
    ZOK_Pro2dArcdefMinorArc(e);
    double s[2], p[2];
    Pnt2dCopy(s, ZOK_Pro2dEntdefStartPoint(e));
    Pnt2dCopy(p, ZOK_Pro2dEntdefEndPoint(e));
    bool s_shared, p_shared;
    if (EndPointIndexReady(tdata, c, size, k)) {
        s_shared = EndPointShared(s);
        p_shared = EndPointShared(p);
    } else {
        s_shared = PointShared(ents, k, s);
        p_shared = PointShared(ents, k, p);
    }
    unsigned int bits = DIMENSION_START_XY | DIMENSION_END;
    if (s_shared && p_shared)
        bits = 0;
    else if (s_shared)
        bits = DIMENSION_END;
    else if (p_shared)
        bits = DIMENSION_START;
    else if (Pnt2dEqual(s, p))
        bits = DIMENSION_START_XY;
    return bits;
}

ProError ZOK_TextDataDimensionGet(TextData *tdata, int index, unsigned int *bits)
{
    int c = 0, k = 0, size = 0;
    const bool found = EntityFind(tdata, index, &c, &k, &size);
    if (found) {
        Pro2dEntdef *e = ((P_Pro2dEntdef *)tdata->entarray[c])[k];
        if (e == nullptr)
            *bits = 0;
        else if (FontIsTrueType())
            *bits = ZOK_Pro2dArcdefMinorArc(e) == 1 ? DIMENSION_END_XY : DIMENSION_START;
        else
            *bits = LineFontDimensionBits(tdata, c, size, k, e);
    }
    return found ? PRO_TK_NO_ERROR : PRO_TK_BAD_INPUTS;
}

// ---------------------------------------------------------------------------------------------
// Metrics

double TextLetterGap(void)
{
    return transform.em_size * transform.spacing * 0.01;
}

double CharAdvance(TextData *tdata, int i)
{
    const TTF_GlyphData *g = &tdata->glyph[i];
    int64_t advance = (int64_t)g->rsb + g->lsb + g->xMax - g->xMin;
    return (double)advance;
}

void CharOffset(TextData *tdata, int a, double offset[2])
{
    double x = 0.0;
    for (int i = 0; i < a; i++) {
        x += CharAdvance(tdata, i);
        x += tdata->kerning[i];
    }
    x += tdata->kerning[a];
    x += TextLetterGap() * a;
    offset[0] = x;
    offset[1] = 0.0;
}

void CharOffsetsGet(TextData *tdata, int count, double x[])
{
    // The advances and kernings of the characters before a are summed on from character to
    // character, in the order in which CharOffset sums them from the line's start.
    double before = 0.0;
    const double gap = TextLetterGap();
    for (int a = 0; a < count; a++) {
        double v = before;
        v += tdata->kerning[a];
        v += gap * a;
        x[a] = v;
        before += CharAdvance(tdata, a);
        before += tdata->kerning[a];
    }
}

void CharHalfAdvance(TextData *tdata, int i, double half[2])
{
    half[0] = CharAdvance(tdata, i) / 2;
    half[1] = 0.0;
}

double TextWidth(TextData *tdata)
{
    double w = 0.0;
    for (int i = 0; i < tdata->char_count; i++)
        w += CharAdvance(tdata, i) + tdata->kerning[i];
    w += TextLetterGap() * (tdata->char_count - 1);
    return w;
}

void JustifyOffset(TextData *tdata, double offset[2])
{
    // A justification other than centre and right (only a stored parameter can bring one)
    // places the line as left justified.
    offset[1] = 0.0;
    switch (tdata->justify) {
    case TEXT_JUSTIFY_CENTER:
        offset[0] = -TextWidth(tdata) / 2;
        break;
    case TEXT_JUSTIFY_RIGHT:
        offset[0] = -TextWidth(tdata);
        break;
    default:
        offset[0] = 0.0;
        break;
    }
}

int TTF_getCharHeight(TTF_Font *font)
{
    static const char kLetters[] = "MTNHLEFIABDKPRVWXYZJU1bdhklt";
    int height = 0;  // none found yet
    for (const char *c = kLetters; *c != '\0' && height == 0; c++) {
        TTF_GlyphData g;
        std::memset(&g, 0, sizeof g);
        if (TTF_getGlyphOutline(font, (uint16_t)*c, &g) != 1)
            continue;
        if (g.numEndPts >= 1 && g.yMax > 0) {
            LogPrint("\nTTF_getCharHeight ( %c ) = %d\n", *c, g.yMax);
            height = g.yMax;
        }
        TTF_freeGlyphData(&g);
    }
    return height > 0 ? height : (int)(uint16_t)TTF_getUnitsPerEm(font);
}

// ---------------------------------------------------------------------------------------------
// Outline clean-up

int GlyphPointsEqual(const TTF_POINT *a, const TTF_POINT *b)
{
    return a->x == b->x && a->y == b->y;
}

void GlyphPointRemove(TTF_GlyphData *glyph, int k)
{
    const int last = OutlineUsable(glyph) ? glyph->endPts[glyph->numEndPts - 1] : -1;
    if (k >= 0 && k <= last) {
        for (int j = k; j < last; j++)
            glyph->points[j] = glyph->points[j + 1];
        for (int c = 0; c < glyph->numEndPts; c++)
            if (glyph->endPts[c] >= k)
                glyph->endPts[c]--;
    }
}

// Both clean-ups compact the outline in place when its contours are in order (what the font
// library hands out); contours out of order are cleaned point by point, removal after removal.

// The TrueType clean-up point by point.
static void TTFOutlineCleanByPoints(TTF_GlyphData *glyph)
{
    for (int c = 0; c < glyph->numEndPts; c++) {
        RepeatedPointsRemove(glyph, c);
        int first = c == 0 ? 0 : glyph->endPts[c - 1] + 1;
        int last = glyph->endPts[c];
        if (last >= first && GlyphPointsEqual(&glyph->points[first], &glyph->points[last])) {
            LogPrint("EQUAL first = last \n");
            GlyphPointRemove(glyph, last);
        }
    }
    int c = 0;
    while (c < glyph->numEndPts) {
        int first = c == 0 ? 0 : glyph->endPts[c - 1] + 1;
        if (glyph->endPts[c] - first >= 2)
            c++;
        else
            ContourRemove(glyph, c);
    }
}

// The line-font clean-up point by point.
static void LineFontOutlineCleanByPoints(TTF_GlyphData *glyph)
{
    for (int c = 0; c < glyph->numEndPts; c++)
        RepeatedPointsRemove(glyph, c);
    int c = 0;
    while (c < glyph->numEndPts) {
        int first = c == 0 ? 0 : glyph->endPts[c - 1] + 1;
        if (glyph->endPts[c] == first)
            ContourRemove(glyph, c);
        else
            c++;
    }
}

void TTFOutlineClean(TTF_GlyphData *glyph)
{
    if (OutlineUsable(glyph) && !OutlineCompact(glyph, true))
        TTFOutlineCleanByPoints(glyph);
}

void LineFontOutlineClean(TTF_GlyphData *glyph)
{
    if (OutlineUsable(glyph) && !OutlineCompact(glyph, false))
        LineFontOutlineCleanByPoints(glyph);
}

// ---------------------------------------------------------------------------------------------
// Menu callbacks

int TextEnter(ProAppData, int)
{
    char16_t buffer[VY_MAX_LINE_LEN];
    buffer[0] = 0;
    // The current line as the default, ended within its field whatever was stored in it.
    char16_t current[VY_MAX_LINE_LEN];
    size_t n = WideLength(TTF_s_f.str, VY_MAX_LINE_LEN - 1);
    std::memcpy(current, TTF_s_f.str, n * sizeof current[0]);
    current[n] = 0;
    STATUS_CHECK(ProMessageDisplay( msgfile, "VYXTEXT Enter text [%0w]:", current ));
    // The line is stored as a string parameter, which holds VY_PARAM_LINE_LEN - 1 characters:
    // the read keeps no more (the prompt says so).
    if (STATUS_CHECK(ProMessageStringRead( VY_PARAM_LINE_LEN, buffer )) == PRO_TK_NO_ERROR) {
        buffer[VY_PARAM_LINE_LEN - 1] = 0;
        std::memcpy(TTF_s_f.str, buffer, sizeof buffer);
        ZOK_TextDataDone(&Textdata);
        if (STATUS_CHECK(ZOK_TextDataInit( &Textdata )) == PRO_TK_OUT_OF_MEMORY)
            TextDataRestore(TTF_s_f.file, current);
        STATUS_CHECK(ProMenubuttonUnhighlight( "VYX TEXT", "Text Line" ));
    }
    return 0;
}

int TextJustify(ProAppData, int justify)
{
    LogPrint("Justify = %d\n", justify);
    Textdata.justify = justify;
    CreateVyxText(NULL, MENU_JUSTIFY_QUIT);
    return 0;
}

// The font file name the user typed: the text data built again from that font, or, when the
// text it makes is refused for its size, from the font before.
static void FontNameTake(char16_t buffer[VY_MAX_LINE_LEN])
{
    buffer[VY_MAX_LINE_LEN - 1] = 0;
    // A name longer than the parameter that stores it, or whose narrow form does not fit the
    // field, is refused as a font that cannot be opened, not cut (a cut name would name another
    // file): the font and the text data stay as they were.
    char name[VY_FONT_FILE_SIZE];
    const bool too_long = WideLength(buffer, VY_MAX_LINE_LEN) > VY_PARAM_LINE_LEN - 1;
    if (VyNarrowBounded(name, sizeof name, buffer) || too_long) {
        ErrorPrint("VyxoraTEXT Bad font name: %s\n", name);
        STATUS_CHECK(ProMessageDisplay( msgfile, "VYXTEXT Unable to open font file %0s", name ));
    } else {
        char previous[VY_FONT_FILE_SIZE];
        CopyBounded(previous, sizeof previous, TTF_s_f.file);
        CopyBounded(TTF_s_f.file, sizeof TTF_s_f.file, name);
        LogPrint("Font is: %s\n", TTF_s_f.file);
        ZOK_TextDataDone(&Textdata);
        if (STATUS_CHECK(ZOK_TextDataInit( &Textdata )) == PRO_TK_OUT_OF_MEMORY)
            TextDataRestore(previous, TTF_s_f.str);
    }
}

int FontEnter(ProAppData, int)
{
    char16_t buffer[VY_MAX_LINE_LEN];
    buffer[0] = 0;
    char current[VY_FONT_FILE_SIZE];
    std::snprintf(current, sizeof current, "%.*s", (int)strnlen(TTF_s_f.file, sizeof TTF_s_f.file - 1), TTF_s_f.file);
    STATUS_CHECK(ProMessageDisplay( msgfile, "VYXTEXT Select Font [%0s]:", current ));
    if (STATUS_CHECK(ProMessageStringRead( VY_MAX_LINE_LEN, buffer )) == PRO_TK_NO_ERROR)
        FontNameTake(buffer);
    return 0;
}
