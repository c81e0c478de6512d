#pragma once

#include <QString>
#include <QStringList>

// An ini file read and written the way the Windows profile functions do it:
// section and key names ignore letter case, values are trimmed and taken
// literally (no escapes, no quotes removed), the first match wins, a line whose
// first non-blank character is ';' is a comment, and the bytes are ISO8859_1.
//
// Nothing is cached: every read parses the file as it is on disk now, so a
// change made by another program (or another TIniFile) is seen at once. A
// missing file reads as empty; the first write creates it.
//
// Writes change only the lines they concern and keep everything else (other
// sections, comments, blank lines, order, the file's line endings). The new
// contents go to a temporary file in the same folder that is synced and then
// renamed over the old one, so a crash leaves either the old or the new file.
//
// Reads never throw. Writes throw Exception with "No pudo escribirse en <path>"
// when the file cannot be written, and refuse (also with an Exception) names
// or values that the file format cannot hold: line breaks anywhere, '=' in a
// key, ']' in a section name, characters outside ISO8859_1. Empty names are
// allowed: WriteString("11274", "", "") writes the line "=" under [11274].
class TIniFile {
public:
    explicit TIniFile(QString fileName);

    const QString& FileName() const { return m_fileName; }

    // The trimmed value of the first key of that name in the section; Default
    // when the section or the key is missing. A key with an empty value reads
    // as the empty text, not as Default.
    QString ReadString(const QString& section, const QString& ident, const QString& defaultValue) const;
    // The value as a 32-bit integer: decimal with an optional sign, or
    // hexadecimal after "$" or "0x". Anything else (also out of range) gives
    // Default.
    int ReadInteger(const QString& section, const QString& ident, int defaultValue) const;
    // ReadInteger with Default as 1 or 0; any value other than 0 is true.
    bool ReadBool(const QString& section, const QString& ident, bool defaultValue) const;

    void WriteString(const QString& section, const QString& ident, const QString& value);
    void WriteInteger(const QString& section, const QString& ident, int value);
    void WriteBool(const QString& section, const QString& ident, bool value); // "1" / "0"

    // Key names of the section, in file order, as written in the file.
    QStringList ReadSection(const QString& section) const;
    // Section names in file order, each name once (the first spelling).
    QStringList ReadSections() const;
    // "key=value" lines of the section in file order, values trimmed.
    QStringList ReadSectionValues(const QString& section) const;

    bool SectionExists(const QString& section) const;
    bool ValueExists(const QString& section, const QString& ident) const;

    // Remove the section with all its lines (every section of that name).
    void EraseSection(const QString& section);
    // Remove every line of that key in the section. Missing ones are no error.
    void DeleteKey(const QString& section, const QString& ident);

private:
    QString m_fileName;
};
