#include "storedtable.h"

#include "perfectplay.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

// A stored table of perfect play once it has been checked: every answer it gives is the
// computed table's, or there is none, with the cause that is true.
class tst_StoredTable : public QObject {
    Q_OBJECT

    std::unique_ptr<const PerfectPlay> computed_;
    QTemporaryDir dir_;
    QString good_; // the computed table, saved

    // A fresh copy of the saved table, aged as an installed one.
    QString Copy(const QString& name) {
        const QString path = QDir(dir_.path()).filePath(name);
        QFile::remove(path);
        if (!QFile::copy(good_, path) || !storedtable::Age(path))
            return QString();
        return path;
    }
    // A table file with its values changed by `change` and signed again: it passes the
    // check of Load.
    template <class Change>
    QString Remade(const QString& name, Change change) {
        const QString path = QDir(dir_.path()).filePath(name);
        QByteArray bytes = storedtable::Bytes(good_);
        change(bytes);
        storedtable::Sign(bytes);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            file.write(bytes) != bytes.size())
            return QString();
        return path;
    }

    static std::unique_ptr<const PerfectPlay> Load(const QString& path, TableFault& fault) {
        return PerfectPlay::Load(QFile::encodeName(path).toStdString(), PerfectPlay::Rules::Quobble,
                                 fault);
    }

    // A fresh seat before its first throw, and after the throw 3 4 3 6 3.
    static SeatSituation FreshSeat(bool thrown) {
        SeatSituation s;
        s.Cells.fill(-1);
        s.Cells[0] = 0;
        if (thrown) {
            s.Dice = {0, 3, 4, 3, 6, 3};
            s.ThrowsLeft = 2;
        }
        return s;
    }
    // Everything written but the ones and the Chance, the Quobble cell at 0: its moves read
    // the value of a sheet with the Chance alone left.
    static SeatSituation OnesAndChanceLeft() {
        SeatSituation s;
        s.Cells = {0, -1, 4, 9, 8, 15, 18, 20, 0, 25, 30, 0, 0, -1};
        s.Round = 12;
        return s;
    }

    // The points written on the sheet, the bonus with them.
    static int Points(const SeatSituation& s) {
        int upper = 0;
        int points = 0;
        for (int c = 1; c <= 13; ++c) {
            const int cell = std::max(s.Cells[std::size_t(c)], 0);
            points += cell;
            upper += c <= 6 ? cell : 0;
        }
        return points + (upper >= 63 ? 35 : 0);
    }

    // The failure the next Moves meets; Kind::None when it answers.
    static TableFault FailureOf(const PerfectPlay& table, const SeatSituation& s) {
        try {
            table.Moves(s);
        } catch (const PerfectPlay::ReadFailure& failure) {
            return failure.Fault();
        }
        return {};
    }

    static void CompareMoves(const std::vector<PerfectMove>& a, const std::vector<PerfectMove>& b) {
        QCOMPARE(a.size(), b.size());
        for (std::size_t i = 0; i < a.size(); ++i) {
            QCOMPARE(a[i].Expected, b[i].Expected);
            QCOMPARE(a[i].Category, b[i].Category);
            QCOMPARE(a[i].Held, b[i].Held);
        }
    }

private slots:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        computed_ = PerfectPlay::Build(PerfectPlay::Rules::Quobble, 2);
        good_ = QDir(dir_.path()).filePath("good.table");
        std::string error;
        QVERIFY2(computed_->Save(good_.toStdString(), error), error.c_str());
    }

    // Written over in place or cut short after its check, under the open table: no answer
    // from then on, and the cause is that the file changed, never a stale errno.
    // Regression: zeros, a shifted body and random bytes were answered from without a word,
    // and a table cut short was said to be "No such file or directory".
    void changedInPlaceGivesNoAnswer_data() {
        QTest::addColumn<int>("how");
        QTest::addColumn<bool>("timeSetBack"); // as cp -p does: only the change time tells
        QTest::newRow("values zeroed") << int(storedtable::Overwrite::Zeros) << false;
        QTest::newRow("values zeroed, time set back") << int(storedtable::Overwrite::Zeros) << true;
        QTest::newRow("values shifted by 4 KiB") << int(storedtable::Overwrite::Shifted) << false;
        QTest::newRow("cut to 4 KiB") << int(storedtable::Overwrite::CutShort) << false;
    }
    void changedInPlaceGivesNoAnswer() {
        QFETCH(int, how);
        QFETCH(bool, timeSetBack);
        const QString path = Copy("changed.table");
        QVERIFY(!path.isEmpty());
        const QDateTime checked = QFileInfo(path).lastModified();
        TableFault fault;
        const auto stored = Load(path, fault);
        QVERIFY2(stored, fault.Text.c_str());
        CompareMoves(stored->Moves(FreshSeat(true)), computed_->Moves(FreshSeat(true)));

        // The same inode with other bytes (checked by Overwritten); zeros and the shift keep
        // the size, so only the times tell.
        QVERIFY(storedtable::Overwritten(path, storedtable::Overwrite(how)));
        if (how != int(storedtable::Overwrite::CutShort))
            QCOMPARE(QFileInfo(path).size(), QFileInfo(good_).size());
        if (timeSetBack) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadWrite) &&
                    file.setFileTime(checked, QFileDevice::FileModificationTime));
            file.close();
            QCOMPARE(QFileInfo(path).lastModified(), checked);
        }

        for (const bool thrown : {false, true}) {
            errno = ENOENT;
            const TableFault failure = FailureOf(*stored, FreshSeat(thrown));
            QCOMPARE(int(failure.What), int(TableFault::Kind::Changed));
            QCOMPARE(failure.SystemCode, 0);
            const QString text = QString::fromStdString(failure.Text);
            QVERIFY2(text.contains(path) && text.contains("changed"), qPrintable(text));
            QVERIFY2(!text.contains(QString::fromUtf8(std::strerror(ENOENT))), qPrintable(text));
        }
        errno = ENOENT;
        QVERIFY_THROWS_EXCEPTION(PerfectPlay::ReadFailure, stored->NewSeatValue());
    }

    // A new file renamed over the table's path, as an installer puts a table in place,
    // leaves the open one as it was: the answers go on from it, unchanged.
    void renamedOverItReadsOn() {
        const QString path = Copy("renamed.table");
        QVERIFY(!path.isEmpty());
        TableFault fault;
        const auto stored = Load(path, fault);
        QVERIFY2(stored, fault.Text.c_str());
        const ino_t inode = storedtable::Inode(path);
        const QString other = path + ".new";
        QFile file(other);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.write(QByteArray(int(QFileInfo(good_).size()), '\0')) > 0);
        file.close();
        QVERIFY(std::rename(QFile::encodeName(other).constData(),
                            QFile::encodeName(path).constData()) == 0);
        QVERIFY(storedtable::Inode(path) != inode);
        for (const bool thrown : {false, true})
            CompareMoves(stored->Moves(FreshSeat(thrown)), computed_->Moves(FreshSeat(thrown)));
        CompareMoves(stored->Moves(OnesAndChanceLeft()), computed_->Moves(OnesAndChanceLeft()));
    }

    // A table whose values its checksum vouches for, but which no game can have: refused at
    // the first answer that reads one, with that cause; a value within its bound is
    // believed, however wrong (the bound is cheap, not a second table).
    void implausibleValueGivesNoAnswer_data() {
        QTest::addColumn<bool>("everyValue");
        QTest::addColumn<float>("value");
        QTest::addColumn<bool>("refused");
        const float nan = std::numeric_limits<float>::quiet_NaN();
        const float infinity = std::numeric_limits<float>::infinity();
        // 475: an empty sheet's most (105 upper, 35 bonus, 185 lower, 150 Quobble).
        QTest::newRow("all above any sheet's most") << true << 475.5f << true;
        QTest::newRow("all below 0") << true << -0.25f << true;
        QTest::newRow("all NaN") << true << nan << true;
        QTest::newRow("all infinite") << true << infinity << true;
        // The Chance alone gives 30 at most.
        QTest::newRow("Chance alone above its 30") << false << 30.5f << true;
        QTest::newRow("Chance alone NaN") << false << nan << true;
        QTest::newRow("Chance alone within its 30") << false << 29.5f << false;
    }
    void implausibleValueGivesNoAnswer() {
        QFETCH(bool, everyValue);
        QFETCH(float, value);
        QFETCH(bool, refused);
        // The value of the Chance alone: what its last turn is worth. Other turn starts may
        // be worth exactly as much; they take the value too, and only the Chance alone has
        // the bound of 30.
        SeatSituation chanceAlone = OnesAndChanceLeft();
        chanceAlone.Cells[1] = 0;
        chanceAlone.Round = 13;
        const float chance =
            float(computed_->Moves(chanceAlone).front().Expected - Points(chanceAlone));
        QVERIFY(chance > 20 && chance < 30);
        int changed = 0;
        const QString path = Remade("implausible.table", [&](QByteArray& bytes) {
            for (qsizetype i = 0; i < storedtable::ValueCount(bytes); ++i) {
                if (everyValue || storedtable::ValueAt(bytes, i) == chance) {
                    storedtable::SetValue(bytes, i, value);
                    ++changed;
                }
            }
        });
        QVERIFY(!path.isEmpty());
        QVERIFY(changed > 0);

        TableFault fault;
        const auto stored = Load(path, fault);
        QVERIFY2(stored, fault.Text.c_str()); // the checksum matches: Load takes it
        errno = ENOENT;
        const TableFault failure =
            FailureOf(*stored, everyValue ? FreshSeat(true) : OnesAndChanceLeft());
        if (!refused) {
            QCOMPARE(int(failure.What), int(TableFault::Kind::None));
            return;
        }
        QCOMPARE(int(failure.What), int(TableFault::Kind::Implausible));
        QCOMPARE(failure.SystemCode, 0);
        const QString text = QString::fromStdString(failure.Text);
        QVERIFY2(text.contains(path) && text.contains("outside"), qPrintable(text));
        QVERIFY2(!text.contains(QString::fromUtf8(std::strerror(ENOENT))), qPrintable(text));
        // Only what reads a value outside is refused: the rest of the table answers.
        if (!everyValue)
            CompareMoves(stored->Moves(FreshSeat(true)), computed_->Moves(FreshSeat(true)));
    }

    // The bound holds for the table as it is computed: every turn start's values are read
    // by some request here (the start after each first throw reads all of its successors),
    // and none is refused. Each written cell holds 0, which every category can.
    void everyValueKeepsItsBound() {
        const QString path = Copy("bound.table");
        QVERIFY(!path.isEmpty());
        TableFault fault;
        const auto stored = Load(path, fault);
        QVERIFY2(stored, fault.Text.c_str());
        int asked = 0;
        for (int open = 0; open < 1 << 12; ++open) {
            SeatSituation s;
            int n = 0;
            for (int bit = 0; bit < 12; ++bit) {
                const int category = bit < 11 ? bit + 1 : 13;
                const bool isOpen = (open >> bit) & 1;
                s.Cells[std::size_t(category)] = isOpen ? -1 : 0;
                n += isOpen;
            }
            for (const int quobble : {-1, 0, 50}) {
                if (quobble != -1 && n == 0)
                    continue; // no turn left
                s.Cells[12] = quobble;
                // The turns left, 14 - Round: each way the sheet can have them.
                for (int turns = quobble == -1 ? n + 1 : 0; turns <= std::min(13, n + 1); ++turns) {
                    s.Round = 14 - turns;
                    const std::vector<PerfectMove> moves = stored->Moves(s);
                    QCOMPARE(moves.front().Expected, computed_->Moves(s).front().Expected);
                    ++asked;
                }
            }
        }
        QVERIFY(asked > 4 * 4096);
        QCOMPARE(stored->NewSeatValue(), computed_->NewSeatValue());
    }
};

QTEST_GUILESS_MAIN(tst_StoredTable)
#include "tst_storedtable.moc"
