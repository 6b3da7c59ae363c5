/*
 * Checks how option text becomes a number: whether it can be cast, the cast itself, and a variant
 * that writes to a target and reports success. On unreadable text the plain cast ends the process,
 * while _tryCast returns false.
 */
#include "arg_parse/fatal_report.h"

#include <kavel/arg_parse/arg_parse_type_support.h>

#include <gtest/gtest.h>

#include <string>

namespace {

using kavel::_cast;
using kavel::_isCastable;

struct CastCase {
    std::string text;
    bool toInt;
    bool toInt64;
    bool toDouble;
};

// The whole text must be read: leading white space is skipped, anything left over refuses the cast.
TEST(ArgParseTypeSupport, CastabilityTable) {
    // The large values sit at the type limits: 2147483647 is the largest 32-bit int, so 2147483648
    // needs 64 bits, and 9223372036854775808 is one too many even for those and is left to double.
    // 1e400 exceeds the range of double as well.
    CastCase const cases[] = {
        {"42", true, true, true},
        {" 42", true, true, true},
        {"\t-7", true, true, true},
        {"+5", true, true, true},
        {"42 ", false, false, false},
        {"4.2", false, false, true},
        {"1e3", false, false, true},
        {"-0.5e-2", false, false, true},
        {"", false, false, false},
        {" ", false, false, false},
        {"-", false, false, false},
        {"0x10", false, false, false},
        {"12abc", false, false, false},
        {"2147483647", true, true, true},
        {"2147483648", false, true, true},
        {"-2147483648", true, true, true},
        {"-2147483649", false, true, true},
        {"3000000000", false, true, true},
        {"9223372036854775807", false, true, true},
        {"9223372036854775808", false, false, true},
        {"1e400", false, false, false},
        {"inf", false, false, false},
        {"nan", false, false, false},
    };
    for (CastCase const &c : cases) {
        SCOPED_TRACE("text '" + c.text + "'");
        EXPECT_EQ(_isCastable<int>(c.text), c.toInt);
        // The 64-bit column is tested through long, so the table expects a platform where long has
        // 64 bits.
        EXPECT_EQ(_isCastable<long>(c.text), c.toInt64);
        EXPECT_EQ(_isCastable<double>(c.text), c.toDouble);
    }
}

TEST(ArgParseTypeSupport, CastReadsTheValue) {
    EXPECT_EQ(_cast<int>(" -17"), -17);
    EXPECT_EQ(_cast<long>("3000000000"), 3000000000L);
    EXPECT_DOUBLE_EQ(_cast<double>("2.5e1"), 25.0);
}

TEST(ArgParseTypeSupport, TryCastToUnsigned) {
    unsigned target = 99;
    EXPECT_TRUE(kavel::_tryCast(target, "12"));
    EXPECT_EQ(target, 12u);
    EXPECT_TRUE(kavel::_tryCast(target, "4294967295"));
    EXPECT_EQ(target, 4294967295u);
    // 4294967296 is one above the largest 32-bit unsigned value and must be refused, not wrapped
    // to 0.
    EXPECT_FALSE(kavel::_tryCast(target, "4294967296"));
    EXPECT_FALSE(kavel::_tryCast(target, "12 "));
    EXPECT_FALSE(kavel::_tryCast(target, ""));
}

TEST(ArgParseTypeSupportDeathTest, CastOfUncastableTextIsFatal) {
    // The expected text includes the asserted expression, so renaming result there breaks this
    // test.
    EXPECT_DEATH(_cast<int>("4.2"),
                 kavel_test::failedAssertion("arg_parse_type_support", "result", "could not cast 4.2"));
}

} // namespace
