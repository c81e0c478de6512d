/*
 * Holds one decoded picture and paints it scaled to fit, centred, with its proportions kept.
 * Loading or emptying replaces the picture and schedules a repaint. A free helper styles a label
 * as the bold, coloured no-picture text.
 */
#include "ImagenProporcional.h"

#include <QFileInfo>
#include <QImageReader>
#include <QLabel>
#include <QPainter>

TImagenProporcional::TImagenProporcional(QWidget* parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

bool TImagenProporcional::Cargar(const QString& archivo)
{
    m_imagen = QImage();
    if (QFileInfo(archivo).isFile()) {
        QImageReader lector(archivo);
        // Auto-transform applies the file's orientation tag, so a rotated photo shows upright.
        lector.setAutoTransform(true);
        m_imagen = lector.read();
    }
    update();
    return !m_imagen.isNull();
}

void TImagenProporcional::Vaciar()
{
    m_imagen = QImage();
    update();
}

void TImagenProporcional::paintEvent(QPaintEvent*)
{
    if (m_imagen.isNull())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QSize tam = m_imagen.size().scaled(size(), Qt::KeepAspectRatio);
    // A 400×200 picture in a 300×300 widget scales to 300×150 and is drawn from (0, 75).
    const QRect destino(QPoint((width() - tam.width()) / 2, (height() - tam.height()) / 2), tam);
    p.drawImage(destino, m_imagen);
}

void EstiloSinImagen(QLabel* rotulo, int pixeles, const QColor& color)
{
    QFont fuente = rotulo->font();
    fuente.setPixelSize(pixeles);
    fuente.setBold(true);
    rotulo->setFont(fuente);
    QPalette paleta = rotulo->palette();
    paleta.setColor(QPalette::WindowText, color);
    rotulo->setPalette(paleta);
}
