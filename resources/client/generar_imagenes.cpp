// Draws the client's own pictures (action icons, the distributor's logo for
// the window headers, the about box) as PNG files in this folder. The files
// are kept in the tree, so the build does not need this program. To run it:
//   g++ -std=c++20 -fPIC generar_imagenes.cpp -o /tmp/generar_imagenes \
//       $(pkg-config --cflags --libs Qt6Gui) && /tmp/generar_imagenes
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>
#include <functional>

namespace {

// Shared blues: kAzul draws the badge ring and letter of the two chart icons and the logo's title,
// and kAzulClaro is the bullet colour of the article list icon.
const QColor kAzul(21, 66, 139);
const QColor kAzulClaro(90, 140, 210);

void guardar(const QImage& img, const char* nombre)
{
    // Writes into the current working directory under the name plus .png, and QImage picks the PNG
    // format from that suffix.
    img.save(QString::fromLatin1(nombre) + QStringLiteral(".png"));
}

QImage icono(const std::function<void(QPainter&)>& dibujar)
{
    // Every icon is 32 by 32 pixels with alpha. The fill is needed because a new QImage holds
    // undefined pixels, and the corners left unpainted must stay see-through.
    QImage img(32, 32, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    dibujar(p);
    return img;
}

QLinearGradient vertical(qreal y0, qreal y1, const QColor& a, const QColor& b)
{
    // Only y matters: with both x at zero, the colour runs from a at y0 to b at y1 and is the same
    // along any row. Beyond the ends the colours are padded.
    QLinearGradient g(0, y0, 0, y1);
    g.setColorAt(0, a);
    g.setColorAt(1, b);
    return g;
}

void hoja(QPainter& p, const QRectF& r)
{
    // A page with a thin grey border, white at the top fading to pale blue-grey at the bottom, and
    // corners rounded by 1.5 pixels.
    p.setPen(QPen(QColor(110, 120, 135), 1));
    p.setBrush(vertical(r.top(), r.bottom(), Qt::white, QColor(226, 232, 242)));
    p.drawRoundedRect(r, 1.5, 1.5);
}

void renglones(QPainter& p, qreal x, qreal y, int n, qreal largo, const QColor& vineta)
{
    // Rows are 5 pixels apart, each a 3 by 3 bullet and a 2 pixel bar starting 5 pixels to its
    // right. For the article icon, y 7 and n 5 put the rows at 7, 12, 17, 22 and 27, and the bars
    // span x 13 to 27, inside the page that ends at 27.
    for (int i = 0; i < n; ++i) {
        const qreal yy = y + i * 5;
        p.setPen(Qt::NoPen);
        p.setBrush(vineta);
        p.drawRect(QRectF(x, yy, 3, 3));
        p.setBrush(QColor(120, 130, 145));
        p.drawRect(QRectF(x + 5, yy + 0.5, largo, 2));
    }
}

// puntos is a pixel size, not points, so the glyphs come out the same number of pixels high on any
// device. The text is centred both ways in r.
void letra(QPainter& p, const QRectF& r, const QString& texto, const QColor& color, int puntos, bool negrita = true)
{
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(puntos);
    f.setBold(negrita);
    p.setFont(f);
    p.setPen(color);
    p.drawText(r, Qt::AlignCenter, texto);
}

void grafico(QPainter& p, const QString& letraMargen, const QColor& color)
{
    p.setPen(QPen(QColor(90, 90, 90), 1.2));
    p.drawLine(QPointF(3, 4), QPointF(3, 29));
    p.drawLine(QPointF(3, 29), QPointF(29, 29));
    // Three bars 8, 13 and 19 pixels high, 5 wide, at x 6, 13 and 20, resting at y 28 just above
    // the axis. Each fades from a lighter tint at its top to the given colour.
    const qreal alturas[] = {8, 13, 19};
    for (int i = 0; i < 3; ++i) {
        p.setPen(QPen(color.darker(140), 1));
        p.setBrush(vertical(29 - alturas[i], 29, color.lighter(140), color));
        p.drawRect(QRectF(6 + i * 7, 28 - alturas[i], 5, alturas[i]));
    }
    // The badge is drawn after the bars and first filled with almost opaque white. The tallest
    // bar's top, at y 9, lies under the circle (y 1 to 15), so this keeps it from showing through
    // the letter.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 230));
    p.drawEllipse(QRectF(17, 1, 14, 14));
    p.setPen(QPen(kAzul, 1.2));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(17, 1, 14, 14));
    letra(p, QRectF(17, 1, 14, 14), letraMargen, kAzul, 10);
}

void iconos()
{
    // Each picture is saved as soon as it is drawn, and none depends on another, so the order of
    // these calls does not matter.
    guardar(icono([](QPainter& p) {
                hoja(p, QRectF(5, 2, 22, 28));
                renglones(p, 8, 7, 5, 14, kAzulClaro);
            }),
            "articulos");
    guardar(icono([](QPainter& p) {
                // A price tag with its point at the left (3,15) and its square corner at the top
                // right (28,3), with a white hole near that corner.
                QPainterPath etiqueta;
                etiqueta.moveTo(3, 15);
                etiqueta.lineTo(15, 3);
                etiqueta.lineTo(28, 3);
                etiqueta.lineTo(28, 16);
                etiqueta.lineTo(16, 28);
                etiqueta.closeSubpath();
                p.setPen(QPen(QColor(170, 70, 10), 1.2));
                p.setBrush(vertical(3, 28, QColor(255, 190, 80), QColor(235, 110, 20)));
                p.drawPath(etiqueta);
                p.setBrush(Qt::white);
                p.drawEllipse(QRectF(21, 6, 4, 4));
                letra(p, QRectF(6, 9, 18, 16), QStringLiteral("$"), Qt::white, 14);
            }),
            "ofertas");
    guardar(icono([](QPainter& p) {
                QPainterPath estrella;
                // Ten vertices alternate between outer radius 14.5 and inner radius 6.2, every 36
                // degrees, starting straight up at minus 90 degrees because y grows downwards.
                // Centred on (16,17), the top point lands at y 2.5 and the lowest two near y 28.7,
                // inside the gradient from 2 to 31.
                for (int i = 0; i < 10; ++i) {
                    const qreal ang = -M_PI / 2 + i * M_PI / 5;
                    const qreal radio = i % 2 ? 6.2 : 14.5;
                    const QPointF q(16 + radio * std::cos(ang), 17 + radio * std::sin(ang));
                    // The first vertex starts the path and the rest join it; closeSubpath adds the
                    // last side back to the top.
                    i ? estrella.lineTo(q) : estrella.moveTo(q);
                }
                estrella.closeSubpath();
                p.setPen(QPen(QColor(190, 130, 0), 1.2));
                p.setBrush(vertical(2, 31, QColor(255, 240, 120), QColor(250, 180, 0)));
                p.drawPath(estrella);
            }),
            "novedades");
    guardar(icono([](QPainter& p) {
                p.setPen(QPen(QColor(120, 20, 20), 1.2));
                p.setBrush(vertical(3, 29, QColor(220, 60, 50), QColor(160, 25, 25)));
                p.drawRoundedRect(QRectF(6, 3, 21, 26), 2, 2);
                p.setPen(Qt::NoPen);
                p.setBrush(QColor(250, 245, 235));
                p.drawRect(QRectF(6, 25, 20, 3));
                p.setBrush(QColor(110, 15, 15));
                p.drawRect(QRectF(6, 3, 3, 22));
                letra(p, QRectF(9, 8, 18, 12), QStringLiteral("PDF"), Qt::white, 8);
            }),
            "catalogos");
    guardar(icono([](QPainter& p) {
                p.setPen(QPen(QColor(50, 60, 80), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
                p.setBrush(Qt::NoBrush);
                QPainterPath carro;
                carro.moveTo(2, 5);
                carro.lineTo(7, 5);
                carro.lineTo(11, 21);
                carro.lineTo(26, 21);
                p.drawPath(carro);
                p.setPen(QPen(QColor(20, 90, 170), 1));
                p.setBrush(vertical(8, 18, QColor(120, 180, 240), QColor(30, 100, 190)));
                QPainterPath cesta;
                cesta.moveTo(8, 8);
                cesta.lineTo(29, 8);
                cesta.lineTo(26, 18);
                cesta.lineTo(10.5, 18);
                cesta.closeSubpath();
                p.drawPath(cesta);
                p.setPen(Qt::NoPen);
                p.setBrush(QColor(50, 60, 80));
                p.drawEllipse(QRectF(10, 23, 5, 5));
                p.drawEllipse(QRectF(21, 23, 5, 5));
            }),
            "pedidos");
    guardar(icono([](QPainter& p) {
                p.setPen(QPen(QColor(120, 80, 40), 1));
                p.setBrush(vertical(3, 31, QColor(205, 160, 105), QColor(160, 110, 60)));
                p.drawRoundedRect(QRectF(4, 4, 24, 27), 2, 2);
                hoja(p, QRectF(7, 7, 18, 21));
                p.setPen(QPen(QColor(80, 80, 80), 1));
                p.setBrush(vertical(1, 8, QColor(230, 230, 230), QColor(150, 150, 150)));
                p.drawRoundedRect(QRectF(11, 1.5, 10, 6), 1.5, 1.5);
                renglones(p, 9, 11, 3, 8, QColor(40, 140, 60));
                letra(p, QRectF(17, 18, 9, 10), QStringLiteral("$"), QColor(40, 140, 60), 10);
            }),
            "presupuestos");
    guardar(icono([](QPainter& p) {
                // The light centre sits above and left of the disc's middle at (16,16), so the
                // disc looks lit from there.
                QRadialGradient g(12, 10, 20);
                g.setColorAt(0, QColor(120, 210, 110));
                g.setColorAt(1, QColor(30, 130, 40));
                p.setPen(QPen(QColor(20, 100, 30), 1));
                p.setBrush(g);
                p.drawEllipse(QRectF(2, 2, 28, 28));
                letra(p, QRectF(2, 2, 28, 28), QStringLiteral("%"), Qt::white, 18);
            }),
            "descuento");
    guardar(icono([](QPainter& p) { grafico(p, QStringLiteral("M"), QColor(60, 130, 210)); }), "margen_marcas");
    guardar(icono([](QPainter& p) { grafico(p, QStringLiteral("R"), QColor(60, 160, 90)); }), "margen_rubros");
    guardar(icono([](QPainter& p) {
                p.setPen(QPen(QColor(80, 90, 100), 1));
                p.setBrush(vertical(19, 30, QColor(220, 225, 230), QColor(150, 160, 170)));
                p.drawRoundedRect(QRectF(3, 20, 26, 9), 2, 2);
                QPainterPath flecha;
                // An arrow pointing down, with its shaft from x 12 to 20, its head from x 6 to 26,
                // and its tip at (16,23), inside the tray drawn before it.
                flecha.moveTo(12, 2);
                flecha.lineTo(20, 2);
                flecha.lineTo(20, 12);
                flecha.lineTo(26, 12);
                flecha.lineTo(16, 23);
                flecha.lineTo(6, 12);
                flecha.lineTo(12, 12);
                flecha.closeSubpath();
                p.setPen(QPen(QColor(20, 110, 40), 1.2));
                p.setBrush(vertical(2, 23, QColor(130, 220, 120), QColor(30, 150, 50)));
                p.drawPath(flecha);
            }),
            "actualizar");
}

// The distributor's mark: the letters on a blue shield and the line below.
void marca(QPainter& p, const QRectF& r, qreal escala)
{
    // Every size is multiplied by escala, so the same mark fits the logo (1.0) and the about box
    // (1.25). At 1.25 the corners round by 10 pixels, the line is 3.75 wide and 12.5 above the
    // bottom, and the letters are 42 pixels high, the int of 42.5.
    p.setPen(Qt::NoPen);
    p.setBrush(vertical(r.top(), r.bottom(), QColor(40, 95, 180), QColor(14, 45, 105)));
    p.drawRoundedRect(r, 8 * escala, 8 * escala);
    p.setPen(QPen(QColor(250, 170, 30), 3 * escala));
    p.drawLine(QPointF(r.left() + 10 * escala, r.bottom() - 10 * escala),
               QPointF(r.right() - 10 * escala, r.bottom() - 10 * escala));
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(int(34 * escala));
    f.setBold(true);
    f.setItalic(true);
    p.setFont(f);
    p.setPen(Qt::white);
    // The text box loses its bottom 10*escala pixels, so the letters are centred above the orange
    // line rather than on it.
    p.drawText(r.adjusted(0, 0, 0, -10 * escala), Qt::AlignCenter, QStringLiteral("KVZ"));
}

void logo()
{
    // A transparent strip 482 by 73: the mark sits at the left, and the title and subtitle start
    // just right of the mark, which ends at x 116.
    QImage img(482, 73, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    marca(p, QRectF(6, 6, 110, 61), 1.0);
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(24);
    f.setBold(true);
    p.setFont(f);
    p.setPen(kAzul);
    p.drawText(QRectF(128, 8, 350, 32), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Catálogo KVZ"));
    f.setPixelSize(14);
    f.setBold(false);
    p.setFont(f);
    p.setPen(QColor(80, 90, 110));
    p.drawText(QRectF(129, 40, 350, 22), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Repuestos y autopartes"));
    guardar(img, "logo");
}

void acercaDe()
{
    // No transparent fill is needed here, because the gradient right after covers the whole 491 by
    // 371 picture.
    QImage img(491, 371, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(img.rect(), vertical(0, 371, QColor(250, 252, 255), QColor(214, 226, 244)));
    // A band on the left with the mark.
    p.fillRect(QRectF(0, 0, 190, 371), vertical(0, 371, QColor(36, 88, 170), QColor(12, 40, 96)));
    p.setPen(QPen(QColor(250, 170, 30), 4));
    p.drawLine(QPointF(190, 0), QPointF(190, 371));
    marca(p, QRectF(25, 40, 140, 80), 1.25);
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(13);
    p.setFont(f);
    p.setPen(QColor(220, 230, 245));
    p.drawText(QRectF(10, 140, 170, 60), Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap,
               QStringLiteral("Repuestos y autopartes"));
    guardar(img, "acercade_fondo");

    QImage boton(84, 29, QImage::Format_ARGB32_Premultiplied);
    boton.fill(Qt::transparent);
    QPainter b(&boton);
    b.setRenderHint(QPainter::Antialiasing);
    b.setPen(QPen(QColor(14, 45, 105), 1));
    b.setBrush(vertical(0, 29, QColor(70, 125, 210), QColor(20, 60, 140)));
    // The rectangle is inset by half a pixel so that the 1 pixel border lies on whole pixels
    // inside the 84 by 29 image.
    b.drawRoundedRect(QRectF(0.5, 0.5, 83, 28), 6, 6);
    QFont fb(QStringLiteral("DejaVu Sans"));
    fb.setPixelSize(13);
    fb.setBold(true);
    b.setFont(fb);
    b.setPen(Qt::white);
    b.drawText(QRectF(0, 0, 84, 29), Qt::AlignCenter, QStringLiteral("Aceptar"));
    guardar(boton, "acercade_aceptar");
}

} // namespace

int main(int argc, char** argv)
{
    // QGuiApplication is made before any drawing because QFont and text drawing need the
    // application's font database; no event loop is run.
    QGuiApplication app(argc, argv);
    iconos();
    logo();
    acercaDe();
    return 0;
}
