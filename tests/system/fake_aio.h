#ifndef KAVEL_TESTS_SYSTEM_FAKE_AIO_H
#define KAVEL_TESTS_SYSTEM_FAKE_AIO_H

// A stand-in for the system's asynchronous I/O, installed for the lifetime of a FakeAio object. Started
// requests stay in flight until the test finishes them or the code under test waits for or cancels them;
// a test can refuse starts, cut transfers short and keep waits from finishing. Transfers are carried out
// with pread and pwrite when they finish, so data and offsets are real.

#include <aio.h>
#include <cerrno>
#include <cstddef>
#include <map>
#include <unistd.h>

#include <kavel/system/aio_calls.h>

class FakeAio {
public:
    // What starts answer: 0 queues the request, any other value refuses it with that errno.
    int refuseReads = 0;
    int refuseWrites = 0;
    // Each transfer moves this many bytes fewer than asked (never fewer than 0).
    size_t shortBy = 0;
    // While set, suspend returns at once (-1, EINTR) and finishes nothing.
    bool stuck = false;
    // Whether cancel drops a request in flight (AIO_CANCELED) or lets it run (AIO_NOTCANCELED).
    bool cancellable = true;
    int starts = 0;
    int suspends = 0;
    int cancels = 0;

    FakeAio() : saved_(kavel::aioCalls) {
        instance_ = this;
        kavel::aioCalls = {write_, read_, suspend_, error_, result_, cancel_};
    }
    ~FakeAio() {
        kavel::aioCalls = saved_;
        instance_ = nullptr;
    }
    FakeAio(FakeAio const &) = delete;
    FakeAio &operator=(FakeAio const &) = delete;

    size_t inFlight() const {
        size_t count = 0;
        for (auto const &entry : requests_)
            count += entry.second.error == EINPROGRESS;
        return count;
    }

    void finish(aiocb64 *request) {
        State &state = requests_[request];
        if (state.error != EINPROGRESS)
            return;
        size_t const bytes = request->aio_nbytes > shortBy ? request->aio_nbytes - shortBy : 0;
        void *buffer = const_cast<void *>(request->aio_buf);
        state.result = state.write ? ::pwrite(request->aio_fildes, buffer, bytes, request->aio_offset)
                                   : ::pread(request->aio_fildes, buffer, bytes, request->aio_offset);
        state.error = state.result < 0 ? errno : 0;
    }

    void finishAll() {
        for (auto &entry : requests_)
            finish(const_cast<aiocb64 *>(entry.first));
    }

private:
    struct State {
        bool write;
        int error;
        ssize_t result;
    };

    static inline FakeAio *instance_ = nullptr;
    kavel::AioCalls saved_;
    std::map<aiocb64 const *, State> requests_;

    static int start_(aiocb64 *request, bool write, int refusal) {
        ++instance_->starts;
        if (refusal != 0) {
            errno = refusal;
            return -1;
        }
        instance_->requests_[request] = {write, EINPROGRESS, -1};
        return 0;
    }

    static int write_(aiocb64 *request) { return start_(request, true, instance_->refuseWrites); }
    static int read_(aiocb64 *request) { return start_(request, false, instance_->refuseReads); }

    static int suspend_(aiocb64 const *const list[], int count, timespec const *) {
        ++instance_->suspends;
        if (instance_->stuck) {
            errno = EINTR;
            return -1;
        }
        for (int i = 0; i < count; ++i)
            instance_->finish(const_cast<aiocb64 *>(list[i]));
        return 0;
    }

    static int error_(aiocb64 const *request) {
        auto const found = instance_->requests_.find(request);
        return found == instance_->requests_.end() ? EINVAL : found->second.error;
    }

    static ssize_t result_(aiocb64 *request) {
        auto const found = instance_->requests_.find(request);
        return found == instance_->requests_.end() ? -1 : found->second.result;
    }

    static int cancel_(int, aiocb64 *request) {
        ++instance_->cancels;
        auto const found = instance_->requests_.find(request);
        if (found == instance_->requests_.end() || found->second.error != EINPROGRESS)
            return AIO_ALLDONE;
        if (!instance_->cancellable)
            return AIO_NOTCANCELED;
        found->second = {found->second.write, ECANCELED, -1};
        return AIO_CANCELED;
    }
};

#endif
