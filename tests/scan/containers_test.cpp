#include <cstring>
#include <vector>

#include "scan/capabilities.hpp"
#include "scan/containers.hpp"
#include "scan/strips.hpp"
#include "support/checks.hpp"

namespace qm::test {
namespace {

using namespace twain;

/// A container's bytes as a source lays them out.
class block_writer {
public:
    block_writer& u16(uint16_t value) { return put(&value, 2); }
    block_writer& u32(uint32_t value) { return put(&value, 4); }
    const_bytes bytes() const { return bytes_; }

private:
    block_writer& put(const void* value, size_t size) {
        const auto* first = static_cast<const uint8_t*>(value);
        bytes_.insert(bytes_.end(), first, first + size);
        return *this;
    }
    std::vector<uint8_t> bytes_;
};

TEST(ScanContainers, ReadEachKindAsLaidOut) {
    block_writer one;
    one.u16(TWTY_INT16).u32(0xfffe);
    const auto one_value = container_read(TWON_ONEVALUE, one.bytes());
    ASSERT_TRUE(one_value.ok());
    EXPECT_EQ(static_cast<int32_t>(one_value_item(TWTY_INT16, one_value.value().values[0])), -2);

    block_writer range;
    range.u16(TWTY_UINT16).u32(50).u32(1200).u32(50).u32(300).u32(600);
    const container_view read_range = container_read(TWON_RANGE, range.bytes()).value();
    EXPECT_EQ(read_range.count, 3U);
    EXPECT_EQ(read_range.values[1], 1200U);
    EXPECT_EQ(read_range.values[4], 600U);

    block_writer enumeration;
    enumeration.u16(TWTY_INT16).u32(3).u32(2).u32(0).u16(7).u16(0xffff).u16(0x8000);
    const container_view list = container_read(TWON_ENUMERATION, enumeration.bytes()).value();
    EXPECT_EQ(list.count, 3U);
    EXPECT_EQ(list.current_index, 2U);
    EXPECT_EQ(list.item(1), 0xffffU);
    EXPECT_EQ(static_cast<int32_t>(list.signed_item(2)), -32768);

    block_writer array;
    array.u16(TWTY_FIX32).u32(2).u32(bits_of_fix32({300, 0})).u32(bits_of_fix32({-1, 0x8000}));
    const container_view fixed = container_read(TWON_ARRAY, array.bytes()).value();
    EXPECT_EQ(TW_fix32_to_double(fixed.item(0)), 300.0);
    EXPECT_EQ(TW_fix32_to_double(fixed.item(1)), -0.5);
}

TEST(ScanContainers, RefuseCountsThatTheBlockDoesNotHold) {
    block_writer lying;
    lying.u16(TWTY_UINT16).u32(0xffffffff).u32(0).u32(0).u16(1).u16(2);
    EXPECT_EQ(container_read(TWON_ENUMERATION, lying.bytes()).status().code(), QM_ERR_TW_CONTAINER_LOCK);
    block_writer short_array;
    short_array.u16(TWTY_UINT32).u32(2).u32(1);
    EXPECT_EQ(container_read(TWON_ARRAY, short_array.bytes()).status().code(), QM_ERR_TW_CONTAINER_LOCK);
    block_writer text_items;
    text_items.u16(9).u32(1).u32(0);
    EXPECT_EQ(container_read(TWON_ARRAY, text_items.bytes()).status().code(), QM_ERR_TW_CONTAINER_LOCK);
    EXPECT_EQ(container_read(TWON_RANGE, block_writer().u16(TWTY_UINT16).u32(1).bytes()).status().code(),
              QM_ERR_TW_CONTAINER_LOCK);
    EXPECT_EQ(container_read(TWON_ONEVALUE, {}).status().code(), QM_ERR_TW_CONTAINER_LOCK);
    EXPECT_EQ(container_read(7, block_writer().u16(TWTY_UINT16).u32(1).bytes()).status().code(),
              QM_ERR_TW_CONTAINER_TYPE);
    EXPECT_EQ(errors().size(), 6U);
}

TEST(ScanContainers, FixedPointNumbers) {
    EXPECT_EQ(fix32_of_bits(TW_double_to_fix32(8.5)).Whole, 8);
    EXPECT_EQ(fix32_of_bits(TW_double_to_fix32(8.5)).Frac, 0x8000);
    EXPECT_EQ(TW_fix32_to_double(TW_double_to_fix32(-0.25)), -0.25);
    EXPECT_EQ(TW_fix32_to_double(TW_double_to_fix32(11.0)), 11.0);
    const ratio half = TW_fix32_to_ratio({2, 0x8000});
    EXPECT_EQ(half.numerator, 2U * 65536 + 0x8000);
    EXPECT_EQ(half.denominator, 65536U);
    EXPECT_EQ(TW_fix32_to_ratio({300, 0}).denominator, 1U);
}

TEST(ScanContainers, ResolutionsInTheSourcesUnits) {
    struct unit_case {
        uint16_t units;
        uint32_t numerator;
        int32_t unit;
    };
    const unit_case cases[] = {
        {TWUN_INCHES, 50, QM_UNIT_INCH},   {TWUN_CENTIMETERS, 50, QM_UNIT_CENTIMETER}, {TWUN_PICAS, 300, QM_UNIT_INCH},
        {TWUN_POINTS, 3600, QM_UNIT_INCH}, {TWUN_TWIPS, 72000, QM_UNIT_INCH},          {TWUN_PIXELS, 50, QM_UNIT_NONE},
    };
    for (const unit_case& test : cases) {
        const auto resolution = tw_resolution_of(test.units, {50, 0}, {25, 0});
        if (!resolution) {
            ADD_FAILURE() << "no resolution in units " << test.units;
            continue;
        }
        EXPECT_EQ(resolution->x_numerator, test.numerator) << test.units;
        EXPECT_EQ(resolution->y_numerator * 2, test.numerator) << test.units;
        EXPECT_EQ(resolution->unit, test.unit) << test.units;
    }
    EXPECT_FALSE(tw_resolution_of(6, {50, 0}, {50, 0}));
}

TEST(ScanContainers, CapabilityIdsMapBothWays) {
    EXPECT_EQ(TW_cap_id_to_twain(QM_SCAN_X_RESOLUTION).value(), ICAP_XRESOLUTION);
    EXPECT_EQ(TW_cap_id_to_twain(115).value(), CAP_FEEDERLOADED);
    EXPECT_EQ(TW_cap_id_from_twain(ICAP_BITDEPTH).value(), QM_SCAN_BITS);
    EXPECT_EQ(TW_cap_id_from_twain(CAP_CUSTOMBASE).value(), 1024);
    EXPECT_EQ(TW_cap_id_to_twain(9999).status().code(), QM_ERR_TW_CAP_ID);
    EXPECT_EQ(TW_cap_id_from_twain(CAP_DUPLEXENABLED).status().code(), QM_ERR_TW_CAP_ID);
    EXPECT_EQ(stack_records().at(0).first, 9999);
}

}  // namespace
}  // namespace qm::test
