#include "settingsstorage.h"

#include "storageerror.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringList>
#include <QThread>

#include <array>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString KeyGroup = QStringLiteral("Highscores");

// Temporary files of a save are named like the table (or a kept copy of it) with six more
// characters.
const QRegularExpression& TemporaryName() {
    static const QRegularExpression pattern(
        QStringLiteral("^Quobble\\.ini(\\.damaged-[0-9-]+)?\\.[A-Za-z0-9]{6}$"));
    return pattern;
}

// A value as QSettings reads it back: in quotes, so commas, blanks and semicolons stay
// text; backslashes and quotes escaped; control characters as hexadecimal escapes, and a
// hexadecimal digit right after one escaped too, or the reader would take it into the
// number.
QByteArray QuotedValue(const QString& text) {
    QString out = QStringLiteral("\"");
    bool escapeHexDigit = false;
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        const bool hexDigit =
            (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        if (c < 0x20 || c == 0x7f || (escapeHexDigit && hexDigit)) {
            out += QStringLiteral("\\x") + QString::number(c, 16);
            escapeHexDigit = true;
            continue;
        }
        escapeHexDigit = false;
        if (c == '"' || c == '\\')
            out += QLatin1Char('\\');
        out += ch;
    }
    return (out + QLatin1Char('"')).toUtf8();
}

// Whether QSettings reads a line of another section without complaint. Lines it would
// reject are dropped from the rewritten file, as QSettings itself always did.
bool KeepLine(const QByteArray& line) {
    const QByteArray trimmed = line.trimmed();
    if (trimmed.isEmpty() || trimmed.startsWith(';'))
        return true;
    if (trimmed.endsWith('\\'))
        return false; // would join the next line, our section header included
    if (QString::fromUtf8(trimmed).toUtf8() != trimmed)
        return false;
    for (const char c : trimmed)
        if ((static_cast<unsigned char>(c) < 0x20 && c != '\t') || c == 0x7f)
            return false;
    if (trimmed.startsWith('['))
        return trimmed.endsWith(']') && trimmed.size() > 2;
    const qsizetype equals = trimmed.indexOf('=');
    return equals > 0 && !trimmed.left(equals).trimmed().isEmpty();
}

// The file with the section replaced: every other line kept in its place, the section
// at the end.
QByteArray Compose(const QByteArray& old, const HighscoreStorage::Values* values) {
    QByteArray out;
    bool skip = false; // in our section, or in one whose header is spoilt
    for (QByteArray line : old.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        const QByteArray trimmed = line.trimmed();
        if (trimmed.startsWith('['))
            skip = trimmed == "[" + KeyGroup.toUtf8() + "]" || !KeepLine(line);
        if (skip || !KeepLine(line))
            continue;
        out += line + '\n';
    }
    while (out.endsWith("\n\n"))
        out.chop(1);
    if (out.trimmed().isEmpty())
        out.clear();
    if (values) {
        if (!out.isEmpty())
            out += '\n';
        out += "[" + KeyGroup.toUtf8() + "]\n";
        for (const auto& [name, text] : *values)
            out += name.toUtf8() + '=' + QuotedValue(text) + '\n';
    }
    return out;
}

QByteArray ReadAllOf(const QString& path, int& error) {
    error = 0;
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = errno;
        return {};
    }
    QByteArray content;
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            error = errno;
            break;
        }
        if (got == 0)
            break;
        content.append(buffer, got);
    }
    ::close(fd);
    return content;
}

} // namespace

QString SystemReason(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

class SettingsStorage::FileLock : public HighscoreStorage::Lock {
public:
    FileLock(int fd, bool& held)
        : fd_(fd)
        , held_(held) {
        held_ = true;
    }
    ~FileLock() override {
        held_ = false;
        ::flock(fd_, LOCK_UN);
        ::close(fd_);
    }

private:
    int fd_;
    bool& held_;
};

SettingsStorage::SettingsStorage(const QString& storePath)
    : storePath_(storePath)
    , lockPath_(QFileInfo(storePath).dir().filePath(QStringLiteral("Quobble.highscores.lock"))) {}

QString SettingsStorage::StoreName() const {
    return QDir::toNativeSeparators(storePath_);
}

void SettingsStorage::FailWrite(const QString& reason) const {
    throw StorageError(QStringLiteral("Die Highscore-Liste konnte nicht in %1 gespeichert "
                                      "werden: %2.")
                           .arg(StoreName(), reason));
}

void SettingsStorage::FailRead(const QString& reason) const {
    throw StorageError(QStringLiteral("Die Highscore-Liste konnte nicht aus %1 gelesen werden: %2.")
                           .arg(StoreName(), reason));
}

QSettings& SettingsStorage::Reader() {
    // One parse of the file serves every read until the file changes: a save replaces it
    // (a new inode), a hand edit changes its time or size. A table of huge hand-edited
    // names is then read once, not once per value.
    struct stat info {};
    std::array<qint64, 5> signature{};
    if (::stat(QFile::encodeName(storePath_).constData(), &info) == 0)
        signature = {qint64(info.st_dev), qint64(info.st_ino), qint64(info.st_size),
                     qint64(info.st_mtim.tv_sec), qint64(info.st_mtim.tv_nsec)};
    else if (errno != ENOENT && errno != ENOTDIR)
        FailRead(SystemReason(errno));
    if (reader_ && signature == readerSignature_)
        return *reader_;

    reader_.reset();
    // QSettings takes a file it cannot read for an empty one; that must not pass for a
    // missing table, which the load would fill with defaults.
    int error = 0;
    const int fd = ::open(QFile::encodeName(storePath_).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        error = errno;
    else
        ::close(fd);
    if (error != 0 && error != ENOENT && error != ENOTDIR)
        FailRead(SystemReason(error));
    auto settings = std::make_unique<QSettings>(storePath_, QSettings::IniFormat);
    if (settings->status() == QSettings::AccessError)
        FailRead(QStringLiteral("kein Lesezugriff"));
    reader_ = std::move(settings);
    readerSignature_ = signature;
    return *reader_;
}

QByteArray SettingsStorage::ReadFile() const {
    int error = 0;
    const QByteArray content = ReadAllOf(storePath_, error);
    if (error != 0 && error != ENOENT)
        FailRead(SystemReason(error));
    return content;
}

bool SettingsStorage::KeyExists() {
    return Reader().childGroups().contains(KeyGroup);
}

void SettingsStorage::DeleteKey() {
    if (KeyExists())
        Replace(nullptr);
}

void SettingsStorage::CreateKey() {
    // An INI file keeps no empty section: the key comes into being with the first write.
}

bool SettingsStorage::ValueExists(const QString& name) {
    return Reader().contains(KeyGroup + QLatin1Char('/') + name);
}

std::optional<QString> SettingsStorage::ReadValue(const QString& name) {
    QSettings& settings = Reader();
    const QString key = KeyGroup + QLatin1Char('/') + name;
    if (!settings.contains(key))
        return QString();
    const QVariant value = settings.value(key);
    switch (value.typeId()) {
    case QMetaType::QString:
        return value.toString();
    case QMetaType::QStringList:
        // A hand-edited line with an unquoted comma reads as a list; QSettings has trimmed
        // the blanks around its items, so this is the text as near as it can be had.
        return value.toStringList().join(QLatin1Char(','));
    default:
        return std::nullopt;
    }
}

void SettingsStorage::MakeFolder() const {
    const QFileInfo folder(QFileInfo(storePath_).absolutePath());
    if (folder.exists() && !folder.isDir())
        FailWrite(QStringLiteral("%1 ist kein Ordner")
                      .arg(QDir::toNativeSeparators(folder.absoluteFilePath())));
    if (!QDir().mkpath(folder.absoluteFilePath()))
        FailWrite(SystemReason(errno));
}

void SettingsStorage::WriteValues(const Values& values) {
    Replace(&values);
}

void SettingsStorage::Replace(const Values* values) {
    MakeFolder();

    const auto verify = [values](const QString& written) -> QString {
        QSettings check(written, QSettings::IniFormat);
        if (check.status() != QSettings::NoError)
            return QStringLiteral("die geschriebene Datei lässt sich nicht lesen");
        if (!values)
            return check.childGroups().contains(KeyGroup)
                       ? QStringLiteral("die Liste ließ sich nicht entfernen")
                       : QString();
        check.beginGroup(KeyGroup);
        if (check.childKeys().size() != qsizetype(values->size()))
            return QStringLiteral("die geschriebene Liste ist unvollständig");
        for (const auto& [name, text] : *values) {
            const QVariant stored = check.value(name);
            if (stored.typeId() != QMetaType::QString || stored.toString() != text)
                return QStringLiteral("die geschriebene Liste liest sich anders als gemeint");
        }
        return QString();
    };
    const QByteArray old = ReadFile();
    try {
        WriteWhole(storePath_, Compose(old, values), verify);
    } catch (const StorageError&) {
        // Lines of other sections that QSettings reads in a way of its own must not keep
        // the table from being stored: without them, or not at all.
        if (!misread_)
            throw;
        WriteWhole(storePath_, Compose(QByteArray(), values), verify);
    }
}

ssize_t SettingsStorage::WriteSome(int fd, const char* data, size_t size) {
    return ::write(fd, data, size);
}

void SettingsStorage::WriteWhole(const QString& path, const QByteArray& content,
                                 const std::function<QString(const QString&)>& verify) {
    misread_ = false;
    QByteArray temporary = QFile::encodeName(path) + ".XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        FailWrite(SystemReason(errno));
    const QString temporaryPath = QFile::decodeName(temporary);
    const auto fail = [&](const QString& reason) {
        ::unlink(temporary.constData());
        FailWrite(reason);
    };
    const auto failClosing = [&](int error) {
        ::close(fd);
        fail(SystemReason(error));
    };

    // The new file gets the old one's permissions, or the usual ones for a new file.
    struct stat old {};
    mode_t mode = 0;
    if (::stat(QFile::encodeName(path).constData(), &old) == 0) {
        mode = old.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    if (::fchmod(fd, mode) != 0)
        failClosing(errno);

    for (qsizetype done = 0; done < content.size();) {
        const ssize_t wrote = WriteSome(fd, content.constData() + done, content.size() - done);
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote < 0)
            failClosing(errno);
        if (wrote == 0)
            failClosing(ENOSPC);
        done += wrote;
    }
    if (::fsync(fd) != 0)
        failClosing(errno);
    if (::close(fd) != 0)
        fail(SystemReason(errno));

    int error = 0;
    if (ReadAllOf(temporaryPath, error) != content || error != 0)
        fail(error != 0 ? SystemReason(error)
                        : QStringLiteral("die geschriebene Datei weicht vom Gemeinten ab"));
    if (const QString wrong = verify(temporaryPath); !wrong.isEmpty()) {
        misread_ = true;
        fail(wrong);
    }

    if (::rename(temporary.constData(), QFile::encodeName(path).constData()) != 0)
        fail(SystemReason(errno));
    // The rename itself reaches the disk with the folder. A file system that cannot sync a
    // folder has stored the table all the same.
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    const int dirFd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
}

QString SettingsStorage::KeepDamagedCopy() {
    const QByteArray content = ReadFile();
    if (content.trimmed().isEmpty())
        return QString();
    const QString base = storePath_ + QStringLiteral(".damaged-") +
                         QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString copy = base;
    for (int n = 2; QFileInfo::exists(copy); ++n)
        copy = base + QStringLiteral("-%1").arg(n);
    WriteWhole(copy, content, [](const QString&) { return QString(); });

    // The newest copies are kept; their names sort by the time they were made.
    const QFileInfo table(storePath_);
    QDir folder = table.dir();
    QStringList copies = folder.entryList({table.fileName() + QStringLiteral(".damaged-*")},
                                          QDir::Files, QDir::Name);
    while (copies.size() > KeptDamagedCopies)
        folder.remove(copies.takeFirst());
    return QDir::toNativeSeparators(copy);
}

void SettingsStorage::RemoveLeftovers() const {
    QDir folder = QFileInfo(storePath_).dir();
    const QStringList names = folder.entryList(QDir::Files | QDir::Hidden);
    for (const QString& name : names)
        if (TemporaryName().match(name).hasMatch())
            folder.remove(name);
    // Left by the lock machinery of earlier versions when a copy died in it.
    QFile::remove(lockPath_ + QStringLiteral(".rmlock"));
}

std::unique_ptr<HighscoreStorage::Lock> SettingsStorage::LockTable() {
    MakeFolder();

    const QByteArray lockName = QFile::encodeName(lockPath_);
    int fd = ::open(lockName.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        // A read-only folder still lets an existing lock file be locked; the save then
        // fails with the reason of its own.
        const int error = errno;
        fd = ::open(lockName.constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            FailWrite(SystemReason(error));
    }
    // The lock belongs to an open file, so the system frees it when its holder dies:
    // only a live copy can keep the next one waiting.
    const QDeadlineTimer deadline(lockWaitMs_);
    bool told = false;
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        if (error == EINTR)
            continue;
        if (error != EWOULDBLOCK) {
            ::close(fd);
            FailWrite(QStringLiteral("die Sperrdatei %1 lässt sich nicht sperren (%2)")
                          .arg(QDir::toNativeSeparators(lockPath_), SystemReason(error)));
        }
        if (!told) {
            told = true;
            LockBusy();
        }
        if (deadline.hasExpired()) {
            ::close(fd);
            FailWrite(QStringLiteral("eine andere laufende Kopie des Spiels hält %1 gesperrt")
                          .arg(QDir::toNativeSeparators(lockPath_)));
        }
        QThread::msleep(2);
    }
    auto lock = std::make_unique<FileLock>(fd, lockHeld_);
    RemoveLeftovers();
    return lock;
}

QString DefaultHighscoreStorePath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Quobble/Quobble.ini");
}
