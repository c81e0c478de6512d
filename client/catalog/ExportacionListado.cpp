#include "ExportacionListado.h"

#include "AgrupacionArticulos.h"
#include "DataSet.h"
#include "FormatSettings.h"
#include "XlsTableWriter.h"

#include <cmath>

namespace {

double potencia10(int n)
{
    double p = 1;
    for (int i = 0; i < n; ++i)
        p *= 10;
    return p;
}

struct Escritor {
    TDataSet& ds;
    const std::vector<ColumnaExportada>& columnas;
    std::vector<int> campos;
    XlsTableWriter tabla;
    XlsFormat moneda, entero, grupo;

    void fila(int r)
    {
        const int row = tabla.nextRow();
        XlsSheet& s = tabla.sheet();
        for (size_t c = 0; c < campos.size(); ++c) {
            if (campos[c] < 0)
                continue;
            const QVariant v = ds.RowValue(r, campos[c]);
            if (!v.isValid() || v.isNull())
                continue;
            const TField& f = ds.Fields(campos[c]);
            const int col = int(c);
            switch (f.DataType()) {
            case TFieldType::ftBCD:
                s.writeNumber(row, col, double(v.toLongLong()) / potencia10(f.Scale()),
                              columnas[c].moneda ? moneda : XlsFormat());
                break;
            case TFieldType::ftSmallint:
            case TFieldType::ftInteger:
            case TFieldType::ftLargeint:
                s.writeNumber(row, col, double(v.toLongLong()), entero);
                break;
            case TFieldType::ftFloat: {
                const double d = v.toDouble();
                if (std::isfinite(d))
                    s.writeNumber(row, col, d, columnas[c].moneda ? moneda : XlsFormat());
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
                while (!t.isEmpty() && t.back() == QLatin1Char(' '))
                    t.chop(1);
                if (!t.isEmpty())
                    s.writeText(row, col, t.left(XlsSheet::MaxTextLength));
            }
            }
        }
    }

    void filaGrupo(const QString& texto)
    {
        const int row = tabla.nextRow();
        XlsSheet& s = tabla.sheet();
        s.writeText(row, 0, texto, grupo);
        for (int c = 1; c < int(campos.size()); ++c)
            s.writeBlank(row, c, grupo);
        if (campos.size() > 1)
            s.mergeCells(row, 0, row, int(campos.size()) - 1);
    }
};

}  // namespace

void ExportarListadoXls(const QString& archivo, TDataSet& ds, const std::vector<ColumnaExportada>& columnas,
                        const AgrupacionArticulos* grupos, const QString& tituloRubro, const QString& tituloMarca)
{
    XlsWorkbook libro;
    const XlsFormat titulo = libro.addFormat({QString(), true, XlsColour::Automatic});
    auto cabecera = [&](XlsSheet& s) {
        for (size_t c = 0; c < columnas.size(); ++c) {
            s.writeText(0, int(c), columnas[c].titulo, titulo);
            s.setColumnWidth(int(c), std::min(255.0, std::max(4.0, columnas[c].anchoPixeles / 7.0)));
        }
        return 1;
    };
    Escritor e{ds, columnas, {}, XlsTableWriter(libro, QStringLiteral("Listado"), cabecera),
               libro.addFormat({QStringLiteral("#,##0.00"), false, XlsColour::Automatic}),
               libro.addFormat({QStringLiteral("0"), false, XlsColour::Automatic}),
               libro.addFormat({QString(), true, XlsColour::Automatic})};
    for (const ColumnaExportada& c : columnas) {
        const TField* f = ds.Active() ? ds.FindField(c.campo) : nullptr;
        e.campos.push_back(f ? f->Index() : -1);
    }
    if (grupos) {
        for (const auto& rubro : grupos->rubros) {
            e.filaGrupo(tituloRubro + QStringLiteral(" : ") + rubro.nombre);
            for (const auto& marca : rubro.marcas) {
                e.filaGrupo(tituloMarca + QStringLiteral(" : ") + marca.nombre);
                for (int r : marca.filas)
                    e.fila(r);
            }
        }
    } else if (ds.Active()) {
        ds.FetchAll();
        for (int r = 0; r < ds.RecordCount(); ++r)
            e.fila(r);
    }
    libro.save(archivo);
}
