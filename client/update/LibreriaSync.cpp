#include "LibreriaSync.h"

#include "ActualizacionEnCurso.h"
#include "Application.h"
#include "Clases.h"
#include "FormatSettings.h"
#include "IwsKVZ.h"
#include "MessageDlg.h"
#include "Shell.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QProgressBar>
#include <QScopeGuard>

#include <algorithm>
#include <chrono>
#include <limits>

void CrearDirectorio(const QString& carpeta)
{
    if (!carpeta.isEmpty() && !QFileInfo(carpeta).isDir())
        QDir().mkdir(carpeta);
}

void EliminarArchivo(const QString& ruta)
{
    if (QFileInfo(ruta).isFile())
        QFile::remove(ruta);
}

void ConfigurarFTP(TIdFTP& FTP)
{
    FTP.Host = configuracionServer->FTP_Servidor();
    FTP.Username = configuracionServer->FTP_Usuario();
    FTP.Password = configuracionServer->FTP_ClaveUsuario();
    FTP.Port = configuracionServer->FTP_Puerto();
    FTP.Passive = configuracionServer->FTP_Tipo_Conexion();
    // An empty file is never a package nor a program file.
    FTP.Limits.acceptEmpty = false;
}

void ConectarFTP(TIdFTP& FTP)
{
    ConfigurarFTP(FTP);
    try {
        FTP.Connect();
    } catch (const ENetError&) {
        throw Exception(QStringLiteral("No se ha podido conectar con el servidor.") + FTP.Host);
    }
}

void DesconectarFTP(TIdFTP& FTP)
{
    FTP.Disconnect();
}

void CambiarCarpetaFTP(TIdFTP& FTP, const QString& carpeta)
{
    FTP.ChangeDir(carpeta);
}

void BajarArchivoFTP(TIdFTP& FTP, const QString& remoto, const QString& localPath)
{
    FTP.Get(remoto, localPath);
}

QStringList FiltrarListado(const QStringList& lista, const QString& nombre)
{
    QStringList filtrada;
    for (const QString& entrada : lista)
        if (entrada == nombre)
            filtrada << entrada;
    return filtrada;
}

std::unique_ptr<TProgressWindow> CrearFormProgresoFTP(
    bool subida, const QString& archivo, QProgressBar* barra, const QString& titulo)
{
    auto ventana = std::make_unique<TProgressWindow>(
        titulo, subida ? TAnimate::Kind::Upload : TAnimate::Kind::Download, barra);
    if (subida)
        ventana->SetText(QStringLiteral("Subiendo : ") + QFileInfo(archivo).fileName());
    else
        ventana->SetText(QStringLiteral("Descargando..."));
    return ventana;
}

void AvanzarProgresoFTP(QProgressBar* barra, qint64 bytes)
{
    Application().ProcessMessages();
    if (barra)
        barra->setValue(int(bytes / 1024));
}

namespace {

// The name comes from the server: whatever it holds, the file must land in
// the download folder itself, under a name of its own.
bool quedaEnLaCarpeta(const QString& carpeta, const QString& destino)
{
    const QFileInfo info(destino);
    const QString nombre = info.fileName();
    if (nombre.isEmpty() || nombre == QLatin1String(".") || nombre == QLatin1String(".."))
        return false;
    // Where a plain name joined to the setting lands (the setting is joined
    // as stored).
    const QString dentro = QFileInfo(QFileInfo(carpeta + QLatin1Char('x')).absolutePath()).canonicalFilePath();
    return !dentro.isEmpty() && QFileInfo(info.absolutePath()).canonicalFilePath() == dentro;
}

// The download window "Descargando actualización" with the caller's bar, on
// screen before the first word to the server: its "Cancelar" (also Esc and the
// close box) ends at once whatever the routine waits for, from the
// connection to the last byte.
std::unique_ptr<TProgressWindow> mostrarVentanaDescarga(TIdFTP& FTP, QProgressBar* barra)
{
    auto ventana = CrearFormProgresoFTP(false, QString(), barra, QStringLiteral("Descargando actualización"));
    ventana->AllowCancel([&FTP] { FTP.Abort(); });
    Application().ProcessMessages();
    ventana->show();
    Application().ProcessMessages();
    return ventana;
}

// One file of "WebSync" into the download folder, under the download window.
// A copy left from an earlier run goes first.
void bajarConProgreso(TIdFTP& FTP, QProgressBar* barra, const QString& archivo)
{
    const std::optional<qint64> tamano = FTP.Size(archivo);
    if (barra)
        barra->setMaximum(tamano ? int(std::min<qint64>(*tamano / 1024, std::numeric_limits<int>::max())) : 0);
    Application().ProcessMessages();

    const QString carpeta = configuracionLocal->get_Script_Imp(QStringLiteral("Zip"));
    const QString destino = carpeta + archivo;
    CrearDirectorio(carpeta);
    if (!quedaEnLaCarpeta(carpeta, destino))
        throw Exception(QStringLiteral("El nombre de archivo \"%1\" del servidor no es válido.").arg(archivo));
    // A link left under the name would take the download wherever it points.
    const QFileInfo anterior(destino);
    if ((anterior.exists() || anterior.isSymLink()) && !QFile::remove(destino))
        throw Exception(QStringLiteral("No se pudo borrar el archivo %1.").arg(destino));
    BajarArchivoFTP(FTP, archivo, destino);
}

// Throws the download error for `e`, also for the silent abort of a NULL
// setting, whose message was shown already: the caller still hears of the
// failure. A download that the user cancelled, or that lost its window or the
// program, ends silently instead.
[[noreturn]] void fallarDescarga(const TIdFTP& FTP, const std::exception& e)
{
    if (FTP.Aborted())
        Abort();
    throw Exception(QStringLiteral("Se produjo un error al intentar descargar la actualización desde el "
                                   "servidor remoto.") +
                    QChar(13) + QStringLiteral("Error interno: ") + ExceptionMessage(e));
}

} // namespace

bool DescargarActualizacion(TIdFTP& FTP, QProgressBar* barra, const QString& nombre)
{
    const TIdFTP::Uso uso(FTP);
    bool resultado = true;
    QStringList lista;
    std::unique_ptr<TProgressWindow> progreso;
    try {
        progreso = mostrarVentanaDescarga(FTP, barra);
        ConectarFTP(FTP);
        CambiarCarpetaFTP(FTP, QStringLiteral("WebSync"));
        try {
            lista = FiltrarListado(FTP.List(), nombre);
        } catch (const ENetError&) {
            resultado = false;
            lista.clear();
        }
        if (lista.isEmpty())
            resultado = false;
        for (const QString& archivo : lista)
            bajarConProgreso(FTP, barra, archivo);
    } catch (const std::exception& e) {
        progreso.reset();
        DesconectarFTP(FTP);
        fallarDescarga(FTP, e);
    }
    progreso.reset();
    DesconectarFTP(FTP);
    return resultado;
}

std::optional<qint32> NumeroDeVersion(const QString& version)
{
    QString digitos = version;
    digitos.remove(QLatin1Char('.'));
    if (digitos.isEmpty())
        return std::nullopt;
    qint64 numero = 0;
    for (const QChar c : digitos) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
        numero = numero * 10 + (c.unicode() - '0');
        if (numero > std::numeric_limits<qint32>::max())
            return std::nullopt;
    }
    return qint32(numero);
}

std::optional<qint32> NumeroDeProgramaEnServidor(const QString& nombre)
{
    // The whole name: digits and dots, then ".exe". Anything else (a folder
    // part above all) is no program file of ours.
    static const QString kExe = QStringLiteral(".exe");
    if (!nombre.endsWith(kExe, Qt::CaseInsensitive))
        return std::nullopt;
    return NumeroDeVersion(nombre.chopped(kExe.size()));
}

QString DescargarActualizacionSistema(TIdFTP& FTP, QProgressBar* barra, const QString& versionActual)
{
    const TIdFTP::Uso uso(FTP);
    const TActualizacionEnCurso enCurso;
    QString ruta;
    std::unique_ptr<TProgressWindow> progreso;
    try {
        const std::optional<qint32> actual = NumeroDeVersion(versionActual);
        if (!actual)
            throw Exception(QStringLiteral("La versión del programa (%1) no es un número.").arg(versionActual));
        qint32 mejor = *actual;
        progreso = mostrarVentanaDescarga(FTP, barra);
        ConectarFTP(FTP);
        CambiarCarpetaFTP(FTP, QStringLiteral("WebSync"));
        QStringList lista;
        try {
            lista = FTP.List();
        } catch (const ENetError&) {
            lista.clear();
        }
        for (const QString& nombre : lista) {
            // Other files of the folder, and names that are no version, are
            // not programs of ours.
            const std::optional<qint32> numero = NumeroDeProgramaEnServidor(nombre);
            if (!numero || *numero <= mejor)
                continue;
            mejor = *numero;
            ruta = configuracionLocal->get_Script_Imp(QStringLiteral("Zip")) + nombre;
            bajarConProgreso(FTP, barra, nombre);
        }
    } catch (const std::exception& e) {
        progreso.reset();
        DesconectarFTP(FTP);
        fallarDescarga(FTP, e);
    }
    progreso.reset();
    DesconectarFTP(FTP);
    // Only for the window that asked, while the program goes on.
    if (FTP.Aborted())
        Abort();
    return ruta;
}

bool EjecutarActualizacionSistema(const QString& ruta)
{
    QFile archivo(ruta);
    archivo.setPermissions(archivo.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeUser);
    return os::CurrentShell().StartDetached(ruta, {});
}

QStringList SepararLista(const QString& texto)
{
    QStringList lista;
    QString resto = texto;
    while (!resto.isEmpty()) {
        const qsizetype barra = resto.indexOf(QLatin1Char('|'));
        if (barra >= 0) {
            lista << resto.left(barra);
            resto.remove(0, barra + 1);
        } else {
            lista << resto;
            resto.clear();
        }
    }
    return lista;
}

namespace {

// The question to the web service, with the download window from its start:
// shown after `tras` (at once for 0) and taking "Cancelar" from the first
// moment, Esc and the close box as well. A cancelled question answers nullopt
// without a message.
std::optional<QString> consultar(int n, std::chrono::milliseconds tras)
{
    std::optional<QString> respuesta;
    bool fallida = false;
    {
        bool cancelada = false;
        // The window belongs to the active one, which may go while the
        // question waits and take it along.
        QPointer<TProgressWindow> ventana;
        const auto cerrar = qScopeGuard([&ventana] { delete ventana.data(); });
        QElapsedTimer reloj;
        const auto mostrar = [&] {
            if (ventana && !ventana->isVisible() && reloj.elapsed() >= tras.count())
                ventana->show();
        };
        try {
            auto cliente = std::make_shared<THTTPRIO>();
            const std::shared_ptr<IwsKVZ> servicio = GetIwsKVZ(false, QString(), cliente);
            ventana =
                CrearFormProgresoFTP(false, QString(), nullptr, QStringLiteral("Descargando actualización")).release();
            ventana->AllowCancel([&cancelada] { cancelada = true; });
            reloj.start();
            mostrar();
            cliente->OnWait = [&] {
                mostrar();
                Application().ProcessMessages();
                return !cancelada && !Application().Terminated();
            };
            respuesta = servicio->ConsultarActualizacion(n);
        } catch (...) {
            respuesta.reset();
            // Left by the user, or by the program's end: nothing to report.
            fallida = !cancelada && !Application().Terminated();
        }
    }
    if (fallida)
        MessageDlg(QStringLiteral("No se ha podido conectar con el servidor "), mtError, mbOK);
    FormatSettings().DecimalSeparator = QLatin1Char(',');
    FormatSettings().ThousandSeparator = QLatin1Char('.');
    return respuesta;
}

// The update-check timer asks while the user works elsewhere: its window
// comes only when the answer is slow, never for a question answered at once.
constexpr std::chrono::milliseconds kVentanaDelControl{500};

} // namespace

std::optional<QString> ConsultarActualizaciones(int n)
{
    return consultar(n, std::chrono::milliseconds(0));
}

int ContarActualizacionesPendientes(int n)
{
    const std::optional<QString> respuesta = consultar(n, kVentanaDelControl);
    return respuesta ? int(SepararLista(*respuesta).size()) : 0;
}
