#pragma once

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>

#include <gtest/gtest.h>

// What python3-xlrd, an independent reader, finds in an .xls file: per
// sheet its name, the rows of cell values (null for empty and blank cells),
// of cell types, of number formats and of bold fonts, and the merged ranges
// (first row, row past the last, first column, column past the last).
inline QJsonObject LeerXls(const QString& archivo)
{
    static const char* script = R"PY(
import json, sys, xlrd
book = xlrd.open_workbook(sys.argv[1], formatting_info=True)
def xf(c): return book.xf_list[c.xf_index]
out = []
for sh in book.sheets():
    rows = [sh.row(r) for r in range(sh.nrows)]
    out.append({"name": sh.name,
                "values": [[None if c.ctype in (0, 6) else c.value for c in row] for row in rows],
                "types": [[c.ctype for c in row] for row in rows],
                "formats": [[book.format_map[xf(c).format_key].format_str for c in row] for row in rows],
                "bold": [[book.font_list[xf(c).font_index].weight >= 700 for c in row] for row in rows],
                "merged": [list(m) for m in sh.merged_cells]})
json.dump({"sheets": out}, sys.stdout)
)PY";
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromLatin1(script), archivo});
    EXPECT_TRUE(p.waitForFinished(120000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}
