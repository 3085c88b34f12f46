#include "inifile.h"

#include <QList>
#include <QStringDecoder>
#include <QStringList>

namespace Ini {
namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

int HexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

int OctalValue(char c) {
    return c >= '0' && c <= '7' ? c - '0' : -1;
}

// The letters of Windows-1252 at 0x80..0x9f, where it differs from Latin-1; the five codes
// it leaves free stand for themselves.
constexpr char16_t Windows1252High[32] = {
    0x20ac, 0x0081, 0x201a, 0x0192, 0x201e, 0x2026, 0x2020, 0x2021, 0x02c6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008d, 0x017d, 0x008f, 0x0090, 0x2018, 0x2019, 0x201c, 0x201d, 0x2022,
    0x2013, 0x2014, 0x02dc, 0x2122, 0x0161, 0x203a, 0x0153, 0x009d, 0x017e, 0x0178};

QString FromWindows1252(QByteArrayView bytes) {
    QString text;
    text.reserve(bytes.size());
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        text += QChar(byte >= 0x80 && byte < 0xa0 ? Windows1252High[byte - 0x80] : char16_t(byte));
    }
    return text;
}

// One logical line of the file: where it starts, how long it is, and where its first "="
// outside quotes stands (-1 for none). A quoted value and a backslash before the line break
// carry a line on; a ";" outside quotes ends it, and a line that begins with one is a
// comment, skipped. Returns false at the end of the file.
struct Line {
    qsizetype start = 0;
    qsizetype length = 0;
    qsizetype equals = -1;
};

bool NextLine(QByteArrayView data, qsizetype& at, Line& line) {
    const qsizetype size = data.size();
    bool inQuotes = false;
    line.equals = -1;
    line.start = at;
    while (line.start < size && IsBlank(data[line.start]))
        ++line.start;

    qsizetype i = line.start;
    while (i < size) {
        const char c = data[i++];
        if (c == '=') {
            if (!inQuotes && line.equals < 0)
                line.equals = i - 1;
        } else if (c == '\n' || c == '\r') {
            if (i == line.start + 1) {
                ++line.start;
            } else if (!inQuotes) {
                --i;
                break;
            }
        } else if (c == '\\') {
            if (i < size) {
                const char escaped = data[i++];
                // A backslash before "\r\n" or "\n\r" carries the line over both.
                if (i < size &&
                    ((escaped == '\n' && data[i] == '\r') || (escaped == '\r' && data[i] == '\n')))
                    ++i;
            }
        } else if (c == '"') {
            inQuotes = !inQuotes;
        } else if (c == ';') {
            if (i == line.start + 1) {
                while (i < size && data[i] != '\n' && data[i] != '\r')
                    ++i;
                while (i < size && IsBlank(data[i]))
                    ++i;
                line.start = i;
            } else if (!inQuotes) {
                --i;
                break;
            }
        }
    }
    at = i;
    line.length = i - line.start;
    return line.length > 0;
}

// A section or key name: "\" stands for "/", "%XX" and "%UXXXX" for the character of that
// code.
QString UnescapedName(QByteArrayView name) {
    const QString decoded = QString::fromUtf8(name);
    QString result;
    result.reserve(decoded.size());
    for (qsizetype i = 0; i < decoded.size();) {
        const QChar c = decoded.at(i);
        if (c == QLatin1Char('\\')) {
            result += QLatin1Char('/');
            ++i;
            continue;
        }
        if (c != QLatin1Char('%') || i == decoded.size() - 1) {
            result += c;
            ++i;
            continue;
        }
        qsizetype first = i + 1;
        int digits = 2;
        if (decoded.at(first) == QLatin1Char('U')) {
            ++first;
            digits = 4;
        }
        bool ok = false;
        const ushort code =
            first + digits <= decoded.size() ? decoded.mid(first, digits).toUShort(&ok, 16) : 0;
        if (!ok) {
            result += QLatin1Char('%');
            ++i;
            continue;
        }
        result += QChar(code);
        i = first + digits;
    }
    return result;
}

// The section a header line opens: "" for [General].
QString SectionOf(QByteArrayView header) {
    qsizetype close = header.indexOf(']');
    if (close < 0)
        close = header.size();
    const QByteArrayView name = header.first(close).sliced(1).trimmed();
    if (name.compare("general", Qt::CaseInsensitive) == 0)
        return QString();
    if (name.compare("%general", Qt::CaseInsensitive) == 0)
        return QString::fromLatin1(name.sliced(1)) + QLatin1Char('/');
    return UnescapedName(name) + QLatin1Char('/');
}

void ChopTrailingBlanks(QString& text, qsizetype limit) {
    while (text.size() > limit &&
           (text.back() == QLatin1Char(' ') || text.back() == QLatin1Char('\t')))
        text.chop(1);
}

// The text of a value: quotes group, backslash escapes as in C ("\x" and octal codes
// included; an unknown escaped character is dropped), blanks around it trimmed unless
// quoted. A comma outside quotes splits it into a list, which is returned in items.
QString UnescapedValue(QByteArrayView raw, QStringList& items, bool& isList) {
    // One decoder for the whole value, as QSettings has: a byte order mark is dropped at
    // its start only.
    const bool utf8 = raw.isValidUtf8();
    QStringDecoder fromUtf8(QStringDecoder::Utf8);
    const auto decode = [&](QByteArrayView bytes) {
        return utf8 ? QString(fromUtf8(bytes)) : FromWindows1252(bytes);
    };
    QString text;
    isList = false;
    bool inQuotes = false;
    bool quoted = false; // the current item had quotes: its blanks are its own
    qsizetype i = 0;
    const qsizetype size = raw.size();
    const auto skipBlanks = [&] {
        while (i < size && (raw[i] == ' ' || raw[i] == '\t'))
            ++i;
    };
    skipBlanks();
    qsizetype chopLimit = 0;
    while (i < size) {
        const char c = raw[i];
        if (c == '\\') {
            if (++i >= size) {
                chopLimit = text.size(); // a backslash at the very end keeps the blanks
                break;
            }
            const char escaped = raw[i++];
            static constexpr char Simple[][2] = {
                {'a', '\a'}, {'b', '\b'}, {'f', '\f'}, {'n', '\n'},  {'r', '\r'}, {'t', '\t'},
                {'v', '\v'}, {'"', '"'},  {'?', '?'},  {'\'', '\''}, {'\\', '\\'}};
            bool done = false;
            for (const auto& [letter, meaning] : Simple) {
                if (escaped == letter) {
                    text += QLatin1Char(meaning);
                    done = true;
                    break;
                }
            }
            if (!done && escaped == 'x' && i < size && HexValue(raw[i]) >= 0) {
                char16_t code = 0;
                while (i < size && HexValue(raw[i]) >= 0)
                    code = char16_t((code << 4) + HexValue(raw[i++]));
                text += QChar(code);
            } else if (!done && OctalValue(escaped) >= 0) {
                char16_t code = char16_t(OctalValue(escaped));
                while (i < size && OctalValue(raw[i]) >= 0)
                    code = char16_t((code << 3) + OctalValue(raw[i++]));
                text += QChar(code);
            } else if (!done && (escaped == '\n' || escaped == '\r')) {
                if (i < size && (raw[i] == '\n' || raw[i] == '\r') && raw[i] != escaped)
                    ++i;
            }
            chopLimit = text.size();
        } else if (c == '"') {
            ++i;
            quoted = true;
            inQuotes = !inQuotes;
            if (!inQuotes) {
                skipBlanks();
                chopLimit = text.size();
            }
        } else if (c == ',' && !inQuotes) {
            if (!quoted)
                ChopTrailingBlanks(text, chopLimit);
            if (!isList) {
                isList = true;
                items.clear();
            }
            items.append(text);
            text.clear();
            quoted = false;
            ++i;
            skipBlanks();
            chopLimit = 0;
        } else {
            qsizetype end = i + 1;
            while (end < size && raw[end] != '\\' && raw[end] != '"' && raw[end] != ',')
                ++end;
            text += decode(raw.sliced(i, end - i));
            i = end;
        }
    }
    if (!quoted)
        ChopTrailingBlanks(text, chopLimit);
    if (isList)
        items.append(text);
    return text;
}

// A text as QSettings takes it: "@@" stands for "@", and the forms that QSettings reads as
// byte arrays, variants or other types are no text.
std::optional<QString> AsText(const QString& text) {
    if (!text.startsWith(QLatin1Char('@')))
        return text;
    if (text.startsWith(QLatin1String("@@")))
        return text.mid(1);
    if (text == QLatin1String("@Invalid()"))
        return std::nullopt;
    if (text.endsWith(QLatin1Char(')'))) {
        for (const char* form :
             {"@ByteArray(", "@String(", "@Variant(", "@DateTime(", "@Rect(", "@Size(", "@Point("})
            if (text.startsWith(QLatin1String(form)))
                return std::nullopt;
    }
    return text;
}

std::optional<QString> ValueOf(QByteArrayView raw) {
    QStringList items;
    bool isList = false;
    const QString text = UnescapedValue(raw, items, isList);
    if (!isList)
        return AsText(text);
    // A hand-edited line with an unquoted comma reads as a list; its items, blanks around
    // them trimmed, joined again are the text as near as it can be had.
    // QSettings reads a list with an item that begins with a single "@" as a list of
    // variants, no texts.
    QStringList texts;
    for (const QString& item : std::as_const(items)) {
        if (item.startsWith(QLatin1Char('@')) && !item.startsWith(QLatin1String("@@")))
            return std::nullopt;
        texts << (item.startsWith(QLatin1Char('@')) ? item.mid(1) : item);
    }
    return texts.join(QLatin1Char(','));
}

// Whether QSettings reads a line of another section without complaint. Lines it would
// reject are dropped from the rewritten file, as QSettings itself always did.
bool KeepLine(const QByteArray& line) {
    const QByteArray trimmed = line.trimmed();
    if (trimmed.isEmpty() || trimmed.startsWith(';'))
        return true;
    if (trimmed.endsWith('\\'))
        return false; // would join the next line, our section header included
    if (!trimmed.isValidUtf8())
        return false;
    for (const char c : trimmed)
        if ((static_cast<unsigned char>(c) < 0x20 && c != '\t') || c == 0x7f)
            return false;
    if (trimmed.startsWith('['))
        return trimmed.endsWith(']') && trimmed.size() > 2;
    const qsizetype equals = trimmed.indexOf('=');
    return equals > 0 && !trimmed.left(equals).trimmed().isEmpty();
}

} // namespace

Values Parse(const QByteArray& file) {
    QByteArrayView data(file);
    if (data.startsWith("\xef\xbb\xbf"))
        data = data.sliced(3);
    Values values;
    QString section;
    qsizetype at = 0;
    Line line;
    while (NextLine(data, at, line)) {
        const QByteArrayView text = data.sliced(line.start, line.length);
        if (text.startsWith('[')) {
            section = SectionOf(text);
            continue;
        }
        if (line.equals < 0)
            continue;
        const qsizetype equals = line.equals - line.start;
        const QString name = UnescapedName(text.first(equals).trimmed());
        if (name.isEmpty())
            continue; // no name to ask for: QSettings never finds it either
        values[section + name] = ValueOf(text.sliced(equals + 1));
    }
    return values;
}

QByteArray Quoted(const QString& text) {
    // Control characters become hexadecimal escapes, and a hexadecimal digit right after
    // one is escaped too, or the reader would take it into the number.
    QString out = QStringLiteral("\"");
    bool escapeHexDigit = false;
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        const bool hexDigit = c < 0x80 && HexValue(char(c)) >= 0;
        if (c < 0x20 || c == 0x7f || (escapeHexDigit && hexDigit)) {
            out += QStringLiteral("\\x") + QString::number(c, 16);
            escapeHexDigit = true;
            continue;
        }
        escapeHexDigit = false;
        if (c == '"' || c == '\\')
            out += QLatin1Char('\\');
        out += ch;
    }
    return (out + QLatin1Char('"')).toUtf8();
}

QByteArray WithSection(const QByteArray& file, const QString& section,
                       const std::vector<std::pair<QString, QString>>* values) {
    const QString ours = section + QLatin1Char('/');
    QByteArray out;
    bool skip = false; // in our section, or in one whose header is spoilt
    for (QByteArray line : file.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        const QByteArray trimmed = line.trimmed();
        if (trimmed.startsWith('['))
            skip = SectionOf(trimmed) == ours || !KeepLine(line);
        if (skip || !KeepLine(line))
            continue;
        out += line + '\n';
    }
    while (out.endsWith("\n\n"))
        out.chop(1);
    if (out.trimmed().isEmpty())
        out.clear();
    if (values) {
        if (!out.isEmpty())
            out += '\n';
        out += '[' + section.toUtf8() + "]\n";
        for (const auto& [name, text] : *values)
            out += name.toUtf8() + '=' + Quoted(text) + '\n';
    }
    return out;
}

} // namespace Ini
