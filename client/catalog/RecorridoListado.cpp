#include "RecorridoListado.h"

#include "Exception.h"
#include "IBQuery.h"
#include "TransactionGuard.h"

#include <algorithm>


namespace {

// Opens `sql` with its values on the list's connection and transaction.
void abrir(TIBQuery& q, TIBDatabase* db, TIBTransaction* tr, const BoundStatement& st)
{
    q.SetDatabase(db);
    q.SetTransaction(tr);
    q.SetSQL(st.sql);
    for (const auto& [nombre, valor] : st.params)
        q.ParamByName(nombre).SetValue(valor);
    q.Open();
}

// True when every row of `tabla` names an existing row of `padre`: the
// column is NOT NULL and a one-column foreign key ties it to the key
// `clave` of `padre`.
bool claveAjenaObligatoria(TIBQuery& q, TIBDatabase* db, TIBTransaction* tr, const char* tabla, const char* columna,
                           const char* padre, const char* clave)
{
    abrir(q, db, tr,
          BoundStatement{QStringLiteral(
              "select count(*) from rdb$relation_constraints fk"
              " join rdb$ref_constraints rc on (rc.rdb$constraint_name = fk.rdb$constraint_name)"
              " join rdb$relation_constraints uq on (uq.rdb$constraint_name = rc.rdb$const_name_uq)"
              " join rdb$index_segments fs on (fs.rdb$index_name = fk.rdb$index_name)"
              " join rdb$index_segments us on (us.rdb$index_name = uq.rdb$index_name)"
              " join rdb$relation_fields rf on (rf.rdb$relation_name = fk.rdb$relation_name"
              " and rf.rdb$field_name = fs.rdb$field_name)"
              " join rdb$fields f on (f.rdb$field_name = rf.rdb$field_source)"
              " where fk.rdb$constraint_type = 'FOREIGN KEY'"
              " and fk.rdb$relation_name = :tabla and fs.rdb$field_name = :columna"
              " and uq.rdb$relation_name = :padre and us.rdb$field_name = :clave"
              " and (select count(*) from rdb$index_segments x where x.rdb$index_name = fk.rdb$index_name) = 1"
              " and coalesce(rf.rdb$null_flag, f.rdb$null_flag, 0) = 1"),
                         {{QStringLiteral("tabla"), QString::fromLatin1(tabla)},
                          {QStringLiteral("columna"), QString::fromLatin1(columna)},
                          {QStringLiteral("padre"), QString::fromLatin1(padre)},
                          {QStringLiteral("clave"), QString::fromLatin1(clave)}}});
    const bool si = q.Fields(0).AsInteger() > 0;
    q.Close();
    return si;
}

}  // namespace

IndicesCatalogo TRecorridoListado::LeerIndices(TIBDatabase* db, TIBTransaction* tr)
{
    TransactionGuard guard(*tr);
    IndicesCatalogo ix;
    TIBQuery q;
    // Active ascending indexes on one column of the list's tables; a
    // primary or unique key first when a column has several.
    abrir(q, db, tr,
          BoundStatement{QStringLiteral(
              "select trim(i.rdb$relation_name), trim(s.rdb$field_name), trim(i.rdb$index_name)"
              " from rdb$indices i join rdb$index_segments s on (s.rdb$index_name = i.rdb$index_name)"
              " where coalesce(i.rdb$index_inactive, 0) = 0 and coalesce(i.rdb$index_type, 0) = 0"
              " and i.rdb$segment_count = 1 and i.rdb$expression_blr is null"
              " and i.rdb$relation_name in ('ARTICULO', 'MARCA', 'RUBRO', 'APLICACION_ARTICULO', 'MODELO',"
              " 'MARCAVEHICULO', 'NUMERO_PIEZA')"
              " order by coalesce(i.rdb$unique_flag, 0) desc, i.rdb$index_name"), {}});
    const std::pair<const char*, QString IndicesCatalogo::*> columnas[] = {
        {"ARTICULO.CODIGO", &IndicesCatalogo::articuloCodigo},
        {"ARTICULO.NOMBRE", &IndicesCatalogo::articuloNombre},
        {"ARTICULO.ID_MARCA", &IndicesCatalogo::articuloMarca},
        {"ARTICULO.ID_RUBRO", &IndicesCatalogo::articuloRubro},
        {"ARTICULO.ID_ARTICULO", &IndicesCatalogo::articuloClave},
        {"MARCA.ID_MARCA", &IndicesCatalogo::marcaClave},
        {"MARCA.NOMBRE", &IndicesCatalogo::marcaNombre},
        {"RUBRO.ID_RUBRO", &IndicesCatalogo::rubroClave},
        {"APLICACION_ARTICULO.ID_ARTICULO", &IndicesCatalogo::aplicacionArticulo},
        {"APLICACION_ARTICULO.ID_MODELO", &IndicesCatalogo::aplicacionModelo},
        {"MODELO.ID_MODELO", &IndicesCatalogo::modeloClave},
        {"MODELO.ID_MARCAVEHICULO", &IndicesCatalogo::modeloMarcaVehiculo},
        {"MARCAVEHICULO.ID_MARCAVEHICULO", &IndicesCatalogo::marcaVehiculoClave},
        {"NUMERO_PIEZA.ID_ARTICULO", &IndicesCatalogo::numeroPiezaArticulo},
    };
    for (; !q.Eof(); q.Next()) {
        const QString columna = q.Fields(0).AsString() + QLatin1Char('.') + q.Fields(1).AsString();
        for (const auto& [nombre, miembro] : columnas)
            if (columna == QLatin1String(nombre) && (ix.*miembro).isEmpty())
                ix.*miembro = q.Fields(2).AsString();
    }
    q.Close();
    // The list's name without vehicles is the article's name cast to the
    // database's character set, default collation: the column sorts the
    // same only when it has that set and collation too. Under a vehicle
    // brand the name joins the brand's, the model's and the article's.
    abrir(q, db, tr,
          BoundStatement{QStringLiteral(
              "select trim(rf.rdb$relation_name), coalesce(rf.rdb$null_flag, f.rdb$null_flag, 0)"
              " from rdb$relation_fields rf"
              " join rdb$fields f on (f.rdb$field_name = rf.rdb$field_source)"
              " join rdb$database d on (1 = 1)"
              " join rdb$character_sets c on (c.rdb$character_set_name = d.rdb$character_set_name)"
              " where rf.rdb$relation_name in ('ARTICULO', 'MODELO', 'MARCAVEHICULO') and rf.rdb$field_name = 'NOMBRE'"
              " and f.rdb$character_set_id = c.rdb$character_set_id"
              " and coalesce(rf.rdb$collation_id, f.rdb$collation_id, 0) = 0"), {}});
    int comoTexto = 0;
    bool articuloSinNulos = false;
    for (; !q.Eof(); q.Next()) {
        ++comoTexto;
        if (q.Fields(0).AsString() == QLatin1String("ARTICULO")) {
            ix.nombreOrdenaComoCast = true;
            articuloSinNulos = q.Fields(1).AsInteger() == 1;
        }
    }
    ix.nombresVehiculoComoTexto = comoTexto == 3 && articuloSinNulos;
    q.Close();
    ix.aplicacionConModelo = claveAjenaObligatoria(q, db, tr, "APLICACION_ARTICULO", "ID_MODELO", "MODELO", "ID_MODELO");
    ix.modeloConMarcaVehiculo =
        claveAjenaObligatoria(q, db, tr, "MODELO", "ID_MARCAVEHICULO", "MARCAVEHICULO", "ID_MARCAVEHICULO");
    guard.Commit();
    return ix;
}

QStringList TRecorridoListado::limitesDeTramos(int idMarcaVehiculo)
{
    // A brand or a model without a name names its rows by the article's
    // short name: one sort of the whole result then.
    TIBQuery q;
    abrir(q, m_db, m_tr,
          BoundStatement{QStringLiteral("select mv.nombre from marcavehiculo mv where mv.id_marcavehiculo = :id"),
                         {{QStringLiteral("id"), idMarcaVehiculo}}});
    const bool conNombre = !q.Eof() && !q.Fields(0).IsNull();
    q.Close();
    if (!conNombre)
        return {};
    abrir(q, m_db, m_tr,
          BoundStatement{QStringLiteral("select m.nombre from modelo m where m.id_marcavehiculo = :id order by m.nombre"),
                         {{QStringLiteral("id"), idMarcaVehiculo}}});
    QStringList nombres;
    for (; !q.Eof(); q.Next()) {
        if (q.Fields(0).IsNull())
            return {};
        nombres << q.Fields(0).AsString();
    }
    return ArticleListQuery::LimitesDeTramos(nombres);
}

void TRecorridoListado::Preparar(ArticleListQuery& consulta, bool primerasFilas)
{
    const ArticleListFilter& f = consulta.filter();
    TransactionGuard guard(*m_tr);
    if (f.rubro && f.subRubros && f.idRubro != 0) {
        TIBQuery q;
        abrir(q, m_db, m_tr,
              BoundStatement{QStringLiteral("select id_rubro from get_rubropadreconhijos(:id_rubro)"),
                             {{QStringLiteral("id_rubro"), f.idRubro}}});
        std::vector<int> ids;
        for (; !q.Eof(); q.Next())
            ids.push_back(q.Fields(0).AsInteger());
        consulta.NombrarSubRubros(std::move(ids));
    }
    if (!m_indices)
        m_indices = LeerIndices(m_db, m_tr);
    consulta.UsarIndices(*m_indices);
    if (primerasFilas && consulta.TramosPosibles()) {
        consulta.PartirPorModelos(limitesDeTramos(*f.idMarcaVehiculo));
        guard.Commit();
        return;
    }
    if (primerasFilas)
        elegirCamino(consulta);
    guard.Commit();
}

int TRecorridoListado::contar(const BoundStatement& st)
{
    TIBQuery q;
    abrir(q, m_db, m_tr, st);
    return q.Fields(0).AsInteger();
}

std::pair<ArticleListQuery::Fuente, int> TRecorridoListado::menorFuente(ArticleListQuery& consulta, int tope,
                                                                        bool soloDeVehiculo)
{
    using Fuente = ArticleListQuery::Fuente;
    std::pair<Fuente, int> menor{Fuente::Ninguna, tope};
    for (const Fuente fuente : consulta.FuentesPosibles()) {
        if (!ArticleListQuery::Acotada(fuente) || (soloDeVehiculo && ArticleListQuery::SaltadaPorElRecorrido(fuente)))
            continue;
        const int filas = contar(consulta.ArmarConteo(fuente, menor.second));
        if (filas < menor.second)
            menor = {fuente, filas};
    }
    return menor;
}

void TRecorridoListado::elegirCamino(ArticleListQuery& consulta)
{
    // What each way costs is told by counting rows of this catalog, never
    // by its index statistics, which a catalog may lack or have stale.
    using Fuente = ArticleListQuery::Fuente;
    const std::vector<Fuente> fuentes = consulta.FuentesPosibles();
    std::vector<Fuente> acotadas;
    for (const Fuente fuente : fuentes)
        if (ArticleListQuery::Acotada(fuente))
            acotadas.push_back(fuente);
    // Sorted from the source found by an index that gives fewest rows.
    auto ordenarDesdeLaMenor = [&] {
        if (acotadas.size() == 1)
            consulta.OrdenarDesde(acotadas.front());
        else if (acotadas.size() > 1) {
            const Fuente menor = menorFuente(consulta, kArticulosRecorrido).first;
            consulta.OrdenarDesde(menor != Fuente::Ninguna ? menor : acotadas.front());
        }
        return !acotadas.empty();
    };
    if (!consulta.RecorridoPosible()) {
        ordenarDesdeLaMenor();
        return;
    }
    if (!consulta.ConFiltros() || consulta.FiltraLaColumnaDelOrden()) {
        consulta.Recorrer(true);
        return;
    }
    // A source smaller than the probe: its sort reads less than the probe
    // itself would.
    const Fuente pequena = menorFuente(consulta, kArticulosSondeo).first;
    if (pequena != Fuente::Ninguna) {
        consulta.OrdenarDesde(pequena);
        return;
    }
    // Without a vehicle filter, a sample of the stored articles (or part
    // numbers) tells cheaply when so few rows match anywhere that no walk
    // can pay; only otherwise is the walk's own beginning read.
    const bool vehiculo = ArticleListQuery::ConFiltroVehiculo(consulta.filter());
    const Fuente entera = consulta.filter().numeroPieza ? Fuente::NumerosDePieza : Fuente::Articulos;
    const bool escasas = !vehiculo
        && contar(consulta.ArmarMuestra(entera, kArticulosSondeo, kFilasSondeo)) * kArticulosRecorrido
            < kFilasSondeo * kArticulosSondeo;
    const int filas = escasas ? 0 : contar(consulta.ArmarSondeo(kArticulosSondeo, kFilasSondeo));
    if (filas >= kFilasSondeo) {
        consulta.Recorrer(true);
        return;
    }
    // The articles the walk reads until its first screen, by the rate of
    // its first ones.
    const long recorrido = filas > 0 ? long(kFilasSondeo) * kArticulosSondeo / filas : kArticulosRecorrido + 1L;
    if (recorrido <= kArticulosRecorrido) {
        // The applications of a vehicle brand or of models may be fewer
        // than the articles the walk reads (the walk skips the other
        // categories and brands by itself).
        const Fuente fuente = menorFuente(consulta, int(recorrido), true).first;
        if (fuente != Fuente::Ninguna)
            consulta.OrdenarDesde(fuente);
        else
            consulta.Recorrer(true);
        return;
    }
    // So few rows match that the walk would read most of the catalog,
    // article by article in its order: a source is read whole instead, in
    // the order its rows are stored; without a vehicle filter the table of
    // articles or of part numbers will do, with one the engine chooses.
    if (!ordenarDesdeLaMenor() && !vehiculo && std::find(fuentes.begin(), fuentes.end(), entera) != fuentes.end())
        consulta.OrdenarDesde(entera);
}
