#ifndef KAVEL_TESTS_PIPE_PIPE_READER_H
#define KAVEL_TESTS_PIPE_PIPE_READER_H

// One read pass over a pipe or a pool, pulled until eof, checked against the length announced before.

#include <vector>

#include <gtest/gtest.h>

#include <kavel/pipe/pipe_base.h>

namespace pipe_reader {

template <typename TPipe>
std::vector<kavel::PipeValue_<TPipe>> readPass(TPipe &pipe) {
    std::vector<kavel::PipeValue_<TPipe>> values;
    auto const n = length(pipe);
    pipe.beginRead();
    for (; !pipe.eof(); ++pipe)
        values.push_back(*pipe);
    pipe.endRead();
    EXPECT_EQ(values.size(), n) << "values until eof against length";
    return values;
}

} // namespace pipe_reader

#endif
