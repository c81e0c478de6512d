/*
 * Supplies what the panes beside the article list show. That is the applications statement as
 * lines of text, optionally narrowed to one vehicle brand, the runs of the description box, and a
 * size-bounded cache of decoded card pictures keyed by path and modification time.
 */
#include "ArticleListPanes.h"

#include <QDateTime>
#include <QFileInfo>
#include <QImageReader>

#include <algorithm>

QStringList ConsultaAplicaciones(bool porMarcaVehiculo)
{
    QStringList sql{QStringLiteral(" select ap.id_aplicacion_articulo, ap.id_modelo, ap.descripcion as desc_aplic, "),
                    QStringLiteral(" mo.nombre as modelo, mo.descripcion as desc_modelo, mo.id_marcavehiculo, "),
                    QStringLiteral(" mv.nombre as marca_vehiculo "),
                    QStringLiteral(" from aplicacion_articulo ap "),
                    QStringLiteral(" inner join modelo mo on (ap.id_modelo = mo.id_modelo) "),
                    QStringLiteral(" inner join marcavehiculo mv on (mv.id_marcavehiculo = mo.id_marcavehiculo) "),
                    QStringLiteral(" where (ap.id_articulo = :id_articulo) ")};
    // The extra line adds the brand condition, so i_id_marcavehiculo is bound only in that case.
    if (porMarcaVehiculo)
        sql << QStringLiteral(" and (mv.id_marcavehiculo = :i_id_marcavehiculo) ");
    return sql;
}

std::vector<TramoDescripcion> TramosDescripcion(const QString& descripcion, const QString& novedad)
{
    std::vector<TramoDescripcion> tramos{TramoDescripcion{descripcion, 10, Qt::black, false, false}};
    if (novedad.isEmpty())
        return tramos;
    // The news text starts on a line of its own, not glued to the last word of
    // the description.
    const bool enLineaPropia = descripcion.isEmpty() || descripcion.endsWith(QLatin1Char('\n'))
                               || descripcion.endsWith(QLatin1Char('\r'));
    // For example, description "Filtro" and news "Nuevo" give runs "Filtro" and "\nNuevo"; a
    // description ending in a line break keeps the news text as it is.
    tramos.push_back(TramoDescripcion{enLineaPropia ? novedad : QLatin1Char('\n') + novedad, 12, QColor(255, 0, 0),
                                      true, true});
    return tramos;
}

TImagenesArticulo::TImagenesArticulo(int kilobytes) : m_imagenes(kilobytes) {}

QImage TImagenesArticulo::Imagen(const QString& ruta)
{
    const QFileInfo info(ruta);
    if (!info.isFile())
        return QImage();
    // A replaced file has a new modification time, so it gets a new key and is decoded again.
    const QString clave = ruta + QLatin1Char('|') + QString::number(info.lastModified().toMSecsSinceEpoch());
    if (QImage* i = m_imagenes.object(clave))
        return *i;
    QImageReader lector(ruta);
    lector.setAutoTransform(true);
    // Cards show at most 250 x 200: decode no larger than needed.
    const QSize tam = lector.size();
    // For example, a 1000 x 600 file is decoded at 500 x 300, while a 400 x 300 file keeps its own
    // size.
    if (tam.isValid() && (tam.width() > 500 || tam.height() > 400))
        lector.setScaledSize(tam.scaled(500, 400, Qt::KeepAspectRatio));
    QImage img = lector.read();
    // The cost is counted in kilobytes, with at least 1, so a null image from an unreadable file
    // is still cached and not read again.
    m_imagenes.insert(clave, new QImage(img), std::max<qsizetype>(1, img.sizeInBytes() / 1024));
    return img;
}
