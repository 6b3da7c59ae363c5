#ifndef KAVEL_SYSTEM_SYSTEM_FILE_H
#define KAVEL_SYSTEM_SYSTEM_FILE_H

// Files over POSIX descriptors. File<Sync<>> holds the synchronous operations; File<Async<>> adds the
// descriptor that asynchronous requests use and is the only file type the library instantiates.
// A file is constructed closed and its destructor leaves the descriptors alone: owners close explicitly.

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <iostream>
#include <sys/stat.h>
#include <unistd.h>

#include <kavel/sequence/string_base.h>
#include <kavel/system/ostream_write.h>

namespace kavel {

template <typename TSpec = void>
struct Sync {};
template <typename TSpec = void>
struct Async {};

template <typename TSpec>
class File;

// Bits of a file open mode. mode & access is 0 or 1 (read only), 2 (write only) or 3 (read and write).
struct FileOpenMode_ {
    static constexpr int read = 1;
    static constexpr int write = 2;
    static constexpr int access = 3;
    static constexpr int create = 4;
    static constexpr int keep = 8; // write modes keep the contents instead of truncating
    static constexpr int quiet = 0x80;
};

inline int _openFlags(int mode) {
    int flags = O_RDONLY;
    if ((mode & FileOpenMode_::access) == FileOpenMode_::write)
        flags = O_WRONLY;
    else if ((mode & FileOpenMode_::access) == FileOpenMode_::access)
        flags = O_RDWR;
    if (flags != O_RDONLY && !(mode & FileOpenMode_::keep))
        flags |= O_TRUNC;
    if (mode & FileOpenMode_::create)
        flags |= O_CREAT;
    return flags;
}

// The folder of temporary files: TMPDIR, else TMP, else /tmp; the variables count only when the real and
// effective ids agree, and an empty value means /tmp.
inline char const *tempDirectory() {
    char const *dir = nullptr;
    if (::getuid() == ::geteuid() && ::getgid() == ::getegid()) {
        dir = std::getenv("TMPDIR");
        if (dir == nullptr)
            dir = std::getenv("TMP");
    }
    return dir == nullptr || *dir == '\0' ? "/tmp" : dir;
}

// Reads or writes all bytes at byte offset offset (a write to a sequential file in order, ignoring offset),
// resuming after short counts and interruptions. False with errno set when the system refused the rest, or
// EIO when it moved nothing and gave no reason (a read at the end of the file): a short transfer is never
// reported as success.
inline bool _transferAll(int descriptor, bool write, bool sequential, char *buffer, uint64_t bytes,
                         int64_t offset) {
    while (bytes != 0) {
        ssize_t const moved = !write       ? ::pread64(descriptor, buffer, bytes, offset)
                              : sequential ? ::write(descriptor, buffer, bytes)
                                           : ::pwrite64(descriptor, buffer, bytes, offset);
        if (moved < 0 && errno == EINTR)
            continue;
        if (moved <= 0) {
            if (moved == 0)
                errno = EIO;
            return false;
        }
        buffer += moved;
        offset += moved;
        bytes -= static_cast<uint64_t>(moved);
    }
    return true;
}

template <>
class File<Sync<>> {
public:
    int descriptor = -1;
    bool sequential = false; // a pipe, FIFO or terminal: no positions, bytes go in the order written

    virtual ~File() = default;

    virtual bool open(char const *name, int mode) {
        descriptor = ::open64(name, _openFlags(mode), 0666);
        if (descriptor != -1) {
            sequential = ::lseek64(descriptor, 0, SEEK_CUR) < 0 && errno == ESPIPE;
            return true;
        }
        int const error = errno;
        if (!(mode & FileOpenMode_::quiet))
            std::cerr << "Open failed on file " << name << ": \"" << std::strerror(error) << '"' << std::endl;
        return false;
    }

    virtual bool close() {
        bool const closed = ::close(descriptor) == 0;
        descriptor = -1;
        return closed;
    }

    int64_t seek(int64_t offset, int origin) const {
        int64_t const result = ::lseek64(descriptor, offset, origin);
        int const error = errno;
        if (result < 0)
            std::cerr << "lseek returned " << result << ". (" << std::strerror(error) << ")" << std::endl;
        return result;
    }

    // One read call: a short count is returned as it is.
    int64_t read(void *buffer, uint64_t bytes) const { return ::read(descriptor, buffer, bytes); }

    // Reads all bytes from byte offset offset, resuming after short counts and interruptions. False with
    // errno set when the system refused the rest, or EIO when the file ended first.
    bool readAll(void *buffer, uint64_t bytes, int64_t offset) const {
        return _transferAll(descriptor, false, false, static_cast<char *>(buffer), bytes, offset);
    }

    // Writes all bytes at byte offset offset (in order, ignoring offset, on a sequential file), resuming
    // after short counts and interruptions. False with errno set when the system refused the rest.
    bool writeAll(void const *buffer, uint64_t bytes, int64_t offset) const {
        return _transferAll(descriptor, true, sequential, static_cast<char *>(const_cast<void *>(buffer)),
                            bytes, offset);
    }

    // Leaves this file open on a new file without a name in tempDirectory(). The descriptor is the one
    // mkstemp returns, already read-write and exclusive, and the name is unlinked at once: reopening it
    // would leave a window in which the entry of a shared directory could be swapped. Of mode only the
    // quiet bit counts. False with errno set when the file cannot be created.
    bool openTemp(int mode) {
        String<char> path(tempDirectory());
        append(path, "/KVLXXXXXX");

        mode_t const previousMask = ::umask(077);
        descriptor = ::mkstemp64(toCString(path));
        sequential = false;
        int const error = errno;
        if (descriptor != -1)
            ::unlink(toCString(path));
        ::umask(previousMask);
        if (descriptor != -1)
            return true;
        if (!(mode & FileOpenMode_::quiet))
            std::cerr << "Couldn't create temporary file " << path << ". (" << std::strerror(error) << ")"
                      << std::endl;
        errno = error;
        return false;
    }

    // Leaves this file open on a new file named after pathTemplate, whose last six characters, XXXXXX, are
    // replaced in place. The name stays, for the caller to rename or unlink; read-write, exclusive,
    // permissions 0600. False with errno set when it cannot be created.
    bool openNamedTemp(char *pathTemplate) {
        descriptor = ::mkstemp64(pathTemplate);
        sequential = false;
        return descriptor != -1;
    }

protected:
    File() = default;
    File(File const &) = default;
    File &operator=(File const &) = default;
};

template <>
class File<Async<>> : public File<Sync<>> {
public:
    int asyncDescriptor = -1;

    bool open(char const *name, int mode) override {
        bool const opened = File<Sync<>>::open(name, mode);
        asyncDescriptor = descriptor;
        return opened;
    }

    // Closes a separate asynchronous descriptor first; both are -1 afterwards, whatever the calls said.
    bool close() override {
        bool closed = true;
        if (asyncDescriptor != descriptor && asyncDescriptor != -1)
            closed = ::close(asyncDescriptor) == 0;
        closed = File<Sync<>>::close() && closed;
        asyncDescriptor = -1;
        return closed;
    }

    bool openTemp(int mode) {
        bool const opened = File<Sync<>>::openTemp(mode);
        asyncDescriptor = descriptor;
        return opened;
    }

    bool openNamedTemp(char *pathTemplate) {
        bool const opened = File<Sync<>>::openNamedTemp(pathTemplate);
        asyncDescriptor = descriptor;
        return opened;
    }
};

} // namespace kavel

#endif
