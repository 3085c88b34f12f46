#include "startwindow.h"

#include "accessibility.h"
#include "advicesource.h"
#include "analysiswindow.h"
#include "artwork.h"
#include "bevelpanel.h"
#include "centerform.h"
#include "dialogs.h"
#include "flatbutton.h"
#include "fonts.h"
#include "game.h"
#include "gamewindow.h"
#include "highscores.h"
#include "keyboardmarks.h"
#include "layout.h"
#include "levelmenu.h"
#include "levels.h"
#include "ruleswindow.h"
#include "shape.h"
#include "storageerror.h"
#include "textlabel.h"
#include "windowdrag.h"
#include "wording.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTimer>
#include <QToolTip>

#include <utility>

#include <memory>
#include <optional>

namespace {

constexpr QRect PanelGeometry{20, 72, 261, 297};
constexpr int NameLeftEdge = 16;
constexpr int ScoreRightEdge = 243;
// The least room between a high-score name and its points.
constexpr int NameScoreGap = 6;

// A label of fixed text in the box the layout gives it. A heading stands in the middle of
// its box; where the font draws it wider than the box, the box grows about its middle, so
// that the heading keeps its place on the panel and is never cut.
QLabel* BoxedLabel(QWidget* parent, const QString& name, const QString& text, QRect box,
                   const QFont& font, Qt::Alignment horizontal = Qt::AlignLeft) {
    QLabel* label = TextLabel(parent, name, text, box.topLeft(), Qt::white, font);
    label->setAlignment(horizontal | Qt::AlignTop);
    const int grow = qMax(0, label->width() - box.width());
    if (horizontal & Qt::AlignHCenter)
        box.adjust(-grow / 2, 0, grow - grow / 2, 0);
    else
        box.setWidth(box.width() + grow);
    label->setGeometry(box);
    return label;
}

QFont HeadingFont(qreal ratio) {
    QFont font = Fonts::GameFont(13, true, ratio);
    font.setUnderline(true);
    return font;
}

FlatButton* MenuButton(QWidget* parent, const QString& name, const QString& text, QRect geometry) {
    auto* button =
        new FlatButton(text, Layout::Accent, FlatButton::Trigger::AnyReleaseInside, parent);
    button->setObjectName(name);
    button->setGeometry(geometry);
    return button;
}

// A name as its row shows it: one longer than a player can type (a hand-edited table may
// hold any length) cut to that length with an ellipsis, so that even a name of a million
// characters shows at once and leaves the scores readable.
QString NameToFit(const QString& name) {
    const QString shown = FitName(name.left(1024));
    return shown == FitName(name.left(1024), MaxNameLength + 1) && name.size() <= 1024
               ? shown
               : shown + QChar(0x2026);
}

} // namespace

TfrmStart::TfrmStart(Game& game, HighscoreTable& highscores, Dialogs& dialogs, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
    , game_(game)
    , highscores_(highscores)
    , dialogs_(dialogs)
    , session_(game, dialogs) {
    connect(&session_, &GameSession::ended, this, &TfrmStart::ReturnFromGame);
    Accessibility::Install();
    Accessibility::SetRole(this, QAccessible::Window, Accessibility::Use::Read);
    setObjectName(QStringLiteral("frmStart"));
    setWindowTitle(QStringLiteral("Quobble"));
    setWindowIcon(Artwork::WindowIcon());
    setFont(Fonts::GameFont(11, false, devicePixelRatioF()));

    auto* background = new QLabel(this);
    background->setObjectName(QStringLiteral("imgBack"));
    background->setPixmap(Artwork::StartBackground(devicePixelRatioF()));
    background->setGeometry(QRect(QPoint(0, 0), Layout::StartWindowSize));
    background->installEventFilter(this);
    // Only for a pointer that rests on the picture: the window itself stays as it is.
    background->setToolTip(QStringLiteral(
        "Rechtsklick oder A: Analyse des letzten Spiels, was jede Entscheidung gekostet hat\n"
        "Tasten: Pfeile und Tab wählen, Return oder Leertaste drücken\n"
        "F1: die Spielregeln, mit allen Tasten"));
    imgBack = background;

    // The menu lies under the panels: a panel that shows covers it.
    sbtNew = MenuButton(this, "sbtNew", QStringLiteral("Neues Spiel"), {100, 92, 117, 21});
    sbtHighscore =
        MenuButton(this, "sbtHighscore", QStringLiteral("Highscore"), {100, 116, 117, 21});
    sbtEnd = MenuButton(this, "sbtEnd", QStringLiteral("Beenden"), {100, 140, 117, 21});
    connect(sbtNew, &FlatButton::activated, this, &TfrmStart::ShowNewGamePanel);
    connect(sbtHighscore, &FlatButton::activated, this, &TfrmStart::ShowHighscores);
    connect(sbtEnd, &FlatButton::activated, this, &TfrmStart::endRequested);

    BuildNewGamePanel();
    BuildHighscorePanel();
    FormCreate();

    // The keys: this window sees each key before the control that has the focus.
    installEventFilter(this);
    for (QWidget* control : findChildren<QWidget*>())
        control->installEventFilter(this);
    sbtNew->setFocus(Qt::OtherFocusReason); // unmarked until a key is pressed
    new WindowDrag(this);                   // a drag on the picture moves the window
    connect(qApp, &QApplication::focusChanged, this, &TfrmStart::PlaceFocusMark);
    connect(&KeyboardMarks::Instance(), &KeyboardMarks::changed, this, &TfrmStart::PlaceFocusMark);
}

TfrmStart::~TfrmStart() {
    // The controls go after this part of the window: their focus changes must not reach it.
    disconnect(qApp, nullptr, this, nullptr);
    disconnect(&KeyboardMarks::Instance(), nullptr, this, nullptr);
}

void TfrmStart::BuildNewGamePanel() {
    pnlNewGame = new BevelPanel(BevelPanel::Bevel::LoweredOuter, this);
    Accessibility::SetRole(pnlNewGame, QAccessible::Pane, Accessibility::Use::Read);
    pnlNewGame->setObjectName(QStringLiteral("pnlNewGame"));
    pnlNewGame->setAccessibleName(QStringLiteral("Neues Spiel"));
    pnlNewGame->setGeometry(PanelGeometry);
    pnlNewGame->hide();

    const qreal ratio = devicePixelRatioF();
    const QFont bold = Fonts::GameFont(11, true, ratio);
    BoxedLabel(pnlNewGame, "Label2", QStringLiteral("Neues Spiel"), {92, 16, 73, 16},
               HeadingFont(ratio), Qt::AlignHCenter);
    BoxedLabel(pnlNewGame, "Label4", QStringLiteral("M/C"), {16, 60, 23, 13}, bold);
    BoxedLabel(pnlNewGame, "Label3", QStringLiteral("Name"), {48, 60, 32, 13}, bold);
    for (int seat = 1; seat <= SeatCount; ++seat) {
        const int rowY = 80 + 28 * (seat - 1);
        auto* frame = new Shape(Shape::Fill::Black, pnlNewGame);
        frame->setObjectName(QStringLiteral("Shape%1").arg(seat));
        frame->setGeometry(48, rowY, 201, 21);
        nameFrames[seat] = frame;

        shpP[seat] =
            new Shape(seat == 1 ? Shape::Fill::CrossHatch : Shape::Fill::Empty, pnlNewGame);
        // Seat 1 is always a person: its box is only read.
        Accessibility::SetRole(shpP[seat], QAccessible::CheckBox,
                               seat == 1 ? Accessibility::Use::Read : Accessibility::Use::Focus);
        shpP[seat]->setObjectName(QStringLiteral("shpP%1").arg(seat));
        shpP[seat]->setGeometry(20, rowY + 4, 13, 13);
        shpP[seat]->setCursor(Qt::PointingHandCursor);
        NameSeatBox(seat);
        if (seat > 1)
            connect(shpP[seat], &Shape::released, this, [this, seat] { shpMouseUp(seat); });

        auto* edit = new QLineEdit(QStringLiteral("Spieler %1").arg(seat), pnlNewGame);
        edit->setObjectName(QStringLiteral("edtName%1").arg(seat));
        edit->setGeometry(52, rowY + 4, 193, 13);
        edit->setFrame(false);
        // The limit counts characters as a person sees them, and a pasted line break or tab
        // would be stored and drawn over the next row: every change is fitted at once.
        connect(edit, &QLineEdit::textChanged, edit, [edit](const QString& text) {
            const QString fitted = FitName(text);
            if (fitted != text) {
                const int cursor = std::min<int>(edit->cursorPosition(), fitted.size());
                edit->setText(fitted);
                edit->setCursorPosition(cursor);
            }
        });
        // The typed name stands on the font's baseline, like every label; a line edit keeps
        // one pixel of its own above its text.
        const int top = Fonts::LineOf(edit->font()).ascent - edit->fontMetrics().ascent() - 1;
        edit->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        edit->setTextMargins(0, qMax(0, top), 0, 0);
        edit->setContentsMargins(0, 0, 0, 0);
        QPalette palette = edit->palette();
        for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            palette.setColor(group, QPalette::Base, Qt::black);
            palette.setColor(group, QPalette::Text,
                             group == QPalette::Disabled ? QColor(128, 128, 128)
                                                         : QColor(Qt::white));
        }
        edit->setPalette(palette);
        edit->setEnabled(seat == 1);
        edit->setAccessibleName(QStringLiteral("Name von Spieler %1").arg(seat));
        edtName[seat] = edit;
    }
    // Tab order follows the seats.
    for (int seat = 1; seat < SeatCount; ++seat)
        setTabOrder(edtName[seat], edtName[seat + 1]);

    sbtCancel =
        MenuButton(pnlNewGame, "sbtCancel", QStringLiteral("Abbrechen"), {120, 264, 81, 21});
    sbtOK = MenuButton(pnlNewGame, "sbtOK", QStringLiteral("OK"), {208, 264, 41, 21});
    connect(sbtCancel, &FlatButton::activated, this, &TfrmStart::HideNewGamePanel);
    focusMark_ = new MarkFrame(MarkFrame::Look::White, pnlNewGame);
    focusMark_->setObjectName(QStringLiteral("focusMark"));
    connect(sbtOK, &FlatButton::activated, this, &TfrmStart::sbtOKMouseUp);
}

void TfrmStart::BuildHighscorePanel() {
    pnlHighscore = new BevelPanel(BevelPanel::Bevel::LoweredOuter, this);
    Accessibility::SetRole(pnlHighscore, QAccessible::Pane, Accessibility::Use::Read);
    pnlHighscore->setObjectName(QStringLiteral("pnlHighscore"));
    pnlHighscore->setAccessibleName(QStringLiteral("Highscore"));
    pnlHighscore->setGeometry(PanelGeometry);
    pnlHighscore->hide();

    BoxedLabel(pnlHighscore, "Label1", QStringLiteral("Highscore"), {98, 12, 64, 16},
               HeadingFont(devicePixelRatioF()), Qt::AlignHCenter);
    const QFont plain = font();
    for (int place = 1; place <= HighscorePlaces; ++place) {
        const int top = 60 + 16 * (place - 1);
        lblH[place] = TextLabel(pnlHighscore, QStringLiteral("lblH%1").arg(place), QString(),
                                {NameLeftEdge, top}, Qt::white, plain);
        lblS[place] = TextLabel(pnlHighscore, QStringLiteral("lblS%1").arg(place), QString(),
                                {ScoreRightEdge, top}, Qt::white, plain);
        lblS[place]->setAlignment(Qt::AlignRight | Qt::AlignTop);
        Accessibility::Hide(lblS[place]); // the row's name tells its points
        lblS[place]->move(ScoreRightEdge - lblS[place]->width(), top);
    }
    SpeedButton2 = MenuButton(pnlHighscore, "SpeedButton2", QStringLiteral("Highscore löschen"),
                              {12, 260, 133, 21});
    SpeedButton1 =
        MenuButton(pnlHighscore, "SpeedButton1", QStringLiteral("OK"), {180, 260, 61, 21});
    connect(SpeedButton2, &FlatButton::activated, this, &TfrmStart::SpeedButton2MouseUp);
    connect(SpeedButton1, &FlatButton::activated, this, &TfrmStart::HideHighscorePanel);
}

void TfrmStart::FormCreate() {
    setFixedSize(Layout::StartWindowSize);
    CenterForm(this);
    // The window opens all the same; the table is read again when it is shown.
    OnStore([this] { highscores_.LoadHighscores(); }, nullptr);
}

void TfrmStart::OnStore(std::function<void()> operation, std::function<void(bool done)> then) {
    const auto failure = std::make_shared<std::optional<QString>>();
    highscores_.Runner().Run(
        [operation = std::move(operation), failure] {
            try {
                operation();
            } catch (const StorageError& error) {
                *failure = error.Message;
            }
        },
        [this, failure, then = std::move(then)] {
            if (*failure)
                Tell(**failure);
            // A damaged table that was kept and repaired on the way is told once.
            const QString notice = highscores_.TakeNotice();
            if (!*failure && !notice.isEmpty())
                Tell(notice);
            if (then)
                then(!*failure);
        });
}

void TfrmStart::Tell(const QString& message) {
    if (isVisible())
        dialogs_.ShowError(this, message);
    else
        untold_ << message;
}

void TfrmStart::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (untold_.isEmpty())
        return;
    // Once the window stands on the screen: only then can the box belong to it.
    QTimer::singleShot(0, this, [this] {
        if (!isVisible())
            return; // told at the next showing
        const QStringList messages = std::exchange(untold_, {});
        for (const QString& message : messages)
            dialogs_.ShowError(this, message);
    });
}

void TfrmStart::ShowNewGamePanel() {
    for (int seat = 1; seat <= SeatCount; ++seat)
        edtName[seat]->setText(QStringLiteral("Spieler %1").arg(seat));
    for (int seat = 2; seat <= SeatCount; ++seat)
        edtName[seat]->setEnabled(false);
    for (int seat = 2; seat <= SeatCount; ++seat)
        shpP[seat]->SetFill(Shape::Fill::Empty);
    for (int seat = 1; seat <= SeatCount; ++seat)
        game_.SetPlayer(seat, {game_.Players()[seat].Name, seat == 1, choices_.Levels[seat]});
    for (int seat = 2; seat <= SeatCount; ++seat)
        NameSeatBox(seat);
    pnlNewGame->show();
    pnlNewGame->raise();
    // Opened by a key, the keys go on in the panel; opened by the mouse, nothing in it is
    // marked or takes the typing until it is clicked.
    if (KeyboardMarks::Instance().Shown())
        edtName[1]->setFocus(Qt::TabFocusReason);
    else
        pnlNewGame->setFocus(Qt::OtherFocusReason);
    PlaceFocusMark();
}

void TfrmStart::HideNewGamePanel() {
    pnlNewGame->hide();
    sbtNew->setFocus(Qt::OtherFocusReason);
    PlaceFocusMark();
}

void TfrmStart::HideHighscorePanel() {
    pnlHighscore->hide();
    sbtHighscore->setFocus(Qt::OtherFocusReason);
}

void TfrmStart::shpMouseUp(int seat) {
    const bool human = shpP[seat]->CurrentFill() == Shape::Fill::Empty;
    shpP[seat]->SetFill(human ? Shape::Fill::CrossHatch : Shape::Fill::Empty);
    game_.SetPlayer(seat, {game_.Players()[seat].Name, human, choices_.Levels[seat]});
    edtName[seat]->setEnabled(human);
    NameSeatBox(seat);
}

void TfrmStart::NameSeatBox(int seat) {
    const bool human = shpP[seat]->CurrentFill() == Shape::Fill::CrossHatch;
    const ComputerLevel level = choices_.Levels[seat];
    const QString spoken = LevelSpokenName(level);
    QString kind = QStringLiteral("Mensch");
    if (!human)
        kind =
            spoken.isEmpty() ? QStringLiteral("Computer") : QStringLiteral("Computer, ") + spoken;
    Accessibility::SetName(shpP[seat], QStringLiteral("Spieler %1: %2").arg(seat).arg(kind));
    Accessibility::SetChecked(shpP[seat], human);
    // The default level leaves the box as plain as it always was.
    shpP[seat]->SetMark(level == DefaultComputerLevel ? QString() : LevelMenuName(level).left(1));
}

void TfrmStart::SetChoicesStore(ChoicesStore* store) {
    choicesStore_ = store;
    if (!store)
        return;
    QString notice;
    try {
        choices_ = store->Load(notice);
    } catch (const StorageError& error) {
        choices_ = GameChoices();
        notice = error.Message;
    }
    if (!notice.isEmpty())
        Tell(notice);
    game_.SetPace(choices_.Pace);
    for (int seat = 2; seat <= SeatCount; ++seat)
        NameSeatBox(seat);
}

void TfrmStart::ShowSeatMenu(int seat) {
    if (seat < 2 || seat > SeatCount || !pnlNewGame->isVisible() || game_.Players()[seat].Human)
        return;
    if (!mnuSeat) {
        mnuSeat = new LevelMenu(this);
        connect(mnuSeat, &LevelMenu::levelChosen, this, &TfrmStart::ChooseLevel);
        connect(mnuSeat, &LevelMenu::paceChosen, this, &TfrmStart::ChoosePace);
    }
    Shape* box = shpP[seat];
    mnuSeat->Open(seat, choices_.Levels[seat], choices_.Pace,
                  box->mapToGlobal(QPoint(0, box->height() + 1)));
}

void TfrmStart::ChooseLevel(int seat, ComputerLevel level) {
    if (seat < 2 || seat > SeatCount || choices_.Levels[seat] == level)
        return;
    choices_.Levels[seat] = level;
    const TPlayer& player = game_.Players()[seat];
    game_.SetPlayer(seat, {player.Name, player.Human, level});
    NameSeatBox(seat);
    KeepChoices();
}

void TfrmStart::ChoosePace(ComputerPace pace) {
    if (choices_.Pace == pace)
        return;
    choices_.Pace = pace;
    game_.SetPace(pace);
    KeepChoices();
}

void TfrmStart::KeepChoices() {
    if (!choicesStore_)
        return;
    // A choice that cannot be kept still holds for this run.
    try {
        choicesStore_->Save(choices_);
    } catch (const StorageError& error) {
        Tell(error.Message);
    }
}

bool TfrmStart::OnSeatMenuEvent(QObject* watched, QEvent* event) {
    // While the menu is open, every click and key goes to it; the click that closes it is
    // spent there, its release included.
    const bool release = event->type() == QEvent::MouseButtonRelease;
    int seat = 0;
    for (int s = 2; s <= SeatCount; ++s)
        if (watched == shpP[s])
            seat = s;
    if (seat == 0 || game_.Players()[seat].Human)
        return false;
    if (release && static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
        ShowSeatMenu(seat);
        return true;
    }
    if (event->type() == QEvent::KeyPress && watched == focusWidget()) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
        if ((key->key() == Qt::Key_Menu && modifiers == Qt::NoModifier) ||
            (key->key() == Qt::Key_F10 && modifiers == Qt::ShiftModifier)) {
            if (!KeyboardMarks::Instance().IsRepeat(key)) {
                KeyboardMarks::Instance().Show();
                ShowSeatMenu(seat);
            }
            return true;
        }
    }
    return false;
}

void TfrmStart::sbtOKMouseUp() {
    for (int seat = 1; seat <= SeatCount; ++seat) {
        if (edtName[seat]->text().isEmpty()) {
            dialogs_.ShowMissingName(this);
            return;
        }
    }
    for (int seat = 1; seat <= SeatCount; ++seat)
        game_.SetPlayer(
            seat, {edtName[seat]->text(), game_.Players()[seat].Human, choices_.Levels[seat]});
    game_.SetPace(choices_.Pace);
    session_.Start();
    HideNewGamePanel();
    hide();
}

void TfrmStart::ReturnFromGame() {
    CenterForm(this);
    pnlNewGame->hide();
    pnlHighscore->hide();
    if (frmAnalysis_)
        frmAnalysis_->hide();
    sbtNew->setFocus(Qt::OtherFocusReason);
    show();
    activateWindow();
}

void TfrmStart::ShowAnalysis() {
    // Like the menu, the picture takes no request while a panel covers the window's middle.
    if (pnlNewGame->isVisible() || pnlHighscore->isVisible())
        return;
    if (frmAnalysis_ && frmAnalysis_->isVisible()) {
        frmAnalysis_->raise();
        frmAnalysis_->activateWindow();
        return;
    }
    if (!frmAnalysis_) {
        frmAnalysis_ = new AnalysisWindow(
            recordShelf_, adviceSource_ ? *adviceSource_ : AdviceSource::Shared(), this);
        connect(frmAnalysis_, &AnalysisWindow::closed, this, [this] {
            activateWindow();
            QWidget* back = focusBeforeAnalysis_ ? focusBeforeAnalysis_.data() : sbtNew;
            back->setFocus(Qt::OtherFocusReason);
        });
    }
    focusBeforeAnalysis_ = focusWidget();
    frmAnalysis_->Open();
}

void TfrmStart::ShowRules() {
    RulesWindow::ShowOver(this);
}

void TfrmStart::ShowHighscores() {
    OnStore([this] { highscores_.LoadHighscores(); },
            [this](bool done) { ShowHighscorePanel(done); });
}

void TfrmStart::ShowHighscorePanel(bool loaded) {
    // A store that cannot be read leaves the panel as it was, and closed when it was. An open
    // panel shows what the table holds all the same: after a clear whose defaults could not
    // be stored, the cleared rows.
    if (!loaded && !pnlHighscore->isVisible())
        return;
    // Every row shows what the table holds now; an empty entry an empty row. A name too
    // wide for the room its points leave in the row is cut with an ellipsis, between
    // graphemes, so that the points stay readable; a screen reader hears the name whole.
    for (int place = 1; place <= HighscorePlaces; ++place) {
        const bool empty = highscores_.Entries().at(HighscorePlaces - place).isEmpty();
        const QString name = empty ? QString() : NameToFit(highscores_.HScore[place].Name);
        lblS[place]->setText(empty ? QString() : QString::number(highscores_.HScore[place].Score));
        FitToText(lblS[place]);
        const int room = lblS[place]->x() - NameScoreGap - NameLeftEdge;
        lblH[place]->setText(
            QFontMetrics(lblH[place]->font()).elidedText(name, Qt::ElideRight, room));
        FitToText(lblH[place]);
        Accessibility::SetName(lblH[place],
                               empty ? QStringLiteral("Platz %1: leer").arg(place)
                                     : QStringLiteral("Platz %1: %2, %3")
                                           .arg(place)
                                           .arg(name, PointsWord(highscores_.HScore[place].Score)));
    }
    pnlHighscore->show();
    pnlHighscore->raise();
    if (KeyboardMarks::Instance().Shown())
        SpeedButton1->setFocus(Qt::TabFocusReason);
    else
        pnlHighscore->setFocus(Qt::OtherFocusReason);
}

void TfrmStart::SpeedButton2MouseUp() {
    // A failed clear comes before the reload: the panel keeps what it showed.
    OnStore([this] { highscores_.ClearHighscores(); },
            [this](bool done) {
                if (done)
                    ShowHighscores();
            });
}

void TfrmStart::closeEvent(QCloseEvent* event) {
    // A close request from the window system means "Beenden".
    event->accept();
    emit endRequested();
}

// --- The keys ---

QList<QWidget*> TfrmStart::KeyControls() const {
    if (pnlNewGame->isVisible()) {
        QList<QWidget*> controls{edtName[1]};
        for (int seat = 2; seat <= SeatCount; ++seat) {
            controls << shpP[seat];
            if (edtName[seat]->isEnabled())
                controls << edtName[seat];
        }
        return controls << sbtCancel << sbtOK;
    }
    if (pnlHighscore->isVisible())
        return {SpeedButton2, SpeedButton1};
    return {sbtNew, sbtHighscore, sbtEnd};
}

QWidget* TfrmStart::FirstKeyControl() const {
    if (pnlNewGame->isVisible())
        return edtName[1];
    if (pnlHighscore->isVisible())
        return SpeedButton1;
    return sbtNew;
}

void TfrmStart::MoveFocus(int step) {
    const QList<QWidget*> controls = KeyControls();
    const int at = controls.indexOf(focusWidget());
    QWidget* next = FirstKeyControl();
    if (KeyboardMarks::Instance().Shown() && at >= 0)
        next = controls[(at + step + controls.size()) % controls.size()];
    KeyboardMarks::Instance().Show();
    next->setFocus(step > 0 ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    PlaceFocusMark();
}

void TfrmStart::PlaceFocusMark() {
    QRect mark;
    QWidget* focus = focusWidget();
    if (KeyboardMarks::Instance().Shown() && pnlNewGame->isVisible()) {
        for (int seat = 1; seat <= SeatCount; ++seat) {
            if (focus == shpP[seat])
                mark = shpP[seat]->geometry().adjusted(-2, -2, 2, 2);
            else if (focus == edtName[seat])
                mark = nameFrames[seat]->geometry();
        }
    }
    focusMark_->Place(mark);
}

bool TfrmStart::OnKey(QKeyEvent* event) {
    const int key = event->key();
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (key == Qt::Key_F1 && modifiers == Qt::NoModifier) {
        if (!KeyboardMarks::Instance().IsRepeat(event))
            ShowRules();
        return true;
    }
    // The analysis stands over this window: it takes every key, and nothing under it acts.
    if (frmAnalysis_ && frmAnalysis_->isVisible()) {
        frmAnalysis_->Key(event);
        return true;
    }
    const bool menu = !pnlNewGame->isVisible() && !pnlHighscore->isVisible();
    const bool forward = key == Qt::Key_Tab && modifiers == Qt::NoModifier;
    const bool backward =
        key == Qt::Key_Backtab || (key == Qt::Key_Tab && modifiers == Qt::ShiftModifier);
    const bool arrow =
        menu && modifiers == Qt::NoModifier && (key == Qt::Key_Up || key == Qt::Key_Down);
    if (forward || backward || arrow) {
        MoveFocus(forward || key == Qt::Key_Down ? 1 : -1);
        return true;
    }
    if (modifiers != Qt::NoModifier)
        return false;
    QWidget* focus = focusWidget();
    // A focused button of what shows acts itself on Space and Return; one that a panel
    // covers acts on nothing.
    const bool button = qobject_cast<FlatButton*>(focus) != nullptr;
    const bool buttonShown = button && KeyControls().contains(focus);
    const bool repeat = KeyboardMarks::Instance().IsRepeat(event);
    switch (key) {
    case Qt::Key_Escape:
        if (menu)
            return false;
        if (!repeat) {
            KeyboardMarks::Instance().Show();
            if (pnlNewGame->isVisible())
                HideNewGamePanel();
            else
                HideHighscorePanel();
        }
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (buttonShown)
            return false;
        if (!repeat && !menu) {
            KeyboardMarks::Instance().Show();
            if (pnlNewGame->isVisible())
                sbtOKMouseUp();
            else
                HideHighscorePanel();
        }
        return true;
    case Qt::Key_A:
        // On the menu: the analysis, as the right click on the picture; a name field takes
        // its letter.
        if (!menu)
            return false;
        if (!repeat)
            ShowAnalysis();
        return true;
    case Qt::Key_Space:
        for (int seat = 2; seat <= SeatCount; ++seat) {
            if (focus == shpP[seat]) {
                if (!repeat) {
                    KeyboardMarks::Instance().Show();
                    shpMouseUp(seat);
                }
                return true;
            }
        }
        return button && !buttonShown; // a name field takes its blank
    default:
        return false;
    }
}

bool TfrmStart::eventFilter(QObject* watched, QEvent* event) {
    // The picture's tooltip tells of the right click, which does nothing while a panel
    // covers the window's middle: then there is none.
    if (watched == imgBack && event->type() == QEvent::ToolTip &&
        (pnlNewGame->isVisible() || pnlHighscore->isVisible() ||
         (frmAnalysis_ && frmAnalysis_->isVisible()))) {
        QToolTip::hideText();
        return true;
    }
    // A right click on the picture itself; the buttons take every click on them.
    if (watched == imgBack && event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
        ShowAnalysis();
        return true;
    }
    if (OnSeatMenuEvent(watched, event))
        return true;
    // Each key once, as it reaches the focused control (or the window, with no focus).
    if (event->type() == QEvent::KeyPress && isVisible()) {
        QWidget* target = focusWidget() ? focusWidget() : this;
        if (watched == target && OnKey(static_cast<QKeyEvent*>(event)))
            return true;
    }
    return QWidget::eventFilter(watched, event);
}
