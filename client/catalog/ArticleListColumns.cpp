/*
 * Builds the column sets of the article list's grids and maps symbol cell texts to a background
 * colour or a picture. Small helpers each fill one kind of column: plain, elastic text, whole
 * code, centred symbol or money. Each list is returned by value, so every caller gets its own copy
 * to adjust.
 */
#include "ArticleListColumns.h"

#include "FormatSettings.h"

namespace {

// Computed once, when this file's statics are initialized, so every price column of every grid
// shares the same display format.
const QString kMoneda = MoneyFormat();

// Every other helper starts from this one; a hidden column still carries its caption and width.
TGridColumn col(const char* campo, const QString& titulo, int ancho, bool visible = true)
{
    TGridColumn c;
    c.FieldName = QLatin1String(campo);
    c.Caption = titulo;
    c.Width = ancho;
    c.Visible = visible;
    return c;
}

// A long text: it takes the room the other columns leave.
TGridColumn texto(const char* campo, const QString& titulo, int ancho, bool visible = true)
{
    TGridColumn c = col(campo, titulo, ancho, visible);
    c.Elastic = true;
    return c;
}

// A text read whole or not at all (a code): it shows whole.
TGridColumn entero(const char* campo, const QString& titulo, int ancho, bool visible = true)
{
    TGridColumn c = col(campo, titulo, ancho, visible);
    c.Whole = true;
    return c;
}

// Symbol columns are fixed at 36 wide and centred, so the one- or two-character marks line up in
// their cells.
TGridColumn simbolo(const char* campo, const QString& titulo)
{
    TGridColumn c = col(campo, titulo, 36);
    c.Alignment = Qt::AlignCenter;
    return c;
}

// Prices take the shared money format, right-aligned; the width defaults to 130 unless the grid
// passes its own, as the equivalents grid does with 100 and 90.
TGridColumn precio(const char* campo, const QString& titulo, int ancho = 130, bool visible = true)
{
    TGridColumn c = col(campo, titulo, ancho, visible);
    c.DisplayFormat = kMoneda;
    c.Alignment = Qt::AlignRight | Qt::AlignVCenter;
    return c;
}

}  // namespace

// The six symbol columns lead. NOMBRECOMPLETO is the visible name, while ARTICULO, a second
// "Nombre", starts hidden. The four PV_FINAL columns carry no caption here.
std::vector<TGridColumn> ColumnasArticulos()
{
    return {
        simbolo("SIMBOL_OFERTA", QStringLiteral("Of.")),
        simbolo("SIMBOL_NOVEDAD", QStringLiteral("Nov.")),
        simbolo("SIMBOL_CAMBIO_PRECIO", QStringLiteral("C. P")),
        simbolo("SIMBOL_EQUIVALENTE", QStringLiteral("Equiv.")),
        simbolo("SIMBOL_PARTE", QStringLiteral("Parte")),
        simbolo("SIMBOL_DISCONTINUO", QStringLiteral("Disc.")),
        col("ARTICULO", QStringLiteral("Nombre"), 300, false),
        entero("CODIGO", QStringLiteral("Código"), 100),
        col("RUBRO", QStringLiteral("Rubro"), 150, false),
        col("MARCA", QStringLiteral("Marca Producto"), 150, false),
        entero("NUMERO", QStringLiteral("Número Pieza"), 100, false),
        texto("NP_DESCRIPCION", QStringLiteral("Descripción Nro Pieza"), 200, false),
        texto("NOMBRECOMPLETO", QStringLiteral("Nombre"), 400),
        col("DESCRIPCION", QString(), 100, false),
        col("CODIGOFABRICANTE", QString(), -1, false),
        precio("PRECIO_COMPRA", QStringLiteral("Precio de KVZ sin IVA")),
        precio("PRECIO_COSTO_FINAL", QStringLiteral("Precio Final de KVZ")),
        precio("PV_FINAL1", QString()),
        precio("PV_FINAL2", QString()),
        precio("PV_FINAL3", QString()),
        precio("PV_FINAL4", QString()),
        col("ENOFERTA", QString(), -1, false),
        col("NOVEDAD", QString(), -1, false),
        col("ID_MARCA", QString(), -1, false),
        col("ID_RUBRO", QString(), -1, false),
        col("ID_ARTICULO", QString(), -1, false),
    };
}

std::vector<TGridColumn> ColumnasAplicaciones()
{
    return {
        col("MARCA_VEHICULO", QStringLiteral("Marca"), 260),
        col("MODELO", QStringLiteral("Modelo"), 287),
        texto("DESC_APLIC", QStringLiteral("Descripción Aplicación"), 375),
        texto("DESC_MODELO", QStringLiteral("Descripción Modelo"), 328),
        col("ID_APLICACION_ARTICULO", QString(), -1, false),
        col("ID_MODELO", QString(), -1, false),
        col("ID_MARCAVEHICULO", QString(), -1, false),
    };
}

std::vector<TGridColumn> ColumnasEquivalentes()
{
    // Check-box columns for the EXCLUIR and BAJA flags, 60 wide and centred.
    auto marca = [](const char* campo, const QString& titulo) {
        TGridColumn c = col(campo, titulo, 60);
        c.Kind = TGridColumnKind::Check;
        c.Alignment = Qt::AlignCenter;
        return c;
    };
    return {
        entero("CODIGO", QStringLiteral("Código"), 100),
        // The name tells the articles apart: it shows whole, the
        // description takes what is left.
        entero("NOMBRE", QStringLiteral("Nombre"), 200),
        col("MARCA", QStringLiteral("Marca"), 150),
        precio("PRECIO_COMPRA", QStringLiteral("Precio de KVZ sin IVA")),
        precio("PRECIO_COSTO_FINAL", QStringLiteral("Precio final de KVZ"), 100),
        precio("PV_FINAL1", QString(), 90, false),
        precio("PV_FINAL2", QString(), 90, false),
        precio("PV_FINAL3", QString(), 90, false),
        texto("DESCRIPCION", QStringLiteral("Descripción"), 300),
        marca("EXCLUIR", QStringLiteral("Excluir")),
        marca("BAJA", QStringLiteral("Baja")),
        col("ID_ARTICULO", QString(), -1, false),
    };
}

// The field and the trimmed value must both match: "$ " in SIMBOL_OFERTA is coloured, but "$"
// under SIMBOL_NOVEDAD is not. Price-change and discontinued symbols get no colour here; they are
// drawn as pictures.
std::optional<QColor> ColorSimbolo(const QString& campo, const QString& valor)
{
    const QString v = valor.trimmed();
    if (campo == QLatin1String("SIMBOL_OFERTA") && v == QLatin1String("$"))
        return QColor(166, 202, 240);
    if (campo == QLatin1String("SIMBOL_NOVEDAD") && v == QLatin1String("!"))
        return QColor(192, 220, 192);
    if (campo == QLatin1String("SIMBOL_EQUIVALENTE") && v == QLatin1String("="))
        return QColor(239, 234, 122);
    if (campo == QLatin1String("SIMBOL_PARTE") && v == QLatin1String("R"))
        return QColor(128, 128, 0);
    return std::nullopt;
}

// Only the value is checked, not the column: any cell whose trimmed text is "-", "+" or "||" gets
// the matching picture, and everything else gets none.
ImagenSimbolo ImagenDeSimbolo(const QString& valor)
{
    const QString v = valor.trimmed();
    if (v == QLatin1String("-"))
        return ImagenSimbolo::BajaPrecio;
    if (v == QLatin1String("+"))
        return ImagenSimbolo::SubaPrecio;
    if (v == QLatin1String("||"))
        return ImagenSimbolo::Discontinuo;
    return ImagenSimbolo::Ninguna;
}
