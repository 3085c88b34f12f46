#include "fakes.h"

#include "advicesource.h"
#include "adviser.h"
#include "game.h"
#include "nullview.h"
#include "perfectplay.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>

#include <cstdio>
#include <unistd.h>

// The advice's table: read from the stored file at once, or, when that file cannot be used,
// computed as before, with the cause written once to standard error.
class tst_AdviceSource : public QObject {
    Q_OBJECT

    std::shared_ptr<const PerfectPlay> computed_;
    QTemporaryDir dir_;
    QString good_;
    int builds_ = 0;

    // The computation, without computing again: the table the test built once.
    AdviceSource::Builder Computing() {
        return [this] {
            ++builds_;
            const std::shared_ptr<const PerfectPlay> table = computed_;
            return std::make_unique<const Adviser>(
                [table](const SeatSituation& s) { return table->Moves(s); }, 0);
        };
    }
    static AdviceSource::Loader Reading(const QString& path) {
        return [path](std::string& error) { return AdviceSource::Load(path, error); };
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
                game.Dice[k].Value = faces[k - 1];
            for (int left = 0; left <= 2; ++left) {
                game.ThrowsLeft = left;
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
        QCOMPARE(advice, AdviceOf(*Computing()()));
        QVERIFY(advice[0].startsWith(QStringLiteral("Bester Zug: würfeln")));
    }

    // An unusable table: the first request gets no advice ("wird berechnet"), the table is
    // computed, the advice is the computed one, and the cause is written exactly once.
    void unusableTableIsComputedInstead_data() {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("cause");
        QTest::newRow("missing") << "missing"
                                 << "cannot open";
        QTest::newRow("unreadable") << "directory"
                                    << "not a regular file";
        QTest::newRow("truncated") << "truncated"
                                   << "truncated";
        QTest::newRow("damaged") << "damaged"
                                 << "checksum";
        QTest::newRow("foreign") << "foreign"
                                 << "not a table";
    }
    void unusableTableIsComputedInstead() {
        QFETCH(QString, fault);
        QFETCH(QString, cause);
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
            QVERIFY(!source.Request());
            source.Wait();
            const Adviser* adviser = source.Request();
            QVERIFY(adviser);
            QVERIFY(source.Request());
            QCOMPARE(builds_, 1);
            QCOMPARE(AdviceOf(*adviser), AdviceOf(*Computing()()));
        }
        const QString text = err.Text();
        QCOMPARE(text.count(QLatin1Char('\n')), 1);
        QVERIFY2(text.contains(cause) && text.contains(path), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("computed instead")), qPrintable(text));
    }

    // A table cut short under the running game after it was checked: the next advice is
    // the computed one, said once on standard error, and the game goes on.
    // Regression: the game stopped with abort().
    void tableCutShortUnderTheGameIsComputedInstead() {
        const QString path = QDir(dir_.path()).filePath("cut.table");
        QVERIFY(QFile::copy(good_, path));
        StandardError err;
        AdviceSource source(Computing(), Reading(path));
        const Adviser* adviser = source.Request();
        QVERIFY(adviser);
        QVERIFY(QFile::resize(path, 4096)); // the values are gone; the header stays
        const QStringList advice = AdviceOf(*adviser);
        QCOMPARE(advice, AdviceOf(*Computing()()));
        QCOMPARE(AdviceOf(*adviser), advice);
        const QString text = err.Text();
        QCOMPARE(text.count(QLatin1Char('\n')), 1);
        QVERIFY2(text.contains(QStringLiteral("failed")) && text.contains(path), qPrintable(text));
    }

    // Without a loader (a program that stores nothing) the source computes, silently.
    void withoutStoredTableItComputes() {
        StandardError err;
        AdviceSource source(Computing());
        QVERIFY(!source.Request());
        source.Wait();
        QVERIFY(source.Request());
        QCOMPARE(builds_, 1);
        QCOMPARE(err.Text(), QString());
    }
};

QTEST_GUILESS_MAIN(tst_AdviceSource)
#include "tst_advicesource.moc"
