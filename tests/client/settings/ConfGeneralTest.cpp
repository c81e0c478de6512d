// The general settings window and the start-at-login box.

#include "CancelarDescarga.h"
#include "CheckRunOnStart.h"
#include "ClientFixture.h"
#include "Clases.h"
#include "EditMargen.h"
#include "FConfiguracionGeneral.h"
#include "FtpTestServer.h"
#include "LoopbackHttpServer.h"
#include "Margenes.h"
#include "NumberEdit.h"
#include "TempDir.h"
#include "ZaqMainSinFondo.h"

#include "Autostart.h"
#include "FileChooser.h"
#include "ModalResult.h"
#include "Shell.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <memory>

namespace {

// Prints QString values as quoted text when gtest reports a failed comparison.
inline void PrintTo(const QString& texto, std::ostream* os)
{
    *os << '"' << texto.toStdString() << '"';
}

// Shown when writing the settings row fails; the failed-save tests expect it after the price
// question.
const QString kGuardar = QStringLiteral("Se produjo un error al intentar guardar la configuración del sistema.");
// Asked before saving changed margins or discounts; the tests answer it through the fixture's
// queued answers.
const QString kPreguntaPrecios =
    QStringLiteral("Los márgenes o descuentos han cambiado, se van a actualizar los precios de los artículos.\n"
                   "Este proceso puede demorar varios minutos. ¿Desea Continuar?.");

// Points XDG_CONFIG_HOME at a folder of its own while it lives.
class CarpetaXdg {
public:
    // Remembers whether XDG_CONFIG_HOME was set, and its value, before pointing it at the
    // temporary folder, so the destructor can restore it or unset it again.
    CarpetaXdg() : m_anterior(qgetenv("XDG_CONFIG_HOME")), m_habia(qEnvironmentVariableIsSet("XDG_CONFIG_HOME"))
    {
        qputenv("XDG_CONFIG_HOME", m_dir.path().toUtf8());
    }
    ~CarpetaXdg()
    {
        if (m_habia)
            qputenv("XDG_CONFIG_HOME", m_anterior);
        else
            qunsetenv("XDG_CONFIG_HOME");
    }
    // Where the start-at-login entry is expected: autostart/<program base name>.desktop under the
    // temporary folder.
    QString entrada() const { return m_dir.path() + QStringLiteral("/autostart/") + nombre() + QStringLiteral(".desktop"); }
    // The running program's file name without its last suffix, the name the box is expected to
    // report as Descripcion and to give its entry.
    static QString nombre() { return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName(); }
    QString leer() const
    {
        QFile f(entrada());
        // Empty text when there is no entry, so tests can compare before and after without
        // checking existence first.
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    const TempDir& dir() const { return m_dir; }

private:
    // Declared first: members are built in declaration order, so the folder exists when the
    // constructor body points the variable at it.
    TempDir m_dir;
    QByteArray m_anterior;
    bool m_habia;
};

TEST(CheckRunOnStartTest, TheEntryIsWrittenOnlyByAnAcceptedChange)
{
    CarpetaXdg xdg;
    const QString programa = QCoreApplication::applicationFilePath();
    {
        TCheckRunOnStart box;
        EXPECT_EQ(box.text(), QStringLiteral("Iniciar al inicio de Windows"));
        EXPECT_EQ(box.Descripcion(), CarpetaXdg::nombre());
        // Loaded reads whether the entry exists; DescartarCambio goes back to that state and
        // AceptarCambio writes or removes the entry to match the box.
        box.Loaded();
        EXPECT_FALSE(box.isChecked());
        box.setChecked(true);
        box.DescartarCambio();
        EXPECT_FALSE(box.isChecked());
        EXPECT_FALSE(QFileInfo::exists(xdg.entrada()));
        box.setChecked(true);
        box.AceptarCambio();
        EXPECT_TRUE(box.ValorInicial());
    }
    // The Exec line must name this program exactly as DesktopExecValue writes it, between a
    // newline and the next one.
    EXPECT_TRUE(xdg.leer().contains(QStringLiteral("\nExec=") + os::DesktopExecValue(programa) + QLatin1Char('\n')))
        << xdg.leer().toStdString();
    // DesktopExecValue puts the path in double quotes.
    EXPECT_TRUE(os::DesktopExecValue(programa).startsWith(QLatin1Char('"')));

    // An entry of an older installation shows ticked and is rewritten with
    // this program by an accepted change.
    QFile::remove(xdg.entrada());
    // An entry naming another program still counts as ticked when loaded.
    ASSERT_TRUE(os::CreateAutostartEntry(CarpetaXdg::nombre(), QStringLiteral("/opt/viejo/Arvendia")));
    {
        TCheckRunOnStart box;
        box.Loaded();
        EXPECT_TRUE(box.isChecked());
        box.AceptarCambio();
    }
    EXPECT_TRUE(xdg.leer().contains(os::DesktopExecValue(programa)));
    {
        TCheckRunOnStart box;
        box.Loaded();
        box.setChecked(false);
        box.AceptarCambio();
        // A second accept with the box unticked finds no entry and does nothing.
        box.AceptarCambio(); // nothing left to remove: no failure
    }
    EXPECT_FALSE(QFileInfo::exists(xdg.entrada()));
}

TEST(CheckRunOnStartTest, AFolderThatCannotBeWrittenIsSkipped)
{
    CarpetaXdg xdg;
    // The autostart folder's place is taken by a file.
    xdg.dir().write(QStringLiteral("autostart"), "no soy una carpeta");
    TCheckRunOnStart box;
    box.Loaded();
    EXPECT_FALSE(box.isChecked());
    box.setChecked(true);
    box.AceptarCambio();
    // The box keeps the user's tick even though no entry could be written.
    EXPECT_TRUE(box.isChecked());
    EXPECT_FALSE(os::AutostartEntryExists(CarpetaXdg::nombre()));
}

// Finds a child by object name; when it is missing, records a non-fatal failure naming it and
// answers null.
template <class W>
W* hijo(QWidget* ventana, const char* nombre)
{
    W* w = ventana->findChild<W*>(QLatin1String(nombre));
    EXPECT_NE(w, nullptr) << nombre;
    return w;
}

// The visible settings window among the top-level widgets, null when none is showing.
QWidget* ventanaAbierta()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (dynamic_cast<TfrmConfGeneral*>(w) && w->isVisible())
            return w;
    return nullptr;
}

// An 8x8 picture of one colour, so pictures differ by colour and their saved bytes can be
// compared.
QImage imagen(QRgb color)
{
    QImage i(8, 8, QImage::Format_RGB32);
    i.fill(color);
    return i;
}

// An installation with a media, image, catalog and download folder, a known
// settings row and an XDG folder of its own.
class ConfGeneralTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The fixture's ini text points media, images, catalogs and the import folder at
        // subfolders of carpetas; only media is created here.
        fx = std::make_unique<ClientFixture>(
            QStringLiteral("[MEDIA]\nPATH=%1/media/\n[IMAGENES]\nubicacion=%1/imagenes/\n"
                           "[CATALOGO]\nubicacion=%1/catalogos/\n[Importar]\nZip=%1/importar/\n")
                .arg(carpetas.path())
                .toUtf8());
        QDir(carpetas.path()).mkpath(QStringLiteral("media"));
        // A known row, so each test can compare the database against kFilaInicial or
        // kFilaCambiada.
        configurar(QStringLiteral(
            "nombre = 'Repuestos Sur', direccion = 'Av. Mitre 100', telefono = '011-4444', mail = 'a@b.ar', "
            "localidad = 'Quilmes', provincia = 'Buenos Aires', cuit = '20-12345678-9', codigo_postal = '1878', "
            "logo = '', codigo_cliente = 'C77', clave = 'secreta1', descuento_1 = 1.5, descuento_2 = 2.25, "
            "descuento_3 = 0, lista_precio_1 = 'Mayorista', lista_precio_2 = 'Minorista', lista_precio_3 = 'Taller', "
            "lista_precio_4 = 'Especial', margen_lista_precio_1 = 10, margen_lista_precio_2 = 20.1234, "
            "margen_lista_precio_3 = 30, margen_lista_precio_4 = 40, vis_precio_compra = 'S', "
            "vis_precio_compra_sin_iva = 'N', vis_precio_compra_abm = 'S', vis_lista_precio_1 = 'S', "
            "vis_lista_precio_2 = 'N', vis_lista_precio_3 = 'S', vis_lista_precio_4 = 'N', "
            "actualizacion_automatica = 'N', lista_precio_predeterminada = 2, ftp_servidor = 'ftp.kvz', "
            "ftp_usuario = 'cli', ftp_clave = 'fc', ftp_puerto = 21, ftp_passive_mode = 'S', "
            "ws_wsdl = 'http://ws/wsdl', ws_url = 'http://ws/', check_update = 'N', frec_check_update = 60"));
    }
    void TearDown() override
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        fx.reset();
    }

    // The assignments are spliced into the SQL as they are.
    void configurar(const QString& asignaciones)
    {
        fx->catalog().exec((QStringLiteral("update configuracion set ") + asignaciones + ';').toUtf8());
    }
    // The 40 written columns, as the database shows them.
    QString fila()
    {
        // Numbers are cast to varchar so they show with four decimals, and the eight visibility
        // flags are joined without separators, which is why the expected rows read '1.5000' and
        // 'SNSSNSNN'.
        return fx->catalog()
            .value(QStringLiteral(
                "select nombre || '|' || direccion || '|' || telefono || '|' || mail || '|' || localidad || '|' || "
                "provincia || '|' || cuit || '|' || codigo_postal || '|' || logo || '|' || codigo_cliente || '|' || "
                "clave || '|' || cast(descuento_1 as varchar(20)) || '|' || cast(descuento_2 as varchar(20)) || '|' || cast(descuento_3 as varchar(20)) || '|' || lista_precio_1 "
                "|| '|' || lista_precio_2 || '|' || lista_precio_3 || '|' || lista_precio_4 || '|' || "
                "cast(margen_lista_precio_1 as varchar(20)) || '|' || cast(margen_lista_precio_2 as varchar(20)) || '|' || cast(margen_lista_precio_3 as varchar(20)) || '|' || "
                "cast(margen_lista_precio_4 as varchar(20)) || '|' || vis_precio_compra || vis_precio_compra_sin_iva || "
                "vis_precio_compra_abm || vis_lista_precio_1 || vis_lista_precio_2 || vis_lista_precio_3 || "
                "vis_lista_precio_4 || actualizacion_automatica || '|' || lista_precio_predeterminada || '|' || "
                "ftp_servidor || '|' || ftp_usuario || '|' || ftp_clave || '|' || ftp_puerto || '|' || "
                "ftp_passive_mode || '|' || ws_wsdl || '|' || ws_url || '|' || check_update || '|' || "
                "frec_check_update from configuracion"))
            .toString();
    }

    // Opens the window (of class W, owned by `duena`), runs `pasos` in it
    // and, when it is still open afterwards, cancels it. Answers whether it
    // was still open.
    template <class W = TfrmConfGeneral>
    bool abrir(const std::function<void(QWidget*)>& pasos, QWidget* duena = nullptr)
    {
        // Two nested zero-delay timers: the outer runs pasos inside the modal loop, the inner lets
        // the events pasos caused settle before checking whether the window still shows and
        // cancelling it.
        bool abierta = false;
        // A window that closed during `pasos` may end its run before the
        // check below comes: the check goes with this call.
        QObject ambito;
        // The local ambito is each timer's context, so a timer that has not fired when
        // ExecuteModal returns is deleted with it instead of running on the freed locals.
        QTimer::singleShot(0, &ambito, [&] {
            QWidget* v = ventanaAbierta();
            ASSERT_NE(v, nullptr);
            pasos(v);
            QTimer::singleShot(0, &ambito, [&] {
                if (QWidget* sigue = ventanaAbierta()) {
                    abierta = true;
                    hijo<QPushButton>(sigue, "bCancelar")->click();
                }
            });
        });
        // Blocks until the window closes; pasos and the check run from the timers above in the
        // meantime.
        TfrmZaqDlgForm::ExecuteModal<W>(duena);
        return abierta;
    }
    static void aceptar(QWidget* v) { hijo<QPushButton>(v, "bAceptar")->click(); }
    static void texto(QWidget* v, const char* nombre, const QString& valor) { hijo<QLineEdit>(v, nombre)->setText(valor); }
    static void check(QWidget* v, const char* nombre, bool valor) { hijo<QCheckBox>(v, nombre)->setChecked(valor); }
    static void numero(QWidget* v, const char* nombre, double valor) { hijo<TEditMargen>(v, nombre)->setValue(valor); }
    // The page of the field shown, the focus in it and what it shows
    // selected, to be typed over.
    static void seleccionarTexto(QWidget* v, QWidget* campo)
    {
        auto* paginas = hijo<QTabWidget>(v, "PageControl1");
        for (int i = 0; i < paginas->count(); ++i)
            if (paginas->widget(i)->isAncestorOf(campo))
                paginas->setCurrentIndex(i);
        // The window must be active for the field to take the keyboard focus; Ctrl+A then selects
        // its text so the typed keys replace it.
        QApplication::setActiveWindow(v);
        campo->setFocus();
        QTest::keyClick(campo, Qt::Key_A, Qt::ControlModifier);
    }

    TempDir carpetas;
    CarpetaXdg xdg;
    std::unique_ptr<ClientFixture> fx;
};

// The row as fila() shows it after SetUp: numbers with four decimals, the flags SNSSNSNN, and the
// empty logo between '1878' and 'C77'.
const QString kFilaInicial = QStringLiteral(
    "Repuestos Sur|Av. Mitre 100|011-4444|a@b.ar|Quilmes|Buenos Aires|20-12345678-9|1878||C77|secreta1|1.5000|"
    "2.2500|0.0000|Mayorista|Minorista|Taller|Especial|10.0000|20.1234|30.0000|40.0000|SNSSNSNN|2|ftp.kvz|cli|fc|21|"
    "S|http://ws/wsdl|http://ws/|N|60");

TEST_F(ConfGeneralTest, EveryPageShowsTheStoredValuesAndAnUntouchedAcceptKeepsThem)
{
    ASSERT_EQ(fila(), kFilaInicial);
    const bool abierta = abrir([](QWidget* v) {
        EXPECT_EQ(v->windowTitle(), QStringLiteral("Configuración General"));
        // The window opens on the company page.
        EXPECT_EQ(hijo<QTabWidget>(v, "PageControl1")->currentWidget()->objectName(), QStringLiteral("tsEmpresa"));
        EXPECT_EQ(hijo<QLineEdit>(v, "dxeNombre")->text(), QStringLiteral("Repuestos Sur"));
        EXPECT_EQ(hijo<QLineEdit>(v, "dxmeCuit")->text(), QStringLiteral("20-12345678-9"));
        EXPECT_DOUBLE_EQ(hijo<TEditMargen>(v, "dxceDescuento2")->value(), 2.25);
        EXPECT_DOUBLE_EQ(hijo<TEditMargen>(v, "dxceMargen2")->value(), 20.1234);
        EXPECT_TRUE(hijo<QCheckBox>(v, "dxchbMostrarPrecioCompra")->isChecked());
        EXPECT_FALSE(hijo<QCheckBox>(v, "dxchbMostrarPrecioCompraSinIva")->isChecked());
        EXPECT_FALSE(hijo<QCheckBox>(v, "dxchbListaPrecio2")->isChecked());
        // Index 2 matches lista_precio_predeterminada = 2.
        EXPECT_EQ(hijo<QComboBox>(v, "dxpeListaPrecios")->currentIndex(), 2);
        EXPECT_EQ(hijo<QLineEdit>(v, "dxeNombreUsuario")->text(), QStringLiteral("Admin"));
        // The last update's date, shown as every date of the program.
        EXPECT_EQ(hijo<QDateEdit>(v, "dxdeFecha")->text(),
                  configuracionServer->Fecha_Ult_Actualizacion().toString(QStringLiteral("dd/MM/yyyy")));
        EXPECT_TRUE(hijo<QLineEdit>(v, "dxeContr_Anterior")->text().isEmpty());
        EXPECT_EQ(hijo<QLineEdit>(v, "dxeClaveFTP")->text(), QStringLiteral("fc"));
        EXPECT_EQ(hijo<TNumberEdit>(v, "dxePuerto")->value(), 21);
        EXPECT_TRUE(hijo<QCheckBox>(v, "chbModoPasivo")->isChecked());
        EXPECT_EQ(hijo<TNumberEdit>(v, "ceFrecCheckUpdate")->value(), 60);
        EXPECT_FALSE(hijo<QCheckBox>(v, "chkEjecutarAutomaticamente")->isChecked());
        // Texts the columns cannot hold cannot be typed.
        EXPECT_EQ(hijo<QLineEdit>(v, "dxeNombre")->maxLength(), 50);
        EXPECT_EQ(hijo<QLineEdit>(v, "dxeCodigoPostal")->maxLength(), 10);
        EXPECT_EQ(hijo<QLineEdit>(v, "dxeNombreLista3")->maxLength(), 25);
        EXPECT_EQ(hijo<QLineEdit>(v, "eWS_URL")->maxLength(), 200);
        EXPECT_EQ(hijo<QLineEdit>(v, "dxeContr_Nueva")->maxLength(), 20);
        aceptar(v);
    });
    // Accept with nothing changed closes the window, writes the same row, asks nothing and creates
    // no start-at-login entry.
    EXPECT_FALSE(abierta);
    EXPECT_EQ(fila(), kFilaInicial);
    EXPECT_TRUE(fx->messages().Shown().empty()) << fx->messages().Texts().join('\n').toStdString();
    EXPECT_FALSE(QFileInfo::exists(xdg.entrada()));
}

// Changes something on every page.
void cambiarTodo(QWidget* v)
{
    // Margins and discounts are left alone, so no price question is asked on accept.
    auto texto = [v](const char* n, const char* s) { hijo<QLineEdit>(v, n)->setText(QString::fromUtf8(s)); };
    texto("dxeNombre", "Repuestos Norte");
    texto("dxeTelefono", "0381-555");
    texto("dxeDireccion", "San Martín 5");
    texto("dxeLocalidad", "Tafí Viejo");
    texto("dxeProvincia", "Tucumán");
    texto("dxeCodigoPostal", "4103");
    texto("dxeCodigoCliente", "C88");
    // Typed without dashes; the expected row holds 30-71111222-3, so the field's mask places them.
    texto("dxmeCuit", "30711112223");
    texto("dxeMail", "n@s.ar");
    hijo<QCheckBox>(v, "dxchbMostrarPrecioCompra")->setChecked(false);
    hijo<QCheckBox>(v, "dxchbMostrarPrecioCompraSinIva")->setChecked(true);
    hijo<QCheckBox>(v, "dxchbMostrarPrecioCompraABM")->setChecked(false);
    hijo<QCheckBox>(v, "chkEjecutarAutomaticamente")->setChecked(true);
    texto("dxeNombreLista1", "L-Uno");
    texto("dxeNombreLista4", "L-Cuatro");
    hijo<QCheckBox>(v, "dxchbListaPrecio2")->setChecked(true);
    hijo<QCheckBox>(v, "dxchbListaPrecio3")->setChecked(false);
    // Stored as lista_precio_predeterminada 3.
    hijo<QComboBox>(v, "dxpeListaPrecios")->setCurrentIndex(3);
    // The old password matches the stored one, so the new one is saved and shows as clave in the
    // row.
    texto("dxeContr_Anterior", "secreta1");
    texto("dxeContr_Nueva", "nueva22");
    texto("dxeConf_Contrasenia", "nueva22");
    hijo<QCheckBox>(v, "dxchbActualizarAuto")->setChecked(true);
    hijo<QCheckBox>(v, "chbCheckUpdate")->setChecked(true);
    hijo<TNumberEdit>(v, "ceFrecCheckUpdate")->setValue(15);
    texto("dxeServidor", "127.0.0.9");
    texto("dxeUsuario", "otro");
    texto("dxeClaveFTP", "fc2");
    hijo<TNumberEdit>(v, "dxePuerto")->setValue(2121);
    hijo<QCheckBox>(v, "chbModoPasivo")->setChecked(false);
    texto("eWS_WSDL", "http://w2/wsdl");
    texto("eWS_URL", "http://w2/");
}

// The flags NSNSSNNS follow fila()'s order: purchase price, price without VAT,
// vis_precio_compra_abm, lists 1 to 4 and automatic update; margins and discounts are those of
// kFilaInicial.
const QString kFilaCambiada = QStringLiteral(
    "Repuestos Norte|San Martín 5|0381-555|n@s.ar|Tafí Viejo|Tucumán|30-71111222-3|4103||C88|nueva22|1.5000|"
    "2.2500|0.0000|L-Uno|Minorista|Taller|L-Cuatro|10.0000|20.1234|30.0000|40.0000|NSNSSNNS|3|127.0.0.9|otro|fc2|"
    "2121|N|http://w2/wsdl|http://w2/|S|15");

TEST_F(ConfGeneralTest, AcceptStoresEveryPageArmsTheTimerAndTheLoginEntry)
{
    EXPECT_FALSE(abrir([](QWidget* v) {
        cambiarTodo(v);
        aceptar(v);
    }));
    EXPECT_EQ(fila(), kFilaCambiada);
    EXPECT_TRUE(fx->messages().Shown().empty()) << fx->messages().Texts().join('\n').toStdString();
    EXPECT_TRUE(QFileInfo::exists(xdg.entrada()));
    // The check on with 15 minutes starts the timer at 15 x 60000 = 900000 ms.
    ASSERT_NE(configuracionServer->Timer(), nullptr);
    EXPECT_TRUE(configuracionServer->Timer()->isActive());
    EXPECT_EQ(configuracionServer->Timer()->interval(), 15 * 60000);
}

TEST_F(ConfGeneralTest, CancelChangesNeitherTheDatabaseNorTheLoginEntry)
{
    // Runs with and without an entry, the box set to the opposite of what is there, so a leak
    // through Cancel would create or remove it.
    for (const bool habia : {false, true}) {
        SCOPED_TRACE(habia ? "entry there" : "no entry");
        if (habia)
            ASSERT_TRUE(os::CreateAutostartEntry(CarpetaXdg::nombre(), QStringLiteral("/opt/Arvendia")));
        const QString antes = xdg.leer();
        EXPECT_TRUE(abrir([habia](QWidget* v) {
            cambiarTodo(v);
            hijo<QCheckBox>(v, "chkEjecutarAutomaticamente")->setChecked(!habia);
        }));
        EXPECT_EQ(fila(), kFilaInicial);
        EXPECT_EQ(QFileInfo::exists(xdg.entrada()), habia);
        EXPECT_EQ(xdg.leer(), antes);
        // Cancel arms no update check timer.
        EXPECT_EQ(configuracionServer->Timer(), nullptr);
    }
}

TEST_F(ConfGeneralTest, MissingFieldsAndAZeroFrequencyKeepTheWindowOpen)
{
    struct Caso {
        const char* nombre;
        std::function<void(QWidget*)> cambio;
        QString mensaje;
    };
    const Caso casos[] = {
        {"empty name", [](QWidget* v) { hijo<QLineEdit>(v, "dxeNombre")->clear(); },
            QStringLiteral("Debe completar los campos que contienen *.")},
        {"empty list name", [](QWidget* v) { hijo<QLineEdit>(v, "dxeNombreLista4")->clear(); },
            QStringLiteral("Debe completar los campos que contienen *.")},
        {"zero frequency",
            [](QWidget* v) {
                hijo<QCheckBox>(v, "chbCheckUpdate")->setChecked(true);
                hijo<TNumberEdit>(v, "ceFrecCheckUpdate")->setValue(0);
            },
            QStringLiteral("La frecuencia de verificación de actualizaciones disponibles debe ser mayor a 0.")},
        {"wrong old password straight to accept",
            [](QWidget* v) {
                hijo<QLineEdit>(v, "dxeContr_Anterior")->setText(QStringLiteral("otra123"));
                hijo<QLineEdit>(v, "dxeContr_Nueva")->setText(QStringLiteral("nueva22"));
                hijo<QLineEdit>(v, "dxeConf_Contrasenia")->setText(QStringLiteral("nueva22"));
            },
            QStringLiteral("La contraseña es incorrecta.")},
        {"short new password", [](QWidget* v) {
                hijo<QLineEdit>(v, "dxeContr_Anterior")->setText(QStringLiteral("secreta1"));
                hijo<QLineEdit>(v, "dxeContr_Nueva")->setText(QStringLiteral("corta"));
                hijo<QLineEdit>(v, "dxeConf_Contrasenia")->setText(QStringLiteral("corta"));
            },
            QStringLiteral("La clave debe superar los 5 caracteres.")},
        {"confirmation differs", [](QWidget* v) {
                hijo<QLineEdit>(v, "dxeContr_Anterior")->setText(QStringLiteral("secreta1"));
                hijo<QLineEdit>(v, "dxeContr_Nueva")->setText(QStringLiteral("nueva22"));
                hijo<QLineEdit>(v, "dxeConf_Contrasenia")->setText(QStringLiteral("nueva23"));
            },
            QStringLiteral("Las contraseñas ingresadas no coinciden.")},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        fx->messages().Clear();
        EXPECT_TRUE(abrir([&](QWidget* v) {
            // An unrelated field is changed first, so the refused accept has something it must
            // leave unsaved.
            hijo<QLineEdit>(v, "dxeTelefono")->setText(QStringLiteral("999"));
            c.cambio(v);
            aceptar(v);
        }));
        // Each refusal shows only its own message and the row stays as SetUp left it.
        EXPECT_EQ(fx->messages().Texts(), QStringList{c.mensaje});
        EXPECT_EQ(fila(), kFilaInicial);
    }
}

TEST_F(ConfGeneralTest, MarginsOfMinusHundredOrLessAndDiscountsOutsideZeroToHundredAreRefused)
{
    const QString margen = QStringLiteral("El margen debe ser mayor a -100 %.");
    const QString descuento = QStringLiteral("El descuento debe estar entre 0 y 100.");
    struct Caso {
        const char* control;
        double valor;
        QString mensaje;
    };
    // -100 itself is refused: a margin must be strictly above -100, while a discount may be 0 or
    // 100 but nothing beyond.
    const Caso rechazados[] = {
        {"dxceMargen1", -100, margen},
        {"dxceMargen4", -150, margen},
        {"dxceMargen2", -99999.9999, margen},
        {"dxceDescuento1", 150, descuento},
        {"dxceDescuento3", 100.01, descuento},
        {"dxceDescuento2", -1, descuento},
    };
    for (const Caso& c : rechazados) {
        SCOPED_TRACE(c.control);
        fx->messages().Clear();
        EXPECT_TRUE(abrir([&](QWidget* v) {
            numero(v, c.control, c.valor);
            aceptar(v);
            // The page of the refused value is shown.
            EXPECT_TRUE(hijo<QTabWidget>(v, "PageControl1")->currentWidget()->isAncestorOf(
                hijo<TEditMargen>(v, c.control)));
        }));
        EXPECT_EQ(fx->messages().Texts(), QStringList{c.mensaje});
        EXPECT_EQ(fila(), kFilaInicial);
    }

    // A negative margin above -100 and the whole range of discounts pass:
    // they reach the price question and, answered Yes, are stored.
    fx->messages().Clear();
    // A changed margin or discount leads to the price question; the queued Yes lets the save go
    // on.
    fx->messages().Answer(mrYes);
    EXPECT_FALSE(abrir([](QWidget* v) {
        numero(v, "dxceMargen1", -99.99);
        numero(v, "dxceDescuento1", 100);
        numero(v, "dxceDescuento2", 0);
        aceptar(v);
    }));
    EXPECT_EQ(fx->messages().Texts(), QStringList{kPreguntaPrecios});
    // -99.99 and 100 stored as fila() casts them, with four decimals.
    EXPECT_EQ(fx->catalog()
                  .value(QStringLiteral("select cast(margen_lista_precio_1 as varchar(20)) || ' ' || "
                                        "cast(descuento_1 as varchar(20)) from configuracion"))
                  .toString(),
              QStringLiteral("-99.9900 100.0000"));
}

// Discounts, margins, minutes and the port read a number as every number
// field of the program does: '.' and ',' are the decimal mark, letters and
// exponents are no number, and a value beyond what the field holds is refused
// naming the field; a refused entry leaves the previous value.
TEST_F(ConfGeneralTest, NumbersAreReadAsTypedOrRefusedNamingTheField)
{
    const QString noEsNumero = QStringLiteral("El valor ingresado no es un número válido.");
    struct Caso {
        const char* control;
        const char* tecleado;
        double valor;
        const char* mostrado;
        QStringList mensajes;
    };
    // Fields start from the row: descuento_2 2.25, margen_lista_precio_3 30 and port 21, which is
    // what a refused entry leaves. Margins and discounts show as "% " with two decimals and a
    // decimal comma.
    const Caso casos[] = {
        {"dxceDescuento1", "12.5", 12.5, "% 12,50", {}},
        {"dxceMargen1", "1,25", 1.25, "% 1,25", {}},
        {"dxceDescuento2", "1e3", 2.25, "% 2,25", {noEsNumero}},
        {"dxceMargen3", "100000", 30, "% 30,00",
         {QStringLiteral("El valor de \"Márgen Lista Precio 3\" debe estar entre -99.999,9999 y 99.999,9999.")}},
        {"dxePuerto", "70000", 21, "21", {QStringLiteral("El valor de \"Puerto\" debe estar entre 0 y 65.535.")}},
        {"dxePuerto", "abc", 21, "21", {noEsNumero}},
        {"ceFrecCheckUpdate", "90", 90, "90", {}},
    };
    // One opening for all cases: each types into a field and then takes the focus away, which is
    // when the field reads and checks what was typed.
    EXPECT_TRUE(abrir([&](QWidget* v) {
        for (const Caso& c : casos) {
            SCOPED_TRACE(std::string(c.control) + " " + c.tecleado);
            fx->messages().Clear();
            auto* campo = hijo<QWidget>(v, c.control);
            seleccionarTexto(v, campo);
            QTest::keyClicks(campo, QString::fromLatin1(c.tecleado));
            // Leaving the field makes it read the text and show any refusal.
            campo->clearFocus();
            EXPECT_EQ(fx->messages().Texts(), c.mensajes);
            EXPECT_DOUBLE_EQ(campo->property("value").toDouble(), c.valor);
            EXPECT_EQ(campo->property("text").toString(), QString::fromUtf8(c.mostrado));
        }
    }));
    // abrir then cancels the window, so nothing typed is stored.
    EXPECT_EQ(fila(), kFilaInicial);
}

// Text fields take only what the catalog's character set holds, as every
// text field of the program does: a character it cannot hold is taken out as
// it is typed, with a message naming it and the field, and the rest is saved.
TEST_F(ConfGeneralTest, CharactersTheCatalogCannotHoldAreTakenOutAsTheyAreTyped)
{
    // The expected message for one removed character, with the field's label as the message shows
    // it.
    auto quitado = [](const char* campo, const char* caracter) {
        return QStringLiteral("El campo \"%1\" no admite el carácter '%2'; se quitó del texto.")
            .arg(QString::fromUtf8(campo), QString::fromUtf8(caracter));
    };
    struct Caso {
        const char* control;
        const char* tecleado;
        const char* queda;
        QStringList mensajes;
    };
    // Each unsupported character is removed where it stood, so 'Repuestos — Sur' keeps both
    // spaces, and a field with two such characters gives two messages in typing order; ñ is kept.
    const Caso casos[] = {
        {"dxeNombre", "Repuestos — Sur", "Repuestos  Sur", {quitado("Nombre", "—")}},
        {"dxeDireccion", "Mitre 100 €", "Mitre 100 ", {quitado("Dirección", "€")}},
        {"dxeNombreLista2", "“Taller”", "Taller",
            {quitado("Nombre Lista Precio 2", "“"), quitado("Nombre Lista Precio 2", "”")}},
        {"dxeMail", "ventas@sur.ar→", "ventas@sur.ar", {quitado("E-Mail", "→")}},
        {"dxeServidor", "ftp.kvz…", "ftp.kvz", {quitado("Servidor", "…")}},
        {"eWS_URL", "http://ws/ñ–", "http://ws/ñ", {quitado("URL", "–")}},
    };
    EXPECT_FALSE(abrir([&](QWidget* v) {
        for (const Caso& c : casos) {
            SCOPED_TRACE(c.control);
            auto* campo = hijo<QLineEdit>(v, c.control);
            seleccionarTexto(v, campo);
            fx->messages().Clear();
            // One key a character, as the keyboard sends them.
            for (const QChar c : QString::fromUtf8(c.tecleado))
                QTest::sendKeyEvent(QTest::Click, campo, Qt::Key_unknown, QString(c), Qt::NoModifier);
            // The message comes once the field's key handler is done.
            QCoreApplication::processEvents();
            EXPECT_EQ(fx->messages().Texts(), c.mensajes);
            EXPECT_EQ(campo->text(), QString::fromUtf8(c.queda));
        }
        fx->messages().Clear();
        aceptar(v);
    }));
    // Accept stores the cleaned texts without asking anything.
    EXPECT_TRUE(fx->messages().Shown().empty()) << fx->messages().Texts().join('\n').toStdString();
    EXPECT_EQ(fx->catalog()
                  .value(QStringLiteral("select nombre || '|' || direccion || '|' || lista_precio_2 || '|' || mail "
                                        "|| '|' || ftp_servidor || '|' || ws_url from configuracion"))
                  .toString(),
              QStringLiteral("Repuestos  Sur|Mitre 100 |Taller|ventas@sur.ar|ftp.kvz|http://ws/ñ"));
}

TEST_F(ConfGeneralTest, AFailedSaveKeepsTheWindowOpenAndNothingFollowsIt)
{
    // The settings row cannot be written: the table lacks the row 1.
    configurar(QStringLiteral("id_empresa = 2"));
    // A margin changed too: after the price question the failed save
    // recalculates nothing.
    fx->messages().Answer(mrYes);
    // The window stays open: the failed save shows kGuardar right after the answered price
    // question, and the row is unchanged.
    EXPECT_TRUE(abrir([](QWidget* v) {
        hijo<QLineEdit>(v, "dxeNombre")->setText(QStringLiteral("Repuestos Norte"));
        hijo<TEditMargen>(v, "dxceMargen1")->setValue(11);
        hijo<QCheckBox>(v, "chkEjecutarAutomaticamente")->setChecked(true);
        hijo<QCheckBox>(v, "chbCheckUpdate")->setChecked(true);
        aceptar(v);
    }));
    EXPECT_EQ(fx->messages().Texts(), (QStringList{kPreguntaPrecios, kGuardar}));
    EXPECT_EQ(fila(), kFilaInicial);
    // Neither the start-at-login entry nor the check timer follows a failed save, though both
    // boxes were ticked.
    EXPECT_FALSE(QFileInfo::exists(xdg.entrada()));
    EXPECT_EQ(configuracionServer->Timer(), nullptr);
}

// The whole file, empty when it cannot be opened, so a missing file compares as empty.
QByteArray contenido(const QString& ruta)
{
    QFile f(ruta);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST_F(ConfGeneralTest, NoToThePriceQuestionWritesNothingAndKeepsTheWindowOpen)
{
    // The stored logo is a red picture; a blue one is chosen under its name.
    const QString media = carpetas.path() + QStringLiteral("/media/");
    ASSERT_TRUE(imagen(qRgb(255, 0, 0)).save(media + QStringLiteral("rojo.jpg")));
    configurar(QStringLiteral("logo = 'rojo.jpg'"));
    const QString antes = fila();
    const QByteArray rojo = contenido(media + QStringLiteral("rojo.jpg"));
    TempDir otra;
    // The blue picture carries the stored name, so choosing it would replace rojo.jpg in the media
    // folder.
    ASSERT_TRUE(imagen(qRgb(0, 0, 255)).save(otra.file(QStringLiteral("rojo.jpg"))));
    const QByteArray azul = contenido(otra.file(QStringLiteral("rojo.jpg")));
    // Answer queues the path that the logo button's file dialog receives.
    ScriptedFileChooser elegidor;

    struct Caso {
        const char* nombre;
        const char* control;
        double valor;
        int respuesta;
    };
    const Caso casos[] = {
        {"a discount, No", "dxceDescuento1", 3, mrNo},
        {"a margin, No", "dxceMargen4", 44, mrNo},
        {"a discount, Yes", "dxceDescuento1", 3, mrYes},
    };
    // Two No cases before the Yes: each No must leave the row, the red file, the entry and the
    // timer as they were, and the window open for abrir to cancel.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        elegidor.Answer(otra.file(QStringLiteral("rojo.jpg")));
        fx->messages().Clear();
        fx->messages().Answer(c.respuesta);
        const bool abierta = abrir([&c](QWidget* v) {
            hijo<QPushButton>(v, "bBuscarLogo")->click();
            hijo<QLineEdit>(v, "dxeNombre")->setText(QStringLiteral("Repuestos Norte"));
            hijo<QCheckBox>(v, "chkEjecutarAutomaticamente")->setChecked(true);
            hijo<QCheckBox>(v, "chbCheckUpdate")->setChecked(true);
            numero(v, c.control, c.valor);
            aceptar(v);
        });
        EXPECT_EQ(fx->messages().Texts(), QStringList{kPreguntaPrecios});
        if (c.respuesta == mrNo) {
            // Cancelled afterwards: nothing stored, the logo's file untouched.
            EXPECT_TRUE(abierta);
            EXPECT_EQ(fila(), antes);
            EXPECT_EQ(contenido(media + QStringLiteral("rojo.jpg")), rojo);
            EXPECT_FALSE(QFileInfo::exists(xdg.entrada()));
            EXPECT_EQ(configuracionServer->Timer(), nullptr);
        } else {
            EXPECT_FALSE(abierta);
            EXPECT_EQ(fx->catalog()
                          .value(QStringLiteral("select nombre || '|' || cast(descuento_1 as varchar(20)) || '|' || "
                                                "check_update from configuracion"))
                          .toString(),
                      QStringLiteral("Repuestos Norte|3.0000|S"));
            EXPECT_EQ(contenido(media + QStringLiteral("rojo.jpg")), azul);
            EXPECT_TRUE(QFileInfo::exists(xdg.entrada()));
            ASSERT_NE(configuracionServer->Timer(), nullptr);
            EXPECT_TRUE(configuracionServer->Timer()->isActive());
        }
    }
    // Stored with the prices: accepting again asks nothing.
    fx->messages().Clear();
    EXPECT_FALSE(abrir([](QWidget* v) { aceptar(v); }));
    EXPECT_TRUE(fx->messages().Shown().empty()) << fx->messages().Texts().join('\n').toStdString();
}

TEST_F(ConfGeneralTest, ALogoThatCannotBeCopiedIsSaidAndNothingIsStored)
{
    TempDir otra;
    ASSERT_TRUE(imagen(qRgb(0, 0, 255)).save(otra.file(QStringLiteral("azul.jpg"))));
    ScriptedFileChooser elegidor;
    // No trailing slash here, matching the paths as the error messages write them.
    const QString media = carpetas.path() + QStringLiteral("/media");
    const QString elegido = otra.file(QStringLiteral("azul.jpg"));
    // The message names the file that failed, the chosen one or its place in
    // the media folder, and why in Spanish.
    struct Caso {
        const char* nombre;
        std::function<void()> preparar;
        std::function<void()> deshacer;
        QString archivo;
        QString motivo;
    };
    // preparar runs after the logo is chosen, so each obstacle is met only when accept copies the
    // logo.
    const Caso casos[] = {
        {"a folder under the logo's name", [&] { QDir(media).mkpath(QStringLiteral("azul.jpg/x")); },
            [&] { QDir(media + QStringLiteral("/azul.jpg")).removeRecursively(); }, media + QStringLiteral("/azul.jpg"),
            QStringLiteral("es una carpeta")},
        {"a file where the media folder should be",
            [&] {
                QDir(media).removeRecursively();
                carpetas.write(QStringLiteral("media"), "no soy una carpeta");
            },
            [&] {
                QFile::remove(media);
                QDir(carpetas.path()).mkpath(QStringLiteral("media"));
            },
            media + QStringLiteral("/azul.jpg"), QStringLiteral("una parte de la ruta no es una carpeta")},
        {"the chosen file gone before the save",
            [&] { QFile::rename(elegido, elegido + QStringLiteral(".aparte")); },
            [&] { QFile::rename(elegido + QStringLiteral(".aparte"), elegido); }, elegido, QStringLiteral("no existe")},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        elegidor.Answer(elegido);
        fx->messages().Clear();
        EXPECT_TRUE(abrir([&](QWidget* v) {
            hijo<QPushButton>(v, "bBuscarLogo")->click();
            c.preparar();
            hijo<QLineEdit>(v, "dxeNombre")->setText(QStringLiteral("Repuestos Norte"));
            aceptar(v);
        }));
        ASSERT_EQ(fx->messages().Shown().size(), 1u) << fx->messages().Texts().join('\n').toStdString();
        EXPECT_EQ(fx->messages().Last().text,
                  QStringLiteral("No se pudo copiar el logo en la carpeta de medios.\n") + c.archivo
                      + QStringLiteral("\n") + c.motivo);
        EXPECT_EQ(fx->messages().Last().kind, mtError);
        EXPECT_EQ(fila(), kFilaInicial);
        // The obstacle is removed before the folder is listed, so a partial copy left behind would
        // show.
        c.deshacer();
        // Nothing is left behind in the media folder.
        EXPECT_EQ(QDir(media).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
    }
    // The copy goes through once the way is clear.
    elegidor.Answer(otra.file(QStringLiteral("azul.jpg")));
    fx->messages().Clear();
    EXPECT_FALSE(abrir([](QWidget* v) {
        hijo<QPushButton>(v, "bBuscarLogo")->click();
        aceptar(v);
    }));
    EXPECT_TRUE(fx->messages().Shown().empty()) << fx->messages().Texts().join('\n').toStdString();
    // Once the way is clear the chosen name is stored and the bytes match the source.
    EXPECT_EQ(fx->catalog().value(QStringLiteral("select logo from configuracion")).toString(),
              QStringLiteral("azul.jpg"));
    EXPECT_EQ(contenido(media + QStringLiteral("/azul.jpg")), contenido(otra.file(QStringLiteral("azul.jpg"))));
}

TEST_F(ConfGeneralTest, OnlyNewCheckSettingsRestartTheWaitForTheNextCheck)
{
    configurar(QStringLiteral("check_update = 'S', frec_check_update = 60"));
    // A running check timer whose identity is compared after each save, to see the same object is
    // kept.
    configuracionServer->Iniciar_Control_Update();
    QTimer* timer = configuracionServer->Timer();
    ASSERT_NE(timer, nullptr);
    struct Caso {
        const char* nombre;
        std::function<void(QWidget*)> cambio;
        bool activo;
        int intervalo; // 0: the wait already under way goes on
    };
    // Cases run in order on one timer: after "the check off" it is stopped, so "the check on"
    // starts it anew with the 45 minutes stored by the case before.
    const Caso casos[] = {
        {"the FTP server", [](QWidget* v) { texto(v, "dxeServidor", QStringLiteral("ftp.otro")); }, true, 0},
        {"nothing", [](QWidget*) {}, true, 0},
        {"a discount", [](QWidget* v) { numero(v, "dxceDescuento2", 7); }, true, 0},
        {"the frequency", [](QWidget* v) { hijo<TNumberEdit>(v, "ceFrecCheckUpdate")->setValue(45); }, true, 45 * 60000},
        {"the check off", [](QWidget* v) { check(v, "chbCheckUpdate", false); }, false, 0},
        {"the check on", [](QWidget* v) { check(v, "chbCheckUpdate", true); }, true, 45 * 60000},
    };
    // Half of the wait has gone by, and a little more, when each save is
    // made; the timer counts to the millisecond.
    constexpr int kResta = 30 * 60000;
    // Precise, so remainingTime after the restart below can be compared to the millisecond.
    timer->setTimerType(Qt::PreciseTimer);
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        int resta = 0;
        // When active, it is restarted at 30 minutes and 100 ms pass, so resta is just under
        // 1800000; a wait left alone by the save cannot have more than that remaining.
        if (timer->isActive()) {
            timer->start(kResta);
            QTest::qWait(100);
            resta = timer->remainingTime();
        }
        fx->messages().Clear();
        // Yes for a price question where one is asked, as in the discount case.
        fx->messages().Answer(mrYes);
        EXPECT_FALSE(abrir([&c](QWidget* v) {
            c.cambio(v);
            aceptar(v);
        }));
        EXPECT_EQ(configuracionServer->Timer(), timer);
        EXPECT_EQ(timer->isActive(), c.activo);
        // intervalo 0: the timer was not restarted, so its interval stays kResta and the time left
        // only shrinks.
        if (c.activo && c.intervalo == 0) {
            EXPECT_EQ(timer->interval(), kResta);
            EXPECT_LE(timer->remainingTime(), resta);
        } else if (c.activo) {
            EXPECT_EQ(timer->interval(), c.intervalo);
        }
    }
}

TEST_F(ConfGeneralTest, AFailedPriceProcedureIsAFailureNeverASuccess)
{
    // Replaces the price procedure with one that raises EX_PRUEBA, so every recalculation fails in
    // the database.
    fx->catalog().exec(
        "CREATE EXCEPTION EX_PRUEBA 'falla la prueba';\n"
        "SET TERM ^;\n"
        "ALTER PROCEDURE ACTUALIZAR_PRECIO_ARTICULOS (I_TIPO VARCHAR(1), I_RUBRO_O_MARCA INTEGER) AS\n"
        "BEGIN EXCEPTION EX_PRUEBA; END^\n"
        "SET TERM ;^\n");
    // Answers in turn: Yes to the button's question, OK to its error, Yes to the price question on
    // accept.
    fx->messages().Answer(mrYes);
    fx->messages().Answer(mrOk);
    fx->messages().Answer(mrYes);
    EXPECT_TRUE(abrir([](QWidget* v) {
        hijo<QPushButton>(v, "btActualizarPrecios")->click();
        hijo<TEditMargen>(v, "dxceDescuento1")->setValue(4);
        aceptar(v);
    }));
    const QStringList textos = fx->messages().Texts();
    // Four messages: the button's question, its error, the price question, and the error of the
    // recalculation on accept; no success text.
    ASSERT_EQ(textos.size(), 4) << textos.join('\n').toStdString();
    EXPECT_TRUE(textos[0].startsWith(QStringLiteral("Se van a actualizar los precios")));
    EXPECT_EQ(fx->messages().Shown()[1].kind, mtError);
    EXPECT_EQ(textos[2], kPreguntaPrecios);
    EXPECT_EQ(fx->messages().Shown()[3].kind, mtError);
    EXPECT_FALSE(textos.contains(QStringLiteral("Actualización exitosa")));
    // The discount is not stored without the prices that follow it.
    EXPECT_EQ(fila(), kFilaInicial);
}

TEST_F(ConfGeneralTest, RecalculatingWithoutSavingSendsTheStoredValues)
{
    fx->messages().Answer(mrYes);
    // The button recalculates with the margins in the database, not the 55 typed, and stores
    // nothing; the window stays open.
    EXPECT_TRUE(abrir([](QWidget* v) {
        hijo<TEditMargen>(v, "dxceMargen1")->setValue(55);
        hijo<QPushButton>(v, "btActualizarPrecios")->click();
    }));
    EXPECT_EQ(fx->messages().Texts().last(), QStringLiteral("Actualización exitosa"));
    EXPECT_EQ(fx->catalog().value(QStringLiteral("select cast(margen_lista_precio_1 as varchar(20)) from configuracion")).toString(),
              QStringLiteral("10.0000"));
}

TEST_F(ConfGeneralTest, TheCuitMaskAloneIsStoredAsEmpty)
{
    // Text made only of dashes and blanks, the mask with nothing typed, is stored as empty; any
    // digit keeps the text as it is.
    EXPECT_EQ(TfrmConfGeneral::CuitAGuardar(QStringLiteral("--")), QString());
    EXPECT_EQ(TfrmConfGeneral::CuitAGuardar(QStringLiteral("  -        - ")), QString());
    EXPECT_EQ(TfrmConfGeneral::CuitAGuardar(QStringLiteral("20-1234-")), QStringLiteral("20-1234-"));
    // A cleared field is stored as an empty cuit.
    EXPECT_FALSE(abrir([](QWidget* v) {
        hijo<QLineEdit>(v, "dxmeCuit")->clear();
        aceptar(v);
    }));
    EXPECT_EQ(fx->catalog().value(QStringLiteral("select cuit from configuracion")).toString(), QString());
}

TEST_F(ConfGeneralTest, Logo)
{
    const QString media = carpetas.path() + QStringLiteral("/media/");
    ScriptedFileChooser elegidor;
    TempDir otra;
    {
        SCOPED_TRACE("missing at opening: the setting stays");
        // A stored logo whose file is missing is reported when the window opens and kept on
        // accept.
        configurar(QStringLiteral("logo = 'perdido.jpg'"));
        EXPECT_FALSE(abrir([](QWidget* v) { aceptar(v); }));
        EXPECT_EQ(fx->messages().Texts(),
                  QStringList{QStringLiteral("La imagen asignada a la configuración no se encuentra en la ubicación "
                                             "especificada.")});
        EXPECT_EQ(fx->catalog().value(QStringLiteral("select logo from configuracion")).toString(),
                  QStringLiteral("perdido.jpg"));
    }
    {
        SCOPED_TRACE("a new logo is copied and stored");
        ASSERT_TRUE(imagen(qRgb(255, 0, 0)).save(otra.file(QStringLiteral("rojo.jpg"))));
        elegidor.Answer(otra.file(QStringLiteral("rojo.jpg")));
        fx->messages().Clear();
        EXPECT_FALSE(abrir([](QWidget* v) {
            hijo<QPushButton>(v, "bBuscarLogo")->click();
            aceptar(v);
        }));
        EXPECT_EQ(fx->catalog().value(QStringLiteral("select logo from configuracion")).toString(),
                  QStringLiteral("rojo.jpg"));
        QFile a(otra.file(QStringLiteral("rojo.jpg"))), b(media + QStringLiteral("rojo.jpg"));
        ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
        EXPECT_EQ(a.readAll(), b.readAll());
        // The file dialog offers only .jpg files.
        EXPECT_EQ(elegidor.requests.back().filter, QStringLiteral("Imagenes *.jpg (*.jpg)"));
    }
    {
        SCOPED_TRACE("another picture under the current name replaces it");
        TempDir tercera;
        ASSERT_TRUE(imagen(qRgb(0, 0, 255)).save(tercera.file(QStringLiteral("rojo.jpg"))));
        elegidor.Answer(tercera.file(QStringLiteral("rojo.jpg")));
        EXPECT_FALSE(abrir([](QWidget* v) {
            hijo<QPushButton>(v, "bBuscarLogo")->click();
            aceptar(v);
        }));
        QFile a(tercera.file(QStringLiteral("rojo.jpg"))), b(media + QStringLiteral("rojo.jpg"));
        ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
        EXPECT_EQ(a.readAll(), b.readAll());
    }
    // Replacing under the same name leaves one file in the media folder.
    EXPECT_EQ(QDir(media).entryList(QDir::Files), QStringList{QStringLiteral("rojo.jpg")});
}

TEST_F(ConfGeneralTest, AFailedSaveCopiesNoLogo)
{
    // The stored logo is a red picture; the new ones are blue, one under the
    // stored name and one under a name of its own.
    const QString media = carpetas.path() + QStringLiteral("/media/");
    ASSERT_TRUE(imagen(qRgb(255, 0, 0)).save(media + QStringLiteral("rojo.jpg")));
    configurar(QStringLiteral("logo = 'rojo.jpg'"));
    QFile guardado(media + QStringLiteral("rojo.jpg"));
    ASSERT_TRUE(guardado.open(QIODevice::ReadOnly));
    const QByteArray rojo = guardado.readAll();
    guardado.close();
    TempDir otra;
    ScriptedFileChooser elegidor;
    // Once with the stored name and once with a new one: neither overwrites the red file nor adds
    // a file.
    for (const char* nombre : {"rojo.jpg", "azul.jpg"}) {
        SCOPED_TRACE(nombre);
        ASSERT_TRUE(imagen(qRgb(0, 0, 255)).save(otra.file(QString::fromLatin1(nombre))));
        elegidor.Answer(otra.file(QString::fromLatin1(nombre)));
        fx->messages().Clear();
        // The save fails: a name the catalog's character set cannot hold.
        EXPECT_TRUE(abrir([](QWidget* v) {
            hijo<QPushButton>(v, "bBuscarLogo")->click();
            hijo<QLineEdit>(v, "dxeNombre")->setText(QStringLiteral("Repuestos 日本"));
            aceptar(v);
        }));
        EXPECT_EQ(fx->messages().Texts(), QStringList{kGuardar});
        EXPECT_EQ(fx->catalog().value(QStringLiteral("select logo from configuracion")).toString(),
                  QStringLiteral("rojo.jpg"));
        ASSERT_TRUE(guardado.open(QIODevice::ReadOnly));
        EXPECT_EQ(guardado.readAll(), rojo);
        guardado.close();
        EXPECT_EQ(QDir(media).entryList(QDir::Files), QStringList{QStringLiteral("rojo.jpg")});
    }
}

TEST_F(ConfGeneralTest, APriceRecalculationAlreadyRunningIsSaidAndTheWindowStaysOpen)
{
    const QString enCurso = QStringLiteral("Ya se están actualizando los precios de los artículos. "
                                           "Espere a que termine e intente nuevamente.");
    // The settings are opened while another recalculation runs: its work
    // waits until the window has been tried.
    std::atomic<bool> probada{false};
    bool abierta = false;
    // OK acknowledges the first "already running" message; Yes answers the button's question.
    fx->messages().Answer(mrOk);
    fx->messages().Answer(mrYes);
    QTimer::singleShot(0, qApp, [&] {
        abierta = abrir([](QWidget* v) {
            numero(v, "dxceDescuento1", 3);
            aceptar(v);
            hijo<QPushButton>(v, "btActualizarPrecios")->click();
        });
        probada = true;
    });
    // Ejecutar runs a recalculation whose work waits up to 30 seconds for the window to be tried,
    // so both attempts in the window meet a recalculation under way.
    const bool corrio = TRecalculoPrecios::Ejecutar(nullptr, [&](Tdmescritura&) {
        const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!probada && std::chrono::steady_clock::now() < limite)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    });
    EXPECT_TRUE(corrio);
    EXPECT_TRUE(probada);
    // Both refusals leave the settings window open for abrir to cancel.
    EXPECT_TRUE(abierta);
    const QStringList textos = fx->messages().Texts();
    ASSERT_EQ(textos.size(), 3) << textos.join('\n').toStdString();
    EXPECT_EQ(textos[0], enCurso);
    EXPECT_TRUE(textos[1].startsWith(QStringLiteral("Se van a actualizar los precios")));
    EXPECT_EQ(textos[2], enCurso);
    // Nothing saved: accepting again once it has ended asks and recalculates.
    EXPECT_EQ(fila(), kFilaInicial);
}

TEST_F(ConfGeneralTest, CopiesPicturesAndCatalogsIntoPlace)
{
    TempDir origen;
    origen.write(QStringLiteral("1.jpg"), "uno");
    origen.write(QStringLiteral("2.JPG"), "dos");
    origen.write(QStringLiteral("a.pdf"), "pdf");
    // An older 1.jpg already in the images folder, to see the copy overwrite it.
    carpetas.write(QStringLiteral("imagenes/1.jpg"), "viejo");
    const QString vacia = carpetas.path() + QStringLiteral("/nada");
    QDir().mkpath(vacia);
    struct Caso {
        const char* nombre;
        const char* edit;
        const char* boton;
        QString carpeta;
        QString mensaje;
    };
    // The two buttons with a good folder, an empty one, a missing one and nothing typed; the last
    // shows no message.
    const Caso casos[] = {
        {"pictures", "deImagenes", "bImagenes", origen.path(), QStringLiteral("La copia de las imágenes se realizó con éxito.")},
        {"catalogs", "deCatalogos", "Button1", origen.path(),
            QStringLiteral("La copia de los catálogos digitales se realizó con éxito.")},
        {"no pictures there", "deImagenes", "bImagenes", vacia, QStringLiteral("Ocurrio un error en la copia de las imágenes")},
        {"no such folder", "deCatalogos", "Button1", vacia + QStringLiteral("/no"),
            QStringLiteral("Ocurrio un error en la copia de los catálogos digitales")},
        {"nothing typed", "deImagenes", "bImagenes", QString(), QString()},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        fx->messages().Clear();
        abrir([&](QWidget* v) {
            hijo<QLineEdit>(v, c.edit)->setText(c.carpeta);
            hijo<QPushButton>(v, c.boton)->click();
        });
        EXPECT_EQ(fx->messages().Texts(), c.mensaje.isEmpty() ? QStringList() : QStringList{c.mensaje});
    }
    // Both pictures, .jpg and .JPG, reached the images folder and a.pdf only the catalogs.
    EXPECT_EQ(QDir(carpetas.path() + QStringLiteral("/imagenes")).entryList(QDir::Files),
              (QStringList{QStringLiteral("1.jpg"), QStringLiteral("2.JPG")}));
    QFile f(carpetas.path() + QStringLiteral("/imagenes/1.jpg"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("uno"));
    EXPECT_EQ(QDir(carpetas.path() + QStringLiteral("/catalogos")).entryList(QDir::Files),
              QStringList{QStringLiteral("a.pdf")});
}

TEST_F(ConfGeneralTest, ProgramUpdateStartsTheNewestAndClosesWithoutSaving)
{
    TempDir sitio;
    // The server's WebSync folder is where newer programs are looked for.
    QDir(sitio.path()).mkpath(QStringLiteral("WebSync"));
    FtpTestServer::Options opciones;
    opciones.root = sitio.path();
    FtpTestServer servidor(opciones);
    servidor.Start();
    configurar(QStringLiteral("ftp_servidor = '127.0.0.1', ftp_puerto = %1, ftp_usuario = 'user', "
                              "ftp_clave = 'password'")
                   .arg(servidor.Port()));
    const QString inicial = fila();
    // Records start requests instead of starting programs; its answer decides whether a start
    // succeeds.
    os::RecordingShell shell;
    {
        SCOPED_TRACE("nothing newer");
        EXPECT_TRUE(abrir([](QWidget* v) { hijo<QPushButton>(v, "bActSistema")->click(); }));
        EXPECT_EQ(fx->messages().Texts(),
                  QStringList{QStringLiteral("No hay actualizaciones disponibles para descargar.")});
    }
    {
        SCOPED_TRACE("a newer program");
        sitio.write(QStringLiteral("WebSync/99.0.0.0.exe"), "#!/bin/sh\n");
        sitio.write(QStringLiteral("WebSync/setup.exe"), "otro");
        fx->messages().Clear();
        // Starting the download closes the settings window without saving the typed name or the
        // start-at-login box.
        EXPECT_FALSE(abrir([](QWidget* v) {
            hijo<QLineEdit>(v, "dxeNombre")->setText(QStringLiteral("No se guarda"));
            hijo<QCheckBox>(v, "chkEjecutarAutomaticamente")->setChecked(true);
            hijo<QPushButton>(v, "bActSistema")->click();
        }));
        EXPECT_TRUE(fx->messages().Shown().empty()) << fx->messages().Texts().join('\n').toStdString();
        const QString ruta = carpetas.path() + QStringLiteral("/importar/99.0.0.0.exe");
        ASSERT_EQ(shell.requests.size(), 1u);
        EXPECT_EQ(shell.requests[0].target, ruta);
        EXPECT_TRUE(shell.requests[0].detached);
        // The download is made executable and started detached from this program.
        EXPECT_TRUE(QFileInfo(ruta).isExecutable());
        EXPECT_EQ(fila(), inicial);
        EXPECT_FALSE(QFileInfo::exists(xdg.entrada()));
    }
    {
        SCOPED_TRACE("the desktop does not start it");
        shell.requests.clear();
        shell.answer = false;
        fx->messages().Clear();
        EXPECT_FALSE(abrir([](QWidget* v) { hijo<QPushButton>(v, "bActSistema")->click(); }));
        const QString ruta = carpetas.path() + QStringLiteral("/importar/99.0.0.0.exe");
        EXPECT_EQ(fx->messages().Texts(),
                  QStringList{QStringLiteral("No se pudo iniciar el programa descargado ") + ruta + QLatin1Char('.')});
        EXPECT_EQ(fx->messages().Last().kind, mtError);
        shell.answer = true;
    }
    {
        SCOPED_TRACE("server gone");
        servidor.Stop();
        fx->messages().Clear();
        EXPECT_TRUE(abrir([](QWidget* v) { hijo<QPushButton>(v, "bActSistema")->click(); }));
        ASSERT_EQ(fx->messages().Shown().size(), 1u);
        // An error, with the error's icon.
        EXPECT_EQ(fx->messages().Last().kind, mtError);
        EXPECT_TRUE(fx->messages().Last().text.startsWith(
            QStringLiteral("Se produjo un error al intentar descargar la actualización desde el servidor remoto.")));
        // No new start request once the server is gone.
        EXPECT_EQ(shell.requests.size(), 1u);
    }
}

} // namespace

namespace {

// The settings window with a small download limit, as a test sets it.
class ConfGeneralConLimite : public TfrmConfGeneral {
public:
    explicit ConfGeneralConLimite(QWidget* AOwner = nullptr)
        : TfrmConfGeneral(AOwner)
    {
        // 100 KiB, below the 200 KiB program served in the size test.
        FTP.Limits.maxDownloadSize = 100 * 1024;
    }
};

// The distributor's folder holding one newer program, served by an FTP
// server of the test with the given options, the settings pointing at it.
class ProgramaEnServidorTest : public ConfGeneralTest {
protected:
    // Puts the program in the site's WebSync folder, starts a new server with the given options
    // rooted there and points the settings at it.
    void servir(const QByteArray& programa, FtpTestServer::Options opciones)
    {
        QDir(sitio.path()).mkpath(QStringLiteral("WebSync"));
        sitio.write(QStringLiteral("WebSync/99.0.0.0.exe"), programa);
        opciones.root = sitio.path();
        servidor = std::make_unique<FtpTestServer>(opciones);
        servidor->Start();
        configurar(QStringLiteral("ftp_servidor = '127.0.0.1', ftp_puerto = %1, ftp_usuario = 'user', "
                                  "ftp_clave = 'password'")
                       .arg(servidor->Port()));
    }
    QString descargado() const { return carpetas.path() + QStringLiteral("/importar/99.0.0.0.exe"); }
    static void buscar(QWidget* v) { hijo<QPushButton>(v, "bActSistema")->click(); }
    // 24 KiB, 4 KiB every 1.5 s, no size.
    static FtpTestServer::Options goteo()
    {
        FtpTestServer::Options opciones;
        // SIZE disabled, so the client cannot learn the size before the transfer.
        opciones.disabledCommands = QStringList{QStringLiteral("SIZE")};
        opciones.dripBytes = 4096;
        opciones.dripPause = 1.5;
        return opciones;
    }
    // A shell script head followed by tamano filler bytes.
    static QByteArray programa(qsizetype tamano) { return "#!/bin/sh\n" + QByteArray(tamano, '#'); }

    TempDir sitio;
    std::unique_ptr<FtpTestServer> servidor;
    os::RecordingShell shell;
};

// A program larger than the limit is neither taken nor started, whatever the
// server announces: the download error is shown and the window stays open.
TEST_F(ProgramaEnServidorTest, AProgramLargerThanTheLimitIsNeitherTakenNorStarted)
{
    struct Caso {
        const char* nombre;
        qint64 anunciado;  // -1: its own size
        bool limitePequeno;
    };
    // The first case serves a program larger than a small limit; the second announces 2 GiB under
    // the default limit, so the announcement alone refuses it.
    const Caso casos[] = {
        {"its own size, above the limit", -1, true},
        {"2 GiB announced", qint64(2147483648), false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        FtpTestServer::Options opciones;
        opciones.announcedSize = c.anunciado;
        servir(programa(200 * 1024), opciones);
        const QString inicial = fila();
        fx->messages().Clear();
        shell.requests.clear();
        EXPECT_TRUE(c.limitePequeno ? abrir<ConfGeneralConLimite>(buscar) : abrir(buscar));
        ASSERT_EQ(fx->messages().Shown().size(), 1u);
        EXPECT_EQ(fx->messages().Last().kind, mtError);
        EXPECT_TRUE(fx->messages().Last().text.startsWith(
            QStringLiteral("Se produjo un error al intentar descargar la actualización desde el servidor remoto.")));
        EXPECT_TRUE(shell.requests.empty());
        EXPECT_FALSE(QFileInfo::exists(descargado()));
        EXPECT_EQ(fila(), inicial);
    }
}

// A program file the server sends with more bytes than it announced (4096,
// then more in a later write), or announces as empty, is neither kept nor
// started: the download error is shown as an error and the window stays open.
TEST_F(ProgramaEnServidorTest, AProgramNotAsAnnouncedIsNeitherKeptNorStarted)
{
    struct Caso {
        const char* nombre;
        qint64 anunciado;
        int rafaga;
    };
    const Caso casos[] = {
        {"more after the 4096 announced", 4096, 4096},
        {"0 announced", 0, 0},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        FtpTestServer::Options opciones;
        opciones.announcedSize = c.anunciado;
        opciones.dripBytes = c.rafaga;
        opciones.dripPause = 0.2;
        servir(programa(24 * 1024), opciones);
        const QString inicial = fila();
        fx->messages().Clear();
        shell.requests.clear();
        EXPECT_TRUE(abrir(buscar));
        ASSERT_EQ(fx->messages().Shown().size(), 1u);
        EXPECT_EQ(fx->messages().Last().kind, mtError);
        EXPECT_TRUE(fx->messages().Last().text.startsWith(
            QStringLiteral("Se produjo un error al intentar descargar la actualización desde el servidor remoto.")))
            << fx->messages().Last().text.toStdString();
        EXPECT_TRUE(shell.requests.empty());
        EXPECT_FALSE(QFileInfo::exists(descargado()));
        EXPECT_EQ(fila(), inicial);
    }
}

// A server that accepts the connection and never says a word: the download
// window is on screen and alive from the start, and its "Cancelar" ends the
// wait at once; nothing is shown or started, the settings stay open.
TEST_F(ProgramaEnServidorTest, ASilentServerIsLeftFromTheDownloadWindow)
{
    SilentTcpServer mudo;
    configurar(QStringLiteral("ftp_servidor = '127.0.0.1', ftp_puerto = %1").arg(mudo.Port()));
    fx->messages().Clear();
    AlEsperar salir([](TProgressWindow* v) { SalirDeLaDescarga(v, SalidaDescarga::Boton); });
    EXPECT_TRUE(abrir(buscar));
    // Hecho confirms the exit step really ran.
    EXPECT_TRUE(salir.Hecho());
    EXPECT_TRUE(fx->messages().Shown().empty()) << fx->messages().Texts().join('\n').toStdString();
    EXPECT_TRUE(shell.requests.empty());
    // The download window is gone after the exit.
    EXPECT_EQ(VentanaDeDescarga(), nullptr);
}

// A server that drips the program: the download window's "Cancelar", Esc and
// close box, and "Cancelar" of the settings window itself, end the transfer
// at once; nothing is shown, nothing of the program is left, nothing starts.
TEST_F(ProgramaEnServidorTest, ALeftDownloadStartsNothing)
{
    servir(programa(24 * 1024), goteo());
    const QString inicial = fila();
    struct Caso {
        const char* nombre;
        std::function<void(TProgressWindow*)> salir;
        bool sigueAbierta;
    };
    // The first three leave only the download, so the settings stay open; the settings' own
    // Cancelar closes both.
    const Caso casos[] = {
        {"Cancelar", [](TProgressWindow* v) { SalirDeLaDescarga(v, SalidaDescarga::Boton); }, true},
        {"Esc", [](TProgressWindow* v) { SalirDeLaDescarga(v, SalidaDescarga::Esc); }, true},
        {"close box", [](TProgressWindow* v) { SalirDeLaDescarga(v, SalidaDescarga::CuadroCerrar); }, true},
        {"the settings window's Cancelar", [](TProgressWindow*) { hijo<QPushButton>(ventanaAbierta(), "bCancelar")->click(); },
         false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        fx->messages().Clear();
        AlDescargar salir(c.salir);
        EXPECT_EQ(abrir(buscar), c.sigueAbierta);
        EXPECT_TRUE(salir.Hecho());
        EXPECT_TRUE(fx->messages().Shown().empty()) << fx->messages().Texts().join('\n').toStdString();
        EXPECT_TRUE(shell.requests.empty());
        EXPECT_FALSE(QFileInfo::exists(descargado()));
        EXPECT_EQ(VentanaDeDescarga(), nullptr);
        EXPECT_EQ(fila(), inicial);
    }
}

TEST_F(ConfGeneralTest, PasswordFieldsAreCheckedWhenLeftAndEscClearsThem)
{
    struct Paso {
        const char* nombre;
        std::function<void(QWidget*)> hacer;
        QStringList mensajes;
        const char* foco;       // the field that has the focus afterwards
        bool vacios = false;    // the three fields were emptied
    };
    auto campo = [](QWidget* v, const char* n) { return hijo<QLineEdit>(v, n); };
    // Steps run in order in one opening and build on each other: fields keep what earlier steps
    // typed.
    const Paso pasos[] = {
        {"wrong old password", [&](QWidget* v) {
             campo(v, "dxeContr_Anterior")->setFocus();
             campo(v, "dxeContr_Anterior")->setText(QStringLiteral("otra123"));
             // Moving the focus away is what triggers the check; a wrong old password sends the
             // focus back to its field.
             campo(v, "dxeContr_Nueva")->setFocus(Qt::TabFocusReason);
         }, {QStringLiteral("La contraseña es incorrecta.")}, "dxeContr_Anterior"},
        {"Enter moves on", [&](QWidget* v) {
             campo(v, "dxeContr_Anterior")->setText(QStringLiteral("secreta1"));
             // Enter after the right old password moves the focus on without a message.
             QTest::keyClick(campo(v, "dxeContr_Anterior"), Qt::Key_Return);
         }, {}, "dxeContr_Nueva"},
        {"short new password", [&](QWidget* v) {
             campo(v, "dxeContr_Nueva")->setText(QStringLiteral("corta"));
             QTest::keyClick(campo(v, "dxeContr_Nueva"), Qt::Key_Return);
         }, {QStringLiteral("La clave debe superar los 5 caracteres.")}, "dxeContr_Nueva"},
        {"confirmation differs", [&](QWidget* v) {
             campo(v, "dxeContr_Nueva")->setText(QStringLiteral("nueva22"));
             campo(v, "dxeConf_Contrasenia")->setFocus(Qt::TabFocusReason);
             campo(v, "dxeConf_Contrasenia")->setText(QStringLiteral("nueva2"));
             // Leaving the confirmation with a different text returns the focus to the new
             // password.
             campo(v, "dxeNombreUsuario")->setFocus(Qt::TabFocusReason);
         }, {QStringLiteral("Las contraseñas ingresadas no coinciden.")}, "dxeContr_Nueva"},
        {"Esc clears the three", [&](QWidget* v) { QTest::keyClick(campo(v, "dxeContr_Nueva"), Qt::Key_Escape); },
         {}, "dxeContr_Nueva", true},
        {"leaving an empty old password clears the others", [&](QWidget* v) {
             campo(v, "dxeContr_Anterior")->setFocus(Qt::TabFocusReason);
             campo(v, "dxeContr_Nueva")->setText(QStringLiteral("algo123"));
             campo(v, "dxeNombreUsuario")->setFocus(Qt::TabFocusReason);
         }, {}, "dxeNombreUsuario", true},
    };
    abrir([&](QWidget* v) {
        // The window must be active so setFocus takes effect and focus changes deliver focus-out
        // events.
        v->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(v));
        hijo<QTabWidget>(v, "PageControl1")->setCurrentWidget(hijo<QWidget>(v, "tsContrasenia"));
        for (const Paso& p : pasos) {
            SCOPED_TRACE(p.nombre);
            fx->messages().Clear();
            p.hacer(v);
            EXPECT_EQ(fx->messages().Texts(), p.mensajes);
            ASSERT_NE(QApplication::focusWidget(), nullptr);
            EXPECT_EQ(QApplication::focusWidget()->objectName(), QLatin1String(p.foco));
            if (p.vacios)
                for (const char* n : {"dxeContr_Anterior", "dxeContr_Nueva", "dxeConf_Contrasenia"})
                    EXPECT_TRUE(campo(v, n)->text().isEmpty()) << n;
        }
    });
}

TEST_F(ConfGeneralTest, OnlyTheOldPasswordKeepsTheStoredOneAndTheFtpPasswordIsConfirmed)
{
    EXPECT_FALSE(abrir([](QWidget* v) {
        hijo<QLineEdit>(v, "dxeContr_Anterior")->setText(QStringLiteral("secreta1"));
        hijo<QLineEdit>(v, "dxeClaveFTP")->setText(QStringLiteral("ftp-1"));
        hijo<QLineEdit>(v, "dxeConfirmarClaveFTP")->setText(QStringLiteral("ftp-2"));
        // A mismatching FTP confirmation is refused with an error and cleared; the matching one is
        // then reported correct.
        hijo<QPushButton>(v, "bConfirmarClave")->click();
        EXPECT_TRUE(hijo<QLineEdit>(v, "dxeConfirmarClaveFTP")->text().isEmpty());
        hijo<QLineEdit>(v, "dxeConfirmarClaveFTP")->setText(QStringLiteral("ftp-1"));
        hijo<QPushButton>(v, "bConfirmarClave")->click();
        aceptar(v);
    }));
    EXPECT_EQ(fx->messages().Texts(), (QStringList{QStringLiteral("Las contraseñas ingresadas no coinciden."),
                                                   QStringLiteral("La contraseña es correcta.")}));
    EXPECT_EQ(fx->messages().Shown()[0].kind, mtError);
    // The stored password stays 'secreta1' when only the old one is typed; the FTP password is
    // saved.
    EXPECT_EQ(fx->catalog().value(QStringLiteral("select clave || '|' || ftp_clave from configuracion")).toString(),
              QStringLiteral("secreta1|ftp-1"));
}

// Quitting the program while its self-update downloads ("Salir" on the main
// window, here with the settings window still open): the transfer ends at
// once, nothing of the program is left and nothing is started. Last in this
// file: the program stays terminated for the rest of the run.
TEST_F(ProgramaEnServidorTest, QuittingEndsTheDownloadAndStartsNothing)
{
    servir(programa(24 * 1024), goteo());
    // The main window owns the settings window, so quitting from it reaches both the settings and
    // the download.
    std::unique_ptr<TfrmZaqMainSinFondo> principal(TfrmZaqForm::Crear<TfrmZaqMainSinFondo>(nullptr));
    principal->show();
    QAction* salirDelPrograma = principal->findChild<QAction*>(QStringLiteral("acSalir"));
    ASSERT_NE(salirDelPrograma, nullptr);
    // Triggers the main window's quit action while the download runs.
    AlDescargar salir([salirDelPrograma](TProgressWindow*) { salirDelPrograma->trigger(); });
    abrir(buscar, principal.get());
    EXPECT_TRUE(salir.Hecho());
    EXPECT_FALSE(principal->isVisible());
    EXPECT_TRUE(shell.requests.empty());
    EXPECT_FALSE(QFileInfo::exists(descargado()));
    EXPECT_EQ(VentanaDeDescarga(), nullptr);
}

} // namespace
