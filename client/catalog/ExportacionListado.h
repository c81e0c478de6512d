#pragma once

#include <QString>

#include <vector>

class TDataSet;
struct AgrupacionArticulos;

// One column of the list as the screen shows it.
struct ColumnaExportada {
    QString campo;
    QString titulo;
    int anchoPixeles = 100;
    bool moneda = false;  // shown with two decimals
};

// Writes the article list to an Excel 97 (.xls) file: a header row with the
// captions of the visible columns in screen order, then the rows; numbers
// as number cells, NULL values as blank cells. With a grouping, each category
// and each brand inside it starts with a bold group row ("Rubro : Frenos")
// over all columns, as the grouped grid shows them. A list longer than one
// sheet continues on further sheets that repeat the header.
//
// Reads every row of the dataset without moving its cursor. Throws (XlsError
// and the dataset's errors) when the file cannot be written; the file is then
// left as it was.
void ExportarListadoXls(const QString& archivo, TDataSet& ds, const std::vector<ColumnaExportada>& columnas,
                        const AgrupacionArticulos* grupos, const QString& tituloRubro, const QString& tituloMarca);
