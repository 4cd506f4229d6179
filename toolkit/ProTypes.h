#pragma once

// Base types of the toolkit interface: the status type, booleans, wide-string buffers, points,
// vectors and matrices, models and model items.
//
// Wide strings are char16_t UTF-16 code units ending in a zero unit; narrow strings are UTF-8.
// Every "enumerated" type is a plain int with named constants, so that values of one kind can
// be passed where the host takes another (a model type as an item type, say), as the host's
// C interface allows.

#include <stddef.h>

#ifdef __cplusplus
#define PRO_BEGIN_C_DECLS extern "C" {
#define PRO_END_C_DECLS }
#else
#define PRO_BEGIN_C_DECLS
#define PRO_END_C_DECLS
#endif

// Every toolkit call is exported by the host library; the plug-in's two entries by the plug-in.
#define PRO_TK_EXPORT __attribute__((visibility("default")))

PRO_BEGIN_C_DECLS

// ---- Status -------------------------------------------------------------------------------
// Every toolkit call returns the host's status: 0 success, a negative value a failure.
typedef int ProError;
enum ProErrors {
    PRO_TK_NO_ERROR = 0,
    PRO_TK_GENERAL_ERROR = -1,
    PRO_TK_BAD_INPUTS = -2,
    PRO_TK_USER_ABORT = -3,
    PRO_TK_E_NOT_FOUND = -4,
    PRO_TK_E_FOUND = -5,
    PRO_TK_LINE_TOO_LONG = -6,
    PRO_TK_CONTINUE = -7,
    PRO_TK_BAD_CONTEXT = -8,
    PRO_TK_NOT_IMPLEMENTED = -9,
    PRO_TK_OUT_OF_MEMORY = -10,
    PRO_TK_COMM_ERROR = -11,
    PRO_TK_NO_CHANGE = -12,
    PRO_TK_SUPP_PARENTS = -13,
    PRO_TK_PICK_ABOVE = -14,
    PRO_TK_INVALID_DIR = -15,
    PRO_TK_INVALID_FILE = -16,
    PRO_TK_CANT_WRITE = -17,
    PRO_TK_INVALID_TYPE = -18,
    PRO_TK_INVALID_PTR = -19,
    PRO_TK_UNAV_SEC = -20,
    PRO_TK_INVALID_MATRIX = -21,
    PRO_TK_INVALID_NAME = -22,
    PRO_TK_NOT_EXIST = -23,
    PRO_TK_CANT_OPEN = -24,
    PRO_TK_ABORT = -25,
    PRO_TK_NOT_VALID = -26,
    PRO_TK_INVALID_ITEM = -27,
    PRO_TK_MSG_NOT_FOUND = -28,
    PRO_TK_MSG_NO_TRANS = -29,
    PRO_TK_MSG_FMT_ERROR = -30,
    PRO_TK_MSG_USER_QUIT = -31,
    PRO_TK_MSG_TOO_LONG = -32,
    PRO_TK_CANT_ACCESS = -33,
    PRO_TK_OBSOLETE_FUNC = -34,
    PRO_TK_NO_COORD_SYSTEM = -35,
    PRO_TK_E_AMBIGUOUS = -36,
    PRO_TK_E_DEADLOCK = -37,
    PRO_TK_E_BUSY = -38,
    PRO_TK_E_IN_USE = -39,
    PRO_TK_NO_LICENSE = -40,
    PRO_TK_BSPL_UNSUITABLE_DEGREE = -41,
    PRO_TK_BSPL_NON_STD_END_KNOTS = -42,
    PRO_TK_BSPL_MULTI_INNER_KNOTS = -43,
    PRO_TK_BAD_SRF_CRV = -44,
    PRO_TK_EMPTY = -45
};

// ---- Basic values -------------------------------------------------------------------------
typedef int ProBoolean;
enum { PRO_B_FALSE = 0, PRO_B_TRUE = 1 };

// "No value" for an index, a window id and similar arguments.
#define PRO_VALUE_UNUSED (-1)

typedef void *ProAppData;

// Wide-string buffers of the host, in char16_t units (terminator included).
#define PRO_NAME_SIZE 32
#define PRO_LINE_SIZE 81
#define PRO_PATH_SIZE 260
#define PRO_MSG_SIZE 80
typedef char16_t ProName[PRO_NAME_SIZE];
typedef char16_t ProLine[PRO_LINE_SIZE];
typedef char16_t ProPath[PRO_PATH_SIZE];
typedef char16_t ProMsg[PRO_MSG_SIZE];
typedef char16_t ProFileName[PRO_PATH_SIZE];

// Points, vectors and matrices. A 4x4 matrix is stored by rows.
typedef double Pro2dPnt[2];
typedef double Pro3dPnt[3];
typedef double ProVector[3];
typedef double ProMatrix[4][4];

// ---- Models and model items -----------------------------------------------------------------
typedef struct vyx_model_tag *ProMdl;
typedef ProMdl ProSolid;
typedef ProMdl ProPart;

// Object (model item) types.
typedef int ProType;
enum ProTypes {
    PRO_TYPE_UNUSED = 0,
    PRO_ASSEMBLY = 1,
    PRO_PART = 2,
    PRO_FEATURE = 3,
    PRO_DRAWING = 4,
    PRO_SURFACE = 5,
    PRO_EDGE = 6,
    PRO_CURVE = 7,
    PRO_POINT = 8,
    PRO_AXIS = 9,
    PRO_CSYS = 10,
    PRO_EXTOBJ = 11,
    PRO_PARAMETER = 12
};

// Model types (the same numbers as the object types of the models).
typedef int ProMdlType;
enum ProMdlTypes {
    PRO_MDL_UNUSED = 0,
    PRO_MDL_ASSEMBLY = PRO_ASSEMBLY,
    PRO_MDL_PART = PRO_PART,
    PRO_MDL_DRAWING = PRO_DRAWING
};

// A model item: its type, its id in the owner model, and the owner.
typedef struct {
    ProType type;
    int id;
    ProMdl owner;
} ProModelitem;
typedef ProModelitem ProGeomitem;
typedef ProModelitem ProFeature;

// A path to a component of an assembly; the add-in always passes NULL.
#define PRO_MAX_ASSEM_LEVEL 25
typedef struct {
    ProMdl owner;
    int comp_id_table[PRO_MAX_ASSEM_LEVEL];
    int table_num;
} ProAsmcomppath;

// ---- Host modes ----------------------------------------------------------------------------
typedef int ProMode;
enum ProModes {
    PRO_MODE_UNUSED = -1,
    PRO_MODE_ASSEMBLY = 0,
    PRO_MODE_PART = 1,
    PRO_MODE_DRAWING = 2,
    PRO_MODE_SKETCH = 3
};

// ---- Colours and line styles ----------------------------------------------------------------
typedef int ProColortype;
enum ProColortypes {
    PRO_COLOR_LETTER = 0,
    PRO_COLOR_HIGHLITE = 1,
    PRO_COLOR_DRAWING = 2,
    PRO_COLOR_BACKGROUND = 3,
    PRO_COLOR_HALF_TONE = 4,
    PRO_COLOR_EDGE_HIGHLITE = 5,
    PRO_COLOR_DIMMED = 6,
    PRO_COLOR_ERROR = 7,
    PRO_COLOR_SHEETMETAL = 8,
    PRO_COLOR_WARNING = 9
};

typedef int ProLinestyle;
enum ProLinestyles {
    PRO_LINESTYLE_SOLID = 0,
    PRO_LINESTYLE_DOT = 1,
    PRO_LINESTYLE_CENTERLINE = 2,
    PRO_LINESTYLE_PHANTOM = 3
};

PRO_END_C_DECLS
