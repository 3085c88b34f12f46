// libFuzzer target: the high-score table loading whatever a hand-edited or damaged store
// may hold. The input is cut at NUL bytes into the values H1..H10; the first byte of each
// piece decides whether the value is missing, not text, or the UTF-8 text that follows.
// After the load the table must hold ten ordered texts, every place must show what its text
// says, and the store must hold a table that the next load takes as it is.
#include "highscores.h"
#include "memorystorage.h"

#include <QCollator>
#include <QLocale>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void Require(bool condition) {
    if (!condition)
        std::abort();
}

void StoreInput(MemoryStorage& storage, const std::uint8_t* data, std::size_t size) {
    storage.Key = size > 0;
    const char* const begin = reinterpret_cast<const char*>(data);
    const char* const end = begin + size;
    const char* piece = begin;
    for (int n = 1; n <= HighscorePlaces && piece < end; ++n) {
        const char* stop = piece;
        while (stop < end && *stop != '\0')
            ++stop;
        const QString name = HighscoreTable::ValueName(n);
        if (stop > piece) {
            switch (static_cast<unsigned char>(*piece) % 4) {
            case 0:
                break; // missing
            case 1:
                storage.Stored[name] = std::nullopt;
                break;
            default:
                storage.Stored[name] = QString::fromUtf8(piece + 1, stop - piece - 1);
            }
        } else {
            storage.Stored[name] = QString();
        }
        piece = stop + 1;
    }
}

void RequireOrdered(const HighscoreTable& table) {
    QCollator collator{QLocale()};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    const QStringList& entries = table.Entries();
    Require(entries.size() == HighscorePlaces);
    for (int i = 1; i < entries.size(); ++i)
        Require(collator.compare(entries.at(i - 1), entries.at(i)) <= 0);
}

// Every place shows what its text says: three digits, the comma in fourth place, and the
// name after it. Only an empty text, which takes the lowest places, shows nothing.
void RequirePlacesMatchTexts(const HighscoreTable& table) {
    for (int n = 1; n <= HighscorePlaces; ++n) {
        const QString& text = table.Entries().at(HighscorePlaces - n);
        if (text.isEmpty())
            continue;
        Require(text.size() >= 4 && text.at(3) == QLatin1Char(','));
        bool ok = false;
        const int score = text.left(3).toInt(&ok);
        Require(ok && table.HScore[n].Score == score);
        Require(table.HScore[n].Name == text.mid(4));
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    MemoryStorage storage;
    StoreInput(storage, data, size);

    HighscoreTable table(storage);
    table.LoadHighscores();
    RequireOrdered(table);
    RequirePlacesMatchTexts(table);

    // What the load left behind loads again unchanged.
    const QStringList stored = storage.Texts();
    HighscoreTable again(storage);
    again.LoadHighscores();
    Require(storage.Texts() == stored);
    Require(again.Entries() == table.Entries());

    table.AddHighscore(475, QStringLiteral("Zuletzt, mit Komma"));
    RequireOrdered(table);
    RequirePlacesMatchTexts(table);
    // The result entered unless it ranks at or below every stored text (the format holds
    // scores up to 999, so a hand-edited table may rank above it).
    QCollator collator{QLocale()};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    const QString added = HighscoreTable::EntryText(475, QStringLiteral("Zuletzt, mit Komma"));
    Require(table.Entries().contains(added) ||
            collator.compare(added, table.Entries().first()) <= 0);
    return 0;
}
