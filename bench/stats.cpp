/*
 * Evaluates the game records of a folder against perfect play and prints one line per game, then
 * one per person, then the totals. RunStats feeds every file into a single History and prints
 * results only once all are added. A record that cannot be read is reported on the error stream
 * and leaves the exit code at 0; only a path that is not a folder gives 1.
 */
#include "sim.h"

#include "history.h"
#include "perfectplay.h"
#include "recordfiles.h"
#include "recordfolder.h"
#include "review.h"

#include <QString>

#include <ostream>
#include <string>

#include <sys/stat.h>

namespace {

// The characters a line of names cannot hold as they are: control characters, and the
// separators of lines and paragraphs.
bool Escaped(char32_t c) {
    return c < 0x20 || (c >= 0x7f && c <= 0x9f) || c == 0x2028 || c == 0x2029;
}

} // namespace

std::string EscapedName(const QString& name) {
    QString text;
    for (const char32_t c : name.toUcs4()) {
        if (c == U'\\')
            text += QStringLiteral("\\\\");
        else if (Escaped(c))
            text += QStringLiteral("\\u%1").arg(uint(c), 4, 16, QLatin1Char('0'));
        else
            text += QString::fromUcs4(&c, 1);
    }
    return text.toStdString();
}

int RunStats(const QByteArray& folder, std::ostream& out, std::ostream& err) {
    struct stat info {};
    if (::stat(folder.constData(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        err << "quobble-sim stats: " << folder.constData() << " is not a folder\n";
        return 1;
    }
    const auto play = PerfectPlay::Build();
    const MoveTable moves = [&play](const SeatSituation& situation) {
        return play->Moves(situation);
    };
    // Oldest first, so that games begun at the same time keep the order of their files.
    const QList<QByteArray> files = RecordFilesIn(folder);
    History history;
    for (auto file = files.rbegin(); file != files.rend(); ++file) {
        const RecordFile read = ReadRecordFile(*file);
        RecordGames games;
        // A file that cannot be read takes its reason from the reader, one that cannot be
        // understood from GamesOfRecord; both end in the same message below.
        if (read.Reason.isEmpty())
            games = GamesOfRecord(moves, read.Text);
        else
            games.Why = read.Reason;
        if (!games.Read)
            err << "quobble-sim stats: " << file->constData() << ": " << games.Why.toStdString()
                << '\n';
        history.Add(games);
    }
    for (const PersonHistory& person : history.Persons) {
        const std::string name = EscapedName(person.Name);
        for (const PersonGame& game : person.Games)
            out << "game " << game.Started.toUTC().toString(Qt::ISODate).toStdString() << " seat "
                << game.Seat << " points " << game.Points << " decisions " << game.Decisions
                << " loss " << SixDecimals(game.Loss) << " luck " << SixDecimals(game.Luck)
                << " start " << SixDecimals(game.Start) << " name " << name << '\n';
    }
    // A second pass, so that all game lines come before the first person line. The word "error"
    // appears twice in a line: first for the mean points, then for the loss per decision.
    for (const PersonHistory& person : history.Persons)
        out << "person games " << person.Count() << " abandoned " << person.Abandoned
            << " unfinished " << person.Unfinished << " mean " << SixDecimals(person.MeanPoints())
            << " error " << SixDecimals(person.PointsError()) << " best " << person.Best()
            << " lossperdecision " << SixDecimals(person.MeanLossPerDecision()) << " error "
            << SixDecimals(person.LossPerDecisionError()) << " luck "
            << SixDecimals(person.MeanLuck()) << " name " << EscapedName(person.Name) << '\n';
    out << "records " << history.Records << " skipped " << history.Skipped << '\n';
    return 0;
}
