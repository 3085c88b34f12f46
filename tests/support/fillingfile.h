#pragma once

#include <QtGlobal>

#include <algorithm>
#include <cerrno>
#include <sys/types.h>

// A file of the store (File: a class with a virtual WriteSome(fd, data, size)) whose
// writes run out of space after `room` bytes, as a full disk does: the write that finds no
// room left fails with ENOSPC, and Refused counts such writes.
template <class File>
class FillingFile : public File {
public:
    template <class Path>
    FillingFile(const Path& path, qint64 room)
        : File(path)
        , room_(room) {}
    int Refused = 0;

protected:
    ssize_t WriteSome(int fd, const char* data, size_t size) override {
        if (room_ <= 0) {
            ++Refused;
            errno = ENOSPC;
            return -1;
        }
        const ssize_t wrote = File::WriteSome(fd, data, std::min<qint64>(qint64(size), room_));
        room_ -= wrote;
        return wrote;
    }

private:
    qint64 room_;
};
