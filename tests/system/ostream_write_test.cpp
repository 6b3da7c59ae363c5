/*
 * Checks what a character write returns for each stream state, and that a string is inserted by
 * its length, embedded null included.
 */
#include <kavel/system/ostream_write.h>

#include <gtest/gtest.h>

#include <sstream>

namespace {

TEST(OstreamWrite, CharacterWriterResult) {
    std::ostringstream good;
    EXPECT_EQ(kavel::_streamWriteCharImplIOStream(good, 'a'), 0);
    EXPECT_EQ(good.str(), "a");

    std::ostringstream bad;
    bad.setstate(std::ios::badbit);
    EXPECT_EQ(kavel::_streamWriteCharImplIOStream(bad, 'a'), 1);
    // setstate adds to the bits already set, so badbit stays on and -1 shows that eofbit takes
    // precedence.
    bad.setstate(std::ios::eofbit);
    EXPECT_EQ(kavel::_streamWriteCharImplIOStream(bad, 'a'), -1);
    EXPECT_EQ(bad.str(), "");
}

TEST(OstreamWrite, StringGoesOutWhole) {
    kavel::String<char> text("a\tb");
    kavel::appendValue(text, '\0');
    kavel::appendValue(text, 'z');
    std::ostringstream out;
    out << text << '|' << kavel::String<char>() << '|';
    EXPECT_EQ(out.str(), std::string("a\tb\0z||", 7));
}

} // namespace
