/*
 * Keeps elements as raw bytes in one heap block that is resized in steps of growBy, with all
 * element addresses computed from the index and elemSize. Additions go through ArrayInsert, which
 * grows the block when it is full, while ArrayRemove and ArrayRemoveAll give memory back; they all
 * rely on ArrayResize, which keeps count within capacity. ArrayInit must come first, and after
 * ArrayFree the null block makes insertions fail until the next ArrayInit. Pointers handed out by
 * ArrayData or ArrayGetPtr hold only until the block is next resized or its elements are shifted.
 * The searches report a position through index and leave the array unchanged.
 */
#include "fontlib/dynarray.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Bytes of n elements, or 0 when the product does not fit (or n is negative).
size_t blockBytes(const DynArray* array, int64_t n) {
    if (n < 0 || array->elemSize <= 0) return 0;
    const uint64_t bytes = static_cast<uint64_t>(n) * static_cast<uint64_t>(array->elemSize);
    // The 64-bit product of two positive 32-bit values cannot wrap, so the limit is tested on the
    // true size. Callers take 0 as a refusal.
    if (bytes > static_cast<uint64_t>(INT32_MAX) * 16) return 0;
    return static_cast<size_t>(bytes);
}

char* elementAt(const DynArray* array, int32_t index) {
    return static_cast<char*>(array->data) + static_cast<size_t>(index) * static_cast<size_t>(array->elemSize);
}

}  // namespace

int ArrayInit(DynArray* array, int32_t elemSize, int32_t initialCapacity, int32_t growBy) {
    // Non-positive arguments are replaced rather than refused; a step of at least 1 is what lets
    // one growth make room for one more element.
    if (elemSize <= 0) elemSize = 4;
    if (initialCapacity <= 0) initialCapacity = 1;
    if (growBy <= 0) growBy = 10;
    array->elemSize = elemSize;
    array->initialCapacity = initialCapacity;
    // Capacity stays 0 and data null until the allocation succeeds, so a failed initialisation
    // leaves an array that ArrayFree accepts and ArrayInsert refuses.
    array->capacity = 0;
    array->growBy = growBy;
    array->count = 0;
    array->data = nullptr;
    const size_t bytes = blockBytes(array, initialCapacity);
    void* block = bytes ? std::calloc(1, bytes) : nullptr;
    if (!block) return DYNARRAY_NO_MEMORY;
    array->data = block;
    array->capacity = initialCapacity;
    return DYNARRAY_OK;
}

void ArrayFree(DynArray* array) {
    array->count = 0;
    array->growBy = 0;
    array->capacity = 0;
    // With an element size of 0, blockBytes returns 0, so ArrayResize cannot bring a freed array
    // back to life.
    array->elemSize = 0;
    if (array->data) std::free(array->data);
    array->data = nullptr;
}

int32_t ArrayCount(const DynArray* array) { return array->count; }
void* ArrayData(const DynArray* array) { return array->data; }
int32_t ArrayCapacity(const DynArray* array) { return array->capacity; }
int32_t ArrayInitialCapacity(const DynArray* array) { return array->initialCapacity; }
int32_t ArrayElemSize(const DynArray* array) { return array->elemSize; }
int32_t ArrayGrowBy(const DynArray* array) { return array->growBy; }

int ArrayResize(DynArray* array, int mode) {
    int64_t capacity;
    if (mode == 0)
        capacity = array->initialCapacity;
    else if (mode > 0)
        capacity = static_cast<int64_t>(array->capacity) + array->growBy;
    else
        capacity = static_cast<int64_t>(array->capacity) - array->growBy;
    // A block smaller than count would cut off live elements, so such a shrink is refused and
    // nothing changes.
    if (capacity <= 0 || capacity > INT32_MAX || capacity < array->count) return DYNARRAY_NO_MEMORY;
    const size_t bytes = blockBytes(array, capacity);
    if (bytes == 0) return DYNARRAY_NO_MEMORY;
    // The result goes to a local first: when realloc fails the old block is still valid and stays
    // owned by the array.
    void* block = std::realloc(array->data, bytes);
    if (!block) return DYNARRAY_NO_MEMORY;
    array->data = block;
    array->capacity = static_cast<int32_t>(capacity);
    return DYNARRAY_OK;
}

int ArrayInsert(DynArray* array, const void* element, int32_t position) {
    if (!array->data) return DYNARRAY_NO_MEMORY;  // a freed array holds no block
    // A position outside 0..count means append, so -1 can be passed to add at the end.
    if (position < 0 || position > array->count) position = array->count;
    // Growth comes before the slot address is taken, because realloc may move the block. On
    // failure the array is as it was.
    if (array->count >= array->capacity) {
        const int status = ArrayResize(array, 1);
        if (status != DYNARRAY_OK) return status;
    }
    const size_t size = static_cast<size_t>(array->elemSize);
    char* at = elementAt(array, position);
    // The ranges overlap, hence memmove. Inserting at 1 with 4 elements shifts 3 of them up; at
    // the end it moves 0 bytes.
    std::memmove(at + size, at, static_cast<size_t>(array->count - position) * size);
    std::memcpy(at, element, size);
    ++array->count;
    return DYNARRAY_OK;
}

int ArrayAdd(DynArray* array, const void* element) { return ArrayInsert(array, element, array->count); }

int ArrayGet(const DynArray* array, void* destination, int32_t index) {
    if (index < 0 || index >= array->count) return DYNARRAY_BAD_INDEX;
    std::memcpy(destination, elementAt(array, index), static_cast<size_t>(array->elemSize));
    return DYNARRAY_OK;
}

int ArrayGetPtr(const DynArray* array, void** pointer, int32_t index) {
    if (index < 0 || index >= array->count) {
        *pointer = nullptr;
        return DYNARRAY_BAD_INDEX;
    }
    *pointer = elementAt(array, index);
    return DYNARRAY_OK;
}

int ArraySet(DynArray* array, const void* element, int32_t index) {
    // An index outside the array appends instead of failing: setting index 7 with 3 elements
    // stores it at index 3.
    if (index < 0 || index >= array->count) return ArrayAdd(array, element);
    std::memcpy(elementAt(array, index), element, static_cast<size_t>(array->elemSize));
    return DYNARRAY_OK;
}

int ArrayRemoveAll(DynArray* array) {
    // Count is cleared before the resize, which would otherwise refuse an initial capacity below
    // it. Elements that own memory must be released by the caller beforehand, as only their bytes
    // are dropped here.
    array->count = 0;
    if (!array->data) return DYNARRAY_NO_MEMORY;
    const int status = ArrayResize(array, 0);
    if (status != DYNARRAY_OK) return status;
    std::memset(array->data, 0, blockBytes(array, array->capacity));
    return DYNARRAY_OK;
}

int ArrayRemove(DynArray* array, int32_t index) {
    if (index < 0 || index >= array->count) return DYNARRAY_BAD_INDEX;
    const size_t size = static_cast<size_t>(array->elemSize);
    char* at = elementAt(array, index);
    std::memmove(at, at + size, static_cast<size_t>(array->count - index - 1) * size);
    --array->count;
    // Shrinks by one step once a whole step is spare, and not while count is below the initial
    // capacity. With initial capacity 4 and step 10, a fifth element grows the block to 14;
    // removing it leaves 4, and 14 >= 4 + 10 brings the capacity back to 4.
    if (array->count >= array->initialCapacity &&
        static_cast<int64_t>(array->capacity) >= static_cast<int64_t>(array->count) + array->growBy)
        return ArrayResize(array, -1);
    return DYNARRAY_OK;
}

namespace {

// The binary search of both orders: `order` is 1 for an array kept in ascending order of the
// comparator (a positive result moves to the lower half) and -1 for a descending one.
int binarySearch(const DynArray* array, const void* key, ArrayCompareFn comparator, void* userData,
                 int32_t* index, int order) {
    int32_t low = 0, high = array->count - 1;
    while (low <= high) {
        // Written this way so that the sum of two large indices cannot overflow.
        const int32_t middle = low + (high - low) / 2;
        const int result = comparator(elementAt(array, middle), key, userData);
        // Among equal elements this stops at whichever is probed first, not necessarily the first
        // in order.
        if (result == 0) {
            *index = middle;
            return DYNARRAY_OK;
        }
        // On a miss, low ends at the place where the key would keep the order. In ascending {10,
        // 20, 30} with key 25, 20 sends low to 2, 30 sends high to 1, and the index is 2, ready
        // for ArrayInsert.
        if ((result > 0) == (order > 0))
            high = middle - 1;
        else
            low = middle + 1;
    }
    *index = low;
    return DYNARRAY_NOT_FOUND;
}

}  // namespace

int ArrayBinarySearch(const DynArray* array, const void* key, ArrayCompareFn comparator,
                      void* userData, int32_t* index) {
    return binarySearch(array, key, comparator, userData, index, 1);
}

int ArrayBinarySearchValue(const DynArray* array, const void* key, ArrayCompareFn comparator,
                           void* userData, int32_t* index) {
    // Same comparator, reversed array: in {30, 20, 10} with key 25, the negative result at 20
    // moves to the lower half, and the search ends with index 1.
    return binarySearch(array, key, comparator, userData, index, -1);
}

int ArrayFind(const DynArray* array, const void* key, ArrayCompareFn comparator, void* userData,
              int32_t* index) {
    // A linear scan, so the array needs no order and the first equal element is returned; a miss
    // sets index to count, the append position.
    for (int32_t i = 0; i < array->count; ++i) {
        if (comparator(elementAt(array, i), key, userData) == 0) {
            *index = i;
            return DYNARRAY_OK;
        }
    }
    *index = array->count;
    return DYNARRAY_NOT_FOUND;
}

int ArrayFindFirst(const DynArray* array, ArrayPredicateFn predicate, void* userData,
                   int32_t* index) {
    for (int32_t i = 0; i < array->count; ++i) {
        if (predicate(elementAt(array, i), userData)) {
            *index = i;
            return DYNARRAY_OK;
        }
    }
    // Unlike ArrayFind, a miss leaves *index untouched, so the status must be checked before using
    // it.
    return DYNARRAY_NOT_FOUND;
}

int ArrayFindLast(const DynArray* array, ArrayPredicateFn predicate, void* userData,
                  int32_t* index) {
    for (int32_t i = array->count - 1; i >= 0; --i) {
        if (predicate(elementAt(array, i), userData)) {
            *index = i;
            return DYNARRAY_OK;
        }
    }
    return DYNARRAY_NOT_FOUND;
}

void ArrayForEach(DynArray* array, ArrayForEachFn function, void* userData) {
    // Each call gets the address inside the block, so the function can change elements in place;
    // count is read again at every step.
    for (int32_t i = 0; i < array->count; ++i) function(elementAt(array, i), userData);
}

void ArrayStatusPrint(int status) {
    const char* text = nullptr;
    switch (status) {
    case DYNARRAY_OK: text = "\nArray: Operation successful. \n"; break;
    case DYNARRAY_NO_MEMORY: text = "\nArray: Out of memory. \n"; break;
    case DYNARRAY_BAD_INDEX: text = "\nArray: Bad value or index. \n"; break;
    case DYNARRAY_NOT_FOUND: text = "\nArray: Item not found. \n"; break;
    // An unknown status prints nothing.
    default: return;
    }
    std::fputs(text, stderr);
}
