/*
 * Reads and rewrites an ini file by loading it whole into a vector of Line records, one per
 * physical line. Each record is tagged with its kind, its trimmed name and value, and the index of
 * the header line of the section it sits in. Every public method starts from a fresh load. Lookups
 * walk the vector in file order and match sections through that header index, so all repeated
 * sections of one name count. Writers check their text, edit the vector in place and hand it to
 * save, which writes each line's text back with the file's own line ending and swaps the result in
 * by rename.
 */
#include "IniFile.h"

#include "Exception.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// text is the line as read, minus its line ending, and it is the only field save writes back, so
// an edit must change text; name and value serve lookups only.
struct Line {
    enum Kind { Other, Section, Key };
    QString text;
    Kind kind = Other;
    QString name;  // section name or key name, trimmed
    QString value; // key value, trimmed
    // A header line holds its own index, so it belongs to its own section; lines before the first
    // header hold -1 and match no section.
    int section = -1; // index of the section header line this line belongs to
};

struct Parsed {
    std::vector<Line> lines;
    // Kept for a missing or empty file and for a file with no line break at all.
    QString eol = QStringLiteral("\n");
};

bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Trimming first means leading blanks never hide a comment, header or key. A header without ']'
// takes everything after '[', and "[ a ] x" gives the name "a". A key splits at the first '=', so
// "k = a=b" gives name "k" and value "a=b".
Line classify(const QString& text, int currentSection)
{
    Line line;
    line.text = text;
    line.section = currentSection;
    const QString t = text.trimmed();
    if (t.isEmpty() || t.startsWith(QLatin1Char(';')))
        return line;
    if (t.startsWith(QLatin1Char('['))) {
        const qsizetype close = t.indexOf(QLatin1Char(']'));
        line.kind = Line::Section;
        line.name = (close < 0 ? t.mid(1) : t.mid(1, close - 1)).trimmed();
        return line;
    }
    const qsizetype eq = t.indexOf(QLatin1Char('='));
    if (eq < 0 || currentSection < 0)
        return line; // not a key, or a key outside every section: never read
    line.kind = Line::Key;
    line.name = t.left(eq).trimmed();
    line.value = t.mid(eq + 1).trimmed();
    return line;
}

Parsed load(const QString& fileName)
{
    Parsed parsed;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return parsed;
    // Each byte maps to the character of the same code, so the text survives toLatin1 in save
    // unchanged.
    const QString content = QString::fromLatin1(file.readAll());
    if (content.isEmpty())
        return parsed;
    // Only the first line break decides the ending: "a\r\nb\n" gives "\r\n" for the whole file on
    // its next save.
    const qsizetype firstBreak = content.indexOf(QLatin1Char('\n'));
    if (firstBreak > 0 && content.at(firstBreak - 1) == QLatin1Char('\r'))
        parsed.eol = QStringLiteral("\r\n");
    QStringList raw = content.split(QLatin1Char('\n'));
    // split leaves an empty element after a final '\n'. Dropping it keeps save, which writes an
    // ending after every line, from adding a blank line. A file without a final break gains one
    // when saved.
    if (content.endsWith(QLatin1Char('\n')))
        raw.removeLast();
    int currentSection = -1;
    for (QString& text : raw) {
        if (text.endsWith(QLatin1Char('\r')))
            text.chop(1);
        Line line = classify(text, currentSection);
        if (line.kind == Line::Section) {
            // The header's own index becomes the section of every following line until the next
            // header.
            currentSection = int(parsed.lines.size());
            line.section = currentSection;
        }
        parsed.lines.push_back(std::move(line));
    }
    return parsed;
}

// Compares against the header line's name, so two headers that differ only in case both match.
bool inSection(const Parsed& p, const Line& line, const QString& section)
{
    return line.section >= 0 && sameName(p.lines[size_t(line.section)].name, section);
}

// Returns the first match in file order, even when it lies in a later section of the same name;
// the pointer points into p and is valid only while p lives.
const Line* findKey(const Parsed& p, const QString& section, const QString& ident)
{
    for (const Line& line : p.lines)
        if (line.kind == Line::Key && inSection(p, line, section) && sameName(line.name, ident))
            return &line;
    return nullptr;
}

[[noreturn]] void failWrite(const QString& fileName)
{
    throw Exception(QStringLiteral("No pudo escribirse en %1").arg(fileName));
}

// Characters above 0xFF are refused because toLatin1 in save could not store them. Line breaks are
// refused because they would split the line, and NUL is refused too. forbidden adds the one
// character that would end a section name or key early when the file is read back.
void checkText(const QString& what, const QString& text, const QString& forbidden)
{
    for (const QChar c : text) {
        if (c.unicode() > 0xFF || c == QLatin1Char('\n') || c == QLatin1Char('\r') || c.unicode() == 0
            || forbidden.contains(c))
            throw Exception(QStringLiteral("El texto \"%1\" no puede guardarse como %2 de un archivo ini.")
                                .arg(text, what));
    }
}

void checkNames(const QString& section, const QString* ident)
{
    checkText(QStringLiteral("sección"), section, QStringLiteral("]"));
    if (ident)
        checkText(QStringLiteral("clave"), *ident, QStringLiteral("="));
}

// write may take fewer bytes than asked or be interrupted by a signal; the loop resumes after the
// bytes already written and retries on EINTR.
bool writeAll(int fd, const QByteArray& data)
{
    const char* p = data.constData();
    qsizetype left = data.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += n;
        left -= n;
    }
    return true;
}

// Replace the file by new contents through a synced temporary file and a rename.
void save(const QString& fileName, const Parsed& p)
{
    QString target = fileName;
    const QFileInfo info(fileName);
    // Renaming over a symbolic link would replace the link by a plain file, so the rename goes to
    // the file it resolves to. A dangling link fails exists and is itself replaced.
    if (info.isSymLink() && info.exists())
        target = info.canonicalFilePath(); // keep the link, replace what it points to
    const QFileInfo targetInfo(target);
    const QString dir = targetInfo.absolutePath();

    QString out;
    for (const Line& line : p.lines) {
        out += line.text;
        out += p.eol;
    }
    const QByteArray bytes = out.toLatin1();

    QByteArray tempName;
    int fd = -1;
    // The temporary file sits in the target's folder so the rename stays on one file system. Its
    // name starts with a dot and carries a random base-36 number, and O_EXCL makes a clash fail
    // with EEXIST. Only that error earns another try, up to 20 in all.
    for (int attempt = 0; attempt < 20 && fd < 0; ++attempt) {
        tempName = QFile::encodeName(dir + QStringLiteral("/.") + targetInfo.fileName() + QStringLiteral(".")
                                     + QString::number(QRandomGenerator::global()->generate(), 36) + QStringLiteral(".tmp"));
        fd = ::open(tempName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0)
        failWrite(fileName);

    struct stat st {};
    const QByteArray targetName = QFile::encodeName(target);
    // An existing file's permission bits pass to the replacement; a new file keeps 0666 as reduced
    // by the umask.
    if (::stat(targetName.constData(), &st) == 0)
        ::fchmod(fd, st.st_mode & 07777);

    // fsync before rename makes the data reach the disk before the name points to it, and close is
    // checked since it can report a failed write. On any failure the temporary file is removed and
    // the old file stays as it was.
    const bool ok = writeAll(fd, bytes) && ::fsync(fd) == 0;
    if (::close(fd) != 0 || !ok || ::rename(tempName.constData(), targetName.constData()) != 0) {
        ::unlink(tempName.constData());
        failWrite(fileName);
    }
    // Syncing the folder makes the rename itself durable; a failure here is not reported, since
    // the new contents are already in place.
    const int dirFd = ::open(QFile::encodeName(dir).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
}

// The sign is read first and the "$" or "0x" prefix after it, so "-$10" and "-0x10" both give -16,
// while "$-10" fails the digit check. A positive hex value up to 0xFFFFFFFF is taken as a 32-bit
// pattern, so "$80000000" gives INT_MIN. Decimal values and negative hex ones must fit an int:
// "2147483648" fails and the caller gets its default.
bool parseInteger(const QString& text, int& result)
{
    QString t = text;
    bool negative = false;
    if (t.startsWith(QLatin1Char('-')) || t.startsWith(QLatin1Char('+'))) {
        negative = t.at(0) == QLatin1Char('-');
        t = t.mid(1);
    }
    int base = 10;
    if (t.startsWith(QLatin1Char('$'))) {
        base = 16;
        t = t.mid(1);
    } else if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        base = 16;
        t = t.mid(2);
    }
    if (t.isEmpty())
        return false;
    for (const QChar c : t) // no inner blanks or second signs
        if (!(c.isDigit() || (base == 16 && QStringLiteral("abcdefABCDEF").contains(c))))
            return false;
    bool ok = false;
    const qlonglong magnitude = t.toLongLong(&ok, base);
    if (!ok)
        return false;
    if (base == 16 && !negative && magnitude <= 0xFFFFFFFFLL) {
        result = int(quint32(magnitude)); // "$FFFFFFFF" is -1, as a 32-bit pattern
        return true;
    }
    const qlonglong value = negative ? -magnitude : magnitude;
    if (value < INT_MIN || value > INT_MAX)
        return false;
    result = int(value);
    return true;
}

} // namespace

TIniFile::TIniFile(QString fileName) : m_fileName(std::move(fileName)) {}

// A missing or unreadable file loads as no lines, so the default comes back.
QString TIniFile::ReadString(const QString& section, const QString& ident, const QString& defaultValue) const
{
    const Parsed p = load(m_fileName);
    const Line* line = findKey(p, section, ident);
    return line ? line->value : defaultValue;
}

int TIniFile::ReadInteger(const QString& section, const QString& ident, int defaultValue) const
{
    int value = 0;
    // The empty default makes a missing key fail parseInteger, so a missing value and an
    // unparsable one both give defaultValue.
    return parseInteger(ReadString(section, ident, QString()), value) ? value : defaultValue;
}

bool TIniFile::ReadBool(const QString& section, const QString& ident, bool defaultValue) const
{
    // A value such as "yes" does not parse and gives the default, not true.
    return ReadInteger(section, ident, defaultValue ? 1 : 0) != 0;
}

void TIniFile::WriteString(const QString& section, const QString& ident, const QString& value)
{
    // The checks run before the file is read, so refused text leaves the file untouched.
    checkNames(section, &ident);
    checkText(QStringLiteral("valor"), value, QString());

    Parsed p = load(m_fileName);
    for (Line& line : p.lines) {
        if (line.kind == Line::Key && inSection(p, line, section) && sameName(line.name, ident)) {
            // The line is rebuilt from the stored key spelling and the new value, so blanks around
            // '=' and any other text on the old line are dropped. Only the first match changes;
            // later duplicates stay.
            line.text = line.name + QLatin1Char('=') + value;
            save(m_fileName, p);
            return;
        }
    }

    Line added;
    added.kind = Line::Key;
    added.text = ident + QLatin1Char('=') + value;
    // A new key goes after the last non-blank line of the first section of that name.
    qsizetype insertAt = -1;
    // Lines of other sections are skipped rather than ending the scan. For "[a]", "x=1", "", "[b]"
    // insertAt ends at 2, so the key lands after "x=1" and before the blank line.
    for (size_t i = 0; i < p.lines.size(); ++i) {
        const Line& line = p.lines[i];
        if (line.section < 0 || !sameName(p.lines[size_t(line.section)].name, section))
            continue;
        if (insertAt >= 0 && line.kind == Line::Section)
            break; // a later section of the same name: keep to the first
        if (!line.text.trimmed().isEmpty())
            insertAt = qsizetype(i) + 1;
    }
    // No header of that name exists, so a new header and the key go at the end of the file. Their
    // name and section fields stay unset, which save does not read.
    if (insertAt < 0) {
        Line header;
        header.kind = Line::Section;
        header.text = QLatin1Char('[') + section + QLatin1Char(']');
        p.lines.push_back(header);
        p.lines.push_back(added);
    } else {
        p.lines.insert(p.lines.begin() + insertAt, added);
    }
    save(m_fileName, p);
}

void TIniFile::WriteInteger(const QString& section, const QString& ident, int value)
{
    WriteString(section, ident, QString::number(value));
}

void TIniFile::WriteBool(const QString& section, const QString& ident, bool value)
{
    WriteString(section, ident, value ? QStringLiteral("1") : QStringLiteral("0"));
}

QStringList TIniFile::ReadSection(const QString& section) const
{
    const Parsed p = load(m_fileName);
    QStringList keys;
    // Every section of that name contributes its keys, and a duplicated key is listed each time it
    // appears.
    for (const Line& line : p.lines)
        if (line.kind == Line::Key && inSection(p, line, section))
            keys << line.name;
    return keys;
}

QStringList TIniFile::ReadSections() const
{
    const Parsed p = load(m_fileName);
    QStringList names;
    for (const Line& line : p.lines)
        if (line.kind == Line::Section && !names.contains(line.name, Qt::CaseInsensitive))
            names << line.name;
    return names;
}

QStringList TIniFile::ReadSectionValues(const QString& section) const
{
    const Parsed p = load(m_fileName);
    QStringList values;
    for (const Line& line : p.lines)
        if (line.kind == Line::Key && inSection(p, line, section))
            values << line.name + QLatin1Char('=') + line.value;
    return values;
}

bool TIniFile::SectionExists(const QString& section) const
{
    const Parsed p = load(m_fileName);
    for (const Line& line : p.lines)
        if (line.kind == Line::Section && sameName(line.name, section))
            return true;
    return false;
}

bool TIniFile::ValueExists(const QString& section, const QString& ident) const
{
    return findKey(load(m_fileName), section, ident) != nullptr;
}

void TIniFile::EraseSection(const QString& section)
{
    Parsed p = load(m_fileName);
    Parsed kept;
    kept.eol = p.eol;
    // Header lines carry their own index, so each header of the name goes together with its keys,
    // comments and blank lines; lines before the first header always stay.
    for (const Line& line : p.lines)
        if (!inSection(p, line, section))
            kept.lines.push_back(line);
    // Saving only when a line was removed means a missing file is not created and an unchanged
    // file is not rewritten.
    if (kept.lines.size() != p.lines.size())
        save(m_fileName, kept);
}

void TIniFile::DeleteKey(const QString& section, const QString& ident)
{
    Parsed p = load(m_fileName);
    Parsed kept;
    kept.eol = p.eol;
    // Every match in every section of that name is dropped, not only the one a read would find.
    for (const Line& line : p.lines)
        if (!(line.kind == Line::Key && inSection(p, line, section) && sameName(line.name, ident)))
            kept.lines.push_back(line);
    if (kept.lines.size() != p.lines.size())
        save(m_fileName, kept);
}
