#include "ArticleListQuery.h"

#include "SqlParams.h"

#include <algorithm>
#include <limits>

namespace {

const QString kS = QStringLiteral("'S'");

}  // namespace

bool ArticleListQuery::ConFiltroVehiculo(const ArticleListFilter& f)
{
    return f.marcaVehiculo || f.descAplicacion || f.buscar || f.modelo;
}

QStringList ArticleListQuery::SepararPalabras(const QString& text)
{
    QStringList words;
    QString word;
    for (const QChar c : text) {
        if (c == QLatin1Char(' ') || c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            if (!word.isEmpty())
                words << word;
            word.clear();
        } else {
            word += c;
        }
    }
    if (!word.isEmpty())
        words << word;
    return words;
}

QStringList ArticleListQuery::ElementosModelo(const QString& text)
{
    const QChar quote = QLatin1Char('"');
    auto isSeparator = [](QChar c) { return c.unicode() >= 1 && c.unicode() <= 32; };
    QStringList items;
    int i = 0;
    const int n = int(text.size());
    while (i < n && isSeparator(text[i]))
        ++i;
    while (i < n) {
        QString item;
        if (text[i] == quote) {
            // Up to the closing quote; a doubled quote stands for one.
            ++i;
            while (i < n) {
                if (text[i] == quote) {
                    if (i + 1 < n && text[i + 1] == quote) {
                        item += quote;
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                item += text[i++];
            }
        } else {
            while (i < n && !isSeparator(text[i]))
                item += text[i++];
        }
        items << item.trimmed();
        while (i < n && isSeparator(text[i]))
            ++i;
    }
    return items;
}

bool ArticleListQuery::filtraModelo() const
{
    return m_filter.modelo && !ElementosModelo(m_filter.modeloTexto).isEmpty();
}

bool ArticleListQuery::filtraMarcaVehiculo() const
{
    // The vehicle brand's key, or its name inside the "Buscar" text.
    const ArticleListFilter& f = m_filter;
    return (f.marcaVehiculo && f.idMarcaVehiculo) || (f.buscar && !f.buscarEntradas.isEmpty());
}

bool ArticleListQuery::modeloRequerido() const
{
    // The model's name is in a condition, or the application is and the
    // schema ties every application to an existing model.
    return filtraModelo() || (m_filter.descAplicacion && m_indices && m_indices->aplicacionConModelo);
}

bool ArticleListQuery::aplicacionInterna() const
{
    // Conditions that a row without an application can never meet.
    return m_filter.descAplicacion || filtraModelo() || marcaVehiculoInterna();
}

bool ArticleListQuery::modeloInterno() const
{
    return modeloRequerido() || filtraMarcaVehiculo();
}

bool ArticleListQuery::marcaVehiculoInterna() const
{
    return filtraMarcaVehiculo() || (modeloRequerido() && m_indices && m_indices->modeloConMarcaVehiculo);
}

bool ArticleListQuery::rubroConHijos() const
{
    return m_filter.rubro && m_filter.subRubros && m_filter.idRubro != 0;
}

bool ArticleListQuery::rubrosEnLista() const
{
    const auto n = m_filter.idsSubRubros.size();
    return rubroConHijos() && n > 0 && n <= size_t(kMaxRubrosEnLista);
}

bool ArticleListQuery::ordenNombreDeArticulo() const
{
    return m_filter.orden == ArticleListFilter::Orden::Nombre && !ConFiltroVehiculo(m_filter) && m_indices
        && m_indices->nombreOrdenaComoCast && !m_indices->articuloNombre.isEmpty();
}

QString ArticleListQuery::bind(const QString& name, const QVariant& value)
{
    m_params.emplace_back(name, value);
    return QLatin1Char(':') + name;
}

QString ArticleListQuery::bindText(const QString& name, const QString& value)
{
    m_params.emplace_back(name, value);
    return TextParamOfLength(name, value);
}

QStringList ArticleListQuery::ArmarSelect() const
{
    return armarSelect(false);
}

QStringList ArticleListQuery::armarSelect(bool nombresUnicos) const
{
    QStringList lines;
    lines << QStringLiteral(" Select a.id_articulo, a.nombre as Articulo, a.equivalente, a.baja, a.excluir, "
                            "a.nombre_corto, a.parte_relacionada, ")
          << QStringLiteral(" a.codigo, a.descripcion, a.codigofabricante, a.precio_costo_final, a.precio_compra, "
                            "a.fecha_novedad, a.descripcion_novedad, ")
          << QStringLiteral(" a.pv_final1, a.pv_final2, a.pv_final3, a.pv_final4, a.enoferta, a.novedad, "
                            "a.id_marca, a.id_rubro, ")
          << QStringLiteral(" r.nombre as rubro, ma.nombre as marca, ")
          << QStringLiteral(" (case when a.cambio_precio = 'S' then '+' else case when a.cambio_precio = 'B' "
                            "then '-' else ''end end) as Simbol_Cambio_Precio, ")
          << QStringLiteral(" (case when a.enoferta = 'S' then '$' else '' end) as Simbol_Oferta, ")
          << QStringLiteral(" (case when a.novedad = 'S' then '!' else '' end) as Simbol_Novedad, ")
          << QStringLiteral(" (case when a.equivalente = 'S' then '=' else '' end) as Simbol_Equivalente, ")
          << QStringLiteral(" (case when a.parte_relacionada = 'S' then 'R' else '' end) as Simbol_Parte, ")
          << QStringLiteral(" (case when a.baja = 'S' then '||' else '' end) as Simbol_Discontinuo, ");
    if (ConFiltroVehiculo(m_filter)) {
        // A derived table needs a name of its own for each column.
        lines << QStringLiteral(" ap.descripcion as Desc_Aplicacion, m.nombre as modelo, mv.nombre as marca_vehiculo, "
                                "a.nombre_corto%1, ")
                     .arg(nombresUnicos ? QStringLiteral(" as nombre_corto_aplicacion") : QString())
              << QStringLiteral(" (case when ((mv.nombre is null)  or (m.nombre is null)) then a.nombre_corto "
                                "else mv.nombre ||' '|| m.nombre ||' '")
              << QStringLiteral("|| a.nombre end ) as NombreCompleto ");
    } else {
        lines << QStringLiteral(" cast (a.nombre as Varchar(302))as NombreCompleto ");
    }
    if (m_filter.numeroPieza)
        lines << QStringLiteral(", np.numero, np.descripcion as NP_descripcion ");
    else
        lines << QStringLiteral(", cast ('0' as varchar(20)) as numero,  cast (' ' as varchar(200)) as NP_descripcion ");
    return lines;
}

QString ArticleListQuery::ArmarFrom() const
{
    return armarFrom(QStringLiteral(" from articulo a "));
}

QString ArticleListQuery::armarFrom(const QString& articulos) const
{
    QString from = articulos + QStringLiteral(" inner join marca ma on (ma.id_marca = a.id_marca) "
                                              " inner join rubro r on (r.id_rubro = a.id_rubro) ");
    if (rubroConHijos() && !rubrosEnLista())
        from += QStringLiteral(" inner join get_rubropadreconhijos(:id_rubro) rh on (rh.id_rubro = a.id_rubro) ");
    if (ConFiltroVehiculo(m_filter)) {
        auto join = [this](bool interno) {
            return interno && !m_externos ? QStringLiteral(" inner join") : QStringLiteral(" left join");
        };
        from += join(aplicacionInterna()) + QStringLiteral(" aplicacion_articulo ap on (ap.id_articulo = a.id_articulo) ");
        from += join(modeloInterno()) + QStringLiteral(" modelo m on (m.id_modelo = ap.id_modelo) ");
        from += join(marcaVehiculoInterna())
            + QStringLiteral(" marcavehiculo mv on (mv.id_marcavehiculo = m.id_marcavehiculo) ");
    }
    // The part-number condition is always present with its join, and it
    // rejects articles without a part number.
    if (m_filter.numeroPieza)
        from += (m_externos ? QStringLiteral(" left join") : QStringLiteral(" inner join"))
            + QStringLiteral(" numero_pieza np on (np.id_articulo = a.id_articulo) ");
    return from;
}

QString ArticleListQuery::ArmarCondicionModelo(const QString& text)
{
    QString cond;
    int n = 0;
    for (const QString& item : ElementosModelo(text))
        cond += QStringLiteral(" and (m.nombre containing %1) ").arg(bindText(QStringLiteral("modelo_%1").arg(++n), item));
    return cond;
}

QString ArticleListQuery::ArmarCondicionBuscar(const QStringList& entradas, bool conVehiculo)
{
    const QString apertura = conVehiculo
        ? QStringLiteral(" and ( a.codigo || ' ' || a.nombre || ' ' || m.nombre || ' ' || mv.nombre ||  ' '  "
                         "|| case when m.descripcion is null then '' else m.descripcion end || ' ' || ma.nombre ) "
                         "containing ")
        : QStringLiteral(" and (a.nombre) containing ");
    QString cond;
    int n = 0;
    for (const QString& entrada : entradas)
        cond += apertura + bindText(QStringLiteral("buscar_%1").arg(++n), entrada.trimmed());
    return cond;
}

QString ArticleListQuery::condicionRubro() const
{
    const ArticleListFilter& f = m_filter;
    if (f.rubro && !f.subRubros)
        return QStringLiteral(" and (A.id_rubro = :id_rubro)");
    if (!rubrosEnLista())
        return QString();
    QStringList marcas;
    for (size_t n = 1; n <= f.idsSubRubros.size(); ++n)
        marcas << QStringLiteral(":rubro_%1").arg(n);
    return QStringLiteral(" and (A.id_rubro in  (%1))").arg(marcas.join(QStringLiteral(", ")));
}

QString ArticleListQuery::condicionMarca() const
{
    return m_filter.marca && m_filter.idMarca ? QStringLiteral(" and (a.id_marca = :id_marca) ") : QString();
}

void ArticleListQuery::ligarRubro()
{
    const ArticleListFilter& f = m_filter;
    if (f.rubro && !f.subRubros)
        bind(QStringLiteral("id_rubro"), f.idRubro);
    if (rubrosEnLista()) {
        int n = 0;
        for (const int id : f.idsSubRubros)
            bind(QStringLiteral("rubro_%1").arg(++n), id);
    }
}

void ArticleListQuery::ligarMarca()
{
    if (m_filter.marca && m_filter.idMarca)
        bind(QStringLiteral("id_marca"), *m_filter.idMarca);
}

QString ArticleListQuery::ArmarWhere()
{
    m_params.clear();
    const ArticleListFilter& f = m_filter;
    // The subtree procedure's marker comes first in the text (from clause).
    if (rubroConHijos() && !rubrosEnLista())
        bind(QStringLiteral("id_rubro"), f.idRubro);

    QString w = QStringLiteral(" where (a.excluir <> 'S') ");
    if (f.sinBajas)
        w += QStringLiteral(" and (a.baja <> 'S') ");
    if (f.marcaVehiculo && f.idMarcaVehiculo)
        w += QStringLiteral(" and (mv.id_marcavehiculo = %1) ").arg(bind(QStringLiteral("id_marcavehiculo"), *f.idMarcaVehiculo));
    if (f.modelo)
        w += ArmarCondicionModelo(f.modeloTexto);
    if (f.codigo)
        w += QStringLiteral(" and (a.codigo containing %1) ").arg(bindText(QStringLiteral("codigo"), f.codigoTexto));
    if (f.descripcion) {
        int n = 0;
        for (const QString& word : SepararPalabras(f.descripcionTexto))
            w += QStringLiteral(" and (a.descripcion containing %1)").arg(bindText(QStringLiteral("descripcion_%1").arg(++n), word));
    }
    // The values are recorded once: a walk names these conditions twice.
    w += condicionRubro();
    ligarRubro();
    w += condicionMarca();
    ligarMarca();
    if (f.descAplicacion)
        w += QStringLiteral(" and (ap.descripcion containing %1) ").arg(bindText(QStringLiteral("desc_aplic"), f.descAplicacionTexto));
    if (f.oferta)
        w += QStringLiteral(" and (a.enoferta = 'S') ");
    if (f.novedad) {
        w += QStringLiteral(" and (a.novedad = 'S') ");
        w += QStringLiteral(" and (a.fecha_novedad between %1 and %2) ")
                 .arg(bind(QStringLiteral("novedad_desde"), f.novedadDesde), bind(QStringLiteral("novedad_hasta"), f.novedadHasta));
    }
    if (f.cambioPrecio)
        w += QStringLiteral(" and (a.cambio_precio <> 'I') ");
    if (f.numeroPieza)
        w += QStringLiteral(" and (np.numero containing %1) ").arg(bindText(QStringLiteral("numero_pieza"), f.numeroPiezaTexto));
    if (f.discontinuos)
        w += QStringLiteral(" and (a.baja  = 'S') ");
    if (f.buscar && !f.buscarEntradas.isEmpty())
        w += ArmarCondicionBuscar(f.buscarEntradas, ConFiltroVehiculo(f));
    if (f.contencion) {
        const QString apertura = ConFiltroVehiculo(f)
            ? QStringLiteral(" and ((case when mv.nombre is null then a.nombre_corto else mv.nombre ||' '|| m.nombre "
                             "||' ' ||' '|| a.nombre end ) containing ")
            : QStringLiteral(" and (a.nombre containing ");
        int n = 0;
        for (const QString& word : SepararPalabras(f.contencionTexto))
            w += apertura + bindText(QStringLiteral("contencion_%1").arg(++n), word) + QLatin1Char(')');
    }
    return w;
}

QString ArticleListQuery::ArmarOrderBy() const
{
    switch (m_filter.orden) {
    case ArticleListFilter::Orden::Codigo:
        return QStringLiteral(" Order by %1").arg(kPosCodigo);
    case ArticleListFilter::Orden::Nombre:
        if (ordenNombreDeArticulo())
            return QStringLiteral(" Order by a.nombre");
        if (TramosPosibles())
            return QStringLiteral(" Order by ") + ordenTramos();
        return QStringLiteral(" Order by %1")
            .arg(ConFiltroVehiculo(m_filter) ? kPosNombreConVehiculo : kPosNombreSinVehiculo);
    case ArticleListFilter::Orden::Marca:
        return QStringLiteral(" Order by %1").arg(kPosMarca);
    case ArticleListFilter::Orden::Ninguno:
        break;
    }
    return QString();
}

namespace {

QString indice(const QString& nombre)
{
    return QLatin1Char('"') + QString(nombre).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

}  // namespace

bool ArticleListQuery::RecorridoPosible() const
{
    if (!m_indices || (rubroConHijos() && !rubrosEnLista()))
        return false;
    const IndicesCatalogo& ix = *m_indices;
    if (ix.marcaClave.isEmpty() || ix.rubroClave.isEmpty())
        return false;
    if (ConFiltroVehiculo(m_filter)
        && (ix.aplicacionArticulo.isEmpty() || ix.modeloClave.isEmpty() || ix.marcaVehiculoClave.isEmpty()))
        return false;
    if (m_filter.numeroPieza && ix.numeroPiezaArticulo.isEmpty())
        return false;
    switch (m_filter.orden) {
    case ArticleListFilter::Orden::Codigo:
        return !ix.articuloCodigo.isEmpty();
    case ArticleListFilter::Orden::Nombre:
        return ordenNombreDeArticulo();
    case ArticleListFilter::Orden::Marca:
        return !ix.marcaNombre.isEmpty() && !ix.articuloMarca.isEmpty();
    case ArticleListFilter::Orden::Ninguno:
        break;
    }
    return false;
}

bool ArticleListQuery::ConFiltros()
{
    // Every filter that rejects rows adds a condition to the base one.
    return ArmarWhere() != QStringLiteral(" where (a.excluir <> 'S') ");
}

bool ArticleListQuery::FiltraLaColumnaDelOrden() const
{
    return m_filter.codigo && m_filter.orden == ArticleListFilter::Orden::Codigo;
}

QStringList ArticleListQuery::recorridoDelOrden() const
{
    // The category's and the brand's conditions are on the article's own
    // columns: their indexes tell which articles the walk skips before
    // reading them.
    const IndicesCatalogo& ix = *m_indices;
    QStringList saltos;
    if (!condicionRubro().isEmpty() && !ix.articuloRubro.isEmpty())
        saltos << indice(ix.articuloRubro);
    if (!condicionMarca().isEmpty() && !ix.articuloMarca.isEmpty())
        saltos << indice(ix.articuloMarca);
    const QString porIndices =
        saltos.isEmpty() ? QString() : QStringLiteral(" INDEX (%1)").arg(saltos.join(QStringLiteral(", ")));
    switch (m_filter.orden) {
    case ArticleListFilter::Orden::Codigo:
        return {QStringLiteral("A ORDER %1%2").arg(indice(ix.articuloCodigo), porIndices)};
    case ArticleListFilter::Orden::Nombre:
        return {QStringLiteral("A ORDER %1%2").arg(indice(ix.articuloNombre), porIndices)};
    case ArticleListFilter::Orden::Marca:
        // Each brand's articles by the brand's key.
        saltos.removeAll(indice(ix.articuloMarca));
        saltos.prepend(indice(ix.articuloMarca));
        return {QStringLiteral("MA ORDER %1").arg(indice(ix.marcaNombre)),
                QStringLiteral("A INDEX (%1)").arg(saltos.join(QStringLiteral(", ")))};
    case ArticleListFilter::Orden::Ninguno:
        break;
    }
    return {};
}

QString ArticleListQuery::ArmarPlan() const
{
    // Read whole under a vehicle brand by "Nombre": one sort of the rows the
    // stretches would read, found the same way.
    if (TramosPosibles())
        return planFuente(Fuente::MarcaVehiculo);
    if (m_fuente != Fuente::Ninguna)
        return planFuente(m_fuente);
    if (!m_recorrer || !RecorridoPosible())
        return QString();
    const IndicesCatalogo& ix = *m_indices;
    QStringList flujos = recorridoDelOrden();
    if (m_filter.orden != ArticleListFilter::Orden::Marca)
        flujos << QStringLiteral("MA INDEX (%1)").arg(indice(ix.marcaClave));
    flujos << QStringLiteral("R INDEX (%1)").arg(indice(ix.rubroClave));
    if (ConFiltroVehiculo(m_filter))
        flujos << QStringLiteral("AP INDEX (%1)").arg(indice(ix.aplicacionArticulo))
               << QStringLiteral("M INDEX (%1)").arg(indice(ix.modeloClave))
               << QStringLiteral("MV INDEX (%1)").arg(indice(ix.marcaVehiculoClave));
    if (m_filter.numeroPieza)
        flujos << QStringLiteral("NP INDEX (%1)").arg(indice(ix.numeroPiezaArticulo));
    return QStringLiteral(" PLAN JOIN (%1)").arg(flujos.join(QStringLiteral(", ")));
}

BoundStatement ArticleListQuery::ArmarSondeo(int articulos, int filas)
{
    // The first articles of the walk, in its order, those of other
    // categories and brands skipped as the walk skips them; then the
    // statement's joins and conditions on them alone.
    const QString where = ArmarWhere();
    const QString flujos = recorridoDelOrden().join(QStringLiteral(", "));
    QString primeros = QStringLiteral("select first %1 a.id_articulo from articulo a").arg(articulos);
    switch (m_filter.orden) {
    case ArticleListFilter::Orden::Codigo:
        primeros += QStringLiteral(" where (1 = 1)%1 PLAN (%2) order by a.codigo")
                        .arg(condicionRubro() + condicionMarca(), flujos);
        break;
    case ArticleListFilter::Orden::Nombre:
        primeros += QStringLiteral(" where (1 = 1)%1 PLAN (%2) order by a.nombre")
                        .arg(condicionRubro() + condicionMarca(), flujos);
        break;
    case ArticleListFilter::Orden::Marca:
        primeros += QStringLiteral(" inner join marca ma on (ma.id_marca = a.id_marca) where (1 = 1)%1"
                                   " PLAN JOIN (%2) order by ma.nombre")
                        .arg(condicionRubro() + condicionMarca(), flujos);
        break;
    case ArticleListFilter::Orden::Ninguno:
        break;
    }
    return BoundStatement{contarFilas(primeros, where, filas), m_params};
}

QString ArticleListQuery::contarFilas(const QString& articulos, const QString& where, int filas) const
{
    const QString desde = QStringLiteral(" from (%1) k inner join articulo a on (a.id_articulo = k.id_articulo) ")
                              .arg(articulos);
    // Stops at `filas` rows: a dense sample answers after a few articles.
    return QStringLiteral("select count(*) from (select first %1 1 as fila\n%2\n%3)")
        .arg(filas)
        .arg(armarFrom(desde), where);
}

BoundStatement ArticleListQuery::ArmarMuestra(Fuente entera, int cuantas, int filas)
{
    if (entera == Fuente::NumerosDePieza) {
        // The part-number condition alone, on the first part numbers.
        m_params.clear();
        const QString sql = QStringLiteral("select count(*) from (select first %1 1 as fila from"
                                           " (select first %2 np.numero from numero_pieza np) np"
                                           " where (np.numero containing %3))")
                                .arg(filas)
                                .arg(cuantas)
                                .arg(bindText(QStringLiteral("numero_pieza"), m_filter.numeroPiezaTexto));
        return BoundStatement{sql, m_params};
    }
    const QString where = ArmarWhere();
    const QString primeros = QStringLiteral("select first %1 a.id_articulo from articulo a where (1 = 1)%2")
                                 .arg(cuantas)
                                 .arg(condicionRubro() + condicionMarca());
    return BoundStatement{contarFilas(primeros, where, filas), m_params};
}

std::vector<ArticleListQuery::Fuente> ArticleListQuery::FuentesPosibles() const
{
    std::vector<Fuente> fuentes;
    if (!m_indices || m_filter.orden == ArticleListFilter::Orden::Ninguno || (rubroConHijos() && !rubrosEnLista()))
        return fuentes;
    for (const Fuente f : {Fuente::Rubros, Fuente::Marca, Fuente::MarcaVehiculo, Fuente::Modelos,
                           Fuente::NumerosDePieza, Fuente::Articulos}) {
        // An outer join's table cannot come before the rows it joins.
        const bool unida = f == Fuente::MarcaVehiculo || f == Fuente::Modelos || f == Fuente::NumerosDePieza;
        if (!planFuente(f).isEmpty() && !(unida && m_externos))
            fuentes.push_back(f);
    }
    return fuentes;
}

QString ArticleListQuery::planFuente(Fuente f) const
{
    // The source's rows first, then each joined row by its key (or by the
    // article, for applications and part numbers): the rows read are the
    // source's, whatever the catalog's index statistics. Empty when the
    // filters or the catalog's indexes allow no such plan.
    if (!m_indices)
        return QString();
    const IndicesCatalogo& ix = *m_indices;
    const bool vehiculo = ConFiltroVehiculo(m_filter);
    QStringList flujos;
    bool conAplicacion = false, conModelo = false, conMarcaVehiculo = false, conNumero = false;
    auto por = [&](const char* alias, const QString& nombre) {
        flujos << QStringLiteral("%1 INDEX (%2)").arg(QLatin1String(alias), indice(nombre));
        return !nombre.isEmpty();
    };
    bool indices = true;
    switch (f) {
    case Fuente::Ninguna:
        return QString();
    case Fuente::Articulos:
        flujos << QStringLiteral("A NATURAL");
        break;
    case Fuente::NumerosDePieza:
        if (!m_filter.numeroPieza)
            return QString();
        flujos << QStringLiteral("NP NATURAL");
        conNumero = true;
        indices = por("A", ix.articuloClave);
        break;
    case Fuente::Rubros:
        if (condicionRubro().isEmpty())
            return QString();
        indices = por("A", ix.articuloRubro);
        break;
    case Fuente::Marca:
        if (condicionMarca().isEmpty())
            return QString();
        indices = por("A", ix.articuloMarca);
        break;
    case Fuente::MarcaVehiculo:
        // The brand's models by the brand, their applications by the model.
        if (!m_filter.marcaVehiculo || !m_filter.idMarcaVehiculo)
            return QString();
        indices = por("MV", ix.marcaVehiculoClave);
        indices &= por("M", ix.modeloMarcaVehiculo);
        indices &= por("AP", ix.aplicacionModelo);
        indices &= por("A", ix.articuloClave);
        conAplicacion = conModelo = conMarcaVehiculo = true;
        break;
    case Fuente::Modelos:
        // Every model read (there are few), the named ones' applications by
        // the model.
        if (!filtraModelo())
            return QString();
        flujos << QStringLiteral("M NATURAL");
        indices = por("AP", ix.aplicacionModelo);
        indices &= por("A", ix.articuloClave);
        conAplicacion = conModelo = true;
        break;
    }
    indices &= por("MA", ix.marcaClave);
    indices &= por("R", ix.rubroClave);
    if (vehiculo) {
        if (!conAplicacion)
            indices &= por("AP", ix.aplicacionArticulo);
        if (!conModelo)
            indices &= por("M", ix.modeloClave);
        if (!conMarcaVehiculo)
            indices &= por("MV", ix.marcaVehiculoClave);
    }
    if (m_filter.numeroPieza && !conNumero)
        indices &= por("NP", ix.numeroPiezaArticulo);
    if (!indices)
        return QString();
    return QStringLiteral(" PLAN SORT (JOIN (%1))").arg(flujos.join(QStringLiteral(", ")));
}

BoundStatement ArticleListQuery::ArmarConteo(Fuente f, int tope)
{
    m_params.clear();
    const IndicesCatalogo& ix = *m_indices;
    QString filas;
    switch (f) {
    case Fuente::Rubros:
        filas = QStringLiteral("from articulo a where (1 = 1)%1 PLAN (A INDEX (%2))")
                    .arg(condicionRubro(), indice(ix.articuloRubro));
        ligarRubro();
        break;
    case Fuente::Marca:
        filas = QStringLiteral("from articulo a where (1 = 1)%1 PLAN (A INDEX (%2))")
                    .arg(condicionMarca(), indice(ix.articuloMarca));
        ligarMarca();
        break;
    case Fuente::MarcaVehiculo:
        filas = QStringLiteral("from modelo m inner join aplicacion_articulo ap on (ap.id_modelo = m.id_modelo)"
                               " where (m.id_marcavehiculo = %1) PLAN JOIN (M INDEX (%2), AP INDEX (%3))")
                    .arg(bind(QStringLiteral("id_marcavehiculo"), *m_filter.idMarcaVehiculo),
                         indice(ix.modeloMarcaVehiculo), indice(ix.aplicacionModelo));
        break;
    case Fuente::Modelos:
        filas = QStringLiteral("from modelo m inner join aplicacion_articulo ap on (ap.id_modelo = m.id_modelo)"
                               " where (1 = 1)%1 PLAN JOIN (M NATURAL, AP INDEX (%2))")
                    .arg(ArmarCondicionModelo(m_filter.modeloTexto), indice(ix.aplicacionModelo));
        break;
    case Fuente::NumerosDePieza:
        filas = QStringLiteral("from numero_pieza np");
        break;
    case Fuente::Articulos:
    case Fuente::Ninguna:
        filas = QStringLiteral("from articulo a");
        break;
    }
    return BoundStatement{QStringLiteral("select count(*) from (select first %1 1 as fila %2)").arg(tope).arg(filas),
                          m_params};
}

bool ArticleListQuery::TramosPosibles() const
{
    if (m_filter.orden != ArticleListFilter::Orden::Nombre || !m_filter.marcaVehiculo || !m_filter.idMarcaVehiculo
        || !m_indices || !m_indices->nombresVehiculoComoTexto || (rubroConHijos() && !rubrosEnLista()))
        return false;
    // The stretches read the vehicle brand's rows as its source does.
    return !planFuente(Fuente::MarcaVehiculo).isEmpty();
}

namespace {

// How many leading characters two names share when each goes on in blanks
// and every character up to the blank counts as a blank; INT_MAX when they
// are alike so.
int comunes(const QString& a, const QString& b)
{
    auto plegado = [](const QString& s, qsizetype k) {
        return k < s.size() && s[k] > QLatin1Char(' ') ? s[k] : QLatin1Char(' ');
    };
    const qsizetype largo = std::max(a.size(), b.size());
    for (qsizetype k = 0; k < largo; ++k)
        if (plegado(a, k) != plegado(b, k))
            return int(k);
    return std::numeric_limits<int>::max();
}

}  // namespace

QStringList ArticleListQuery::LimitesDeTramos(const QStringList& nombres)
{
    // Under one vehicle brand a row's name is "brand model article". After a
    // model u comes a blank, so the rows of a name that is u followed by a
    // character up to the blank keep no order with u's: "Gol Trend ..." rows
    // interleave with "Gol ..." rows, "Gol<TAB>X ..." rows come before them,
    // and a "Gol" row without an article name may come first again (in a
    // single-byte catalog trailing blanks do not count, and the shorter text
    // comes first). That catalog sorts and compares "Gol" before "Gol<TAB>X",
    // a UTF-8 one after it. So such names share a stretch, with the names
    // the engine puts between them. In the database's order the names that
    // so begin with u stand around u, each two neighbours sharing u's length
    // plus one leading characters when every character up to the blank
    // counts as a blank; a stretch ends between two neighbours only where no
    // such run holds both. One pass finds what the neighbours share, one
    // forward and one backward the runs of the names before and after them.
    const int n = int(nombres.size());
    if (n < 2)
        return {};
    std::vector<int> comun(size_t(n - 1));
    for (int i = 0; i + 1 < n; ++i)
        comun[size_t(i)] = comunes(nombres[i], nombres[i + 1]);
    // A name's own length leaves out its trailing blanks: a row without an
    // article name ends where the model's name does.
    auto clave = [&](int i) {
        qsizetype largo = nombres[i].size();
        while (largo > 0 && nombres[i][largo - 1] == QLatin1Char(' '))
            --largo;
        return int(largo) + 1;
    };
    std::vector<bool> juntos(size_t(n - 1), false);
    constexpr int kNinguno = std::numeric_limits<int>::max();
    for (int i = 0, menor = kNinguno; i + 1 < n; ++i) {
        menor = std::min(menor, clave(i));
        if (menor <= comun[size_t(i)])
            juntos[size_t(i)] = true;
        else
            menor = kNinguno;
    }
    for (int i = n - 2, menor = kNinguno; i >= 0; --i) {
        menor = std::min(menor, clave(i + 1));
        if (menor <= comun[size_t(i)])
            juntos[size_t(i)] = true;
        else
            menor = kNinguno;
    }
    QStringList limites;
    int tamano = 1, desde = 0;
    for (int i = 0; i + 1 < n; ++i) {
        if (!juntos[size_t(i)] && i + 1 - desde >= tamano) {
            limites << nombres[i];
            desde = i + 1;
            if (limites.size() > 1)
                tamano *= 2;
        }
    }
    return limites;
}

QString ArticleListQuery::ordenTramos() const
{
    // Rows of one name come in the order of their keys, in the stretches as
    // in the whole read: a row the user has seen keeps its place when the
    // rest is read again from the other statement.
    QString orden = QStringLiteral("%1, 1, ap.id_aplicacion_articulo").arg(kPosNombreConVehiculo);
    if (m_filter.numeroPieza)
        orden += QStringLiteral(", np.id_numero_pieza");
    return orden;
}

BoundStatement ArticleListQuery::armarTramos()
{
    // The result's columns by name, the model's short name under a name of
    // its own inside the stretches.
    static const char* const columnas[] = {
        "id_articulo", "articulo", "equivalente", "baja", "excluir", "nombre_corto", "parte_relacionada", "codigo",
        "descripcion", "codigofabricante", "precio_costo_final", "precio_compra", "fecha_novedad",
        "descripcion_novedad", "pv_final1", "pv_final2", "pv_final3", "pv_final4", "enoferta", "novedad", "id_marca",
        "id_rubro", "rubro", "marca", "simbol_cambio_precio", "simbol_oferta", "simbol_novedad", "simbol_equivalente",
        "simbol_parte", "simbol_discontinuo", "desc_aplicacion", "modelo", "marca_vehiculo",
        "nombre_corto_aplicacion as nombre_corto", "nombrecompleto", "numero", "np_descripcion"};
    QStringList lista;
    for (const char* c : columnas)
        lista << QStringLiteral("t.") + QLatin1String(c);
    const QString consulta = armarSelect(true).join(QLatin1Char('\n')) + QLatin1Char('\n') + ArmarFrom()
        + QLatin1Char('\n') + ArmarWhere();
    const QString plan = planFuente(Fuente::MarcaVehiculo);
    // A limit compares as the model names sort: in their own character set
    // and collation (a text of the connection's compares otherwise against
    // a UTF-8 column).
    QStringList limites;
    for (int i = 0; i < int(m_tramos.size()); ++i)
        limites << QStringLiteral("cast(%1 as type of column modelo.nombre)")
                       .arg(bind(QStringLiteral("tramo_%1").arg(i + 1), m_tramos[i]));
    QStringList ramas;
    for (int i = 0; i <= int(limites.size()); ++i) {
        QString cond;
        if (i == 0)
            cond = QStringLiteral(" and (m.nombre <= %1)").arg(limites[0]);
        else if (i < int(limites.size()))
            cond = QStringLiteral(" and (m.nombre > %1 and m.nombre <= %2)").arg(limites[i - 1], limites[i]);
        else
            // A model named since the limits were read is still listed.
            cond = QStringLiteral(" and (m.nombre > %1 or m.nombre is null)").arg(limites[i - 1]);
        // Each stretch sorted alone; the stretches follow one another.
        ramas << QStringLiteral(" select * from (%1%2\n%3\n Order by %4)").arg(consulta, cond, plan, ordenTramos());
    }
    const QString sql = QStringLiteral(" Select %1\n from (%2) t").arg(lista.join(QStringLiteral(", ")),
                                                                         ramas.join(QStringLiteral("\n union all\n")));
    return BoundStatement{sql, m_params};
}

BoundStatement ArticleListQuery::BuildWhole() const
{
    ArticleListQuery whole(*this);
    whole.m_tramos.clear();
    return whole.Build();
}

BoundStatement ArticleListQuery::Build()
{
    if (PorTramos())
        return armarTramos();
    QStringList lines = ArmarSelect();
    lines << ArmarFrom();
    lines << ArmarWhere();
    const QString plan = ArmarPlan();
    if (!plan.isEmpty())
        lines << plan;
    lines << ArmarOrderBy();
    return BoundStatement{lines.join(QLatin1Char('\n')), m_params};
}
