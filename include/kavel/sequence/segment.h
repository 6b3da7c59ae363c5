#ifndef KAVEL_SEQUENCE_SEGMENT_H
#define KAVEL_SEQUENCE_SEGMENT_H

// Infixes: a view of the stretch [begin position, end position) of a host sequence.

#include <cstddef>
#include <type_traits>
#include <utility>

namespace kavel {

struct InfixSegment {};

template <typename THost, typename TSpec = InfixSegment>
class Segment;

// The segment holds the host object, not its block: every access goes through the host's current begin
// pointer, so the infix stays valid while the host grows (as long as the positions stay within it).
// A host given as `T const` yields a read-only view.
template <typename THost>
class Segment<THost, InfixSegment> {
public:
    using value_type = std::remove_cv_t<std::remove_reference_t<decltype(*std::declval<THost &>().begin())>>;

    Segment() = default;
    Segment(THost &host, std::size_t beginPosition, std::size_t endPosition) noexcept
        : host_(&host), beginPosition_(beginPosition), endPosition_(endPosition) {}

    THost &host() const noexcept { return *host_; }
    std::size_t beginPosition() const noexcept { return beginPosition_; }
    std::size_t endPosition() const noexcept { return endPosition_; }
    std::size_t length() const noexcept { return endPosition_ - beginPosition_; }
    auto begin() const noexcept { return host_->begin() + beginPosition_; }
    auto end() const noexcept { return host_->begin() + endPosition_; }
    decltype(auto) operator[](std::size_t pos) const noexcept { return host_->begin()[beginPosition_ + pos]; }

private:
    THost *host_ = nullptr;
    std::size_t beginPosition_ = 0;
    std::size_t endPosition_ = 0;
};

template <typename THost>
using Infix = Segment<THost, InfixSegment>;

template <typename THost>
inline Infix<THost> infix(THost &host, std::size_t beginPosition, std::size_t endPosition) noexcept {
    return Infix<THost>(host, beginPosition, endPosition);
}

template <typename THost>
inline std::size_t length(Segment<THost, InfixSegment> const &segment) noexcept {
    return segment.length();
}

template <typename THost>
inline auto begin(Segment<THost, InfixSegment> const &segment) noexcept {
    return segment.begin();
}

template <typename THost>
inline auto end(Segment<THost, InfixSegment> const &segment) noexcept {
    return segment.end();
}

} // namespace kavel

#endif
