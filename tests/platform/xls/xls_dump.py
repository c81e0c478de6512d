#!/usr/bin/python3
"""Reads an .xls file with xlrd and prints what a reader sees as JSON.

usage: xls_dump.py FILE [--values | --sparse]

Every sheet gives its name, size, merged ranges, column widths and cells.
Cells are objects with type, value, number format, bold and font colour,
or with --values just the values (null for empty and blank cells), which
keeps large sheets quick, or with --sparse as [row, column, value] for the
cells that hold a value. "records" counts the record types of the Workbook
stream and "extsst" says whether the string index points at the strings.
"""
import json
import struct
import sys

import xlrd
from xlrd import compdoc
from xlrd.book import unpack_SST_table

TYPES = {
    xlrd.XL_CELL_EMPTY: "empty",
    xlrd.XL_CELL_TEXT: "text",
    xlrd.XL_CELL_NUMBER: "number",
    xlrd.XL_CELL_DATE: "date",
    xlrd.XL_CELL_BOOLEAN: "boolean",
    xlrd.XL_CELL_ERROR: "error",
    xlrd.XL_CELL_BLANK: "blank",
}


def records(stream):
    pos = 0
    while pos + 4 <= len(stream):
        rtype, length = struct.unpack_from("<HH", stream, pos)
        yield pos, rtype, stream[pos + 4:pos + 4 + length]
        pos += 4 + length


def shared_strings(stream):
    pieces = None
    for _, rtype, data in records(stream):
        if rtype == 0x00FC:
            pieces = [data]
        elif pieces is not None and rtype == 0x003C:
            pieces.append(data)
        elif pieces is not None:
            break
    if not pieces:
        return []
    unique = struct.unpack_from("<I", pieces[0], 4)[0]
    return unpack_SST_table(pieces, unique)[0]


def check_extsst(stream):
    """Each index entry must point at the header of every dsst-th string,
    inside an SST or CONTINUE record at the stated offset."""
    strings = shared_strings(stream)
    starts = {pos: rtype for pos, rtype, _ in records(stream)}
    for pos, rtype, data in records(stream):
        if rtype != 0x00FF:
            continue
        dsst = struct.unpack_from("<H", data, 0)[0]
        count = (len(data) - 2) // 8
        expected = (len(strings) + dsst - 1) // dsst if strings else 0
        if count != expected:
            return False
        for k in range(count):
            ib, cb, _ = struct.unpack_from("<IHH", data, 2 + 8 * k)
            if starts.get(ib - cb) not in (0x00FC, 0x003C):
                return False
            if struct.unpack_from("<H", stream, ib)[0] != len(strings[k * dsst].encode("utf-16-le")) // 2:
                return False
        return True
    return False


def main():
    path = sys.argv[1]
    values_only = "--values" in sys.argv[2:]
    sparse = "--sparse" in sys.argv[2:]
    book = xlrd.open_workbook(path, formatting_info=True, logfile=sys.stderr, ragged_rows=sparse)
    with open(path, "rb") as f:
        stream = compdoc.CompDoc(f.read(), logfile=sys.stderr).get_named_stream("Workbook")
    counts = {}
    for _, rtype, _ in records(stream):
        key = "0x%04X" % rtype
        counts[key] = counts.get(key, 0) + 1

    sheets = []
    for sh in book.sheets():
        rows = []
        for r in range(sh.nrows if not sparse else 0):
            row = []
            for c in range(sh.ncols):
                cell = sh.cell(r, c)
                if values_only:
                    row.append(None if cell.ctype in (xlrd.XL_CELL_EMPTY, xlrd.XL_CELL_BLANK) else cell.value)
                    continue
                xf = book.xf_list[cell.xf_index]
                font = book.font_list[xf.font_index]
                row.append({
                    "type": TYPES[cell.ctype],
                    "value": cell.value,
                    "format": book.format_map[xf.format_key].format_str,
                    "bold": bool(font.bold),
                    "colour": font.colour_index,
                })
            rows.append(row)
        if sparse:
            for r in range(sh.nrows):
                for c, cell in enumerate(sh.row(r)):
                    if cell.ctype not in (xlrd.XL_CELL_EMPTY, xlrd.XL_CELL_BLANK):
                        rows.append([r, c, cell.value])
        sheets.append({
            "name": sh.name,
            "nrows": sh.nrows,
            "ncols": sh.ncols,
            "merged": [list(m) for m in sh.merged_cells],
            "widths": {str(c): info.width for c, info in sh.colinfo_map.items()},
            "cells": rows,
        })
    json.dump({"sheets": sheets, "records": counts, "extsst": check_extsst(stream)}, sys.stdout)


if __name__ == "__main__":
    main()
