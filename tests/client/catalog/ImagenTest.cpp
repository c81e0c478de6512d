/*
 * Checks how the picture viewer walks an article's pictures. Each case rewrites article 3's
 * picture rows with Filas, then CuandoSeAbra runs its steps on the viewer once
 * TfrmImagen::ExecuteModal opens it at a card position. After each step Verificar checks which
 * picture shows, whether the no-picture label shows, and which arrow buttons are enabled. The
 * cases show the walk goes by row position, whatever the orden numbers, gaps or duplicates.
 */
#include "ArticleWindowsFixture.h"

#include "FImagen.h"
#include "ImagenProporcional.h"

#include <QLabel>
#include <QToolButton>

#include <optional>
#include <vector>

namespace {

class ImagenTest : public ArticleWindowsTest {
protected:
    // One picture row; an empty orden is written as SQL null.
    struct Fila {
        QString nombre;
        std::optional<int> orden;
    };
    // What the viewer shows after a step: '=' opening, '>' Siguiente, '<' Anterior.
    struct Paso {
        char accion;
        QString nombre;  // empty: "Imagen no disponible"
        bool anterior;
        bool siguiente;
    };
    struct Caso {
        const char* nombre;
        std::vector<Fila> filas;
        int posicion;  // of the card double-clicked
        std::vector<Paso> pasos;
    };

    // The pictures of article 3, which has none in the catalog.
    void Filas(const std::vector<Fila>& filas)
    {
        // Clears article 3's rows first so each case sees only its own; ids start again at 100 for
        // each case.
        QByteArray sql = "delete from articulo_imagen where id_articulo = 3;\n";
        int id = 100;
        for (const Fila& f : filas)
            sql += QStringLiteral("insert into articulo_imagen (id_articulo_imagen, id_articulo, nombre, orden) "
                                  "values (%1, 3, '%2', %3);\n")
                       .arg(id++)
                       .arg(f.nombre, f.orden ? QString::number(*f.orden) : QStringLiteral("null"))
                       .toUtf8();
        cliente->catalog().exec(sql);
    }

    // The label's text never changes; only whether it is hidden tells if a picture is shown.
    static void Verificar(TfrmImagen* w, const Paso& p)
    {
        SCOPED_TRACE(std::string(1, p.accion) + " " + p.nombre.toStdString());
        auto* sinImagen = w->findChild<QLabel*>(QStringLiteral("StaticText1"));
        auto* imagen = w->findChild<TImagenProporcional*>(QStringLiteral("iImagen"));
        ASSERT_TRUE(sinImagen && imagen);
        EXPECT_EQ(sinImagen->text(), QStringLiteral("Imagen no disponible"));
        if (p.nombre.isEmpty()) {
            EXPECT_FALSE(sinImagen->isHidden());
            EXPECT_TRUE(imagen->Imagen().isNull());
        } else {
            EXPECT_EQ(w->NombreActual(), p.nombre);
            EXPECT_TRUE(sinImagen->isHidden());
            EXPECT_FALSE(imagen->Imagen().isNull());
        }
        EXPECT_EQ(w->findChild<QToolButton*>(QStringLiteral("bAnterior"))->isEnabled(), p.anterior);
        EXPECT_EQ(w->findChild<QToolButton*>(QStringLiteral("bSiguiente"))->isEnabled(), p.siguiente);
    }
};

TEST_F(ImagenTest, PicturesAreWalkedByPositionWhateverTheirNumbering)
{
    // Four decodable pictures in the fixture's folder; falta.png is never written.
    for (const char* n : {"n1.png", "n2.png", "n3.png", "n4.png"})
        Imagen(QString::fromLatin1(n), Qt::darkCyan);
    // A file under a picture name whose contents are not an image.
    imagenes->write(QStringLiteral("roto.png"), "no es una imagen");
    const QString n1 = QStringLiteral("n1.png"), n2 = QStringLiteral("n2.png"), n3 = QStringLiteral("n3.png"),
                  n4 = QStringLiteral("n4.png");

    // A position past the last, or -1, opens on the last; rows with null orden come before
    // numbered ones; a missing or undecodable file shows the no-picture label but still counts for
    // the arrows.
    const Caso casos[] = {
        {"1..3 from the first", {{n1, 1}, {n2, 2}, {n3, 3}}, 0,
         {{'=', n1, false, true}, {'>', n2, true, true}, {'>', n3, true, false}, {'>', n3, true, false},
          {'<', n2, true, true}, {'<', n1, false, true}, {'<', n1, false, true}}},
        {"1..3 from the second", {{n1, 1}, {n2, 2}, {n3, 3}}, 1, {{'=', n2, true, true}}},
        {"a position past the last opens on the last", {{n1, 1}, {n2, 2}, {n3, 3}}, 7,
         {{'=', n3, true, false}, {'<', n2, true, true}}},
        {"no position opens on the last", {{n1, 1}, {n2, 2}}, -1, {{'=', n2, true, false}}},
        {"gap 1/3", {{n1, 1}, {n3, 3}}, 0, {{'=', n1, false, true}, {'>', n3, true, false}, {'<', n1, false, true}}},
        {"gap 1/3 from the second", {{n1, 1}, {n3, 3}}, 1, {{'=', n3, true, false}}},
        {"duplicates", {{n1, 1}, {n2, 2}, {n3, 2}, {n4, 3}}, 1,
         {{'=', n2, true, true}, {'>', n3, true, true}, {'>', n4, true, false}}},
        {"0-based", {{n1, 0}, {n2, 1}, {n3, 2}}, 0,
         {{'=', n1, false, true}, {'>', n2, true, true}, {'>', n3, true, false}}},
        {"0-based from the second", {{n1, 0}, {n2, 1}, {n3, 2}}, 1, {{'=', n2, true, true}, {'<', n1, false, true}}},
        {"rows without a number come first", {{n2, 1}, {n1, std::nullopt}}, 1,
         {{'=', n2, true, false}, {'<', n1, false, true}}},
        {"none", {}, 0, {{'=', QString(), false, false}, {'>', QString(), false, false}}},
        {"empty name", {{QString(), 1}, {n2, 2}}, 0, {{'=', QString(), false, true}, {'>', n2, true, false},
                                                      {'<', QString(), false, true}}},
        {"missing and undecodable files", {{QStringLiteral("falta.png"), 1}, {QStringLiteral("roto.png"), 2}}, 0,
         {{'=', QString(), false, true}, {'>', QString(), true, false}}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        Filas(c.filas);
        CuandoSeAbra<TfrmImagen>([&c](TfrmImagen* w) {
            for (const Paso& p : c.pasos) {
                if (p.accion == '>')
                    w->findChild<QToolButton*>(QStringLiteral("bSiguiente"))->click();
                else if (p.accion == '<')
                    w->findChild<QToolButton*>(QStringLiteral("bAnterior"))->click();
                Verificar(w, p);
            }
        });
        // ExecuteModal is expected to return -1 for every case.
        EXPECT_EQ(TfrmImagen::ExecuteModal(nullptr, 3, c.posicion), -1);
        // Called after each case, before the next one rewrites the rows.
        LiberarPendientes();
    }
    // No message box for any case, including the missing and undecodable files.
    EXPECT_TRUE(cliente->messages().Shown().empty());
    SinErrores();
}

} // namespace
