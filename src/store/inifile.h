#pragma once

// The INI text of the high-score file, read and written by the game itself in the dialect
// that QSettings reads and writes: "[Section]" headers, "key=value" lines, values in quotes
// where they hold commas, escapes with a backslash, ";" comments.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace Ini {

// Every value of a file by its full name, "Section/key" ("key" alone before the first
// section or in [General]). A value that is not text (a stored byte array, a variant, an
// invalid value) is nullopt. A name that stands twice keeps its last value, as QSettings
// reads it.
using Values = std::map<QString, std::optional<QString>>;

// Reads the file's text. Text that is not valid UTF-8 is read as Windows-1252, one value at
// a time: names written by programs that stored the system's 8-bit code page keep their
// letters.
Values Parse(const QByteArray& file);

// The file with the section's lines replaced by "name=value" lines of the values, at the
// end; every other section and comment stays in its place. Lines that QSettings would not
// read (an unreadable byte, a dangling continuation) are dropped. values null: the section
// is removed.
QByteArray WithSection(const QByteArray& file, const QString& section,
                       const std::vector<std::pair<QString, QString>>* values);

// A value as QSettings writes it: always quoted, so commas, blanks and semicolons stay text.
QByteArray Quoted(const QString& text);

} // namespace Ini
