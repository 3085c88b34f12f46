/*
 * Lays out the rules as wrapped labels in two columns, in a window that blocks the one it belongs
 * to. ShowOver is the way in: it reuses the window it finds under the owner or builds one. The
 * constructor derives the height from the text as it wraps at the fixed width. Closing by key,
 * click or button also deletes the window.
 */
#include "ruleswindow.h"

#include "centerform.h"
#include "flatbutton.h"
#include "fonts.h"
#include "keyboardmarks.h"
#include "layout.h"
#include "rulestext.h"
#include "windowground.h"

#include <QBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>

namespace {

constexpr int WindowWidth = 600;
constexpr int ColumnWidth = 276;
constexpr int Margin = 16;
// 600 - 2 * 16 - 2 * 276 leaves 16, so margins, columns and gap fill the width exactly.
constexpr int ColumnGap = WindowWidth - 2 * Margin - 2 * ColumnWidth;

QLabel* Text(QWidget* parent, const QString& text, const QFont& font, QColor colour) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(font);
    // The fixed width settles where the text wraps, and with it the label's height.
    label->setFixedWidth(ColumnWidth);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    return label;
}

} // namespace

RulesWindow::RulesWindow(QWidget* over)
    : QWidget(over->window(), Qt::Window | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("frmRules"));
    setWindowTitle(QStringLiteral("Quobble – Spielregeln"));
    setAccessibleName(QStringLiteral("Spielregeln"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::WindowModal);
    const qreal ratio = devicePixelRatioF();
    const QFont plain = Fonts::GameFont(11, false, ratio);
    const QFont bold = Fonts::GameFont(11, true, ratio);
    QFont heading = Fonts::GameFont(13, true, ratio);
    heading.setUnderline(true);
    setFont(plain);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(Margin, 12, Margin, 12);
    layout->setSpacing(0);
    auto* title = new QLabel(QStringLiteral("Spielregeln"), this);
    title->setObjectName(QStringLiteral("lblRulesTitle"));
    title->setFont(heading);
    title->setAlignment(Qt::AlignHCenter);
    QPalette white = title->palette();
    white.setColor(QPalette::WindowText, Qt::white);
    title->setPalette(white);
    layout->addWidget(title);
    layout->addSpacing(12);

    // Two columns, the sections in reading order, the left one filled first up to about half.
    const std::vector<RulesSection> sections = RulesSections();
    auto* columns = new QHBoxLayout;
    columns->setSpacing(ColumnGap);
    std::array<QVBoxLayout*, 2> column{new QVBoxLayout, new QVBoxLayout};
    // A section weighs its characters plus 40; the loop that fills the columns must add the same
    // weight, or half of this total would mean nothing there.
    int total = 0;
    for (const RulesSection& section : sections)
        total += section.Paragraphs.join(QString()).size() + 40;
    int filled = 0;
    for (const RulesSection& section : sections) {
        // The side is chosen before the section's own weight is added, and filled only grows, so
        // once one section goes right the rest follow. With weights 340, 240 and 300 the half is
        // 440: the sections start at 0, 340 and 580, so two go left and one right.
        QVBoxLayout* into = column[filled < total / 2 ? 0 : 1];
        filled += section.Paragraphs.join(QString()).size() + 40;
        if (into->count() > 0)
            into->addSpacing(10);
        into->addWidget(Text(this, section.Heading, bold, Layout::Accent));
        into->addSpacing(2);
        for (const QString& paragraph : section.Paragraphs) {
            into->addWidget(Text(this, paragraph, plain, Qt::white));
            into->addSpacing(3);
        }
    }
    for (QVBoxLayout* c : column) {
        c->setSpacing(0);
        // The stretch takes the spare height of the shorter column, so its text stays at the top.
        c->addStretch(1);
        columns->addLayout(c);
    }
    layout->addLayout(columns);

    auto* ok = new FlatButton(QStringLiteral("OK"), Layout::Accent,
                              FlatButton::Trigger::AnyReleaseInside, this);
    ok->setObjectName(QStringLiteral("sbtRulesOK"));
    ok->setFixedSize(61, 21);
    ok->setFocusPolicy(Qt::NoFocus); // Return closes the window wherever the focus is
    connect(ok, &FlatButton::activated, this, &QWidget::close);
    layout->addSpacing(6);
    layout->addWidget(ok, 0, Qt::AlignRight);

    setFixedWidth(WindowWidth);
    // Wrapped labels get their height from the width, so this must come after everything is in the
    // layout.
    setFixedHeight(layout->totalHeightForWidth(WindowWidth));
    CenterForm(this);
}

RulesWindow* RulesWindow::ShowOver(QWidget* over) {
    QWidget* owner = over->window();
    // The window is a direct child of its owner, so the child list tells whether there is one, and
    // no stored pointer can dangle after a close.
    auto* rules = owner->findChild<RulesWindow*>(QString(), Qt::FindDirectChildrenOnly);
    if (!rules)
        rules = new RulesWindow(owner);
    rules->show();
    rules->raise();
    rules->activateWindow();
    rules->setFocus(Qt::OtherFocusReason);
    return rules;
}

void RulesWindow::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    event->accept(); // no key goes on to the window under it
    // Repeats of a held key are swallowed without closing.
    if ((key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter) &&
        !KeyboardMarks::Instance().IsRepeat(event))
        close();
}

void RulesWindow::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    close();
}

void RulesWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    PaintWindowGround(painter, rect());
}
