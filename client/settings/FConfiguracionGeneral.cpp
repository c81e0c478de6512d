/*
 * Edits the stored company configuration across tabs (company data, preferences, logo, password,
 * updates and folders) and saves it, recomputing prices when discounts or margins change.
 * InicializarForm loads configuracionServer into the controls through CargarDatos. ValidarDialogo
 * checks them, AceptarDialogo decides about the recalculation, and GuardarDatos writes the
 * controls back into configuracionServer and commits them in one transaction, putting a newly
 * chosen logo in place only after the commit. The password fields are checked as the focus leaves
 * them, through eventFilter, with FVerificandoClave stopping one check from starting another.
 * Buttons copy pictures and catalogs into local folders, recompute prices from the stored values,
 * or download and start a program update.
 */
#include "FConfiguracionGeneral.h"

#include "CheckRunOnStart.h"
#include "Clases.h"
#include "EditMargen.h"
#include "LibreriaSync.h"
#include "Margenes.h"
#include "ZaqBitBtn.h"
#include "ZaqPlataforma.h"
#include "ZaqVersion.h"
#include "ui_FConfiguracionGeneral.h"

#include "Exception.h"
#include "FileChooser.h"
#include "FileOps.h"
#include "IBError.h"
#include "MessageDlg.h"
#include "ModalResult.h"
#include "SystemReason.h"
#include "TextLimit.h"
#include "TransactionGuard.h"
#include "dm_escritura.h"
#include "dm_principal.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTabWidget>
#include <QTemporaryFile>
#include <QToolButton>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

// Discounts and margins are NUMERIC(9,4): compare them as the column holds them.
qint64 cuatroDecimales(double valor)
{
    // Scales to ten-thousandths and rounds, so values that differ only by floating-point noise
    // compare equal; for example 12.34567 gives 123456.7, rounded to 123457.
    return qint64(std::llround(valor * 10000.0));
}

// True only when both files open and hold the same bytes. A missing or unreadable file, or a size
// difference, gives false, which the caller takes as a need to copy. Reads both in 64 KiB blocks
// and stops at the first block that differs.
bool mismoContenido(const QString& a, const QString& b)
{
    QFile fa(a), fb(b);
    if (!fa.open(QIODevice::ReadOnly) || !fb.open(QIODevice::ReadOnly) || fa.size() != fb.size())
        return false;
    while (!fa.atEnd())
        if (fa.read(1 << 16) != fb.read(1 << 16))
            return false;
    return true;
}

// Ends every price-recalculation question in this window.
const QString kPreguntaPrecios =
    QStringLiteral("Este proceso puede demorar varios minutos. ¿Desea Continuar?.");

// A new logo, copied beside its place in the media folder under a name of its
// own and put in place (renamed over the file of its name) only once the
// settings that name it are committed. Removed when it was not put in place.
class TLogoNuevo {
public:
    TLogoNuevo() = default;
    TLogoNuevo(const TLogoNuevo&) = delete;
    TLogoNuevo& operator=(const TLogoNuevo&) = delete;
    // A copy that Colocar did not put in place is removed here, so a failed or aborted save leaves
    // nothing beside the logo. Copying is deleted so that only one object owns the temporary file.
    ~TLogoNuevo()
    {
        if (!m_temporal.isEmpty())
            QFile::remove(m_temporal);
    }

    // Copies `origen` beside `destino`. False, with the file that failed and
    // why, when it cannot.
    bool Preparar(const QString& origen, const QString& destino)
    {
        // Kept for Colocar and for the messages, also when the preparation fails.
        m_destino = destino;
        const QFileInfo lugar(destino);
        // Found now rather than after the commit.
        if (lugar.isDir())
            return fallo(destino, EISDIR);
        // Created in the destination's own folder under a dot-prefixed name with a random suffix,
        // so the later rename stays within one folder.
        QTemporaryFile reserva(lugar.absolutePath() + QStringLiteral("/.") + lugar.fileName()
                               + QStringLiteral(".XXXXXX"));
        // Otherwise the reserved file would be deleted when this QTemporaryFile object is
        // destroyed at the end of the method, before it could be put in place.
        reserva.setAutoRemove(false);
        if (!reserva.open())
            return fallo(destino, reserva.errorString());
        // From here on the destructor or fallo removes this file unless Colocar puts it in place.
        m_temporal = reserva.fileName();
        reserva.close();
        QString error;
        // The copy is written into the reserved name; error receives the reason when it fails.
        if (os::CopyFileSynced(origen, m_temporal, {}, &error))
            return true;
        // The chosen file is named when it is the one that cannot be read.
        QFile elegido(origen);
        if (!elegido.open(QIODevice::ReadOnly))
            return fallo(origen, elegido.errorString());
        // The source opened, so the failure lies with the copy in the media folder.
        return fallo(destino, error);
    }
    // Puts the copy in place, replacing the file of its name.
    bool Colocar()
    {
        // errno is read right after the failed rename, before another call can change it.
        if (std::rename(QFile::encodeName(m_temporal).constData(), QFile::encodeName(m_destino).constData()) != 0)
            return fallo(m_destino, errno);
        // Cleared so the destructor does not remove the logo just put in place.
        m_temporal.clear();
        // The folder holding the renamed file is synced as well, not only the file's contents.
        os::SyncFolder(QFileInfo(m_destino).absolutePath());
        return true;
    }
    // "No se pudo copiar el logo en la carpeta de medios.", the file that
    // failed and why in the user's words; the system's text goes to the log.
    void Avisar() const
    {
        qWarning("logo: %s: %s", qPrintable(m_archivo), qPrintable(m_tecnico));
        MessageDlg(QStringLiteral("No se pudo copiar el logo en la carpeta de medios.\n%1\n%2")
                       .arg(QDir::toNativeSeparators(m_archivo), SystemReason(m_tecnico)),
                   mtError, mbOK);
    }

private:
    // Nothing is left beside the logo while the user reads why.
    bool fallo(const QString& archivo, const QString& tecnico)
    {
        m_archivo = archivo;
        m_tecnico = tecnico;
        if (!m_temporal.isEmpty())
            QFile::remove(m_temporal);
        m_temporal.clear();
        return false;
    }
    // The errno variant turns the code into the C library's text, decoded in the local encoding.
    bool fallo(const QString& archivo, int codigo) { return fallo(archivo, QString::fromLocal8Bit(std::strerror(codigo))); }

    QString m_destino;
    QString m_temporal;
    QString m_archivo;
    QString m_tecnico;
};

// How the catalog stores text.
TextEncoding textoCatalogo()
{
    // Handed to LimitarCaracteres as a function rather than as a value.
    return dmprincipal->IBD.Encoding();
}

} // namespace

TfrmConfGeneral::TfrmConfGeneral(QWidget* AOwner)
    : TfrmZaqDlgFormCatalogo(AOwner)
{
    // ui is local to the constructor: each control pointer is copied out after setupUi builds the
    // controls inside pDatos.
    Ui::TfrmConfGeneral ui;
    ui.setupUi(pDatos);
    PageControl1 = ui.PageControl1;
    tsEmpresa = ui.tsEmpresa;
    tsPreferencias = ui.tsPreferencias;
    tsLogo = ui.tsLogo;
    tsContrasenia = ui.tsContrasenia;
    tsActualizacion = ui.tsActualizacion;
    tbInstalacion = ui.tbInstalacion;
    dxeNombre = ui.dxeNombre;
    dxeTelefono = ui.dxeTelefono;
    dxeDireccion = ui.dxeDireccion;
    dxeLocalidad = ui.dxeLocalidad;
    dxeProvincia = ui.dxeProvincia;
    dxeCodigoPostal = ui.dxeCodigoPostal;
    dxeCodigoCliente = ui.dxeCodigoCliente;
    dxmeCuit = ui.dxmeCuit;
    dxeMail = ui.dxeMail;
    dxceDescuento[0] = ui.dxceDescuento1;
    dxceDescuento[1] = ui.dxceDescuento2;
    dxceDescuento[2] = ui.dxceDescuento3;
    dxchbMostrarPrecioCompra = ui.dxchbMostrarPrecioCompra;
    dxchbMostrarPrecioCompraABM = ui.dxchbMostrarPrecioCompraABM;
    dxchbMostrarPrecioCompraSinIva = ui.dxchbMostrarPrecioCompraSinIva;
    chkEjecutarAutomaticamente = ui.chkEjecutarAutomaticamente;
    dxeNombreLista[0] = ui.dxeNombreLista1;
    dxeNombreLista[1] = ui.dxeNombreLista2;
    dxeNombreLista[2] = ui.dxeNombreLista3;
    dxeNombreLista[3] = ui.dxeNombreLista4;
    dxchbListaPrecio[0] = ui.dxchbListaPrecio1;
    dxchbListaPrecio[1] = ui.dxchbListaPrecio2;
    dxchbListaPrecio[2] = ui.dxchbListaPrecio3;
    dxchbListaPrecio[3] = ui.dxchbListaPrecio4;
    dxpeListaPrecios = ui.dxpeListaPrecios;
    dxceMargen[0] = ui.dxceMargen1;
    dxceMargen[1] = ui.dxceMargen2;
    dxceMargen[2] = ui.dxceMargen3;
    dxceMargen[3] = ui.dxceMargen4;
    dxdeFecha = ui.dxdeFecha;
    Image1 = ui.Image1;
    bBuscarLogo = ui.bBuscarLogo;
    dxeNombreUsuario = ui.dxeNombreUsuario;
    dxeContr_Anterior = ui.dxeContr_Anterior;
    dxeContr_Nueva = ui.dxeContr_Nueva;
    dxeConf_Contrasenia = ui.dxeConf_Contrasenia;
    dxchbActualizarAuto = ui.dxchbActualizarAuto;
    chbCheckUpdate = ui.chbCheckUpdate;
    ceFrecCheckUpdate = ui.ceFrecCheckUpdate;
    dxeServidor = ui.dxeServidor;
    dxeUsuario = ui.dxeUsuario;
    dxeClaveFTP = ui.dxeClaveFTP;
    dxeConfirmarClaveFTP = ui.dxeConfirmarClaveFTP;
    bConfirmarClave = ui.bConfirmarClave;
    dxePuerto = ui.dxePuerto;
    chbModoPasivo = ui.chbModoPasivo;
    eWS_WSDL = ui.eWS_WSDL;
    eWS_URL = ui.eWS_URL;
    deImagenes = ui.deImagenes;
    deCatalogos = ui.deCatalogos;
    bImagenes = ui.bImagenes;
    Button1 = ui.Button1;
    btActualizarPrecios = ui.btActualizarPrecios;
    bActSistema = ui.bActSistema;

    setObjectName(QStringLiteral("frmConfGeneral"));
    setWindowTitle(QStringLiteral("Configuración General"));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    chkEjecutarAutomaticamente->setText(QStringLiteral("Ejecutar Automáticamente"));
    // The autostart box reads the desktop's current setting now; GuardarDatos or AlCancelar later
    // settle it with AceptarCambio or DescartarCambio.
    chkEjecutarAutomaticamente->Loaded();
    // The source folders start at the user's home: a Windows drive names no
    // folder here.
    deImagenes->setText(QDir::homePath());
    deCatalogos->setText(QDir::homePath());

    // Connects a button to a member handler, run inside zaq::Protegido with this window and given
    // the button as its sender.
    auto enlazar = [this](QAbstractButton* boton, void (TfrmConfGeneral::*handler)(QObject*)) {
        connect(boton, &QAbstractButton::clicked, this,
                [this, boton, handler] { zaq::Protegido(this, [&] { (this->*handler)(boton); }); });
    };
    enlazar(bBuscarLogo, &TfrmConfGeneral::acBuscarLogoExecute);
    enlazar(bConfirmarClave, &TfrmConfGeneral::acConfirmarClaveExecute);
    enlazar(bImagenes, &TfrmConfGeneral::AcCopiarImagenesExecute);
    enlazar(Button1, &TfrmConfGeneral::AcCopiarCatalogosExecute);
    enlazar(btActualizarPrecios, &TfrmConfGeneral::btActualizarPreciosClick);
    enlazar(bActSistema, &TfrmConfGeneral::bActSistemaClick);
    // Connects a folder button to its edit: the chooser opens at the edit's text, and an empty
    // answer (cancelled) leaves the edit as it was.
    auto carpeta = [this](QToolButton* boton, QLineEdit* edit) {
        connect(boton, &QToolButton::clicked, this, [this, edit] {
            zaq::Protegido(this, [&] {
                const QString elegida = ChooseFolder(QString(), edit->text());
                if (!elegida.isEmpty())
                    edit->setText(elegida);
            });
        });
    };
    carpeta(ui.deImagenesBuscar, deImagenes);
    carpeta(ui.deCatalogosBuscar, deCatalogos);
    // Texts stored in the catalog take only what its character set holds,
    // taken out as they are typed.
    for (QLineEdit* e : {dxeNombre, dxeTelefono, dxeDireccion, dxeLocalidad, dxeProvincia, dxeCodigoPostal,
                         dxeCodigoCliente, dxmeCuit, dxeMail, dxeNombreLista[0], dxeNombreLista[1], dxeNombreLista[2],
                         dxeNombreLista[3], dxeContr_Anterior, dxeContr_Nueva, dxeConf_Contrasenia, dxeServidor,
                         dxeUsuario, dxeClaveFTP, dxeConfirmarClaveFTP, eWS_WSDL, eWS_URL})
        LimitarCaracteres(e, textoCatalogo);
    resize(441, 483);
}

TfrmConfGeneral::~TfrmConfGeneral() = default;

QString TfrmConfGeneral::BooleanoASN(bool valor)
{
    return valor ? QStringLiteral("S") : QStringLiteral("N");
}

// Only an exact upper-case "S" reads as true; "N", "s", empty or anything else reads as false.
bool TfrmConfGeneral::SNABooleano(const QString& valor)
{
    return valor == QLatin1String("S");
}

bool TfrmConfGeneral::ClaveValida(const QString& clave)
{
    // More than five characters: "abcde" fails, "abcdef" passes. Characters are counted as UTF-16
    // units.
    return clave.size() > 5;
}

QString TfrmConfGeneral::CuitAGuardar(const QString& texto)
{
    // The dashes are removed only to test for an empty mask: "  -        - " stores a null string,
    // while "20-12345678-9" is stored as typed, dashes included.
    QString sinMascara = texto;
    sinMascara.remove(QLatin1Char('-'));
    return sinMascara.trimmed().isEmpty() ? QString() : texto;
}

void TfrmConfGeneral::InicializarForm()
{
    // The base step first, then the first tab, then the stored values into the controls.
    TfrmZaqDlgFormCatalogo::InicializarForm();
    PageControl1->setCurrentWidget(tsEmpresa);
    CargarDatos();
}

void TfrmConfGeneral::CargarDatos()
{
    TconfiguracionServer& c = *configuracionServer;
    dxeNombre->setText(c.Empresa());
    dxeTelefono->setText(c.Telefono());
    dxeDireccion->setText(c.Direccion());
    dxeLocalidad->setText(c.Localidad());
    dxeProvincia->setText(c.Provincia());
    dxeCodigoPostal->setText(c.Codigo_Postal());
    dxeCodigoCliente->setText(c.Codigo_Cliente());
    dxmeCuit->setText(c.CUIT());
    dxeMail->setText(c.EMail());
    dxceDescuento[0]->setValue(c.Descuento_1());
    dxceDescuento[1]->setValue(c.Descuento_2());
    dxceDescuento[2]->setValue(c.Descuento_3());

    dxchbMostrarPrecioCompra->setChecked(SNABooleano(c.Vis_Precio_Compra()));
    dxchbMostrarPrecioCompraABM->setChecked(SNABooleano(c.Vis_Precio_Compra_ABM()));
    dxchbMostrarPrecioCompraSinIva->setChecked(SNABooleano(c.Vis_Precio_Compra_Sin_IVA()));
    dxeNombreLista[0]->setText(c.Lista_Precio_1());
    dxeNombreLista[1]->setText(c.Lista_Precio_2());
    dxeNombreLista[2]->setText(c.Lista_Precio_3());
    dxeNombreLista[3]->setText(c.Lista_Precio_4());
    dxchbListaPrecio[0]->setChecked(SNABooleano(c.Vis_Lista_Precio_1()));
    dxchbListaPrecio[1]->setChecked(SNABooleano(c.Vis_Lista_Precio_2()));
    dxchbListaPrecio[2]->setChecked(SNABooleano(c.Vis_Lista_Precio_3()));
    dxchbListaPrecio[3]->setChecked(SNABooleano(c.Vis_Lista_Precio_4()));
    // GuardarDatos keeps the stored value whenever the box has no selection.
    dxpeListaPrecios->setCurrentIndex(c.Lista_Precio_Predeterminada());
    dxceMargen[0]->setValue(c.Margen_Lista_Precio_1());
    dxceMargen[1]->setValue(c.Margen_Lista_Precio_2());
    dxceMargen[2]->setValue(c.Margen_Lista_Precio_3());
    dxceMargen[3]->setValue(c.Margen_Lista_Precio_4());
    dxdeFecha->setDate(c.Fecha_Ult_Actualizacion());
    // Shown only; GuardarDatos never writes this date.
    dxdeFecha->setReadOnly(true);

    dxchbActualizarAuto->setChecked(SNABooleano(c.Actualizacion_Automatica()));
    chbCheckUpdate->setChecked(SNABooleano(c.Check_Update()));
    ceFrecCheckUpdate->setValue(c.Frec_Check_Update());
    dxeServidor->setText(c.FTP_Servidor());
    dxeUsuario->setText(c.FTP_Usuario());
    dxeClaveFTP->setText(c.FTP_ClaveUsuario());
    dxePuerto->setValue(c.FTP_Puerto());
    chbModoPasivo->setChecked(c.FTP_Tipo_Conexion());
    eWS_WSDL->setText(c.WS_WSDL());
    eWS_URL->setText(c.WS_URL());

    const QString logo = c.Logo();
    if (!logo.isEmpty()) {
        // A picture gone from the media folder does not clear the setting:
        // the name stays stored until another logo is chosen.
        FLogo = logo;
        // Cleared first, so a picture that is missing or fails to load leaves the field empty. A
        // file that exists but does not load gives no message.
        Image1->clear();
        const QString ruta = configuracionLocal->FMedia() + logo;
        if (QFileInfo(ruta).isFile()) {
            QPixmap imagen;
            if (imagen.load(ruta))
                Image1->setPixmap(imagen);
        } else {
            MessageDlg(QStringLiteral("La imagen asignada a la configuración no se encuentra en la ubicación "
                                      "especificada."),
                       mtInformation, mbOK);
        }
    }
    // Kept so GuardarDatos can write the same password back when no new one is entered.
    FClave = c.Clave();
}

void TfrmConfGeneral::ValidarDialogo()
{
    // Checked in this order; the first empty one shows the message and aborts, so later fields are
    // not looked at.
    const QLineEdit* requeridos[] = {dxeNombre, dxeDireccion, dxeTelefono, dxeLocalidad, dxeProvincia,
                                     dxeCodigoPostal, dxmeCuit, dxeMail, dxeCodigoCliente, dxeNombreLista[0],
                                     dxeNombreLista[1], dxeNombreLista[2], dxeNombreLista[3]};
    for (const QLineEdit* edit : requeridos) {
        if (edit->text().isEmpty()) {
            MessageDlg(QStringLiteral("Debe completar los campos que contienen *."), mtInformation, mbOK);
            Abort();
        }
    }
    // The frequency counts only while checking is on: unchecked with 0 passes.
    if (chbCheckUpdate->isChecked() && ceFrecCheckUpdate->value() <= 0) {
        MessageDlg(QStringLiteral("La frecuencia de verificación de actualizaciones disponibles debe ser mayor a 0."),
                   mtInformation, mbOK);
        Abort();
    }
    // A new password is stored only when all three fields are filled; it
    // must pass the checks of leaving each field, also when the user went
    // straight to the accept button.
    if (!dxeContr_Anterior->text().isEmpty() && !dxeContr_Nueva->text().isEmpty()
        && !dxeConf_Contrasenia->text().isEmpty()) {
        // The password tab is shown so that the field a failing check focuses is visible.
        PageControl1->setCurrentWidget(tsContrasenia);
        // Short-circuit: the first failing check gives its message, and the rest do not run.
        if (!VerificarClaveAnterior() || !VerificarLongitudClave() || !VerificarConfirmacionClave())
            Abort();
    }
    // Discounts and margins that would make costs or sale prices negative.
    for (TEditMargen* e : dxceDescuento) {
        // interpretText takes in text still being typed, so the check sees the value on screen.
        e->interpretText();
        ControlarDescuentoGeneral(e);
    }
    for (TEditMargen* e : dxceMargen) {
        e->interpretText();
        ControlarMargen(e);
    }
    // The base step runs only once all of this window's checks have passed.
    TfrmZaqDlgFormCatalogo::ValidarDialogo();
}

bool TfrmConfGeneral::CambiaronDescuentos()
{
    const double guardados[] = {configuracionServer->Descuento_1(), configuracionServer->Descuento_2(),
                                configuracionServer->Descuento_3()};
    // Compared at four decimals: stored 10 and an edit showing 10.00001 both give 100000, so that
    // is no change.
    for (int i = 0; i < 3; ++i)
        if (cuatroDecimales(dxceDescuento[i]->value()) != cuatroDecimales(guardados[i]))
            return true;
    return false;
}

bool TfrmConfGeneral::CambiaronMargenes()
{
    const double guardados[] = {configuracionServer->Margen_Lista_Precio_1(), configuracionServer->Margen_Lista_Precio_2(),
                                configuracionServer->Margen_Lista_Precio_3(), configuracionServer->Margen_Lista_Precio_4()};
    for (int i = 0; i < 4; ++i)
        if (cuatroDecimales(dxceMargen[i]->value()) != cuatroDecimales(guardados[i]))
            return true;
    return false;
}

bool TfrmConfGeneral::CambioControlActualizacion()
{
    // The box is compared in its S/N form with the stored text, so a stored value other than "S"
    // or "N" always counts as a change. The frequency is compared directly.
    return BooleanoASN(chbCheckUpdate->isChecked()) != configuracionServer->Check_Update()
        || ceFrecCheckUpdate->value() != configuracionServer->Frec_Check_Update();
}

void TfrmConfGeneral::AceptarDialogo()
{
    // Worked out before GuardarDatos, which writes the edits into configuracionServer; after that,
    // every comparison would find no change.
    FActualizarDescuento = CambiaronDescuentos();
    FActualizarMargenes = CambiaronMargenes();
    FActualizarCheckUpdate = CambioControlActualizacion();
    // Changed discounts or margins are saved only together with the prices
    // they govern: the user decides before anything is written or copied,
    // and No (or a recalculation already running) keeps the window open with
    // nothing saved.
    if (FActualizarDescuento || FActualizarMargenes) {
        // Another recalculation is running: a silent abort before the question is asked.
        if (TRecalculoPrecios::Ocupado())
            Abort();
        if (MessageDlg(QStringLiteral("Los márgenes o descuentos han cambiado, se van a actualizar los precios de "
                                      "los artículos.\n") +
                           kPreguntaPrecios,
                       mtInformation, mbYes | mbNo) != mrYes)
            Abort();
    }
    // Saved before the base step, so a failed save aborts with the window still open.
    GuardarDatos();
    TfrmZaqDlgFormCatalogo::AceptarDialogo();
}

void TfrmConfGeneral::GuardarDatos()
{
    // Every control goes into configuracionServer first; the transaction below then writes that
    // object.
    TconfiguracionServer& c = *configuracionServer;
    c.SetEmpresa(dxeNombre->text());
    c.SetTelefono(dxeTelefono->text());
    c.SetDireccion(dxeDireccion->text());
    c.SetLocalidad(dxeLocalidad->text());
    c.SetProvincia(dxeProvincia->text());
    c.SetCodigo_Postal(dxeCodigoPostal->text());
    c.SetCodigo_Cliente(dxeCodigoCliente->text());
    c.SetCUIT(CuitAGuardar(dxmeCuit->text()));
    c.SetEMail(dxeMail->text());
    c.SetDescuento_1(dxceDescuento[0]->value());
    c.SetDescuento_2(dxceDescuento[1]->value());
    c.SetDescuento_3(dxceDescuento[2]->value());
    c.SetVis_Precio_Compra(BooleanoASN(dxchbMostrarPrecioCompra->isChecked()));
    c.SetVis_Precio_Compra_ABM(BooleanoASN(dxchbMostrarPrecioCompraABM->isChecked()));
    c.SetVis_Precio_Compra_Sin_IVA(BooleanoASN(dxchbMostrarPrecioCompraSinIva->isChecked()));
    c.SetLista_Precio_1(dxeNombreLista[0]->text());
    c.SetLista_Precio_2(dxeNombreLista[1]->text());
    c.SetLista_Precio_3(dxeNombreLista[2]->text());
    c.SetLista_Precio_4(dxeNombreLista[3]->text());
    c.SetVis_Lista_Precio_1(BooleanoASN(dxchbListaPrecio[0]->isChecked()));
    c.SetVis_Lista_Precio_2(BooleanoASN(dxchbListaPrecio[1]->isChecked()));
    c.SetVis_Lista_Precio_3(BooleanoASN(dxchbListaPrecio[2]->isChecked()));
    c.SetVis_Lista_Precio_4(BooleanoASN(dxchbListaPrecio[3]->isChecked()));
    // A stored list the box does not offer stays as it is.
    c.SetLista_Precio_Predeterminada(dxpeListaPrecios->currentIndex() >= 0 ? dxpeListaPrecios->currentIndex()
                                                                           : c.Lista_Precio_Predeterminada());
    c.SetMargen_Lista_Precio_1(dxceMargen[0]->value());
    c.SetMargen_Lista_Precio_2(dxceMargen[1]->value());
    c.SetMargen_Lista_Precio_3(dxceMargen[2]->value());
    c.SetMargen_Lista_Precio_4(dxceMargen[3]->value());
    c.SetActualizacion_Automatica(BooleanoASN(dxchbActualizarAuto->isChecked()));
    c.SetCheck_Update(BooleanoASN(chbCheckUpdate->isChecked()));
    c.SetFrec_Check_Update(ceFrecCheckUpdate->value());
    c.SetFTP_Servidor(dxeServidor->text());
    c.SetFTP_Usuario(dxeUsuario->text());
    c.SetFTP_ClaveUsuario(dxeClaveFTP->text());
    c.SetFTP_Puerto(dxePuerto->value());
    c.SetFTP_Tipo_Conexion(chbModoPasivo->isChecked());
    c.SetWS_WSDL(eWS_WSDL->text());
    c.SetWS_URL(eWS_URL->text());

    // A logo chosen in this opening goes into the media folder, also under
    // the current logo's name when it is another picture.
    const QString destinoLogo = configuracionLocal->FMedia() + FLogo;
    // FLogo is compared with c.Logo() before SetLogo overwrites it. For example, the same name
    // with a different picture in the chosen file still copies, while the same name with the same
    // bytes copies nothing. FUbicacion is empty unless BuscarLogo took a file in this opening.
    const bool copiarLogo = !FLogo.isEmpty() && !FUbicacion.isEmpty()
        && (FLogo != c.Logo() || !mismoContenido(FUbicacion, destinoLogo));
    c.SetLogo(FLogo);

    // Same rule as ValidarDialogo: the new password goes in only when all three fields are filled;
    // otherwise the one loaded by CargarDatos goes back.
    if (!dxeContr_Anterior->text().isEmpty() && !dxeContr_Nueva->text().isEmpty()
        && !dxeConf_Contrasenia->text().isEmpty())
        c.SetClave(dxeContr_Nueva->text());
    else
        c.SetClave(FClave);

    // The new logo waits beside its place until the settings naming it are
    // committed: a save that fails at any step, its commit included, leaves
    // the stored logo's file as it was.
    TLogoNuevo logo;
    // Prepared before the transaction, so a failed copy reports the file and aborts with nothing
    // written.
    if (copiarLogo && !logo.Preparar(FUbicacion, destinoLogo)) {
        logo.Avisar();
        Abort();
    }

    // The settings and the prices they govern in one transaction: a failure
    // at any step leaves both as they were, and the window open with what
    // the user typed.
    enum class Paso { Configuracion, Precios, Confirmacion };
    // Records how far the lambda got, so the catch below can tell a settings failure from a
    // recalculation failure.
    Paso paso = Paso::Configuracion;
    // Copied into locals for the lambda, which may run inside TRecalculoPrecios.
    const bool margenes = FActualizarMargenes;
    const bool descuentos = FActualizarDescuento;
    auto guardar = [&](Tdmescritura& dm) {
        // The guard covers the whole save: an exception at any step leaves before Commit is
        // reached.
        TransactionGuard escritura(dm.TransEscritura());
        c.GrabarDatosEmpresa(dm);
        paso = Paso::Precios;
        if (margenes)
            c.ActualizarMargenes(dm);
        if (descuentos)
            c.ActualizarDescuentos(dm);
        // Set before Commit, so a failed commit is reported as a settings failure and is not
        // passed on as a recalculation failure.
        paso = Paso::Confirmacion;
        escritura.Commit();
    };
    try {
        if (margenes || descuentos) {
            // Says so itself when another recalculation holds the prices.
            if (!TRecalculoPrecios::Ejecutar(this, guardar))
                Abort();
        } else {
            // No prices to recompute: the save runs directly on dmescritura, without
            // TRecalculoPrecios.
            guardar(*dmescritura);
        }
    } catch (const EAbort&) {
        // A silent abort, whether from Ejecutar's refusal or from inside, passes unchanged.
        throw;
    } catch (const EIBConnectionLost&) {
        // Said by the error reporting, as every window says it.
        throw;
    } catch (const std::exception& e) {
        // A failed recalculation reaches the error reporting.
        if (paso == Paso::Precios)
            throw;
        // The settings row is held by another program's recalculation until
        // it ends.
        const auto* motor = dynamic_cast<const EIBInterBaseError*>(&e);
        // A lock conflict on the settings row means another recalculation holds it. Any other
        // error gets the general save message, and both cases then abort with the window open.
        if (motor && IsLockConflict(*motor))
            TRecalculoPrecios::AvisarEnCurso();
        else
            TconfiguracionServer::AvisarErrorAlGuardar();
        Abort();
    }
    // The logo goes in place only after the commit. If that fails, the settings already name it,
    // so the failure is only reported and the save stands.
    if (copiarLogo && !logo.Colocar())
        logo.Avisar();
    // The autostart setting is written only once the save has succeeded.
    chkEjecutarAutomaticamente->AceptarCambio();
    // Re-arming restarts the wait for the next check: only new check
    // settings do that.
    if (FActualizarCheckUpdate)
        c.Iniciar_Control_Update();
}

void TfrmConfGeneral::AlCancelar()
{
    // The autostart box goes back to its initial state, so an unaccepted tick is never written.
    chkEjecutarAutomaticamente->DescartarCambio();
    TfrmZaqDlgFormCatalogo::AlCancelar();
}

void TfrmConfGeneral::LimpiarClaves()
{
    dxeContr_Anterior->clear();
    dxeContr_Nueva->clear();
    dxeConf_Contrasenia->clear();
}

bool TfrmConfGeneral::VerificarClaveAnterior()
{
    // Compared with the stored password exactly as typed, letter case and blanks included.
    if (dxeContr_Anterior->text() == configuracionServer->Clave())
        return true;
    MessageDlg(QStringLiteral("La contraseña es incorrecta."), mtError, mbOK);
    dxeContr_Anterior->setFocus();
    return false;
}

bool TfrmConfGeneral::VerificarLongitudClave()
{
    if (ClaveValida(dxeContr_Nueva->text()))
        return true;
    MessageDlg(QStringLiteral("La clave debe superar los 5 caracteres."), mtError, mbOK);
    dxeContr_Nueva->setFocus();
    return false;
}

bool TfrmConfGeneral::VerificarConfirmacionClave()
{
    if (dxeContr_Nueva->text() == dxeConf_Contrasenia->text())
        return true;
    MessageDlg(QStringLiteral("Las contraseñas ingresadas no coinciden."), mtError, mbOK);
    dxeContr_Nueva->setFocus();
    return false;
}

void TfrmConfGeneral::dxeContr_AnteriorExit(QObject*)
{
    // Leaving the old-password field empty abandons the change: all three fields are cleared.
    if (dxeContr_Anterior->text().isEmpty())
        LimpiarClaves();
    else
        VerificarClaveAnterior();
}

void TfrmConfGeneral::dxeContr_NuevaExit(QObject*)
{
    // The length is checked only while an old password is typed.
    if (!dxeContr_Anterior->text().isEmpty())
        VerificarLongitudClave();
}

void TfrmConfGeneral::dxeConf_ContraseniaExit(QObject*)
{
    // Compares on every exit, also when both fields are still empty, where they match.
    VerificarConfirmacionClave();
}

void TfrmConfGeneral::dxeContr_AnteriorKeyDown(QObject*, int& Key, Qt::KeyboardModifiers)
{
    if (Key == Qt::Key_Escape) {
        // Key 0 tells eventFilter the key was handled, so the field never sees it.
        Key = 0;
        LimpiarClaves();
    } else if (Key == Qt::Key_Return || Key == Qt::Key_Enter) {
        Key = 0;
        // The field left then gets its exit check through eventFilter, as it would for Tab.
        dxeContr_Nueva->setFocus(Qt::TabFocusReason);
    }
}

void TfrmConfGeneral::dxeContr_NuevaKeyDown(QObject*, int& Key, Qt::KeyboardModifiers)
{
    if (Key == Qt::Key_Escape) {
        Key = 0;
        LimpiarClaves();
    } else if (Key == Qt::Key_Return || Key == Qt::Key_Enter) {
        Key = 0;
        dxeConf_Contrasenia->setFocus(Qt::TabFocusReason);
    }
}

void TfrmConfGeneral::dxeConf_ContraseniaKeyDown(QObject*, int& Key, Qt::KeyboardModifiers)
{
    // Enter is not consumed here: the last field has no next one.
    if (Key == Qt::Key_Escape) {
        Key = 0;
        LimpiarClaves();
    }
}

bool TfrmConfGeneral::eventFilter(QObject* watched, QEvent* event)
{
    // Keys and focus changes reach this filter through the window's key
    // preview (installed on the application).
    const bool clave = watched == dxeContr_Anterior || watched == dxeContr_Nueva || watched == dxeConf_Contrasenia;
    // The exit checks run only for the three password fields.
    if (clave && event->type() == QEvent::FocusOut) {
        // Leaving the field for another control, not for another window
        // (a message box of its own check included), nor for "Cancelar".
        const Qt::FocusReason razon = static_cast<QFocusEvent*>(event)->reason();
        // A check that puts the focus back makes the field it leaves lose it:
        // that is no exit of the user's.
        const bool cancelando = QApplication::focusWidget() == bCancelar;
        // For example, clicking a control on another tab runs the check. Switching to another
        // window, opening a popup or pressing Cancelar does not, and neither does a focus loss
        // caused while a check is already running.
        if (razon != Qt::ActiveWindowFocusReason && razon != Qt::PopupFocusReason && !cancelando
            && !FVerificandoClave) {
            // Set for the check and restored on leaving this block, also if the check throws, so
            // the message box or setFocus of one check cannot start another.
            const QScopedValueRollback<bool> verificando(FVerificandoClave, true);
            auto salir = watched == dxeContr_Anterior ? &TfrmConfGeneral::dxeContr_AnteriorExit
                       : watched == dxeContr_Nueva    ? &TfrmConfGeneral::dxeContr_NuevaExit
                                                      : &TfrmConfGeneral::dxeConf_ContraseniaExit;
            zaq::Protegido(this, [&] { (this->*salir)(watched); });
        }
        // The base filter still sees the focus change.
        return TfrmZaqDlgFormCatalogo::eventFilter(watched, event);
    }
    if (clave && event->type() == QEvent::KeyPress) {
        // The window's key preview comes first; if it takes the key, the field's handler does not
        // run.
        if (TfrmZaqDlgFormCatalogo::eventFilter(watched, event))
            return true;
        auto* tecla = static_cast<QKeyEvent*>(event);
        int key = tecla->key();
        auto handler = watched == dxeContr_Anterior ? &TfrmConfGeneral::dxeContr_AnteriorKeyDown
                     : watched == dxeContr_Nueva    ? &TfrmConfGeneral::dxeContr_NuevaKeyDown
                                                    : &TfrmConfGeneral::dxeConf_ContraseniaKeyDown;
        zaq::Protegido(this, [&] { (this->*handler)(watched, key, tecla->modifiers()); });
        // The key is consumed only when the handler cleared it.
        return key == 0;
    }
    return TfrmZaqDlgFormCatalogo::eventFilter(watched, event);
}

void TfrmConfGeneral::acConfirmarClaveExecute(QObject*)
{
    // Only compares the two FTP password fields; nothing is saved until the window is accepted.
    if (dxeClaveFTP->text() != dxeConfirmarClaveFTP->text()) {
        MessageDlg(QStringLiteral("Las contraseñas ingresadas no coinciden."), mtError, mbOK);
        dxeClaveFTP->setFocus();
        // On a mismatch the confirmation is cleared for retyping.
        dxeConfirmarClaveFTP->clear();
    } else {
        MessageDlg(QStringLiteral("La contraseña es correcta."), mtInformation, mbOK);
    }
}

void TfrmConfGeneral::acBuscarLogoExecute(QObject*)
{
    BuscarLogo();
}

void TfrmConfGeneral::BuscarLogo()
{
    const QString ruta = ChooseOpenFile(QString(), QString(), QStringLiteral("Imagenes *.jpg (*.jpg)"));
    // An empty path means the chooser was cancelled.
    if (ruta.isEmpty())
        return;
    const QString nombre = QFileInfo(ruta).fileName();
    // Longer file names are refused before anything changes; the length is counted in UTF-16
    // units.
    if (nombre.size() > 200) {
        MessageDlg(QStringLiteral("El nombre del archivo del logo no puede superar los 200 caracteres."),
                   mtInformation, mbOK);
        return;
    }
    QPixmap imagen;
    // A picture that fails to load is still taken; only the preview is skipped.
    if (imagen.load(ruta))
        Image1->setPixmap(imagen);
    // Only remembered here; GuardarDatos copies the file into the media folder when the window is
    // accepted.
    FUbicacion = ruta;
    FLogo = nombre;
}

void TfrmConfGeneral::AcCopiarImagenesExecute(QObject*)
{
    CopiarImagenes();
}

void TfrmConfGeneral::AcCopiarCatalogosExecute(QObject*)
{
    CopiarCatalogos();
}

void TfrmConfGeneral::CopiarImagenes()
{
    // An empty source folder does nothing and shows no message.
    if (deImagenes->text().isEmpty())
        return;
    if (CopiarArchivos(QStringLiteral("*.jpg"), deImagenes->text(), configuracionLocal->get_Path_Imagenes(QStringLiteral("ubicacion"))))
        MessageDlg(QStringLiteral("La copia de las imágenes se realizó con éxito."), mtConfirmation, mbOK);
    else
        MessageDlg(QStringLiteral("Ocurrio un error en la copia de las imágenes"), mtError, mbOK);
}

void TfrmConfGeneral::CopiarCatalogos()
{
    if (deCatalogos->text().isEmpty())
        return;
    if (CopiarArchivos(QStringLiteral("*.pdf"), deCatalogos->text(),
                       configuracionLocal->get_Path_Catalogo(QStringLiteral("ubicacion"))))
        MessageDlg(QStringLiteral("La copia de los catálogos digitales se realizó con éxito."), mtConfirmation, mbOK);
    else
        MessageDlg(QStringLiteral("Ocurrio un error en la copia de los catálogos digitales"), mtError, mbOK);
}

bool TfrmConfGeneral::CopiarArchivos(const QString& mascara, const QString& origen, const QString& destino)
{
    const QDir carpeta(origen);
    // Every failure answers false with no detail; the caller shows one general message.
    if (origen.isEmpty() || !carpeta.exists())
        return false;
    const QFileInfoList archivos = carpeta.entryInfoList({mascara}, QDir::Files | QDir::Hidden, QDir::Name);
    // A folder without matching files also answers false, so it is reported as an error.
    if (archivos.isEmpty())
        return false;
    const QFileInfo destinoInfo(destino);
    // With a trailing '/', destino itself is the folder created; otherwise its parent is. Each
    // target name is destino followed directly by the file name.
    const QString carpetaDestino = destino.endsWith(QLatin1Char('/')) ? destino : destinoInfo.absolutePath();
    if (!QDir().mkpath(carpetaDestino))
        return false;

    QProgressDialog progreso(QStringLiteral("Copiando..."), QStringLiteral("Cancelar"), 0, int(archivos.size()),
                             QApplication::activeWindow());
    progreso.setWindowModality(Qt::WindowModal);
    // The dialog appears only when copying takes longer than half a second.
    progreso.setMinimumDuration(500);
    for (int i = 0; i < archivos.size(); ++i) {
        progreso.setValue(i);
        // Cancelling stops before the next file; files already copied stay.
        if (progreso.wasCanceled())
            return false;
        const QString fuente = archivos[i].absoluteFilePath();
        const QString objetivo = destino + archivos[i].fileName();
        // When source and target are the same file, it is skipped rather than copied onto itself.
        if (QFileInfo(objetivo).absoluteFilePath() == fuente)
            continue;
        if (!os::CopyFileSynced(fuente, objetivo))
            return false;
    }
    progreso.setValue(int(archivos.size()));
    return true;
}

void TfrmConfGeneral::btActualizarPreciosClick(QObject*)
{
    // Answering No is a silent abort.
    if (MessageDlg(QStringLiteral("Se van a actualizar los precios de los artículos con los márgenes y descuentos "
                                  "previamente guardados.\n") +
                       kPreguntaPrecios,
                   mtInformation, mbYes | mbNo) != mrYes)
        Abort();
    TconfiguracionServer& c = *configuracionServer;
    // The procedures below work from configuracionServer's values; the edits on screen are not
    // read.
    c.SetDescuento_1(c.Descuento_1());
    c.SetDescuento_2(c.Descuento_2());
    c.SetDescuento_3(c.Descuento_3());
    c.SetMargen_Lista_Precio_1(c.Margen_Lista_Precio_1());
    c.SetMargen_Lista_Precio_2(c.Margen_Lista_Precio_2());
    c.SetMargen_Lista_Precio_3(c.Margen_Lista_Precio_3());
    c.SetMargen_Lista_Precio_4(c.Margen_Lista_Precio_4());
    // A failed procedure reaches the error reporting: no success follows it.
    const bool hecho = TRecalculoPrecios::Ejecutar(this, [](Tdmescritura& dm) {
        configuracionServer->ActualizarMargenes(dm);
        configuracionServer->ActualizarDescuentos(dm);
    });
    // False means Ejecutar did not run the procedures, so no success message is shown.
    if (hecho)
        MessageDlg(QStringLiteral("Actualización exitosa"), mtInformation, mbOK);
}

void TfrmConfGeneral::bActSistemaClick(QObject*)
{
    // The button again while the download window takes events: the search
    // under way goes on alone.
    if (FTP.Ocupado())
        return;
    // Owned here for the whole download; OnWork refers to it by reference.
    const auto barra = std::make_unique<QProgressBar>();
    QString ruta;
    try {
        // OnWork is cleared again on every exit path below, so FTP never calls into the bar after
        // it is destroyed.
        FTP.OnWork = [&barra](qint64 bytes) { AvanzarProgresoFTP(barra.get(), bytes); };
        ruta = DescargarActualizacionSistema(FTP, barra.get(), ZaqFileVersion());
        FTP.OnWork = nullptr;
    } catch (const EAbort&) {
        // Cancelled, or this window or the program closed meanwhile: nothing
        // is started.
        FTP.OnWork = nullptr;
        return;
    } catch (const std::exception& e) {
        FTP.OnWork = nullptr;
        // Any other failure shows its message, and nothing is started.
        MessageDlg(ExceptionMessage(e), mtError, mbOK);
        return;
    }
    // An empty path means there is nothing to download.
    if (ruta.isEmpty()) {
        MessageDlg(QStringLiteral("No hay actualizaciones disponibles para descargar."), mtInformation, mbOK);
        return;
    }
    // Closed without saving; the new program runs beside this one.
    chkEjecutarAutomaticamente->DescartarCambio();
    // The window closes without GuardarDatos before the downloaded program is started.
    Close();
    if (!EjecutarActualizacionSistema(ruta))
        MessageDlg(QStringLiteral("No se pudo iniciar el programa descargado %1.").arg(ruta), mtError, mbOK);
}
