#ifndef KAVEL_PIPE_POOL_BASE_H
#define KAVEL_PIPE_POOL_BASE_H

// Pool<TValue, TSpec>: a fixed number of packed records, written once and then read in order, any number
// of times. Up to memoryLimit values live in one memory block; a larger pool keeps them in a temporary
// file without a name, cut into pages of pageSize values (page i holds values [i * pageSize, ...), value k
// lies at byte k * sizeof(TValue); no header, no gaps). The pool kind (TSpec) decides the order of reading
// and builds the handlers that carry out the passes (PoolHandlers_).
//
// Calling order: resize(n); beginWrite; n pushes; endWrite; then read passes, each beginRead, front and
// pop while not eof, endRead. Every begin and resize first ends the open pass. Nothing here checks the
// order; counts are values, never bytes. A pool is also read like a pipe: *pool is the front by value,
// ++pool pops.

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <memory>

#include <kavel/basic/basic_exception.h>
#include <kavel/pipe/pool_parameters.h>
#include <kavel/sequence/string_base.h>
#include <kavel/system/system_file.h>

namespace kavel {

// The writer and reader types of a pool kind: TWriter and TReader, specialised by each kind.
template <typename TPool>
struct PoolHandlers_;

// What a pool kind does beyond its handlers when a write pass ends; nothing by default.
template <typename TPool>
void _finishWrite(TPool &) {}

template <typename TValue, typename TSpec>
class Pool {
public:
    using value_type = TValue;
    using TConfig = typename TSpec::TConfig;
    using TSize = typename TConfig::TSize;
    using TFunctor = typename TConfig::TFunctor;
    using TWriter = typename PoolHandlers_<Pool>::TWriter;
    using TReader = typename PoolHandlers_<Pool>::TReader;

    typename TConfig::TFile file;
    bool temporary = true;
    bool ownsFile = true;
    TSize size = 0;
    uint64_t pages = 0;
    uint64_t pageSize;
    uint64_t clusterBufferSize;
    uint64_t readAheadFrames;
    uint64_t writeBackFrames;
    uint64_t bucketWriterFrames;
    String<TValue> memoryBuffer;
    uint64_t memoryLimit;
    TFunctor functor;
    bool holes = false;
    TValue undefinedValue{};
    uint64_t lastPageIndex = 0;
    uint64_t lastPageLength = 0;
    int32_t releaseCounter = 0; // read passes after which the pool clears itself; 0: never
    std::unique_ptr<TReader> reader;
    std::unique_ptr<TWriter> writer;

    explicit Pool(PoolParameters const &parameters = poolParameters) : Pool(TFunctor(), parameters) {}

    Pool(TFunctor const &functor_, PoolParameters const &parameters) : functor(functor_) {
        PoolParameters converted = parameters;
        if (converted.sizesInBytes)
            converted.absolutize(POOL_PAGE_ALIGNMENT_, static_cast<TValue *>(nullptr));
        pageSize = converted.pageSize;
        clusterBufferSize = converted.clusterBufferSize;
        memoryLimit = converted.memoryLimit;
        readAheadFrames = converted.readAheadFrames;
        writeBackFrames = converted.writeBackFrames;
        bucketWriterFrames = converted.writeBackFrames;
        // Without a frame a file handler would have no memory to move a page through.
        if (readAheadFrames == 0 || writeBackFrames == 0)
            KAVEL_FAIL("pipe/pool_base",
                       "a pool needs at least one frame (readAheadFrames %lu, writeBackFrames %lu)",
                       static_cast<unsigned long>(readAheadFrames),
                       static_cast<unsigned long>(writeBackFrames));
        // The page handlers keep offsets inside a page in 32 bits.
        if (pageSize == 0 || pageSize > UINT32_MAX)
            KAVEL_FAIL("pipe/pool_base", "a page of %lu values is not possible (1 to 4294967295)",
                       static_cast<unsigned long>(pageSize));
    }

    Pool(Pool const &) = delete;
    Pool &operator=(Pool const &) = delete;

    ~Pool() {
        endRead();
        endWrite();
        if (temporary)
            resize(0);
        else if (ownsFile)
            file.close();
    }

    // Sets the number of values. The contents are discarded, not copied: storage is released and
    // allocated anew, memory up to memoryLimit values, else a fresh temporary file. A temporary file that
    // cannot be created is reported here; the pool keeps its size and its first transfer fails.
    void resize(TSize n) {
        if (n == size)
            return;
        _freeHandlers();
        if (temporary && ownsFile) {
            if (size != 0)
                _releaseStorage();
            if (n != 0)
                _allocateStorage(n);
        }
        size = n;
        uint64_t const n64 = n;
        lastPageIndex = n64 / pageSize;
        lastPageLength = n64 % pageSize;
        pages = _pageCount(n64, pageSize);
        // The page handlers number pages with an int.
        if (pages > static_cast<uint64_t>(INT_MAX))
            KAVEL_FAIL("pipe/pool_base", "%lu pages of %lu values are too many (at most %d)",
                       static_cast<unsigned long>(pages), static_cast<unsigned long>(pageSize), INT_MAX);
    }

    bool beginWrite() {
        _freeHandlers();
        writer = std::make_unique<TWriter>(*this);
        return writer->begin();
    }

    void push(TValue const &value) { writer->push(value); }

    bool endWrite() {
        if (writer) {
            writer->end();
            _finishWrite(*this);
            writer.reset();
        }
        return true;
    }

    bool beginRead() {
        _freeHandlers();
        reader = std::make_unique<TReader>(*this);
        return reader->begin();
    }

    TValue const &front() const { return reader->front(); }
    void pop() { reader->pop(); }
    bool eof() const { return reader->eof(); }

    TValue operator*() const { return front(); }
    Pool &operator++() {
        pop();
        return *this;
    }

    bool endRead() {
        if (reader) {
            reader->end();
            reader.reset();
        }
        if (releaseCounter != 0 && --releaseCounter == 0 && size != 0)
            resize(0);
        return true;
    }

    // Ends the open passes: a file writer still completes its pages in the file, a memory writer is
    // dropped as it is.
    void _freeHandlers() {
        if (reader)
            reader->end();
        if (writer)
            writer->end();
        reader.reset();
        writer.reset();
    }

    // The mode test of every handler: memory mode, or nothing to keep.
    bool _inMemory() const { return begin(memoryBuffer) != nullptr || size == 0; }

    uint64_t _pageLength(uint64_t page) const { return page == lastPageIndex ? lastPageLength : pageSize; }

private:
    void _releaseStorage() {
        if (begin(memoryBuffer) != nullptr)
            memoryBuffer = String<TValue>();
        else
            file.close();
    }

    void _allocateStorage(uint64_t n) {
        if (n > memoryLimit) {
            // Without its file the pool could keep nothing: fail here, naming the folder, not at the first
            // page transfer on a closed descriptor.
            if (!file.openTemp(FileOpenMode_::access | FileOpenMode_::create | FileOpenMode_::quiet))
                KAVEL_FAIL_OUTSIDE("pipe/pool_base", "Couldn't create a temporary file in %s: %s",
                                   tempDirectory(), std::strerror(errno));
            return;
        }
        _growDropping(memoryBuffer, n, Exact()); // exactly n values, left uninitialised
        memoryBuffer._setLength(n);
    }
};

template <typename TValue, typename TSpec>
typename Pool<TValue, TSpec>::TSize length(Pool<TValue, TSpec> const &pool) {
    return pool.size;
}

} // namespace kavel

#endif
