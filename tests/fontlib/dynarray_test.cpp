// The growable array: linear growth, insert and remove positions, searches, status texts.
// Tables of cases run each case as a test of its own, named after its row.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "case_names.h"
#include "fontlib/dynarray.h"

namespace {

// The element comes first and the key second, and the sign tells how the element stands to the
// key. Comparing instead of subtracting avoids overflow for values far apart.
int compareInt(const void* element, const void* key, void*) {
    const int a = *static_cast<const int*>(element), b = *static_cast<const int*>(key);
    return a < b ? -1 : a > b ? 1 : 0;
}

int isEven(const void* element, void*) { return *static_cast<const int*>(element) % 2 == 0; }

// Copies the elements out, so the result stays valid when a later call moves or frees the array's
// block. It reads the block as int and so suits only arrays with elements of that size.
std::vector<int> contents(const DynArray& a) {
    const int* data = static_cast<const int*>(ArrayData(&a));
    return std::vector<int>(data, data + ArrayCount(&a));
}

// Owns an int array for the length of a test and frees it on every way out, also when an ASSERT
// returns early. The default 0 for capacity and step makes ArrayInit use its own values, 1 and 10,
// and the growth figures in the tests below depend on them.
struct Ints {
    DynArray a{};
    explicit Ints(std::vector<int> values = {}, int initial = 0, int grow = 0) {
        // EXPECT is used because a failing ASSERT returns from the function, which GoogleTest does
        // not allow in a constructor.
        EXPECT_EQ(ArrayInit(&a, sizeof(int), initial, grow), DYNARRAY_OK);
        for (int v : values) EXPECT_EQ(ArrayAdd(&a, &v), DYNARRAY_OK);
    }
    ~Ints() { ArrayFree(&a); }
};

// The case: the value given for the element size, the initial capacity and the step alike.
class InitReplacesNonPositiveValues : public testing::TestWithParam<int> {};

TEST_P(InitReplacesNonPositiveValues, ByDefaults) {
    const int v = GetParam();
    DynArray a{};
    ASSERT_EQ(ArrayInit(&a, v, v, v), DYNARRAY_OK);
    // The replacements differ by parameter: element size 4, initial capacity 1, step 10.
    EXPECT_EQ(ArrayElemSize(&a), 4);
    EXPECT_EQ(ArrayInitialCapacity(&a), 1);
    EXPECT_EQ(ArrayCapacity(&a), 1);
    EXPECT_EQ(ArrayGrowBy(&a), 10);
    EXPECT_EQ(ArrayCount(&a), 0);
    // Reads the one allocated element although the count is 0: the block is there from the start
    // and is filled with zeros.
    EXPECT_EQ(*static_cast<int*>(ArrayData(&a)), 0);
    ArrayFree(&a);
    EXPECT_EQ(ArrayData(&a), nullptr);
    EXPECT_EQ(ArrayCapacity(&a), 0);
    EXPECT_EQ(ArrayElemSize(&a), 0);
    EXPECT_EQ(ArrayInitialCapacity(&a), 1);  // kept by ArrayFree
}

INSTANTIATE_TEST_SUITE_P(DynArray, InitReplacesNonPositiveValues, testing::Values(0, -1, -100),
                         [](const testing::TestParamInfo<int>& info) {
                             // GoogleTest takes only letters, digits and underscores in a test
                             // name, so the space and the minus sign have to go through
                             // Identifier.
                             return casenames::Identifier("value " + std::to_string(info.param));
                         });

TEST(DynArray, GrowsLinearlyByItsStep) {
    Ints ints;
    std::vector<int> capacities;
    // The block grows only when an element no longer fits: 1, then 11 at the second element, 21 at
    // the twelfth and 31 at the twenty-second. Entry i of capacities is the capacity after i + 1
    // elements.
    for (int i = 0; i < 22; ++i) {
        ASSERT_EQ(ArrayAdd(&ints.a, &i), DYNARRAY_OK);
        capacities.push_back(ArrayCapacity(&ints.a));
    }
    EXPECT_EQ(capacities[0], 1);
    EXPECT_EQ(capacities[1], 11);   // the second element
    EXPECT_EQ(capacities[10], 11);
    EXPECT_EQ(capacities[11], 21);  // the twelfth
    EXPECT_EQ(capacities[21], 31);
    EXPECT_EQ(ArrayCount(&ints.a), 22);
    EXPECT_EQ(contents(ints.a).back(), 21);
}

struct InsertCase {
    int position;
    std::vector<int> expected;
};

void PrintTo(const InsertCase& c, std::ostream* os) { *os << "position " << c.position; }

class InsertPositions : public testing::TestWithParam<InsertCase> {};

TEST_P(InsertPositions, PutTheElementThereOrAtTheEnd) {
    const InsertCase& c = GetParam();
    Ints ints({1, 2, 3});
    const int nine = 9;
    // A position outside the array is no error here, unlike in ArrayGet: the element is appended
    // and the status is still DYNARRAY_OK.
    EXPECT_EQ(ArrayInsert(&ints.a, &nine, c.position), DYNARRAY_OK);
    EXPECT_EQ(contents(ints.a), c.expected) << "position " << c.position;
}

// With three elements, 3 is the ordinary append position, while -1, 4 and 1000 fall outside and
// end up there too. Positions 0 and 2 move the later elements up by one.
INSTANTIATE_TEST_SUITE_P(DynArray, InsertPositions,
                         testing::ValuesIn(std::vector<InsertCase>{{-1, {1, 2, 3, 9}}, {3, {1, 2, 3, 9}}, {4, {1, 2, 3, 9}},
                                                                   {1000, {1, 2, 3, 9}}, {0, {9, 1, 2, 3}}, {2, {1, 2, 9, 3}}}),
                         [](const testing::TestParamInfo<InsertCase>& info) {
                             return casenames::Identifier("at " + std::to_string(info.param.position));
                         });

// The case: the index, of an array of two.
class BadIndexes : public testing::TestWithParam<int> {};

TEST_P(BadIndexes, GetOutsideTheElementsIsABadIndex) {
    const int index = GetParam();
    Ints ints({5, 6});
    int destination = 42;
    EXPECT_EQ(ArrayGet(&ints.a, &destination, index), DYNARRAY_BAD_INDEX);
    // A failed ArrayGet leaves the caller's variable alone, whereas a failed ArrayGetPtr below
    // sets the caller's pointer to null.
    EXPECT_EQ(destination, 42);
    // Starts as a valid address, so that the null found afterwards proves the call wrote it.
    void* pointer = &destination;
    EXPECT_EQ(ArrayGetPtr(&ints.a, &pointer, index), DYNARRAY_BAD_INDEX);
    EXPECT_EQ(pointer, nullptr);
}

// Index 2 equals the count and is the first one past the elements.
INSTANTIATE_TEST_SUITE_P(DynArray, BadIndexes, testing::Values(-1, 2, 100),
                         [](const testing::TestParamInfo<int>& info) {
                             return casenames::Identifier("at " + std::to_string(info.param));
                         });

TEST(DynArray, GetInsideTheElementsGivesThem) {
    Ints ints({5, 6});
    int value = 0;
    EXPECT_EQ(ArrayGet(&ints.a, &value, 1), DYNARRAY_OK);
    EXPECT_EQ(value, 6);
    void* pointer = nullptr;
    EXPECT_EQ(ArrayGetPtr(&ints.a, &pointer, 0), DYNARRAY_OK);
    EXPECT_EQ(*static_cast<int*>(pointer), 5);
}

// On DYNARRAY_OK index is where the key stands. On DYNARRAY_NOT_FOUND it is where the key would
// have to be inserted to keep the order.
struct SearchCase {
    std::vector<int> values;
    int key;
    int status;
    int index;
};

// "Key4In1_3_5": the key and the values searched.
std::string searchCaseName(const testing::TestParamInfo<SearchCase>& info) {
    std::string words = "key " + std::to_string(info.param.key) + " in";
    for (int v : info.param.values) words += " " + std::to_string(v);
    return casenames::Identifier(info.param.values.empty() ? words + " nothing" : words);
}

void PrintTo(const SearchCase& c, std::ostream* os) { *os << "key " << c.key; }

class BinarySearch : public testing::TestWithParam<SearchCase> {};

TEST_P(BinarySearch, GivesTheInsertionPlace) {
    const SearchCase& c = GetParam();
    Ints ints(c.values);
    // No search can give -7, so a case also fails when the function leaves the index unwritten.
    int index = -7;
    EXPECT_EQ(ArrayBinarySearch(&ints.a, &c.key, compareInt, nullptr, &index), c.status) << c.key;
    EXPECT_EQ(index, c.index) << c.key;
}

// Key 4 in 1, 3, 5 belongs before the 5, at index 2. Key 9 gives 3, the count, which ArrayInsert
// takes as an append, and an empty array gives 0.
INSTANTIATE_TEST_SUITE_P(DynArray, BinarySearch,
                         testing::ValuesIn(std::vector<SearchCase>{{{}, 5, DYNARRAY_NOT_FOUND, 0},
                                                                   {{1, 3, 5}, 9, DYNARRAY_NOT_FOUND, 3},
                                                                   {{1, 3, 5}, 0, DYNARRAY_NOT_FOUND, 0},
                                                                   {{1, 3, 5}, 4, DYNARRAY_NOT_FOUND, 2},
                                                                   {{1, 3, 5}, 3, DYNARRAY_OK, 1},
                                                                   {{1, 3, 5, 7}, 7, DYNARRAY_OK, 3}}),
                         searchCaseName);

TEST(DynArray, BinarySearchInDescendingOrder) {
    // The values fall while compareInt still reports rising order, so ArrayBinarySearchValue has
    // to cope with the direction itself. Key 6 belongs between 7 and 5, which is index 2, the same
    // index as that of the 5 found before.
    Ints down({9, 7, 5, 1});
    int index = -1, key = 5;
    EXPECT_EQ(ArrayBinarySearchValue(&down.a, &key, compareInt, nullptr, &index), DYNARRAY_OK);
    EXPECT_EQ(index, 2);
    key = 6;
    EXPECT_EQ(ArrayBinarySearchValue(&down.a, &key, compareInt, nullptr, &index), DYNARRAY_NOT_FOUND);
    EXPECT_EQ(index, 2);
}

TEST(DynArray, RemoveAllReturnsToTheInitialBlock) {
    Ints ints;
    for (int i = 1; i <= 22; ++i) ArrayAdd(&ints.a, &i);
    ASSERT_EQ(ArrayCapacity(&ints.a), 31);
    EXPECT_EQ(ArrayRemoveAll(&ints.a), DYNARRAY_OK);
    EXPECT_EQ(ArrayCount(&ints.a), 0);
    // Back to the initial capacity, not to 0, so the array can be used again without another
    // ArrayInit. The zero read below shows that the old first element, 1, is gone.
    EXPECT_EQ(ArrayCapacity(&ints.a), 1);
    EXPECT_EQ(*static_cast<int*>(ArrayData(&ints.a)), 0);
}

TEST(DynArray, RemoveMovesTheTailDownAndShrinksByTheStep) {
    Ints ints({10, 11, 12});
    EXPECT_EQ(ArrayRemove(&ints.a, 0), DYNARRAY_OK);
    EXPECT_EQ(contents(ints.a), (std::vector<int>{11, 12}));
    // Index 2 was valid before the removal above. Now it equals the count and is refused, and a
    // bad index removes nothing.
    EXPECT_EQ(ArrayRemove(&ints.a, 2), DYNARRAY_BAD_INDEX);
    EXPECT_EQ(ArrayRemove(&ints.a, -1), DYNARRAY_BAD_INDEX);

    // Capacity 1 and step 10 are given outright here, so twelve elements take the block through 1
    // and 11 to 21.
    Ints big({}, 1, 10);
    for (int i = 0; i < 12; ++i) ArrayAdd(&big.a, &i);
    ASSERT_EQ(ArrayCapacity(&big.a), 21);
    ArrayRemove(&big.a, 0);  // count 11: 21 >= 11 + 10, shrinks to 11
    EXPECT_EQ(ArrayCapacity(&big.a), 11);
    ArrayRemove(&big.a, 0);  // count 10: 11 < 20, stays
    EXPECT_EQ(ArrayCapacity(&big.a), 11);
    // The values 0 and 1 were removed from the front, so 2 leads: the elements survived the move
    // to the smaller block.
    EXPECT_EQ(contents(big.a).front(), 2);
}

TEST(DynArray, SetReplacesOrAppends) {
    Ints ints({1, 2});
    const int v = 7;
    EXPECT_EQ(ArraySet(&ints.a, &v, 1), DYNARRAY_OK);
    // Index 5 lies past the two elements. The value is appended at index 2, and no gap is filled
    // up to 5.
    EXPECT_EQ(ArraySet(&ints.a, &v, 5), DYNARRAY_OK);
    EXPECT_EQ(contents(ints.a), (std::vector<int>{1, 7, 7}));
}

TEST(DynArray, LinearSearches) {
    Ints ints({3, 4, 5, 6, 7});
    int index = -1, key = 6;
    EXPECT_EQ(ArrayFind(&ints.a, &key, compareInt, nullptr, &index), DYNARRAY_OK);
    EXPECT_EQ(index, 3);
    key = 8;
    EXPECT_EQ(ArrayFind(&ints.a, &key, compareInt, nullptr, &index), DYNARRAY_NOT_FOUND);
    // A failed ArrayFind stores the count, 5, as the index. The two predicate searches further
    // down behave differently and leave the index as it was, hence the 99 set before them.
    EXPECT_EQ(index, 5);
    EXPECT_EQ(ArrayFindFirst(&ints.a, isEven, nullptr, &index), DYNARRAY_OK);
    EXPECT_EQ(index, 1);
    // Searches from the end: 4 and 6 are even, and the 6 at index 3 is the last of them.
    EXPECT_EQ(ArrayFindLast(&ints.a, isEven, nullptr, &index), DYNARRAY_OK);
    EXPECT_EQ(index, 3);
    Ints odd({1, 3});
    index = 99;
    EXPECT_EQ(ArrayFindFirst(&odd.a, isEven, nullptr, &index), DYNARRAY_NOT_FOUND);
    EXPECT_EQ(ArrayFindLast(&odd.a, isEven, nullptr, &index), DYNARRAY_NOT_FOUND);
    EXPECT_EQ(index, 99);
}

TEST(DynArray, ForEachVisitsInOrderAndRereadsTheCount) {
    Ints ints({1, 2, 3});
    struct Visit {
        DynArray* a;
        std::vector<int> seen;
    } visit{&ints.a, {}};
    // A lambda without captures converts to the plain function pointer that ArrayForEach takes, so
    // the state travels through the user pointer.
    ArrayForEach(&ints.a, [](void* element, void* user) {
        auto* v = static_cast<Visit*>(user);
        v->seen.push_back(*static_cast<int*>(element));
        // Writes the field directly, so the block stays as it is. The walk compares with the new
        // count before each step and stops before the 3.
        if (v->seen.size() == 1) v->a->count = 2;  // the count shrinks during the walk
    }, &visit);
    EXPECT_EQ(visit.seen, (std::vector<int>{1, 2}));
}

struct StatusCase {
    int status;
    const char* text;
};

void PrintTo(const StatusCase& c, std::ostream* os) { *os << "status " << c.status; }

class StatusTexts : public testing::TestWithParam<StatusCase> {};

TEST_P(StatusTexts, ArePrinted) {
    const StatusCase& c = GetParam();
    testing::internal::CaptureStderr();
    ArrayStatusPrint(c.status);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.text) << c.status;
}

// The statuses are written as numbers, which ties each value to its text. The values -3 and 5 have
// no text and print nothing at all.
INSTANTIATE_TEST_SUITE_P(DynArray, StatusTexts,
                         testing::ValuesIn(std::vector<StatusCase>{{0, "\nArray: Operation successful. \n"},
                                                                   {-1, "\nArray: Out of memory. \n"},
                                                                   {-2, "\nArray: Bad value or index. \n"},
                                                                   {-4, "\nArray: Item not found. \n"},
                                                                   {-3, ""},
                                                                   {5, ""}}),
                         [](const testing::TestParamInfo<StatusCase>& info) {
                             return casenames::Identifier("status " + std::to_string(info.param.status));
                         });

TEST(DynArray, ABlockTooLargeIsOutOfMemoryAndChangesNothing) {
    DynArray a{};
    // 2^30 elements of 2^30 bytes make 2^60 bytes, far more than a 32-bit size can express, so the
    // product must not be formed in 32 bits.
    EXPECT_EQ(ArrayInit(&a, 1 << 30, 1 << 30, 1), DYNARRAY_NO_MEMORY);
    EXPECT_EQ(ArrayData(&a), nullptr);
    // Freeing after a failed ArrayInit is allowed, and the same struct can then be initialized
    // again.
    ArrayFree(&a);
    // A step that would take the capacity past the 32-bit count fails the growth.
    ASSERT_EQ(ArrayInit(&a, 4, 1, INT32_MAX), DYNARRAY_OK);
    const int first = 1, second = 2;
    ASSERT_EQ(ArrayAdd(&a, &first), DYNARRAY_OK);
    void* before = ArrayData(&a);
    // The single place is taken, so growth would need a capacity of 1 + INT32_MAX = 2^31, one more
    // than a signed 32-bit count holds. Insert and Set with an index past the end need the same
    // growth and fail alike.
    EXPECT_EQ(ArrayAdd(&a, &second), DYNARRAY_NO_MEMORY);
    EXPECT_EQ(ArrayInsert(&a, &second, 0), DYNARRAY_NO_MEMORY);
    EXPECT_EQ(ArraySet(&a, &second, 5), DYNARRAY_NO_MEMORY);
    EXPECT_EQ(ArrayCount(&a), 1);
    EXPECT_EQ(ArrayCapacity(&a), 1);
    // The same address and the same first value show that a failed growth neither moves nor alters
    // the block, so the caller can go on using the array.
    EXPECT_EQ(ArrayData(&a), before);
    EXPECT_EQ(*static_cast<int*>(ArrayData(&a)), 1);
    ArrayFree(&a);
}

TEST(DynArray, LargeElementsKeepTheirBytes) {
    struct Big {
        char bytes[40];
    };
    DynArray a{};
    ASSERT_EQ(ArrayInit(&a, sizeof(Big), 2, 3), DYNARRAY_OK);
    for (int i = 0; i < 10; ++i) {
        Big b;
        std::memset(b.bytes, i, sizeof b.bytes);
        // Inserting at the front moves all earlier elements each time and leaves them in reverse
        // order: element i holds the byte 9 - i. The capacity goes 2, 5, 8, 11.
        ASSERT_EQ(ArrayInsert(&a, &b, 0), DYNARRAY_OK);
    }
    EXPECT_EQ(ArrayCapacity(&a), 11);
    for (int i = 0; i < 10; ++i) {
        Big b;
        ASSERT_EQ(ArrayGet(&a, &b, i), DYNARRAY_OK);
        // The first and the last of the 40 bytes are both checked, so an element moved only in
        // part would be noticed.
        EXPECT_EQ(b.bytes[0], 9 - i);
        EXPECT_EQ(b.bytes[39], 9 - i);
    }
    ArrayFree(&a);
}

}  // namespace
