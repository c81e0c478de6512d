/*
 * Writes dataset rows into an .xls workbook through XlsTableWriter. The constructor maps each
 * column to a field index once. Fila turns one row's values into cells by field type, and
 * FilaGrupo writes bold merged caption rows while keeping the stack of open group captions. The
 * writer's callback runs when a sheet starts: it writes the header and writes that stack again.
 * ExportarListadoXls drives the table by the given grouping or over every fetched row, then saves.
 */
#include "ExportacionListado.h"

#include "AgrupacionArticulos.h"
#include "DataSet.h"
#include "FormatSettings.h"

#include <cmath>

namespace {

// Multiplies by ten n times; n of 0 or less gives 1, and Scale 2 gives 100.
double potencia10(int n)
{
    double p = 1;
    for (int i = 0; i < n; ++i)
        p *= 10;
    return p;
}

}  // namespace

// Members are built in declaration order: m_libro first, so the formats can be added to it, and
// m_tabla last, after the columns, formats and m_grupos that its sheet callback reads.
TTablaXls::TTablaXls(TDataSet& ds, std::vector<ColumnaExportada> columnas)
    : m_ds(ds),
      m_columnas(std::move(columnas)),
      m_titulo(m_libro.addFormat({QString(), true, XlsColour::Automatic})),
      m_moneda(m_libro.addFormat({QStringLiteral("#,##0.00"), false, XlsColour::Automatic})),
      m_entero(m_libro.addFormat({QStringLiteral("0"), false, XlsColour::Automatic})),
      m_grupo(m_titulo),
      m_tabla(m_libro, QStringLiteral("Listado"), [this](XlsSheet& s) {
          for (size_t c = 0; c < m_columnas.size(); ++c) {
              s.writeText(0, int(c), m_columnas[c].titulo, m_titulo);
              // Pixels become character widths at 7 per character, kept between 4 and 255: 100 px
              // gives about 14.3 and 350 px gives 50.
              s.setColumnWidth(int(c), std::min(255.0, std::max(4.0, m_columnas[c].anchoPixeles / 7.0)));
          }
          // A sheet that goes on with a group's rows says again whose they are.
          int fila = 1;
          for (const QString& grupo : m_grupos)
              escribirGrupo(s, fila++, grupo);
          // The first free row: with two open groups, data starts at row 3.
          return fila;
      })
{
    for (const ColumnaExportada& c : m_columnas) {
        // An inactive dataset or a missing field gives -1, and Fila skips that column.
        const TField* f = ds.Active() ? ds.FindField(c.campo) : nullptr;
        m_campos.push_back(f ? f->Index() : -1);
    }
}

void TTablaXls::Fila(int r)
{
    const int row = m_tabla.nextRow();
    XlsSheet& s = m_tabla.sheet();
    for (size_t c = 0; c < m_campos.size(); ++c) {
        if (m_campos[c] < 0)
            continue;
        const QVariant v = m_ds.RowValue(r, m_campos[c]);
        if (!v.isValid() || v.isNull())
            continue;
        const TField& f = m_ds.Fields(m_campos[c]);
        const int col = int(c);
        switch (f.DataType()) {
        case TFieldType::ftBCD:
            // BCD arrives as a scaled integer: 12345 with Scale 2 is written as 123.45, with the
            // currency format only for moneda columns.
            s.writeNumber(row, col, double(v.toLongLong()) / potencia10(f.Scale()),
                          m_columnas[c].moneda ? m_moneda : XlsFormat());
            break;
        case TFieldType::ftSmallint:
        case TFieldType::ftInteger:
        case TFieldType::ftLargeint:
            s.writeNumber(row, col, double(v.toLongLong()), m_entero);
            break;
        case TFieldType::ftFloat: {
            const double d = v.toDouble();
            // NaN and infinity leave the cell blank.
            if (std::isfinite(d))
                s.writeNumber(row, col, d, m_columnas[c].moneda ? m_moneda : XlsFormat());
            break;
        }
        case TFieldType::ftDate:
            s.writeText(row, col, DateToStr(v.toDate()));
            break;
        case TFieldType::ftDateTime:
            s.writeText(row, col, DateTimeToStr(v.toDateTime()));
            break;
        default: {
            QString t = v.toString();
            // Trailing spaces are dropped, so an all-space value leaves the cell blank.
            while (!t.isEmpty() && t.back() == QLatin1Char(' '))
                t.chop(1);
            if (t.isEmpty())
                break;
            if (t.size() > XlsSheet::MaxTextLength)
                t.truncate(XlsSheet::MaxTextLength);
            if (m_columnas[c].textoUnico)
                s.writeUniqueText(row, col, t);
            else
                s.writeText(row, col, t);
        }
        }
    }
}

void TTablaXls::FilaGrupo(const QString& texto, int nivel)
{
    // Closed before the row is placed: a new sheet repeats only the groups
    // around this one.
    m_grupos.resize(std::min(m_grupos.size(), size_t(std::max(0, nivel))));
    const int row = m_tabla.nextRow();
    escribirGrupo(m_tabla.sheet(), row, texto);
    m_grupos.push_back(texto);
}

void TTablaXls::escribirGrupo(XlsSheet& s, int row, const QString& texto)
{
    // Blank cells in the group format keep the whole merged range bold; merging happens only when
    // there are at least two columns.
    s.writeText(row, 0, texto.left(XlsSheet::MaxTextLength), m_grupo);
    for (int c = 1; c < int(m_campos.size()); ++c)
        s.writeBlank(row, c, m_grupo);
    if (m_campos.size() > 1)
        s.mergeCells(row, 0, row, int(m_campos.size()) - 1);
}

void TTablaXls::Guardar(const QString& archivo)
{
    m_libro.save(archivo);
}

void ExportarListadoXls(const QString& archivo, TDataSet& ds, const std::vector<ColumnaExportada>& columnas,
                        const AgrupacionArticulos* grupos, const QString& tituloRubro, const QString& tituloMarca)
{
    TTablaXls tabla(ds, columnas);
    if (grupos) {
        for (const auto& rubro : grupos->rubros) {
            tabla.FilaGrupo(tituloRubro + QStringLiteral(" : ") + rubro.nombre);
            for (const auto& marca : rubro.marcas) {
                tabla.FilaGrupo(tituloMarca + QStringLiteral(" : ") + marca.nombre, 1);
                for (int r : marca.filas)
                    tabla.Fila(r);
            }
        }
    } else if (ds.Active()) {
        // Fetches everything first so RecordCount covers every row.
        ds.FetchAll();
        for (int r = 0; r < ds.RecordCount(); ++r)
            tabla.Fila(r);
    }
    tabla.Guardar(archivo);
}
