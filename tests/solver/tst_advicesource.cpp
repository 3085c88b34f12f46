#include "fakes.h"

#include "advicesource.h"
#include "adviser.h"
#include "game.h"
#include "nullview.h"
#include "perfectplay.h"
#include "storedtable.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <future>
#include <unistd.h>

// The advice's table: read from the stored file at once, or, when that file cannot be used,
// computed, with the cause written once to standard error.
class tst_AdviceSource : public QObject {
    Q_OBJECT

    std::shared_ptr<const PerfectPlay> computed_;
    QTemporaryDir dir_;
    QString good_;
    int builds_ = 0;
    const std::atomic<bool> running_{false}; // a stop never asked for

    // The computation, without computing again: the table the test built once.
    AdviceSource::Builder Computing() {
        return [this](const std::atomic<bool>&) {
            ++builds_;
            const std::shared_ptr<const PerfectPlay> table = computed_;
            return std::make_unique<const Adviser>(
                [table](const SeatSituation& s) { return table->Moves(s); }, 0);
        };
    }
    static AdviceSource::Loader Reading(const QString& path) {
        return [path](TableFault& fault) { return AdviceSource::Load(path, fault); };
    }

    // What the process writes to standard error while one of these lives.
    class StandardError {
    public:
        StandardError() {
            file_.open();
            std::fflush(stderr);
            saved_ = dup(STDERR_FILENO);
            dup2(file_.handle(), STDERR_FILENO);
        }
        ~StandardError() { Restore(); }
        QString Text() {
            Restore();
            QFile read(file_.fileName());
            read.open(QIODevice::ReadOnly);
            return QString::fromUtf8(read.readAll());
        }

    private:
        void Restore() {
            if (saved_ < 0)
                return;
            std::fflush(stderr);
            dup2(saved_, STDERR_FILENO);
            close(saved_);
            saved_ = -1;
        }
        QTemporaryFile file_;
        int saved_ = -1;
    };

    // The advice for a few turns of a fresh game, as the player would read it.
    static QStringList AdviceOf(const Adviser& adviser) {
        ScriptedRandom random;
        SilentPacer pacer;
        NullGameView view;
        Game game(random, pacer);
        game.SetView(&view);
        SeatPlayers(game, "HHHH");
        game.NewGame();
        QStringList texts;
        texts << AdviceText(adviser.Best(game), game);
        const int throws[][5] = {{1, 6, 6, 2, 6}, {3, 3, 4, 5, 1}, {5, 5, 5, 5, 5}};
        for (const auto& faces : throws) {
            for (int k = 1; k <= DiceCount; ++k)
                Edit(game)->Dice[k].Value = faces[k - 1];
            for (int left = 0; left <= 2; ++left) {
                Edit(game)->ThrowsLeft = left;
                texts << AdviceText(adviser.Best(game), game);
            }
        }
        return texts;
    }

private slots:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        computed_ = PerfectPlay::Build(PerfectPlay::Rules::Quobble, 2);
        good_ = QDir(dir_.path()).filePath("good.table");
        std::string error;
        QVERIFY2(computed_->Save(good_.toStdString(), error), error.c_str());
    }
    void init() { builds_ = 0; }

    // The stored table answers the first request, computes nothing and says nothing.
    void storedTableAnswersAtOnce() {
        StandardError err;
        AdviceSource source(Computing(), Reading(good_));
        const Adviser* adviser = source.Request();
        QVERIFY(adviser);
        QVERIFY(source.Started());
        QCOMPARE(source.Request(), adviser);
        QCOMPARE(builds_, 0);
        QCOMPARE(err.Text(), QString());
        const QStringList advice = AdviceOf(*adviser);
        QCOMPARE(advice, AdviceOf(*Computing()(running_)));
        QVERIFY(advice[0].startsWith(QStringLiteral("Bester Zug: würfeln")));
    }

    // An unusable table: the first request gets no advice ("wird berechnet"), the table is
    // computed, the advice is the computed one, and the cause is written exactly once.
    void unusableTableIsComputedInstead_data() {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("cause");
        QTest::addColumn<int>("kind");
        QTest::newRow("missing") << "missing"
                                 << "cannot open" << int(TableFault::Kind::CannotOpen);
        QTest::newRow("unreadable") << "directory"
                                    << "not a regular file" << int(TableFault::Kind::NotAFile);
        QTest::newRow("truncated") << "truncated"
                                   << "truncated" << int(TableFault::Kind::Truncated);
        QTest::newRow("damaged") << "damaged"
                                 << "checksum" << int(TableFault::Kind::Damaged);
        QTest::newRow("foreign") << "foreign"
                                 << "not a table" << int(TableFault::Kind::Foreign);
    }
    void unusableTableIsComputedInstead() {
        QFETCH(QString, fault);
        QFETCH(QString, cause);
        QFETCH(int, kind);
        const QString path = QDir(dir_.path()).filePath(fault + ".table");
        QFile good(good_);
        QVERIFY(good.open(QIODevice::ReadOnly));
        QByteArray bytes = good.readAll();
        if (fault == "truncated")
            bytes.truncate(bytes.size() / 2);
        else if (fault == "damaged")
            bytes[bytes.size() - 100] = char(bytes[bytes.size() - 100] ^ 1);
        else if (fault == "foreign")
            bytes = QByteArray(4096, 'x');
        if (fault == "directory") {
            QVERIFY(QDir(dir_.path()).mkdir(fault + ".table"));
        } else if (fault != "missing") {
            QFile bad(path);
            QVERIFY(bad.open(QIODevice::WriteOnly));
            bad.write(bytes);
        }

        StandardError err;
        {
            AdviceSource source(Computing(), Reading(path));
            QSignalSpy ready(&source, &AdviceSource::ready);
            QVERIFY(!source.Request());
            QCOMPARE(int(source.StoredTableFault().What), kind);
            QVERIFY(ready.wait());
            const Adviser* adviser = source.Request();
            QVERIFY(adviser);
            QVERIFY(source.Request());
            QCOMPARE(builds_, 1);
            QCOMPARE(AdviceOf(*adviser), AdviceOf(*Computing()(running_)));
        }
        const QString text = err.Text();
        QCOMPARE(text.count(QLatin1Char('\n')), 1);
        QVERIFY2(text.contains(cause) && text.contains(path), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("computed instead")), qPrintable(text));
    }

    // A table written over in place or cut short under the running game after its check,
    // or one whose values lie outside the possible: the question that meets it gets no
    // answer, the source leaves the stored table once, with the true cause (errno held a
    // stale ENOENT), and every later question gets the computed table.
    // Regression: the advice changed with no word, a cut table was named "No such file or
    // directory", and a failing read stopped the game with abort().
    void tableFailingUnderTheGameIsLeftOnce_data() {
        QTest::addColumn<int>("how"); // a storedtable::Overwrite, or -1: values outside
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("cause");
        QTest::newRow("values zeroed")
            << int(storedtable::Overwrite::Zeros) << int(TableFault::Kind::Changed) << "changed";
        QTest::newRow("values shifted by 4 KiB")
            << int(storedtable::Overwrite::Shifted) << int(TableFault::Kind::Changed) << "changed";
        QTest::newRow("cut to 4 KiB")
            << int(storedtable::Overwrite::CutShort) << int(TableFault::Kind::Changed) << "changed";
        QTest::newRow("values outside the possible")
            << -1 << int(TableFault::Kind::Implausible) << "outside";
    }
    void tableFailingUnderTheGameIsLeftOnce() {
        QFETCH(int, how);
        QFETCH(int, kind);
        QFETCH(QString, cause);
        const QString path = QDir(dir_.path()).filePath("failing.table");
        QFile::remove(path);
        if (how >= 0) {
            QVERIFY(QFile::copy(good_, path) && storedtable::Age(path));
        } else {
            // Every value above what any sheet can reach, under a checksum that matches.
            QByteArray bytes = storedtable::Bytes(good_);
            for (qsizetype i = 0; i < storedtable::ValueCount(bytes); ++i)
                storedtable::SetValue(bytes, i, 500.0f);
            storedtable::Sign(bytes);
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
        }
        const QStringList computed = AdviceOf(*Computing()(running_));
        builds_ = 0;

        StandardError err;
        {
            AdviceSource source(Computing(), Reading(path));
            const Adviser* stored = source.Request();
            QVERIFY(stored);
            if (how >= 0) {
                QCOMPARE(AdviceOf(*stored), computed);
                QVERIFY(storedtable::Overwritten(path, storedtable::Overwrite(how)));
            }
            QCOMPARE(int(source.StoredTableFault().What), int(TableFault::Kind::None));
            errno = ENOENT;
            QVERIFY_THROWS_EXCEPTION(PerfectPlay::ReadFailure, AdviceOf(*stored));
            const TableFault fault = source.StoredTableFault();
            QCOMPARE(int(fault.What), kind);
            QCOMPARE(fault.SystemCode, 0);
            QCOMPARE(builds_, 0); // the switch happens at the next request

            QSignalSpy ready(&source, &AdviceSource::ready);
            QVERIFY(!source.Request()); // the computation starts
            QVERIFY(ready.wait());
            const Adviser* adviser = source.Request();
            QVERIFY(adviser && adviser != stored);
            QCOMPARE(AdviceOf(*adviser), computed);
            // The stored table is not trusted again, even should its file be good again.
            if (how >= 0)
                QVERIFY(storedtable::WriteInPlace(path, storedtable::Bytes(good_)));
            QVERIFY_THROWS_EXCEPTION(PerfectPlay::ReadFailure, AdviceOf(*stored));
            QCOMPARE(source.Request(), adviser);
            QCOMPARE(builds_, 1);
        }
        const QString text = err.Text();
        QCOMPARE(text.count(QLatin1Char('\n')), 1);
        QVERIFY2(text.contains(QStringLiteral("failed")) && text.contains(path) &&
                     text.contains(cause),
                 qPrintable(text));
        QVERIFY2(!text.contains(QString::fromUtf8(std::strerror(ENOENT))), qPrintable(text));
    }

    // Without a loader (a program that stores nothing) the source computes, silently. A
    // measurement that waits for the computation has the table at once; ready() comes
    // once, on the event loop.
    void withoutStoredTableItComputes() {
        StandardError err;
        AdviceSource source(Computing());
        QSignalSpy ready(&source, &AdviceSource::ready);
        QVERIFY(!source.Request());
        source.Wait();
        QVERIFY(source.Request());
        QCOMPARE(ready.count(), 0);
        QVERIFY(ready.wait());
        QCOMPARE(ready.count(), 1);
        QVERIFY(source.Request());
        QVERIFY(!source.Failed());
        QCOMPARE(builds_, 1);
        QCOMPARE(err.Text(), QString());
    }

    // A source that goes while it computes (the program ends, a window with its own source
    // closes) stops the computation midway rather than wait for the whole table: the
    // real computation, on one thread, gives up and returns no table.
    void computationStopsWhenTheSourceGoes() {
        std::promise<void> started;
        bool sawStop = false;
        bool gaveUp = false;
        {
            AdviceSource source([&](const std::atomic<bool>& stop) {
                started.set_value();
                std::unique_ptr<const Adviser> table = Adviser::Build(1, &stop);
                sawStop = stop.load();
                gaveUp = !table;
                return table;
            });
            QVERIFY(!source.Request());
            started.get_future().wait();
        } // the computation of a second or so had only just begun
        QVERIFY(sawStop);
        QVERIFY(gaveUp);
    }

    // The program's end while its own source computes the table: the source goes with the
    // application object, the computation does not keep the program, and it ends normally.
    void programEndsWhileComputing() {
        QProcess program;
        program.start(QStringLiteral(QUOBBLE_END_WHILE_COMPUTING));
        QVERIFY(program.waitForFinished(60000)); // a guard against a hang, not a measure
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
        QCOMPARE(QString::fromUtf8(program.readAllStandardOutput()),
                 QStringLiteral("computing\nstill computing at the end\nsource gone\n"
                                "application gone\n"));
        const QString err = QString::fromUtf8(program.readAllStandardError());
        QVERIFY2(err.contains(QStringLiteral("computed instead")), qPrintable(err));
    }
};

QTEST_GUILESS_MAIN(tst_AdviceSource)
#include "tst_advicesource.moc"
