/*
 * Compares finished German texts, character for character, with what a player's history is to show
 * and say. The first test takes single phrases: its data rows call the word functions themselves,
 * so a row already carries the result and the test body only compares. The second fills one
 * PersonFigures from three counts and fixed averages, then checks the row, the line of uncounted
 * games and the table columns built from it, so that these agree about the same person.
 */
#include "historywords.h"

#include <QTest>

// The German words of a player's history: signed and rounded figures, counts in the
// singular and plural, and names whose blanks would not be seen.
class tst_HistoryWords : public QObject {
    Q_OBJECT

private slots:
    // The minus in the expected texts is the character −, not the ASCII hyphen, and the decimal
    // separator is a comma; a text with either one replaced fails.
    void texts_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("luck won") << SignedDecimal(2.14) << "+2,1";
        QTest::newRow("luck lost") << SignedDecimal(-12.35, 2) << "−12,35";
        // A loss that rounds to nothing has no sign, of either kind.
        QTest::newRow("rounds to zero from below") << SignedDecimal(-0.04) << "0,0";
        // The sign follows the rounded figure: 0.049 is positive but shows as 0,0 at one decimal,
        // so it gets no plus.
        QTest::newRow("rounds to zero from above") << SignedDecimal(0.049) << "0,0";
        // Five hundredths round up to a tenth, so the figure shown is not zero and the minus
        // stays.
        QTest::newRow("rounds away from zero") << SignedDecimal(-0.05) << "−0,1";
        QTest::newRow("one game") << GamesWord(1) << "1 Spiel";
        QTest::newRow("no game") << GamesWord(0) << "0 Spiele";
        // The last argument sets the decimals of both figures: 231.44 becomes 231,4 and 19.04
        // becomes 19,0.
        QTest::newRow("mean and error") << MeanAndError(231.44, 19.04, 1) << "231,4 ± 19,0";
        // An error of 0 leaves out the ± part, while the mean keeps its decimal.
        QTest::newRow("mean without error") << MeanAndError(187, 0, 1) << "187,0";
        QTest::newRow("progress") << HistoryProgressWords(57, 200)
                                  << "Verläufe werden gelesen … 57 von 200";
        // With a total of 0 there is nothing to count against, so no "0 von 0" may appear.
        QTest::newRow("progress before the list")
            << HistoryProgressWords(0, 0) << "Verläufe werden gelesen …";
        QTest::newRow("nothing skipped") << SkippedRecordsWords(0) << "";
        QTest::newRow("one skipped")
            << SkippedRecordsWords(1) << "1 Datei war kein lesbarer Spielverlauf";
        QTest::newRow("some skipped")
            << SkippedRecordsWords(3) << "3 Dateien waren keine lesbaren Spielverläufe";
        QTest::newRow("mean of games")
            << PointsMeanWords(10, 231.44, 19.04) << "Mittel 231,4 ± 19,0 Punkte aus 10 Spielen";
        // One game has no spread to measure, so its points stand without "Mittel", ± or decimals.
        QTest::newRow("mean of one game")
            << PointsMeanWords(1, 187, 0)
            << "187 Punkte aus 1 Spiel: Für die Unsicherheit braucht es ein zweites";
        QTest::newRow("cost of games")
            << LossMeanWords(10, 1.316, 0.214)
            << "Mittel 1,32 ± 0,21 Punkte je Entscheidung aus 10 Spielen";
        QTest::newRow("blank at the end") << VisibleBlanks("Anna ") << "Anna␣";
        QTest::newRow("blanks at the start") << VisibleBlanks("  Anna") << "␣␣Anna";
        // Only the second of two inner blanks is marked; the first separates the words as a single
        // blank does.
        QTest::newRow("blank doubled") << VisibleBlanks("Anna  Lena") << "Anna ␣Lena";
        QTest::newRow("single blank seen") << VisibleBlanks("Anna Lena") << "Anna Lena";
        QTest::newRow("blanks alone") << VisibleBlanks("  ") << "␣␣";
        QTest::newRow("blank heard at the end") << BlanksWords("Anna ") << "Leerzeichen am Ende";
        // The places are named in a fixed order: start, end, doubled.
        QTest::newRow("blanks heard everywhere")
            << BlanksWords(" Anna  Lena ") << "Leerzeichen am Anfang und am Ende und doppelt";
        QTest::newRow("no blanks to hear") << BlanksWords("Anna Lena") << "";
        // Start and end would both fit a name of blanks; it gets a text of its own with their
        // number instead.
        QTest::newRow("name of blanks") << BlanksWords("  ") << "Name nur aus 2 Leerzeichen";
    }
    void texts() {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(text, expected);
    }

    // The averages inside the expected rows come from the figures the test sets, so changing one
    // there means changing these texts too.
    void rowOfAPerson_data() {
        QTest::addColumn<int>("games");
        QTest::addColumn<int>("abandoned");
        QTest::addColumn<int>("unfinished");
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("uncounted");
        QTest::newRow("games")
            << 10 << 0 << 0
            << "Anna: 10 Spiele, Mittel 231,4 ± 19,0 Punkte, bestes 287, Kosten 1,32 ± 0,21 "
               "Punkte je Entscheidung, Würfelglück +2,1 je Spiel"
            << "";
        // Unfinished games appear only in the second text; the row itself names just the abandoned
        // ones.
        QTest::newRow("games and abandoned")
            << 10 << 2 << 1
            << "Anna: 10 Spiele, 2 abgebrochen, Mittel 231,4 ± 19,0 Punkte, bestes 287, Kosten "
               "1,32 ± 0,21 Punkte je Entscheidung, Würfelglück +2,1 je Spiel"
            << "Nicht gezählt: 2 abgebrochene Spiele, 1 Spiel mit unvollständigem Verlauf";
        QTest::newRow("only abandoned")
            << 0 << 1 << 0 << "Anna: kein beendetes Spiel, 1 abgebrochen"
            << "Nicht gezählt: 1 abgebrochenes Spiel";
        QTest::newRow("only unfinished") << 0 << 0 << 2 << "Anna: kein beendetes Spiel"
                                         << "Nicht gezählt: 2 Spiele mit unvollständigem Verlauf";
    }
    void rowOfAPerson() {
        QFETCH(int, games);
        QFETCH(int, abandoned);
        QFETCH(int, unfinished);
        QFETCH(QString, row);
        QFETCH(QString, uncounted);
        PersonFigures person;
        person.Name = QStringLiteral("Anna");
        person.Games = games;
        person.Abandoned = abandoned;
        person.Unfinished = unfinished;
        // Without a finished game the averages keep their defaults, and the texts must not show
        // them.
        if (games > 0) {
            person.MeanPoints = 231.44;
            person.PointsError = 19.04;
            person.Best = 287;
            person.MeanLoss = 1.316;
            person.LossError = 0.214;
            person.MeanLuck = 2.08;
        }
        QCOMPARE(PersonRowWords(person), row);
        QCOMPARE(UncountedWords(person), uncounted);
        const QStringList columns{GamesColumn(person), PointsColumn(person), BestColumn(person),
                                  LossColumn(person), LuckColumn(person)};
        // mid(1) drops the games column, whose text differs by row. The other four are the same
        // for each row with games, and dashes without.
        if (games == 0)
            QCOMPARE(columns.mid(1), QStringList(4, QStringLiteral("–")));
        else
            QCOMPARE(columns.mid(1), (QStringList{"231,4 ± 19,0", "287", "1,32 ± 0,21", "+2,1"}));
    }
};

QTEST_GUILESS_MAIN(tst_HistoryWords)
#include "tst_historywords.moc"
