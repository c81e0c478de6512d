#pragma once

#include "XlsTableWriter.h"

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
    // Texts of the column are seldom repeated (codes, names): each is stored
    // without a search for an equal one (XlsSheet::writeUniqueText).
    bool textoUnico = false;
};

// A table of dataset rows in an Excel 97 (.xls) workbook: a bold header row
// with the columns' captions, then the rows as they are added; numbers as
// number cells, NULL values as blank cells; group rows in bold, merged over
// all columns. A table longer than one sheet continues on further sheets that
// repeat the header and the group rows its first rows belong to.
//
// Rows are read with RowValue, so the dataset's cursor does not move. A
// column whose field the dataset lacks stays empty.
class TTablaXls {
public:
    TTablaXls(TDataSet& ds, std::vector<ColumnaExportada> columnas);
    TTablaXls(const TTablaXls&) = delete;
    TTablaXls& operator=(const TTablaXls&) = delete;

    // The dataset's row at position `fila`.
    void Fila(int fila);
    // A group caption ("Rubro : Frenos") over all columns. `nivel` 0 is the
    // outermost group; a caption closes the open groups of its level and the
    // levels inside it.
    void FilaGrupo(const QString& texto, int nivel = 0);
    // Writes the file: complete under its name, or, when it cannot be
    // written (XlsError), the file that was there stays as it was.
    void Guardar(const QString& archivo);

private:
    void escribirGrupo(XlsSheet& s, int fila, const QString& texto);

    XlsWorkbook m_libro;
    TDataSet& m_ds;
    std::vector<ColumnaExportada> m_columnas;
    std::vector<int> m_campos;
    XlsFormat m_titulo, m_moneda, m_entero, m_grupo;
    // The captions of the groups the next row belongs to, outermost first.
    std::vector<QString> m_grupos;
    XlsTableWriter m_tabla;
};

// Writes the article list to an Excel 97 (.xls) file (TTablaXls): the
// visible columns in screen order. With a grouping, each category and each
// brand inside it starts with a bold group row ("Rubro : Frenos"), as the
// grouped grid shows them.
//
// Reads every row of the dataset without moving its cursor. Throws (XlsError
// and the dataset's errors) when the file cannot be written; the file is then
// left as it was.
void ExportarListadoXls(const QString& archivo, TDataSet& ds, const std::vector<ColumnaExportada>& columnas,
                        const AgrupacionArticulos* grupos, const QString& tituloRubro, const QString& tituloMarca);
