#pragma once

// Host arrays. A ProArray handle points straight at the first element, so that the caller can
// index it like a C array; the host keeps the size and capacity in front of it. Adding may
// move the elements: every call that can grow an array takes the address of the handle.

#include "ProTypes.h"

PRO_BEGIN_C_DECLS

typedef void *ProArray;

// A new array of n_objs elements (zero-filled) of obj_size bytes; the capacity grows by
// reallocation_size elements at a time.
PRO_TK_EXPORT ProError ProArrayAlloc(int n_objs, int obj_size, int reallocation_size, ProArray *p_array);
PRO_TK_EXPORT ProError ProArrayFree(ProArray *p_array);
PRO_TK_EXPORT ProError ProArraySizeGet(ProArray array, int *p_size);
// Inserts n_objects elements copied from p_object before element index; PRO_VALUE_UNUSED
// appends them at the end.
PRO_TK_EXPORT ProError ProArrayObjectAdd(ProArray *p_array, int index, int n_objects, void *p_object);
// Removes n_objects elements from element index on; PRO_VALUE_UNUSED removes the last
// n_objects elements.
PRO_TK_EXPORT ProError ProArrayObjectRemove(ProArray *p_array, int index, int n_objects);

PRO_END_C_DECLS
