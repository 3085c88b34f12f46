#include "highscores.h"
#include "memorystorage.h"
#include "storageerror.h"

#include <QLocale>
#include <QTest>

namespace {

const QString Default = QStringLiteral("000,Quobble");

QStringList Defaults(int count = 10) {
    QStringList texts;
    for (int n = 0; n < count; ++n)
        texts << Default;
    return texts;
}

// Stores texts "H1".."H10"; "<missing>" leaves the value out, "<other>" stores a value that
// is not text.
void Store(MemoryStorage& storage, const QStringList& texts) {
    storage.Put(texts);
    for (int n = 1; n <= texts.size(); ++n) {
        const QString name = HighscoreTable::ValueName(n);
        if (texts.at(n - 1) == QLatin1String("<missing>"))
            storage.Stored.erase(name);
        else if (texts.at(n - 1) == QLatin1String("<other>"))
            storage.Stored[name] = std::nullopt;
    }
}

// The place (1..10) that holds the text, 0 when none does.
int PlaceOf(const HighscoreTable& table, int score, const QString& name) {
    for (int n = 1; n <= HighscorePlaces; ++n)
        if (table.HScore[n].Score == score && table.HScore[n].Name == name)
            return n;
    return 0;
}

} // namespace

// The ten-place table over a storage in memory: loading with its repairs, the order of
// the entries, adding, saving, clearing, and failures of the storage.
class tst_Highscores : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        // The order of names follows the user's locale; pin one.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    }

    void firstRunWritesTenDefaults() {
        MemoryStorage storage;
        HighscoreTable table(storage);
        table.LoadHighscores();
        QCOMPARE(storage.Texts(), Defaults());
        QCOMPARE(storage.Writes, 1);
        for (int n = 1; n <= HighscorePlaces; ++n) {
            QCOMPARE(table.HScore[n].Name, QStringLiteral("Quobble"));
            QCOMPARE(table.HScore[n].Score, 0);
        }
    }

    void load_data() {
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QStringList>("afterLoad");

        const QStringList good{"312,Anna", "120,Bert", "045,Carl", "007,Dora", Default,
                               Default,    Default,    Default,    Default,    Default};
        QTest::newRow("well-formed table untouched") << good << good;

        QStringList gaps = good;
        gaps[4] = gaps[6] = gaps[9] = "<missing>";
        QTest::newRow("missing values filled, others untouched") << gaps << good;

        QStringList longName = good;
        longName[2] = "045,Ein Name, der länger ist als neunundzwanzig Zeichen";
        QTest::newRow("any text after the comma accepted") << longName << longName;

        const auto spoiled = [&good](const QString& text) {
            QStringList texts = good;
            texts[3] = text;
            return texts;
        };
        QTest::newRow("two-digit score") << spoiled("45,Bob") << Defaults();
        QTest::newRow("four-digit score") << spoiled("1045,Bob") << Defaults();
        QTest::newRow("shorter than four characters") << spoiled("0,B") << Defaults();
        QTest::newRow("no comma") << spoiled("045 Bob") << Defaults();
        QTest::newRow("not text") << spoiled("<other>") << Defaults();
        // Regression: a score part that is not a number stopped the load half-way.
        QTest::newRow("score part letters") << spoiled("ab1,Bob") << Defaults();
        QTest::newRow("score part commas") << spoiled(",,,,x") << Defaults();
        // Regression: a score part shorter than three digits ranked by its first digit,
        // "9,x," above "475,Anna" (the fuzzer found "0,a,b" and "6\n,,").
        QTest::newRow("score ends at an earlier comma") << spoiled("0,a,b") << Defaults();
        QTest::newRow("score part with a line break") << spoiled("6\n,,") << Defaults();
        QTest::newRow("score part with a blank") << spoiled(" 45,Bob") << Defaults();
    }
    void load() {
        QFETCH(QStringList, stored);
        QFETCH(QStringList, afterLoad);
        MemoryStorage storage;
        Store(storage, stored);
        HighscoreTable table(storage);
        table.LoadHighscores();
        QCOMPARE(storage.Texts(), afterLoad);
        for (int n = 1; n <= HighscorePlaces; ++n)
            QCOMPARE(HighscoreTable::EntryText(table.HScore[n].Score, table.HScore[n].Name),
                     afterLoad.at(n - 1));
    }

    void loadAcceptsValuesInAnyOrder() {
        MemoryStorage storage;
        Store(storage, {"007,Dora", Default, "312,Anna", Default, "045,Carl", Default, Default,
                        "120,Bert", Default, Default});
        HighscoreTable table(storage);
        table.LoadHighscores();
        QCOMPARE(PlaceOf(table, 312, "Anna"), 1);
        QCOMPARE(PlaceOf(table, 120, "Bert"), 2);
        QCOMPARE(PlaceOf(table, 45, "Carl"), 3);
        QCOMPARE(PlaceOf(table, 7, "Dora"), 4);
    }

    void emptyValueStaysAtPlaceTen() {
        MemoryStorage storage;
        QStringList stored = Defaults();
        stored[0] = "120,Bert";
        stored[3] = QString("");
        Store(storage, stored);
        HighscoreTable table(storage);
        // Regression: an empty place kept whatever an earlier load had put there, so a
        // panel opened again showed an entry twice.
        table.HScore[10] = {QStringLiteral("vorher"), 5};
        table.LoadHighscores();
        QCOMPARE(table.Entries().first(), QString());
        QCOMPARE(table.HScore[10].Name, QString());
        QCOMPARE(table.HScore[10].Score, 0);

        table.SaveHighscores();
        QCOMPARE(storage.Texts().at(9), QString());
        QCOMPARE(storage.Texts().at(0), QStringLiteral("120,Bert"));

        table.AddHighscore(0, "Anna"); // sorts below every default, yet above the empty text
        QVERIFY(!storage.Texts().contains(QString()));
        QCOMPARE(storage.Texts().at(9), QStringLiteral("000,Anna"));
    }

    void entryText_data() {
        QTest::addColumn<int>("score");
        QTest::addColumn<QString>("stored");
        QTest::newRow("one digit") << 7 << "007,Anna Ä";
        QTest::newRow("two digits") << 45 << "045,Anna Ä";
        QTest::newRow("three digits") << 312 << "312,Anna Ä";
        QTest::newRow("zero") << 0 << "000,Anna Ä";
    }
    void entryText() {
        QFETCH(int, score);
        QFETCH(QString, stored);
        MemoryStorage storage;
        Store(storage, QStringList(10, QString())); // ten empty texts: any result enters
        HighscoreTable table(storage);
        table.AddHighscore(score, "Anna Ä");
        QCOMPARE(storage.Texts().at(0), stored);
        QCOMPARE(table.HScore[1].Score, score);
        QCOMPARE(table.HScore[1].Name, QStringLiteral("Anna Ä"));
    }

    void order_data() {
        QTest::addColumn<int>("score");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("place"); // 0: does not enter
        // The table: "120,Bert" at place 1, then nine defaults.
        QTest::newRow("higher score on top") << 200 << "Anna" << 1;
        QTest::newRow("equal score, later name above") << 120 << "carl" << 1;
        QTest::newRow("equal score, earlier name below") << 120 << "Anna" << 2;
        QTest::newRow("equal score, umlaut sorts by locale") << 120 << "Ärger" << 2;
        // Names that differ only in case are equal: the entry already there keeps its place.
        QTest::newRow("equal entry not displaced") << 120 << "bert" << 2;
        QTest::newRow("zero, name after the default") << 0 << "Spieler 2" << 2;
        QTest::newRow("zero, name before the default") << 0 << "Anna" << 0;
        QTest::newRow("zero, the default in other case") << 0 << "QUOBBLE" << 0;
    }
    void order() {
        QFETCH(int, score);
        QFETCH(QString, name);
        QFETCH(int, place);
        MemoryStorage storage;
        QStringList stored = Defaults();
        stored[0] = "120,Bert";
        Store(storage, stored);
        HighscoreTable table(storage);
        table.LoadHighscores();
        table.AddHighscore(score, name);

        QCOMPARE(PlaceOf(table, score, name), place);
        const QString entry = HighscoreTable::EntryText(score, name);
        QCOMPARE(storage.Texts().indexOf(entry) + 1, place);
        QCOMPARE(storage.Texts().count(Default), place == 0 ? 9 : 8);
        if (place != 0)
            QCOMPARE(PlaceOf(table, 120, "Bert"), place == 1 ? 2 : 1);
    }

    void namesWithCommasReadBackWhole() {
        MemoryStorage storage;
        HighscoreTable table(storage);
        table.LoadHighscores();
        table.AddHighscore(45, "Müller, Hans, jun.");
        table.AddHighscore(46, ",");

        HighscoreTable again(storage);
        again.LoadHighscores();
        QCOMPARE(again.HScore[1].Name, QStringLiteral(","));
        QCOMPARE(again.HScore[1].Score, 46);
        QCOMPARE(again.HScore[2].Name, QStringLiteral("Müller, Hans, jun."));
        QCOMPARE(again.HScore[2].Score, 45);
    }

    void clear() {
        MemoryStorage storage;
        HighscoreTable table(storage);
        table.ClearHighscores();
        QVERIFY2(!storage.Key, "clearing a table that does not exist creates nothing");

        table.LoadHighscores();
        table.AddHighscore(120, "Bert");
        table.ClearHighscores();
        QVERIFY(storage.Key);
        QVERIFY(storage.Stored.empty());
        QCOMPARE(table.HScore[1].Name, QStringLiteral("Bert")); // memory stays until a load

        table.LoadHighscores();
        QCOMPARE(storage.Texts(), Defaults());
        QCOMPARE(table.HScore[1].Name, QStringLiteral("Quobble"));
    }

    // Regression: the copy that saved last erased what another copy had stored since.
    void addKeepsResultsStoredMeanwhile() {
        MemoryStorage storage;
        HighscoreTable table(storage);
        table.LoadHighscores();
        HighscoreTable otherCopy(storage);
        otherCopy.LoadHighscores();
        otherCopy.AddHighscore(300, "Andere");

        table.AddHighscore(200, "Ich");
        QCOMPARE(storage.Texts().mid(0, 3), QStringList({"300,Andere", "200,Ich", Default}));
        QCOMPARE(storage.WritesUnderLock, storage.Writes); // the first load's repair too
        QCOMPARE(storage.LocksHeld, 0);
    }

    // A repair is written under the lock, and a damaged table is kept before it is
    // overwritten, with one notice that says where; a table that needs nothing is not
    // written at all.
    void repairsKeepTheDamagedTable_data() {
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<bool>("written");
        QTest::addColumn<QString>("notice"); // its start; empty for none
        QStringList whole = Defaults();
        whole[0] = "312,Anna";
        QStringList malformed = whole;
        malformed[4] = "12,kaputt";
        QStringList partial = whole;
        partial[6] = "<missing>";
        QTest::newRow("whole") << whole << false << QString();
        QTest::newRow("malformed value") << malformed << true
                                         << "Die Highscore-Liste war beschädigt und wurde "
                                            "zurückgesetzt. Die alte Datei liegt unter Kopie 1.";
        QTest::newRow("some values missing")
            << partial << true
            << "Die Highscore-Liste war unvollständig und wurde ergänzt. Die alte Datei liegt "
               "unter Kopie 1.";
        QTest::newRow("new table") << QStringList(10, "<missing>") << true << QString();
    }
    void repairsKeepTheDamagedTable() {
        QFETCH(QStringList, stored);
        QFETCH(bool, written);
        QFETCH(QString, notice);
        MemoryStorage storage;
        Store(storage, stored);
        HighscoreTable table(storage);
        table.LoadHighscores();
        QCOMPARE(storage.Writes, written ? 1 : 0);
        QCOMPARE(storage.WritesUnderLock, storage.Writes);
        QCOMPARE(storage.LocksTaken, written ? 1 : 0);
        QCOMPARE(storage.DamagedCopies,
                 notice.isEmpty() ? QList<QStringList>() : QList<QStringList>{stored});
        QCOMPARE(table.TakeNotice(), notice);
        QCOMPARE(table.TakeNotice(), QString()); // told once

        // The next load finds a whole table: nothing more is written or kept.
        table.LoadHighscores();
        QCOMPARE(storage.Writes, written ? 1 : 0);
        QCOMPARE(storage.DamagedCopies.size(), notice.isEmpty() ? 0 : 1);
    }

    // Regression: a table too large to read was moved aside, the write after failed, and
    // the error did not say where the old table went (the notice of the repair was
    // dropped with it, and the next load found no table and said nothing).
    void failedRepairSaysWhereTheOldTableLies() {
        for (const bool adding : {false, true}) {
            MemoryStorage storage;
            Store(storage, Defaults());
            storage.TooLarge = true;
            storage.FailValueWrites = true;
            HighscoreTable table(storage);
            try {
                if (adding)
                    table.AddHighscore(120, "Bert");
                else
                    table.LoadHighscores();
                QFAIL("the write went through");
            } catch (const StorageError& error) {
                QVERIFY2(error.Message.endsWith(" Die alte Highscore-Liste liegt unter Kopie 1."),
                         qPrintable(error.Message));
            }
            QCOMPARE(storage.DamagedCopies.size(), 1);
            QCOMPARE(table.TakeNotice(), QString()); // nothing was repaired
        }
    }

    // Regression: a damaged table found while adding a result was reset without a copy.
    void addKeepsADamagedTableFirst() {
        MemoryStorage storage;
        QStringList stored = Defaults();
        stored[2] = "<other>";
        Store(storage, stored);
        HighscoreTable table(storage);
        table.AddHighscore(120, "Bert");
        QCOMPARE(storage.DamagedCopies.size(), 1);
        QCOMPARE(storage.DamagedCopies[0].at(2), QStringLiteral("<other>"));
        QCOMPARE(storage.Texts().at(0), QStringLiteral("120,Bert"));
        QVERIFY(table.TakeNotice().contains("Kopie 1"));
    }

    // Regression: the limit counted UTF-16 units and cut an emoji in half; pasted line
    // breaks were stored and drawn over the next row.
    void fitName_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("taken");
        const QString a28(28, QLatin1Char('a'));
        const QString emoji = QString::fromUtf8("\xF0\x9F\x8E\xB2"); // one die, two units
        const QString family = QString::fromUtf8("\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9");
        const QString eAcute = QStringLiteral("e\u0301"); // a letter and its accent
        QTest::newRow("plain") << "Spieler 1"
                               << "Spieler 1";
        QTest::newRow("emoji at the limit") << a28 + emoji << a28 + emoji;
        QTest::newRow("emoji past the limit") << a28 + "b" + emoji << a28 + "b";
        QTest::newRow("joined emoji at the limit") << a28 + family + "x" << a28 + family;
        QTest::newRow("accent at the limit") << a28 + eAcute + "x" << a28 + eAcute;
        QTest::newRow("twenty-nine emoji") << emoji.repeated(30) << emoji.repeated(29);
        QTest::newRow("pasted line break") << "Anna\nBert"
                                           << "AnnaBert";
        QTest::newRow("tab and carriage return") << "\tAn\rna"
                                                 << "Anna";
        QTest::newRow("line separator") << QStringLiteral("An\u2028na") << "Anna";
        QTest::newRow("blanks stay") << "  a  "
                                     << "  a  ";
    }
    void fitName() {
        QFETCH(QString, typed);
        QFETCH(QString, taken);
        QCOMPARE(FitName(typed), taken);
        QCOMPARE(FitName(taken), taken);
    }

    // Regression: a failed write went unnoticed, or left fewer than ten places behind.
    void failedWritesAreReported() {
        MemoryStorage storage;
        HighscoreTable table(storage);
        table.LoadHighscores();
        table.AddHighscore(120, "Bert");
        storage.FailWrites = true;

        QVERIFY_THROWS_EXCEPTION(StorageError, table.AddHighscore(200, "Anna"));
        QCOMPARE(table.Entries().size(), HighscorePlaces);
        QCOMPARE(storage.Texts().at(0), QStringLiteral("120,Bert"));
        QCOMPARE(storage.LocksHeld, 0);

        QVERIFY_THROWS_EXCEPTION(StorageError, table.ClearHighscores());

        storage.Stored.erase("H1");
        storage.Stored.erase("H2");
        QVERIFY_THROWS_EXCEPTION(StorageError, table.LoadHighscores());
        QCOMPARE(table.Entries(), Defaults());
        QCOMPARE(table.HScore[1].Name, QStringLiteral("Quobble"));
        QVERIFY_THROWS_EXCEPTION(StorageError, table.SaveHighscores());
    }
};

QTEST_GUILESS_MAIN(tst_Highscores)
#include "tst_highscores.moc"
