#pragma once

#include <QImage>
#include <QSize>
#include <QString>

#include <functional>

class QListWidget;
class QWidget;
class TDataSet;

// The picture cards of one article (the article list's pane and the
// detail's "Imagen" page): one card per row of `imagenes` (field NOMBRE, in
// the rows' order, which is the viewer's) holding the picture that `imagen`
// gives for the file name (a null image leaves the card empty) and the name
// under Qt::UserRole. A card's row is its picture's position. With no card,
// `sinImagen` ("Imagen no disponible") shows in place of the cards;
// otherwise the first card is the current one. A closed dataset gives no
// card.
void LlenarTarjetasImagenes(QListWidget* tarjetas, QWidget* sinImagen, TDataSet& imagenes, QSize tamTarjeta,
                            const std::function<QImage(const QString&)>& imagen);
