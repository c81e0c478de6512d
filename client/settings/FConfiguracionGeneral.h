#pragma once

#include "FzaqDlgFormCatalogo.h"
#include "IdFTP.h"

#include <QString>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QToolButton;
class TCheckRunOnStart;
class TEditMargen;
class TNumberEdit;

// "Configuración General": the system configuration of the one-row table
// configuracion, page by page (company, preferences, logo, password, updates
// with the FTP and web-service settings), plus the "Instalación" page that
// copies pictures and catalogs into place, recalculates the prices and looks
// for a newer program. Every value is read fresh at opening and written back
// through the configuration object in one save.
//
// Accept validates, saves and closes. A failed save keeps the window open
// with what the user typed and leaves everything stored as it was. When
// discounts or margins changed, the user is asked first whether the prices
// are to be recalculated: No (or a recalculation already running, here or
// in another program) saves nothing and keeps the window open; Yes saves the
// settings and recalculates the prices in one transaction. A settings row
// held by another program's recalculation is said as such, a lost connection
// as every window says it. A logo chosen here is copied beside its place in
// the media folder before the save and put in place once the save is
// committed: a copy that fails is said, naming the file that failed, and
// nothing is saved; a save that fails leaves the stored logo's file as it
// was. The update-check timer is re-armed only when the check's settings
// changed; the start-at-login entry takes the box's state. Cancel writes
// nothing. The text fields take only what the catalog's character set holds.
class TfrmConfGeneral : public TfrmZaqDlgFormCatalogo {
    Q_OBJECT
public:
    explicit TfrmConfGeneral(QWidget* AOwner = nullptr);
    ~TfrmConfGeneral() override;

    virtual void acBuscarLogoExecute(QObject* Sender);
    virtual void acConfirmarClaveExecute(QObject* Sender);
    virtual void AcCopiarImagenesExecute(QObject* Sender);
    virtual void AcCopiarCatalogosExecute(QObject* Sender);
    virtual void btActualizarPreciosClick(QObject* Sender);
    virtual void bActSistemaClick(QObject* Sender);
    virtual void dxeContr_AnteriorExit(QObject* Sender);
    virtual void dxeContr_NuevaExit(QObject* Sender);
    virtual void dxeConf_ContraseniaExit(QObject* Sender);
    virtual void dxeContr_AnteriorKeyDown(QObject* Sender, int& Key, Qt::KeyboardModifiers Shift);
    virtual void dxeContr_NuevaKeyDown(QObject* Sender, int& Key, Qt::KeyboardModifiers Shift);
    virtual void dxeConf_ContraseniaKeyDown(QObject* Sender, int& Key, Qt::KeyboardModifiers Shift);

    static QString BooleanoASN(bool valor);
    static bool SNABooleano(const QString& valor);
    // A new configuration password must be longer than five characters, as
    // its message says.
    static bool ClaveValida(const QString& clave);
    // Copies the files of `origen` matching `mascara` (letter case ignored)
    // into `destino` (a folder value, file names appended as they are),
    // replacing files of the same name, with a progress dialog that can stop
    // it. False when the source holds no such file, a copy failed or the user
    // stopped it.
    static bool CopiarArchivos(const QString& mascara, const QString& origen, const QString& destino);
    // The CUIT edit's text to store: its mask alone ("--") is no CUIT.
    static QString CuitAGuardar(const QString& texto);

protected:
    // The inherited steps, the page "Empresa", CargarDatos.
    void InicializarForm() override;
    // Required fields, the check frequency, and a password change with all
    // three fields filled must pass the same checks as leaving each field;
    // general discounts from 0 to 100 and margins above -100 only.
    void ValidarDialogo() override;
    // Compares with the stored values, asks before changed discounts or
    // margins are saved, GuardarDatos, then closes.
    void AceptarDialogo() override;
    // Cancel leaves the start-at-login setting as it was.
    void AlCancelar() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    void CargarDatos();
    void GuardarDatos();
    bool CambiaronDescuentos();
    bool CambiaronMargenes();
    bool CambioControlActualizacion();
    void LimpiarClaves();
    bool VerificarClaveAnterior();
    bool VerificarLongitudClave();
    bool VerificarConfirmacionClave();
    void BuscarLogo();
    void CopiarImagenes();
    void CopiarCatalogos();

    QString FLogo;
    QString FUbicacion;
    QString FClave;
    bool FActualizarDescuento = false;
    bool FActualizarMargenes = false;
    bool FActualizarCheckUpdate = false;
    TIdFTP FTP{this};
    // A password field's exit check is running.
    bool FVerificandoClave = false;

    QTabWidget* PageControl1 = nullptr;
    QWidget* tsEmpresa = nullptr;
    QWidget* tsPreferencias = nullptr;
    QWidget* tsLogo = nullptr;
    QWidget* tsContrasenia = nullptr;
    QWidget* tsActualizacion = nullptr;
    QWidget* tbInstalacion = nullptr;
    QLineEdit* dxeNombre = nullptr;
    QLineEdit* dxeTelefono = nullptr;
    QLineEdit* dxeDireccion = nullptr;
    QLineEdit* dxeLocalidad = nullptr;
    QLineEdit* dxeProvincia = nullptr;
    QLineEdit* dxeCodigoPostal = nullptr;
    QLineEdit* dxeCodigoCliente = nullptr;
    QLineEdit* dxmeCuit = nullptr;
    QLineEdit* dxeMail = nullptr;
    TEditMargen* dxceDescuento[3] = {};
    QCheckBox* dxchbMostrarPrecioCompra = nullptr;
    QCheckBox* dxchbMostrarPrecioCompraABM = nullptr;
    QCheckBox* dxchbMostrarPrecioCompraSinIva = nullptr;
    TCheckRunOnStart* chkEjecutarAutomaticamente = nullptr;
    QLineEdit* dxeNombreLista[4] = {};
    QCheckBox* dxchbListaPrecio[4] = {};
    QComboBox* dxpeListaPrecios = nullptr;
    TEditMargen* dxceMargen[4] = {};
    QDateEdit* dxdeFecha = nullptr;
    QLabel* Image1 = nullptr;
    QPushButton* bBuscarLogo = nullptr;
    QLineEdit* dxeNombreUsuario = nullptr;
    QLineEdit* dxeContr_Anterior = nullptr;
    QLineEdit* dxeContr_Nueva = nullptr;
    QLineEdit* dxeConf_Contrasenia = nullptr;
    QCheckBox* dxchbActualizarAuto = nullptr;
    QCheckBox* chbCheckUpdate = nullptr;
    TNumberEdit* ceFrecCheckUpdate = nullptr;
    QLineEdit* dxeServidor = nullptr;
    QLineEdit* dxeUsuario = nullptr;
    QLineEdit* dxeClaveFTP = nullptr;
    QLineEdit* dxeConfirmarClaveFTP = nullptr;
    QPushButton* bConfirmarClave = nullptr;
    TNumberEdit* dxePuerto = nullptr;
    QCheckBox* chbModoPasivo = nullptr;
    QLineEdit* eWS_WSDL = nullptr;
    QLineEdit* eWS_URL = nullptr;
    QLineEdit* deImagenes = nullptr;
    QLineEdit* deCatalogos = nullptr;
    QPushButton* bImagenes = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* btActualizarPrecios = nullptr;
    QPushButton* bActSistema = nullptr;
};
