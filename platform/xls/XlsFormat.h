#pragma once

#include "Exception.h"

#include <QString>
#include <QtGlobal>

// What the workbook writer throws: a limit of the file format was reached, a
// value cannot be stored, or the file could not be written. The message is
// meant for a log or an error box as it stands.
class XlsError : public Exception {
public:
    using Exception::Exception;
};

// Font colours: the entries of the standard Excel 97 palette (their index in
// the file), plus the automatic colour (black on a white sheet).
enum class XlsColour : quint16 {
    Automatic = 0x7FFF,
    Black = 8,
    White = 9,
    Red = 10,
    BrightGreen = 11,
    Blue = 12,
    Yellow = 13,
    Magenta = 14,
    Cyan = 15,
    DarkRed = 16,
    Green = 17,
    Navy = 18,
    Olive = 19,
    Purple = 20,
    Teal = 21,
    Silver = 22,
    Grey = 23,
    DarkBlue = 30,
    Orange = 52,
};

// The look of a cell, registered once per workbook with
// XlsWorkbook::addFormat and then used by handle for any number of cells.
struct XlsStyle {
    // Excel number format code with '.' as decimal point and ',' as thousands
    // separator, whatever the reader's locale: "0", "#,##0.00", ... Empty
    // means General. At most 255 characters.
    QString numberFormat;
    bool bold = false;
    XlsColour fontColour = XlsColour::Automatic;
};

// Handle to a registered style. A default-constructed handle is the plain
// cell (General format, default font) and is valid in every workbook; others
// are valid only in the workbook that made them.
class XlsFormat {
public:
    XlsFormat() = default;

    friend bool operator==(XlsFormat a, XlsFormat b) { return a.m_xf == b.m_xf; }

private:
    friend class XlsWorkbook;
    friend class XlsSheet;
    explicit XlsFormat(quint16 xf) : m_xf(xf) {}

    // Index of the cell's XF record; 15 is the default cell XF.
    quint16 m_xf = 15;
};
