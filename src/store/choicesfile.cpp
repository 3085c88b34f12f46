/*
 * Reads and writes the computer level of each seat and the pace of the computer's moves as one
 * section of an ini file. Load and Save both resolve the path, read the file within a size limit
 * and let ParseChoices judge its content. Load answers trouble with the defaults and a notice for
 * the player, while Save throws a StorageError. Damaged content is copied aside before a save
 * replaces it, and content that parses is handed on so that other sections survive. What Save
 * writes is parsed again and compared with the choices it was given.
 */
#include "choicesfile.h"

#include "damagedcopies.h"
#include "inifile.h"
#include "levels.h"
#include "safefile.h"
#include "storageerror.h"

#include <QRegularExpression>
#include <QStringList>

#include <cerrno>
#include <optional>
#include <utility>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString Section = QStringLiteral("Choices");

// Read in both directions, by PaceId for writing and by ParsePace for reading. The ids stand in
// players' files: renaming one makes the pace in an existing file unknown. Each must also pass
// LooksLikeId, or the game would take its own file for damaged.
constexpr std::pair<ComputerPace, const char*> PaceIds[] = {
    {ComputerPace::Designed, "designed"},
    {ComputerPace::Fast, "fast"},
    {ComputerPace::FinalWriteOnly, "final-write"},
};

std::optional<ComputerPace> ParsePace(const QString& id) {
    for (const auto& [pace, text] : PaceIds)
        if (id == QLatin1String(text))
            return pace;
    return std::nullopt;
}

QString SeatKey(int seat) {
    return QStringLiteral("Seat%1").arg(seat);
}

const QString PaceKey = QStringLiteral("Pace");

// What the file's content holds.
struct Parsed {
    // Look at this before `choices`: a file found damaged at its pace may already have filled in
    // the levels of its seats.
    enum class Kind {
        Empty,   // nothing at all: the defaults, nothing to tell
        Ours,    // choices; `unknown` tells of ids this version does not know
        Damaged, // nothing of it is used
    };
    Kind kind = Kind::Empty;
    GameChoices choices;
    QStringList unknown;
};

// An id as this game and a later version write them: lower-case ASCII, digits and dashes.
// Anything else in the place of an id is damage, not an id of a later version.
bool LooksLikeId(const QString& text) {
    // One letter and up to 31 further characters: "final-write" passes, "Fast" and "2x" do not.
    static const QRegularExpression id(QStringLiteral("^[a-z][a-z0-9-]{0,31}$"));
    return id.match(text).hasMatch();
}

Parsed ParseChoices(const QByteArray& content) {
    Parsed parsed;
    if (content.trimmed().isEmpty())
        return parsed;
    // Assumed until the end is reached, so every early return below reports damage.
    parsed.kind = Parsed::Kind::Damaged;
    // No text the game writes holds a NUL byte; a file that does is some other kind of file.
    if (content.contains('\0'))
        return parsed;
    const Ini::Values values = Ini::Parse(content);
    // The slash belongs to the prefix: without it the keys of a section such as "Choices2" would
    // count as well.
    const QString prefix = Section + QLatin1Char('/');
    bool any = false;
    // One key of the section is enough, even one that is not looked up below.
    for (const auto& value : values)
        any = any || value.first.startsWith(prefix);
    if (!any)
        return parsed; // a foreign file
    // The id a key holds: none when missing; false when it holds no id at all.
    const auto idOf = [&](const QString& key, std::optional<QString>& id) {
        const auto it = values.find(prefix + key);
        if (it == values.end())
            return true;
        // A key that is present without a value is damage, unlike a key that is missing.
        if (!it->second || !LooksLikeId(*it->second))
            return false;
        id = *it->second;
        return true;
    };
    for (int seat = 1; seat <= SeatCount; ++seat) {
        std::optional<QString> id;
        if (!idOf(SeatKey(seat), id))
            return parsed;
        // A missing seat keeps the level GameChoices starts with, and the file still counts as
        // ours.
        if (!id)
            continue;
        // A well-formed but unknown level does not spoil the rest: the seat keeps its starting
        // level and the notice tells of it. The text names DefaultComputerLevel, so it is true
        // only while GameChoices starts every seat with that level.
        if (const std::optional<ComputerLevel> level = ParseLevel(*id))
            parsed.choices.Levels[std::size_t(seat)] = *level;
        else
            parsed.unknown << QStringLiteral("für Spieler %1 die Stufe „%2“, die diese Version des "
                                             "Spiels nicht kennt; dort spielt der Computer „%3“")
                                  .arg(seat)
                                  .arg(*id, LevelMenuName(DefaultComputerLevel));
    }
    std::optional<QString> pace;
    if (!idOf(PaceKey, pace))
        return parsed;
    // Handled like a level: an unknown pace leaves the starting value and adds to the notice.
    if (pace) {
        if (const std::optional<ComputerPace> known = ParsePace(*pace))
            parsed.choices.Pace = *known;
        else
            parsed.unknown << QStringLiteral("das Tempo „%1“, das diese Version des Spiels nicht "
                                             "kennt; die Computerzüge laufen im üblichen Tempo")
                                  .arg(*pace);
    }
    parsed.kind = Parsed::Kind::Ours;
    return parsed;
}

// Uses the same keys that ParseChoices looks up; a new choice has to be added to both, and to the
// comparison of GameChoices, for the check in Save to cover it.
std::vector<std::pair<QString, QString>> StoredValues(const GameChoices& choices) {
    std::vector<std::pair<QString, QString>> values;
    for (int seat = 1; seat <= SeatCount; ++seat)
        values.emplace_back(SeatKey(seat), LevelId(choices.Levels[std::size_t(seat)]));
    values.emplace_back(PaceKey, PaceId(choices.Pace));
    return values;
}

QString Unusable(const QByteArray& path, const QString& reason) {
    return QStringLiteral("Die gewählten Einstellungen konnten nicht aus %1 gelesen werden: %2. "
                          "Es gelten die Grundeinstellungen.")
        .arg(ShownPath(path), reason);
}

} // namespace

// A new pace needs its row in PaceIds. Without one the assertion fails, or, where assertions are
// compiled out, the caller gets a null string.
QString PaceId(ComputerPace pace) {
    for (const auto& [known, text] : PaceIds)
        if (known == pace)
            return QString::fromLatin1(text);
    Q_ASSERT(false);
    return QString();
}

QByteArray ChoicesPathBeside(const QByteArray& highscoreStorePath) {
    return FolderOf(highscoreStorePath) + "/choices.ini";
}

ChoicesFile::ChoicesFile(const QByteArray& path)
    : path_(path) {}

// Like write itself it may take fewer bytes than offered, or return -1 with errno set. KeepDamaged
// and Save both pass it to ReplaceFileWhole.
ssize_t ChoicesFile::WriteSome(int fd, const char* data, size_t size) {
    return ::write(fd, data, size);
}

// Never returns, and Save relies on that: its switch has cases that end in this call without a
// break. The reason is given without a full stop, which the text adds.
void ChoicesFile::FailSave(const QString& reason) const {
    throw StorageError(
        QStringLiteral("Die gewählten Einstellungen konnten nicht in %1 gespeichert werden: %2.")
            .arg(ShownPath(path_), reason));
}

// Returns the path of the copy, or an empty path with the reason in `failure`. Load and Save both
// come here, so a save after a load of the same damaged file finds the copy already made.
QByteArray ChoicesFile::KeepDamaged(const QByteArray& filePath, const QByteArray& content,
                                    mode_t mode, QString& failure) {
    // A file that stays damaged is kept once, however often it is loaded.
    for (const QByteArray& copy : DamagedCopies(filePath)) {
        const FileReading kept = ReadRegularFile(copy, MaxFileBytes);
        if (kept.outcome == FileReading::Outcome::Read && kept.content == content)
            return copy;
    }
    const QByteArray copy = NewDamagedCopyPath(filePath);
    failure =
        ReplaceFileWhole(copy, content, mode, {}, [this](int fd, const char* data, size_t size) {
            return WriteSome(fd, data, size);
        });
    if (!failure.isEmpty())
        return QByteArray();
    // Only after the new copy is written: a failed write returns above and costs none of the older
    // copies.
    PruneDamagedCopies(filePath, copy, KeptDamagedCopies);
    return copy;
}

// Every failure handled here ends in the defaults with a notice. A missing or blank file gives the
// defaults silently, since nothing was lost.
GameChoices ChoicesFile::Load(QString& notice) {
    notice.clear();
    // Reading and copying use the resolved path, while the notices show the path as it was given.
    const QByteArray filePath = FinalPath(path_);
    if (filePath.isEmpty()) {
        notice = Unusable(
            path_,
            QStringLiteral("der Verweis lässt sich nicht auflösen (%1)").arg(SystemReason(errno)));
        return GameChoices();
    }
    const FileReading reading = ReadRegularFile(filePath, MaxFileBytes);
    switch (reading.outcome) {
    case FileReading::Outcome::Missing:
        return GameChoices();
    case FileReading::Outcome::NotAFile:
        notice = Unusable(
            path_, QStringLiteral("dort steht %1 statt einer Datei").arg(KindOfFile(reading.type)));
        return GameChoices();
    case FileReading::Outcome::Failed:
        notice = Unusable(path_, SystemReason(reading.error));
        return GameChoices();
    case FileReading::Outcome::TooLarge:
        // Copying a file of any size could fill the disk: it stays until a save moves it
        // aside whole.
        notice = QStringLiteral("Die Datei %1 ist zu groß für gewählte Einstellungen und wird "
                                "nicht gelesen; es gelten die Grundeinstellungen. Sie bleibt, "
                                "bis neue Einstellungen gewählt werden, und wird dann "
                                "beiseitegelegt.")
                     .arg(ShownPath(path_));
        return GameChoices();
    case FileReading::Outcome::Read:
        break;
    }
    const Parsed parsed = ParseChoices(reading.content);
    if (parsed.kind == Parsed::Kind::Damaged) {
        QString failure;
        // The damaged file itself stays in place; it is replaced only by a later save.
        const QByteArray copy = KeepDamaged(filePath, reading.content, reading.mode, failure);
        notice = QStringLiteral("Die gewählten Einstellungen in %1 waren beschädigt; es gelten "
                                "die Grundeinstellungen. ")
                     .arg(ShownPath(path_)) +
                 (copy.isEmpty()
                      ? QStringLiteral("Die Datei bleibt, wie sie ist; eine Kopie "
                                       "ließ sich nicht anlegen: %1.")
                            .arg(failure)
                      : QStringLiteral("Die alte Datei liegt unter %1.").arg(ShownPath(copy)));
        return GameChoices();
    }
    // The known choices are still used: with an unknown level for seat 2 and a known pace, the
    // pace applies and the notice names only seat 2.
    if (!parsed.unknown.isEmpty())
        notice = QStringLiteral("Die gewählten Einstellungen in %1 nennen ").arg(ShownPath(path_)) +
                 parsed.unknown.join(QStringLiteral(", und ")) + QLatin1Char('.');
    return parsed.choices;
}

void ChoicesFile::Save(const GameChoices& choices) {
    const QByteArray folder = FolderOf(path_);
    struct stat info {};
    // Asked first so that a file in the folder's place gets a message of its own. A failing stat
    // is no error yet, as the folder may still have to be made.
    if (::stat(folder.constData(), &info) == 0 && !S_ISDIR(info.st_mode))
        FailSave(QStringLiteral("%1 ist kein Ordner").arg(ShownPath(folder)));
    if (!MakeFolders(folder))
        FailSave(SystemReason(errno));
    const QByteArray filePath = FinalPath(path_);
    if (filePath.isEmpty())
        FailSave(
            QStringLiteral("der Verweis lässt sich nicht auflösen (%1)").arg(SystemReason(errno)));

    // Read afresh and not remembered from Load, as the file may have changed since.
    const FileReading old = ReadRegularFile(filePath, MaxFileBytes);
    QByteArray kept; // what of the old file the new one keeps: the sections of others
    switch (old.outcome) {
    case FileReading::Outcome::Missing:
        break;
    case FileReading::Outcome::NotAFile:
        FailSave(QStringLiteral("dort steht %1 statt einer Datei").arg(KindOfFile(old.type)));
    case FileReading::Outcome::Failed:
        // What cannot be read cannot be kept: it is not replaced.
        FailSave(SystemReason(old.error));
    case FileReading::Outcome::TooLarge:
    case FileReading::Outcome::Read:
        // Asked explicitly because a rename needs write permission for the folder, not for the
        // file: a write-protected file would not stop it.
        if (!MayChange(filePath))
            FailSave(QStringLiteral("die Datei ist schreibgeschützt"));
        break;
    }
    if (old.outcome == FileReading::Outcome::TooLarge) {
        // Renamed, not copied, so its size costs no disk space. `kept` stays empty and the new
        // file starts with this section alone.
        const QByteArray aside = NewDamagedCopyPath(filePath);
        if (::rename(filePath.constData(), aside.constData()) != 0)
            FailSave(QStringLiteral("die zu große Datei ließ sich nicht nach %1 beiseitelegen (%2)")
                         .arg(ShownPath(aside), SystemReason(errno)));
        PruneDamagedCopies(filePath, aside, KeptDamagedCopies);
    } else if (old.outcome == FileReading::Outcome::Read) {
        // Damaged content is not carried over, and without a copy of it the save stops here with
        // the old file untouched. Blank content takes the other branch and is simply kept.
        if (ParseChoices(old.content).kind == Parsed::Kind::Damaged) {
            QString failure;
            const QByteArray copy = KeepDamaged(filePath, old.content, old.mode, failure);
            if (copy.isEmpty())
                FailSave(QStringLiteral("die beschädigte Datei ließ sich nicht aufbewahren (%1)")
                             .arg(failure));
        } else {
            kept = old.content;
        }
    }

    const auto values = StoredValues(choices);
    // An empty string means success. The file must parse as Load would parse it, with no unknown
    // id and with equal choices, so an id that is written but not understood on reading fails the
    // save.
    const auto verify = [&choices](const QByteArray& written) -> QString {
        const FileReading back = ReadRegularFile(written, MaxFileBytes);
        const Parsed parsed = ParseChoices(back.content);
        if (back.outcome != FileReading::Outcome::Read || parsed.kind != Parsed::Kind::Ours ||
            !parsed.unknown.isEmpty() || parsed.choices != choices)
            return QStringLiteral("die geschriebenen Einstellungen lesen sich anders als gemeint");
        return QString();
    };
    // A replaced file hands its permissions on to the new one; only a file that did not exist gets
    // the mode for new files.
    const mode_t mode =
        old.outcome == FileReading::Outcome::Missing ? NewFileMode() : mode_t(old.mode);
    // `kept` supplies the other sections; it is empty when the old file was missing, damaged or
    // moved aside.
    const QString failure = ReplaceFileWhole(
        filePath, Ini::WithSection(kept, Section, &values), mode, verify,
        [this](int fd, const char* data, size_t size) { return WriteSome(fd, data, size); });
    if (!failure.isEmpty())
        FailSave(failure);
}
