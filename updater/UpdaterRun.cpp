/*
 * Drives one database update. FormCreate takes the single-instance lock, creates the log and
 * result files and recovers any interrupted run from the journal. Each click then runs Ejecutar:
 * it reads the database location, checks and locks the file, reads its version and picks the
 * versions and scripts to apply. It then copies the database to a backup, moves it to a working
 * name, runs every script against it and moves it back. The journal m_diario records the phase
 * before each move so a later start can undo a run cut short. Failures go through wrappers that
 * log, mark the result file "Exitoso = No" once and stay silent after a signal; Interrumpir only
 * sets an atomic and cancels the catalogue.
 */
#include "UpdaterRun.h"

#include "IBDatabase.h"
#include "IniFile.h"
#include "PuntoDePrueba.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kSinConfiguracion =
    QStringLiteral("El archivo de configuración de actualización no se encuentra en la ubicación especificada");

// Messages of the program's own Exception are used as they are; any other std::exception's what()
// is decoded from the local 8-bit encoding.
QString TextoDe(const std::exception& e)
{
    if (const auto* propia = dynamic_cast<const Exception*>(&e))
        return propia->Message();
    return QString::fromLocal8Bit(e.what());
}

// The system's own text of a file operation that failed, for the log.
QString TecnicoDe(const std::exception& e)
{
    const auto* archivo = dynamic_cast<const EInOutError*>(&e);
    return archivo ? archivo->Tecnico() : QString();
}

// A script that failed has written its error to the log already.
class EScriptFallido : public Exception {
public:
    using Exception::Exception;
};

const QString kOtraInstancia = QStringLiteral("Ya se tiene una instancia abierta del módulo actualizar.");

}  // namespace

UpdaterRun::UpdaterRun(UpdaterView& vista, QString carpetaPrograma, UbicacionFirebird firebird,
                       ArchivosBaseDatos& archivos, CatalogoActualizable& catalogo)
    : m_vista(vista),
      m_carpetaPrograma(std::move(carpetaPrograma)),
      m_firebird(std::move(firebird)),
      m_archivos(archivos),
      m_catalogo(catalogo),
      m_diario(m_carpetaPrograma + QStringLiteral("Temp/ActualizarEnCurso.txt"))
{
}

UpdaterRun::~UpdaterRun() = default;

QString UpdaterRun::RutaLog() const { return m_carpetaPrograma + QStringLiteral("Log Actualización.txt"); }
QString UpdaterRun::RutaResultado() const { return m_carpetaPrograma + QStringLiteral("Temp/Actualización.ini"); }
QString UpdaterRun::RutaIndice() const { return m_carpetaPrograma + QStringLiteral("Temp/Actualizar.ini"); }
QString UpdaterRun::RutaDiario() const { return m_diario.Ruta(); }

// ---------------------------------------------------------------- start, close

bool UpdaterRun::FormCreate()
{
    // Set first; TerminarAlIniciar clears it after closing the files itself, so FormClose does not
    // close them a second time.
    m_closeFile = true;
    // The folder's lock tells another updater; so does a file's lock, held
    // by one that has not taken the folder's.
    if (m_instancia.Tomar(m_carpetaPrograma) == BloqueoInstancia::Resultado::OtraInstancia)
        return TerminarAlIniciar(kOtraInstancia, false);
    QStringList fallas;
    QStringList tecnicos;
    // EWOULDBLOCK means another process holds the file's lock, so it is rethrown and handled as
    // another instance. Any other failure is collected so every problem is reported together in
    // one message.
    const auto crear = [&](ArchivoTexto& archivo, const QString& ruta) {
        try {
            CrearArchivoTexto(archivo, ruta);
            return true;
        } catch (const EInOutError& e) {
            if (e.Codigo() == EWOULDBLOCK)
                throw;
            fallas << QStringLiteral("No se puede escribir el archivo ") + e.Message() + QLatin1Char('.');
            tecnicos << e.Tecnico();
            return false;
        }
    };
    try {
        crear(m_log, RutaLog());
        // The header line goes in at once so the outcome line written later falls under the
        // [Actualización] section.
        if (crear(m_resultado, RutaResultado())) {
            EscribirLineaArchivoTexto(m_resultado, QStringLiteral("[Actualización]"));
        } else {
            // An earlier run's outcome must not be read as this one's: it
            // goes, where the folder allows.
            const QByteArray nombre = QFile::encodeName(RutaResultado());
            // lstat rather than stat, so a symbolic link at that path is removed itself and not
            // followed. A folder is left alone, and a path that does not exist (lstat fails) needs
            // nothing.
            struct stat datos {};
            if (::lstat(nombre.constData(), &datos) == 0 && !S_ISDIR(datos.st_mode)
                && ::unlink(nombre.constData()) != 0) {
                fallas << QStringLiteral("El archivo ") + RutaResultado()
                        + QStringLiteral(" conserva el resultado de una actualización anterior.");
                // The empty entry keeps tecnicos aligned index by index with fallas for the
                // logging loop below.
                tecnicos << QString();
            }
        }
    } catch (const EInOutError& e) {
        if (e.Codigo() != EWOULDBLOCK)
            throw;
        return TerminarAlIniciar(kOtraInstancia, false);
    }
    if (!fallas.isEmpty()) {
        // This start runs nothing: the result file, when it could be made,
        // says so, and the log, when it could be made, why.
        if (m_resultado.Abierto()) {
            // A failure to write here is ignored, because this start is already being refused.
            try {
                EscribirLineaArchivoTexto(m_resultado, QStringLiteral("Exitoso = No"));
            } catch (const Exception&) {
            }
        }
        for (int i = 0; i < fallas.size(); ++i)
            LogSinFallar(LineaLog(fallas[i], tecnicos.value(i)));
        // Every failure is joined into one error box; returning false tells the caller the program
        // must end.
        return TerminarAlIniciar(fallas.join(QLatin1Char('\n')), true);
    }
    // Only now is this the one running updater: an interrupted run's files
    // may be touched.
    Recuperar();
    return true;
}

bool UpdaterRun::TerminarAlIniciar(const QString& texto, bool error)
{
    CerrarArchivoTexto(m_resultado);
    CerrarArchivoTexto(m_log);
    // Cleared so a later FormClose does not close the files again.
    m_closeFile = false;
    if (error)
        MensajeError(texto);
    else
        MensajeInformacion(texto);
    return false;
}

void UpdaterRun::FormClose()
{
    if (m_closeFile) {
        CerrarArchivoTexto(m_log);
        CerrarArchivoTexto(m_resultado);
    }
}

void UpdaterRun::Recuperar()
{
    // At start m_enCurso is false, so MensajeError neither logs nor writes the result file; that
    // is why each message is logged here first. Limpia and Restaurada with an empty message stay
    // silent.
    const Recuperacion recuperacion = RecuperarActualizacionInterrumpida(m_diario, m_archivos);
    switch (recuperacion.resultado) {
    case Recuperacion::Resultado::Nada:
        return;
    case Recuperacion::Resultado::Limpia:
    case Recuperacion::Resultado::Restaurada:
        if (recuperacion.mensaje.isEmpty())
            return;
        LogSinFallar(recuperacion.mensaje);
        MensajeInformacion(recuperacion.mensaje);
        return;
    case Recuperacion::Resultado::Imposible:
        LogSinFallar(recuperacion.mensaje);
        MensajeError(recuperacion.mensaje);
        return;
    }
}

// ---------------------------------------------------------------- the run

void UpdaterRun::btRealizarActualizacionClick()
{
    // ProcesarMensajes lets events through during a run, so a click that arrives here while a run
    // is in progress is ignored.
    if (m_enCurso)
        return;
    m_enCurso = true;
    m_completa = false;
    // Reset for each run so the outcome line is written at most once per run.
    m_resultadoEscrito = false;
    m_vista.EnCurso(true);
    try {
        // EAbort is raised only after the failure has been reported, so it is swallowed without a
        // second box.
        Ejecutar();
    } catch (const EAbort&) {
    } catch (const std::exception& e) {
        MostrarExcepcion(TextoDe(e), TecnicoDe(e));
    }
    // The database file's lock is released on every way out of the run, normal or not.
    m_bloqueo.reset();
    // Whoever started the updater must not take a run refused or cut short
    // for one that had nothing to do.
    if (!m_completa)
        ResultadoFallido();
    m_enCurso = false;
    m_vista.EnCurso(false);
}

void UpdaterRun::Interrumpir(int senal) noexcept
{
    // compare_exchange keeps the first signal: a SIGINT after a SIGTERM leaves SIGTERM, which the
    // log line and the exit status then name.
    int ninguna = 0;
    m_senal.compare_exchange_strong(ninguna, senal);
    m_catalogo.Interrumpir();
}

void UpdaterRun::TerminarPorSenal() noexcept
{
    // The interruption is logged once; m_closeFile is cleared after FormClose so the files are not
    // closed a second time.
    LogSinFallar(TextoInterrupcion());
    FormClose();
    m_closeFile = false;
}

QString UpdaterRun::TextoInterrupcion() const
{
    const int senal = Senal();
    // SIGTERM gives "...por la señal SIGTERM."; any other signal is written as its number.
    const QString nombre = senal == SIGTERM ? QStringLiteral("SIGTERM")
        : senal == SIGINT                   ? QStringLiteral("SIGINT")
                                            : QString::number(senal);
    return QStringLiteral("Proceso de actualización interrumpido por la señal ") + nombre + QLatin1Char('.');
}

void UpdaterRun::ComprobarInterrupcion() const
{
    // Thrown from inside the copy and script callbacks, this unwinds through RealizarBackup or
    // FaseScripts, which undo what has moved.
    if (Interrumpida())
        throw EInterrupcion(TextoInterrupcion());
}

void UpdaterRun::MensajeError(const QString& texto, const QString& tecnico)
{
    RegistrarRechazo(texto, tecnico);
    MostrarError(texto);
}

void UpdaterRun::MostrarError(const QString& texto)
{
    // During a run, every reported error also marks the result file as failed.
    if (m_enCurso)
        ResultadoFallido();
    if (!Interrumpida())
        m_vista.MensajeError(texto);
}

void UpdaterRun::MensajeInformacion(const QString& texto)
{
    if (!Interrumpida())
        m_vista.MensajeInformacion(texto);
}

bool UpdaterRun::Confirmar(const QString& texto)
{
    // After a signal the user is not asked and the answer is no; in ArchivoEnUso that means the
    // file counts as in use.
    return !Interrumpida() && m_vista.Confirmar(texto);
}

void UpdaterRun::MostrarExcepcion(const QString& texto, const QString& tecnico)
{
    RegistrarRechazo(texto, tecnico);
    if (m_enCurso)
        ResultadoFallido();
    if (!Interrumpida())
        m_vista.MostrarExcepcion(texto);
}

void UpdaterRun::RegistrarRechazo(const QString& texto, const QString& tecnico)
{
    // A run cut short by a signal says so once, as the program ends.
    if (m_enCurso && !Interrumpida())
        LogSinFallar(LineaLog(texto, tecnico));
}

QString UpdaterRun::LineaLog(const QString& texto, const QString& tecnico)
{
    // LineaLog("No se puede escribir...", "Permission denied") gives "No se puede escribir...
    // (Permission denied)".
    return tecnico.isEmpty() ? texto : texto + QStringLiteral(" (") + tecnico + QLatin1Char(')');
}

void UpdaterRun::Ejecutar()
{
    m_vista.AgregarMemo(QString());
    m_vista.AgregarMemo(QString(91, QLatin1Char('*')));
    m_vista.AgregarMemo(QString());
    // Cleared so lists from an earlier, failed run do not carry over into this one.
    m_listaScripts.clear();
    m_listaVersiones.clear();

    // Each step that returns false has already reported its own message; the order keeps every
    // check ahead of the first move of the database.
    CargarConfiguracion();
    if (!VerificarBasesDeDatos())
        return;
    // Releases the lock taken in VerificarBasesDeDatos, so BloquearParaCopia has to take it again.
    ObtenerVersionCatalogo();
    if (!BloquearParaCopia())
        return;
    CargarVersiones();
    ComprobarScripts();
    RealizarBackup();
    FaseScripts();
    // Set even when there were no versions to apply; FaseScripts then writes no outcome line, and
    // this keeps ResultadoFallido from writing one.
    m_completa = true;
    MensajeInformacion(QStringLiteral("Fin del proceso de actualización"));
}

// ---------------------------------------------------------------- database location

void UpdaterRun::CargarConfiguracion()
{
    Log(QStringLiteral("Obteniendo lista de bases de datos a actualizar"));
    const QString dbx = m_carpetaPrograma + QStringLiteral("dbxconnections.ini");
    if (!QFileInfo(dbx).isFile()) {
        MensajeError(kSinConfiguracion);
        // Abort ends the run without a second message; the click handler swallows EAbort.
        Abort();
    }
    const QString valor = TIniFile(dbx).ReadString(QStringLiteral("KVZ"), QStringLiteral("Database"), QString());
    // A missing Database key gives an empty value, and an empty alias resolves to an empty path.
    QString ruta = ObtenerRutaBaseDatos(valor);
    // A database reached through a symbolic link is worked on where it is:
    // the copies go beside the real file, and the moves never put a plain
    // file in the link's place.
    const QFileInfo info(ruta);
    // canonicalFilePath is empty for a broken link, in which case the link's own path is kept.
    if (info.isSymLink() && !info.canonicalFilePath().isEmpty())
        ruta = info.canonicalFilePath();
    m_configuracion.AsignarRuta(ruta);
}

QString UpdaterRun::ObtenerRutaBaseDatos(const QString& valor)
{
    const QString carpeta = m_firebird.CarpetaFirebird();
    // databases.conf is preferred to aliases.conf; version21 records which one was found and later
    // decides which connection parameters are used to read the version.
    if (QFileInfo(carpeta + QStringLiteral("databases.conf")).isFile()) {
        m_configuracion.version21 = false;
        return ResolverValorBaseDatos(valor, carpeta + QStringLiteral("databases.conf"));
    }
    if (QFileInfo(carpeta + QStringLiteral("aliases.conf")).isFile()) {
        m_configuracion.version21 = true;
        return ResolverValorBaseDatos(valor, carpeta + QStringLiteral("aliases.conf"));
    }
    MensajeError(QStringLiteral("No se encontró el archivo de configuracion de firebird"));
    // The failure has already been reported, and the run goes on with an empty path.
    return QString();
}

bool UpdaterRun::VerificarBasesDeDatos()
{
    const QString verificando =
        QStringLiteral("Verificando la existencia de las bases de datos y que no se estén utilizando.");
    m_vista.AgregarMemo(verificando);
    Log(verificando);
    const QString& base = m_configuracion.DBCatalogo;
    if (!m_archivos.Existe(base)) {
        QString texto = QStringLiteral("No se encontro el archivo de base de datos: ") + base
            + QStringLiteral(" para realizar su actualización");
        // The updater copies and renames the file itself: a database on a
        // server is out of its reach.
        if (TIBDatabase::IsServerName(base))
            texto += QStringLiteral("\nEl actualizador trabaja solo sobre un archivo de base de datos de este equipo "
                                    "(una ruta o un alias que la nombre), no sobre una base de datos de un servidor "
                                    "(servidor:ruta).");
        m_vista.AgregarMemo(texto);
        MensajeError(texto);
        return false;
    }
    // The hard link count; a count of 1 means the file has no other name.
    if (m_archivos.Enlaces(base) > 1) {
        // Moving the file to its working name and back would leave the other
        // names on the old contents.
        const QString texto = QStringLiteral("El archivo de base de datos ") + base
            + QStringLiteral(" tiene más de un enlace físico (otros nombres para el mismo archivo); el proceso no continuará hasta que tenga uno solo");
        m_vista.AgregarMemo(texto);
        MensajeError(texto);
        return false;
    }
    // ArchivoEnUso also takes the lock that keeps the file unattached.
    if (ArchivoEnUso(base)) {
        const QString texto = QStringLiteral("El archivo de base de datos ") + base
            + QStringLiteral(" se encuentra en uso, el proceso no continuará hasta que se cierre");
        m_vista.AgregarMemo(texto);
        MensajeError(texto);
        return false;
    }
    return true;
}

bool UpdaterRun::ArchivoEnUso(const QString& ruta)
{
    // For a read-only file the user is asked to clear the flag; declining, or failing to clear it,
    // counts as the file being in use.
    if (m_archivos.SoloLectura(ruta)) {
        if (!m_archivos.Existe(ruta))
            return false;
        const QString pregunta = QFileInfo(ruta).fileName() + QStringLiteral(" is a READ-ONLY file.\r\n")
            + QStringLiteral("Do you wish to clear the READ-ONLY flag???");
        if (!Confirmar(pregunta))
            return true;
        if (!m_archivos.QuitarSoloLectura(ruta))
            return true;
    }
    // The lock is kept: nobody may attach the file until it has moved to its
    // working name.
    m_bloqueo = m_archivos.Bloquear(ruta);
    // A null lock means the file could not be locked, which is what "in use" means here.
    return m_bloqueo == nullptr;
}

bool UpdaterRun::BloquearParaCopia()
{
    // Returns at once if a lock is held; otherwise takes it again, since another process may have
    // attached the file while the version was being read.
    if (m_bloqueo)
        return true;
    m_bloqueo = m_archivos.Bloquear(m_configuracion.DBCatalogo);
    if (m_bloqueo)
        return true;
    const QString texto = QStringLiteral("El archivo de base de datos ") + m_configuracion.DBCatalogo
        + QStringLiteral(" se encuentra en uso, el proceso no continuará hasta que se cierre");
    m_vista.AgregarMemo(texto);
    MensajeError(texto);
    return false;
}

// ---------------------------------------------------------------- versions

void UpdaterRun::ObtenerVersionCatalogo()
{
    // Our own connection needs the file: the lock is let go for as long as it
    // lasts and taken again (with the in-use test) before the copy.
    m_bloqueo.reset();
    // The credentials depend on which alias file was found (version21).
    const QStringList params{
        QStringLiteral("user_name=SYSDBA"),
        m_configuracion.version21 ? QStringLiteral("password=quindorph") : QStringLiteral("password=tapsun")};
    try {
        // Only an EConsultaVersion is logged and rewrapped; any other exception reaches the click
        // handler as it stands.
        m_configuracion.Version = m_catalogo.LeerVersion(m_configuracion.DBCatalogo, params);
    } catch (const EConsultaVersion& e) {
        Log(QStringLiteral("Error al obtener la versión del catálogo"));
        throw Exception(QStringLiteral("Error al obtener la versión del catálogo: \n\r") + e.Message());
    }
}

void UpdaterRun::CargarVersiones()
{
    if (!QFileInfo(RutaIndice()).isFile()) {
        MensajeError(kSinConfiguracion);
        Abort();
    }
    const QStringList secciones = TIniFile(RutaIndice()).ReadSections();
    const int actual = VersionANumero(m_configuracion.Version);
    m_listaVersiones = SeleccionarVersiones(secciones, actual);

    QStringList lineas;
    // The list shown in the view starts with one heading line, then one line per version.
    lineas << (m_listaVersiones.isEmpty() ? QStringLiteral("No hay versiones para actualizar.")
                                          : QStringLiteral("Versiones a actualizar..."));
    lineas << m_listaVersiones;
    m_vista.MostrarVersiones(lineas);
}

void UpdaterRun::ComprobarScripts()
{
    // Every script path of the versions to apply, before the database is
    // copied: a bad entry must stop the run while nothing has moved.
    const TIniFile indice(RutaIndice());
    for (const QString& version : std::as_const(m_listaVersiones))
        for (const QString& linea : indice.ReadSectionValues(version))
            ComprobarScriptEnTemp(m_carpetaPrograma, CrearRegistro(m_carpetaPrograma, linea));
}

void UpdaterRun::CargarScripts(const QString& version)
{
    // Holds only the current version's scripts; the individual progress bar uses its size as its
    // maximum.
    m_listaScripts.clear();
    for (const QString& linea : TIniFile(RutaIndice()).ReadSectionValues(version))
        m_listaScripts << CrearRegistro(m_carpetaPrograma, linea);
}

// ---------------------------------------------------------------- backup and names

void UpdaterRun::RealizarBackup()
{
    // Checked before the journal is written: a signal that arrived earlier ends the run with
    // nothing to undo.
    ComprobarInterrupcion();
    Log(QStringLiteral("Realizando copia de seguridad de bases de datos"));
    EstadoDiario estado;
    estado.Fase = QStringLiteral("copia");
    estado.Base = m_configuracion.DBCatalogo;
    estado.Backup = m_configuracion.RutaBackup();
    estado.Trabajo = m_configuracion.RutaTrabajo();
    // The journal records the "copia" phase before any byte is copied, so a start after a crash
    // knows a copy may be half done.
    m_diario.Escribir(estado);

    bool copiada = false;
    try {
        copiada = CopiarArchivo(estado.Base, estado.Backup);
        // The last moment at which the database has not moved.
        if (copiada)
            ComprobarInterrupcion();
    } catch (...) {
        // While only the copy exists, the database is still under its own name, so a failure just
        // drops the journal.
        m_diario.Borrar();
        throw;
    }
    if (!copiada) {
        m_diario.Borrar();
        // CopiarArchivo has already reported why the copy failed.
        Abort();
    }
    estado.Fase = QStringLiteral("trabajo");
    estado.TamanoBackup = m_archivos.Tamano(estado.Backup);
    try {
        // The journal says "trabajo" before the rename, so the database is never away from its
        // name without a record of where it went.
        m_diario.Escribir(estado);
        RenombrarArchivo(estado.Base, estado.Trabajo);
    } catch (...) {
        m_diario.Borrar();
        throw;
    }
    PuntoDePrueba("renombrado");
    // The scripts' own connections attach the working file.
    m_bloqueo.reset();
}

bool UpdaterRun::CopiarArchivo(const QString& origen, const QString& destino)
{
    m_vista.ProgresoGeneral(0, 100);
    try {
        const qint64 tamano = m_archivos.Tamano(origen);
        const QString carpeta = QFileInfo(destino).absolutePath();
        // When EspacioLibre gives no value, the space check is skipped.
        const std::optional<qint64> libre = m_archivos.EspacioLibre(carpeta);
        // The new copy is written beside the old backup, which is replaced
        // only when the new one is complete: it needs room of its own.
        if (libre && tamano > *libre)
            throw EInOutError(QStringLiteral("No hay espacio suficiente en disco para la copia de seguridad: se necesitan ")
                              + QString::number(tamano) + QStringLiteral(" bytes y hay ") + QString::number(*libre)
                              + QStringLiteral(" libres en ") + carpeta);
        m_archivos.Copiar(origen, destino, [this](qint64 copiados, qint64 total) {
            m_vista.ProcesarMensajes();
            // 512 of 2048 bytes copied gives 25; a total of 0 shows 100 instead of dividing by
            // zero.
            m_vista.ProgresoGeneral(total > 0 ? int(copiados * 100 / total) : 100, 100);
            PuntoDePrueba("copia");
            ComprobarInterrupcion();
        });
        return true;
    } catch (const EInterrupcion&) {
        throw;
    } catch (const Exception& e) {
        MensajeError(e.Message(), TecnicoDe(e));
        return false;
    }
}

void UpdaterRun::RenombrarArchivo(const QString& origen, const QString& destino)
{
    // A missing source means nothing is moved and no error is raised.
    if (!m_archivos.Existe(origen))
        return;
    try {
        m_archivos.Renombrar(origen, destino);
    } catch (const Exception&) {
        throw Exception(QStringLiteral("Error al renombrar el archivo de base de datos."));
    }
}

void UpdaterRun::RestablecerBaseDatos()
{
    const QString texto = QStringLiteral("Restableciendo la base de datos actualizada");
    Log(texto);
    m_vista.AgregarMemo(texto);
    // Unlike the move to the working name, a missing working file here is a
    // failure: the database would be gone while the run reports success.
    try {
        m_archivos.Renombrar(m_configuracion.RutaTrabajo(), m_configuracion.DBCatalogo);
    } catch (const Exception&) {
        throw Exception(QStringLiteral("Error al renombrar el archivo de base de datos."));
    }
}

QString UpdaterRun::RestaurarBackup()
{
    try {
        // The backup is renamed over the database's name, putting back the contents from before
        // the run; the working file stays where it is.
        m_archivos.Renombrar(m_configuracion.RutaBackup(), m_configuracion.DBCatalogo);
    } catch (const Exception& e) {
        return QStringLiteral("No se pudo restaurar la copia de seguridad (") + e.Message()
            + QStringLiteral("). La copia de seguridad está en ") + m_configuracion.RutaBackup()
            + QStringLiteral(" y el archivo de trabajo en ") + m_configuracion.RutaTrabajo() + QLatin1Char('.');
    }
    PuntoDePrueba("restaurada");
    // The journal goes last: a run cut short before that still has the
    // working file moved aside at the next start.
    try {
        // If the working file cannot be deleted, the journal is kept, so the next start deals with
        // it; the restore itself has still succeeded.
        m_archivos.Borrar(m_configuracion.RutaTrabajo());
    } catch (const Exception&) {
        return QString();
    }
    m_diario.Borrar();
    return QString();
}

// ---------------------------------------------------------------- scripts

void UpdaterRun::FaseScripts()
{
    try {
        ComprobarInterrupcion();
        if (m_listaVersiones.isEmpty()) {
            // With no versions to apply, the working file is simply moved back to its name.
            RestablecerBaseDatos();
        } else {
            m_vista.ProcesarMensajes();
            m_posicionGeneral = 0;
            // The overall bar counts versions; the individual bar counts the scripts of the
            // current version.
            m_vista.ProgresoGeneral(0, int(m_listaVersiones.size()));
            m_vista.ProcesarMensajes();
            Log(QStringLiteral("A continuación se deshabilitaran los triggers de los módulos"));
            for (const QString& version : std::as_const(m_listaVersiones)) {
                ComprobarInterrupcion();
                m_vista.TituloGeneral(QStringLiteral("Actualizando a versión: ") + version);
                m_vista.ProcesarMensajes();
                m_vista.AgregarMemo(QStringLiteral("Obteniendo script de la versión: ") + version);
                Log(QStringLiteral("A continuación se obtendran los script de la versión: ") + version);
                CargarScripts(version);
                m_vista.ProcesarMensajes();
                m_posicionIndividual = 0;
                m_vista.ProgresoIndividual(0, int(m_listaScripts.size()));
                m_vista.ProcesarMensajes();
                for (const TRegistro& registro : std::as_const(m_listaScripts))
                    EjecutarUnScript(registro);
                m_vista.ProcesarMensajes();
                m_vista.ProgresoGeneral(++m_posicionGeneral, int(m_listaVersiones.size()));
                m_vista.ProcesarMensajes();
            }
            const QString habilitar = QStringLiteral("A continuación se habilitaran los triggers de los módulos");
            Log(habilitar);
            m_vista.AgregarMemo(habilitar);
            ComprobarInterrupcion();
            RestablecerBaseDatos();
        }
    } catch (const std::exception& e) {
        // The backup goes back first: nothing that fails afterwards (log,
        // result file, the message) may keep the database from its name.
        QString texto = TextoDe(e);
        const QString fallaRestauracion = RestaurarBackup();
        ResultadoFallido();
        // Script failures have logged themselves, and an interruption is logged once as the
        // program ends, so neither is logged again here.
        if (!dynamic_cast<const EScriptFallido*>(&e) && !dynamic_cast<const EInterrupcion*>(&e))
            LogSinFallar(LineaLog(texto, TecnicoDe(e)));
        if (!fallaRestauracion.isEmpty()) {
            LogSinFallar(fallaRestauracion);
            texto += QLatin1Char('\n') + fallaRestauracion;
        }
        MostrarError(texto);
        // Abort keeps the click handler from showing the same failure a second time.
        Abort();
    }
    // The journal is dropped only once the database is back under its name.
    m_diario.Borrar();
    // With nothing applied, no "Exitoso = Si" line is written.
    if (!m_listaVersiones.isEmpty()) {
        Resultado(QStringLiteral("Exitoso = Si"));
        m_resultadoEscrito = true;
    }
}

void UpdaterRun::EjecutarUnScript(const TRegistro& registro)
{
    try {
        ComprobarInterrupcion();
        m_vista.TituloIndividual(QStringLiteral("Ejecutando script: ") + registro.Archivo);
        m_vista.ProcesarMensajes();
        m_vista.AgregarMemo(QStringLiteral("Preparando la ejecución del script ") + registro.Path);
        EjecutarScript(registro);
        Log(QStringLiteral("El script:") + registro.PathCompleto + QStringLiteral(" se ejecutó CORRECTAMENTE"));
        m_vista.ProcesarMensajes();
        m_vista.ProgresoIndividual(++m_posicionIndividual, int(m_listaScripts.size()));
        m_vista.ProcesarMensajes();
    } catch (const EInterrupcion&) {
        throw;
    } catch (const std::exception& e) {
        // A statement the signal cancelled is no fault of the script.
        ComprobarInterrupcion();
        const QString texto =
            QStringLiteral("Error al ejecutar el script: ") + registro.PathCompleto + QStringLiteral("\n\r") + TextoDe(e);
        LogSinFallar(texto);
        throw EScriptFallido(texto);
    }
    PuntoDePrueba("entre_scripts");
}

void UpdaterRun::EjecutarScript(const TRegistro& registro)
{
    m_vista.LimpiarMemo();
    ComprobarScriptEnTemp(m_carpetaPrograma, registro);
    const QString base = NombreBaseScript(registro.Alias, m_configuracion);
    // A script for a database this updater does not know must not count as
    // run.
    if (base.isEmpty())
        throw Exception(QStringLiteral("Alias de base de datos desconocido: \"") + registro.Alias + QLatin1Char('"'));

    const QStringList params{QStringLiteral("user_name=SYSDBA"), QStringLiteral("password=quindorph"),
                             QStringLiteral("lc_ctype=ISO8859_1"), QStringLiteral("sql_dialect=3")};
    EventosScript eventos;
    // Before each statement the text is echoed, events are let through and the signal is checked,
    // so a signal stops the script between statements.
    eventos.AntesSentencia = [this](const QString& primero, const QString& segundo) {
        m_vista.AgregarMemo(primero);
        m_vista.AgregarMemo(segundo);
        m_vista.ProcesarMensajes();
        ComprobarInterrupcion();
    };
    // Throwing stops the script at the first statement that fails; EjecutarUnScript turns the
    // exception into an EScriptFallido.
    eventos.Error = [this](const QString& sentencia, const QString& error) {
        ComprobarInterrupcion();
        m_vista.AgregarMemo(QStringLiteral("------- SENTENCIA --------"));
        m_vista.AgregarMemo(sentencia);
        m_vista.AgregarMemo(QStringLiteral("-------   ERROR   --------"));
        m_vista.AgregarMemo(error);
        throw Exception(QStringLiteral("Error al ejecutar el script: ") + sentencia);
    };
    m_catalogo.EjecutarScript(base, params, registro.PathCompleto, eventos);
}

// ---------------------------------------------------------------- files

void UpdaterRun::Log(const QString& linea)
{
    EscribirLineaArchivoTexto(m_log, linea);
}

// Used on error and noexcept paths: a failure to write the log is swallowed so the original
// problem is still reported.
void UpdaterRun::LogSinFallar(const QString& linea) noexcept
{
    try {
        Log(linea);
    } catch (...) {
    }
}

void UpdaterRun::Resultado(const QString& linea)
{
    EscribirLineaArchivoTexto(m_resultado, linea);
}

void UpdaterRun::ResultadoFallido() noexcept
{
    // Writes "Exitoso = No" at most once per run; if the write fails, the flag stays false and a
    // later call tries again.
    if (m_resultadoEscrito)
        return;
    try {
        Resultado(QStringLiteral("Exitoso = No"));
        m_resultadoEscrito = true;
    } catch (const std::exception&) {
    }
}
