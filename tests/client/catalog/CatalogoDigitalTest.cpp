/*
 * Tests the digital catalog list window. The fixture adds seven catalogodigital rows, writes
 * catalog files and pictures into its folders, and uses a RecordingShell that captures desktop
 * open requests. Each test opens the window modally through Abrir and runs its checks inside the
 * callback while the window is open. The tests cover which rows are listed and in what order, the
 * preview picture following the current row, opening a catalog file with Visualizar or a double
 * click, desktop failures reported afterwards, the name filter applied on refresh, and opening the
 * list from the main window's entry.
 */
#include "ArticleWindowsFixture.h"

#include "DataGrid.h"
#include "FListaCatalogosDigitales.h"
#include "ImagenProporcional.h"
#include "RecursosCliente.h"
#include "Shell.h"
#include "VentanasCliente.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

namespace {

class CatalogoDigitalTest : public ArticleWindowsTest {
protected:
    void SetUp() override
    {
        ArticleWindowsTest::SetUp();
        // Listed: 2 Aceites, 1 Frenos, 7 Sin archivo, 6 filtros de motor
        // (names in the database's order). Not listed: withdrawn, blank and
        // NULL EXCLUIR.
        cliente->catalog().exec(
            "insert into catalogodigital (id_catalogodigital, nombre, descripcion, archivo, nombre_archivo, excluir,"
            " imagen) values (1, 'Frenos', 'Pastillas y discos', 'c1.pdf', 'Catalogo_Frenos.pdf', 'N', 'c1.png');\n"
            "insert into catalogodigital values (2, 'Aceites', NULL, 'carpeta.pdf', 'Aceites.pdf', 'N', NULL);\n"
            "insert into catalogodigital values (3, 'Retirado', NULL, 'c3.pdf', 'Retirado.pdf', 'S', 'c1.png');\n"
            "insert into catalogodigital values (4, 'En blanco', NULL, 'c4.pdf', 'Blanco.pdf', '', NULL);\n"
            "insert into catalogodigital values (5, 'Nulo', NULL, 'c5.pdf', 'Nulo.pdf', NULL, NULL);\n"
            "insert into catalogodigital values (6, 'filtros de motor', NULL, 'c6.pdf', 'Filtros.pdf', 'N',"
            " 'roto.png');\n"
            "insert into catalogodigital values (7, 'Sin archivo', NULL, 'falta.pdf', 'Falta.pdf', 'N',"
            " 'falta.png');\n");
        // Only ids 1 and 6 get a regular file. Id 2's ARCHIVO names a folder and id 7's does not
        // exist, which gives the cases Visualizar must refuse.
        catalogos->write(QStringLiteral("c1.pdf"), "%PDF-1.4\n");
        catalogos->write(QStringLiteral("c6.pdf"), "%PDF-1.4\n");
        // A folder named like a catalog's file is no file.
        QDir(catalogos->path()).mkdir(QStringLiteral("carpeta.pdf"));
        Imagen(QStringLiteral("c1.png"), Qt::green);
        // Gives id 6 a picture file that cannot be read as an image.
        imagenes->write(QStringLiteral("roto.png"), "no es una imagen");
        dmlectura->TransLectura().Rollback();  // the list starts its own
    }

    // Answers the ids in the grid's row order, or an empty list when the dataset is closed.
    // FetchAll comes first so RecordCount covers every row, not just those fetched so far.
    static QList<int> Ids(TfrmListadoCatalogoDigital* w)
    {
        QList<int> ids;
        TDataSet* ds = w->DataSetGrilla();
        if (!ds->Active())
            return ids;
        ds->FetchAll();
        for (int r = 0; r < ds->RecordCount(); ++r)
            ids << ds->RowValue(r, ds->FieldByName(QStringLiteral("ID_CATALOGODIGITAL")).Index()).toInt();
        return ids;
    }

    // The callback runs while the window is modal. LiberarPendientes then frees the closed window
    // before the test goes on.
    void Abrir(const std::function<void(TfrmListadoCatalogoDigital*)>& pasos)
    {
        CuandoSeAbra<TfrmListadoCatalogoDigital>(pasos);
        TfrmZaqForm::ExecuteModal<TfrmListadoCatalogoDigital>(nullptr);
        LiberarPendientes();
    }

    // Captures open requests instead of launching programs. answer sets whether a request is
    // accepted, and a request's failed callback reports a later desktop error.
    os::RecordingShell shell;
};

TEST_F(CatalogoDigitalTest, ListsTheCatalogsInUseAndThePreviewFollowsTheRow)
{
    Abrir([this](TfrmListadoCatalogoDigital* w) {
        EXPECT_TRUE(w->windowTitle().endsWith(QStringLiteral("Catálogos digitales")));
        // Ids 3, 4 and 5 are left out: withdrawn 'S', blank and NULL EXCLUIR.
        EXPECT_EQ(Ids(w), (QList<int>{2, 1, 7, 6}));
        auto* grilla = w->findChild<TDataGrid*>(QStringLiteral("cxGrid1"));
        auto* imagen = w->findChild<TImagenProporcional*>(QStringLiteral("Image"));
        auto* sinImagen = w->findChild<QLabel*>(QStringLiteral("stImagenNoDisponible"));
        // Moving down with the keyboard: no picture, a picture, a missing
        // file, a file that is no picture.
        const bool conImagen[] = {false, true, false, false};
        grilla->setFocus();
        for (int fila = 0; fila < 4; ++fila) {
            SCOPED_TRACE(fila);
            if (fila > 0)
                QTest::keyClick(grilla, Qt::Key_Down);
            // RecNo counts from one, so grid row fila is record fila + 1.
            EXPECT_EQ(w->DataSetGrilla()->RecNo(), fila + 1);
            EXPECT_EQ(imagen->Imagen().isNull(), !conImagen[fila]);
            // The "no picture" label shows exactly when no image is loaded.
            EXPECT_EQ(sinImagen->isHidden(), conImagen[fila]);
        }
        // Only Visualizar, Refrescar and closing are offered.
        for (const char* oculta : {"acNuevo", "acEditar", "acEliminar", "acImprimir"})
            EXPECT_FALSE(w->findChild<QAction*>(QString::fromLatin1(oculta))->isVisible()) << oculta;
    });
    EXPECT_TRUE(cliente->messages().Shown().empty());
    EXPECT_TRUE(shell.requests.empty());
    SinErrores();
}

TEST_F(CatalogoDigitalTest, VisualizarOpensTheRegularFileWithTheDesktopViewer)
{
    Abrir([this](TfrmListadoCatalogoDigital* w) {
        auto* visualizar = w->findChild<QAction*>(QStringLiteral("acVisualizar"));
        struct Caso {
            int id;
            bool abre;
        };
        // Ids 1 and 6 have regular files; 2's is a folder and 7's is missing. Id 6 goes through
        // the double click, the rest through Visualizar.
        for (const Caso& c : {Caso{1, true}, Caso{2, false}, Caso{7, false}, Caso{6, true}}) {
            SCOPED_TRACE(c.id);
            cliente->messages().Clear();
            shell.requests.clear();
            ASSERT_TRUE(w->DataSetGrilla()->Locate(QStringLiteral("ID_CATALOGODIGITAL"), c.id));
            if (c.id == 6)
                w->dxdbListaDblClick(nullptr);
            else
                visualizar->trigger();
            if (c.abre) {
                ASSERT_EQ(shell.requests.size(), 1u);
                // The target is the catalog folder plus ARCHIVO, for example ".../c1.pdf" for id
                // 1, and the request is not detached.
                EXPECT_EQ(shell.requests[0].target, catalogos->path() + QStringLiteral("/c%1.pdf").arg(c.id));
                EXPECT_FALSE(shell.requests[0].detached);
                EXPECT_TRUE(cliente->messages().Shown().empty());
            } else {
                EXPECT_TRUE(shell.requests.empty());
                EXPECT_EQ(cliente->messages().Texts(),
                          QStringList{QStringLiteral(
                              "El archivo del catálogo no se encuentra en la ubicación especificada.")});
            }
        }
    });
    SinErrores();
}

// A pdf the desktop cannot open says so: at once when the desktop refuses
// it, and later when it finds no program for it.
TEST_F(CatalogoDigitalTest, APdfTheDesktopCannotOpenSaysSo)
{
    const QString mensaje = QStringLiteral("No se pudo abrir \"") + catalogos->path()
        + QStringLiteral("/c1.pdf\": el escritorio no tiene un programa para abrirlo.");
    Abrir([&](TfrmListadoCatalogoDigital* w) {
        auto* visualizar = w->findChild<QAction*>(QStringLiteral("acVisualizar"));
        ASSERT_TRUE(w->DataSetGrilla()->Locate(QStringLiteral("ID_CATALOGODIGITAL"), 1));

        // A refused request is reported at once.
        shell.answer = false;
        visualizar->trigger();
        EXPECT_EQ(cliente->messages().Texts(), QStringList{mensaje});

        cliente->messages().Clear();
        shell.requests.clear();
        // An accepted request shows nothing until its failed callback runs. The callback then
        // shows the same message, as an error.
        shell.answer = true;
        visualizar->trigger();
        EXPECT_TRUE(cliente->messages().Shown().empty());
        ASSERT_EQ(shell.requests.size(), 1u);
        ASSERT_TRUE(bool(shell.requests[0].failed));
        shell.requests[0].failed(QStringLiteral("xdg-open: no method available for opening"));
        EXPECT_EQ(cliente->messages().Texts(), QStringList{mensaje});
        EXPECT_EQ(cliente->messages().Last().kind, mtError);
    });
    SinErrores();
}

TEST_F(CatalogoDigitalTest, NameFilterOnRefreshAndNothingToOpenOnAnEmptyList)
{
    Abrir([this](TfrmListadoCatalogoDigital* w) {
        auto* caja = w->findChild<QCheckBox*>(QStringLiteral("dxchbNombre"));
        auto* nombre = w->findChild<QLineEdit*>(QStringLiteral("dxeNombre"));
        auto* refrescar = w->findChild<QAction*>(QStringLiteral("acRefrescar"));
        EXPECT_FALSE(nombre->isEnabled());
        caja->click();
        EXPECT_TRUE(nombre->isEnabled());
        nombre->setText(QStringLiteral("FRE"));
        // Typing alone does not filter; the four rows stay until the next refresh.
        EXPECT_EQ(Ids(w).size(), 4);  // only at the next refresh
        refrescar->trigger();
        // The match is case-insensitive and may fall anywhere in the name: "FRE" finds Frenos, and
        // "TROS DE" finds "filtros de motor".
        EXPECT_EQ(Ids(w), QList<int>{1});
        nombre->setText(QStringLiteral("TROS DE"));
        refrescar->trigger();
        EXPECT_EQ(Ids(w), QList<int>{6});

        nombre->setText(QStringLiteral("zzz"));
        refrescar->trigger();
        // A filter matching nothing shows this message and the "no picture" label.
        EXPECT_EQ(cliente->messages().Texts(),
                  QStringList{QStringLiteral("No hay registros según las opciones seleccionadas.")});
        EXPECT_TRUE(w->findChild<QLabel*>(QStringLiteral("stImagenNoDisponible"))->isVisibleTo(w));
        cliente->messages().Clear();
        // With no row, neither the double click nor Visualizar shows a message or sends a request.
        w->dxdbListaDblClick(nullptr);
        w->findChild<QAction*>(QStringLiteral("acVisualizar"))->trigger();
        EXPECT_TRUE(cliente->messages().Shown().empty());

        // Unchecking disables the filter, so the next refresh brings back all four rows.
        caja->click();
        EXPECT_FALSE(nombre->isEnabled());
        refrescar->trigger();
        EXPECT_EQ(Ids(w).size(), 4);
    });
    EXPECT_TRUE(shell.requests.empty());
    SinErrores();
}

TEST_F(CatalogoDigitalTest, TheProgramOpensItFromTheMainWindowsEntry)
{
    RegistrarVentanasCatalogo();
    QList<int> ids;
    CuandoSeAbra<TfrmListadoCatalogoDigital>([&ids](TfrmListadoCatalogoDigital* w) { ids = Ids(w); });
    // After RegistrarVentanasCatalogo, this entry opens the list with its four rows and shows no
    // box, unlike a window with no opener.
    AbrirVentana(TVentanaCliente::ListadoCatalogoDigital, nullptr, {}, QStringLiteral("Listado de Catálogos Digitales"));
    LiberarPendientes();
    EXPECT_EQ(ids.size(), 4);
    EXPECT_TRUE(cliente->messages().Shown().empty());
    SinErrores();
}

} // namespace
