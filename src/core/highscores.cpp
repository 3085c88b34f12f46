#include "highscores.h"

#include "storageerror.h"

#include <QLocale>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <utility>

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

HighscoreStorage::Values HighscoreTable::StoredValues(const QStringList& entries) {
    HighscoreStorage::Values values;
    for (int n = 1; n <= HighscorePlaces; ++n)
        values.emplace_back(ValueName(n), entries.at(HighscorePlaces - n));
    return values;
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

HighscoreTable::Reading HighscoreTable::ReadStored() {
    // One reading of the store decides everything that follows: nothing read earlier, by
    // this copy or another, goes into what is written.
    const HighscoreStorage::Table stored = storage_.ReadTable();
    Reading reading;
    reading.reset = stored.TooLarge;
    int missing = 0;
    QStringList texts;
    for (int n = 1; n <= HighscorePlaces && !reading.reset; ++n) {
        const auto value = stored.Texts.find(ValueName(n));
        if (value == stored.Texts.end()) {
            ++missing;
            texts << DefaultEntry();
            continue;
        }
        if (IsMalformed(value->second)) {
            reading.reset = true;
            break;
        }
        texts << *value->second;
    }
    reading.missing = missing > 0;
    if (reading.reset) {
        texts.clear();
        for (int n = 0; n < HighscorePlaces; ++n)
            texts << DefaultEntry();
        reading.missing = false;
    }
    for (const QString& text : std::as_const(texts))
        InsertSorted(reading.entries, text, collator_);
    return reading;
}

QString HighscoreTable::KeepDamaged(const Reading& reading) {
    // The storage keeps what the repair would lose; a new or cleared table has nothing.
    if (!reading.reset && !reading.missing)
        return QString();
    const QString copy = storage_.KeepDamagedCopy();
    if (copy.isEmpty())
        return copy;
    const QString what = reading.reset ? QStringLiteral("Die Highscore-Liste war beschädigt und "
                                                        "wurde zurückgesetzt.")
                                       : QStringLiteral("Die Highscore-Liste war unvollständig "
                                                        "und wurde ergänzt.");
    notice_ = what + QStringLiteral(" Die alte Datei liegt unter %1.").arg(copy);
    return copy;
}

void HighscoreTable::Store(const QStringList& entries, const QString& keptCopy) {
    try {
        storage_.WriteValues(StoredValues(entries));
    } catch (StorageError& error) {
        if (!keptCopy.isEmpty()) {
            notice_.clear();
            error.Message +=
                QStringLiteral(" Die alte Highscore-Liste liegt unter %1.").arg(keptCopy);
        }
        throw;
    }
}

void HighscoreTable::LoadHighscores() {
    Reading reading = ReadStored();
    if (reading.reset || reading.missing) {
        // Another copy may be storing a result right now: the repair is decided again on
        // what is stored once the lock is held, and written before it is let go.
        const std::unique_ptr<HighscoreStorage::Lock> lock = storage_.LockTable();
        reading = ReadStored();
        if (reading.reset || reading.missing) {
            // The list is complete before anything is written, so failed defaults still
            // leave ten places to show and to add to; a failed reset leaves what was shown.
            if (!reading.reset) {
                entries_ = reading.entries;
                ParseHighscores();
            }
            Store(reading.entries, KeepDamaged(reading));
        }
    }
    entries_ = reading.entries;
    ParseHighscores();
}

void HighscoreTable::ParseHighscores() {
    Q_ASSERT(entries_.size() == HighscorePlaces);
    for (int n = 1; n <= HighscorePlaces; ++n) {
        const QString& text = entries_.at(HighscorePlaces - n);
        const std::optional<int> score = ScorePart(text);
        HScore[n] = THScore();
        if (!score)
            continue;
        HScore[n].Score = *score;
        HScore[n].Name = text.mid(text.indexOf(QLatin1Char(',')) + 1);
    }
}

void HighscoreTable::SaveHighscores() {
    ParseHighscores();
    const std::unique_ptr<HighscoreStorage::Lock> lock = storage_.LockTable();
    storage_.WriteValues(StoredValues(entries_));
}

void HighscoreTable::AddHighscore(int score, const QString& name) {
    // Without the lock, two copies that each add to the table they loaded earlier would
    // each save their own ten texts, and the later save would erase the other's result.
    const std::unique_ptr<HighscoreStorage::Lock> lock = storage_.LockTable();
    const Reading reading = ReadStored();
    const QString keptCopy = KeepDamaged(reading);
    QStringList entries = reading.entries;
    InsertSorted(entries, EntryText(score, name), collator_);
    entries.removeFirst();
    Store(entries, keptCopy);
    entries_ = entries;
    ParseHighscores();
}

void HighscoreTable::ClearHighscores() {
    const std::unique_ptr<HighscoreStorage::Lock> lock = storage_.LockTable();
    if (!storage_.ReadTable().KeyExists)
        return;
    storage_.DeleteKey();
    storage_.CreateKey();
}

QString HighscoreTable::TakeNotice() {
    return std::exchange(notice_, QString());
}

QString FitName(const QString& typed, int limit) {
    QString clean;
    clean.reserve(typed.size());
    for (const QChar ch : typed) {
        // Control characters and the line and paragraph separators break a row apart.
        const QChar::Category category = ch.category();
        if (category == QChar::Other_Control || category == QChar::Separator_Line ||
            category == QChar::Separator_Paragraph)
            continue;
        clean += ch;
    }
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, clean);
    int counted = 0;
    for (qsizetype at = graphemes.toNextBoundary(); at > 0; at = graphemes.toNextBoundary()) {
        if (++counted == limit)
            return clean.left(at);
    }
    return clean;
}
