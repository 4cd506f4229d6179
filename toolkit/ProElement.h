#pragma once

// Element trees, element paths and values.

#include "ProSelection.h"

PRO_BEGIN_C_DECLS

typedef struct vyx_element_tag *ProElement;
typedef struct vyx_elempath_tag *ProElempath;
typedef struct vyx_value_tag *ProValue;
typedef int ProElemId;

// The root element of a feature's tree.
#define PRO_E_FEATURE_TREE 386

typedef int ProValueDataType;
enum ProValueDataTypes {
    PRO_VALUE_TYPE_NONE = -1,
    PRO_VALUE_TYPE_INT = 1,
    PRO_VALUE_TYPE_DOUBLE = 2,
    PRO_VALUE_TYPE_POINTER = 3,
    PRO_VALUE_TYPE_STRING = 4,
    PRO_VALUE_TYPE_WSTRING = 5,
    PRO_VALUE_TYPE_SELECTION = 6,
    PRO_VALUE_TYPE_TRANSFORM = 7,
    PRO_VALUE_TYPE_BOOLEAN = 8
};

// A value: its type, then an 8-byte value. A selection value is copied by the host when it is
// set; strings are copied too.
typedef struct {
    ProValueDataType type;
    union {
        int i;
        double d;
        void *p;
        char *s;
        char16_t *w;
        ProSelection r;
        ProBoolean b;
    } v;
} ProValueData;

PRO_TK_EXPORT ProError ProValueAlloc(ProValue *value);
PRO_TK_EXPORT ProError ProValueDataSet(ProValue value, ProValueData *data);
PRO_TK_EXPORT ProError ProValueDataGet(ProValue value, ProValueData *data);
PRO_TK_EXPORT ProError ProValueFree(ProValue value);

// Elements. An element takes over the value set on it; a tree owns its elements.
PRO_TK_EXPORT ProError ProElementAlloc(ProElemId id, ProElement *element);
PRO_TK_EXPORT ProError ProElementFree(ProElement *element);
PRO_TK_EXPORT ProError ProElementValueSet(ProElement element, ProValue value);
PRO_TK_EXPORT ProError ProElementValueGet(ProElement element, ProValue *value);

// Element paths: a list of items, each an element id (or an index among equal ids).
typedef int ProElempathItemtype;
enum { PRO_ELEM_PATH_ITEM_TYPE_ID = 1, PRO_ELEM_PATH_ITEM_TYPE_INDEX = 2 };

typedef struct {
    ProElempathItemtype type;
    union {
        int elem_id;
        int elem_index;
    } path_item;
} ProElempathItem;

PRO_TK_EXPORT ProError ProElempathAlloc(ProElempath *path);
PRO_TK_EXPORT ProError ProElempathDataSet(ProElempath path, ProElempathItem items[], int n_items);
PRO_TK_EXPORT ProError ProElempathFree(ProElempath *path);

// A NULL path adds element as the last child of parent.
PRO_TK_EXPORT ProError ProElemtreeElementAdd(ProElement parent, ProElempath path, ProElement element);
// The element at path below tree (the tree keeps it).
PRO_TK_EXPORT ProError ProElemtreeElementGet(ProElement tree, ProElempath path, ProElement *element);
// Takes the element at path out of the tree; the caller owns it afterwards.
PRO_TK_EXPORT ProError ProElemtreeElementRemove(ProElement tree, ProElempath path, ProElement *element);

PRO_END_C_DECLS
