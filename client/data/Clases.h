#pragma once

#include "Exception.h"
#include "IniFile.h"

#include <QDate>
#include <QString>
#include <QTime>
#include <QVariant>

#include <functional>
#include <memory>

class QTimer;
class Tdmescritura;

// The connection to the catalog database could not be made. Its message has
// two lines joined by a lone carriage return, as the connection error has
// always been worded; the message boxes show it as a line break.
class EExcepcionDBConexion : public Exception {
public:
    EExcepcionDBConexion();
};

// "configuracion.ini" in the program folder: where the server ini is and the
// folders of the installation. Every read goes to the file, so a change takes
// effect at the next read; values are used exactly as stored (a folder value
// must end with its separator, file names are appended to it directly).
class TconfiguracionLocal {
public:
    // Opens the file, creating it empty when it does not exist. Throws
    // Exception "Error al crear un archivo de configuración de la aplicación."
    // when it cannot be created.
    TconfiguracionLocal();

    // [SERVIDOR] ARCHIVOINI: full path of the server ini (default empty).
    QString FINIServer() const;
    void SetFINIServer(const QString& value);
    // [MEDIA] PATH followed directly by [MEDIA] FONDO.
    QString FImagenDeFondo() const;
    // [MEDIA] PATH.
    QString FMedia() const;
    // [REPORTES] key, default empty.
    QString getNombreReporte(const QString& key) const;
    QString getNombrePath(const QString& key) const;
    // [CATALOGO] key, default "UBICACION".
    QString get_Path_Catalogo(const QString& key) const;
    // [IMAGENES] key, default "UBICACION".
    QString get_Path_Imagenes(const QString& key) const;
    // [Importar] key, default "ArchivoImp".
    QString get_Script_Imp(const QString& key) const;

    const QString& FileName() const { return m_ini.FileName(); }

private:
    TIniFile m_ini;
};

// The system configuration: the server ini (database location and password)
// and the one-row table `configuracion`, read fresh from the database at every
// property read and never cached. Setters only store the value for the next
// ActualizarDatosEmpresa.
//
// Reads run on the read transaction under the transaction rule: started only
// when idle and rolled back at the end when the read started it. A NULL value
// (or no row at all) shows "Configuración de sistema incompleta." and ends the
// user action with the silent abort. Database errors pass to the caller.
class TconfiguracionServer {
public:
    // Throws Exception "Error al abrir el archivo de configuración del
    // servidor." when the server ini named in configuracion.ini is no file.
    TconfiguracionServer();
    ~TconfiguracionServer();

    // Server ini [KVZ] Database and Password, read at every call.
    QString FBaseDeDatos() const;
    QString FPassBaseDeDatos() const;

    QString Empresa() const;            void SetEmpresa(const QString& v) { m.Empresa = v; }
    QString Direccion() const;          void SetDireccion(const QString& v) { m.Direccion = v; }
    QString Telefono() const;           void SetTelefono(const QString& v) { m.Telefono = v; }
    QString EMail() const;              void SetEMail(const QString& v) { m.EMail = v; }
    QString Localidad() const;          void SetLocalidad(const QString& v) { m.Localidad = v; }
    QString Provincia() const;          void SetProvincia(const QString& v) { m.Provincia = v; }
    QString CUIT() const;               void SetCUIT(const QString& v) { m.CUIT = v; }
    QString Codigo_Postal() const;      void SetCodigo_Postal(const QString& v) { m.Codigo_Postal = v; }
    QString Logo() const;               void SetLogo(const QString& v) { m.Logo = v; }
    QString Codigo_Cliente() const;     void SetCodigo_Cliente(const QString& v) { m.Codigo_Cliente = v; }
    QString Clave() const;              void SetClave(const QString& v) { m.Clave = v; }
    QString Clave_Descuento() const;

    double Descuento_1() const;         void SetDescuento_1(double v) { m.Descuento[0] = v; }
    double Descuento_2() const;         void SetDescuento_2(double v) { m.Descuento[1] = v; }
    double Descuento_3() const;         void SetDescuento_3(double v) { m.Descuento[2] = v; }

    QString Lista_Precio_1() const;     void SetLista_Precio_1(const QString& v) { m.Lista_Precio[0] = v; }
    QString Lista_Precio_2() const;     void SetLista_Precio_2(const QString& v) { m.Lista_Precio[1] = v; }
    QString Lista_Precio_3() const;     void SetLista_Precio_3(const QString& v) { m.Lista_Precio[2] = v; }
    QString Lista_Precio_4() const;     void SetLista_Precio_4(const QString& v) { m.Lista_Precio[3] = v; }

    double Margen_Lista_Precio_1() const;  void SetMargen_Lista_Precio_1(double v) { m.Margen[0] = v; }
    double Margen_Lista_Precio_2() const;  void SetMargen_Lista_Precio_2(double v) { m.Margen[1] = v; }
    double Margen_Lista_Precio_3() const;  void SetMargen_Lista_Precio_3(double v) { m.Margen[2] = v; }
    double Margen_Lista_Precio_4() const;  void SetMargen_Lista_Precio_4(double v) { m.Margen[3] = v; }

    QString Vis_Precio_Compra() const;          void SetVis_Precio_Compra(const QString& v) { m.Vis_Precio_Compra = v; }
    QString Vis_Precio_Compra_ABM() const;      void SetVis_Precio_Compra_ABM(const QString& v) { m.Vis_Precio_Compra_ABM = v; }
    QString Vis_Precio_Compra_Sin_IVA() const;  void SetVis_Precio_Compra_Sin_IVA(const QString& v) { m.Vis_Precio_Compra_Sin_IVA = v; }
    QString Vis_Lista_Precio_1() const;  void SetVis_Lista_Precio_1(const QString& v) { m.Vis_Lista_Precio[0] = v; }
    QString Vis_Lista_Precio_2() const;  void SetVis_Lista_Precio_2(const QString& v) { m.Vis_Lista_Precio[1] = v; }
    QString Vis_Lista_Precio_3() const;  void SetVis_Lista_Precio_3(const QString& v) { m.Vis_Lista_Precio[2] = v; }
    QString Vis_Lista_Precio_4() const;  void SetVis_Lista_Precio_4(const QString& v) { m.Vis_Lista_Precio[3] = v; }

    QString Actualizacion_Automatica() const;  void SetActualizacion_Automatica(const QString& v) { m.Actualizacion_Automatica = v; }
    int Lista_Precio_Predeterminada() const;   void SetLista_Precio_Predeterminada(int v) { m.Lista_Precio_Predeterminada = v; }

    QString FTP_Servidor() const;       void SetFTP_Servidor(const QString& v) { m.FTP_Servidor = v; }
    QString FTP_Usuario() const;        void SetFTP_Usuario(const QString& v) { m.FTP_Usuario = v; }
    QString FTP_ClaveUsuario() const;   void SetFTP_ClaveUsuario(const QString& v) { m.FTP_ClaveUsuario = v; }
    int FTP_Puerto() const;             void SetFTP_Puerto(int v) { m.FTP_Puerto = v; }
    // True when ftp_passive_mode is 'S'.
    bool FTP_Tipo_Conexion() const;     void SetFTP_Tipo_Conexion(bool v) { m.FTP_Passive_mode = v; }

    QString Propietario() const;
    QString WS_WSDL() const;            void SetWS_WSDL(const QString& v) { m.WS_WSDL = v; }
    QString WS_URL() const;             void SetWS_URL(const QString& v) { m.WS_URL = v; }
    QString URL_Banner() const;
    QString Check_Update() const;       void SetCheck_Update(const QString& v) { m.Check_Update = v; }
    int Frec_Check_Update() const;      void SetFrec_Check_Update(int v) { m.Frec_Check_Update = v; }
    QString Version_Aplicacion() const;

    // The last applied package of tipo 'D' ('I' for the _IMG set). Without
    // such a package: 0, 30/12/1899 and midnight; no message.
    QDate Fecha_Ult_Actualizacion() const;
    QTime Hora_Ult_Actualizacion() const;
    int Numero_Ult_Actualizacion() const;
    QDate Fecha_Ult_Actualizacion_IMG() const;
    QTime Hora_Ult_Actualizacion_IMG() const;
    int Numero_Ult_Actualizacion_IMG() const;

    // Writes the 40 stored values to the row id_empresa = 1 in one UPDATE on
    // dm's write transaction, under the transaction rule (committed when
    // started here). A failure (also a table without that row) is rolled back
    // when this call started the transaction and passes on.
    void GrabarDatosEmpresa(Tdmescritura& dm) const;
    // GrabarDatosEmpresa on the program's write data module; a failure is
    // reported with AvisarErrorAlGuardar. Answers whether the row was saved.
    bool ActualizarDatosEmpresa();
    // "Se produjo un error al intentar guardar la configuración del sistema."
    static void AvisarErrorAlGuardar();
    // Recalculates the sale prices of every article with the four stored
    // general margins (ACTUALIZAR_MARGENES 'G', 0). On failure rolls back what
    // it started and passes the error on, so no caller reports success.
    void ActualizarMargenes();
    // Recalculates the prices from the general discounts
    // (ACTUALIZAR_PRECIO_ARTICULOS 'G', -1); failures as ActualizarMargenes.
    void ActualizarDescuentos();
    // The same two on another write data module (a price recomputation on a
    // connection of its own); they only read the stored values.
    void ActualizarMargenes(Tdmescritura& dm) const;
    void ActualizarDescuentos(Tdmescritura& dm) const;

    // ---- the update-check timer ----
    // (Re)arms the timer: creates it the first time (it lives as long as this
    // object), disables it, and when Check_Update is 'S' sets its interval to
    // Frec_Check_Update minutes and enables it. A frequency of 0 or less
    // leaves it disabled, so it never fires. Settings are read fresh; a NULL
    // one shows its message and aborts silently with the timer disabled.
    void Iniciar_Control_Update();
    // One check: disables the timer, runs the installed check (see
    // SetVerificacionActualizaciones) and, when the timer was armed, enables
    // it again once the check ends normally (a full interval later). An error of the check passes on and leaves the
    // timer off until the next Iniciar_Control_Update.
    void Verificar_Actualizaciones();
    // The timer's handler: Verificar_Actualizaciones, guarded (errors go to
    // the application's exception handling).
    void FTimerTimer();
    // nullptr until the first Iniciar_Control_Update.
    QTimer* Timer() const { return FTimer.get(); }
    // What a check does while the timer is off (count the pending packages,
    // offer them, open the update window): the update library installs it at
    // start-up. Without one, a check does nothing.
    static void SetVerificacionActualizaciones(std::function<void()> verificar);

    // The value of a configuracion column (the first row); NULL or no row
    // shows the incomplete-configuration message and aborts silently.
    QVariant GetValorConfiguracion(const QString& column) const;
    // A column of the last applied package of that tipo; NULL or no row: an
    // invalid QVariant (the typed properties turn it into their zero).
    QVariant GetValorActualizacion(const QString& column, const QString& tipo) const;

private:
    QString texto(const char* column) const;
    double numero(const char* column) const;
    int entero(const char* column) const;
    // The stored values that ActualizarDatosEmpresa writes.
    struct Valores {
        QString Empresa, Direccion, Telefono, EMail, Localidad, Provincia, CUIT,
            Codigo_Postal, Logo, Codigo_Cliente, Clave;
        double Descuento[3] = {0, 0, 0};
        QString Lista_Precio[4];
        double Margen[4] = {0, 0, 0, 0};
        QString Vis_Precio_Compra, Vis_Precio_Compra_ABM, Vis_Precio_Compra_Sin_IVA;
        QString Vis_Lista_Precio[4];
        QString Actualizacion_Automatica;
        int Lista_Precio_Predeterminada = 0;
        QString FTP_Servidor, FTP_Usuario, FTP_ClaveUsuario;
        int FTP_Puerto = 0;
        bool FTP_Passive_mode = false;
        QString WS_WSDL, WS_URL, Check_Update;
        int Frec_Check_Update = 0;
    } m;
    std::unique_ptr<TIniFile> FiniServer;
    std::unique_ptr<QTimer> FTimer;
    // The timer's on/off switch: an interval of 0 never runs it.
    void HabilitarTimer(bool habilitar);
};

// The two configuration singletons, created at start-up before the data
// modules and kept for the whole run (nullptr outside that span).
extern TconfiguracionLocal* configuracionLocal;
extern TconfiguracionServer* configuracionServer;

// Creates configuracionLocal, then configuracionServer; the first failure
// throws with its message. LiberarConfiguracion frees them in the same order,
// clearing each reference before the object goes.
void CrearConfiguracion();
void LiberarConfiguracion();
