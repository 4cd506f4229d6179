// Growable array: one contiguous block of fixed-size elements that grows and shrinks by a fixed
// step. Elements are copied in and out by value (byte copies of the element size); the array
// never looks inside an element.
#pragma once

#include <cstdint>

enum {
    DYNARRAY_OK = 0,
    DYNARRAY_NO_MEMORY = -1,
    DYNARRAY_BAD_INDEX = -2,
    DYNARRAY_NOT_FOUND = -4,
};

struct DynArray {
    void* data;               // capacity x elemSize bytes; null after ArrayFree
    int32_t elemSize;         // bytes per element
    int32_t initialCapacity;  // capacity given at initialisation
    int32_t capacity;         // elements the block holds now
    int32_t growBy;           // growth (and shrink) step
    int32_t count;            // elements in use
};

// Comparator: negative when the element sorts before the key, 0 when equal, positive after.
typedef int (*ArrayCompareFn)(const void* element, const void* key, void* userData);
// Predicate of ArrayFindFirst / ArrayFindLast: non-zero for a wanted element.
typedef int (*ArrayPredicateFn)(const void* element, void* userData);
// Function of ArrayForEach.
typedef void (*ArrayForEachFn)(void* element, void* userData);

int ArrayInit(DynArray* array, int32_t elemSize, int32_t initialCapacity, int32_t growBy);
void ArrayFree(DynArray* array);
int32_t ArrayCount(const DynArray* array);
void* ArrayData(const DynArray* array);
int ArrayInsert(DynArray* array, const void* element, int32_t position);
int ArrayAdd(DynArray* array, const void* element);
int ArrayGet(const DynArray* array, void* destination, int32_t index);
int ArrayGetPtr(const DynArray* array, void** pointer, int32_t index);
int ArrayRemoveAll(DynArray* array);
int ArrayBinarySearch(const DynArray* array, const void* key, ArrayCompareFn comparator,
                      void* userData, int32_t* index);
void ArrayForEach(DynArray* array, ArrayForEachFn function, void* userData);
void ArrayStatusPrint(int status);

int32_t ArrayCapacity(const DynArray* array);
int32_t ArrayInitialCapacity(const DynArray* array);
int32_t ArrayElemSize(const DynArray* array);
int32_t ArrayGrowBy(const DynArray* array);
int ArraySet(DynArray* array, const void* element, int32_t index);
int ArrayRemove(DynArray* array, int32_t index);
int ArrayFind(const DynArray* array, const void* key, ArrayCompareFn comparator, void* userData,
              int32_t* index);
int ArrayBinarySearchValue(const DynArray* array, const void* key, ArrayCompareFn comparator,
                           void* userData, int32_t* index);
int ArrayFindFirst(const DynArray* array, ArrayPredicateFn predicate, void* userData,
                   int32_t* index);
int ArrayFindLast(const DynArray* array, ArrayPredicateFn predicate, void* userData,
                  int32_t* index);

// Used inside the module: mode 0 back to initialCapacity, > 0 grow by growBy, < 0 shrink by it.
int ArrayResize(DynArray* array, int mode);
