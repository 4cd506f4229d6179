// The font menu: the button Font of VYX TEXT lists the font files of the fonts directory in a
// string menu (the file names as buttons, each font's full name as help), and the chosen file
// becomes the font of the text data, which is loaded again.
//
// SearchRetrFont is the button's callback; FontFileListInit lists the files, FontFileMenuSelect
// builds the two lists and runs the menu, FontFileListFree releases every string of the record.
// A file whose name cannot be a font file name of the add-in (too long for the path, the font
// file field or the font parameter, not valid UTF-8, or holding a backslash, which the text
// data refuses) is left out of the menu and logged: a name is never cut, since a cut name would
// name another file. So is a file that cannot be a font at all (not a regular file, or larger
// than a font can be), before its name is looked up, and a second file whose name differs from
// one already listed only in letter case: the listing gives both the same lower-case name, which
// opens only one of them.

#include "filelist.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fontlib/fontlist.h"
#include "status.h"
#include "vmain.h"
#include "vy_text.h"

namespace {

// The listing's array of names: initial capacity and growth step.
const int kFilesInitial = 20;
const int kFilesStep = 10;
// A narrowed wide character takes at most three bytes (a pair of units four).
const size_t kNarrowPerUnit = 3;

// A heap wide copy of a narrow text (a UTF-8 text of n bytes gives at most n units); null
// when it cannot be allocated.
char16_t *WideDup(const char *narrow)
{
    size_t n = std::strlen(narrow);
    char16_t *wide = (char16_t *)std::malloc((n + 1) * sizeof(char16_t));
    if (wide == nullptr)
        return nullptr;
    ProStringToWstring(wide, narrow);
    return wide;
}

// A heap narrow copy of a wide text; null when it cannot be allocated.
char *NarrowDup(const char16_t *wide)
{
    size_t units = std::char_traits<char16_t>::length(wide);
    char *narrow = (char *)std::malloc(kNarrowPerUnit * units + 1);
    if (narrow == nullptr)
        return nullptr;
    WideToNarrowCopy(narrow, wide);
    return narrow;
}

// Whether a listed name can be a button: the directory and the name fit the path, the name
// fits the font file field and the font parameter, holds no backslash (the text data takes
// one for a directory separator and refuses the name), and its wide form narrows back to the
// very same bytes (a name that is no valid UTF-8 would not).
bool FontFileNameUsable(size_t dir_len, const char *name, const char16_t *wide)
{
    size_t n = std::strlen(name);
    if (n == 0 || dir_len + n >= FONT_MENU_PATH_SIZE || n >= VY_FONT_FILE_SIZE)
        return false;
    if (std::strchr(name, '\\') != nullptr)
        return false;
    if (std::char_traits<char16_t>::length(wide) > FONT_MENU_FILE_MAX_UNITS)
        return false;
    char back[VY_FONT_FILE_SIZE];
    WideToNarrowCopyN(back, sizeof back, wide);
    return std::strcmp(back, name) == 0;
}

// The log line of a listed file that the menu does not offer, with the reason.
void LeftOut(const char *reason, const char *name)
{
    LogPrint("Font file left out of the menu, %s: %s\n", reason, name);
}

void StringsFree(char16_t **strings, int count)
{
    if (strings == nullptr)
        return;
    for (int i = 0; i < count; i++)
        std::free(strings[i]);
    std::free(strings);
}

}  // namespace

int SearchRetrFont(ProAppData, int)
{
    char directory[FONT_MENU_PATH_SIZE];
    std::snprintf(directory, sizeof directory, "%.*s", (int)strnlen(fonts_dir, sizeof fonts_dir), fonts_dir);

    FontFileList sd;
    if (!FontFileListInit(&sd, directory)) {
        FontEnter(NULL, 0);
    } else if (FontFileMenuSelect(directory, &sd)) {
        size_t n = std::strlen(sd.selected);
        if (n == 0 || n >= sizeof TTF_s_f.file) {
            // Only names that fit are offered; anything else is refused, the font stays.
            ErrorPrint("VyxoraTEXT Bad font name: %s\n", sd.selected);
        } else {
            char previous[VY_FONT_FILE_SIZE];
            std::memcpy(previous, TTF_s_f.file, sizeof previous);
            previous[sizeof previous - 1] = '\0';
            std::memcpy(TTF_s_f.file, sd.selected, n + 1);
            ZOK_TextDataDone(&Textdata);
            STATUS_CHECK(ZOK_TextDataInit( &Textdata ));
            if (last_status == PRO_TK_OUT_OF_MEMORY)
                TextDataRestore(previous, TTF_s_f.str);  // a text too complex in the new font
        }
    }
    FontFileListFree(&sd);
    STATUS_CHECK(ProMenubuttonUnhighlight( "VYX TEXT", "Font" ));
    return 0;
}

int FontFileListInit(FontFileList *sd, const char *dir)
{
    std::memset(sd, 0, sizeof *sd);
    int status = ArrayInit(&sd->files, sizeof(char *), kFilesInitial, kFilesStep);
    if (status != DYNARRAY_OK) {
        ArrayStatusPrint(status);
        return 0;
    }
    if (FontList_scan(dir, &sd->files) != 1)
        return 0;
    size_t count = (size_t)ArrayCount(&sd->files);
    sd->w_files = (char16_t **)std::calloc(count + 1, sizeof(char16_t *));
    sd->w_names = (char16_t **)std::calloc(count + 1, sizeof(char16_t *));
    if (sd->w_files == nullptr || sd->w_names == nullptr)
        return 0;
    return 1;
}

int FontFileMenuSelect(const char *dir, FontFileList *sd)
{
    ProName menu_name;
    ProStringToWstring(menu_name, "SEL FONT");

    char path[FONT_MENU_PATH_SIZE];
    size_t dir_len = strnlen(dir, sizeof path);
    if (dir_len >= sizeof path || sd->w_files == nullptr || sd->w_names == nullptr)
        return 0;
    std::memcpy(path, dir, dir_len);

    // The buttons in the order of the listing; names that cannot be used and files that cannot
    // be fonts are left out, so the lists may end before count.
    int count = ArrayCount(&sd->files);
    int shown = 0;
    const char *previous = nullptr;
    for (int i = 0; i < count; i++) {
        char *name = nullptr;
        if (ArrayGet(&sd->files, &name, i) != DYNARRAY_OK || name == nullptr)
            continue;
        // The listing is sorted: names that differ only in letter case stand together.
        bool repeated = previous != nullptr && std::strcmp(previous, name) == 0;
        previous = name;
        if (repeated) {
            LeftOut("its name differs only in letter case from another file's", name);
            continue;
        }
        char16_t *wide = WideDup(name);
        if (wide == nullptr) {
            ErrorPrint(" Error: font menu, not enough memory !\n");
            return 0;
        }
        if (!FontFileNameUsable(dir_len, name, wide)) {
            LeftOut("its name does not fit", name);
            std::free(wide);
            continue;
        }
        std::memcpy(path + dir_len, name, std::strlen(name) + 1);
        // The name lookup would refuse such a file as well (and say so); left out here, it is
        // logged once and never offered.
        int kind = FontList_fileKind(path);
        if (kind == FONTLIST_FILE_NOT_REGULAR || kind == FONTLIST_FILE_TOO_LARGE) {
            LeftOut(kind == FONTLIST_FILE_NOT_REGULAR ? "it is not a regular file" : "it is larger than a font can be", name);
            std::free(wide);
            continue;
        }
        sd->w_files[shown] = wide;
        TTF_Font font;
        if (TTF_getFileFontName(&font, path, &(sd->w_names[shown])) != 1)
            return 0;
        shown++;
    }
    sd->w_files[shown] = WideDup("");
    sd->w_names[shown] = WideDup("");
    if (sd->w_files[shown] == nullptr || sd->w_names[shown] == nullptr) {
        ErrorPrint(" Error: font menu, not enough memory !\n");
        return 0;
    }

    // The chosen strings are the host's until its next string menu: read, never released.
    char16_t **w_selected = nullptr;
    int sel_count = 0;
    if (STATUS_CHECK(ProMenuStringsSelect( menu_name, sd->w_files, 1, sd->w_names, &w_selected, &sel_count )) != PRO_TK_NO_ERROR)
        return 0;
    if (sel_count <= 0 || w_selected == nullptr || w_selected[0] == nullptr) {
        LogPrint("\n No selection made...\n");
        return 0;
    }
    sd->selected = NarrowDup(w_selected[0]);
    if (sd->selected == nullptr)
        return 0;
    LogPrint("\n Selected font file is: %s\n", sd->selected);
    return 1;
}

void FontFileListFree(FontFileList *sd)
{
    int count = ArrayCount(&sd->files);
    for (int i = 0; i < count; i++) {
        char *name = nullptr;
        if (ArrayGet(&sd->files, &name, i) == DYNARRAY_OK)
            std::free(name);
    }
    ArrayFree(&sd->files);
    // Both lists hold count + 1 places; those never filled are null.
    StringsFree(sd->w_files, count + 1);
    sd->w_files = nullptr;
    StringsFree(sd->w_names, count + 1);
    sd->w_names = nullptr;
    std::free(sd->selected);
    sd->selected = nullptr;
}
