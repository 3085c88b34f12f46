#pragma once

#include <QString>
#include <QStringList>

#include <vector>

// The rules of the game as a player reads them (German), for the window that F1 opens: how
// a turn goes, what each category scores, the bonus, the Quobble at 50 and 150, round 14,
// the advice and the analysis, and the keys. The figures come from the rules themselves.
struct RulesSection {
    QString Heading;
    // Paragraphs, each wrapped where it shows; a category's name and a number with its unit
    // never part (Unbroken). A paragraph "name: text" of a list shows as one.
    QStringList Paragraphs;
};

std::vector<RulesSection> RulesSections();
