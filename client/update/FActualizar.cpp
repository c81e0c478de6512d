/*
 * Runs the update window in two modes. In manual mode it applies the zip file the user chose: it
 * extracts Update.ini, unpacks the package, runs its script on FActualizacion and commits or rolls
 * back. In automatic mode it asks the web service for the pending package numbers and hands them
 * to AplicarPaquetes, with the window itself as the TPasosPaquete that reports each step and runs
 * each script. FEjecutando guards against a second run and against closing while one is active.
 * Each script statement advances pbProgreso through IBScript's AfterStatement hook.
 */
#include "FActualizar.h"

#include "AplicacionPaquetes.h"
#include "Clases.h"
#include "LibreriaSync.h"
#include "ui_FActualizar.h"

#include "Application.h"
#include "Exception.h"
#include "FileChooser.h"
#include "FormatSettings.h"
#include "Guarded.h"
#include "MessageDlg.h"
#include "ZaqBitBtn.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QRadioButton>
#include <QScopeGuard>
#include <QStyle>
#include <QTemporaryDir>
#include <QToolBar>

TfrmActualizar::TfrmActualizar(QWidget* AOwner)
    : TfrmZaqDlgFormCatalogo(AOwner)
{
    Ui::TfrmActualizar ui;
    ui.setupUi(pDatos);
    pFiltrosActualizacion = ui.pFiltrosActualizacion;
    StaticText1 = ui.StaticText1;
    rbManual = ui.rbManual;
    rbAutomatica = ui.rbAutomatica;
    dxmDetalle = ui.dxmDetalle;
    pbProgreso = ui.pbProgreso;
    pDatosArchivo = ui.pDatosArchivo;
    Label1 = ui.Label1;
    ToolBar1 = ui.ToolBar1;
    setObjectName(QStringLiteral("frmActualizar"));
    setWindowTitle(QStringLiteral("Actualización del catálogo"));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    resize(538, 525);

    acExplorar = new QAction(QStringLiteral("&Explorar"), this);
    acExplorar->setObjectName(QStringLiteral("acExplorar"));
    acExplorar->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    acExplorar->setEnabled(false);
    acActualizar = new QAction(QStringLiteral("Actualizar"), this);
    acActualizar->setObjectName(QStringLiteral("acActualizar"));
    acActualizar->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
    ToolBar1->addAction(acExplorar);
    bAceptar->setText(acActualizar->text());
    bAceptar->setIcon(acActualizar->icon());

    connect(acExplorar, &QAction::triggered, this, Guard([this] { acExplorarExecute(acExplorar); }));
    connect(acActualizar, &QAction::triggered, this, Guard([this] { acActualizarExecute(acActualizar); }));
    connect(rbManual, &QRadioButton::clicked, this, Guard([this] { rbTipoActualizacionClick(rbManual); }));
    connect(rbAutomatica, &QRadioButton::clicked, this, Guard([this] { rbTipoActualizacionClick(rbAutomatica); }));

    // Each executed statement moves the bar one step while letting the window repaint.
    FActualizacion.IBScript.AfterStatement = [this](const TIBScriptStatement&) { IBScriptParse(); };
}

TfrmActualizar::~TfrmActualizar() = default;

void TfrmActualizar::InicializarForm()
{
    TfrmZaqDlgFormCatalogo::InicializarForm();
    // A connection left from an earlier run is closed before the window is shown again.
    FActualizacion.DesconectarBaseActualizacion();
    ReiniciarProgreso(pbProgreso, 0);
    FPathActualizacion.clear();
    Linea(QStringLiteral("Ultima actualización: ") + DateToStr(configuracionServer->Fecha_Ult_Actualizacion()));
    // The download's progress reaches the bar that DescargarPaquete creates, through
    // FProgresoTransferenciaFTP.
    FTP.OnWork = [this](qint64 bytes) { FTPWork(bytes); };
}

void TfrmActualizar::FormClose(QObject* Sender, TCloseAction& Action)
{
    // Closing in the middle of a run would pull the connection from under
    // the script; the run closes the window itself when it is done.
    if (FEjecutando) {
        // caNone keeps the window open. acActualizarExecute calls Close itself once FEjecutando is
        // false again.
        Action = TCloseAction::caNone;
        return;
    }
    TfrmZaqDlgFormCatalogo::FormClose(Sender, Action);
}

bool TfrmActualizar::BotonesHabilitados() const
{
    return pBot->isEnabled();
}

QString TfrmActualizar::Detalle() const
{
    return dxmDetalle->toPlainText();
}

void TfrmActualizar::Linea(const QString& texto)
{
    dxmDetalle->appendPlainText(texto);
}

void TfrmActualizar::AgregarDetalle(const QString& texto)
{
    Linea(QStringLiteral("Actualizando: ") + texto);
}

void TfrmActualizar::rbTipoActualizacionClick(QObject*)
{
    acExplorar->setEnabled(rbManual->isChecked());
}

void TfrmActualizar::acExplorarExecute(QObject*)
{
    SeleccionarArchivo();
}

void TfrmActualizar::SeleccionarArchivo()
{
    const QString elegido =
        ChooseOpenFile(QStringLiteral("Abrir"), QDir::rootPath(), QStringLiteral("Archivos *.zip (*.zip)"));
    if (!elegido.isEmpty())
        FPathActualizacion = QFileInfo(elegido).absoluteFilePath();
}

void TfrmActualizar::bAceptarClick(QObject*)
{
    acActualizar->trigger();
}

void TfrmActualizar::bCancelarClick(QObject* Sender)
{
    TfrmZaqDlgFormCatalogo::bCancelarClick(Sender);
    // Canceling also removes a script or Update file left in the download folder.
    EliminarArchivosDeScript();
}

QString TfrmActualizar::ObtenerNumeroActualizacion(const QString& archivo)
{
    // Cuts "Update" (6 characters) and ".zip" (4) off the name: "Update12.zip" (length 12) gives
    // mid(6, 2), which is "12". Names shorter than 10 characters give an empty number.
    return archivo.mid(6, std::max<qsizetype>(0, archivo.size() - 10));
}

void TfrmActualizar::acActualizarExecute(QObject*)
{
    // Re-entry through the button or the action while a run is active does nothing.
    if (FEjecutando)
        return;
    bool cerrar = false;
    {
        FEjecutando = true;
        pBot->setEnabled(false);
        // The guard also runs on the early return and on exceptions, so the buttons are always
        // enabled again.
        const auto fin = qScopeGuard([this] {
            FEjecutando = false;
            pBot->setEnabled(true);
        });

        dxmDetalle->clear();
        Linea(QStringLiteral("Esté proceso puede demorar varios minutos."));
        Application().ProcessMessages();

        if (rbManual->isChecked()) {
            if (FPathActualizacion.isEmpty()) {
                MessageDlg(QStringLiteral("Debe seleccionar el archivo de actualización."), mtInformation, mbOK);
                return;
            }
            const QString n = ObtenerNumeroActualizacion(QFileInfo(FPathActualizacion).fileName());
            FUpdate = PaqueteElegido(n);
            // ExtraerIni and ActualizarManual throw on failure. The exception passes through the
            // guard to the Guard wrapper of the action.
            ExtraerIni();
            cerrar = ActualizarManual();
        } else {
            cerrar = ActualizarAutomatica();
        }
    }
    // Close runs after the guard's scope has ended, so FEjecutando is false and FormClose lets the
    // window close.
    if (cerrar)
        Close();
}

// The archive is the chosen file's folder + "Update" + n + ".zip". A chosen
// file whose name is that one in other letter case ("update12.zip") is the
// package the user meant: it is read through a copy under the exact name, as
// on a file system that ignores letter case.
std::unique_ptr<TUpdate> TfrmActualizar::PaqueteElegido(const QString& n)
{
    FCopiaPaquete.reset();
    const QFileInfo elegido(FPathActualizacion);
    const QString carpeta = elegido.absolutePath() + QLatin1Char('/');
    const QString nombre = NombrePaquete(n);
    // The copy is used only when the exact name is missing but the chosen file matches it ignoring
    // case, for example "update12.zip" for package "12".
    if (!QFileInfo(carpeta + nombre).isFile() && elegido.isFile()
        && elegido.fileName().compare(nombre, Qt::CaseInsensitive) == 0) {
        auto copia = std::make_unique<QTemporaryDir>();
        const QString destino = copia->path() + QLatin1Char('/');
        // When the temporary folder or the copy fails, the fallback below points at the exact name
        // in the chosen folder, which does not exist there, so extraction fails.
        if (copia->isValid() && QFile::copy(elegido.absoluteFilePath(), destino + nombre)) {
            // The temporary folder is kept in FCopiaPaquete and deleted with it, which happens in
            // limpiar.
            FCopiaPaquete = std::move(copia);
            return std::make_unique<TUpdate>(destino, n);
        }
    }
    return std::make_unique<TUpdate>(carpeta, n);
}

void TfrmActualizar::ExtraerIni()
{
    const QString descargas = configuracionLocal->get_Script_Imp(QStringLiteral("Zip"));
    CrearDirectorio(descargas);
    // Update.ini goes into the download folder before anything else. A package without it fails
    // here, before any file is unpacked.
    FUpdate->ExtraerArchivo(descargas, QStringLiteral("Update.ini"));
}

void TfrmActualizar::DescomprimirActualizacionManual()
{
    CrearDirectorio(configuracionLocal->get_Script_Imp(QStringLiteral("Zip")));
    AgregarDetalle(QStringLiteral("Descomprimiendo actualización."));
    DescomprimirPaquete(*FUpdate);
}

bool TfrmActualizar::ActualizarManual()
{
    Linea(QStringLiteral("Actualizando catálogo de productos..."));
    Linea(QStringLiteral("Verificando versión de la actualización... "));
    Linea(QStringLiteral("Descomprimiendo archivos... "));

    // The chosen package is the user's file: it stays where it is. What it
    // unpacked stays only when it was applied.
    const auto limpiar = [this](bool aplicado) {
        // An applied package keeps what it unpacked. A refused one gets the replaced catalog and
        // image files back.
        if (aplicado)
            FUpdate->Extraidos().Confirmar();
        else
            FUpdate->Extraidos().Deshacer();
        // Runs after the script, whatever its outcome. On a closed connection it does nothing.
        FActualizacion.EliminarCatalogosExcluidos(true);
        FActualizacion.DesconectarBaseActualizacion();
        EliminarArchivosDeScript();
        FCopiaPaquete.reset();
    };
    bool exitoso = false;
    try {
        DescomprimirActualizacionManual();
        ConectarBaseActualizacion();
        FActualizacion.IniciarTransaccion();
        AgregarDetalle(QStringLiteral("Actualizando datos"));
        Application().ProcessMessages();
        try {
            // Two outcomes are treated alike: a failing statement (false, already reported) and a
            // script that cannot be read (thrown). Both roll back and show the generic message.
            exitoso = EjecutarScriptActualizacion();
            if (exitoso)
                FActualizacion.ConfirmarTransaccion();
        } catch (const std::exception&) {
            exitoso = false;
        }
        if (!exitoso) {
            FActualizacion.DeshacerTransaccion();
            MessageDlg(QStringLiteral("Se produjo un error al actualizar los datos."), mtError, mbOK);
        }
    } catch (...) {
        // Unpacking or connection errors undo the extraction and then propagate. An error inside
        // the clean-up is swallowed so that the original one is the one thrown.
        try {
            limpiar(false);
        } catch (...) {
        }
        throw;
    }
    if (exitoso) {
        MessageDlg(QStringLiteral("La actualización del catálogo se realizó exitosamente."), mtInformation, mbOK);
        Linea(QStringLiteral("La actualización del catálogo se realizó exitosamente."));
    }
    // Runs on failure as well, so the caller gets true only when the script committed.
    limpiar(exitoso);
    return exitoso;
}

bool TfrmActualizar::ActualizarAutomatica()
{
    Linea(QStringLiteral("Buscando actualizaciones de productos... "));
    Application().ProcessMessages();
    // The service's answer is a separated list of numbers; SepararLista turns it into
    // AplicarPaquetes' order.
    const std::optional<QString> pendientes = ConsultarActualizaciones(configuracionServer->Numero_Ult_Actualizacion());
    // An unreachable web service has been reported as such; it is not
    // "nothing pending".
    if (!pendientes)
        return false;
    if (pendientes->isEmpty()) {
        Application().ProcessMessages();
        AgregarDetalle(QStringLiteral("No se encuentran actualizaciones disponibles."));
        return false;
    }

    const TResultadoPaquetes resultado = AplicarPaquetes(FActualizacion, SepararLista(*pendientes), *this);
    // A refused package has already been reported by AplicarPaquetes. The window still closes.
    if (resultado.Fallido)
        return true;
    // When every listed package is missing from the server, the run counts as nothing found and
    // the window stays open.
    if (resultado.Aplicados == 0) {
        // Every listed package was missing from the server: nothing applied.
        AgregarDetalle(QStringLiteral("No se encuentran actualizaciones disponibles."));
        return false;
    }
    MessageDlg(QStringLiteral("La actualización del catálogo se realizó exitosamente."), mtInformation, mbOK);
    return true;
}

void TfrmActualizar::Preparando(const QString&)
{
    Linea(QStringLiteral("Descargando actualizaciones... "));
}

bool TfrmActualizar::DescargarPaquete(const QString& n)
{
    AgregarDetalle(QStringLiteral("Descargando actualización."));
    // The hidden bar belongs to this window. FTPWork moves it only while the transfer runs, and
    // the pointer is null afterwards.
    return ::DescargarPaquete(FTP, this, FProgresoTransferenciaFTP, n);
}

void TfrmActualizar::NoDisponible(const QString&)
{
}

void TfrmActualizar::Descargado(const QString&)
{
}

void TfrmActualizar::Descomprimiendo(const QString&)
{
    AgregarDetalle(QStringLiteral("Descomprimiendo actualización."));
}

void TfrmActualizar::Aplicando(const QString& n)
{
    AgregarDetalle(QStringLiteral("Actualización nro. ") + n);
    AgregarDetalle(QStringLiteral("Actualizando datos"));
}

void TfrmActualizar::Instalada(const QString&)
{
    Linea(QStringLiteral("Actualización instalada... "));
}

bool TfrmActualizar::BorrarImagenesExcluidas() const
{
    return true;
}

void TfrmActualizar::ConectarBaseActualizacion()
{
    FActualizacion.ConectarBaseActualizacion();
}

bool TfrmActualizar::EjecutarScriptActualizacion()
{
    // The bar's maximum is 80% of the script's lines. For example, 250 lines give a maximum of 200
    // statement steps.
    ReiniciarProgreso(pbProgreso, MaximoProgresoScript(FActualizacion.CargarScript()));
    try {
        FActualizacion.EjecutarScript();
    } catch (const std::exception& e) {
        // The statement's error is shown here, so the caller knows the failure has been reported.
        ShowMessage(QStringLiteral("Ha ocurrido un error en el script: ") + QLatin1Char('\n') + ExceptionMessage(e));
        return false;
    }
    // The bar counts statements against an estimate from the lines: a script
    // that ran whole shows it full.
    pbProgreso->setValue(pbProgreso->maximum());
    return true;
}

void TfrmActualizar::FTPWork(qint64 AWorkCount)
{
    AvanzarProgresoFTP(FProgresoTransferenciaFTP, AWorkCount);
}

void TfrmActualizar::IBScriptParse()
{
    AvanzarProgresoScript(pbProgreso);
}

void AbrirActualizacion(QWidget* AOwner)
{
    if (ActualizacionEnCurso())
        return;
    // Opens the window modally unless an update is already in progress.
    TfrmZaqDlgForm::ExecuteModal<TfrmActualizar>(AOwner);
}
