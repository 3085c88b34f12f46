#include "highscores.h"

#include <QLocale>

#include <algorithm>

namespace {

// The score part of an entry text: the text before its first comma as a number. Nothing
// when there is no comma or the part is not a number.
std::optional<int> ScorePart(const QString& text) {
    const qsizetype comma = text.indexOf(QLatin1Char(','));
    if (comma < 0)
        return std::nullopt;
    bool ok = false;
    const int score = text.left(comma).toInt(&ok);
    if (!ok)
        return std::nullopt;
    return score;
}

} // namespace

HighscoreTable::HighscoreTable(HighscoreStorage& storage)
    : storage_(storage)
    , collator_(QLocale()) {
    collator_.setCaseSensitivity(Qt::CaseInsensitive);
    for (int n = 0; n < HighscorePlaces; ++n)
        entries_ << DefaultEntry();
}

QString HighscoreTable::EntryText(int score, const QString& name) {
    QString digits = QString::number(score);
    if (digits.size() == 1)
        digits.prepend(QStringLiteral("00"));
    else if (digits.size() == 2)
        digits.prepend(QLatin1Char('0'));
    return digits + QLatin1Char(',') + name;
}

QString HighscoreTable::ValueName(int place) {
    return QStringLiteral("H%1").arg(place);
}

bool HighscoreTable::IsMalformed(const std::optional<QString>& value) {
    if (!value)
        return true;
    const QString& text = *value;
    if (text.isEmpty())
        return false;
    // The table is ordered by comparing whole texts, which ranks the scores right only
    // while every text begins with three digits: "9,x," would rank above "475,Anna". A
    // score part that is anything but three digits spoils the table just like a
    // misplaced comma.
    if (text.size() < 4 || text.at(3) != QLatin1Char(','))
        return true;
    for (int i = 0; i < 3; ++i)
        if (text.at(i) < QLatin1Char('0') || text.at(i) > QLatin1Char('9'))
            return true;
    return false;
}

void HighscoreTable::InsertSorted(QStringList& list, const QString& text,
                                  const QCollator& collator) {
    const auto at = std::lower_bound(
        list.begin(), list.end(), text,
        [&collator](const QString& a, const QString& b) { return collator.compare(a, b) < 0; });
    list.insert(at, text);
}

void HighscoreTable::LoadHighscores() {
    // Check pass: one malformed value turns the whole stored table into defaults.
    for (int n = 1; n <= HighscorePlaces; ++n) {
        if (IsMalformed(storage_.ReadValue(ValueName(n)))) {
            storage_.DeleteKey();
            storage_.CreateKey();
            break; // every later value is gone and reads as missing
        }
    }

    // Fill pass. The list is complete before anything is written, so a failed write of
    // the defaults still leaves ten places to show and to add to.
    QStringList entries;
    HighscoreStorage::Values defaults;
    for (int n = 1; n <= HighscorePlaces; ++n) {
        const QString name = ValueName(n);
        QString text = DefaultEntry();
        if (!storage_.ValueExists(name)) {
            defaults.emplace_back(name, DefaultEntry());
        } else {
            const std::optional<QString> value = storage_.ReadValue(name);
            // Only another copy of the game changing the table since the check pass can
            // make a value malformed here; its place counts as a default one for now.
            if (!IsMalformed(value))
                text = *value;
        }
        InsertSorted(entries, text, collator_);
    }
    entries_ = entries;
    ParseHighscores();

    if (!defaults.empty())
        storage_.WriteValues(defaults);
}

void HighscoreTable::ParseHighscores() {
    Q_ASSERT(entries_.size() == HighscorePlaces);
    for (int n = 1; n <= HighscorePlaces; ++n) {
        const QString& text = entries_.at(HighscorePlaces - n);
        const std::optional<int> score = ScorePart(text);
        if (!score)
            continue;
        HScore[n].Score = *score;
        HScore[n].Name = text.mid(text.indexOf(QLatin1Char(',')) + 1);
    }
}

void HighscoreTable::SaveHighscores() {
    ParseHighscores();
    HighscoreStorage::Values values;
    for (int n = 1; n <= HighscorePlaces; ++n)
        values.emplace_back(ValueName(n), entries_.at(HighscorePlaces - n));
    storage_.WriteValues(values);
}

void HighscoreTable::AddHighscore(int score, const QString& name) {
    // Without the lock, two copies that each add to the table they loaded earlier would
    // each save their own ten texts, and the later save would erase the other's result.
    const std::unique_ptr<HighscoreStorage::Lock> lock = storage_.LockTable();
    LoadHighscores();
    InsertSorted(entries_, EntryText(score, name), collator_);
    entries_.removeFirst();
    SaveHighscores();
}

void HighscoreTable::ClearHighscores() {
    if (!storage_.KeyExists())
        return;
    storage_.DeleteKey();
    storage_.CreateKey();
}
