#include "faultrig.h"
#include "fillingfile.h"

#include "choicesfile.h"
#include "levels.h"
#include "safefile.h"
#include "settingsstorage.h"
#include "storageerror.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <functional>
#include <memory>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// "NMEK" and a pace: seat 1 Normal, seat 2 Meister, seat 3 Einsteiger, seat 4 Könner.
GameChoices Choices(const char* levels, ComputerPace pace) {
    GameChoices choices;
    for (int seat = 1; seat <= SeatCount; ++seat) {
        const char letter = levels[seat - 1];
        choices.Levels[std::size_t(seat)] = letter == 'E'   ? ComputerLevel::Einsteiger
                                            : letter == 'K' ? ComputerLevel::Koenner
                                            : letter == 'M' ? ComputerLevel::Meister
                                                            : ComputerLevel::Normal;
    }
    choices.Pace = pace;
    return choices;
}

bool WriteFile(const QString& path, const QByteArray& content) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// What stands at the path itself, links not followed: its type bits, 0 for nothing.
mode_t TypeAt(const QString& path) {
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & S_IFMT : 0;
}

QStringList NamesBeside(const QString& path, const QString& pattern) {
    return QFileInfo(path).dir().entryList({pattern}, QDir::Files | QDir::Hidden, QDir::Name);
}

using FillingChoices = FillingFile<ChoicesFile>;

// A choices file that writes the first part of its save and then runs something, before it
// writes the rest.
class InterruptedChoices : public ChoicesFile {
public:
    InterruptedChoices(const QByteArray& path, std::function<void()> between)
        : ChoicesFile(path)
        , between_(std::move(between)) {}
    qint64 WrittenBefore = -1; // bytes of the save written when `between` ran

protected:
    ssize_t WriteSome(int fd, const char* data, size_t size) override {
        if (!between_)
            return ChoicesFile::WriteSome(fd, data, size);
        const ssize_t wrote = ChoicesFile::WriteSome(fd, data, size / 2);
        struct stat info {};
        ::fstat(fd, &info);
        WrittenBefore = info.st_size;
        std::exchange(between_, nullptr)();
        return wrote;
    }

private:
    std::function<void()> between_;
};

} // namespace

Q_DECLARE_METATYPE(GameChoices)

// The players' choices in their file beside the high-score table: what survives a round
// trip, every kind of file that cannot be used, a full disk, and a second copy of the game
// saving at the same time.
class tst_Choices : public QObject {
    Q_OBJECT

    QTemporaryDir configHome;
    std::unique_ptr<QTemporaryDir> dir; // a fresh one for every test function
    QString path;

    QByteArray Bytes() const { return QFile::encodeName(path); }

private slots:
    void initTestCase() { QVERIFY(configHome.isValid()); }
    void init() {
        dir = std::make_unique<QTemporaryDir>();
        QVERIFY(dir->isValid());
        path = dir->filePath(QStringLiteral("Quobble/choices.ini"));
    }

    void fileLivesBesideTheTable() {
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(configHome.path()));
        QCOMPARE(ChoicesPathBeside(DefaultHighscoreStorePath()),
                 QFile::encodeName(configHome.filePath("Quobble/choices.ini")));
        QCOMPARE(ChoicesPathBeside("/x/Quobble/Quobble.ini"), QByteArray("/x/Quobble/choices.ini"));
    }

    // What is saved loads back the same, from a file another program can read too.
    void choicesSurviveARoundTrip_data() {
        QTest::addColumn<GameChoices>("choices");
        QTest::newRow("the defaults") << GameChoices();
        QTest::newRow("every level, fast") << Choices("NMEK", ComputerPace::Fast);
        QTest::newRow("all Meister, final writes only")
            << Choices("MMMM", ComputerPace::FinalWriteOnly);
        QTest::newRow("all Einsteiger") << Choices("EEEE", ComputerPace::Designed);
    }
    void choicesSurviveARoundTrip() {
        QFETCH(GameChoices, choices);
        ChoicesFile(Bytes()).Save(choices);
        QString notice = QStringLiteral("stale");
        QCOMPARE(ChoicesFile(Bytes()).Load(notice), choices);
        QCOMPARE(notice, QString());
        QSettings file(path, QSettings::IniFormat);
        file.beginGroup(QStringLiteral("Choices"));
        for (int seat = 1; seat <= SeatCount; ++seat)
            QCOMPARE(file.value(QStringLiteral("Seat%1").arg(seat)).toString(),
                     LevelId(choices.Levels[std::size_t(seat)]));
        QCOMPARE(file.value(QStringLiteral("Pace")).toString(), PaceId(choices.Pace));
    }

    void fileFormat() {
        ChoicesFile(Bytes()).Save(Choices("NMEK", ComputerPace::FinalWriteOnly));
        QCOMPARE(FaultRig::FileBytes(path),
                 QByteArray("[Choices]\nSeat1=\"normal\"\nSeat2=\"meister\"\nSeat3=\"einsteiger\"\n"
                            "Seat4=\"koenner\"\nPace=\"final-write\"\n"));
    }

    // The first run has no file, and loading makes none.
    void noFileGivesTheDefaultsSilently() {
        QString notice;
        QCOMPARE(ChoicesFile(Bytes()).Load(notice), GameChoices());
        QCOMPARE(notice, QString());
        QVERIFY(!QFileInfo::exists(QFileInfo(path).absolutePath()));
    }

    // A key left out has its default; keys and sections of others are neither damage nor
    // lost by a save.
    void missingKeysAndOtherSections() {
        QVERIFY(
            WriteFile(path, "[Fenster]\nlinks=12\n\n[Choices]\nSeat3=\"meister\"\nFarbe=rot\n"));
        QString notice;
        GameChoices expected;
        expected.Levels[3] = ComputerLevel::Meister;
        QCOMPARE(ChoicesFile(Bytes()).Load(notice), expected);
        QCOMPARE(notice, QString());
        ChoicesFile(Bytes()).Save(Choices("NNKN", ComputerPace::Fast));
        const QByteArray after = FaultRig::FileBytes(path);
        QVERIFY2(after.startsWith("[Fenster]\nlinks=12\n"), after.constData());
        QCOMPARE(ChoicesFile(Bytes()).Load(notice), Choices("NNKN", ComputerPace::Fast));
        QVERIFY(NamesBeside(path, "choices.ini.damaged-*").isEmpty());
    }

    // A level or a pace of a later version: the default is played for that key alone, the
    // players are told, and loading leaves the file byte for byte, time stamp and all.
    void idsOfALaterVersion() {
        const QByteArray content = "[Choices]\nSeat2=\"grossmeister\"\nSeat3=\"meister\"\n"
                                   "Seat4=\"einsteiger\"\nPace=\"blitz\"\n";
        QVERIFY(WriteFile(path, content));
        const QDateTime stamp = QFileInfo(path).lastModified();
        for (int load = 1; load <= 2; ++load) {
            QString notice;
            QCOMPARE(ChoicesFile(Bytes()).Load(notice), Choices("NNME", ComputerPace::Designed));
            QVERIFY2(notice.contains(path) && notice.contains("Spieler 2") &&
                         notice.contains("„grossmeister“") && notice.contains("„Normal“") &&
                         notice.contains("„blitz“") && !notice.contains("Spieler 3"),
                     qPrintable(notice));
        }
        QCOMPARE(FaultRig::FileBytes(path), content);
        QCOMPARE(QFileInfo(path).lastModified(), stamp);
        QCOMPARE(NamesBeside(path, "choices.ini*"), QStringList{"choices.ini"}); // nothing beside
    }

    // Every file that cannot be used gives the defaults and a notice, and stays as it is
    // through loads. A damaged or foreign file is kept as a copy once, however often it is
    // loaded, and a save then replaces it; a file too large is moved aside whole by the
    // save. What is no regular file, or cannot be reached, refuses the save as well.
    void unusableFile_data() {
        QTest::addColumn<QByteArray>("content"); // for a regular file
        QTest::addColumn<QString>("told");       // a part of the notice
        QTest::addColumn<bool>("copied");        // kept as a copy on loading
        QTest::addColumn<QString>("refused");    // a part of the save's error; empty: it saves
        QTest::newRow("a level that is no id")
            << QByteArray("[Choices]\nSeat2=\"Meister!\"\n") << "beschädigt" << true << "";
        QTest::newRow("an empty level")
            << QByteArray("[Choices]\nSeat2=\n") << "beschädigt" << true << "";
        QTest::newRow("a value that is no text")
            << QByteArray("[Choices]\nSeat2=@ByteArray(meister)\n") << "beschädigt" << true << "";
        QTest::newRow("a NUL byte")
            << QByteArray("[Choices]\nSeat2=\"meister\"\n\0\n", 28) << "beschädigt" << true << "";
        QTest::newRow("a foreign file")
            << QByteArray("PK\x03\x04 not a file of the game") << "beschädigt" << true << "";
        QTest::newRow("the high-score table")
            << QByteArray("[Highscores]\nH1=\"120,Bert\"\n") << "beschädigt" << true << "";
        QTest::newRow("too large")
            << "[Choices]\nSeat2=\"meister\"\n;" + QByteArray(ChoicesFile::MaxFileBytes, 'n')
            << "zu groß" << false << "";
        QTest::newRow("folder") << QByteArray() << "ein Ordner" << false << "ein Ordner";
        QTest::newRow("named pipe")
            << QByteArray() << "eine benannte Pipe" << false << "eine benannte Pipe";
        QTest::newRow("link to /dev/zero") << QByteArray() << "ein Gerät" << false << "ein Gerät";
        QTest::newRow("link to /dev/full") << QByteArray() << "ein Gerät" << false << "ein Gerät";
        QTest::newRow("looping link")
            << QByteArray() << SystemReason(ELOOP) << false << SystemReason(ELOOP);
    }
    void unusableFile() {
        QFETCH(QByteArray, content);
        QFETCH(QString, told);
        QFETCH(bool, copied);
        QFETCH(QString, refused);
        const QString row = QTest::currentDataTag();
        QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
        const QByteArray name = Bytes();
        if (row == "folder")
            QVERIFY(QDir().mkpath(path));
        else if (row == "named pipe")
            QCOMPARE(::mkfifo(name.constData(), 0600), 0);
        else if (row.startsWith("link to"))
            QVERIFY(QFile::link(row.endsWith("zero") ? "/dev/zero" : "/dev/full", path));
        else if (row == "looping link")
            QCOMPARE(::symlink("choices.ini", name.constData()), 0);
        else
            QVERIFY(WriteFile(path, content));
        const mode_t type = TypeAt(path);

        QString copy;
        for (int load = 1; load <= 2; ++load) {
            QString notice;
            QCOMPARE(ChoicesFile(Bytes()).Load(notice), GameChoices());
            QVERIFY2(notice.contains(told) && notice.contains(path) &&
                         notice.contains("Grundeinstellungen"),
                     qPrintable(notice));
            QCOMPARE(TypeAt(path), type);
            if (!content.isEmpty())
                QCOMPARE(FaultRig::FileBytes(path), content);
            const QStringList copies = NamesBeside(path, "choices.ini.damaged-*");
            QCOMPARE(copies.size(), copied ? 1 : 0);
            if (copied) {
                copy = dir->filePath("Quobble/" + copies.front());
                QVERIFY2(notice.endsWith("Die alte Datei liegt unter " + copy + "."),
                         qPrintable(notice));
                QCOMPARE(FaultRig::FileBytes(copy), content);
            }
        }

        const GameChoices chosen = Choices("NKMK", ComputerPace::Fast);
        try {
            ChoicesFile(Bytes()).Save(chosen);
            QVERIFY2(refused.isEmpty(), "the save replaced what it must not");
        } catch (const StorageError& error) {
            QVERIFY2(!refused.isEmpty(), qPrintable(error.Message));
            QVERIFY2(error.Message.contains(refused) && error.Message.contains(path),
                     qPrintable(error.Message));
            QCOMPARE(TypeAt(path), type);
            return;
        }
        QString notice;
        QCOMPARE(ChoicesFile(Bytes()).Load(notice), chosen);
        QCOMPARE(notice, QString());
        const QStringList copies = NamesBeside(path, "choices.ini.damaged-*");
        QCOMPARE(copies.size(), 1);
        // The damaged bytes are kept whole, a copy of them or the file itself.
        QCOMPARE(FaultRig::FileBytes(dir->filePath("Quobble/" + copies.front())), content);
        if (copied)
            QCOMPARE(dir->filePath("Quobble/" + copies.front()), copy);
    }

    // A file that stays damaged is kept once, and a damaged file that cannot be kept is not
    // replaced: the save fails, and what it would have lost stays.
    void damagedFileThatCannotBeKeptIsNotReplaced() {
        const QByteArray damaged = "[Choices]\nSeat2=?\n";
        QVERIFY(WriteFile(path, damaged));
        FillingChoices full(Bytes(), 0);
        QString notice;
        QCOMPARE(full.Load(notice), GameChoices());
        QVERIFY2(notice.contains("Die Datei bleibt, wie sie ist") &&
                     notice.contains(SystemReason(ENOSPC)),
                 qPrintable(notice));
        try {
            full.Save(Choices("MMMM", ComputerPace::Fast));
            QFAIL("a damaged file was replaced without its copy");
        } catch (const StorageError& error) {
            QVERIFY2(error.Message.contains(SystemReason(ENOSPC)), qPrintable(error.Message));
        }
        QCOMPARE(full.Refused, 2); // the copy's write did run out of room, at the load and the save
        QCOMPARE(FaultRig::FileBytes(path), damaged);
        QVERIFY(NamesBeside(path, "choices.ini.*").isEmpty());
    }

    // Of the copies of damaged files the newest stay, and the one just made.
    void damagedCopiesArePruned() {
        for (int n = 1; n <= 5; ++n) {
            QVERIFY(WriteFile(path, "[Choices]\nSeat2=?" + QByteArray::number(n) + "\n"));
            QString notice;
            ChoicesFile(Bytes()).Load(notice);
            const QString copy = notice.section(QStringLiteral("unter "), 1).chopped(1);
            QCOMPARE(FaultRig::FileBytes(copy),
                     "[Choices]\nSeat2=?" + QByteArray::number(n) + "\n");
            QCOMPARE(NamesBeside(path, "choices.ini.damaged-*").size(),
                     std::min(n, ChoicesFile::KeptDamagedCopies));
        }
    }

    // A save that runs out of space changes nothing: through the write seam, the old file
    // stays byte for byte, no temporary file is left and the error tells why.
    void writeFailingAfterSomeBytesChangesNothing_data() {
        QTest::addColumn<int>("room");
        QTest::newRow("nothing written") << 0;
        QTest::newRow("a few bytes") << 7;
        QTest::newRow("all but the last byte") << -1;
    }
    void writeFailingAfterSomeBytesChangesNothing() {
        QFETCH(int, room);
        const GameChoices chosen = Choices("NEEE", ComputerPace::Designed);
        if (room < 0) {
            const QString scratch = dir->filePath("scratch/choices.ini");
            ChoicesFile(QFile::encodeName(scratch)).Save(chosen);
            room = int(FaultRig::FileBytes(scratch).size()) - 1;
        }
        ChoicesFile(Bytes()).Save(Choices("NMMM", ComputerPace::Fast));
        const QByteArray before = FaultRig::FileBytes(path);
        FillingChoices storage(Bytes(), room);
        try {
            storage.Save(chosen);
            QFAIL("the save reported success");
        } catch (const StorageError& error) {
            QVERIFY2(error.Message.contains(path) && error.Message.contains(SystemReason(ENOSPC)),
                     qPrintable(error.Message));
        }
        QCOMPARE(storage.Refused, 1); // the write did run out of room
        QCOMPARE(FaultRig::FileBytes(path), before);
        QCOMPARE(NamesBeside(path, "choices.ini*"), QStringList{"choices.ini"});
    }

    // On a real small file system that is full: the save fails with the reason, the old
    // choices stay.
    void fullDiskChangesNothing() {
        const QString disk = dir->filePath("disk");
        if (const QString why = FaultRig::MountSmallDisk(disk, 64 * 1024); !why.isEmpty())
            QSKIP(qPrintable(why));
        const auto unmount = qScopeGuard([&] { FaultRig::Unmount(disk); });
        path = disk + "/choices.ini";
        ChoicesFile(Bytes()).Save(Choices("NMMM", ComputerPace::Fast));
        const QByteArray before = FaultRig::FileBytes(path);
        const qint64 free = FaultRig::FillDisk(disk, 0);
        QCOMPARE(free, 0); // nothing is left for the save
        try {
            ChoicesFile(Bytes()).Save(Choices("NEEE", ComputerPace::Designed));
            QFAIL("the save reported success");
        } catch (const StorageError& error) {
            QVERIFY2(error.Message.contains(path) && error.Message.contains(SystemReason(ENOSPC)),
                     qPrintable(error.Message));
        }
        QCOMPARE(FaultRig::FileBytes(path), before);
        QVERIFY(NamesBeside(path, "choices.ini.*").isEmpty());
        QString notice;
        QCOMPARE(ChoicesFile(Bytes()).Load(notice), Choices("NMMM", ComputerPace::Fast));
    }

    // A second copy of the game saves its choices while this copy's save is half written:
    // each save is whole, the later one wins, and no mixed file is ever there.
    void secondCopySavingAtTheSameTime() {
        ChoicesFile(Bytes()).Save(GameChoices());
        const GameChoices ours = Choices("NMMM", ComputerPace::Fast);
        const GameChoices theirs = Choices("NEEK", ComputerPace::FinalWriteOnly);
        QString seenBetween;
        InterruptedChoices storage(Bytes(), [&] {
            QProcess second;
            second.setProcessChannelMode(QProcess::ForwardedChannels);
            second.start(QStringLiteral(CHOICES_HELPER), {path, "NEEK", "final-write"});
            if (!second.waitForFinished(30000) || second.exitCode() != 0) {
                seenBetween = QStringLiteral("the second copy failed");
                return;
            }
            QString notice;
            if (ChoicesFile(Bytes()).Load(notice) != theirs || !notice.isEmpty())
                seenBetween = QStringLiteral("the second copy's save is not whole: ") +
                              QString::fromUtf8(FaultRig::FileBytes(path));
        });
        storage.Save(ours);
        QVERIFY2(seenBetween.isEmpty(), qPrintable(seenBetween));
        QVERIFY(storage.WrittenBefore > 0); // the second save ran inside this one's write
        QString notice;
        QCOMPARE(ChoicesFile(Bytes()).Load(notice), ours);
        QCOMPARE(notice, QString());
        QCOMPARE(NamesBeside(path, "choices.ini*"), QStringList{"choices.ini"});
    }

    // A file made read-only stays as it is; a file that is a link stays one, its target takes
    // the save.
    void readOnlyFileIsNotReplaced() {
        ChoicesFile(Bytes()).Save(Choices("NMMM", ComputerPace::Fast));
        const QByteArray before = FaultRig::FileBytes(path);
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner));
        try {
            ChoicesFile(Bytes()).Save(GameChoices());
            QFAIL("a read-only file was replaced");
        } catch (const StorageError& error) {
            QVERIFY2(error.Message.contains("schreibgeschützt"), qPrintable(error.Message));
        }
        QCOMPARE(FaultRig::FileBytes(path), before);
    }
    void linkedFileStaysALink() {
        const QString target = dir->filePath("dotfiles/quobble-choices.ini");
        QVERIFY(QDir().mkpath(dir->filePath("dotfiles")));
        QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
        QVERIFY(QFile::link(target, path));
        ChoicesFile(Bytes()).Save(Choices("NKKK", ComputerPace::Designed));
        QCOMPARE(TypeAt(path), mode_t(S_IFLNK));
        QString notice;
        QCOMPARE(ChoicesFile(QFile::encodeName(target)).Load(notice),
                 Choices("NKKK", ComputerPace::Designed));
    }
};

QTEST_GUILESS_MAIN(tst_Choices)
#include "tst_choices.moc"
