#include <kavel/basic/basic_exception.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using testing::HasSubstr;
using testing::Not;
using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

auto const noReport = testing::AllOf(Not(HasSubstr("FAILED!")), Not(HasSubstr("stack trace:")));

TEST(BasicExceptionDeathTest, ForceFailPrintsFailureLineThenTrace) {
    EXPECT_DEATH((kavel::ClassTest::forceFail("basic/basic_exception", 12, "bad %s %d", "value", 7),
                  kavel::ClassTest::fail()),
                 "basic/basic_exception:12 FAILED!  \\(bad value 7\\)\n\nstack trace:\n");
}

TEST(BasicExceptionDeathTest, ForceFailWithoutFormatEndsAfterBlank) {
    EXPECT_DEATH((kavel::ClassTest::forceFail("system/file_async", 3, nullptr), kavel::ClassTest::fail()),
                 "system/file_async:3 FAILED! \n\nstack trace:\n");
}

TEST(BasicExceptionDeathTest, FailMacroNamesModuleAndMessage) {
    EXPECT_DEATH(KAVEL_FAIL("sequence/sequence_string", "n = %d", 5),
                 "sequence/sequence_string:[0-9]+ FAILED!  \\(n = 5\\)\n\nstack trace:\n");
}

TEST(BasicExceptionDeathTest, FailedTestTruePrintsAssertionLine) {
    bool const value = false;
    EXPECT_DEATH(
        {
            if (!kavel::ClassTest::testTrue("basic/basic_exception", 40, value, "a < b", "a = %d", 3))
                kavel::ClassTest::fail();
        },
        "basic/basic_exception:40 Assertion failed : a < b should be true but was 0 \\(a = 3\\)\n\nstack "
        "trace:\n");
}

TEST(BasicExceptionDeathTest, CheckMacroWithoutCommentEndsWithValue) {
    int const a = 4;
    EXPECT_DEATH(KAVEL_CHECK("index/index_sa", a < 3, nullptr),
                 "index/index_sa:[0-9]+ Assertion failed : a < 3 should be true but was 0\n\nstack trace:\n");
}

TEST(BasicExceptionTest, PassingTestTruePrintsNothing) {
    bool const value = true;
    CaptureStderr();
    bool const result =
        kavel::ClassTest::testTrue("basic/basic_exception", 1, value, "true", "never %s", "shown");
    KAVEL_CHECK("basic/basic_exception", value, nullptr);
    EXPECT_TRUE(result);
    EXPECT_EQ(GetCapturedStderr(), "");
}

// Recursion that cannot become a loop, so the stack is deeper than the trace's frame limit.
volatile int recursionSink = 0;
[[gnu::noinline]] void failDeep(int depth) {
    if (depth < 0)
        return;
    if (depth == 0)
        KAVEL_FAIL("basic/basic_exception", nullptr);
    failDeep(depth - 1);
    recursionSink = depth;
}

TEST(BasicExceptionDeathTest, TraceShowsNineteenFramesBetweenEmptyLines) {
    // 20 frames are captured and the trace routine's own is left out.
    EXPECT_DEATH(failDeep(40), "FAILED! \n\nstack trace:\n(( {2}[0-9]| [0-9]{2})[^\n]*\n){19}\n$");
}

// Must be reached through a noexcept frame so that the exception is not caught by the test harness.
[[noreturn]] void throwBadAlloc() {
    throw std::bad_alloc();
}
[[noreturn]] void throwInt() {
    throw 42;
}
void callTerminating(void (*thrower)()) noexcept {
    std::set_terminate(kavel::globalExceptionHandler);
    thrower();
}

TEST(BasicExceptionDeathTest, UncaughtBadAllocIsReported) {
    EXPECT_DEATH(callTerminating(throwBadAlloc),
                 "basic/basic_exception:[0-9]+ FAILED!  \\(Uncaught exception of type St9bad_alloc: "
                 "std::bad_alloc\\)\n\nstack trace:\n");
}

TEST(BasicExceptionDeathTest, NonStandardExceptionAbortsWithoutReport) {
    EXPECT_EXIT(callTerminating(throwInt), testing::KilledBySignal(SIGABRT), noReport);
}

TEST(BasicExceptionDeathTest, HandlerWithoutExceptionAbortsWithoutReport) {
    EXPECT_EXIT(kavel::globalExceptionHandler(), testing::KilledBySignal(SIGABRT), noReport);
}

std::string frameLine(int number, char const *text) {
    char *buffer = nullptr;
    std::size_t size = 0;
    std::FILE *out = open_memstream(&buffer, &size);
    kavel::_printStackFrame(out, number, text);
    std::fclose(out);
    std::string line(buffer, size);
    std::free(buffer);
    return line;
}

TEST(BasicExceptionTest, FrameLinesOfEachForm) {
    struct Case {
        char const *text;
        char const *line;
    };
    Case const cases[] = {
        // module(name+offset) [address]: demangled name and offset.
        {"./join(_ZN5kavel9ClassTest4failEv+0xe) [0x55d4c8a0b1c3]",
         "  3    [0x55d4c8a0b1c3]  kavel::ClassTest::fail() + 0xe\n"},
        // A name the demangler refuses is shown as read.
        {"./join(main+0x21) [0x401000]", "  3          [0x401000]  main + 0x21\n"},
        // No symbol: only the name and address form matches, with the module as the name.
        {"./join() [0x401000]", "  3          [0x401000]  ./join()\n"},
        {"/lib/libc.so.6(+0x2724a) [0x7f5c4302524a]", "  3    [0x7f5c4302524a]  /lib/libc.so.6(+0x2724a)\n"},
        // Number, module, address, name, separator, offset.
        {"5   join   0x0000000100001234 _ZN5kavel9ClassTest4failEv + 14",
         "  3  0x0000000100001234  kavel::ClassTest::fail() + 14\n"},
        // No form matches: the whole text stands for the name.
        {"unknown", "  3                      unknown\n"},
    };
    for (Case const &c : cases)
        EXPECT_EQ(frameLine(3, c.text), c.line) << c.text;
}

TEST(BasicExceptionTest, OverlongFrameFieldsAreCutToTheirBounds) {
    // A name beyond 4095 characters is cut; the line never holds more than the bounded fields.
    std::string const longName = "./join(" + std::string(5000, 'x') + "+0x1) [0x2]";
    std::string const cutName = frameLine(0, longName.c_str());
    EXPECT_EQ(cutName.find(std::string(4096 - 7, 'x')), std::string::npos);
    EXPECT_LE(cutName.size(), 3u + 23 + 2 + 4095 + 3 + 23 + 1);

    // Overlong offset and address: the first form fails, the name and address form keeps 23 characters.
    std::string const ones(40, '1');
    std::string const longFields = "./join(main+0x" + ones + ") [0x" + std::string(40, '2') + "]";
    EXPECT_EQ(frameLine(0, longFields.c_str()),
              "  0[0x" + std::string(20, '2') + "  ./join(main+0x" + ones + ")\n");
}

} // namespace
