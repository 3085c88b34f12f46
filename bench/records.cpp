// What keeping a game's record costs the thread that keeps it (the GUI thread in the game)
// over a folder of thousands of records, and how long the prune that follows takes on the
// folder's own thread. Each round fills a fresh folder with FILES records named as earlier
// versions named them (a folder that grew before the prune kept it small), then times one
// Keep. The page cache is warm: the folder was just written.
//   quobble-recordbench [FILES] [ROUNDS] [FOLDER]   (default 5000 files, 5 rounds, under
//                                                  the system's temporary folder)
#include "recordfolder.h"
#include "samplerecord.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

GameRecord Game(const QDateTime& started) {
    return SampleRecord(started, 150, 900);
}

// FILES records, a minute apart, ending a day ago.
bool Fill(const QString& folder, int files) {
    const QDateTime last = QDateTime::currentDateTime().addDays(-1);
    for (int n = 0; n < files; ++n) {
        const QDateTime started = last.addSecs(-60 * qint64(n));
        QFile file(folder + QLatin1Char('/') +
                   started.toString(QStringLiteral("yyyy-MM-ddTHH-mm-ss")) +
                   QStringLiteral(".txt"));
        const QByteArray text = RecordText(Game(started)).toUtf8();
        if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
            return false;
    }
    return true;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

} // namespace

int main(int argc, char* argv[]) {
    const int files = argc > 1 ? std::atoi(argv[1]) : 5000;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 5;
    const QString under = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QDir::tempPath();
    std::vector<double> keeps, prunes;
    int left = 0;
    for (int round = 1; round <= rounds; ++round) {
        QTemporaryDir dir(under + QStringLiteral("/quobble-recordbench-XXXXXX"));
        if (!dir.isValid() || !Fill(dir.path(), files)) {
            std::fprintf(stderr, "cannot fill a folder under %s\n", qPrintable(under));
            return 1;
        }
        RecordFolder folder(dir.path());
        QElapsedTimer clock;
        clock.start();
        folder.Keep(Game(folder.Now()));
        const double kept = double(clock.nsecsElapsed()) / 1e6;
        folder.WaitForTidy();
        const double pruned = double(clock.nsecsElapsed()) / 1e6 - kept;
        left = int(folder.RecordFiles().size());
        keeps.push_back(kept);
        prunes.push_back(pruned);
        std::printf("round %d: Keep held its thread %.2f ms; the prune after it took %.2f ms\n",
                    round, kept, pruned);
    }
    std::printf("%d files, %d rounds: Keep median %.2f ms (min %.2f, max %.2f); prune median "
                "%.2f ms; %d records left\n",
                files, rounds, Median(keeps), *std::min_element(keeps.begin(), keeps.end()),
                *std::max_element(keeps.begin(), keeps.end()), Median(prunes), left);
    return 0;
}
