// libFuzzer target: the game's own reader of the high-score file against QSettings, whose
// format the file keeps. For any UTF-8 text both must find the same names, and the same text
// in every value that QSettings reads as text (a list of texts joined by commas, as the game
// takes an unquoted comma). Where QSettings reads another type, the game takes no text.
#include "inifile.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iostream>

namespace {

void Require(bool condition, const char* what, const QString& name) {
    if (condition)
        return;
    std::cerr << what << ": " << name.toStdString() << std::endl;
    std::abort();
}

QTemporaryDir* folder = nullptr;
qint64 files = 0;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    folder = new QTemporaryDir();
    return folder->isValid() ? 0 : 1;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    if (!bytes.isValidUtf8())
        return 0; // the game reads 8-bit text as Windows-1252, QSettings does not
    // QSettings of Qt 6.4 keeps the blanks before the first name after a byte order mark;
    // the table's names stand in a section of their own, after its header.
    if (bytes.startsWith("\xef\xbb\xbf"))
        return 0;
    // A new name for every file: QSettings keeps what it read of a path.
    const QString path = folder->filePath(QStringLiteral("t%1.ini").arg(++files));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return 0;
    }
    const Ini::Values ours = Ini::Parse(bytes);
    {
        QSettings settings(path, QSettings::IniFormat);
        // Names that begin or end with "/" or hold "//" (an empty section or key name) are
        // listed by QSettings, but it looks them up under another name; the game only ever
        // asks for "Highscores/Hn".
        const auto plain = [](const QString& name) {
            return !name.isEmpty() && !name.startsWith('/') && !name.endsWith('/') &&
                   !name.contains(QStringLiteral("//"));
        };
        QStringList names = settings.allKeys();
        names.removeIf([&](const QString& name) { return !plain(name); });
        const auto ourCount = std::count_if(ours.begin(), ours.end(),
                                            [&](const auto& value) { return plain(value.first); });
        Require(ourCount == names.size(), "a different number of names",
                names.join(QLatin1Char('|')));
        for (const QString& name : names) {
            const auto it = ours.find(name);
            Require(it != ours.end(), "a name the game misses", name);
            const QVariant value = settings.value(name);
            QString text;
            if (value.typeId() == QMetaType::QString)
                text = value.toString();
            else if (value.typeId() == QMetaType::QStringList)
                text = value.toStringList().join(QLatin1Char(','));
            else {
                Require(!it->second, "text where QSettings reads another type", name);
                continue;
            }
            // QSettings turns a few "@Type(...)" forms of the wrong shape back into text;
            // the game takes every such form for no text, which resets a table either way.
            if (!it->second && text.startsWith(QLatin1Char('@')))
                continue;
            Require(it->second && *it->second == text, "another text", name);
        }
    }
    QFile::remove(path);
    return 0;
}
