/*
 * Checks the core helpers directly, without the C interface: the record store, sorting, text
 * formatting, growing buffers and the byte reader. The store tests pin down details that callers
 * can observe, such as the order of ids and the moment an item is destroyed. One of them uses two
 * threads and an item whose destructor blocks, to show that stores do not share a lock. The sort
 * tests fix the order of equal elements as well as the sorted result.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <memory>
#include <random>
#include <thread>

#include "core/buffer.hpp"
#include "core/bytes.hpp"
#include "core/property_store.hpp"
#include "core/sort.hpp"
#include "core/text.hpp"

namespace qm::test {
namespace {

using ids = std::vector<uint32_t>;

TEST(PropertyStore, GivesOutTheSmallestFreeIdAndFillsGapsFromTheEnd) {
    tsmp_store store;
    for (const uint32_t id : {3, 0, 1}) store.item_set(id, 0, id);
    // The search for a free id starts at the number given: from 0 it passes 0 and 1 and finds 2,
    // and from 3 it passes the taken 3 and finds 4.
    EXPECT_EQ(store.record_new(0), 2U);
    EXPECT_EQ(store.record_new(3), 4U);
    store.record_delete(0);
    // The ids stood as 3, 0, 1, 2, 4. Deleting 0 moves the last one, 4, into its place instead of
    // shifting the rest.
    EXPECT_EQ(store.record_ids(), (ids{3, 4, 1, 2}));
    EXPECT_EQ(store.item_get<uint32_t>(1, 0), 1U);
    EXPECT_FALSE(store.item_get<uint32_t>(1, 1));
}

TEST(PropertyStore, EveryWriteToTheThreadRecordMakesANewOne) {
    tsmp_store store;
    store.item_set(tsmp_store::thread_record, 0, 'a');
    store.item_set(tsmp_store::thread_record, 0, 'b');
    // The two writes went to new records with the ids 0 and 1, so reading by the special id itself
    // finds nothing.
    EXPECT_FALSE(store.item_get<char>(tsmp_store::thread_record, 0));
    EXPECT_EQ(store.record_ids(), (ids{0, 1}));
    EXPECT_EQ(store.item_get<char>(1, 0), 'b');
}

TEST(PropertyStore, ReleasesAnItemWithItsRecordButNotWhenItIsTaken) {
    tsmp_store store;
    const auto resource = std::make_shared<int>();
    store.item_set(1, 3, resource);
    store.item_set(2, 3, resource);
    const auto taken = store.item_take<std::shared_ptr<int>>(1, 3);
    store.record_delete(1);
    // The three owners are the local pointer, the taken one and the item in record 2. Deleting
    // record 1 must not release what was taken from it.
    EXPECT_EQ(resource.use_count(), 3);
    store.record_delete(2);
    EXPECT_EQ(resource.use_count(), 2);
}

// An item whose release waits until it is told to go on, while its store is locked.
struct slow_release {
    struct signals {
        bool armed = false;
        std::promise<void> releasing, go_on;
    };
    // Copies share one set of signals, so the test can keep hold of it after the item has moved
    // into the store.
    std::shared_ptr<signals> shared = std::make_shared<signals>();

    slow_release() = default;
    slow_release(const slow_release&) = default;
    // Declaring a destructor suppresses the implicit moves. A copy in their place would leave the
    // moved-from object with its pointer, and its destructor could then block as well.
    slow_release(slow_release&&) = default;
    slow_release& operator=(const slow_release&) = default;
    slow_release& operator=(slow_release&&) = default;
    ~slow_release() {
        // A moved-from object has no signals. The exchange disarms the rest, so one destructor
        // waits and later ones pass; a promise also gives out its future just once.
        if (!shared || !std::exchange(shared->armed, false)) return;
        shared->releasing.set_value();
        shared->go_on.get_future().wait();
    }
};

TEST(PropertyStore, OneThatIsBusyStallsNoOther) {
    tsmp_store busy, other;
    slow_release item;
    const auto signals = item.shared;
    busy.item_set(1, 0, std::move(item));
    // Armed only after the item is stored, so that temporaries destroyed on the way in do not
    // block.
    signals->armed = true;

    std::thread releasing([&] { busy.record_delete(1); });
    // From here on the other thread is known to be inside the item's destructor, in the middle of
    // record_delete.
    signals->releasing.get_future().wait();
    auto elsewhere = std::async(std::launch::async, [&] {
        other.item_set(1, 0, 5);
        return other.item_get<int>(1, 0);
    });
    // The time limit turns a shared lock into a failed check instead of a hang. The result is kept
    // and checked after the threads are let go, so that both can finish either way.
    const bool finished = elsewhere.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    signals->go_on.set_value();
    releasing.join();
    EXPECT_TRUE(finished);
    EXPECT_EQ(elsewhere.get(), 5);
}

TEST(Sort, OrdersArraysOfEveryShortLength) {
    std::mt19937 random(1);
    for (size_t count = 0; count < 200; ++count) {
        ids values(count);
        // Keys come from a range of 1 to 17 values, so most arrays hold many duplicates. The fixed
        // seed repeats the same arrays on each run.
        for (uint32_t& value : values) value = random() % (1 + count % 17);
        ids expected = values;
        std::ranges::sort(expected);
        // The comparison tells whether the first element belongs after the second, so std::greater
        // gives ascending order.
        sort_array(std::span(values), std::greater());
        ASSERT_EQ(values, expected);
    }
}

TEST(Sort, LeavesEqualElementsInItsOwnFixedOrder) {
    // Ten equal keys: the partition mirrors all but the ends, and the short ranges are left alone.
    ids values{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    sort_array(std::span(values), [](uint32_t, uint32_t) { return false; });
    EXPECT_EQ(values, (ids{0, 8, 7, 6, 5, 4, 3, 2, 1, 9}));
}

TEST(Text, NumbersAreRoundedToTheirDecimals) {
    EXPECT_EQ(str_real_format(1.5, 5), "1.50000");
    // Rounding carries through all the nines into the whole part.
    EXPECT_EQ(str_real_format(2.999996, 5), "3.00000");
    EXPECT_EQ(str_real_format(7.4, 0), "7");
    EXPECT_EQ(str_real_format(-0.25, 5), "-0.25000");
    // A value that rounds to zero loses its minus sign.
    EXPECT_EQ(str_real_format(-0.000001, 5), "0.00000");
}

TEST(Text, ExtensionListsMatchWholeItems) {
    EXPECT_TRUE(extension_list_has("EPS|EPSF|", "EPSF"));
    // Neither the end or start of an item, nor a piece spanning a separator, nor an empty string
    // counts as an item.
    for (const char* part : {"PS", "EP", "S|EPSF", ""}) EXPECT_FALSE(extension_list_has("EPS|EPSF|", part));
}

TEST(Buffer, GrowsWithZerosAndRefusesImpossibleSizes) {
    auto words = buffer<uint32_t>::create(2).value();
    words[1] = 7;
    ASSERT_TRUE(words.resize(40000).ok());
    // With 4 bytes an element, 1 << 29 elements need 2^31 bytes, one more than INT32_MAX, and 1 <<
    // 62 need 2^64, which wraps to 0 in 64-bit arithmetic.
    for (const int64_t count : {int64_t{-1}, int64_t{1} << 29, int64_t{1} << 62})
        EXPECT_EQ(words.resize(count).code(), QM_ERR_NO_MEMORY);
    // The refused sizes left the contents and the 40000 elements alone: one 7 and 39999 zeros.
    EXPECT_EQ(words[1], 7U);
    EXPECT_EQ(std::ranges::count(words, 0U), 39999);
}

TEST(ByteReader, YieldsZerosPastTheEndAndSaysSo) {
    const uint8_t data[] = {1, 2, 3};
    byte_reader reader(data, std::endian::big);
    EXPECT_EQ(reader.read<uint16_t>(), 0x0102);
    EXPECT_FALSE(reader.overran());
    // One byte is left where two are needed. The read gives 0, not a half-filled value, and the
    // left-over byte is not handed to the next read either.
    EXPECT_EQ(reader.read<uint16_t>(), 0);
    EXPECT_EQ(reader.read<uint8_t>(), 0);
    EXPECT_TRUE(reader.overran());
}

}  // namespace
}  // namespace qm::test
