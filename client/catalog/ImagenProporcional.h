#pragma once

#include <QColor>
#include <QImage>
#include <QWidget>

class QLabel;

// A picture stretched to the widget keeping its proportions, centred: the
// large pictures of the article viewer and the catalog previews.
class TImagenProporcional : public QWidget {
    Q_OBJECT
public:
    explicit TImagenProporcional(QWidget* parent = nullptr);

    // Reads a picture file; false (and no picture) when the file is missing
    // or is no picture this program can decode.
    bool Cargar(const QString& archivo);
    void Vaciar();
    const QImage& Imagen() const { return m_imagen; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_imagen;
};

// The "Imagen no disponible" text over a picture: bold, `pixeles` high, in
// `color`.
void EstiloSinImagen(QLabel* rotulo, int pixeles, const QColor& color);
