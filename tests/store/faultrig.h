#pragma once

// What the store's tests and the fault run share: reading a table file as a player's next
// start would, a small file system that runs full, and the names of a save's temporary
// files.

#include "highscores.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>
#include <QStringList>
#include <QTemporaryFile>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace FaultRig {

// Every name in the folder, folders too, as the system's bytes.
inline QList<QByteArray> EntryNames(const QByteArray& folder) {
    QList<QByteArray> names;
    if (DIR* listing = ::opendir(folder.constData())) {
        while (const dirent* entry = ::readdir(listing))
            if (qstrcmp(entry->d_name, ".") != 0 && qstrcmp(entry->d_name, "..") != 0)
                names << QByteArray(entry->d_name);
        ::closedir(listing);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// A folder under parent whose name QString cannot carry: "caf" and the Latin-1 byte of
// "é", which is not UTF-8.
inline QByteArray FolderNotText(const QByteArray& parent) {
    return parent + "/caf\xe9";
}

// Removes the folder with everything in it, by its bytes: QTemporaryDir cannot remove a
// folder whose name is not text.
inline void RemoveTree(const QByteArray& folder) {
    ::nftw(
        folder.constData(),
        [](const char* path, const struct stat*, int, struct FTW*) { return ::remove(path); }, 16,
        FTW_DEPTH | FTW_PHYS);
}

// Whether a path comes back from Qt's decoding of file names as it went in; a test of a
// name that is not text checks that it does not, and so meets the fault it looks for.
inline bool SurvivesQString(const QByteArray& path) {
    return QFile::encodeName(QFile::decodeName(path)) == path;
}

inline QByteArray FileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The texts H1..H10 of the file as QSettings reads them, which is not the reader the game
// uses; "<missing>" or "<other>" where there is no text. Read from a copy of the bytes on
// disk under a name never used before: QSettings keeps what it read of a path while its
// size and time stamp stay, and would hide the very faults looked for here.
inline QStringList StoredTexts(const QString& iniPath) {
    QTemporaryFile copy(QDir::tempPath() + QStringLiteral("/quobble-stored-XXXXXX.ini"));
    const QByteArray bytes = FileBytes(iniPath);
    if (!copy.open() || copy.write(bytes) != bytes.size() || !copy.flush())
        qFatal("cannot copy %s to read it", qPrintable(iniPath));
    QSettings file(copy.fileName(), QSettings::IniFormat);
    file.beginGroup(QStringLiteral("Highscores"));
    QStringList texts;
    for (int n = 1; n <= HighscorePlaces; ++n) {
        const QString name = HighscoreTable::ValueName(n);
        const QVariant value = file.value(name);
        texts << (!file.contains(name)                   ? QStringLiteral("<missing>")
                  : value.typeId() == QMetaType::QString ? value.toString()
                                                         : QStringLiteral("<other>"));
    }
    return texts;
}

// Why the stored texts are not one whole table: ten entry texts (three digits, a comma and
// a name) or empty texts, best first. Empty when they are.
inline QString WholeTableFault(const QStringList& texts) {
    static const QRegularExpression entry(QStringLiteral("^(\\d{3}),"));
    int previous = 1000;
    for (const QString& text : texts) {
        if (text.isEmpty()) {
            previous = -1;
            continue;
        }
        const QRegularExpressionMatch match = entry.match(text);
        if (!match.hasMatch())
            return QStringLiteral("not an entry: ") + text;
        const int score = match.captured(1).toInt();
        if (score > previous)
            return QStringLiteral("out of order: ") + texts.join(QLatin1Char('|'));
        previous = score;
    }
    return QString();
}

// The temporary files of saves beside the table, left by a save that runs or was killed.
inline QStringList TemporaryFiles(const QString& iniPath) {
    static const QRegularExpression pattern(
        QStringLiteral("^Quobble\\.ini\\.saving-[A-Za-z0-9]{6}$"));
    QStringList found;
    const QStringList names = QFileInfo(iniPath).dir().entryList(QDir::Files | QDir::Hidden);
    for (const QString& name : names)
        if (pattern.match(name).hasMatch())
            found << name;
    return found;
}

// Mounts a tmpfs of `bytes` on the folder. Empty when it is mounted, else why not.
inline QString MountSmallDisk(const QString& folder, int bytes) {
    QDir().mkpath(folder);
    const QByteArray options = "size=" + QByteArray::number(bytes);
    if (::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0, options.constData()) !=
        0)
        return QStringLiteral("cannot mount a small tmpfs here: %1")
            .arg(QString::fromLocal8Bit(std::strerror(errno)));
    return QString();
}

inline void Unmount(const QString& folder) {
    ::umount2(QFile::encodeName(folder).constData(), MNT_DETACH);
}

inline qint64 FreeBytes(const QString& folder) {
    struct statvfs info {};
    if (::statvfs(QFile::encodeName(folder).constData(), &info) != 0)
        return -1;
    return qint64(info.f_bavail) * qint64(info.f_frsize);
}

// Fills the file system of the folder with a filler file until `leave` bytes stay free.
// Returns the free bytes it reached.
inline qint64 FillDisk(const QString& folder, qint64 leave) {
    const QByteArray filler = QFile::encodeName(folder + QStringLiteral("/filler"));
    const int fd = ::open(filler.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0)
        return -1;
    const QByteArray block(4096, 'f');
    while (::write(fd, block.constData(), block.size()) > 0) {
    }
    struct stat info {};
    ::fstat(fd, &info);
    const qint64 keep = qMax<qint64>(0, info.st_size - leave);
    const bool truncated = ::ftruncate(fd, keep) == 0;
    ::close(fd);
    if (!truncated)
        return -1;
    return FreeBytes(folder);
}

} // namespace FaultRig
