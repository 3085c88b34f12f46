/*
 * Checks wording functions by exact comparison, and then the rules text by searching it for
 * required phrases. The data function calls each wording function while it builds its table, so a
 * row already holds a finished text beside the expected one, and the test function only compares
 * the two. The rules test is separate: it joins all sections into one string and builds most of
 * its search phrases with the same caption and points functions, so a changed wording or figure
 * must also appear in the rules. The two tests share no state and need no order.
 */
#include "rulestext.h"
#include "scoring.h"
#include "wording.h"

#include <QTest>

// The German texts of categories, points, faces and moves, as every part of the game shows
// them.
class tst_Wording : public QObject {
    Q_OBJECT

    // A text as it reads, its no-break spaces as spaces.
    static QString Plain(QString text) { return text.replace(QChar(0x00A0), QLatin1Char(' ')); }

private slots:
    // Qt Test pairs this with texts() by the _data suffix and runs it first. The columns have to
    // be declared before the first row, and each row has to stream its values in column order,
    // text before expected.
    void texts_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        const DiceFaces faces{0, 6, 6, 2, 5, 6};
        // Bit k stands for the die at index k of faces, and index 0 is a filler that no die uses.
        // Bits 1, 2 and 5 therefore pick the three sixes and pass over the 2 at index 3 and the 5
        // at index 4.
        const unsigned sixes = (1u << 1) | (1u << 2) | (1u << 5);

        QTest::newRow("category") << CategoryCaption(Category::SmallStreet) << "kleine Straße";
        // One past the last category: a number without a caption gives an empty text.
        QTest::newRow("no category") << CategoryCaption(CategoryCount + 1) << "";
        QTest::newRow("category row") << CellCaption(Cell::FullHouse) << "Full-House";
        QTest::newRow("lower total row") << CellCaption(Cell::AllB) << "gesamt";
        QTest::newRow("bonus row") << CellCaption(Cell::Bonus) << "Bonus";
        QTest::newRow("points row") << CellCaption(Cell::Points) << "Punkte";
        QTest::newRow("one point") << PointsWord(1) << "1 Punkt";
        QTest::newRow("no points") << PointsWord(0) << "0 Punkte";
        // Without a second argument one decimal is shown, rounded rather than cut: 251.27 becomes
        // 251,3.
        QTest::newRow("decimal comma") << DecimalPoints(251.27) << "251,3";
        QTest::newRow("two decimals") << DecimalPoints(3.14159, 2) << "3,14";
        QTest::newRow("faces at positions") << FaceList(faces, sixes) << "6, 6, 6";
        // The faces come in the order of their positions, unsorted, and the filler at index 0 does
        // not appear.
        QTest::newRow("all faces") << FaceList(faces, AllDice) << "6, 6, 2, 5, 6";
        QTest::newRow("no faces") << FaceList(faces, 0) << "";

        QTest::newRow("first throw") << FirstThrowWords() << "würfeln";
        QTest::newRow("hold") << HoldWords("5, 5") << "5, 5 halten";
        // An empty list of faces means that nothing is held, which takes a wording of its own
        // instead of an empty place before "halten".
        QTest::newRow("hold nothing") << HoldWords("") << "alle neu würfeln";
        QTest::newRow("advice hold") << HoldAndThrowWords("6, 6", "") << "6, 6 halten und würfeln";
        QTest::newRow("advice hold, one freed")
            << HoldAndThrowWords("6, 6", "3") << "6, 6 halten, 3 freigeben und würfeln";
        QTest::newRow("advice throw all") << HoldAndThrowWords("", "") << "alle Würfel neu würfeln";
        // The freed dice are named first here, whereas with held dice they follow the hold.
        QTest::newRow("advice throw all, two freed")
            << HoldAndThrowWords("", "3, 4") << "3, 4 freigeben und alle Würfel neu würfeln";
        QTest::newRow("write") << WriteWords(Category::FullHouse) << "Full-House eintragen";
        QTest::newRow("write with points") << WriteWords(Category::FullHouse, 25, false)
                                           << "Full-House eintragen (25\u00A0Punkte)";
        QTest::newRow("write one point")
            << WriteWords(Category::One, 1, false) << "1er eintragen (1\u00A0Punkt)";
        QTest::newRow("write that keeps the 50")
            << WriteWords(Category::Quobble, QuobblePoints, true)
            << "Quobble eintragen (bleibt bei 50\u00A0Punkten)";
        QTest::newRow("written, as analysed")
            << WrittenWords(Category::Three, 6) << "3er (6\u00A0Punkte)";
        // Wrapped where they show: a name of two words, a number and its unit hold together.
        QTest::newRow("write of a two-word category")
            << WriteWords(Category::BigStreet) << "große\u00A0Straße eintragen";
        // Zero points are still written out, so a cell filled with nothing differs from one
        // without a figure.
        QTest::newRow("written two-word category")
            << WrittenWords(Category::SmallStreet, 0) << "kleine\u00A0Straße (0\u00A0Punkte)";
        // Each space is replaced singly, so two in a row stay two.
        QTest::newRow("unbroken") << Unbroken("im  Mittel 3") << "im\u00A0\u00A0Mittel\u00A03";
        QTest::newRow("written, not keeping the 50")
            << WrittenWords(Category::Quobble, 150, false) << "Quobble (150\u00A0Punkte)";
        // Regression: a pass on a Quobble cell at 50 was reviewed as "Quobble (50 Punkte)".
        QTest::newRow("written, keeping the 50")
            << WrittenWords(Category::Quobble, QuobblePoints, true)
            << "Quobble bleibt bei 50 Punkten (Zug ohne Eintrag)";

        // The luck is what remains of the points: 231 − 255.673859 + 38.16 = 13.486, shown as
        // 13,5. The shown figures add up as well: 255,7 + 13,5 − 38,2 = 231.
        QTest::newRow("points told apart")
            << Plain(LuckApartWords("Anna", 231, 255.673859, 38.16))
            << "Anna: 231 Punkte = 255,7 erwartet + 13,5 Würfelglück − 38,2 durch Entscheidungen";
        // Here the remainder is negative, 106 − 255.673859 + 26.31 = −123.36, and its sign becomes
        // the minus between the figures.
        QTest::newRow("points told apart, bad luck")
            << Plain(LuckApartWords("Spieler 2", 106, 255.673859, 26.31))
            << "Spieler 2: 106 Punkte = 255,7 erwartet − 123,4 Würfelglück − 26,3 durch "
               "Entscheidungen";
        // 255,67 and 10,04 round to 255,7 and 10,0; the luck of 4,37 is shown as the 4,3
        // that adds up to the points.
        QTest::newRow("points told apart, adding up")
            << Plain(LuckApartWords("Anna", 250, 255.67, 10.04))
            << "Anna: 250 Punkte = 255,7 erwartet + 4,3 Würfelglück − 10,0 durch Entscheidungen";
        // The exact luck is 245 − 255.67 + 10.66 = −0.01, but the shown figures leave 255,7 − 10,7
        // = 245 and so no luck at all. It has to read "+ 0,0", never a minus before zero. The name
        // also holds a placeholder, which must survive the filling in of the figures.
        QTest::newRow("points told apart, no luck")
            << Plain(LuckApartWords("A%1", 245, 255.67, 10.66))
            << "A%1: 245 Punkte = 255,7 erwartet + 0,0 Würfelglück − 10,7 durch Entscheidungen";
        // Wrapped where it shows: each figure with its word, each sign with its figure.
        QTest::newRow("points told apart, unbroken")
            << LuckApartWords("Anna", 231, 255.673859, 38.16)
            << "Anna: 231\u00A0Punkte = 255,7\u00A0erwartet +\u00A013,5\u00A0Würfelglück "
               "−\u00A038,2\u00A0durch\u00A0Entscheidungen";
        // The time is shown in the offset it carries, so the row does not depend on the time zone
        // of the machine. The 59 seconds are dropped, not rounded up to 09:06.
        QTest::newRow("abandoned game")
            << AbandonedGameWords(
                   QDateTime(QDate(2026, 12, 16), QTime(9, 5, 59), Qt::OffsetFromUTC, 3600))
            << "Abgebrochenes Spiel vom 16.12.2026, 09:05 Uhr";
        // A default QDateTime is invalid, so the date and its "vom" are left out together.
        QTest::newRow("abandoned game, no start")
            << AbandonedGameWords(QDateTime()) << "Abgebrochenes Spiel";

        QTest::newRow("preview") << PreviewWords(6, false) << "Jetzt eintragen: 6 Punkte";
        QTest::newRow("preview named") << NamedPreviewWords(Category::Chance, 21, false)
                                       << "Chance: Jetzt eintragen: 21 Punkte";
        QTest::newRow("preview named, keeping the 50")
            << NamedPreviewWords(Category::Quobble, QuobblePoints, true)
            << "Quobble: Zug ohne Eintrag – bleibt bei 50 Punkten";
        QTest::newRow("preview keeping the 50")
            << PreviewWords(QuobblePoints, true) << "Zug ohne Eintrag – bleibt bei 50 Punkten";
        // The text starts with a comma because it continues a description that stands before it.
        QTest::newRow("cell now") << CellNowWords(0, false) << ", jetzt 0 Punkte";
        QTest::newRow("cell now keeping the 50")
            << CellNowWords(0, true) << ", jetzt Zug ohne Eintrag";
        QTest::newRow("write told") << WriteAnnouncement("Anna", Cell::FullHouse, 25)
                                    << "Anna trägt Full-House ein: 25 Punkte";
        QTest::newRow("kept 50 told") << KeptFiftyAnnouncement("Anna")
                                      << "Anna: Zug ohne Eintrag, Quobble bleibt bei 50 Punkten";
        QTest::newRow("hold told") << HoldAnnouncement("Anna", "6, 6") << "Anna hält 6, 6";
        QTest::newRow("no hold told") << HoldAnnouncement("Anna", "") << "Anna hält keinen Würfel";
        // A name is never read as a placeholder.
        QTest::newRow("name with %1") << HoldAnnouncement("A%1", "6") << "A%1 hält 6";
        QTest::newRow("name with %2 in a write")
            << WriteAnnouncement("A%2", Cell::Chance, 1) << "A%2 trägt Chance ein: 1 Punkt";
    }
    // Runs once for each row. QCOMPARE is exact, so a no-break space where a plain one is expected
    // fails although both look alike.
    void texts() {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(text, expected);
    }

    // The rules F1 shows name every category with its points, the bonus, the 50 and the
    // 150, round 14, the advice, the review and the keys, with the figures of the rules.
    void rulesNameWhatTheGameCounts() {
        // Joined with line breaks, so that no phrase can be found by accident across the end of
        // one paragraph and the start of the next.
        QStringList all;
        for (const RulesSection& section : RulesSections()) {
            QVERIFY(!section.Heading.isEmpty());
            QVERIFY(!section.Paragraphs.isEmpty());
            all << section.Heading << section.Paragraphs;
        }
        const QString text = all.join('\n');
        // Only the first and last of these categories are looked for. The colon or no-break space
        // after the caption is part of the search, so a caption that merely begins a longer word
        // does not count.
        for (int category : {int(Category::One), int(Category::Six)})
            QVERIFY(text.contains(CategoryCaption(category) + ":") ||
                    text.contains(CategoryCaption(category) + "\u00A0"));
        for (int category = Category::ThreePasch; category <= CategoryCount; ++category)
            QVERIFY2(text.contains(Unbroken(CategoryCaption(category)) + ": "),
                     qPrintable(CategoryCaption(category)));
        // The figures come from the scoring constants, so changing one of them fails here until
        // the rules text follows.
        for (int points : {FullHousePoints, SmallStreetPoints, BigStreetPoints, QuobblePoints,
                           SecondQuobblePoints, BonusThreshold, BonusPoints})
            QVERIFY2(text.contains(Unbroken(PointsWord(points))), qPrintable(PointsWord(points)));
        QVERIFY(text.contains(QStringLiteral("%1. Runde").arg(LastRound)));
        for (const char* words :
             {"Rechtsklick", "bester Zug", "Analyse", "F1", "?", "Escape", "Leertaste", "1 bis 5"})
            QVERIFY2(text.contains(QString::fromUtf8(words), Qt::CaseInsensitive), words);
    }
};

// Runs the tests with a QCoreApplication, so no display is needed. The moc file is included below
// because the class with Q_OBJECT is defined in a source file, not in a header.
QTEST_GUILESS_MAIN(tst_Wording)
#include "tst_wording.moc"
