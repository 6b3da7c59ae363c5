#include "index/index_limits.h"

#include <gtest/gtest.h>

#include <string>

namespace {

template <typename TIndexSpec>
std::string refusal(Db<GeoText> const &db) {
    testing::internal::CaptureStderr();
    bool const fits = _checkLimits(db, kavel::Index<GeoText, kavel::IndexSa<TIndexSpec>>(), "db.csv");
    std::string const message = testing::internal::GetCapturedStderr();
    EXPECT_EQ(fits, message.empty());
    return message;
}

// At and beyond each boundary; when both limits are broken only the entry count is reported. Entries
// longer than 255 symbols are refused by the index with 32-bit entry numbers too.
TEST(IndexLimits, Boundaries) {
    std::string const huge = "Please specify the option '--huge'\n";
    std::string const tooLong = "Database strings are too long\n";
    struct Case {
        std::uint32_t entries;
        std::uint32_t maxLength;
        std::string smallDb;
        std::string hugeDb;
    };
    Case const cases[] = {
        {16777215, 255, "", ""},
        {16777216, 255, huge, ""},
        {3, 256, tooLong, tooLong},
        {16777216, 256, huge, tooLong},
    };
    for (Case const &c : cases) {
        SCOPED_TRACE(testing::Message() << c.entries << " entries, max length " << c.maxLength);
        Db<GeoText> db;
        resize(db.text, c.entries);
        db.maxLength = c.maxLength;
        EXPECT_EQ(refusal<kavel::Tag<kavel::SmallDb_>>(db), c.smallDb);
        EXPECT_EQ(refusal<kavel::Tag<kavel::HugeDb_>>(db), c.hugeDb);
        testing::internal::CaptureStderr();
        EXPECT_TRUE(_checkLimits(db, kavel::Nothing(), "db.csv"));
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    }
}

} // namespace
