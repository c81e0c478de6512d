/*
 * Reads and writes the client's settings. TconfiguracionLocal wraps an INI file in the program
 * folder, creating it empty when missing. TconfiguracionServer opens the server INI that file
 * names, and reads company settings from table configuracion and the newest actualizacion rows,
 * each lookup under a TransactionGuard on the read transaction that is rolled back once the value
 * is taken. Its writes (company row, margins, discounts) run under a Tdmescritura's write
 * transaction and commit after the statement succeeds. It also runs a timer that calls an
 * update-check hook installed elsewhere; CrearConfiguracion and LiberarConfiguracion manage both
 * globals.
 */
#include "Clases.h"

#include "dm_escritura.h"
#include "dm_lectura.h"
#include "dm_principal.h"

#include "Guarded.h"
#include "IBError.h"
#include "IBQuery.h"
#include "MessageDlg.h"
#include "ProgramFolder.h"
#include "TransactionGuard.h"

#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <algorithm>
#include <limits>

// Null until CrearConfiguracion, and null again after LiberarConfiguracion.
TconfiguracionLocal* configuracionLocal = nullptr;
TconfiguracionServer* configuracionServer = nullptr;

// The two message lines are joined with a carriage return, QChar(13).
EExcepcionDBConexion::EExcepcionDBConexion()
    : Exception(QStringLiteral("No se puede establecer la conexión con la base de datos.") + QChar(13) +
                QStringLiteral("Verifique la ruta de acceso o las conexiones de red."))
{
}

namespace {

QString rutaConfiguracionLocal()
{
    return os::ProgramFolder() + QStringLiteral("configuracion.ini");
}

} // namespace

TconfiguracionLocal::TconfiguracionLocal()
    : m_ini(rutaConfiguracionLocal())
{
    // A missing file is created empty, so later reads find a file and answer their defaults;
    // failing to create it throws.
    if (!QFileInfo::exists(m_ini.FileName())) {
        QFile file(m_ini.FileName());
        if (!file.open(QIODevice::WriteOnly))
            throw Exception(QStringLiteral("Error al crear un archivo de configuración de la aplicación."));
    }
}

// The path of the server INI that TconfiguracionServer opens.
QString TconfiguracionLocal::FINIServer() const
{
    return m_ini.ReadString(QStringLiteral("SERVIDOR"), QStringLiteral("ARCHIVOINI"), QString());
}

void TconfiguracionLocal::SetFINIServer(const QString& value)
{
    m_ini.WriteString(QStringLiteral("SERVIDOR"), QStringLiteral("ARCHIVOINI"), value);
}

QString TconfiguracionLocal::FImagenDeFondo() const
{
    // The MEDIA path is joined directly to the FONDO name, with no separator added: Path "media/"
    // and FONDO "fondo.jpg" give "media/fondo.jpg".
    return m_ini.ReadString(QStringLiteral("MEDIA"), QStringLiteral("Path"), QString()) +
           m_ini.ReadString(QStringLiteral("MEDIA"), QStringLiteral("FONDO"), QString());
}

QString TconfiguracionLocal::FMedia() const
{
    return m_ini.ReadString(QStringLiteral("MEDIA"), QStringLiteral("PATH"), QString());
}

QString TconfiguracionLocal::getNombreReporte(const QString& key) const
{
    return m_ini.ReadString(QStringLiteral("REPORTES"), key, QString());
}

QString TconfiguracionLocal::getNombrePath(const QString& key) const
{
    return m_ini.ReadString(QStringLiteral("REPORTES"), key, QString());
}

// When the key is absent, the literal default is answered instead of empty text: "UBICACION" here
// and in get_Path_Imagenes, "ArchivoImp" in get_Script_Imp.
QString TconfiguracionLocal::get_Path_Catalogo(const QString& key) const
{
    return m_ini.ReadString(QStringLiteral("CATALOGO"), key, QStringLiteral("UBICACION"));
}

QString TconfiguracionLocal::get_Path_Imagenes(const QString& key) const
{
    return m_ini.ReadString(QStringLiteral("IMAGENES"), key, QStringLiteral("UBICACION"));
}

QString TconfiguracionLocal::get_Script_Imp(const QString& key) const
{
    return m_ini.ReadString(QStringLiteral("Importar"), key, QStringLiteral("ArchivoImp"));
}

// ---------------------------------------------------------------------------

TconfiguracionServer::TconfiguracionServer()
{
    QString ruta;
    {
        // A temporary local configuration reads the server INI's path (creating the local file if
        // missing) and goes away before the server file opens.
        TconfiguracionLocal local;
        ruta = local.FINIServer();
    }
    // An empty path, a missing file or a directory all throw, so a constructed object always has
    // FiniServer set.
    if (ruta.isEmpty() || !QFileInfo(ruta).isFile())
        throw Exception(QStringLiteral("Error al abrir el archivo de configuración del servidor."));
    FiniServer = std::make_unique<TIniFile>(ruta);
}

TconfiguracionServer::~TconfiguracionServer() = default;

// The database and its password come from section KVZ of the server INI; a missing key gives empty
// text.
QString TconfiguracionServer::FBaseDeDatos() const
{
    return FiniServer->ReadString(QStringLiteral("KVZ"), QStringLiteral("Database"), QString());
}

QString TconfiguracionServer::FPassBaseDeDatos() const
{
    return FiniServer->ReadString(QStringLiteral("KVZ"), QStringLiteral("Password"), QString());
}

QVariant TconfiguracionServer::GetValorConfiguracion(const QString& column) const
{
    // The guard is taken on the read transaction for this one value and is rolled back explicitly
    // below.
    TransactionGuard lectura(dmlectura->TransLectura());
    QVariant valor;
    {
        // The query sits in its own block, so it is closed and destroyed before the transaction is
        // rolled back.
        TIBQuery qry;
        qry.SetDatabase(&dmprincipal->BaseDeDatos());
        qry.SetTransaction(&dmlectura->TransLectura());
        // column is pasted into the select list as written, so it must name a column of
        // configuracion; only the first row's value is read.
        qry.SetSQL(QStringLiteral(" Select ") + column + QStringLiteral(" From configuracion "));
        qry.Prepare();
        qry.Open();
        if (!qry.IsEmpty() && !qry.Fields(0).IsNull()) {
            const TField& f = qry.Fields(0);
            // Exact numerics come back as their number, not the scaled integer.
            valor = f.DataType() == TFieldType::ftBCD ? QVariant(f.AsFloat()) : f.Value();
        }
    }
    // Rolled back before the message box, so the transaction is not held while the box waits.
    lectura.Rollback();
    // No row or a null value is not answered as empty: the message is shown and Abort() is called
    // before any return.
    if (!valor.isValid()) {
        MessageDlg(QStringLiteral("Configuración de sistema incompleta."), mtInformation, mbOK);
        Abort();
    }
    return valor;
}

QVariant TconfiguracionServer::GetValorActualizacion(const QString& column, const QString& tipo) const
{
    TransactionGuard lectura(dmlectura->TransLectura());
    QVariant valor;
    {
        TIBQuery qry;
        qry.SetDatabase(&dmprincipal->BaseDeDatos());
        qry.SetTransaction(&dmlectura->TransLectura());
        // Only the newest row of that tipo, by numero, is read; column must be fecha, hora or
        // numero, the fields selected.
        qry.SetSQL(QStringLiteral(" select first 1 a.fecha, a.hora, a.numero from actualizacion a "
                                  "where (a.tipo = :i_Tipo) order by a.numero desc "));
        qry.ParamByName(QStringLiteral("i_Tipo")).SetAsString(tipo);
        qry.Prepare();
        qry.Open();
        // Unlike GetValorConfiguracion, no row or a null field just answers an invalid value, with
        // no message; the callers below map it to a default.
        if (!qry.IsEmpty()) {
            TField& f = qry.FieldByName(column);
            if (!f.IsNull())
                valor = f.Value();
        }
    }
    lectura.Rollback();
    return valor;
}

// Every text setting passes through here; a value stored as a number or a date is converted by
// QVariant::toString.
QString TconfiguracionServer::texto(const char* column) const
{
    return GetValorConfiguracion(QString::fromLatin1(column)).toString();
}

double TconfiguracionServer::numero(const char* column) const
{
    const QVariant v = GetValorConfiguracion(QString::fromLatin1(column));
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' no es un valor numérico válido").arg(v.toString()));
    return d;
}

// Same as numero, but through toInt: "15" gives 15, while "x" throws EConvertError.
int TconfiguracionServer::entero(const char* column) const
{
    const QVariant v = GetValorConfiguracion(QString::fromLatin1(column));
    bool ok = false;
    const int i = v.toInt(&ok);
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' no es un valor entero válido").arg(v.toString()));
    return i;
}

QString TconfiguracionServer::Empresa() const { return texto("nombre"); }
QString TconfiguracionServer::Direccion() const { return texto("direccion"); }
QString TconfiguracionServer::Telefono() const { return texto("telefono"); }
QString TconfiguracionServer::EMail() const { return texto("mail"); }
QString TconfiguracionServer::Localidad() const { return texto("localidad"); }
QString TconfiguracionServer::Provincia() const { return texto("provincia"); }
QString TconfiguracionServer::CUIT() const { return texto("cuit"); }
QString TconfiguracionServer::Codigo_Postal() const { return texto("codigo_postal"); }
QString TconfiguracionServer::Logo() const { return texto("logo"); }
QString TconfiguracionServer::Codigo_Cliente() const { return texto("codigo_cliente"); }
QString TconfiguracionServer::Clave() const { return texto("clave"); }
QString TconfiguracionServer::Clave_Descuento() const { return texto("clave_acceso_descuentos"); }
double TconfiguracionServer::Descuento_1() const { return numero("descuento_1"); }
double TconfiguracionServer::Descuento_2() const { return numero("descuento_2"); }
double TconfiguracionServer::Descuento_3() const { return numero("descuento_3"); }
QString TconfiguracionServer::Lista_Precio_1() const { return texto("lista_precio_1"); }
QString TconfiguracionServer::Lista_Precio_2() const { return texto("lista_precio_2"); }
QString TconfiguracionServer::Lista_Precio_3() const { return texto("lista_precio_3"); }
QString TconfiguracionServer::Lista_Precio_4() const { return texto("lista_precio_4"); }
double TconfiguracionServer::Margen_Lista_Precio_1() const { return numero("margen_lista_precio_1"); }
double TconfiguracionServer::Margen_Lista_Precio_2() const { return numero("margen_lista_precio_2"); }
double TconfiguracionServer::Margen_Lista_Precio_3() const { return numero("margen_lista_precio_3"); }
double TconfiguracionServer::Margen_Lista_Precio_4() const { return numero("margen_lista_precio_4"); }
QString TconfiguracionServer::Vis_Precio_Compra() const { return texto("vis_precio_compra"); }
QString TconfiguracionServer::Vis_Precio_Compra_ABM() const { return texto("vis_precio_compra_abm"); }
QString TconfiguracionServer::Vis_Precio_Compra_Sin_IVA() const { return texto("vis_precio_compra_sin_iva"); }
QString TconfiguracionServer::Vis_Lista_Precio_1() const { return texto("vis_lista_precio_1"); }
QString TconfiguracionServer::Vis_Lista_Precio_2() const { return texto("vis_lista_precio_2"); }
QString TconfiguracionServer::Vis_Lista_Precio_3() const { return texto("vis_lista_precio_3"); }
QString TconfiguracionServer::Vis_Lista_Precio_4() const { return texto("vis_lista_precio_4"); }
QString TconfiguracionServer::Actualizacion_Automatica() const { return texto("actualizacion_automatica"); }
int TconfiguracionServer::Lista_Precio_Predeterminada() const { return entero("Lista_Precio_Predeterminada"); }
QString TconfiguracionServer::FTP_Servidor() const { return texto("FTP_SERVIDOR"); }
QString TconfiguracionServer::FTP_Usuario() const { return texto("FTP_USUARIO"); }
QString TconfiguracionServer::FTP_ClaveUsuario() const { return texto("FTP_CLAVE"); }
int TconfiguracionServer::FTP_Puerto() const { return entero("FTP_PUERTO"); }
// Only the exact text "S" is true; "s", "N" or any other text is false. That is the value
// GrabarDatosEmpresa writes for passive mode.
bool TconfiguracionServer::FTP_Tipo_Conexion() const { return texto("FTP_PASSIVE_MODE") == QLatin1String("S"); }
QString TconfiguracionServer::Propietario() const { return texto("propietario"); }
QString TconfiguracionServer::WS_WSDL() const { return texto("ws_wsdl"); }
QString TconfiguracionServer::WS_URL() const { return texto("ws_url"); }
QString TconfiguracionServer::URL_Banner() const { return texto("url_banner"); }
QString TconfiguracionServer::Check_Update() const { return texto("CHECK_UPDATE"); }
int TconfiguracionServer::Frec_Check_Update() const { return entero("FREC_CHECK_UPDATE"); }
QString TconfiguracionServer::Version_Aplicacion() const { return texto("version_aplicacion"); }

namespace {

// Day 0 of the dates the program has always shown for "no package yet".
const QDate kFechaCero(1899, 12, 30);

// With no actualizacion row, these give kFechaCero, midnight and 0 instead of an invalid value.
QDate comoFecha(const QVariant& v) { return v.isValid() ? v.toDate() : kFechaCero; }
QTime comoHora(const QVariant& v) { return v.isValid() ? v.toTime() : QTime(0, 0); }
int comoEntero(const QVariant& v) { return v.isValid() ? v.toInt() : 0; }

} // namespace

QDate TconfiguracionServer::Fecha_Ult_Actualizacion() const
{
    return comoFecha(GetValorActualizacion(QStringLiteral("fecha"), QStringLiteral("D")));
}
QTime TconfiguracionServer::Hora_Ult_Actualizacion() const
{
    return comoHora(GetValorActualizacion(QStringLiteral("hora"), QStringLiteral("D")));
}
int TconfiguracionServer::Numero_Ult_Actualizacion() const
{
    return comoEntero(GetValorActualizacion(QStringLiteral("numero"), QStringLiteral("D")));
}
QDate TconfiguracionServer::Fecha_Ult_Actualizacion_IMG() const
{
    return comoFecha(GetValorActualizacion(QStringLiteral("fecha"), QStringLiteral("I")));
}
QTime TconfiguracionServer::Hora_Ult_Actualizacion_IMG() const
{
    return comoHora(GetValorActualizacion(QStringLiteral("hora"), QStringLiteral("I")));
}
int TconfiguracionServer::Numero_Ult_Actualizacion_IMG() const
{
    return comoEntero(GetValorActualizacion(QStringLiteral("numero"), QStringLiteral("I")));
}

void TconfiguracionServer::GrabarDatosEmpresa(Tdmescritura& dm) const
{
    // The 40 written columns in the order of the statement.
    static const char* const kColumnas[] = {
        "nombre", "direccion", "telefono", "mail", "localidad", "provincia", "cuit",
        "codigo_postal", "logo", "codigo_cliente", "descuento_1", "descuento_2", "descuento_3",
        "lista_precio_1", "lista_precio_2", "lista_precio_3", "lista_precio_4",
        "margen_lista_precio_1", "margen_lista_precio_2", "margen_lista_precio_3",
        "margen_lista_precio_4", "vis_precio_compra", "vis_precio_compra_sin_iva",
        "vis_lista_precio_1", "vis_lista_precio_2", "vis_lista_precio_3", "vis_lista_precio_4",
        "actualizacion_automatica", "lista_precio_predeterminada", "clave", "ftp_servidor",
        "ftp_usuario", "ftp_clave", "ftp_puerto", "ftp_passive_mode", "ws_wsdl", "ws_url",
        "check_update", "frec_check_update", "vis_precio_compra_abm"};

    // Each column gives "c.<name> = :<name>", e.g. "c.mail = :mail", so every name listed needs a
    // binding below with the same name.
    QStringList asignaciones;
    for (const char* c : kColumnas)
        asignaciones << QStringLiteral("c.%1 = :%1").arg(QLatin1String(c));
    const QString sql = QStringLiteral(" update configuracion c  set ") +
                        asignaciones.join(QStringLiteral(",  ")) +
                        QStringLiteral("  Where (c.id_empresa = 1)");

    // Begun on the write transaction of the data module passed in; ActualizarDatosEmpresa passes
    // dmescritura.
    TransactionGuard escritura(dm.TransEscritura());
    qint64 filas = 0;
    {
        TIBQuery qry;
        qry.SetDatabase(dm.TransEscritura().DefaultDatabase());
        qry.SetTransaction(&dm.TransEscritura());
        qry.SetSQL(sql);
        auto texto = [&](const char* col, const QString& v) {
            qry.ParamByName(QString::fromLatin1(col)).SetAsString(v);
        };
        auto real = [&](const char* col, double v) {
            qry.ParamByName(QString::fromLatin1(col)).SetAsFloat(v);
        };
        auto entero = [&](const char* col, int v) {
            qry.ParamByName(QString::fromLatin1(col)).SetAsInteger(v);
        };
        texto("nombre", m.Empresa);
        texto("direccion", m.Direccion);
        texto("telefono", m.Telefono);
        texto("mail", m.EMail);
        texto("localidad", m.Localidad);
        texto("provincia", m.Provincia);
        texto("cuit", m.CUIT);
        texto("codigo_postal", m.Codigo_Postal);
        texto("logo", m.Logo);
        texto("codigo_cliente", m.Codigo_Cliente);
        real("descuento_1", m.Descuento[0]);
        real("descuento_2", m.Descuento[1]);
        real("descuento_3", m.Descuento[2]);
        texto("lista_precio_1", m.Lista_Precio[0]);
        texto("lista_precio_2", m.Lista_Precio[1]);
        texto("lista_precio_3", m.Lista_Precio[2]);
        texto("lista_precio_4", m.Lista_Precio[3]);
        real("margen_lista_precio_1", m.Margen[0]);
        real("margen_lista_precio_2", m.Margen[1]);
        real("margen_lista_precio_3", m.Margen[2]);
        real("margen_lista_precio_4", m.Margen[3]);
        texto("vis_precio_compra", m.Vis_Precio_Compra);
        texto("vis_precio_compra_sin_iva", m.Vis_Precio_Compra_Sin_IVA);
        texto("vis_lista_precio_1", m.Vis_Lista_Precio[0]);
        texto("vis_lista_precio_2", m.Vis_Lista_Precio[1]);
        texto("vis_lista_precio_3", m.Vis_Lista_Precio[2]);
        texto("vis_lista_precio_4", m.Vis_Lista_Precio[3]);
        texto("actualizacion_automatica", m.Actualizacion_Automatica);
        entero("lista_precio_predeterminada", m.Lista_Precio_Predeterminada);
        texto("clave", m.Clave);
        texto("ftp_servidor", m.FTP_Servidor);
        texto("ftp_usuario", m.FTP_Usuario);
        texto("ftp_clave", m.FTP_ClaveUsuario);
        entero("ftp_puerto", m.FTP_Puerto);
        // Stored as "S" or "N", the text that FTP_Tipo_Conexion compares with "S".
        texto("ftp_passive_mode", m.FTP_Passive_mode ? QStringLiteral("S") : QStringLiteral("N"));
        texto("ws_wsdl", m.WS_WSDL);
        texto("ws_url", m.WS_URL);
        texto("check_update", m.Check_Update);
        entero("frec_check_update", m.Frec_Check_Update);
        texto("vis_precio_compra_abm", m.Vis_Precio_Compra_ABM);
        qry.Prepare();
        qry.ExecSQL();
        // Read before the block ends and the query is destroyed.
        filas = qry.RowsAffected();
    }
    // Without the row id_empresa = 1 nothing was saved: say so rather than
    // let the caller believe the settings are stored.
    if (filas == 0)
        throw Exception(QStringLiteral("configuracion sin la fila id_empresa = 1"));
    // Reached only when the row was updated; the exception above leaves without committing.
    escritura.Commit();
}

bool TconfiguracionServer::ActualizarDatosEmpresa()
{
    try {
        GrabarDatosEmpresa(*dmescritura);
        return true;
    } catch (const EAbort&) {
        // EAbort is caught ahead of std::exception and rethrown, so it never becomes the
        // save-error message. Any other std::exception becomes the message and false; exceptions
        // not derived from std::exception still propagate.
        throw;
    } catch (const std::exception&) {
        AvisarErrorAlGuardar();
        return false;
    }
}

void TconfiguracionServer::AvisarErrorAlGuardar()
{
    MessageDlg(QStringLiteral("Se produjo un error al intentar guardar la configuración del sistema."), mtInformation,
               mbOK);
}

void TconfiguracionServer::ActualizarMargenes()
{
    ActualizarMargenes(*dmescritura);
}

// Runs the margins procedure with the fixed type "G", domain 0 and the four margins, committing
// only when ExecProc returns.
void TconfiguracionServer::ActualizarMargenes(Tdmescritura& dm) const
{
    TransactionGuard escritura(dm.TransEscritura());
    TIBStoredProc& sp = dm.spMargenes;
    sp.ParamByName(QStringLiteral("I_TIPO_MARGEN")).SetAsString(QStringLiteral("G"));
    sp.ParamByName(QStringLiteral("I_DOMINIO")).SetAsInteger(0);
    sp.ParamByName(QStringLiteral("I_MARGEN_1")).SetAsFloat(m.Margen[0]);
    sp.ParamByName(QStringLiteral("I_MARGEN_2")).SetAsFloat(m.Margen[1]);
    sp.ParamByName(QStringLiteral("I_MARGEN_3")).SetAsFloat(m.Margen[2]);
    sp.ParamByName(QStringLiteral("I_MARGEN_4")).SetAsFloat(m.Margen[3]);
    sp.ExecProc();
    escritura.Commit();
}

void TconfiguracionServer::ActualizarDescuentos()
{
    ActualizarDescuentos(*dmescritura);
}

void TconfiguracionServer::ActualizarDescuentos(Tdmescritura& dm) const
{
    // Same pattern for the price procedure: type "G" and rubro-or-marca -1, committed only after
    // ExecProc returns.
    TransactionGuard escritura(dm.TransEscritura());
    TIBStoredProc& sp = dm.spActualizarPreciosArticulos;
    sp.ParamByName(QStringLiteral("I_TIPO")).SetAsString(QStringLiteral("G"));
    sp.ParamByName(QStringLiteral("I_RUBRO_O_MARCA")).SetAsInteger(-1);
    sp.ExecProc();
    escritura.Commit();
}

namespace {

// One hook for the whole program, empty until SetVerificacionActualizaciones installs one; with
// none installed, a check only stops and restarts the timer.
std::function<void()>& verificacionActualizaciones()
{
    static std::function<void()> verificar;
    return verificar;
}

} // namespace

void TconfiguracionServer::SetVerificacionActualizaciones(std::function<void()> verificar)
{
    verificacionActualizaciones() = std::move(verificar);
}

// FTimer must already exist; Iniciar_Control_Update creates it before it calls here.
void TconfiguracionServer::HabilitarTimer(bool habilitar)
{
    // A Qt timer of interval 0 would fire at every pass of the event loop.
    if (habilitar && FTimer->interval() > 0)
        FTimer->start();
    else
        FTimer->stop();
}

void TconfiguracionServer::Iniciar_Control_Update()
{
    // Created once and reused on every restart. The connection's context is the timer itself, so
    // the connection ends with the timer.
    if (!FTimer) {
        FTimer = std::make_unique<QTimer>();
        QObject::connect(FTimer.get(), &QTimer::timeout, FTimer.get(), [this] { FTimerTimer(); });
    }
    // Stopped before the interval changes, so the old interval is not left running when checking
    // is now off.
    HabilitarTimer(false);
    if (Check_Update() == QLatin1String("S")) {
        // Minutes beyond what the timer holds wait as long as it can.
        const qint64 ms = qint64(Frec_Check_Update()) * 60000;
        FTimer->setInterval(int(std::clamp<qint64>(ms, 0, std::numeric_limits<int>::max())));
    }
    // Check_Update is read from the database again here. When it is not "S", the interval keeps
    // its old value but the timer stays stopped.
    HabilitarTimer(Check_Update() == QLatin1String("S"));
}

void TconfiguracionServer::Verificar_Actualizaciones()
{
    // Off while the check waits for the web service and the user, so that
    // no second check starts meanwhile; a disarmed timer stays off.
    const bool armado = FTimer && FTimer->isActive();
    if (FTimer)
        HabilitarTimer(false);
    if (const auto& verificar = verificacionActualizaciones())
        verificar();
    if (armado)
        HabilitarTimer(true);
}

void TconfiguracionServer::FTimerTimer()
{
    // Fired by the event loop: nothing may escape into it.
    RunGuarded([this] { Verificar_Actualizaciones(); });
}

// The local object comes first. The server constructor reads its own temporary copy of the local
// file, and if it throws, configuracionLocal stays set.
void CrearConfiguracion()
{
    configuracionLocal = new TconfiguracionLocal();
    configuracionServer = new TconfiguracionServer();
}

void LiberarConfiguracion()
{
    // Each global is cleared before its object is deleted, so code run by a destructor never
    // reaches the object being destroyed through the global.
    TconfiguracionLocal* local = configuracionLocal;
    configuracionLocal = nullptr;
    delete local;
    TconfiguracionServer* server = configuracionServer;
    configuracionServer = nullptr;
    delete server;
}
