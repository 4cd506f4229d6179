// Host arrays. The handle points at the first element; a header in front of it keeps the
// element size, count and capacity. The host knows every live array, so that a stale or
// foreign handle is refused instead of being read.

#include "host.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <unordered_set>

namespace vyx::host {

namespace {

const size_t max_array_bytes = size_t(1) << 30;

struct alignas(16) Header {
    int size;
    int capacity;
    int obj_size;
    int step;
    bool host_owned;
};

std::unordered_set<void *> &live()
{
    static std::unordered_set<void *> arrays;
    return arrays;
}

Header *header(ProArray array)
{
    return reinterpret_cast<Header *>(static_cast<char *>(array) - sizeof(Header));
}

// A new block for capacity elements; nullptr when the size overflows or memory runs out.
Header *allocate(int capacity, int obj_size)
{
    size_t bytes = static_cast<size_t>(capacity) * static_cast<size_t>(obj_size);
    if (obj_size > 0 && bytes / static_cast<size_t>(obj_size) != static_cast<size_t>(capacity))
        return nullptr;
    // The host keeps no array above 1 GiB: a larger request is answered as out of memory.
    if (bytes > max_array_bytes)
        return nullptr;
    return static_cast<Header *>(std::calloc(1, sizeof(Header) + (bytes == 0 ? 1 : bytes)));
}

ProArray data_of(Header *h)
{
    return reinterpret_cast<char *>(h) + sizeof(Header);
}

ProError make(int n_objs, int obj_size, int step, bool host_owned, ProArray *out)
{
    int capacity = n_objs > step ? n_objs : step;
    Header *h = allocate(capacity, obj_size);
    if (h == nullptr)
        return PRO_TK_OUT_OF_MEMORY;
    h->size = n_objs;
    h->capacity = capacity;
    h->obj_size = obj_size;
    h->step = step;
    h->host_owned = host_owned;
    *out = data_of(h);
    live().insert(*out);
    return PRO_TK_NO_ERROR;
}

// Grows the array to hold at least need elements; the handle may move. The capacity grows by
// half of itself at least, as a real host array does (the reallocation step is a hint for the
// least growth), so that appending one element at a time costs amortised constant time; near
// the host's size limit it grows to what is needed only.
ProError reserve(ProArray *array, int need)
{
    Header *h = header(*array);
    if (need <= h->capacity)
        return PRO_TK_NO_ERROR;
    long step = h->step > h->capacity / 2 ? h->step : h->capacity / 2;
    long grown = static_cast<long>(h->capacity) + step;
    const long limit = static_cast<long>(max_array_bytes / static_cast<size_t>(h->obj_size));
    if (grown > limit)
        grown = limit;
    long capacity = need > grown ? need : grown;
    if (capacity > std::numeric_limits<int>::max())
        return PRO_TK_OUT_OF_MEMORY;
    Header *bigger = allocate(static_cast<int>(capacity), h->obj_size);
    if (bigger == nullptr)
        return PRO_TK_OUT_OF_MEMORY;
    std::memcpy(bigger, h, sizeof(Header) + static_cast<size_t>(h->size) * h->obj_size);
    bigger->capacity = static_cast<int>(capacity);
    live().erase(*array);
    std::free(h);
    *array = data_of(bigger);
    live().insert(*array);
    return PRO_TK_NO_ERROR;
}

ProError add(ProArray *p_array, int index, int n_objects, const void *p_object)
{
    Header *h = header(*p_array);
    if (index == PRO_VALUE_UNUSED)
        index = h->size;
    if (index < 0 || index > h->size || n_objects < 0 || p_object == nullptr)
        return PRO_TK_BAD_INPUTS;
    if (n_objects == 0)
        return PRO_TK_NO_ERROR;
    if (n_objects > std::numeric_limits<int>::max() - h->size)
        return PRO_TK_OUT_OF_MEMORY;
    // The new elements may come from the array itself: copy them before it moves.
    size_t bytes = static_cast<size_t>(n_objects) * h->obj_size;
    void *copy = std::malloc(bytes);
    if (copy == nullptr)
        return PRO_TK_OUT_OF_MEMORY;
    std::memcpy(copy, p_object, bytes);
    ProError status = reserve(p_array, h->size + n_objects);
    if (status != PRO_TK_NO_ERROR) {
        std::free(copy);
        return status;
    }
    h = header(*p_array);
    char *data = static_cast<char *>(*p_array);
    std::memmove(data + static_cast<size_t>(index + n_objects) * h->obj_size, data + static_cast<size_t>(index) * h->obj_size,
                 static_cast<size_t>(h->size - index) * h->obj_size);
    std::memcpy(data + static_cast<size_t>(index) * h->obj_size, copy, bytes);
    std::free(copy);
    h->size += n_objects;
    return PRO_TK_NO_ERROR;
}

// Frees the arrays the plug-in left; the host's own stay.
std::string release_arrays()
{
    std::vector<void *> left;
    for (void *a : live())
        if (!header(a)->host_owned)
            left.push_back(a);
    for (void *a : left) {
        live().erase(a);
        std::free(header(a));
    }
    return left.empty() ? "" : std::to_string(left.size()) + " array(s)";
}

const bool unload_registered = (on_unload(release_arrays), true);

}  // namespace

bool array_is_live(ProArray array)
{
    return array != nullptr && live().count(array) != 0;
}

int array_size(ProArray array)
{
    return array_is_live(array) ? header(array)->size : 0;
}

ProArray host_array_new(int obj_size, bool host_owned)
{
    ProArray array = nullptr;
    if (make(0, obj_size, 8, host_owned, &array) != PRO_TK_NO_ERROR)
        throw std::bad_alloc();
    return array;
}

void host_array_push(ProArray *array, const void *object)
{
    if (add(array, PRO_VALUE_UNUSED, 1, object) != PRO_TK_NO_ERROR)
        throw std::bad_alloc();
}

void host_array_free(ProArray *array)
{
    if (array != nullptr && array_is_live(*array)) {
        live().erase(*array);
        std::free(header(*array));
        *array = nullptr;
    }
}

}  // namespace vyx::host

using namespace vyx::host;

extern "C" ProError ProArrayAlloc(int n_objs, int obj_size, int reallocation_size, ProArray *p_array)
{
    VYXHOST_CALL();
    if (p_array == nullptr || n_objs < 0 || obj_size <= 0 || reallocation_size <= 0)
        return PRO_TK_BAD_INPUTS;
    return make(n_objs, obj_size, reallocation_size, false, p_array);
}

extern "C" ProError ProArrayFree(ProArray *p_array)
{
    VYXHOST_CALL();
    if (p_array == nullptr || !array_is_live(*p_array) || header(*p_array)->host_owned)
        return PRO_TK_BAD_INPUTS;
    host_array_free(p_array);
    return PRO_TK_NO_ERROR;
}

extern "C" ProError ProArraySizeGet(ProArray array, int *p_size)
{
    VYXHOST_CALL();
    if (p_size == nullptr || !array_is_live(array))
        return PRO_TK_BAD_INPUTS;
    *p_size = header(array)->size;
    return PRO_TK_NO_ERROR;
}

extern "C" ProError ProArrayObjectAdd(ProArray *p_array, int index, int n_objects, void *p_object)
{
    VYXHOST_CALL();
    if (p_array == nullptr || !array_is_live(*p_array) || header(*p_array)->host_owned)
        return PRO_TK_BAD_INPUTS;
    return add(p_array, index, n_objects, p_object);
}

extern "C" ProError ProArrayObjectRemove(ProArray *p_array, int index, int n_objects)
{
    VYXHOST_CALL();
    if (p_array == nullptr || !array_is_live(*p_array) || header(*p_array)->host_owned)
        return PRO_TK_BAD_INPUTS;
    Header *h = header(*p_array);
    if (n_objects < 0 || n_objects > h->size)
        return PRO_TK_BAD_INPUTS;
    if (index == PRO_VALUE_UNUSED)
        index = h->size - n_objects;
    if (index < 0 || index > h->size - n_objects)
        return PRO_TK_BAD_INPUTS;
    char *data = static_cast<char *>(*p_array);
    std::memmove(data + static_cast<size_t>(index) * h->obj_size,
                 data + static_cast<size_t>(index + n_objects) * h->obj_size,
                 static_cast<size_t>(h->size - index - n_objects) * h->obj_size);
    h->size -= n_objects;
    return PRO_TK_NO_ERROR;
}
