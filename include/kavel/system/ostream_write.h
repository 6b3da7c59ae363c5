#ifndef KAVEL_SYSTEM_OSTREAM_WRITE_H
#define KAVEL_SYSTEM_OSTREAM_WRITE_H

// Writing character sequences to standard output streams, one character at a time.

#include <ostream>

#include <kavel/sequence/string_base.h>

namespace kavel {

// Puts one character; 0 while the stream is good, -1 when it is bad at its end, 1 when it is bad otherwise.
inline int _streamWriteCharImplIOStream(std::ostream &stream, char value) {
    stream.put(value);
    if (!stream.bad())
        return 0;
    return stream.eof() ? -1 : 1;
}

template <typename TSpec>
std::ostream &operator<<(std::ostream &stream, String<char, TSpec> const &text) {
    for (char const value : text)
        _streamWriteCharImplIOStream(stream, value);
    return stream;
}

} // namespace kavel

#endif
