#include "faultrig.h"
#include "fillingfile.h"
#include "highscores.h"
#include "settingsstorage.h"
#include "storageerror.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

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
    const HighscoreStorage::Table table = storage.ReadTable();
    QStringList texts;
    for (int n = 1; n <= HighscorePlaces; ++n) {
        const auto value = table.Texts.find(HighscoreTable::ValueName(n));
        texts << (value == table.Texts.end() ? QStringLiteral("<missing>")
                  : value->second            ? *value->second
                                             : QStringLiteral("<other>"));
    }
    return texts;
}

// The permission bits of a file.
uint ModeOf(const QString& path) {
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : 0;
}

using FillingStorage = FillingFile<SettingsStorage>;

// A store that runs something once, just before its first write.
class HookedStorage : public SettingsStorage {
public:
    HookedStorage(const QString& path, std::function<void()> hook)
        : SettingsStorage(path)
        , hook_(std::move(hook)) {}
    void WriteValues(const Values& values) override {
        if (hook_)
            std::exchange(hook_, nullptr)();
        SettingsStorage::WriteValues(values);
    }

private:
    std::function<void()> hook_;
};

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
    static QByteArray ReadRawLine(QProcess& helper) {
        while (!helper.canReadLine())
            if (!helper.waitForReadyRead())
                return QByteArray();
        return helper.readLine().trimmed();
    }
    // The next line but "busy", which the helper says whenever it waits for the lock.
    static QByteArray ReadLine(QProcess& helper) {
        QByteArray line;
        do
            line = ReadRawLine(helper);
        while (line == "busy");
        return line;
    }
    // Ten results "Alt k" with 100 + 10 k points.
    void StoreOldTable() {
        SettingsStorage storage(iniPath);
        HighscoreTable table(storage);
        for (int k = 0; k < HighscorePlaces; ++k)
            table.AddHighscore(100 + 10 * k, QStringLiteral("Alt %1").arg(k));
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
        QCOMPARE(DefaultHighscoreStorePath(),
                 QFile::encodeName(configHome.filePath("Quobble/Quobble.ini")));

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
        QVERIFY(!storage.ReadTable().KeyExists);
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

    // A copy killed in the middle of a save leaves the old table or the new one, and never
    // loses a result the store had taken. Regression: the kills of this test all landed
    // before the first save ended, so it passed whatever a save did.
    void killedDuringSaveLeavesWholeTable() {
        StoreOldTable();
        QProcess* helper = StartHelper({"kill-save"});
        SettingsStorage storage(iniPath);
        int landed = 0;
        const quint32 rounds = 60;
        for (quint32 seed = 1; seed <= rounds; ++seed) {
            helper->write(QByteArray::number(seed) + '\n');
            QVERIFY(helper->waitForBytesWritten());
            const QList<QByteArray> outcome = ReadLine(*helper).split(' ');
            QCOMPARE(outcome.size(), 3);
            QCOMPARE(outcome[0], QByteArray("killed"));
            landed += outcome[1] == "1";
            const QStringList texts = StoredTexts(storage);
            const QString fault = FaultRig::WholeTableFault(texts);
            QVERIFY2(fault.isEmpty(),
                     qPrintable(QStringLiteral("seed %1: %2").arg(seed).arg(fault)));
            const qint64 last = outcome[2].toLongLong();
            if (last >= 0)
                QVERIFY2(
                    texts.contains(QStringLiteral("999,K%1").arg(last, 12, 10, QLatin1Char('0'))),
                    qPrintable(QStringLiteral("seed %1: result %2 lost").arg(seed).arg(last)));
        }
        helper->closeWriteChannel();
        QVERIFY(helper->waitForFinished());
        QCOMPARE(helper->exitCode(), 0);
        // Half the kills aim into a save; most of those find one running.
        QVERIFY2(landed >= int(rounds) / 5, qPrintable(QString::number(landed)));
        // Each save removes what killed saves left; at most the last kill's file remains.
        QVERIFY(FaultRig::TemporaryFiles(iniPath).size() <= 1);
    }

    // Regression: a lock file or a ".rmlock" left by a killed copy made the next save wait
    // ten seconds and fail, and temporary files of killed saves piled up.
    void leftoversOfAKilledCopyAreClearedAtOnce() {
        StoreOldTable();
        QProcess* helper = StartHelper({"hold-lock"});
        QCOMPARE(ReadLine(*helper), QByteArray("locked"));
        helper->kill();
        QVERIFY(helper->waitForFinished());
        QCOMPARE(helper->exitStatus(), QProcess::CrashExit);
        SettingsStorage storage(iniPath);
        WriteFile(storage.LockPath() + ".rmlock", QByteArray());
        WriteFile(iniPath + ".saving-Ab12Cd", "[Highscores]\nH1=\"halb");
        WriteFile(iniPath + ".backup", "[Highscores]\nH1=\"500,Mein Rekord\"\n"); // the player's
        QVERIFY(QFile::exists(storage.LockPath()));

        // Had the dead copy's lock to run out, a second would not do.
        storage.SetLockWait(1000);
        HighscoreTable table(storage);
        table.AddHighscore(475, "Bert");
        QCOMPARE(table.HScore[1].Name, QStringLiteral("Bert"));
        QVERIFY(!QFile::exists(storage.LockPath() + ".rmlock"));
        QVERIFY(FaultRig::TemporaryFiles(iniPath).isEmpty());
        QVERIFY(QFile::exists(iniPath + ".backup"));
    }

    // A live copy holding the lock makes a save wait, and fail when it never lets go; the
    // message names the table.
    void lockOfALiveCopyIsWaitedFor() {
        QProcess* helper = StartHelper({"hold-lock"});
        QCOMPARE(ReadLine(*helper), QByteArray("locked"));
        SettingsStorage storage(iniPath);
        storage.SetLockWait(0);
        HighscoreTable table(storage);
        try {
            table.AddHighscore(120, "Bert");
            QFAIL("the save went through a held lock");
        } catch (const StorageError& error) {
            QVERIFY2(error.Message.contains(iniPath) && error.Message.contains("gesperrt"),
                     qPrintable(error.Message));
        }
        helper->closeWriteChannel();
        QVERIFY(helper->waitForFinished());
        table.AddHighscore(120, "Bert");
    }

    // Regression: the load's repair took no lock, so a result that a second copy stored
    // between the load's reading and its writing was overwritten with defaults.
    void loadRepairWaitsForASecondCopy_data() {
        QTest::addColumn<QByteArray>("content"); // the table file; empty for none
        QTest::newRow("missing table") << QByteArray();
        QTest::newRow("damaged table") << QByteArray("[Highscores]\nH1=\"120,Bert\"\nH2=kaputt\n");
        QTest::newRow("values missing") << QByteArray("[Highscores]\nH1=\"120,Bert\"\n");
    }
    void loadRepairWaitsForASecondCopy() {
        QFETCH(QByteArray, content);
        if (!content.isEmpty())
            WriteFile(iniPath, content);
        QProcess* helper = StartHelper({"serve"});
        QByteArray heard;
        // Right before the load writes its repair, the second copy adds a result. It must
        // find the lock held; without the lock it stores at once ("done") and the repair
        // then overwrites its result.
        HookedStorage storage(iniPath, [&] {
            helper->write("add Zweite 300 1\n");
            helper->waitForBytesWritten();
            heard = ReadRawLine(*helper);
        });
        HighscoreTable table(storage);
        table.LoadHighscores();
        QCOMPARE(heard, QByteArray("busy"));
        QCOMPARE(ReadLine(*helper), QByteArray("done"));

        table.LoadHighscores();
        QCOMPARE(table.HScore[1].Name, QStringLiteral("Zweite 0"));
        QCOMPARE(table.HScore[1].Score, 300);
        helper->closeWriteChannel();
        QVERIFY(helper->waitForFinished());
    }

    // A save that runs out of space in the middle changes nothing: through the store's
    // write seam, the old file stays byte for byte and the message tells why.
    void writeFailingAfterSomeBytesChangesNothing_data() {
        QTest::addColumn<int>("room");
        QTest::newRow("nothing written") << 0;
        QTest::newRow("a few bytes") << 7;
        QTest::newRow("all but the end") << 150;
    }
    void writeFailingAfterSomeBytesChangesNothing() {
        QFETCH(int, room);
        StoreOldTable();
        const QByteArray before = FaultRig::FileBytes(iniPath);
        QVERIFY(before.size() > 150);
        FillingStorage storage(iniPath, room);
        HighscoreTable table(storage);
        try {
            table.AddHighscore(475, "Neu");
            QFAIL("the save reported success");
        } catch (const StorageError& error) {
            QVERIFY2(error.Message.contains(iniPath) &&
                         error.Message.contains(SystemReason(ENOSPC)),
                     qPrintable(error.Message));
        }
        QCOMPARE(storage.Refused, 1); // the write did run out of room
        QCOMPARE(FaultRig::FileBytes(iniPath), before);
        QVERIFY(FaultRig::TemporaryFiles(iniPath).isEmpty());
    }

    // Regression: a nearly full disk committed an empty or cut-off table and reported
    // success. On a real small file system: nothing free at all, and room for the lock but
    // not for a table larger than a page; and a read-only one.
    void fullOrReadOnlyDiskChangesNothing_data() {
        QTest::addColumn<int>("leave");        // bytes left free
        QTest::addColumn<int>("otherSection"); // bytes of another section in the file
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<int>("error");
        QTest::newRow("nothing free") << 0 << 0 << false << ENOSPC;
        QTest::newRow("room for the lock, not the table") << 4096 << 6000 << false << ENOSPC;
        QTest::newRow("read-only") << 65536 << 0 << true << EROFS;
    }
    void fullOrReadOnlyDiskChangesNothing() {
        QFETCH(int, leave);
        QFETCH(int, otherSection);
        QFETCH(bool, readOnly);
        QFETCH(int, error);
        const QString disk = dir->filePath("disk");
        if (const QString why = FaultRig::MountSmallDisk(disk, 64 * 1024); !why.isEmpty())
            QSKIP(qPrintable(why));
        const auto unmount = qScopeGuard([&] { FaultRig::Unmount(disk); });
        iniPath = disk + "/Quobble.ini";
        StoreOldTable();
        if (otherSection > 0) {
            QFile file(iniPath);
            QVERIFY(file.open(QIODevice::Append));
            file.write("[Fenster]\nNotiz=" + QByteArray(otherSection, 'n') + "\n");
        }
        const QByteArray before = FaultRig::FileBytes(iniPath);
        if (readOnly) {
            QVERIFY(::mount("tmpfs", QFile::encodeName(disk).constData(), "tmpfs",
                            MS_REMOUNT | MS_RDONLY, nullptr) == 0);
        } else {
            const qint64 free = FaultRig::FillDisk(disk, leave);
            QVERIFY2(free >= 0 && free <= leave, qPrintable(QString::number(free)));
            QVERIFY(before.size() > free); // the new table cannot fit
        }

        SettingsStorage storage(iniPath);
        HighscoreTable table(storage);
        try {
            table.AddHighscore(475, "Neu");
            QFAIL("the save reported success");
        } catch (const StorageError& caught) {
            QVERIFY2(caught.Message.contains(iniPath) &&
                         caught.Message.contains(SystemReason(error)) &&
                         !caught.Message.contains(storage.LockPath()),
                     qPrintable(caught.Message));
        }
        QCOMPARE(FaultRig::FileBytes(iniPath), before);
        QVERIFY(FaultRig::TemporaryFiles(iniPath).isEmpty());
        table.LoadHighscores();
        QCOMPARE(table.HScore[1].Name, QStringLiteral("Alt 9"));
    }

    // Regression: a table that could not be read was reported as one that lacked write
    // access, and a load took it for missing.
    void unreadableTableIsAReadFailure() {
        QVERIFY(QDir().mkpath(iniPath)); // a folder in its place cannot be read as a file
        SettingsStorage storage(iniPath);
        HighscoreTable table(storage);
        try {
            table.LoadHighscores();
            QFAIL("the load did not report the failed read");
        } catch (const StorageError& error) {
            QVERIFY2(error.Message.contains(iniPath) && error.Message.contains("gelesen") &&
                         error.Message.contains("ein Ordner"),
                     qPrintable(error.Message));
        }
    }

    // Regression: a save was built on the table as read before whenever the file had been
    // replaced by one of the same size with the same time stamp as that reading (a table
    // restored with "cp -p"); QSettings' cache trusted size and stamp and served the old
    // text.
    void replacedTableOfTheSameSizeAndStampIsReadAgain_data() {
        QTest::addColumn<bool>("inPlace");
        QTest::newRow("written in place") << true;
        QTest::newRow("put there with the old stamp, as cp -p does") << false;
    }
    void replacedTableOfTheSameSizeAndStampIsReadAgain() {
        QFETCH(bool, inPlace);
        StoreOldTable();
        const QByteArray name = QFile::encodeName(iniPath);
        struct stat before {}; // the table as the copy first reads it
        QCOMPARE(::stat(name.constData(), &before), 0);
        SettingsStorage storage(iniPath);
        HighscoreTable table(storage);
        table.AddHighscore(150, "Ers 0"); // as long as the "Alt 0" it pushes out
        QByteArray replacement = FaultRig::FileBytes(iniPath);
        replacement.replace("Alt ", "Neu ");
        WriteFile(inPlace ? iniPath : iniPath + ".neu", replacement);
        if (!inPlace)
            QCOMPARE(::rename(QFile::encodeName(iniPath + ".neu").constData(), name.constData()),
                     0);
        const timespec times[2] = {before.st_atim, before.st_mtim};
        QCOMPARE(::utimensat(AT_FDCWD, name.constData(), times, 0), 0);
        struct stat after {};
        QCOMPARE(::stat(name.constData(), &after), 0);
        // The fault's condition: another text, the same size, the same stamp to the nanosecond.
        QCOMPARE(after.st_size, before.st_size);
        QCOMPARE(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
        QCOMPARE(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
        QCOMPARE(FaultRig::FileBytes(iniPath), replacement);

        table.AddHighscore(195, "Zweit");
        const QStringList texts = FaultRig::StoredTexts(iniPath);
        for (const char* wanted : {"195,Zweit", "190,Neu 9", "150,Ers 0", "120,Neu 2"})
            QVERIFY2(texts.contains(QLatin1String(wanted)), qPrintable(texts.join('|')));
        QVERIFY(!texts.join('|').contains("Alt"));
    }

    // Saves in quick succession, by one copy or by several at once, on the ordinary disk and
    // on a tmpfs, where a save takes well under a millisecond. The fault run's helper plays
    // them and tells how many saves left a file of the same size within the same
    // millisecond as another: on a tmpfs there must be some, or the test met nothing.
    void resultsStoredInQuickSuccessionStay_data() {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<int>("trials");
        QTest::addColumn<bool>("onTmpfs");
        QTest::newRow("one copy, four in a row, disk") << "four-in-a-row" << 25 << false;
        QTest::newRow("one copy, four in a row, tmpfs") << "four-in-a-row" << 100 << true;
        QTest::newRow("four copies at once, disk") << "copies" << 150 << false;
        QTest::newRow("four copies at once, tmpfs") << "copies" << 300 << true;
    }
    void resultsStoredInQuickSuccessionStay() {
        QFETCH(QString, fault);
        QFETCH(int, trials);
        QFETCH(bool, onTmpfs);
        QStringList arguments{"run", fault, QString::number(trials)};
        if (onTmpfs)
            arguments << "tmpfs";
        QProcess* helper = StartHelper(arguments);
        QVERIFY(helper->waitForFinished(120000));
        const QString line = QString::fromUtf8(helper->readAllStandardOutput()).trimmed();
        if (line.contains("skipped on tmpfs"))
            QSKIP(qPrintable(line));
        qInfo().noquote() << line;
        QCOMPARE(helper->exitCode(), 0);
        // Every result was tried (a run that broke off early counts fewer) and taken.
        const int results = trials * (fault == "copies" ? 8 : 4);
        QVERIFY2(
            line.contains(
                QStringLiteral(": %1 trials, 0 results lost, 0 tables left damaged").arg(results)),
            qPrintable(line));
        if (fault == "copies")
            QVERIFY2(line.endsWith(", 0 saves refused"), qPrintable(line));
        static const QRegularExpression same(QStringLiteral("(\\d+) saves of the same size"));
        // The fault was met: saves of the same size and stamp (pinned on a disk).
        const QRegularExpressionMatch match = same.match(line);
        QVERIFY2(match.hasMatch() && match.captured(1).toInt() > 0, qPrintable(line));
    }

    // The file stays what QSettings reads and writes: a table stored by the game reads back
    // through QSettings, and one written by QSettings reads back through the game's reader.
    void formatIsWhatQSettingsReadsAndWrites() {
        const QStringList names{"Müller, Hans, jun.",
                                "\"Der \"Zocker\"",
                                "C:\\Spiele\\",
                                "a=b==",
                                "x;y ; z",
                                "  Anna  ",
                                "[Highscores]",
                                "@Variant(x)",
                                "@@doppelt",
                                "\\x41 wörtlich",
                                "Tab\there",
                                "Zeile\nzwei\x01"
                                "A",
                                "%41 %U0041",
                                "Emoji 👩‍👩‍👧 ß €"};
        QStringList texts;
        for (int n = 0; n < HighscorePlaces; ++n)
            texts << HighscoreTable::EntryText(400 - n, names.at(n));
        HighscoreStorage::Values values;
        for (int n = 1; n <= HighscorePlaces; ++n)
            values.emplace_back(HighscoreTable::ValueName(n), texts.at(n - 1));

        {
            SettingsStorage storage(iniPath);
            storage.WriteValues(values);
        }
        QSettings byQt(iniPath, QSettings::IniFormat);
        for (int n = 1; n <= HighscorePlaces; ++n) {
            const QVariant value = byQt.value("Highscores/" + HighscoreTable::ValueName(n));
            QCOMPARE(value.typeId(), int(QMetaType::QString));
            QCOMPARE(value.toString(), texts.at(n - 1));
        }

        const QString other = dir->filePath("by-qsettings/Quobble.ini");
        {
            QSettings writer(other, QSettings::IniFormat);
            writer.setValue("Fenster/x", 1);
            for (int n = 1; n <= HighscorePlaces; ++n)
                writer.setValue("Highscores/" + HighscoreTable::ValueName(n),
                                names.at(names.size() - n));
        }
        SettingsStorage storage(other);
        const HighscoreStorage::Table table = storage.ReadTable();
        QVERIFY(table.KeyExists);
        QCOMPARE(int(table.Texts.size()), HighscorePlaces);
        for (int n = 1; n <= HighscorePlaces; ++n)
            QCOMPARE(table.Texts.at(HighscoreTable::ValueName(n)).value_or("<other>"),
                     names.at(names.size() - n));
    }

    // Names stored as 8-bit text by a program of the system's code page keep their letters.
    void namesInEightBitTextAreReadAsWindows1252() {
        WriteFile(iniPath, "[Highscores]\nH1=\"120,M\xfcller \x80\x96 Stra\xdf"
                           "e\"\n");
        SettingsStorage storage(iniPath);
        HighscoreTable table(storage);
        table.LoadHighscores();
        const QString name = QStringLiteral("Müller €– Straße");
        QCOMPARE(table.HScore[1].Name, name);
        table.AddHighscore(50, "Neu");
        QCOMPARE(QSettings(iniPath, QSettings::IniFormat).value("Highscores/H1").toString(),
                 "120," + name);
    }

    // Only a regular file is read or replaced: anything else in the table's place is refused
    // at once, with its kind named, and stays as it is.
    void onlyARegularFileIsTheTable_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("named pipe") << "eine benannte Pipe";
        QTest::newRow("link to /dev/zero") << "ein Gerät";
        QTest::newRow("link to /dev/full") << "ein Gerät";
        QTest::newRow("folder") << "ein Ordner";
    }
    void onlyARegularFileIsTheTable() {
        QFETCH(QString, kind);
        QVERIFY(QDir().mkpath(QFileInfo(iniPath).absolutePath()));
        const QByteArray name = QFile::encodeName(iniPath);
        const QString row = QTest::currentDataTag();
        if (row == "named pipe")
            QCOMPARE(::mkfifo(name.constData(), 0600), 0);
        else if (row == "folder")
            QVERIFY(QDir().mkpath(iniPath));
        else
            QVERIFY(QFile::link(row.endsWith("zero") ? "/dev/zero" : "/dev/full", iniPath));
        SettingsStorage storage(iniPath);
        HighscoreTable table(storage);
        for (const auto& operation : std::vector<std::function<void()>>{
                 [&] { table.LoadHighscores(); }, [&] { table.AddHighscore(120, "Anna"); },
                 [&] { table.ClearHighscores(); }}) {
            try {
                operation();
                QFAIL("a table that is no file was taken");
            } catch (const StorageError& error) {
                QVERIFY2(error.Message.contains(kind) && error.Message.contains(iniPath),
                         qPrintable(error.Message));
            }
        }
        struct stat info {};
        QCOMPARE(::lstat(name.constData(), &info), 0);
        QVERIFY(row == "named pipe" ? S_ISFIFO(info.st_mode)
                : row == "folder"   ? S_ISDIR(info.st_mode)
                                    : S_ISLNK(info.st_mode));
        QCOMPARE(table.Entries(), QStringList(10, "000,Quobble"));
    }

    // A file larger than any table is damaged: it is moved aside whole, never read in.
    void oversizedFileIsKeptAsideWhole() {
        QByteArray content = "[Highscores]\nH1=\"120,Bert\"\n[Notizen]\nx=\"";
        content += QByteArray(SettingsStorage::MaxFileBytes, 'n') + "\"\n";
        WriteFile(iniPath, content);
        SettingsStorage storage(iniPath);
        HighscoreTable table(storage);
        table.LoadHighscores();
        const QString notice = table.TakeNotice();
        QVERIFY2(notice.contains("zurückgesetzt"), qPrintable(notice));
        const QString copy = notice.section(QStringLiteral("unter "), 1).chopped(1);
        QCOMPARE(QFileInfo(copy).size(), content.size());
        QCOMPARE(StoredTexts(storage), QStringList(10, "000,Quobble"));
    }

    // Regression: the fifth damage in one second reused a name, after the clock went back
    // the new copy sorted oldest and was pruned at once, and a copy of a private table was
    // readable by all.
    void damagedCopyIsNeverLost() {
        const QByteArray damaged = "[Highscores]\nH1=\"312,Anna\"\nH2=kaputt\n";
        // Copies made "later" by a clock that has since gone back an hour.
        for (int n = 1; n <= 3; ++n)
            WriteFile(iniPath + QStringLiteral(".damaged-20991231-235959-%1").arg(n), "alt");
        for (int n = 1; n <= 6; ++n) {
            WriteFile(iniPath, damaged + QByteArray::number(n));
            QVERIFY(QFile::setPermissions(iniPath, QFile::ReadOwner | QFile::WriteOwner));
            SettingsStorage storage(iniPath);
            HighscoreTable table(storage);
            table.LoadHighscores();
            const QString copy = table.TakeNotice().section(QStringLiteral("unter "), 1).chopped(1);
            QCOMPARE(FaultRig::FileBytes(copy), damaged + QByteArray::number(n));
            QCOMPARE(ModeOf(copy), 0600u);
            const QStringList left = QFileInfo(iniPath).dir().entryList({"Quobble.ini.damaged-*"});
            QCOMPARE(left.size(), SettingsStorage::KeptDamagedCopies);
        }
    }

    // A table that is a link (a dotfiles folder) stays a link: its target takes the save.
    void linkedTableStaysALink() {
        const QString target = dir->filePath("dotfiles/quobble.ini");
        QByteArray full = "[Highscores]\nH1=\"120,Bert\"\n";
        for (int n = 2; n <= HighscorePlaces; ++n)
            full += "H" + QByteArray::number(n) + "=\"000,Quobble\"\n";
        WriteFile(target, full);
        QVERIFY(QDir().mkpath(QFileInfo(iniPath).absolutePath()));
        QVERIFY(QFile::link("../dotfiles/quobble.ini", iniPath));
        SettingsStorage storage(iniPath);
        HighscoreTable table(storage);
        table.LoadHighscores();
        table.AddHighscore(200, "Zora");
        QCOMPARE(QFileInfo(iniPath).symLinkTarget(), QFileInfo(target).absoluteFilePath());
        const QStringList texts = FaultRig::StoredTexts(target);
        QCOMPARE(texts.mid(0, 2), (QStringList{"200,Zora", "120,Bert"}));
        QVERIFY(QDir(QFileInfo(target).absolutePath()).entryList(QDir::Files).size() == 1);
    }

    // A table the player made read-only is not replaced: the save says so.
    void readOnlyTableIsNotReplaced() {
        StoreOldTable();
        const QByteArray before = FaultRig::FileBytes(iniPath);
        QVERIFY(
            QFile::setPermissions(iniPath, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        SettingsStorage storage(iniPath);
        HighscoreTable table(storage);
        try {
            table.AddHighscore(475, "Neu");
            QFAIL("a read-only table was replaced");
        } catch (const StorageError& error) {
            QVERIFY2(error.Message.contains("schreibgeschützt"), qPrintable(error.Message));
        }
        QCOMPARE(FaultRig::FileBytes(iniPath), before);
        QCOMPARE(ModeOf(iniPath), 0444u);
    }

    // A store error names the system's reason in German for the usual causes.
    void systemReasonsAreGerman_data() {
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("reason");
        QTest::newRow("full disk") << ENOSPC << "Kein Platz mehr auf dem Datenträger";
        QTest::newRow("no permission") << EACCES << "Keine Berechtigung";
        QTest::newRow("read-only disk") << EROFS << "Der Datenträger ist schreibgeschützt";
        QTest::newRow("quota") << EDQUOT << "Das Speicherkontingent ist erschöpft";
        QTest::newRow("disk fault") << EIO << "Ein- oder Ausgabefehler des Datenträgers";
        QTest::newRow("rare: the system's words")
            << EXDEV << QString::fromLocal8Bit(std::strerror(EXDEV));
    }
    void systemReasonsAreGerman() {
        QFETCH(int, error);
        QFETCH(QString, reason);
        QCOMPARE(SystemReason(error), reason);
    }

    // The base directory rules: a relative $XDG_CONFIG_HOME is ignored.
    void relativeConfigHomeIsIgnored() {
        const QByteArray kept = qgetenv("XDG_CONFIG_HOME");
        const auto restore = qScopeGuard([&] { qputenv("XDG_CONFIG_HOME", kept); });
        qputenv("XDG_CONFIG_HOME", "relativ/config");
        QCOMPARE(DefaultHighscoreStorePath(),
                 QFile::encodeName(QDir::homePath() + "/.config/Quobble/Quobble.ini"));
    }

    // Regression: a folder name that is not UTF-8 came back from QString with U+FFFD for its
    // byte, so every save failed, or, where the folder above could be written (as root),
    // went to a sibling folder made under the mangled name.
    void folderNameThatIsNotTextIsKept_data() {
        QTest::addColumn<QByteArray>("variable");
        QTest::addColumn<bool>("folderThere");
        QTest::newRow("XDG_CONFIG_HOME, folder there") << QByteArray("XDG_CONFIG_HOME") << true;
        QTest::newRow("XDG_CONFIG_HOME, folder made") << QByteArray("XDG_CONFIG_HOME") << false;
        QTest::newRow("HOME, folder there") << QByteArray("HOME") << true;
    }
    void folderNameThatIsNotTextIsKept() {
        QFETCH(QByteArray, variable);
        QFETCH(bool, folderThere);
        const QByteArray parent = QFile::encodeName(dir->path());
        const QByteArray base = FaultRig::FolderNotText(parent);
        QVERIFY(!FaultRig::SurvivesQString(base));
        if (folderThere)
            QCOMPARE(::mkdir(base.constData(), 0700), 0);
        const QByteArray keptConfig = qgetenv("XDG_CONFIG_HOME");
        const QByteArray keptHome = qgetenv("HOME");
        const auto restore = qScopeGuard([&] {
            qputenv("XDG_CONFIG_HOME", keptConfig);
            qputenv("HOME", keptHome);
            FaultRig::RemoveTree(base);
        });
        if (variable == "HOME")
            qunsetenv("XDG_CONFIG_HOME");
        qputenv(variable.constData(), base);
        const QByteArray path = DefaultHighscoreStorePath();
        const QByteArray folder = base + (variable == "HOME" ? "/.config/Quobble" : "/Quobble");
        QCOMPARE(path, folder + "/Quobble.ini");

        {
            SettingsStorage storage(path);
            HighscoreTable table(storage);
            table.LoadHighscores(); // stores the ten defaults
            table.AddHighscore(120, QStringLiteral("Zoë"));
            QCOMPARE(storage.LockPath(), folder + "/Quobble.highscores.lock");
        }
        // Everything lies in the folder the environment names, and nothing beside it.
        QCOMPARE(FaultRig::EntryNames(parent), QList<QByteArray>{base.mid(parent.size() + 1)});
        QCOMPARE(FaultRig::EntryNames(folder),
                 (QList<QByteArray>{"Quobble.highscores.lock", "Quobble.ini"}));
        SettingsStorage again(path);
        QCOMPARE(again.ReadTable().Texts.at("H1"),
                 std::optional<QString>(QStringLiteral("120,Zoë")));

        // A damaged table's copy goes beside it, and the message shows the folder's name
        // with the byte that is not text marked.
        const int fd = ::open(path.constData(), O_WRONLY | O_TRUNC);
        QVERIFY(fd >= 0);
        const QByteArray damaged = "[Highscores]\nH1=\"1x0,kaputt\"\n";
        QCOMPARE(::write(fd, damaged.constData(), damaged.size()), ssize_t(damaged.size()));
        ::close(fd);
        HighscoreTable table(again);
        table.LoadHighscores();
        QVERIFY2(table.TakeNotice().contains(QStringLiteral("caf\uFFFD")), "no notice");
        const QList<QByteArray> names = FaultRig::EntryNames(folder);
        QCOMPARE(names.size(), 3);
        QVERIFY2(names[2].startsWith("Quobble.ini.damaged-"), names[2].constData());
        QCOMPARE(FaultRig::EntryNames(parent).size(), 1);
    }

    // Regression: clearing a table beside another section brought a damage notice and a
    // copy; a failed copy was told as a failed save.
    void clearingBesideAnotherSectionIsNoDamage() {
        WriteFile(iniPath, "[Fenster]\nx=1\n[Highscores]\nH1=\"120,Bert\"\n");
        SettingsStorage storage(iniPath);
        HighscoreTable table(storage);
        table.LoadHighscores();
        QVERIFY(table.TakeNotice().contains("ergänzt"));
        const QStringList copies = QFileInfo(iniPath).dir().entryList({"Quobble.ini.damaged-*"});
        table.ClearHighscores();
        table.LoadHighscores();
        QCOMPARE(table.TakeNotice(), QString());
        QCOMPARE(QFileInfo(iniPath).dir().entryList({"Quobble.ini.damaged-*"}), copies);
        QCOMPARE(StoredTexts(storage), QStringList(10, "000,Quobble"));
        QCOMPARE(QSettings(iniPath, QSettings::IniFormat).value("Fenster/x").toInt(), 1);

        WriteFile(iniPath, "[Highscores]\nH1=kaputt\n");
        FillingStorage full(iniPath, 0);
        HighscoreTable onFullDisk(full);
        try {
            onFullDisk.LoadHighscores();
            QFAIL("the failed copy went unreported");
        } catch (const StorageError& error) {
            QVERIFY2(
                error.Message.startsWith("Die beschädigte Highscore-Liste konnte nicht nach") &&
                    error.Message.contains(SystemReason(ENOSPC)),
                qPrintable(error.Message));
        }
        QCOMPARE(FaultRig::FileBytes(iniPath), QByteArray("[Highscores]\nH1=kaputt\n"));
    }

    // A damaged table is kept beside the table before the reset, the newest three of them.
    void damagedTableIsKeptBeforeTheReset() {
        const QByteArray damaged = "[Highscores]\nH1=\"312,Anna\"\nH2=\"1x0,kaputt\"\n";
        QStringList kept;
        for (int n = 1; n <= 4; ++n) {
            WriteFile(iniPath, damaged + QByteArray::number(n));
            SettingsStorage storage(iniPath);
            HighscoreTable table(storage);
            table.LoadHighscores();
            const QString notice = table.TakeNotice();
            QVERIFY2(notice.contains("zurückgesetzt") && notice.contains(iniPath + ".damaged-"),
                     qPrintable(notice));
            const QString copy = notice.section(QStringLiteral("unter "), 1).chopped(1);
            QCOMPARE(FaultRig::FileBytes(copy), damaged + QByteArray::number(n));
            QCOMPARE(StoredTexts(storage), QStringList(10, "000,Quobble"));
            kept << copy;
        }
        const QStringList left = QFileInfo(iniPath).dir().entryList({"Quobble.ini.damaged-*"});
        QCOMPARE(left.size(), 3);
        QVERIFY(!QFile::exists(kept.first()));
    }
};

QTEST_GUILESS_MAIN(tst_Store)
#include "tst_store.moc"
