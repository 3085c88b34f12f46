/*
 * Hand-built histories are put through the history page, and what it shows is read back in three
 * ways: from child widgets found by object name, through the accessibility interface a screen
 * reader would use, and from the pixels of a grabbed picture. The tests share no view: each builds
 * its own, hands it a History, then drives it by Select, by Key as the host does, or by simulated
 * mouse and key events. Tests that look at visibility, focus or pixels show the view first. The
 * expected texts are German with decimal commas, so a change of wording on the page means a change
 * here.
 */
#include "gametestmain.h"

#include "accessibility.h"
#include "historychart.h"
#include "historyview.h"
#include "historywords.h"

#include <QAccessible>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <random>

// A player's history on its page: one row per person with its figures, the selected
// person's charts, what the page says while reading and when there is nothing to show.
// The suite runs at device pixel ratio 1 and again at 2.
class tst_HistoryView : public QObject {
    Q_OBJECT

    static PersonGame Game(int points, int decisions, double loss, double luck) {
        // Start is derived so that Start + Luck − Loss gives back exactly Points, which keeps the
        // made-up games consistent. For 200 points with a loss of 40 and luck of 10, Start is 200
        // − 10 + 40 = 230.
        PersonGame game;
        game.Points = points;
        game.Decisions = decisions;
        game.Loss = loss;
        game.Luck = luck;
        game.Start = points - luck + loss;
        return game;
    }

    // Builds one person without any valuing of records. The games keep the order given, which is
    // also the order in which the charts are expected to plot them.
    static PersonHistory Person(const QString& name, std::vector<PersonGame> games,
                                int abandoned = 0, int unfinished = 0) {
        PersonHistory person;
        person.Name = name;
        person.Games = std::move(games);
        person.Abandoned = abandoned;
        person.Unfinished = unfinished;
        return person;
    }

    // Anna's five games: points 200 to 280 in steps of 20 (mean 240, sample deviation
    // √1000, error √200 = 14,14), 40 decisions each costing 1, 1,5, 1, 1,5 and 1,25 points
    // (per decision 1,25, error 0,25/√5 = 0,11), luck summing to 10,5 (2,1 a game).
    static PersonHistory Anna() {
        return Person(QStringLiteral("Anna"),
                      {Game(200, 40, 40, 10), Game(220, 40, 60, -5), Game(240, 40, 40, 3),
                       Game(260, 40, 60, 0), Game(280, 40, 50, 2.5)},
                      2);
    }

    // The three persons cover the cases the page words differently: several games with an error to
    // state, a single game without one, and no finished game but three abandoned. Several tests
    // rely on this order, Anna at row 0, Bernd at 1 and Carla at 2.
    static History Fixed() {
        History history;
        history.Persons = {Anna(), Person(QStringLiteral("Bernd"), {Game(187, 39, 51.3, -12.4)}),
                           Person(QStringLiteral("Carla"), {}, 3)};
        history.Records = 8;
        return history;
    }

    // Qt keeps the returned interface in its own cache, so callers use the pointer but must not
    // delete it.
    static QAccessibleInterface* Of(QObject* object) {
        return QAccessible::queryAccessibleInterface(object);
    }
    // Reads the name a screen reader would get for a row, which can differ from what is painted: a
    // long name is cut on the screen but whole here.
    static QString RowName(HistoryView& view, int row) {
        QAccessibleInterface* list = Of(view.findChild<QListWidget*>("lstHistory"));
        return list->child(row)->text(QAccessible::Name);
    }
    // The lookup goes by object name, so renaming a chart in the view makes this return null and
    // the tests that use it crash rather than fail with a message.
    static HistoryChart* Chart(HistoryView& view, const char* name) {
        return view.findChild<HistoryChart*>(QLatin1String(name));
    }
    // The pixels of the band's own colour in a chart as the screen shows it.
    static int BandPixels(HistoryChart* chart) {
        // The grab holds device pixels, so the same chart gives about four times the count at
        // ratio 2. Callers therefore ask just whether the count is above zero. The comparison is
        // exact: a band pixel blended with a line or a smoothed edge is not counted.
        const QImage shot = chart->grab().toImage();
        const QRgb band = HistoryChart::BandColour().rgb();
        int count = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                count += shot.pixel(x, y) == band;
        return count;
    }

private slots:
    // Checks the spoken rows in full, from the singular and plural forms to the figures left out
    // when there is nothing to give. The view is never told which row to select, so the first one
    // has to be selected by SetHistory itself.
    void rowsReadWhole() {
        HistoryView view;
        view.show();
        view.SetHistory(Fixed());
        auto* list = view.findChild<QListWidget*>("lstHistory");
        QCOMPARE(list->count(), 3);
        QCOMPARE(RowName(view, 0),
                 QStringLiteral("Anna: 5 Spiele, 2 abgebrochen, Mittel 240,0 ± 14,1 Punkte, "
                                "bestes 280, Kosten 1,25 ± 0,11 Punkte je Entscheidung, "
                                "Würfelglück +2,1 je Spiel"));
        // One game: no error to give.
        QCOMPARE(RowName(view, 1),
                 QStringLiteral("Bernd: 1 Spiel, Mittel 187,0 Punkte, bestes 187, Kosten 1,32 "
                                "Punkte je Entscheidung, Würfelglück −12,4 je Spiel"));
        QCOMPARE(RowName(view, 2), QStringLiteral("Carla: kein beendetes Spiel, 3 abgebrochen"));
        QCOMPARE(view.Selected(), 0);
        QCOMPARE(view.ShownName(1), QStringLiteral("Bernd"));
        // A list of rows, the selected one told so.
        QAccessibleInterface* rows = Of(list);
        QCOMPARE(rows->role(), QAccessible::List);
        QCOMPARE(rows->child(1)->role(), QAccessible::ListItem);
        // The interface is fetched once and asked again after Select, so the state has to follow
        // the selection without a new query for the list.
        QVERIFY(rows->child(0)->state().selected);
        view.Select(1);
        QVERIFY(!rows->child(0)->state().selected);
        QVERIFY(rows->child(1)->state().selected);
    }

    // Qt Test calls this first and then runs columnsOfARow once for each row added here, with
    // QFETCH picking the values by column name.
    void columnsOfARow_data() {
        QTest::addColumn<int>("row");
        QTest::addColumn<QStringList>("columns");
        QTest::newRow("five games")
            << 0 << QStringList{"5 + 2 abgebr.", "240,0 ± 14,1", "280", "1,25 ± 0,11", "+2,1"};
        // The cost is loss over decisions: 51.3 / 39 = 1.315, shown as 1,32. With one game there
        // is no ± part, and negative luck carries a true minus sign instead of a hyphen.
        QTest::newRow("one game") << 1 << QStringList{"1", "187,0", "187", "1,32", "−12,4"};
        // Without a finished game the count still reads 0 and the abandoned games follow it, while
        // the four figures become dashes rather than zeros.
        QTest::newRow("only abandoned") << 2 << QStringList{"0 + 3 abgebr.", "–", "–", "–", "–"};
    }
    void columnsOfARow() {
        QFETCH(int, row);
        QFETCH(QStringList, columns);
        HistoryView view;
        view.SetHistory(Fixed());
        QListWidgetItem* item = view.findChild<QListWidget*>("lstHistory")->item(row);
        QStringList shown;
        // The columns lie in the item's data under consecutive roles, here Qt::UserRole + 2 to
        // Qt::UserRole + 6. A change to the view's role numbers has to be made here as well.
        for (int c = 1; c <= 5; ++c)
            shown << item->data(Qt::UserRole + 1 + c).toString();
        QCOMPARE(shown, columns);
    }

    void chartsOfTheSelectedPerson() {
        HistoryView view;
        view.show();
        view.SetHistory(Fixed());
        HistoryChart* points = Chart(view, "chtHistoryPoints");
        HistoryChart* loss = Chart(view, "chtHistoryLoss");
        QCOMPARE(points->Shown().Values, (std::vector<double>{200, 220, 240, 260, 280}));
        QCOMPARE(points->Shown().Words, QStringLiteral("Mittel 240,0 ± 14,1 Punkte aus 5 Spielen"));
        QCOMPARE(loss->Shown().Words,
                 QStringLiteral("Mittel 1,25 ± 0,11 Punkte je Entscheidung aus 5 Spielen"));
        // The running mean after each game, and its error from the second on.
        const std::vector<HistoryChart::Running>& means = points->Shown().Means;
        QCOMPARE(int(means.size()), 5);
        QCOMPARE(means[0].Mean, 200.0);
        // A single game has no sample deviation, so its error is stored as zero, which here means
        // that there is none to show.
        QCOMPARE(means[0].Error, 0.0);
        QCOMPARE(means[1].Mean, 210.0);
        QVERIFY(qAbs(means[1].Error - 10.0) < 1e-9); // deviation √200 over √2
        // After all five games the squared deviations from 240 sum to 4000. Divided by 4 that is a
        // variance of 1000, and the error is √(1000 / 5) = √200, the 14,1 in the words above.
        QVERIFY(qAbs(means[4].Error - std::sqrt(200.0)) < 1e-9);
        // The axis' labels take in every game and the whole band.
        const std::vector<double> ticks = points->Ticks();
        QVERIFY(ticks.size() >= 3);
        QVERIFY(ticks.front() <= 200 && ticks.back() >= 280);
        // The band is lowest after the second game, at 210 − 10 = 200. After the third it already
        // starts near 208.5, as 220 − 20/√3, so this one mean is enough to check the lower edge.
        QVERIFY(ticks.front() <= means[1].Mean - means[1].Error);

        QAccessibleInterface* chart = Of(points);
        QCOMPARE(chart->role(), QAccessible::Chart);
        QCOMPARE(chart->text(QAccessible::Name), QStringLiteral("Punkte je Spiel"));
        const QString description = chart->text(QAccessible::Description);
        // The description has to carry the single values as well as the summary, since the drawn
        // points mean nothing to a screen reader.
        QVERIFY2(description.contains(QStringLiteral("200, 220, 240, 260, 280")),
                 qPrintable(description));
        QVERIFY(description.contains(points->Shown().Words));
        QCOMPARE(view.findChild<QLabel*>("lblHistoryUncounted")->accessibleName(),
                 QStringLiteral("Nicht gezählt: 2 abgebrochene Spiele"));
    }

    // A band needs an error and an error needs two games, so one game and no game must both leave
    // it out.
    void bandOnlyFromTwoGames_data() {
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("band");
        QTest::newRow("five games") << 0 << true;
        QTest::newRow("one game") << 1 << false;
        QTest::newRow("no game") << 2 << false;
    }
    void bandOnlyFromTwoGames() {
        QFETCH(int, row);
        QFETCH(bool, band);
        HistoryView view;
        view.show();
        view.SetHistory(Fixed());
        view.Select(row);
        for (const char* name : {"chtHistoryPoints", "chtHistoryLoss"}) {
            HistoryChart* chart = Chart(view, name);
            // The band is checked twice, as computed and as painted, so a shape that exists but is
            // not drawn fails too, as does colour drawn without a shape.
            QCOMPARE(!chart->Band().isEmpty(), band);
            QCOMPARE(BandPixels(chart) > 0, band);
        }
        if (row == 1)
            QCOMPARE(Chart(view, "chtHistoryPoints")->Shown().Words,
                     QStringLiteral("187 Punkte aus 1 Spiel: Für die Unsicherheit braucht es ein "
                                    "zweites"));
    }

    void keysMoveTheSelection_data() {
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<int>("row"); // -1: the last
        // The expected rows count from 0 in a list of twenty, so the last is 19 and one up from it
        // is 18. Keys that would leave the list at either end must keep the selection where it is,
        // without wrapping round.
        QTest::newRow("down") << QList<int>{Qt::Key_Down} << 1;
        QTest::newRow("down twice") << QList<int>{Qt::Key_Down, Qt::Key_Down} << 2;
        QTest::newRow("up at the top") << QList<int>{Qt::Key_Up} << 0;
        QTest::newRow("end") << QList<int>{Qt::Key_End} << -1;
        QTest::newRow("down at the end") << QList<int>{Qt::Key_End, Qt::Key_Down} << -1;
        QTest::newRow("end, up") << QList<int>{Qt::Key_End, Qt::Key_Up} << 18;
        QTest::newRow("home") << QList<int>{Qt::Key_Down, Qt::Key_Down, Qt::Key_Home} << 0;
        QTest::newRow("page down, page up") << QList<int>{Qt::Key_PageDown, Qt::Key_PageUp} << 0;
        QTest::newRow("page up at the top") << QList<int>{Qt::Key_PageUp} << 0;
    }
    void keysMoveTheSelection() {
        QFETCH(QList<int>, keys);
        QFETCH(int, row);
        // Every person has one game with points of their own, 101 to 120, so the chart's single
        // value tells whose chart is shown. Row 18 belongs to Spieler 19 and must give 100 + 18 +
        // 1 = 119.
        History history;
        for (int i = 1; i <= 20; ++i)
            history.Persons.push_back(
                Person(QStringLiteral("Spieler %1").arg(i, 2, 10, QLatin1Char('0')),
                       {Game(100 + i, 40, 40, 0)}));
        const int expected = row < 0 ? 19 : row;
        // Handed on by the host, and typed into the list itself.
        for (const bool handed : {true, false}) {
            // A new view for each way of typing starts again at row 0, so both ways must reach the
            // same row from the same beginning.
            HistoryView view;
            view.show();
            view.SetHistory(history);
            auto* list = view.findChild<QListWidget*>("lstHistory");
            for (int key : keys) {
                if (handed) {
                    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
                    // Key reports a movement key as handled even when the selection cannot move,
                    // as with Up at the top. Otherwise the host could take the key for something
                    // else.
                    QVERIFY(view.Key(&event));
                    QVERIFY(event.isAccepted());
                } else {
                    QTest::keyClick(list, Qt::Key(key));
                }
            }
            QCOMPARE(view.Selected(), expected);
            QCOMPARE(list->currentRow(), expected);
            // The charts follow, and the row is in sight.
            QCOMPARE(Chart(view, "chtHistoryPoints")->Shown().Values,
                     (std::vector<double>{100.0 + expected + 1}));
            // The row's whole rectangle has to lie inside the viewport, so a row scrolled only
            // partly into sight fails.
            QVERIFY(list->viewport()->rect().contains(list->visualItemRect(list->item(expected))));
        }
    }

    // A row selected by a key the host hands on is told to a screen reader; one selected in
    // the focused list is read by the screen reader itself, and told no second time.
    void rowToldWithoutTheFocus() {
        QStringList told;
        // The listener stands in for the screen reader and collects announced texts in the local
        // list, whichever widget they come from.
        Accessibility::SetAnnouncementListener(
            [&told](QWidget*, const QString& text) { told << text; });
        HistoryView view;
        view.show();
        // A widget gets keyboard focus only in an active window, and this test turns on whether
        // the list has it.
        QVERIFY(QTest::qWaitForWindowActive(&view));
        view.SetHistory(Fixed());
        // Setting a history selects the first row, but that selection is not announced.
        QVERIFY(told.isEmpty());
        QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
        view.Key(&down);
        QCOMPARE(told, QStringList{RowName(view, 1)});
        view.FocusList();
        QTest::keyClick(view.findChild<QListWidget*>("lstHistory"), Qt::Key_Down);
        QCOMPARE(view.Selected(), 2);
        // An empty listener replaces the one that refers to the local `told`. The count after it
        // must still be one: the move to Carla's row was made in the focused list.
        Accessibility::SetAnnouncementListener({});
        QCOMPARE(told.size(), 1);
    }

    void pageDownMovesAPage() {
        History history;
        for (int i = 1; i <= 20; ++i)
            history.Persons.push_back(Person(QStringLiteral("P%1").arg(i), {}));
        HistoryView view;
        view.show();
        view.SetHistory(history);
        auto* list = view.findChild<QListWidget*>("lstHistory");
        QKeyEvent down(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier);
        view.Key(&down);
        // The length of a page depends on the row height and the view's size, so it is measured
        // from the first press instead of being written down.
        const int page = view.Selected();
        QVERIFY2(page > 1, qPrintable(QString::number(page)));
        QVERIFY(list->viewport()->rect().contains(list->visualItemRect(list->item(page))));
        view.Key(&down);
        // The second press must go exactly as far as the first. With twenty rows the last is 19,
        // so this holds for pages of up to 9 rows; a taller list would stop at the end and needs
        // more persons here.
        QCOMPARE(view.Selected(), 2 * page);
    }

    void otherKeysAreLeftToTheHost() {
        HistoryView view;
        view.SetHistory(Fixed());
        for (int key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Left, Qt::Key_A}) {
            QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
            QVERIFY(!view.Key(&event));
            // A QKeyEvent is accepted when it is made, so Key has to ignore it explicitly. Without
            // that, a host that passes on the same event would find it already used.
            QVERIFY(!event.isAccepted());
        }
        QCOMPARE(view.Selected(), 0);
    }

    void mouseSelects() {
        HistoryView view;
        view.show();
        view.SetHistory(Fixed());
        // The spy is attached after SetHistory, so the selection of the first row is not among the
        // signals counted and the click alone accounts for the one expected.
        QSignalSpy selected(&view, &HistoryView::selected);
        auto* list = view.findChild<QListWidget*>("lstHistory");
        // Item rectangles are in the viewport's coordinates, so the click goes to the viewport and
        // not to the list around it.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(list->item(2)).center());
        QCOMPARE(view.Selected(), 2);
        QCOMPARE(selected.size(), 1);
        QCOMPARE(selected.first().first().toInt(), 2);
        QCOMPARE(Chart(view, "chtHistoryPoints")->Shown().Words,
                 QStringLiteral("Kein beendetes Spiel"));
    }

    void focusGoesToTheList() {
        HistoryView view;
        view.show();
        QVERIFY(QTest::qWaitForWindowActive(&view));
        view.SetHistory(Fixed());
        view.FocusList();
        QVERIFY(view.findChild<QListWidget*>("lstHistory")->hasFocus());
    }

    void selectionKeptByName() {
        HistoryView view;
        view.SetHistory(Fixed());
        view.Select(1);
        History more = Fixed();
        // Aaron pushes Bernd from row 1 to row 2. A selection kept by number would now be on Anna.
        more.Persons.insert(more.Persons.begin(), Person(QStringLiteral("Aaron"), {}));
        view.SetHistory(more);
        QCOMPARE(view.Selected(), 2);
        QCOMPARE(view.ShownName(2), QStringLiteral("Bernd"));
    }

    void progressWhileReading() {
        HistoryView view;
        view.show();
        view.SetHistory(Fixed());
        view.SetProgress(57, 200);
        QCOMPARE(view.Message(), QStringLiteral("Verläufe werden gelesen … 57 von 200"));
        // isVisible is true only when the parents are shown as well, which is why the view is
        // shown before the list and chart are checked.
        QVERIFY(!view.findChild<QListWidget*>("lstHistory")->isVisible());
        QVERIFY(!Chart(view, "chtHistoryPoints")->isVisible());
        // A new history ends the reading state: the message is emptied and the list comes back
        // without another call.
        view.SetHistory(Fixed());
        QCOMPARE(view.Message(), QString());
        QVERIFY(view.findChild<QListWidget*>("lstHistory")->isVisible());
    }

    void emptyHistory_data() {
        QTest::addColumn<int>("skipped");
        QTest::addColumn<QString>("note");
        // The note agrees with its number in German, so one file and several files are separate
        // cases, and no skipped file leaves the label empty.
        QTest::newRow("nothing skipped") << 0 << QString();
        QTest::newRow("one skipped")
            << 1 << QStringLiteral("1 Datei war kein lesbarer Spielverlauf");
        QTest::newRow("three skipped")
            << 3 << QStringLiteral("3 Dateien waren keine lesbaren Spielverläufe");
    }
    void emptyHistory() {
        QFETCH(int, skipped);
        QFETCH(QString, note);
        HistoryView view;
        view.show();
        History history;
        history.Skipped = skipped;
        view.SetHistory(history);
        QVERIFY2(view.Message().startsWith(
                     QStringLiteral("Noch ist kein beendetes Spiel eines Menschen aufgezeichnet")),
                 qPrintable(view.Message()));
        QVERIFY(view.findChild<QLabel*>("lblHistoryMessage")->isVisible());
        QVERIFY(!view.findChild<QListWidget*>("lstHistory")->isVisible());
        // With no person there is no row to select, and the selection is −1 rather than 0.
        QCOMPARE(view.Selected(), -1);
        QCOMPARE(view.findChild<QLabel*>("lblHistorySkipped")->text(), note);
    }

    void skippedBesideAHistory() {
        HistoryView view;
        History history = Fixed();
        history.Skipped = 2;
        view.SetHistory(history);
        QCOMPARE(view.findChild<QLabel*>("lblHistorySkipped")->text(),
                 QStringLiteral("2 Dateien waren keine lesbaren Spielverläufe"));
    }

    // Names of 29 characters of any script are cut to their column, never inside a
    // character; a screen reader hears them whole.
    void longNamesCutButReadWhole_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("latin") << QStringLiteral("Maximiliane Wolkenschieberin");
        QTest::newRow("cjk") << QStringLiteral(
            "山田太郎山田太郎山田太郎山田太郎山田太郎山田太郎山田太郎山");
        QTest::newRow("emoji") << QStringLiteral(
            "😀🎲👍🏽🎉😀🎲👍🏽🎉😀🎲👍🏽🎉😀🎲👍🏽🎉😀"
            "🎲"
            "👍"
            "🏽"
            "🎉");
        QTest::newRow("arabic") << QStringLiteral("محمد عبد الرحمن بن عبد العزيزي");
        QTest::newRow("mixed") << QStringLiteral("Zoë Ωμέγα Щукина 山田 😀🎲 محمد");
    }
    void longNamesCutButReadWhole() {
        QFETCH(QString, name);
        HistoryView view;
        // The narrow width forces the cuts the test is about; at a wider one some names could fit
        // and the size check below would fail.
        view.resize(440, 400); // a narrow page: every such name is too long for its column
        view.show();
        History history;
        history.Persons = {Person(name, {Game(250, 40, 40, 1), Game(230, 40, 50, 0)}, 1, 1)};
        view.SetHistory(history);
        const QString shown = view.ShownName(0);
        // Sizes count UTF-16 units and the shown text includes the ellipsis, so being shorter
        // means that at least two units of the name are gone.
        QVERIFY2(shown.size() < name.size(), qPrintable(shown));
        // What is left is the name's beginning; a joining script keeps its last letter's
        // joined form (U+200D before the ellipsis).
        const auto isCutFrom = [&name](QString cut) {
            // An emoji takes two UTF-16 units, and a cut between them leaves half a pair, which
            // isValidUtf16 rejects. The ellipsis and then a joiner come off the end before the
            // rest is compared, because neither belongs to the name.
            if (!cut.endsWith(QChar(0x2026)) || !cut.isValidUtf16())
                return false;
            cut.chop(1);
            if (cut.endsWith(QChar(0x200D)))
                cut.chop(1);
            return !cut.isEmpty() && name.startsWith(cut);
        };
        QVERIFY2(isCutFrom(shown), qPrintable(shown));
        QVERIFY2(RowName(view, 0).startsWith(name + QStringLiteral(": 2 Spiele, 1 abgebrochen")),
                 qPrintable(RowName(view, 0)));
        // The title has half the page: the name is whole there or cut alike.
        auto* title = view.findChild<QLabel*>("lblHistoryPerson");
        QVERIFY2(title->text() == name || isCutFrom(title->text()), qPrintable(title->text()));
        // At a width of 440 the title may reach to 220 + 8 = 228, which leaves the other half to
        // the note.
        QVERIFY(title->geometry().right() <= view.width() / 2 + 8);
        QCOMPARE(title->accessibleName(), name);
        // The note of the games left out follows it, cut to what is left of the page.
        auto* note = view.findChild<QLabel*>("lblHistoryUncounted");
        QVERIFY(note->geometry().left() > title->geometry().right());
        QVERIFY(note->geometry().right() < view.width());
        // The text itself must fit the label in the label's font, so it was shortened beforehand
        // and is not merely clipped when painted.
        QVERIFY(QFontMetrics(note->font()).horizontalAdvance(note->text()) <= note->width());
        QVERIFY(note->text().endsWith(QChar(0x2026)));
        QCOMPARE(note->accessibleName(),
                 QStringLiteral("Nicht gezählt: 1 abgebrochenes Spiel, 1 Spiel mit "
                                "unvollständigem Verlauf"));
    }

    // Names that differ only in blanks are shown and read apart.
    void blanksMadeVisible() {
        HistoryView view;
        view.show();
        History history;
        history.Persons = {Person(QStringLiteral("Anna"), {}), Person(QStringLiteral("Anna "), {}),
                           Person(QStringLiteral("Anna  Lena"), {})};
        view.SetHistory(history);
        QCOMPARE(view.ShownName(0), QStringLiteral("Anna"));
        QCOMPARE(view.ShownName(1), QStringLiteral("Anna␣"));
        // Of two blanks in a row the first stays a blank and the second becomes visible, while a
        // blank at the end is made visible even when it stands alone.
        QCOMPARE(view.ShownName(2), QStringLiteral("Anna ␣Lena"));
        // The spoken name keeps its own blank and the remark adds another before the bracket,
        // hence the two blanks after Anna.
        QCOMPARE(RowName(view, 1),
                 QStringLiteral("Anna  (Leerzeichen am Ende): kein beendetes Spiel"));
        QCOMPARE(RowName(view, 2),
                 QStringLiteral("Anna  Lena (Leerzeichen doppelt): kein beendetes Spiel"));
    }

    // Thousands of games draw without a widget each: the means are sampled, the last of
    // them the figures of all games.
    void thousandsOfGames() {
        PersonHistory many;
        many.Name = QStringLiteral("Dora");
        // 37 shares no factor with 200, so the points run through all values from 150 to 349, each
        // 25 times in 5000 games. That fixes the range expected in the description below.
        for (int i = 0; i < 5000; ++i)
            many.Games.push_back(Game(150 + (i * 37) % 200, 40, 30 + (i * 11) % 40, 0));
        History history;
        history.Persons = {many};
        HistoryView view;
        view.show();
        view.SetHistory(history);
        HistoryChart* points = Chart(view, "chtHistoryPoints");
        const std::vector<HistoryChart::Running>& means = points->Shown().Means;
        // The means are thinned out but keep both ends, the first game and all 5000. The single
        // values are not thinned, as the check on their number shows.
        QVERIFY(means.size() <= 501);
        QCOMPARE(means.front().Games, 1);
        QCOMPARE(means.back().Games, 5000);
        QCOMPARE(means.back().Mean, many.MeanPoints());
        QCOMPARE(means.back().Error, many.PointsError());
        QCOMPARE(int(points->Shown().Values.size()), 5000);
        QVERIFY(points->children().isEmpty());
        QVERIFY(BandPixels(points) > 0);
        // Read out: the range and the last games, not five thousand numbers.
        const QString description = Of(points)->text(QAccessible::Description);
        QVERIFY2(description.size() < 600, qPrintable(description));
        QVERIFY(description.contains(QStringLiteral("von 150 bis 349")));
    }

    // The page at the screen's ratio: every pixel of it drawn, not scaled up. With
    // QUOBBLE_HISTORY_PICTURES set to a folder, the page is saved there as a picture.
    void pictures() {
        HistoryView view;
        view.show();
        History history = Fixed();
        PersonHistory many;
        many.Name = QStringLiteral("Zoë Ωμέγα Щукина 山田 😀☺ محمد");
        for (int i = 0; i < 60; ++i)
            many.Games.push_back(Game(180 + (i * 53) % 130 + i / 2, 40 + i % 7,
                                      60 - i / 2 + (i * 7) % 20, ((i * 29) % 41) - 20));
        many.Abandoned = 1;
        many.Unfinished = 1;
        history.Persons.insert(history.Persons.begin(), many);
        history.Persons.insert(history.Persons.begin() + 1, Person(QStringLiteral("Anna "), {}));
        history.Skipped = 3;
        view.SetHistory(history);
        const qreal ratio = view.devicePixelRatioF();
        const QImage shot = view.grab().toImage();
        // The picture is measured in device pixels, so at ratio 2 it must be twice the view's size
        // in each direction.
        QCOMPARE(shot.size(), view.size() * ratio);
        const QString folder = qEnvironmentVariable("QUOBBLE_HISTORY_PICTURES");
        // Without the folder the test ends here, after its one check on the size; the rest needs
        // somewhere to write.
        if (folder.isEmpty())
            return;
        QVERIFY(QDir().mkpath(folder));
        // The ratio is part of the file name, so the runs at ratio 1 and 2 do not overwrite each
        // other's pictures.
        const QString file = QDir(folder).filePath(QStringLiteral("history@%1x.png").arg(ratio));
        QVERIFY(shot.save(file));
        // Two persons were put in front, so row 2 is now Anna with her five games.
        view.Select(2);
        QVERIFY(view.grab().toImage().save(
            QDir(folder).filePath(QStringLiteral("history-anna@%1x.png").arg(ratio))));
        // Three thousand games of one person who learns: the points drift up, the cost down.
        PersonHistory learner;
        learner.Name = QStringLiteral("Dora");
        // The fixed seed gives the same games on each run with one standard library. Another
        // library may draw other numbers, as the standard does not fix how normal_distribution
        // works.
        std::mt19937 dice(24);
        std::normal_distribution<double> spread(0, 1);
        for (int i = 0; i < 3000; ++i) {
            // i / 100 is a whole-number division, so the middle climbs in steps from 220 to 249
            // over the 3000 games before the spread is added and the limits are applied.
            const int points = std::clamp(int(220 + i / 100 + 40 * spread(dice)), 90, 375);
            // This is 40 decisions times a cost per decision that falls from 1.6 to about 0.85.
            // The spread could push it below zero, and a loss cannot be negative, so it is held at
            // zero.
            const double loss = std::max(0.0, 40 * (1.6 - i / 4000.0 + 0.3 * spread(dice)));
            learner.Games.push_back(Game(points, 40, loss, 0));
        }
        History thousands;
        thousands.Persons = {learner};
        view.SetHistory(thousands);
        QVERIFY(view.grab().toImage().save(
            QDir(folder).filePath(QStringLiteral("history-thousands@%1x.png").arg(ratio))));
        // This picture comes last because showing progress hides the list and the charts that the
        // earlier ones need.
        view.SetProgress(57, 200);
        QVERIFY(view.grab().toImage().save(
            QDir(folder).filePath(QStringLiteral("history-reading@%1x.png").arg(ratio))));
    }
};

// The moc file is included after this because the Q_OBJECT class is defined in a source file,
// where its generated code has to be compiled together with it.
QUOBBLE_TEST_MAIN(tst_HistoryView)
#include "tst_historyview.moc"
