#pragma once

// Faults of a stored table of perfect play made on purpose: the file written over in place
// (the same inode, as `cp other table` does while a game runs), cut short, or made anew
// with values of the test's choosing and a checksum that matches them.

#include "perfectplay.h"
#include "tablefile.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstring>
#include <limits>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace storedtable {

constexpr qsizetype HeaderBytes = 64;

inline QByteArray Bytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline ino_t Inode(const QString& path) {
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}

// Sets the file's modification time an hour back, as an installed table's is: a write
// afterwards moves it on even where the clock's tick is coarser than a test is fast.
inline bool Age(const QString& path) {
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return false;
    const timespec times[2] = {{info.st_atim.tv_sec - 3600, 0}, {info.st_mtim.tv_sec - 3600, 0}};
    return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0;
}

// The file's bytes replaced by `bytes` through the file itself, as cp does (truncate and
// write): false unless it kept its inode.
inline bool WriteInPlace(const QString& path, const QByteArray& bytes) {
    const ino_t before = Inode(path);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        return false;
    file.close();
    return before != 0 && Inode(path) == before;
}

// How a test writes over a table: its values all zero, moved on by 4 KiB (the header kept,
// the first 4 KiB of values at the end), or the file cut to 4 KiB, the header kept.
enum class Overwrite { Zeros, Shifted, CutShort };

inline bool Overwritten(const QString& path, Overwrite how) {
    QByteArray bytes = Bytes(path);
    if (bytes.size() <= HeaderBytes + 4096)
        return false;
    switch (how) {
    case Overwrite::Zeros:
        std::memset(bytes.data() + HeaderBytes, 0, std::size_t(bytes.size() - HeaderBytes));
        break;
    case Overwrite::Shifted:
        bytes =
            bytes.left(HeaderBytes) + bytes.mid(HeaderBytes + 4096) + bytes.mid(HeaderBytes, 4096);
        break;
    case Overwrite::CutShort:
        bytes.truncate(4096);
        break;
    }
    return bytes != Bytes(path) && WriteInPlace(path, bytes);
}

// The checksum the header must hold for these bytes, written into it.
inline void Sign(QByteArray& bytes) {
    const std::uint64_t sum = quobble_solver::StoredChecksum(
        reinterpret_cast<const unsigned char*>(bytes.constData()), std::size_t(bytes.size()));
    std::memcpy(bytes.data() + quobble_solver::StoredChecksumOffset, &sum, sizeof sum);
}

// The values of a table file, one float each after the header.
inline qsizetype ValueCount(const QByteArray& bytes) {
    return (bytes.size() - HeaderBytes) / qsizetype(sizeof(float));
}
inline float ValueAt(const QByteArray& bytes, qsizetype i) {
    float value;
    std::memcpy(&value, bytes.constData() + HeaderBytes + i * qsizetype(sizeof value),
                sizeof value);
    return value;
}
inline void SetValue(QByteArray& bytes, qsizetype i, float value) {
    std::memcpy(bytes.data() + HeaderBytes + i * qsizetype(sizeof value), &value, sizeof value);
}

} // namespace storedtable
