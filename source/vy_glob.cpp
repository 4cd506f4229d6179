// The information report: VyxTextInfo writes the product header, the text line, the font with
// its names (the copyright wrapped to the report's width), every setting and the entity count
// to vyxtext.inf, and shows that file in the information window. Beside it the helpers that
// make a narrow value fit for one report line.

#include "vy_glob.h"

#include <cstdio>
#include <cstring>

#include "settings.h"
#include "status.h"
#include "transform.h"
#include "vmain.h"
#include "vy_text.h"

namespace {

// The information window: rows and columns.
const int kInfoWindowRows = 27;
const int kInfoWindowColumns = 80;

// The copyright: up to this many characters on the labelled line as it stands; longer ones
// are cut into segments of at most kCopyrightSegment characters, at a blank where there is one.
const size_t kCopyrightOneLine = 64;
const size_t kCopyrightSegment = 68;

const char kLabelCopyright[] = " Copyright: %.*s\n";
const char kIndentCopyright[] = "            %.*s\n";

// A narrowed wide character takes at most three bytes (a pair of units four).
const size_t kNarrowPerUnit = 3;

// Whether a byte begins a UTF-8 character (is no continuation byte).
bool Utf8Starts(unsigned char c)
{
    return (c & 0xC0) != 0x80;
}

// Characters in the first n bytes of a UTF-8 text.
size_t Utf8Count(const char *s, size_t n)
{
    size_t chars = 0;
    for (size_t i = 0; i < n; i++)
        if (Utf8Starts((unsigned char)s[i]))
            chars++;
    return chars;
}

// The bytes that the first chars characters of a text of n bytes take.
size_t Utf8Prefix(const char *s, size_t n, size_t chars)
{
    size_t seen = 0;
    for (size_t i = 0; i < n; i++) {
        if (Utf8Starts((unsigned char)s[i])) {
            if (seen == chars)
                return i;
            seen++;
        }
    }
    return n;
}

// A copy of a field of size bytes that ends within it and holds no control character: a line
// break, tab or other control character in a font's name string (untrusted) or in the text
// line would break the report's lines, so each shows as a blank.
void ReportValue(char *dst, size_t dst_size, const char *src, size_t src_size)
{
    size_t n = strnlen(src, src_size);
    if (n >= dst_size) {
        n = dst_size - 1;  // cut before the character that does not fit
        while (n > 0 && !Utf8Starts((unsigned char)src[n]))
            n--;
    }
    for (size_t i = 0; i < n; i++) {
        unsigned char c = (unsigned char)src[i];
        dst[i] = (c < 0x20 || c == 0x7F) ? ' ' : src[i];
    }
    dst[n] = '\0';
}

void CopyrightWrite(FILE *out, const char *copyright)
{
    size_t n = std::strlen(copyright);
    if (Utf8Count(copyright, n) <= kCopyrightOneLine) {
        std::fprintf(out, kLabelCopyright, (int)n, copyright);
        return;
    }
    const char *rest = copyright;
    size_t rest_n = n;
    int lines = 0;
    while (Utf8Count(rest, rest_n) > kCopyrightSegment) {
        size_t limit = Utf8Prefix(rest, rest_n, kCopyrightSegment);
        // The last blank among the segment's characters; the search never runs before the segment.
        size_t k = limit;
        bool blank = false;
        while (k > 0) {
            k--;
            if (rest[k] == ' ') {
                blank = true;
                break;
            }
        }
        // A segment without a blank is cut after its last character.
        size_t segment = blank ? k : limit;
        size_t skip = blank ? k + 1 : limit;
        std::fprintf(out, lines == 0 ? kLabelCopyright : kIndentCopyright, (int)segment, rest);
        rest += skip;
        rest_n -= skip;
        lines++;
    }
    std::fprintf(out, lines == 0 ? kLabelCopyright : kIndentCopyright, (int)rest_n, rest);
}

// The name of a setting, and the stored value beside it when it lies outside what the menus
// set (a feature parameter changed outside the add-in): the name is how the text is placed.
void SettingWrite(FILE *out, const char *label, const char *name, int value, bool in_range)
{
    if (in_range)
        std::fprintf(out, "%s%s\n", label, name);
    else
        std::fprintf(out, "%s%s (stored %d)\n", label, name, value);
}

const char *JustifyName(int justify)
{
    switch (justify) {
    case TEXT_JUSTIFY_CENTER:
        return "Center";
    case TEXT_JUSTIFY_RIGHT:
        return "Right";
    default:
        return "Left";  // the placement of any other value
    }
}

}  // namespace

int VyxTextInfo(ProAppData, int)
{
    const char filename[] = VYX_INFO_FILE;
    FILE *out = std::fopen(filename, "w");
    // A report that cannot be written shows nothing: the button stays highlighted.
    if (out == nullptr)
        return 0;

    std::fprintf(out, "\t Product:  Norvel VyxoraTEXT\n");
    std::fprintf(out, "----------------------------------------------------\n");
    std::fprintf(out, "\t Version:  %s  (%s)\n", VYXTEXT_VERSION, VYXTEXT_BUILD);
    std::fprintf(out, "\t Lettering for part models: the text and its settings\n");
    std::fprintf(out, "\t are kept on the feature, Modify and Redefine rebuild it.\n");
    std::fprintf(out, "\t Fonts: the line fonts (*.nlf) and TrueType fonts (*.ttf)\n");
    std::fprintf(out, "\t of the directory fonts beside the add-in.\n");
    std::fprintf(out, "\t Log: vyxtext.err in the working directory.\n");
    std::fprintf(out, "\t Support: send this report and the log with a question.\n");
    std::fprintf(out, "====================================================\n");

    // The text line ends within its field; narrowed, each unit may take three bytes.
    char16_t line[VY_MAX_LINE_LEN + 1];
    std::memcpy(line, TTF_s_f.str, sizeof TTF_s_f.str);
    line[VY_MAX_LINE_LEN] = 0;
    char narrow[kNarrowPerUnit * VY_MAX_LINE_LEN + 1];
    WideToNarrowCopyN(narrow, sizeof narrow, line);
    char value[kNarrowPerUnit * VY_MAX_LINE_LEN + 1];
    ReportValue(value, sizeof value, narrow, sizeof narrow);
    std::fprintf(out, " Text     : %s\n", value);
    ReportValue(value, sizeof value, TTF_s_f.file, sizeof TTF_s_f.file);
    std::fprintf(out, " Font File: %s\n", value);
    ReportValue(value, sizeof value, TTF_s_f.font_name, sizeof TTF_s_f.font_name);
    std::fprintf(out, " Font Name: %s\n", value);
    ReportValue(value, sizeof value, TTF_s_f.font_copyright, sizeof TTF_s_f.font_copyright);
    CopyrightWrite(out, value);
    ReportValue(value, sizeof value, TTF_s_f.font_version, sizeof TTF_s_f.font_version);
    std::fprintf(out, " Version  : %s\n", value);

    std::fprintf(out, " Size     : %f\n", transform.size);
    std::fprintf(out, " Spacing  : %d\n", transform.spacing);
    std::fprintf(out, " Shear    : %f\n", transform.shearx);
    std::fprintf(out, " Radius   : %f\n", transform.radius);
    std::fprintf(out, " Rotation : %f\n", transform.rotation);
    std::fprintf(out, " Origin   : [ %f, %f ]\n", transform.origin[0], transform.origin[1]);
    int justify = Textdata.justify;
    SettingWrite(out, " Justify  : ", JustifyName(justify), justify, JustifyValid(justify));
    int deform = transform.deform;
    SettingWrite(out, " Deform   : ", TransformDeformIsOn() ? "Yes" : "No", deform, DeformValid(deform));

    int ent_count = 0;
    if (STATUS_CHECK(ZOK_TextDataNumEntitiesGet( &Textdata, &ent_count )) == PRO_TK_NO_ERROR)
        std::fprintf(out, " Entities : %d\n", ent_count);
    std::fclose(out);

    char16_t w_filename[sizeof filename];
    ProInfoWindowSize win_size = {kInfoWindowRows, kInfoWindowColumns};
    STATUS_CHECK(ProInfoWindowDisplay( ProStringToWstring(w_filename, filename ), NULL, &win_size ));
    STATUS_CHECK(ProMenubuttonUnhighlight( "VYXT MODIFY", "Info" ));
    return 0;
}
