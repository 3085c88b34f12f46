/*
 * Builds the German rules text as a list of headed sections, composed afresh on each call with no
 * state kept between calls. Scores, the bonus threshold and the round numbers are filled in from
 * the constants the game scores by, and category names come from CategoryCaption, so those parts
 * follow a change there. The rest is fixed wording that has to be kept in step by hand. Row and
 * Points keep names and amounts in one piece when the text is wrapped later.
 */
#include "rulestext.h"

#include "scoring.h"
#include "wording.h"

namespace {

// "Full-House: drei und zwei Gleiche, 25 Punkte"
QString Row(int category, const QString& what) {
    // Only the caption is kept in one piece; `what` may wrap, except for amounts in it that
    // already went through Points.
    return Unbroken(CategoryCaption(category)) + QStringLiteral(": ") + what;
}
QString Points(int points) {
    return Unbroken(PointsWord(points));
}

} // namespace

// Sections stand in the order they are pushed. Each is brace-initialised, so the heading must come
// first and the list of paragraphs second.
std::vector<RulesSection> RulesSections() {
    std::vector<RulesSection> sections;
    sections.push_back(
        {QStringLiteral("Ein Zug"),
         {QStringLiteral("Wer am Zug ist, würfelt bis zu dreimal mit fünf Würfeln. Ein Klick auf "
                         "einen Würfel hält ihn (rot) für den nächsten Wurf oder gibt ihn frei. "
                         "Nach einem bis drei Würfen trägt ein Klick den Wurf in ein offenes Feld "
                         "der eigenen Spalte ein, auch für 0 Punkte; das beendet den Zug.")}});
    // The six upper categories share one paragraph, so it is put together without Row: the whole
    // range "first bis last" becomes one unbreakable name. Rows with a fixed score take it from
    // its constant; the others score a sum of dice and name no amount.
    sections.push_back(
        {QStringLiteral("Die Kategorien"),
         {Unbroken(CategoryCaption(Category::One) + QStringLiteral(" bis ") +
                   CategoryCaption(Category::Six)) +
              QStringLiteral(": die Augen dieser Zahl"),
          Row(Category::ThreePasch, QStringLiteral("drei Gleiche, die Summe aller Augen")),
          Row(Category::FourPasch, QStringLiteral("vier Gleiche, die Summe aller Augen")),
          Row(Category::FullHouse,
              QStringLiteral("drei und zwei Gleiche, ") + Points(FullHousePoints)),
          Row(Category::SmallStreet,
              QStringLiteral("vier Augen in Folge, ") + Points(SmallStreetPoints)),
          Row(Category::BigStreet,
              QStringLiteral("fünf Augen in Folge, ") + Points(BigStreetPoints)),
          Row(Category::Quobble, QStringLiteral("fünf Gleiche, ") + Points(QuobblePoints)),
          Row(Category::Chance, QStringLiteral("die Summe aller Augen"))}});
    // The chained arg calls each replace the lowest numbered marker left, in all its places: the
    // caption goes to %1, then the bare 50 to all three %2, then the amount with its unit to %3.
    // Reordering the calls would swap the texts. The heading spells out 50 and 150 itself, so it
    // does not follow the constants.
    sections.push_back(
        {QStringLiteral("Bonus, 50 und 150"),
         {QStringLiteral("Stehen oben %1 oder mehr, gibt es %2 Bonus.")
              .arg(Points(BonusThreshold), Points(BonusPoints)),
          QStringLiteral("Steht %1 auf %2, nimmt das Feld jeden Wurf: fünf Gleiche machen "
                         "daraus %3 (statt der %2, nicht dazu); jeder andere Wurf lässt es bei "
                         "%2 und braucht den Zug, ohne ein Feld zu schließen.")
              .arg(CategoryCaption(Category::Quobble))
              .arg(QuobblePoints)
              .arg(Points(SecondQuobblePoints))}});
    // With LastRound at 14 this reads "Nach 13 Runden spielt eine 14. Runde". A cell can still be
    // open after 13 turns because a turn spent on a Quobble cell at 50 closes none.
    sections.push_back(
        {QStringLiteral("Runde 14 und das Ende"),
         {QStringLiteral("Nach %1 Runden spielt eine %2. Runde, wer noch ein Feld offen hat. "
                         "Dann gewinnt, wer die meisten Punkte hat; die Punkte der Menschen "
                         "kommen in die Highscore-Liste.")
              .arg(LastRound - 1)
              .arg(LastRound)}});
    sections.push_back(
        {QStringLiteral("Bester Zug und Analyse"),
         {QStringLiteral("Ein Rechtsklick ins Spielfenster oder ? zeigt im eigenen Zug den "
                         "besten Zug bei perfektem Spiel und die im Mittel erwarteten Punkte am "
                         "Ende; er ändert nichts. Rot gerahmte Würfel sind zu halten, blau "
                         "gerahmte gehaltene bleiben gehalten, weiß gerahmte sind freizugeben; "
                         "ein blau gerahmtes Feld ist einzutragen."),
          QStringLiteral("Ein Rechtsklick auf das Bild des Startfensters oder A im Menü öffnet "
                         "die Analyse des letzten Spiels: die Punkte jedes Platzes, aufgeteilt in "
                         "Würfelglück und den Preis der Entscheidungen, ihr Verlauf über das Spiel "
                         "und jede Entscheidung mit dem, was besser gewesen wäre, und was sie "
                         "gekostet hat. Ältere Spiele sind zu wählen. Der Verlauf zeigt für "
                         "jeden Namen alle Spiele: Punkte und Preis je Entscheidung im Mittel, "
                         "mit ihrer Unsicherheit.")}});
    // Each string is a paragraph of its own, led by the window or situation its keys work in. The
    // keys are plain text here, and ? and A are also named in the section before, so a changed key
    // needs both places edited.
    sections.push_back(
        {QStringLiteral("Tasten"),
         {QStringLiteral("Startfenster: Pfeile und Tab wählen, Return oder Leertaste drückt"),
          QStringLiteral("Neues Spiel: Tab wählt, Leertaste macht einen Platz zum Menschen oder "
                         "Computer, Return ist OK, Escape Abbrechen"),
          QStringLiteral("Highscore: Return oder Escape ist OK"),
          QStringLiteral("Analyse: A im Menü öffnet sie; Pfeile, Pos1 und Ende wählen eine "
                         "Entscheidung, S sortiert nach Spielverlauf oder teuerste zuerst, Bild "
                         "auf und Bild ab wählen ein neueres oder älteres Spiel, V zeigt den "
                         "Verlauf, G wieder das Spiel, Return oder Escape ist OK"),
          QStringLiteral("Im eigenen Zug: Leertaste würfelt, 1 bis 5 halten, Pfeile wählen ein "
                         "Feld, Return trägt ein, ? zeigt den besten Zug, Escape beendet das "
                         "Spiel"),
          QStringLiteral("F1: diese Regeln; Escape, Return oder ein Klick schließt sie")}});
    return sections;
}
