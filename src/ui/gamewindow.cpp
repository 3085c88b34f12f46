#include "gamewindow.h"

#include "accessibility.h"
#include "advicesource.h"
#include "advicetip.h"
#include "adviser.h"
#include "artwork.h"
#include "bevelpanel.h"
#include "dialogs.h"
#include "flatbutton.h"
#include "fonts.h"
#include "game.h"
#include "keyboardmarks.h"
#include "layout.h"
#include "levels.h"
#include "meisterplayer.h"
#include "ruleswindow.h"
#include "textlabel.h"
#include "windowdrag.h"
#include "wording.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QToolTip>

namespace {

// Row names as the score cells are named: lblP<seat><name>.
const char* const CellNames[CellCount + 1] = {
    "",        "One",    "Two",        "Three",     "Four",      "Five",        "Six",
    "AllT",    "Bonus",  "ThreePasch", "FourPasch", "FullHouse", "SmallStreet", "BigStreet",
    "Quobble", "Chance", "AllB",       "Points",
};

QLabel* Picture(QWidget* parent, const char* name, const QPixmap& pixmap, QPoint at) {
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setPixmap(pixmap);
    label->setGeometry(QRect(at, pixmap.deviceIndependentSize().toSize()));
    return label;
}

constexpr int RoundRightEdge = 488;

} // namespace

TfrmGame::TfrmGame(Game& game, Dialogs& dialogs, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
    , game_(game)
    , dialogs_(dialogs) {
    Accessibility::Install();
    Accessibility::SetRole(this, QAccessible::Window, Accessibility::Use::Read);
    setObjectName(QStringLiteral("frmGame"));
    setWindowTitle(QStringLiteral("Quobble"));
    setWindowIcon(Artwork::WindowIcon());
    const qreal dpr = devicePixelRatioF();
    const QFont font = Fonts::GameFont(11, false, dpr);
    setFont(font);

    tmrComp.setParent(this);
    tmrComp.setObjectName(QStringLiteral("tmrComp"));
    tmrComp.setSingleShot(true);
    tmrComp.setTimerType(Qt::PreciseTimer); // 100 ms, as the pauses are kept
    tmrComp.setInterval(100);
    connect(&tmrComp, &QTimer::timeout, this, &TfrmGame::tmrCompTimer);

    for (int face = 1; face <= 6; ++face)
        for (bool held : {false, true})
            ImageList1[Artwork::DiePicture(face, held)] = Artwork::DieFace(face, held, dpr);

    // Children of the panel in painting order, bottom to top.
    pnlBack = new BevelPanel(BevelPanel::Bevel::RaisedOuterAndInner, this);
    pnlBack->setObjectName(QStringLiteral("pnlBack"));
    pnlBack->setGeometry(QRect(QPoint(0, 0), Layout::GameWindowSize));
    // Image1 is the score sheet's background, Image3 the title picture, Image2 the tray.
    Picture(pnlBack, "Image1", Artwork::ScoreSheet(dpr), Layout::ScoreSheetPos);
    imgCurrPlayer2 =
        Picture(pnlBack, "imgCurrPlayer2", Artwork::PlayerMarker(Layout::LowerMarkerBoxes, dpr),
                {Layout::MarkerX(1), Layout::LowerMarkerY});
    Picture(pnlBack, "Image3", Artwork::TitlePicture(dpr), Layout::TitlePos);
    QLabel* tray = Picture(pnlBack, "Image2", Artwork::DiceTray(dpr), Layout::TrayPos);
    // Only for a pointer that rests on the tray.
    tray->setToolTip(
        QStringLiteral("Rechtsklick oder ?: bester Zug bei perfektem Spiel, im eigenen Zug\n"
                       "Tasten: Leertaste würfelt, 1 bis 5 halten, Pfeile wählen ein Feld,\n"
                       "Return trägt ein, Escape beendet das Spiel, F1: die Spielregeln"));
    imgCurrPlayer1 =
        Picture(pnlBack, "imgCurrPlayer1", Artwork::PlayerMarker(Layout::UpperMarkerBoxes, dpr),
                {Layout::MarkerX(1), Layout::UpperMarkerY});
    for (int cell = 1; cell <= CellCount; ++cell) {
        const QByteArray name = "Label" + QByteArray::number(cell + 1);
        TextLabel(pnlBack, QString::fromLatin1(name), CellCaption(cell),
                  {Layout::CaptionX, Layout::RowY(cell)}, Layout::Accent, font);
    }
    for (int k = 1; k <= DiceCount; ++k) {
        imgD[k] = new ClickLabel(pnlBack);
        Accessibility::SetRole(imgD[k], QAccessible::CheckBox, Accessibility::Use::Press);
        imgD[k]->setObjectName(QStringLiteral("imgD%1").arg(k));
        imgD[k]->setGeometry(QRect(Layout::DiePos(k), Layout::DieSize));
        imgD[k]->setCursor(Qt::PointingHandCursor);
        imgD[k]->setAccessibleName(QStringLiteral("Würfel %1: nicht geworfen").arg(k));
        Accessibility::SetChecked(imgD[k], false);
        connect(imgD[k], &ClickLabel::clicked, this, [this, k] { imgDClick(k); });
    }
    lblChances = TextLabel(pnlBack, QStringLiteral("lblChances"), QStringLiteral("Versuche: 3"),
                           {300, 388}, Qt::white, font);
    sbtDice = new FlatButton(QStringLiteral("Würfeln"), Qt::white,
                             FlatButton::Trigger::LeftReleaseInside, pnlBack);
    sbtDice->setObjectName(QStringLiteral("sbtDice"));
    sbtDice->setGeometry(420, 384, 69, 21);
    sbtDice->setFocusPolicy(Qt::NoFocus); // its key is Space, wherever the focus is
    connect(sbtDice, &FlatButton::activated, this, &TfrmGame::sbtDiceClick);
    BuildScoreSheet();
    lblPlayerName = TextLabel(pnlBack, QStringLiteral("lblPlayerName"), QStringLiteral("Spieler:"),
                              {300, 71}, Qt::white, font);
    lblRoundNum = TextLabel(pnlBack, QStringLiteral("lblRoundNum"), QStringLiteral("Runde: 0"),
                            {444, 71}, Qt::white, font);
    lblRoundNum->setAlignment(Qt::AlignRight | Qt::AlignTop);
    lblRoundNum->move(RoundRightEdge - lblRoundNum->width(), 71);
    sbtEnd = new FlatButton(QStringLiteral("Spiel beenden"), Qt::white,
                            FlatButton::Trigger::LeftReleaseInside, pnlBack);
    sbtEnd->setObjectName(QStringLiteral("sbtEnd"));
    sbtEnd->setGeometry(296, 264, 197, 21);
    sbtEnd->setFocusPolicy(Qt::NoFocus); // its key is Escape
    connect(sbtEnd, &FlatButton::activated, this, &TfrmGame::sbtEndClick);
    selectionMark_ = new MarkFrame(MarkFrame::Look::Cap, pnlBack);
    selectionMark_->setObjectName(QStringLiteral("selectionMark"));
    // The mouse takes over: the selection goes with its mark.
    connect(&KeyboardMarks::Instance(), &KeyboardMarks::changed, this, [this](bool shown) {
        if (!shown)
            SetSelection(0);
    });

    // The source of the blank die: outside the window, never seen.
    auto* imgClear = new QLabel(this);
    Accessibility::Hide(imgClear);
    imgClear->setObjectName(QStringLiteral("imgClear"));
    imgClear->setGeometry(556, 24, 29, 33);

    FormCreate();
    adviceTip_ = new AdviceTip(game_, AdviceSource::Shared(), this);
    SetAdviceSource(AdviceSource::Shared());
    // Outside a person's turn every control's input is dropped as it comes (the window's
    // own keys check the turn themselves).
    for (QWidget* control : findChildren<QWidget*>())
        control->installEventFilter(this);
    new WindowDrag(this); // a drag on the table's background moves the window
}

void TfrmGame::SetAdviceSource(AdviceSource& source) {
    adviceTip_->SetSource(source);
    if (advice_)
        disconnect(advice_, nullptr, this, nullptr);
    advice_ = &source;
    connect(advice_, &AdviceSource::ready, this, &TfrmGame::TableReady);
    for (auto& player : seatPlayers_)
        player.reset(); // a Meister seat plays by the table of this source
}

TfrmGame::~TfrmGame() {
    disconnect(&KeyboardMarks::Instance(), nullptr, this, nullptr);
    game_.ReleaseView(this);
}

void TfrmGame::BuildScoreSheet() {
    for (int seat = 1; seat <= SeatCount; ++seat) {
        for (int cell = 1; cell <= CellCount; ++cell) {
            QLabel* label;
            if (IsCategoryCell(cell)) {
                auto* clickable = new ClickLabel(pnlBack);
                Accessibility::SetRole(clickable, QAccessible::Button, Accessibility::Use::Focus);
                clickable->setCursor(Qt::PointingHandCursor);
                const int category = CategoryOfCell(cell);
                connect(clickable, &ClickLabel::clicked, this,
                        [this, seat, category] { scoreCellClick(seat, category); });
                clickable->setProperty("seat", seat);
                clickable->setProperty("category", category);
                clickable->installEventFilter(this);
                label = clickable;
            } else {
                label = new QLabel(pnlBack);
            }
            label->setObjectName(
                QStringLiteral("lblP%1%2").arg(seat).arg(QLatin1String(CellNames[cell])));
            label->setGeometry(
                QRect(QPoint(Layout::ColumnX(seat), Layout::RowY(cell)), Layout::ScoreCellSize));
            label->setAlignment(Qt::AlignHCenter);
            label->setTextFormat(Qt::PlainText);
            SetBaseline(label);
            QPalette palette = label->palette();
            palette.setColor(QPalette::WindowText, Qt::white);
            label->setPalette(palette);
            label->setText(QStringLiteral("#"));
            cells[seat][cell] = label;
        }
    }
}

void TfrmGame::FormCreate() {
    // The panel paints itself black; the frameless window is exactly the panel.
    setFixedSize(pnlBack->size());
}

// --- What the rules show ---

void TfrmGame::ShowColumn(int player, const TScoreSheet& sheet) {
    // A column shown again for the seat whose turn it is, after a throw, is a write: it is
    // told, and so is a Quobble at 50 that takes the turn and stays.
    const bool write = player == game_.CurrPlayer() && game_.Dice()[1].Value >= 1 && shown_[player];
    for (int cell = 1; cell <= CellCount; ++cell) {
        const qint32 value = sheet[cell];
        const bool open = IsCategoryCell(cell) && value < 0;
        cells[player][cell]->setText(open ? QString() : QString::number(value));
    }
    if (write)
        TellWrite(player, sheet);
    shownSheets_[player] = sheet;
    shown_[player] = true;
    NameCells(player);
}

void TfrmGame::RepaintWindow() {
    repaint();
}

void TfrmGame::ShowThrowsLeft(int throwsLeft) {
    shownThrowsLeft_ = throwsLeft;
    lblChances->setText(QStringLiteral("Würfe: %1").arg(throwsLeft));
    FitToText(lblChances);
    const int seat = game_.CurrPlayer();
    if (seat < 1 || seat > SeatCount)
        return;
    NameCells(seat); // what each cell would take now
    if (throwsLeft < ThrowsPerTurn && game_.Dice()[1].Value >= 1)
        TellThrow(seat, throwsLeft);
}

void TfrmGame::RepaintThrowsLeft() {
    lblChances->repaint();
}

void TfrmGame::ShowPlayerAndRound(const QString& name, int round) {
    SetSelection(0); // a new turn
    // Keys pressed before this turn began (during the one before, the wait for the
    // computer or its turn) never act in it, however late they are delivered.
    KeyboardMarks& marks = KeyboardMarks::Instance();
    turnFromKey_ = keyInHand_ ? marks.Serial(keyInHand_) : marks.LastSerial();
    const int seat = game_.CurrPlayer();
    if (seat >= 1 && seat <= SeatCount)
        TellTurn(seat, name, round);
    lblPlayerName->setText(QStringLiteral("Spieler: ") + name);
    FitToText(lblPlayerName);
    lblRoundNum->setText(QStringLiteral("Runde: %1").arg(round));
    FitToText(lblRoundNum);
}

void TfrmGame::ShowDie(int position, const TDie& die) {
    // A die not thrown shows nothing.
    ClickLabel* picture = imgD[position];
    Accessibility::SetChecked(picture, die.Value >= 1 && die.Held);
    if (die.Value < 1) {
        picture->clear();
        Accessibility::SetName(picture, QStringLiteral("Würfel %1: nicht geworfen").arg(position));
        return;
    }
    picture->setPixmap(ImageList1[Artwork::DiePicture(die.Value, die.Held)]);
    Accessibility::SetName(picture, QStringLiteral("Würfel %1: %2%3")
                                        .arg(position)
                                        .arg(die.Value)
                                        .arg(die.Held ? QStringLiteral(", gehalten") : QString()));
    if (die.Value == shownDice_[position].Value && die.Held != shownDice_[position].Held)
        holdsChanged_ = true;
    shownDice_[position] = die;
}

void TfrmGame::RepaintDie(int position) {
    imgD[position]->repaint();
    // A hold toggled by the person.
    if (std::exchange(holdsChanged_, false))
        TellToggle(position);
}

void TfrmGame::RepaintDice() {
    for (int k = 1; k <= DiceCount; ++k)
        imgD[k]->repaint();
    // The computer's holds, step by step. A throw is told with the throws left, and the
    // holds it releases are no decision: the throw has used a throw the screen does not
    // show yet.
    const bool throwing = game_.ThrowsLeft() != shownThrowsLeft_;
    if (std::exchange(holdsChanged_, false) && !throwing)
        TellHolds();
}

void TfrmGame::MoveMarkers(int player) {
    imgCurrPlayer1->move(Layout::MarkerX(player), Layout::UpperMarkerY);
    imgCurrPlayer2->move(Layout::MarkerX(player), Layout::LowerMarkerY);
}

void TfrmGame::ShowTurnButtons(bool visible) {
    sbtDice->setVisible(visible);
    sbtEnd->setVisible(visible);
}

void TfrmGame::ArmComputerTurn() {
    tmrComp.start();
}

void TfrmGame::DisarmComputerTurn() {
    tmrComp.stop();
    waitingForTable_ = false;
}

void TfrmGame::AnnounceWinner(const QString& text) {
    // From here the game takes no more input: what is pressed or clicked on the table
    // during the message and the pause after it acts on nothing.
    gameOver_ = true;
    SetSelection(0);
    Accessibility::Announce(pnlBack, text);
    dialogs_.ShowWinner(this, text);
}

void TfrmGame::ReportError(const QString& message) {
    dialogs_.ShowError(this, message);
}

void TfrmGame::ReturnToStartWindow() {
    emit returnToStart();
}

// --- The players' clicks ---

void TfrmGame::sbtDiceClick() {
    game_.PersonThrows();
}

void TfrmGame::imgDClick(int position) {
    game_.ToggleHold(position);
}

void TfrmGame::scoreCellClick(int player, int category) {
    // Only the column of the seat whose turn it is takes clicks.
    if (game_.CurrPlayer() != player)
        return;
    game_.Apply(TurnMove::Writing(category));
}

void TfrmGame::sbtEndClick() {
    if (dialogs_.AskAbandon(this)) {
        game_.Abandon();
        ReturnToStartWindow();
    }
}

void TfrmGame::tmrCompTimer() {
    tmrComp.stop();
    PlayComputerSeat();
}

void TfrmGame::PlayComputerSeat() {
    const int seat = game_.CurrPlayer();
    if (seat < 1 || seat > SeatCount || game_.Players()[seat].Human || game_.Round() > LastRound)
        return;
    SeatPlayer& player = SeatPlayerOf(seat);
    // A Meister seat begins only with its table; the window takes no input meanwhile, as in
    // the delay before any computer turn, and goes on when the table is ready.
    if (auto* meister = dynamic_cast<MeisterPlayer*>(&player); meister && !meister->CanPlay()) {
        waitingForTable_ = true;
        return;
    }
    waitingForTable_ = false;
    // The turn goes on by the pacer's steps; the window stays alive in its pauses.
    game_.PlayComputerTurn(player);
}

void TfrmGame::TableReady() {
    if (std::exchange(waitingForTable_, false))
        PlayComputerSeat();
}

SeatPlayer& TfrmGame::SeatPlayerOf(int seat) {
    const ComputerLevel level = game_.Players()[seat].Level;
    std::unique_ptr<SeatPlayer>& player = seatPlayers_[std::size_t(seat)];
    if (!player || seatLevels_[std::size_t(seat)] != level) {
        if (level == ComputerLevel::Meister)
            player = std::make_unique<MeisterPlayer>(*advice_);
        else
            player = MakeLevelPlayer(level, nullptr);
        seatLevels_[std::size_t(seat)] = level;
    }
    return *player;
}

bool TfrmGame::IsInput(const QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::ContextMenu:
    case QEvent::ToolTip:
        return true;
    default:
        return false;
    }
}

void TfrmGame::CloseForHandBack() {
    hide();
}

void TfrmGame::closeEvent(QCloseEvent* event) {
    // There is no frame, but Alt+F4 works: it means "Spiel beenden" while that button is
    // offered, and nothing while a computer seat plays or the game is over.
    event->ignore();
    if (sbtEnd->isVisible())
        sbtEndClick();
}

bool TfrmGame::ClickWouldWrite(int player, int category) const {
    // What PlaceScore accepts: after a throw, an open category or a Quobble cell at 50.
    const int seat = game_.CurrPlayer();
    if (player != seat || seat < 1 || seat > SeatCount || game_.Round() > LastRound ||
        game_.Dice()[1].Value < 1 || category < 1 || category > CategoryCount)
        return false;
    return CellTakesWrite(category, game_.Sheets()[seat].Category(category));
}

QString TfrmGame::PreviewText(int player, int category) const {
    // Only for the person whose turn it is, after a throw, on a cell a click would write.
    if (!ClickWouldWrite(player, category) || !game_.Players()[game_.CurrPlayer()].Human)
        return {};
    return PreviewWords(game_.CategoryValue(category), ClickKeepsFifty(category));
}

bool TfrmGame::ClickKeepsFifty(int category) const {
    const int seat = game_.CurrPlayer();
    return WriteKeepsFifty(category, game_.Sheets()[seat].Category(category), game_.Counts());
}

bool TfrmGame::eventFilter(QObject* watched, QEvent* event) {
    if (IsInput(event) && !PersonsTurn()) {
        event->ignore();
        return true;
    }
    // The tray's tooltip never takes the place of the advice that stands over it.
    if (event->type() == QEvent::ToolTip && watched->objectName() == QLatin1String("Image2") &&
        adviceTip_->Up()) {
        event->accept();
        return true;
    }
    // A score cell's tooltip is worked out as it is asked for, then shown the usual way.
    if (event->type() == QEvent::ToolTip && watched->property("category").isValid()) {
        auto* cell = static_cast<QWidget*>(watched);
        cell->setToolTip(
            PreviewText(cell->property("seat").toInt(), cell->property("category").toInt()));
        if (cell->toolTip().isEmpty())
            QToolTip::hideText();
    }
    return QWidget::eventFilter(watched, event);
}

bool TfrmGame::PersonsTurn() const {
    const int seat = game_.CurrPlayer();
    return isVisible() && !gameOver_ && !ComputerTurnPending() && !game_.ComputerTurnRunning() &&
           seat >= 1 && seat <= SeatCount && game_.Round() <= LastRound &&
           game_.Players()[seat].Human;
}
