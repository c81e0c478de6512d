/*
 * Fills a list widget with one fixed-size card per dataset row, each picture coming from the
 * caller's loader, then shows either the list or the placeholder.
 */
#include "TarjetasImagenes.h"

#include "DataSet.h"

#include <QIcon>
#include <QListWidget>
#include <QPixmap>

void LlenarTarjetasImagenes(QListWidget* tarjetas, QWidget* sinImagen, TDataSet& imagenes, QSize tamTarjeta,
                            const std::function<QImage(const QString&)>& imagen)
{
    // Updates stay off during the clear and the fill, so the list repaints once rather than once
    // per card.
    tarjetas->setUpdatesEnabled(false);
    tarjetas->clear();
    if (imagenes.Active()) {
        imagenes.FetchAll();
        const int fNombre = imagenes.FieldByName(QStringLiteral("NOMBRE")).Index();
        for (int r = 0; r < imagenes.RecordCount(); ++r) {
            const QString nombre = imagenes.RowValue(r, fNombre).toString();
            auto* tarjeta = new QListWidgetItem(tarjetas);
            const QImage img = imagen(nombre);
            if (!img.isNull())
                tarjeta->setIcon(QIcon(QPixmap::fromImage(img)));
            tarjeta->setData(Qt::UserRole, nombre);
            tarjeta->setSizeHint(tamTarjeta);
        }
    }
    tarjetas->setUpdatesEnabled(true);
    const bool hay = tarjetas->count() > 0;
    tarjetas->setVisible(hay);
    sinImagen->setVisible(!hay);
    if (hay)
        tarjetas->setCurrentRow(0);
}
