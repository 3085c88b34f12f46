#include "highscores.h"
#include "settingsstorage.h"
#include "storageerror.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

void WriteFile(const QString& path, const QByteArray& content) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// The stored texts H1..H10 as the store reads them; "<missing>" or "<other>" where there
// is no text.
QStringList StoredTexts(SettingsStorage& storage) {
    QStringList texts;
    for (int n = 1; n <= HighscorePlaces; ++n) {
        const QString name = HighscoreTable::ValueName(n);
        const std::optional<QString> text = storage.ReadValue(name);
        texts << (!storage.ValueExists(name) ? QStringLiteral("<missing>")
                  : text                     ? *text
                                             : QStringLiteral("<other>"));
    }
    return texts;
}

// Why the stored texts are not one whole table as the game saves it: ten entry texts,
// best first. Empty when they are.
QString WholeTableFault(const QStringList& texts) {
    static const QRegularExpression entry(QStringLiteral("^(\\d{3}),.+$"));
    int previous = 1000;
    for (const QString& text : texts) {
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

} // namespace

// The high-score table in a real INI file: its place, what survives a round trip and a
// hand edit, failures to write, and several copies of the game at once.
class tst_Store : public QObject {
    Q_OBJECT

private:
    QTemporaryDir configHome;
    std::unique_ptr<QTemporaryDir> dir; // a fresh one for every test function
    QString iniPath;

    QProcess* StartHelper(const QStringList& arguments) {
        auto* helper = new QProcess(this);
        helper->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        helper->start(QStringLiteral(HIGHSCORE_HELPER), QStringList{iniPath} + arguments);
        if (!helper->waitForStarted())
            qFatal("the helper did not start");
        return helper;
    }
    static QByteArray ReadLine(QProcess& helper) {
        while (!helper.canReadLine())
            if (!helper.waitForReadyRead())
                return QByteArray();
        return helper.readLine().trimmed();
    }

private slots:
    void initTestCase() {
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        QVERIFY(configHome.isValid());
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(configHome.path()));
    }
    void init() {
        dir = std::make_unique<QTemporaryDir>();
        QVERIFY(dir->isValid());
        iniPath = dir->filePath(QStringLiteral("Quobble/Quobble.ini"));
    }

    void storeLivesInTheConfigFolder() {
        QCOMPARE(DefaultHighscoreStorePath(), configHome.filePath("Quobble/Quobble.ini"));

        SettingsStorage storage(iniPath);
        HighscoreTable table(storage);
        table.LoadHighscores();
        QSettings file(iniPath, QSettings::IniFormat);
        QCOMPARE(file.childGroups(), QStringList{"Highscores"});
        QCOMPARE(file.value("Highscores/H10").toString(), QStringLiteral("000,Quobble"));
        QVERIFY(SettingsStorage(iniPath).LockPath() != iniPath + ".lock");
    }

    void namesSurviveARoundTrip_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("commas") << "Müller, Hans, jun.";
        QTest::newRow("quotes") << "\"Der \"Zocker\"";
        QTest::newRow("backslashes") << "C:\\Spiele\\";
        QTest::newRow("equals sign") << "a=b==";
        QTest::newRow("semicolon") << "x;y ; z";
        QTest::newRow("umlauts") << "Ärger Öl Übel ß";
        QTest::newRow("leading and trailing blanks") << "  Anna  ";
        QTest::newRow("section-like") << "[Highscores]";
        QTest::newRow("at sign first") << "@Variant(x)";
        QTest::newRow("hash first") << "#keinKommentar";
    }
    void namesSurviveARoundTrip() {
        QFETCH(QString, name);
        {
            SettingsStorage storage(iniPath);
            HighscoreTable table(storage);
            table.AddHighscore(120, name);
        }
        SettingsStorage storage(iniPath);
        HighscoreTable table(storage);
        table.LoadHighscores();
        QCOMPARE(table.HScore[1].Name, name);
        QCOMPARE(table.HScore[1].Score, 120);
        QCOMPARE(table.HScore[2].Name, QStringLiteral("Quobble"));
    }

    void handEditedFile_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("best"); // the entry text of place 1 after the load
        QTest::newRow("unquoted comma")
            << QByteArray("[Highscores]\nH1=120, Bert , jun.\n") << "120,Bert,jun.";
        QTest::newRow("garbage lines")
            << QByteArray("Unsinn\n[Highscores]\nH1=\"120,Bert\"\nkein Gleichheitszeichen\n"
                          "\x01\xff\xfe\n=ohne Namen\n[halb offen\n")
            << "120,Bert";
        QTest::newRow("value that is not text")
            << QByteArray("[Highscores]\nH1=120,Bert\nH2=@ByteArray(045,Carl)\n") << "000,Quobble";
        QTest::newRow("score not a number")
            << QByteArray("[Highscores]\nH1=\"120,Bert\"\nH2=\"1x0,Carl\"\n") << "000,Quobble";
        QTest::newRow("other sections kept") << QByteArray("[Fenster]\nx=1\n[Highscores]\n"
                                                           "H1=\"120,Bert\"\n")
                                             << "120,Bert";
    }
    void handEditedFile() {
        QFETCH(QByteArray, content);
        QFETCH(QString, best);
        WriteFile(iniPath, content);
        SettingsStorage storage(iniPath);
        HighscoreTable table(storage);
        table.LoadHighscores();
        QCOMPARE(HighscoreTable::EntryText(table.HScore[1].Score, table.HScore[1].Name), best);

        // The file takes saves afterwards and reads back clean.
        table.AddHighscore(200, "Zora");
        QStringList expected = table.Entries();
        std::reverse(expected.begin(), expected.end());
        QCOMPARE(StoredTexts(storage), expected);
        QCOMPARE(QSettings(iniPath, QSettings::IniFormat).status(), QSettings::NoError);
    }

    // Regression: QSettings' write failures went unnoticed and the table was taken as saved.
    void unwritableStoreIsReported() {
        // A plain file where the folder should be stops even root.
        WriteFile(dir->filePath("Quobble"), "kein Ordner");
        SettingsStorage storage(iniPath);
        HighscoreTable table(storage);
        try {
            table.LoadHighscores();
            QFAIL("the load did not report the failed write");
        } catch (const StorageError& error) {
            QVERIFY2(error.Message.contains(QDir::toNativeSeparators(iniPath)) &&
                         error.Message.contains(QStringLiteral("kein Ordner")),
                     qPrintable(error.Message));
        }
        QCOMPARE(table.Entries().size(), HighscorePlaces);
        QVERIFY_THROWS_EXCEPTION(StorageError, table.AddHighscore(100, "Anna"));
        QVERIFY_THROWS_EXCEPTION(StorageError, table.SaveHighscores());
    }

    void clearRemovesTheSection() {
        SettingsStorage storage(iniPath);
        HighscoreTable table(storage);
        table.ClearHighscores();
        QVERIFY(!QFile::exists(iniPath));

        table.AddHighscore(120, "Bert");
        table.ClearHighscores();
        QVERIFY(!storage.KeyExists());
        QVERIFY(QSettings(iniPath, QSettings::IniFormat).childGroups().isEmpty());

        table.LoadHighscores();
        QCOMPARE(StoredTexts(storage), QStringList(10, "000,Quobble"));
    }

    // Regression: two copies each saved the table they had loaded, and the later save
    // erased what the other had added in the meantime.
    void concurrentCopiesLoseNoResult() {
        QProcess* helper = StartHelper({"serve"});
        SettingsStorage storage(iniPath);
        HighscoreTable table(storage);
        for (int round = 0; round < 10; ++round) {
            table.ClearHighscores();
            // Five results each: all ten belong in the table.
            helper->write(QByteArray("add Helfer ") + QByteArray::number(200 + 5 * round) + " 5\n");
            QVERIFY(helper->waitForBytesWritten());
            for (int k = 0; k < 5; ++k)
                table.AddHighscore(100 + 5 * round + k, QStringLiteral("Test %1").arg(k));
            QCOMPARE(ReadLine(*helper), QByteArray("done"));

            table.LoadHighscores();
            for (int k = 0; k < 5; ++k) {
                const QString helperName = QStringLiteral("Helfer %1").arg(k);
                const QString testName = QStringLiteral("Test %1").arg(k);
                QVERIFY2(std::any_of(table.HScore.begin() + 1, table.HScore.end(),
                                     [&](const THScore& s) { return s.Name == helperName; }),
                         qPrintable(helperName + " lost in round " + QString::number(round)));
                QVERIFY2(std::any_of(table.HScore.begin() + 1, table.HScore.end(),
                                     [&](const THScore& s) { return s.Name == testName; }),
                         qPrintable(testName + " lost in round " + QString::number(round)));
            }
        }
        helper->closeWriteChannel();
        QVERIFY(helper->waitForFinished());
        QCOMPARE(helper->exitCode(), 0);
    }

    // A copy killed in the middle of a save leaves the old table or the new one.
    void killedDuringSaveLeavesWholeTable() {
        QProcess* helper = StartHelper({"save-and-die"});
        SettingsStorage storage(iniPath);
        for (quint32 seed = 1; seed <= 300; ++seed) {
            helper->write(QByteArray::number(seed) + '\n');
            QVERIFY(helper->waitForBytesWritten());
            QCOMPARE(ReadLine(*helper), QByteArray("killed"));
            if (!QFile::exists(iniPath))
                continue; // killed before its first save
            const QString fault = WholeTableFault(StoredTexts(storage));
            QVERIFY2(fault.isEmpty(),
                     qPrintable(QStringLiteral("seed %1: %2").arg(seed).arg(fault)));
        }
        helper->closeWriteChannel();
        QVERIFY(helper->waitForFinished());
        QCOMPARE(helper->exitCode(), 0);
    }

    void lockOfAKilledCopyIsTakenOver() {
        QProcess* helper = StartHelper({"hold-lock"});
        QCOMPARE(ReadLine(*helper), QByteArray("locked"));
        helper->kill();
        QVERIFY(helper->waitForFinished());
        QVERIFY(QFile::exists(SettingsStorage(iniPath).LockPath()));

        SettingsStorage storage(iniPath);
        HighscoreTable table(storage);
        table.AddHighscore(120, "Bert");
        QCOMPARE(table.HScore[1].Name, QStringLiteral("Bert"));
    }
};

QTEST_GUILESS_MAIN(tst_Store)
#include "tst_store.moc"
