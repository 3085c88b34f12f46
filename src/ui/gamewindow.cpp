#include "gamewindow.h"

#include "advicesource.h"
#include "advicetip.h"
#include "adviser.h"
#include "artwork.h"
#include "bevelpanel.h"
#include "computerplayer.h"
#include "dialogs.h"
#include "flatbutton.h"
#include "fonts.h"
#include "game.h"
#include "layout.h"
#include "textlabel.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QToolTip>

namespace {

// Row names as the score cells are named: lblP<seat><name>.
const char* const CellNames[CellCount + 1] = {
    "",        "One",    "Two",        "Three",     "Four",      "Five",        "Six",
    "AllT",    "Bonus",  "ThreePasch", "FourPasch", "FullHouse", "SmallStreet", "BigStreet",
    "Quobble", "Chance", "AllB",       "Points",
};

// The row captions: the category's own (as the advice names it), or the total's.
QString Caption(int cell) {
    if (IsCategoryCell(cell))
        return CategoryCaption(CategoryOfCell(cell));
    switch (cell) {
    case Cell::Bonus:
        return QStringLiteral("Bonus");
    case Cell::Points:
        return QStringLiteral("Punkte");
    default:
        return QStringLiteral("gesamt");
    }
}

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
    setObjectName(QStringLiteral("frmGame"));
    setWindowTitle(QStringLiteral("Quobble"));
    setWindowIcon(Artwork::WindowIcon());
    const qreal dpr = devicePixelRatioF();
    const QFont font = Fonts::GameFont(11, false, dpr);
    setFont(font);

    tmrComp.setParent(this);
    tmrComp.setObjectName(QStringLiteral("tmrComp"));
    tmrComp.setSingleShot(true);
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
    Picture(pnlBack, "Image2", Artwork::DiceTray(dpr), Layout::TrayPos);
    imgCurrPlayer1 =
        Picture(pnlBack, "imgCurrPlayer1", Artwork::PlayerMarker(Layout::UpperMarkerBoxes, dpr),
                {Layout::MarkerX(1), Layout::UpperMarkerY});
    for (int cell = 1; cell <= CellCount; ++cell) {
        const QByteArray name = "Label" + QByteArray::number(cell + 1);
        TextLabel(pnlBack, QString::fromLatin1(name), Caption(cell),
                  {Layout::CaptionX, Layout::RowY(cell)}, Layout::Accent, font);
    }
    for (int k = 1; k <= DiceCount; ++k) {
        imgD[k] = new ClickLabel(pnlBack);
        imgD[k]->setObjectName(QStringLiteral("imgD%1").arg(k));
        imgD[k]->setGeometry(QRect(Layout::DiePos(k), Layout::DieSize));
        imgD[k]->setCursor(Qt::PointingHandCursor);
        imgD[k]->setAccessibleName(QStringLiteral("Würfel %1").arg(k));
        imgD[k]->setAccessibleDescription(QStringLiteral("Würfel %1: nicht geworfen").arg(k));
        connect(imgD[k], &ClickLabel::clicked, this, [this, k] { imgDClick(k); });
    }
    lblChances = TextLabel(pnlBack, QStringLiteral("lblChances"), QStringLiteral("Versuche: 3"),
                           {300, 388}, Qt::white, font);
    sbtDice = new FlatButton(QStringLiteral("Würfeln"), Qt::white,
                             FlatButton::Trigger::LeftReleaseInside, pnlBack);
    sbtDice->setObjectName(QStringLiteral("sbtDice"));
    sbtDice->setGeometry(420, 384, 69, 21);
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
    connect(sbtEnd, &FlatButton::activated, this, &TfrmGame::sbtEndClick);

    // The source of the blank die: outside the window, never seen.
    auto* imgClear = new QLabel(this);
    imgClear->setObjectName(QStringLiteral("imgClear"));
    imgClear->setGeometry(556, 24, 29, 33);

    FormCreate();
    adviceTip_ = new AdviceTip(game_, AdviceSource::Shared(), this);
}

void TfrmGame::SetAdviceSource(AdviceSource& source) {
    adviceTip_->SetSource(source);
}

TfrmGame::~TfrmGame() {
    game_.ReleaseView(this);
}

void TfrmGame::BuildScoreSheet() {
    for (int seat = 1; seat <= SeatCount; ++seat) {
        for (int cell = 1; cell <= CellCount; ++cell) {
            QLabel* label;
            if (IsCategoryCell(cell)) {
                auto* clickable = new ClickLabel(pnlBack);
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
            label->setAccessibleName(QStringLiteral("Spieler %1, %2").arg(seat).arg(Caption(cell)));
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
    for (int cell = 1; cell <= CellCount; ++cell) {
        const qint32 value = sheet[cell];
        const bool open = IsCategoryCell(cell) && value < 0;
        QLabel* label = cells[player][cell];
        label->setText(open ? QString() : QString::number(value));
        label->setAccessibleDescription(label->accessibleName() + QStringLiteral(": ") +
                                        (open ? QStringLiteral("offen") : label->text()));
    }
}

void TfrmGame::RepaintWindow() {
    repaint();
}

void TfrmGame::ShowThrowsLeft(int throwsLeft) {
    lblChances->setText(QStringLiteral("Würfe: %1").arg(throwsLeft));
    FitToText(lblChances);
}

void TfrmGame::RepaintThrowsLeft() {
    lblChances->repaint();
}

void TfrmGame::ShowPlayerAndRound(const QString& name, int round) {
    lblPlayerName->setText(QStringLiteral("Spieler: ") + name);
    FitToText(lblPlayerName);
    lblRoundNum->setText(QStringLiteral("Runde: %1").arg(round));
    FitToText(lblRoundNum);
}

void TfrmGame::ShowDie(int position, const TDie& die) {
    // A die not thrown shows nothing.
    ClickLabel* picture = imgD[position];
    const QString name = picture->accessibleName();
    if (die.Value < 1) {
        picture->clear();
        picture->setAccessibleDescription(name + QStringLiteral(": nicht geworfen"));
        return;
    }
    picture->setPixmap(ImageList1[Artwork::DiePicture(die.Value, die.Held)]);
    picture->setAccessibleDescription(
        QStringLiteral("%1: %2%3")
            .arg(name)
            .arg(die.Value)
            .arg(die.Held ? QStringLiteral(", gehalten") : QString()));
}

void TfrmGame::RepaintDie(int position) {
    imgD[position]->repaint();
}

void TfrmGame::RepaintDice() {
    for (int k = 1; k <= DiceCount; ++k)
        imgD[k]->repaint();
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
}

void TfrmGame::AnnounceWinner(const QString& text) {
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
    if (game_.CurrPlayer != player)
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
    // A click or key made while the computer plays means nothing, and must not act once
    // the turn is over: the pauses hold the GUI thread, so the window system queues such
    // input and would deliver it after the turn, when "Würfeln" is back for a person.
    // From here to the end of the turn, input for this window is dropped; before the drop
    // ends, everything queued meanwhile is delivered, and so dropped too; timers wait, so
    // that the next computer turn never starts inside this one.
    computerPlaying_ = true;
    qApp->installEventFilter(this);
    ComputerPlayer(game_).PlayTurn();
    if (!handingBack_)
        QCoreApplication::processEvents(QEventLoop::X11ExcludeTimers);
    qApp->removeEventFilter(this);
    computerPlaying_ = false;
}

bool TfrmGame::IsInputForThisWindow(QObject* watched, QEvent* event) const {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::ContextMenu:
    case QEvent::Close:
        break;
    default:
        return false;
    }
    if (!watched->isWidgetType())
        return false;
    auto* widget = static_cast<QWidget*>(watched);
    return widget == this || isAncestorOf(widget);
}

void TfrmGame::CloseForHandBack() {
    handingBack_ = true;
    close();
}

void TfrmGame::closeEvent(QCloseEvent* event) {
    // The hand-back closes the window for good. Any other close request (there is no
    // frame, but Alt+F4 works) means "Spiel beenden" while that button is offered, and
    // nothing while a computer seat plays.
    if (handingBack_) {
        event->accept();
        return;
    }
    event->ignore();
    if (sbtEnd->isVisible())
        sbtEndClick();
}

QString TfrmGame::PreviewText(int player, int category) const {
    // Only for the person whose turn it is, after a throw, on a category still open.
    const int seat = game_.CurrPlayer;
    if (player != seat || seat < 1 || seat > SeatCount || !game_.Players[seat].Human ||
        game_.Dice[1].Value < 1 || !game_.CategoryOpen(category))
        return {};
    return QStringLiteral("Jetzt eintragen: ") + PointsWord(game_.CategoryValue(category));
}

bool TfrmGame::eventFilter(QObject* watched, QEvent* event) {
    if (computerPlaying_ && !handingBack_ && IsInputForThisWindow(watched, event)) {
        event->ignore();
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
