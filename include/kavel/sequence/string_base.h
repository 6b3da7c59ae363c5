#ifndef KAVEL_SEQUENCE_STRING_BASE_H
#define KAVEL_SEQUENCE_STRING_BASE_H

// The growable sequence kavel::String: its block, the growth rule and the element operations.
//
// A sequence is {begin, end, capacity} over one heap block; there is no small buffer, and a new sequence
// has no block. Blocks of one-byte elements hold one byte beyond the capacity. Capacity only ever grows,
// except through shrinkToFit. Whenever an operation needs room for n elements beyond the capacity, the new
// capacity follows the expansion tag: Generous gives 32 below 32 and n + n/2 from there, Exact gives n.
//
// Plain (trivially copyable) elements move with memmove and are left uninitialised by resize and by gaps;
// class-type elements are copy-constructed into a new block and destroyed in the old one, and resize
// default-constructs them (so packed records come out zero).

#include <kavel/basic/alphabet_dna5.h>
#include <kavel/basic/basic_tag.h>
#include <kavel/sequence/block_memory.h>
#include <kavel/sequence/segment.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <limits>
#include <new>
#include <string>
#include <type_traits>
#include <utility>

namespace kavel {

template <typename TSpec = void>
struct Alloc {};

template <typename TValue, typename TSpec = Alloc<>>
class String;

constexpr std::size_t NO_LIMIT_ = std::numeric_limits<std::size_t>::max();

inline std::size_t _computeCapacity(std::size_t n, Generous) noexcept {
    return n < 32 ? 32 : n + n / 2;
}
inline std::size_t _computeCapacity(std::size_t n, Exact) noexcept {
    return n;
}

template <typename TExpand>
inline std::size_t _computeCapacity(std::size_t n, TExpand tag, std::size_t limit) noexcept {
    return std::min(_computeCapacity(n, tag), limit);
}

// Conversion of one source element into the target's value type (int into unsigned long sign-extends,
// a character array into std::string builds the string).
template <typename TTarget, typename TSource>
struct ConvertValue_ {
    static TTarget apply_(TSource const &value) { return static_cast<TTarget>(value); }
};

// Bytes become Dna5 symbols through the translation table, not as ordinals.
template <>
struct ConvertValue_<Dna5, char> {
    static Dna5 apply_(char byte) { return translateToDna5(byte); }
};

template <typename TTarget, typename TSource>
inline TTarget _convertValue(TSource const &value) {
    return ConvertValue_<TTarget, TSource>::apply_(value);
}

template <typename TValue>
constexpr bool IS_PLAIN_VALUE_ = std::is_trivially_copyable_v<TValue>;

template <typename TValue>
inline void _destroyElements(TValue *first, TValue *last) noexcept {
    if constexpr (!std::is_trivially_destructible_v<TValue>)
        for (; first != last; ++first)
            first->~TValue();
}

// Constructs n elements at dest (raw memory) from n source elements.
template <typename TValue, typename TSource>
inline void _constructCopies(TValue *dest, TSource const *source, std::size_t n) {
    if constexpr (std::is_same_v<TValue, TSource> && IS_PLAIN_VALUE_<TValue>) {
        if (n != 0)
            std::memmove(static_cast<void *>(dest), static_cast<void const *>(source), n * sizeof(TValue));
    } else {
        for (std::size_t i = 0; i < n; ++i)
            ::new (static_cast<void *>(dest + i)) TValue(_convertValue<TValue>(source[i]));
    }
}

// Default-initialises [first, last): element types with a default value get it (packed records are
// zero), plain numbers and bytes stay uninitialised.
template <typename TValue>
inline void _defaultConstruct(TValue *first, TValue *last) {
    if constexpr (!std::is_trivially_default_constructible_v<TValue>)
        for (; first != last; ++first)
            ::new (static_cast<void *>(first)) TValue;
}

template <typename TValue, typename TSpec>
class String<TValue, Alloc<TSpec>> {
    static_assert(alignof(TValue) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__,
                  "sequence blocks come from operator new and carry only its alignment");

public:
    using value_type = TValue;

    String() noexcept = default;

    // A copy never has more capacity than its source: the smaller of the generous capacity for the
    // source's length and the source's capacity, and no block when that is 0.
    String(String const &other) {
        std::size_t const cap = std::min(_computeCapacity(other.length(), Generous()), other.capacity());
        if (cap != 0)
            _replaceBlock(_allocate(cap), cap);
        _constructCopies(begin_, other.begin_, other.length());
        _setLength(other.length());
    }

    // Moving hands the block over; the source is left new.
    String(String &&other) noexcept
        : begin_(std::exchange(other.begin_, nullptr)), end_(std::exchange(other.end_, nullptr)),
          capacity_(std::exchange(other.capacity_, 0)) {}

    // From a zero-terminated text; a template so that a literal 0 never turns into an empty text.
    template <typename TChar, typename = std::enable_if_t<std::is_same_v<TChar, char>>>
    String(TChar const *text);
    // From at most limit characters of a text, with capacity at most limit.
    String(char const *text, std::size_t limit);

    ~String() {
        _destroyElements(begin_, end_);
        _freeBlock(begin_, _blockBytes(capacity_));
    }

    String &operator=(String const &other);
    String &operator=(String &&other) noexcept {
        std::swap(begin_, other.begin_);
        std::swap(end_, other.end_);
        std::swap(capacity_, other.capacity_);
        return *this;
    }

    TValue *begin() noexcept { return begin_; }
    TValue const *begin() const noexcept { return begin_; }
    TValue *end() noexcept { return end_; }
    TValue const *end() const noexcept { return end_; }
    std::size_t length() const noexcept { return static_cast<std::size_t>(end_ - begin_); }
    std::size_t capacity() const noexcept { return capacity_; }
    TValue &operator[](std::size_t pos) noexcept { return begin_[pos]; }
    TValue const &operator[](std::size_t pos) const noexcept { return begin_[pos]; }

    // Block primitives of the free operations below; they neither construct nor destroy elements.
    static TValue *_allocate(std::size_t capacity) {
        return static_cast<TValue *>(_allocateBlock(_blockBytes(capacity)));
    }
    // Frees the old block; the end pointer is left for _setLength.
    void _replaceBlock(TValue *block, std::size_t capacity) noexcept {
        _freeBlock(begin_, _blockBytes(capacity_));
        begin_ = end_ = block;
        capacity_ = capacity;
    }
    void _setLength(std::size_t n) noexcept { end_ = begin_ + n; }

private:
    // One-byte elements get one byte beyond the capacity, for a terminating zero.
    static std::size_t _blockBytes(std::size_t capacity) noexcept {
        return (sizeof(TValue) == 1 ? capacity + 1 : capacity) * sizeof(TValue);
    }

    TValue *begin_ = nullptr;
    TValue *end_ = nullptr;
    std::size_t capacity_ = 0;
};

template <typename TValue, typename TSpec>
inline std::size_t length(String<TValue, TSpec> const &str) noexcept {
    return str.length();
}

template <typename TValue, typename TSpec>
inline std::size_t capacity(String<TValue, TSpec> const &str) noexcept {
    return str.capacity();
}

template <typename TValue, typename TSpec>
inline bool empty(String<TValue, TSpec> const &str) noexcept {
    return str.length() == 0;
}

template <typename TValue, typename TSpec>
inline TValue *begin(String<TValue, TSpec> &str) noexcept {
    return str.begin();
}

template <typename TValue, typename TSpec>
inline TValue const *begin(String<TValue, TSpec> const &str) noexcept {
    return str.begin();
}

template <typename TValue, typename TSpec>
inline TValue *end(String<TValue, TSpec> &str) noexcept {
    return str.end();
}

template <typename TValue, typename TSpec>
inline TValue const *end(String<TValue, TSpec> const &str) noexcept {
    return str.end();
}

// ---------------------------------------------------------------------------------------------------------
// Growth
// ---------------------------------------------------------------------------------------------------------

// Grows the block to hold n elements, keeping the contents.
template <typename TValue, typename TSpec, typename TExpand>
inline void _growKeeping(String<TValue, TSpec> &str, std::size_t n, TExpand tag,
                         std::size_t limit = NO_LIMIT_) {
    std::size_t const len = str.length();
    std::size_t const cap = _computeCapacity(n, tag, limit);
    TValue *block = str._allocate(cap);
    _constructCopies(block, str.begin(), len);
    _destroyElements(str.begin(), str.end());
    str._replaceBlock(block, cap);
    str._setLength(len);
}

// Grows the block to hold n elements without copying: the contents are about to be overwritten. The
// sequence is left empty.
template <typename TValue, typename TSpec, typename TExpand>
inline void _growDropping(String<TValue, TSpec> &str, std::size_t n, TExpand tag,
                          std::size_t limit = NO_LIMIT_) {
    std::size_t const cap = _computeCapacity(n, tag, limit);
    _destroyElements(str.begin(), str.end());
    str._replaceBlock(str._allocate(cap), cap);
}

template <typename TValue, typename TSpec, typename TExpand>
inline void _reserveStorage(String<TValue, TSpec> &str, std::size_t n, TExpand tag) {
    if (n > str.capacity())
        _growKeeping(str, n, tag);
}

template <typename TValue, typename TSpec, typename TExpand = Generous>
inline void reserve(String<TValue, TSpec> &str, std::size_t n, TExpand tag = TExpand()) {
    _reserveStorage(str, n, tag);
}

template <typename TExpand>
struct _Resize_String {
    template <typename TValue, typename TSpec>
    static std::size_t resize_(String<TValue, TSpec> &str, std::size_t n) {
        std::size_t const len = str.length();
        if (n < len) {
            _destroyElements(str.begin() + n, str.end());
        } else {
            if (n > str.capacity())
                _growKeeping(str, n, TExpand());
            _defaultConstruct(str.begin() + len, str.begin() + n);
        }
        str._setLength(n);
        return n;
    }
};

template <typename TValue, typename TSpec, typename TExpand = Generous>
inline std::size_t resize(String<TValue, TSpec> &str, std::size_t n, TExpand = TExpand()) {
    return _Resize_String<TExpand>::resize_(str, n);
}

// Empties the sequence; the block stays.
template <typename TValue, typename TSpec>
inline void clear(String<TValue, TSpec> &str) noexcept {
    _destroyElements(str.begin(), str.end());
    str._setLength(0);
}

// Reallocates to exactly the length, even when the capacity already equals it; an empty sequence
// releases its block and is new again.
template <typename TValue, typename TSpec>
inline void shrinkToFit(String<TValue, TSpec> &str) {
    std::size_t const len = str.length();
    if (len == 0) {
        str._replaceBlock(nullptr, 0);
        return;
    }
    TValue *block = str._allocate(len);
    _constructCopies(block, str.begin(), len);
    _destroyElements(str.begin(), str.end());
    str._replaceBlock(block, len);
    str._setLength(len);
}

// Moves the elements [keepFrom, arrayLength) of array so that they start at moveTo; overlapping ranges
// are safe.
template <typename TValue>
inline void arrayClearSpace(TValue *array, std::size_t arrayLength, std::size_t keepFrom,
                            std::size_t moveTo) {
    static_assert(IS_PLAIN_VALUE_<TValue>, "gaps hold uninitialised elements: plain values only");
    if (keepFrom != arrayLength)
        std::memmove(static_cast<void *>(array + moveTo), static_cast<void const *>(array + keepFrom),
                     (arrayLength - keepFrom) * sizeof(TValue));
}

// Gaps: room of uninitialised elements that the caller then fills.
template <typename TExpand>
struct ClearSpaceExpandStringBase_ {
    // Replaces [posBegin, posEnd) by a gap of size elements; posBegin = posEnd = length appends a gap.
    template <typename TValue, typename TSpec>
    static std::size_t _clearSpace_(String<TValue, TSpec> &str, std::size_t size, std::size_t posBegin,
                                    std::size_t posEnd) {
        static_assert(IS_PLAIN_VALUE_<TValue>, "gaps hold uninitialised elements: plain values only");
        std::size_t const len = str.length();
        std::size_t const newLength = len - (posEnd - posBegin) + size;
        if (newLength > str.capacity()) {
            std::size_t const cap = _computeCapacity(newLength, TExpand());
            TValue *block = str._allocate(cap);
            _constructCopies(block, str.begin(), posBegin);
            _constructCopies(block + posBegin + size, str.begin() + posEnd, len - posEnd);
            str._replaceBlock(block, cap);
        } else if (posBegin + size != posEnd) {
            arrayClearSpace(str.begin() + posBegin, len - posBegin, posEnd - posBegin, size);
        }
        str._setLength(newLength);
        return size;
    }

    // The whole sequence becomes a gap of min(size, limit) elements; a new block is not copied into.
    template <typename TValue, typename TSpec>
    static std::size_t _clearSpace_(String<TValue, TSpec> &str, std::size_t size, std::size_t limit) {
        static_assert(IS_PLAIN_VALUE_<TValue>, "gaps hold uninitialised elements: plain values only");
        std::size_t const n = std::min(size, limit);
        if (n > str.capacity())
            _growDropping(str, n, TExpand(), limit);
        str._setLength(n);
        return n;
    }
};

// Resizes to exactly n elements whose values are left as the block holds them, for passes that then write
// every one of them (on all threads): a resize constructs elements with a constructor of their own, such
// as packed records, on the calling thread first. Plain values only.
template <typename TValue, typename TSpec>
inline void _resizeUnwritten(String<TValue, TSpec> &str, std::size_t n) {
    ClearSpaceExpandStringBase_<Exact>::_clearSpace_(str, n, n);
}

// The zero-terminated view of a character sequence: the zero is written behind the last element and is
// not part of the length. A full sequence grows by the generous rule first, although its block has the
// spare byte, so the zero always lies within the capacity.
template <typename TValue, typename TSpec>
inline TValue *_toCStringImpl(String<TValue, TSpec> &str, True) {
    static_assert(sizeof(TValue) == 1, "zero-terminated views exist for character sequences only");
    std::size_t const len = str.length();
    if (len >= str.capacity())
        _growKeeping(str, len + 1, Generous());
    str.begin()[len] = TValue(0);
    return str.begin();
}

template <typename TValue, typename TSpec>
inline TValue *toCString(String<TValue, TSpec> &str) {
    return _toCStringImpl(str, True());
}

template <typename TExpand>
struct AppendValueToString_ {
    template <typename TValue, typename TSpec, typename TSource>
    static void appendValue_(String<TValue, TSpec> &str, TSource const &value) {
        std::size_t const len = str.length();
        if (len < str.capacity()) {
            // No reallocation: the value may be an element of str itself.
            ::new (static_cast<void *>(str.end())) TValue(_convertValue<TValue>(value));
        } else {
            TValue copy(_convertValue<TValue>(value)); // before the old block goes
            _growKeeping(str, len + 1, TExpand());
            ::new (static_cast<void *>(str.end())) TValue(std::move(copy));
        }
        str._setLength(len + 1);
    }
};

template <typename TValue, typename TSpec, typename TSource, typename TExpand = Generous>
inline void appendValue(String<TValue, TSpec> &str, TSource const &value, TExpand = TExpand()) {
    AppendValueToString_<TExpand>::appendValue_(str, value);
}

// ---------------------------------------------------------------------------------------------------------
// Sources of assign and append
// ---------------------------------------------------------------------------------------------------------

// A source as the copy operations see it. aliasEnd is the source's end position for the alias test:
// a sequence's end pointer, a text's terminating zero, a standard string's data plus size, an infix's
// host end pointer (not the infix's own end).
template <typename TValue>
struct SourceView_ {
    TValue const *first;
    std::size_t length;
    void const *aliasEnd;
};

inline SourceView_<char> _sourceView(char const *text) noexcept {
    std::size_t const len = std::strlen(text);
    return {text, len, text + len};
}

inline SourceView_<char> _sourceView(std::string const &str) noexcept {
    return {str.data(), str.size(), str.data() + str.size()};
}

template <typename TValue, typename TSpec>
inline SourceView_<TValue> _sourceView(String<TValue, TSpec> const &str) noexcept {
    return {str.begin(), str.length(), str.end()};
}

template <typename THost>
inline auto _sourceView(Segment<THost, InfixSegment> const &infix) noexcept {
    using TValue = typename Segment<THost, InfixSegment>::value_type;
    return SourceView_<TValue>{infix.begin(), infix.length(), infix.host().end()};
}

// Whether a source is a sequence; any other source is a single value (a sequence of length 1).
template <typename TSource, typename = void>
struct IsSequence_ : std::false_type {};

template <typename TSource>
struct IsSequence_<TSource, std::void_t<decltype(_sourceView(std::declval<TSource const &>()))>>
    : std::true_type {};

// The source shares storage with the target when its end position is the target's end pointer.
template <typename TSourceValue, typename TValue, typename TSpec>
inline bool _aliases(SourceView_<TSourceValue> const &source, String<TValue, TSpec> const &target) noexcept {
    return source.aliasEnd != nullptr && source.aliasEnd == static_cast<void const *>(target.end());
}

// Fills the empty tmp with exactly n converted source elements: the detour for aliased sources.
template <typename TValue, typename TSourceValue>
inline void _copyToTemporary(String<TValue> &tmp, SourceView_<TSourceValue> const &source, std::size_t n) {
    _reserveStorage(tmp, n, Exact());
    _constructCopies(tmp.begin(), source.first, n);
    tmp._setLength(n);
}

template <typename TExpand>
struct AssignString_ {
    // The limited form bounds the length and any new capacity by limit.
    template <typename TValue, typename TSpec, typename TSource>
    static void assign_(String<TValue, TSpec> &target, TSource const &source, std::size_t limit = NO_LIMIT_) {
        if constexpr (IsSequence_<TSource>::value) {
            if (static_cast<void const *>(&source) == static_cast<void const *>(&target))
                return;
            auto const view = _sourceView(source);
            if (_aliases(view, target)) {
                String<TValue> tmp;
                _copyToTemporary(tmp, view, std::min(view.length, limit));
                _assignView(target, _sourceView(tmp), limit);
            } else {
                _assignView(target, view, limit);
            }
        } else {
            TValue const value(_convertValue<TValue>(source));
            _assignView(target, SourceView_<TValue>{&value, 1, nullptr}, limit);
        }
    }

    template <typename TValue, typename TSpec, typename TSourceValue>
    static void _assignView(String<TValue, TSpec> &target, SourceView_<TSourceValue> const &source,
                            std::size_t limit) {
        std::size_t const len = std::min(source.length, limit);
        if (len > target.capacity())
            _growDropping(target, len, TExpand(), limit);
        else
            _destroyElements(target.begin(), target.end());
        _constructCopies(target.begin(), source.first, len);
        target._setLength(len);
    }
};

template <typename TValue, typename TSpec, typename TSource>
inline void assign(String<TValue, TSpec> &target, TSource const &source) {
    AssignString_<Generous>::assign_(target, source);
}

template <typename TValue, typename TSpec, typename TSource>
inline void assign(String<TValue, TSpec> &target, TSource const &source, std::size_t limit) {
    AssignString_<Generous>::assign_(target, source, limit);
}

template <typename TExpand>
struct AppendString_ {
    template <typename TValue, typename TSpec, typename TSource>
    static void append_(String<TValue, TSpec> &target, TSource const &source) {
        if constexpr (IsSequence_<TSource>::value) {
            auto const view = _sourceView(source);
            if (_aliases(view, target)) {
                String<TValue> tmp;
                _copyToTemporary(tmp, view, view.length);
                _appendView(target, _sourceView(tmp));
            } else {
                _appendView(target, view);
            }
        } else {
            AppendValueToString_<TExpand>::appendValue_(target, source);
        }
    }

    template <typename TValue, typename TSpec, typename TSourceValue>
    static void _appendView(String<TValue, TSpec> &target, SourceView_<TSourceValue> const &source) {
        std::size_t const len = target.length() + source.length;
        if (len > target.capacity())
            _growKeeping(target, len, TExpand());
        _constructCopies(target.end(), source.first, source.length);
        target._setLength(len);
    }
};

template <typename TValue, typename TSpec, typename TSource, typename TExpand = Generous>
inline void append(String<TValue, TSpec> &target, TSource const &source, TExpand = TExpand()) {
    AppendString_<TExpand>::append_(target, source);
}

// The help and tool-description writers build standard strings from literals.
inline void append(std::string &target, char const *text, Generous = Generous()) {
    target.append(text);
}

template <typename TValue, typename TSpec>
template <typename TChar, typename>
inline String<TValue, Alloc<TSpec>>::String(TChar const *text) {
    assign(*this, text);
}

template <typename TValue, typename TSpec>
inline String<TValue, Alloc<TSpec>>::String(char const *text, std::size_t limit) {
    assign(*this, text, limit);
}

template <typename TValue, typename TSpec>
inline String<TValue, Alloc<TSpec>> &String<TValue, Alloc<TSpec>>::operator=(String const &other) {
    assign(*this, other);
    return *this;
}

} // namespace kavel

#endif
