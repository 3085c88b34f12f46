/*
 * Names, lists and thins out the copies kept of a damaged file, with the folder's listing as the
 * only record of them. One name pattern ties the functions together: what it matches counts as a
 * copy when the next number is chosen, when copies are listed and when old ones are deleted.
 * Making the copy itself is left to the caller, who takes a path first and prunes once the copy
 * stands there.
 */
#include "damagedcopies.h"

#include "safefile.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QString>

#include <algorithm>
#include <tuple>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// A kept copy: "<file>.damaged-<yyyyMMdd-HHmmss>", with "-<n>" after it or without.
QRegularExpression DamagedName(const QByteArray& fileName) {
    // The file name is escaped so that its dots match only dots. Group 1 is the time stamp, group
    // 2 the counter, empty for a name without one.
    return QRegularExpression(QStringLiteral("^%1\\.damaged-(\\d{8}-\\d{6})(?:-(\\d+))?$")
                                  .arg(QRegularExpression::escape(NameForMatching(fileName))));
}

} // namespace

QByteArray NewDamagedCopyPath(const QByteArray& path) {
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    const QRegularExpression damagedName = DamagedName(FileNameOf(path));
    int counter = 0;
    for (const QByteArray& name : FileNames(FolderOf(path))) {
        const QRegularExpressionMatch match = damagedName.match(NameForMatching(name));
        // A name without a counter counts as 1. Gaps are not refilled: with -1 and -3 present for
        // this second, the new copy gets -4.
        if (match.hasMatch() && match.captured(1) == stamp)
            counter =
                std::max(counter, match.captured(2).isEmpty() ? 1 : match.captured(2).toInt());
    }
    return path + QStringLiteral(".damaged-%1-%2").arg(stamp).arg(counter + 1).toLatin1();
}

QList<QByteArray> DamagedCopies(const QByteArray& path) {
    const QByteArray folder = FolderOf(path);
    const QRegularExpression damagedName = DamagedName(FileNameOf(path));
    QList<QByteArray> copies;
    for (const QByteArray& name : FileNames(folder))
        if (damagedName.match(NameForMatching(name)).hasMatch())
            copies << folder + '/' + name;
    return copies;
}

void PruneDamagedCopies(const QByteArray& path, const QByteArray& justMade, int keep) {
    // The order in which the copies were made: the time each came into being (its inode's
    // change time), then its name's time and counter.
    struct Copy {
        qint64 seconds, nanoseconds;
        QString stamp;
        int counter;
        QByteArray path;
    };
    const QRegularExpression damagedName = DamagedName(FileNameOf(path));
    std::vector<Copy> copies;
    for (const QByteArray& copy : DamagedCopies(path)) {
        const QRegularExpressionMatch match = damagedName.match(NameForMatching(FileNameOf(copy)));
        struct stat info {};
        // A copy that vanished since the listing is passed over.
        if (copy == justMade || ::stat(copy.constData(), &info) != 0)
            continue;
        copies.push_back({qint64(info.st_ctim.tv_sec), qint64(info.st_ctim.tv_nsec),
                          match.captured(1), match.captured(2).toInt(), copy});
    }
    std::sort(copies.begin(), copies.end(), [](const Copy& a, const Copy& b) {
        return std::tie(a.seconds, a.nanoseconds, a.stamp, a.counter) <
               std::tie(b.seconds, b.nanoseconds, b.stamp, b.counter);
    });
    // justMade takes one of the places, so keep must be at least 1. With keep 3 and five others,
    // the three oldest go and two stay.
    const qsizetype keepOthers = keep - 1;
    for (qsizetype i = 0; i + keepOthers < qsizetype(copies.size()); ++i)
        ::unlink(copies[std::size_t(i)].path.constData());
}
