#pragma once

#include <QCache>
#include <QColor>
#include <QImage>
#include <QString>
#include <QStringList>

#include <vector>

// What the panes around the article list show for the current article, apart
// from the widgets that show it: the statement of the applications pane, the
// runs of the description box and the pictures of the cards.

// The applications of one article (parameter `id_articulo`), and of one
// vehicle brand only (parameter `i_id_marcavehiculo`) when `porMarcaVehiculo`.
// Unordered, as the pane has always listed them.
QStringList ConsultaAplicaciones(bool porMarcaVehiculo);

// One run of text of the description box with its typing attributes.
struct TramoDescripcion {
    QString texto;
    int puntos = 10;
    QColor color = Qt::black;
    bool negrita = false;
    bool cursiva = false;
};

// The technical description in black at size 10, followed, when there is a
// news text, by that text in red, bold and italic at size 12, on a line of its
// own.
std::vector<TramoDescripcion> TramosDescripcion(const QString& descripcion, const QString& novedad);

// The decoded pictures of the cards, kept while the list is open so that
// moving back and forth through the grid decodes each file once. A file is
// known by its path and modification time, so a replaced picture is read
// again.
class TImagenesArticulo {
public:
    // `kilobytes`: how much decoded picture data is kept at most.
    explicit TImagenesArticulo(int kilobytes);

    // The picture of a file, decoded no larger than a card needs. A null
    // image for a missing file and for one that is not a picture; the latter
    // is remembered, so a corrupt file costs nothing on later visits.
    QImage Imagen(const QString& ruta);

private:
    QCache<QString, QImage> m_imagenes;
};
