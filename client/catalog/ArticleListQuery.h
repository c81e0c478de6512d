#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>
#include <utility>
#include <vector>

// The article list's filters as they stand when the list is refreshed: one
// plain value the window fills from its controls. A filter applies when its
// box is checked; its editor's value is read only then.
struct ArticleListFilter {
    enum class Orden { Ninguno = -1, Codigo = 0, Nombre = 1, Marca = 2 };

    // Group "Vehículo".
    bool marcaVehiculo = false;            // dxchbMV
    std::optional<int> idMarcaVehiculo;    // dxlckbMarcaVehiculo; empty when the box holds no value
    bool modelo = false;                   // dxchbModeloMult
    QString modeloTexto;                   // eModeloSelMult
    bool descAplicacion = false;           // dxchbDescAplic
    QString descAplicacionTexto;           // dxeDescAplic

    // Group "Artículo".
    bool codigo = false;                   // dxchbCodigo
    QString codigoTexto;                   // dxeCodigo
    bool marca = false;                    // dxchbMarca
    std::optional<int> idMarca;            // dxlckbMarca
    bool descripcion = false;              // dxchbDescripcion
    QString descripcionTexto;              // mDescripcion

    // The category frame: its "Rubro" and "Incluir subrubros" boxes and the
    // ID_RUBRO of its current category.
    bool rubro = false;
    bool subRubros = false;
    int idRubro = -1;
    // With "Incluir subrubros": the category and its descendants, read when
    // the list is refreshed. Empty: the statement joins the subtree
    // procedure instead of naming them.
    std::vector<int> idsSubRubros;

    bool oferta = false;                   // chbOferta
    bool novedad = false;                  // chbNovedad
    QDate novedadDesde, novedadHasta;      // deNovedadDesde, deNovedadHasta
    bool cambioPrecio = false;             // chbCambioPrecio
    bool numeroPieza = false;              // chbNumeroPieza
    QString numeroPiezaTexto;              // eNumeroPieza
    bool discontinuos = false;             // chbDiscontinuos

    bool buscar = false;                   // chbSeleccionMultiple
    QStringList buscarEntradas;            // FListaContencion
    bool contencion = false;               // dxchbContencion
    QString contencionTexto;               // dxeContencion

    Orden orden = Orden::Codigo;           // peOrden

    // Only articles still sold (BAJA not 'S'): the article export lists
    // these alone, under the same filters as the list.
    bool sinBajas = false;
};

// The catalog's indexes that the list can walk, found by what they index
// (single-column, ascending, active), not by name: a catalog made elsewhere
// may name them otherwise or lack some. Empty names: no walk.
struct IndicesCatalogo {
    QString articuloCodigo, articuloNombre, articuloMarca, articuloRubro, articuloClave;
    QString marcaClave, marcaNombre, rubroClave;
    QString aplicacionArticulo, aplicacionModelo, modeloClave, modeloMarcaVehiculo, marcaVehiculoClave;
    QString numeroPiezaArticulo;
    // ARTICULO.NOMBRE sorts as the list's name without vehicles (a cast of
    // it to the database's character set and default collation).
    bool nombreOrdenaComoCast = false;
    // The schema guarantees that every application names an existing model
    // and every model an existing vehicle brand (the column is NOT NULL with
    // a foreign key to the other table's key). A catalog made elsewhere may
    // hold ids that name nothing.
    bool aplicacionConModelo = false;
    bool modeloConMarcaVehiculo = false;
    // The names of articles, models and vehicle brands are never NULL in
    // ARTICULO and all three compare as plain text (the database's character
    // set, default collation): the list's name under a vehicle brand then
    // sorts as its model's name and the article's name joined by a blank.
    bool nombresVehiculoComoTexto = false;
};

// A statement with ":name" markers and the values to bind to them.
struct BoundStatement {
    QString sql;
    std::vector<std::pair<QString, QVariant>> params;
};

// Builds the article list's statement from a filter value, in the four
// clause steps of the list window. Every typed text, date and key is a bound
// parameter; only the program's own constants are literals.
//
// The vehicle joins (applications, models, vehicle brands) are added only
// while a vehicle filter is checked, and the part-number join only while
// "Nº de Pieza" is; both multiply rows (an article is listed once per
// application, once per part number). A join is an inner join when the
// conditions reject every row without its partner, or when the catalog's
// schema guarantees the partner of every row that has the join before it
// (IndicesCatalogo): the same rows as outer joins, found from the filter
// instead of by probing every article.
class ArticleListQuery {
public:
    explicit ArticleListQuery(ArticleListFilter filter) : m_filter(std::move(filter)) {}

    // True when a vehicle filter box is checked ("Marca" of the vehicle,
    // "Descripción Aplicación", "Buscar", "Modelo").
    static bool ConFiltroVehiculo(const ArticleListFilter& f);
    // The words of a text: split at blanks and line breaks, no empty word.
    static QStringList SepararPalabras(const QString& text);
    // The items of the model box: runs of blanks and control characters
    // separate them; a part in double quotes stays one item ("" inside it is
    // one quote); each item trimmed.
    static QStringList ElementosModelo(const QString& text);

    // The clause steps; each answers the lines it adds.
    QStringList ArmarSelect() const;
    QString ArmarFrom() const;
    // Records the values of its markers in params().
    QString ArmarWhere();
    QString ArmarOrderBy() const;

    // How the engine finds the rows in the list's order. Without indexes
    // (the default) the engine chooses alone, and its choice follows the
    // catalog's index statistics: with them it sorts the whole catalog
    // before the first row of the unfiltered list. With indexes the plan is
    // named, whatever the statistics: the order "Nombre" without vehicles
    // names the article's name column (same order, and the engine can walk
    // its index); Recorrer(true) asks for a walk of the ordering index that
    // looks up the joined rows of each row in turn, skipping by their own
    // indexes the articles of other categories and brands: the first rows
    // come at once instead of after sorting the whole result. A walk that
    // meets few matching rows reads the whole catalog, so with filters the
    // caller weighs it (ArmarSondeo) against OrdenarDesde: the rows that one
    // filter finds by its index (Fuente), sorted once.
    // The subtree's categories (see ArticleListFilter::idsSubRubros).
    void NombrarSubRubros(std::vector<int> ids) { m_filter.idsSubRubros = std::move(ids); }
    void UsarIndices(IndicesCatalogo indices) { m_indices = std::move(indices); }
    // Every vehicle and part-number join an outer join, as the list's steps
    // have always written them: the same rows, which the engine may read
    // much more slowly (the yardstick of the list's benchmark).
    void JoinsExternos(bool si) { m_externos = si; }
    void Recorrer(bool si)
    {
        m_recorrer = si;
        if (si)
            m_fuente = Fuente::Ninguna;
    }
    // True when there is such a walk for these filters, order and indexes.
    bool RecorridoPosible() const;

    // Where a sort of the list's rows starts: every article (or every part
    // number, under "Nº de Pieza") read whole, or the rows that a filter
    // finds by its index: the categories', the brand's, the vehicle brand's
    // models' applications, the applications of the models named.
    enum class Fuente { Ninguna, Articulos, NumerosDePieza, Rubros, Marca, MarcaVehiculo, Modelos };
    // The sources that these filters, this order and the catalog's indexes
    // allow, those found by an index first (Acotada).
    std::vector<Fuente> FuentesPosibles() const;
    static bool Acotada(Fuente f) { return f != Fuente::Articulos && f != Fuente::NumerosDePieza; }
    // The walk skips the articles outside these sources by their indexes,
    // reading no more of them than a sort would.
    static bool SaltadaPorElRecorrido(Fuente f) { return f == Fuente::Rubros || f == Fuente::Marca; }
    // The rows are read from `f` and sorted once (Ninguna: the engine
    // chooses).
    void OrdenarDesde(Fuente f)
    {
        m_fuente = f;
        if (f != Fuente::Ninguna)
            m_recorrer = false;
    }
    Fuente FuenteElegida() const { return m_fuente; }
    // Counts the rows that a source found by an index gives, up to `tope`.
    BoundStatement ArmarConteo(Fuente f, int tope);
    // True when a condition is on the walk's own column (a code's fragment
    // under the order "Código"): its matches stand together in the walk,
    // wherever they begin, so its first articles tell nothing of them.
    bool FiltraLaColumnaDelOrden() const;

    // Under a vehicle brand the order "Nombre" is the model's name, then the
    // article's name, which no index gives. So the rows can be read in
    // stretches of the brand's model names, each sorted alone: the first
    // screen waits only for the first stretch. Each stretch reads its own
    // models' rows by index, so reading them all costs what one sort of the
    // whole result does. True when the filters, the order and the catalog
    // (its names and indexes) allow it; then the caller reads the brand's
    // model names and hands the stretches' limits to PartirPorModelos.
    bool TramosPosibles() const;
    // The stretches: each limit is the last model name of a stretch, in the
    // database's order; the last stretch takes the names after the last
    // limit. No limit: one sort of the whole result.
    void PartirPorModelos(QStringList limites) { m_tramos = std::move(limites); }
    // True when Build() reads in stretches: its statement is not the clause
    // steps' lines put together.
    bool PorTramos() const { return !m_tramos.isEmpty() && TramosPosibles(); }
    // The limits of the stretches for the brand's model names, as the
    // database sorts them: stretches of 1, 1, 2, 4, ... names, so that the
    // first is small and there are few. Two names whose rows can interleave
    // in the list's order or come in another order than the names' own
    // (one name is the other followed by a blank or a control character and
    // more, or equal but for trailing blanks) stay in one stretch.
    static QStringList LimitesDeTramos(const QStringList& nombres);
    // True when a condition other than the base one applies (a walk then
    // skips rows, and is worth it only when enough rows match).
    bool ConFiltros();
    // The plan line, or empty (no walk or source asked for, or none
    // possible).
    QString ArmarPlan() const;
    // Counts the rows that the first `articulos` articles of the walk give,
    // up to `filas` (only when RecorridoPosible); articles that the walk
    // skips by the category's and brand's indexes are not counted.
    BoundStatement ArmarSondeo(int articulos, int filas);

    // Counts the rows that the first `cuantas` rows of a source read whole
    // (Articulos, NumerosDePieza), as they are stored, give, up to `filas`
    // (of part numbers, those of the part-number condition): how many rows
    // match over the catalog, whatever the list's order.
    BoundStatement ArmarMuestra(Fuente entera, int cuantas, int filas);

    // The steps in order (with the plan before the ordering), lines joined
    // by line breaks.
    BoundStatement Build();
    // The statement that reads the whole list at least cost: the stretches
    // are quick to the first rows, but read whole they cost more than one
    // sort of the same rows (their parameters are Build()'s, less the
    // stretches' limits). Otherwise Build()'s statement.
    BoundStatement BuildWhole() const;

    const std::vector<std::pair<QString, QVariant>>& params() const { return m_params; }
    const ArticleListFilter& filter() const { return m_filter; }

    // Result positions the ordering refers to.
    static constexpr int kPosCodigo = 8;
    static constexpr int kPosMarca = 24;
    static constexpr int kPosNombreConVehiculo = 35;
    static constexpr int kPosNombreSinVehiculo = 31;

    // At most this many categories are named in the statement; a larger
    // subtree joins the subtree procedure.
    static constexpr int kMaxRubrosEnLista = 1000;

private:
    bool filtraModelo() const;
    bool filtraMarcaVehiculo() const;
    bool modeloRequerido() const;
    bool aplicacionInterna() const;
    bool modeloInterno() const;
    bool marcaVehiculoInterna() const;
    bool rubroConHijos() const;
    bool rubrosEnLista() const;
    bool ordenNombreDeArticulo() const;
    QStringList armarSelect(bool nombresUnicos) const;
    QString planFuente(Fuente f) const;
    QString contarFilas(const QString& articulos, const QString& where, int filas) const;
    QStringList recorridoDelOrden() const;
    QString condicionRubro() const;
    QString condicionMarca() const;
    void ligarRubro();
    void ligarMarca();
    QString ordenTramos() const;
    BoundStatement armarTramos();
    QString armarFrom(const QString& articulos) const;
    QString bind(const QString& name, const QVariant& value);
    QString bindText(const QString& name, const QString& value);
    QString ArmarCondicionModelo(const QString& text);
    QString ArmarCondicionBuscar(const QStringList& entradas, bool conVehiculo);

    ArticleListFilter m_filter;
    std::vector<std::pair<QString, QVariant>> m_params;
    std::optional<IndicesCatalogo> m_indices;
    bool m_recorrer = false;
    Fuente m_fuente = Fuente::Ninguna;
    bool m_externos = false;
    QStringList m_tramos;
};
