#pragma once

#include "ZaqAccesoPermisos.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>

class TIBDatabase;
class TIBQuery;
class TIBTransaction;
class TAutorizacion;

// The access model for programs whose users log in: a session (user, company,
// branch, the user's groups), the user's record, the connection every check
// runs on, and the access object that the framework windows consult.
//
// Permissions are granted to user groups per branch in the tables prefixed
// usr_ of the database the connection opens; the catalog database has none
// of them and the catalog client attaches no access object, so its windows run
// without checks.
//
// Every value that reaches the engine (ids, names, passwords, descriptions) is
// a bound parameter; a password never appears in a statement text or in the
// security log.
//
// The user table carries, besides the columns the model always read, a column
// CODIGO_TARJETA: the text an authorizer's bar-code card reads as. Card
// authorization compares the scanned text with it.

// The connection the checks run on: a database given by the caller (never
// opened, closed or released by this object) and a read-committed, no-wait
// transaction of its own.
class TConexionDBUsuario {
public:
    // Runs Conectar.
    explicit TConexionDBUsuario(TIBDatabase* pIDBUsuario);
    // Releases the transaction (rolled back when active). The database is the
    // caller's and stays as it is.
    ~TConexionDBUsuario();
    TConexionDBUsuario(const TConexionDBUsuario&) = delete;
    TConexionDBUsuario& operator=(const TConexionDBUsuario&) = delete;

    // Keeps the database and creates the transaction on it. A database that is
    // missing or not connected: "Ocurrió un error al conectar la base de
    // datos." (error box) and this object keeps no database; every later use
    // then fails with a clear error instead of reaching a dangling one.
    void Conectar(TIBDatabase* pIDBUsuario);
    // Disconnects the database, when one is kept and connected.
    void Desconectar();
    // Starts the transaction when it is not active.
    void AbrirTransaccion();
    // Rolls the transaction back when it is active.
    void CerrarTransaccion();
    // Commits the transaction when it is active.
    void CommitTransaccion();

    // Nullptr when Conectar failed.
    TIBDatabase* IDBUsuario() const { return FIDBUsuario; }
    TIBTransaction* IBTUsuario() const { return FIBTUsuario.get(); }
    bool Conectada() const { return FIDBUsuario != nullptr; }

    // A query on this connection's database and transaction; throws a clear
    // error when Conectar failed.
    std::unique_ptr<TIBQuery> NuevaConsulta() const;

    // The query frame every read shares: starts the transaction (when
    // `abrir`), prepares and opens `sql` with `parametros` bound, hands the
    // open query to `leer`, closes it and rolls the transaction back when
    // active (when `cerrar`) - on failure as well, after which the failure
    // goes on to the caller.
    void Consultar(const QString& sql, const QVariantMap& parametros,
                   const std::function<void(TIBQuery&)>& leer, bool abrir = true, bool cerrar = true) const;

private:
    TIBDatabase* FIDBUsuario = nullptr;
    std::unique_ptr<TIBTransaction> FIBTUsuario;
};

// A user's own record.
class TUsuario {
public:
    TUsuario(int pIdUsuario, const QString& pNombreUsuario, const QStringList& pListIdsGrupoUsuario,
             bool pPermiteSyncPass);
    explicit TUsuario(int pIdUsuario);

    int IdUsuario() const { return FIdUsuario; }
    void SetIdUsuario(int v) { FIdUsuario = v; }
    // The user's group ids, as decimal texts.
    const QStringList& IdsGrupoUsuario() const { return FListIdsGrupoUsuario; }
    void SetIdsGrupoUsuario(const QStringList& v) { FListIdsGrupoUsuario = v; }
    // The branch ids collected by the last AccesoAForm.
    const QStringList& IdsSucursalUsuario() const { return FListIdsSucursalUsuario; }
    void SetIdsSucursalUsuario(const QStringList& v) { FListIdsSucursalUsuario = v; }
    const QString& NombreUsuario() const { return FNombreUsuario; }
    void SetNombreUsuario(const QString& v) { FNombreUsuario = v; }
    bool PermiteSyncPass() const { return FPermiteSyncPass; }
    void SetPermiteSyncPass(bool v) { FPermiteSyncPass = v; }

private:
    int FIdUsuario = 0;
    QStringList FListIdsGrupoUsuario;
    QStringList FListIdsSucursalUsuario;
    QString FNombreUsuario;
    bool FPermiteSyncPass = false;
};

// The logged-in user's session. Owns its connection and its user object.
class TSesionUsuario {
public:
    // Session control off, nothing read yet: the user object holds the id
    // only and the company and branch names are empty.
    TSesionUsuario(int pIdUsuario, int pIdEmpresa, int pIdSucursal, TIBDatabase* pIDBUsuario);
    ~TSesionUsuario();
    TSesionUsuario(const TSesionUsuario&) = delete;
    TSesionUsuario& operator=(const TSesionUsuario&) = delete;

    // Loads the user's record, then ObtenerGruposUsuario.
    void ObtenerDatos();
    // Replaces the user's group list by the groups of the session's company
    // (company 1 when it is -1), each once, in id order.
    void ObtenerGruposUsuario();

    TConexionDBUsuario& BDUsuario() const { return *FObjDBUsuario; }
    TUsuario& Usuario() const { return *FObjUsuario; }

    int IdUsuario() const { return FIdUsuario; }
    void SetIdUsuario(int v) { FIdUsuario = v; }
    int IdEmpresa() const { return FIdEmpresa; }
    void SetIdEmpresa(int v) { FIdEmpresa = v; }
    int IdSucursal() const { return FIdSucursal; }
    // Stores the branch and loads the company and branch names (both kept
    // when the pair is not found).
    void SetIdSucursal(int v);
    const QString& Empresa() const { return FEmpresa; }
    void SetEmpresa(const QString& v) { FEmpresa = v; }
    const QString& Sucursal() const { return FSucursal; }
    void SetSucursal(const QString& v) { FSucursal = v; }
    double TimeUltAccion() const { return FTimeUltAccion; }
    void SetTimeUltAccion(double v) { FTimeUltAccion = v; }
    // When false the grant checks answer yes without asking the database.
    bool HacerControlSesion() const { return FHacerControlSesion; }
    void SetHacerControlSesion(bool v) { FHacerControlSesion = v; }

    // The groups (reloaded) joined by ", "; empty for none.
    QString IdsGruposUsuario();
    // The groups are reloaded as well; then the branches of the last
    // AccesoAForm joined by ", ".
    QString IdsSucursalUsuario();
    QString NombreUsuario() const { return FObjUsuario->NombreUsuario(); }

private:
    void ObtenerEmpresaSucursal();

    std::unique_ptr<TConexionDBUsuario> FObjDBUsuario;
    int FIdUsuario = 0;
    int FIdEmpresa = 0;
    int FIdSucursal = 0;
    std::unique_ptr<TUsuario> FObjUsuario;
    double FTimeUltAccion = 0;
    bool FHacerControlSesion = false;
    QString FEmpresa;
    QString FSucursal;
};

// The access object a framework window consults while it is open: what the
// session user may do with a module, a window or a functionality in the
// session's branch, the window's six list permissions and its security log.
// Neither the session nor the connection is owned; both must outlive it.
// Its checks share the connection's transaction and roll it back at their
// end, so none may run while the caller keeps uncommitted work there.
class TAcceso : public IAccesoPermisos {
public:
    TAcceso(TSesionUsuario* pSesionUsuario, TConexionDBUsuario* pConexionDBUsuario);
    ~TAcceso() override;
    TAcceso(const TAcceso&) = delete;
    TAcceso& operator=(const TAcceso&) = delete;

    // Id of the window (module) of that name. Not registered (or a NULL id):
    // "Configuración de sistema incompleta." and a silent abort.
    int ObtenerIdForm(const QString& pForm) override;
    int ObtenerIdModulo(const QString& pModulo);
    void ReasignarIdForm(const QString& pForm);

    bool AccesoAModulo(int pIdModulo);
    // Starts the module's program with the arguments user, company and branch
    // when AccesoAModulo allows it (a program that cannot be started is said);
    // otherwise "Acceso Denegado.".
    void InvocarModuloExe(int pId_Modulo, const QString& Path_NombreExe);
    // May the user open the window in the session's branch; the branches in
    // which the user has it become the user's IdsSucursalUsuario.
    bool AccesoAForm(const QString& pForm);
    // Has the user the permission column pAccion ("PERMISO_INS", ...) on the
    // window in the session's branch; says why not in a message.
    bool TieneAccesoAForm(const QString& pForm, const QString& pAccion);
    // May the user use the functionality now, asking for an authorization
    // when the user's groups grant it only with one; logs its use when the
    // functionality is logged. A use that must be logged and whose log row
    // cannot be written is refused.
    bool AccesoAFuncionalidad(int pIdFuncionalidad, const QString& pDescripcionAdicional = QString());
    // 'N' no access, 'S' access, 'A' access after an authorization.
    QChar TieneAccesoAFuncionalidad(int pIdFuncionalidad);
    // A user of no group of the session's company may run none.
    bool AccesoAListadoPersonalizado(int pIdListadoPersonalizado);

    // Writes one security-log row (today, now, the action, Id_Form, the user -
    // the session user when pIdUsuario is -1 - the description and who
    // authorized) and commits it. Answers false after a failure, which is
    // rolled back and reported ("Ocurrió un error al registrar la operación
    // del usuario.").
    bool Registrar_Seg_Log_Usuario(int pAccion, const QString& pDescripcion) override;
    bool Registrar_Seg_Log_Usuario(int pAccion, const QString& pDescripcion,
                                   const QString& pResponsableAutorizacion, int pIdUsuario = -1);
    void Hacer_Commit_Registro_Seg();
    void Hacer_Rollback_Registro_Seg();

    // The six list permissions of the window, read from the database at every
    // read; with session control off, yes without asking. No grant of the
    // window to any group of the user: "Acceso denegado." and a silent abort.
    bool Puede_Insertar() override;
    bool Puede_Eliminar() override;
    bool Puede_Modificar() override;
    bool Puede_Visualizar() override;
    bool Puede_Imprimir() override;
    bool Puede_Refrescar() override;
    // The window's HABILITAR_SEG_LOG is 'S'.
    bool Hacer_Log_Seg() override;
    // Company and branch names joined by " - ".
    QString DatosLogin() const;

    int Id_Modulo() const { return FIdModulo; }
    void SetId_Modulo(int v) { FIdModulo = v; }
    int Id_Form() const override { return FIdForm; }
    void SetId_Form(int v) override { FIdForm = v; }

    TAutorizacion& Autorizacion() const { return *FAutorizacion; }

private:
    bool PermisoForm(const char* columna);
    QString ObtenerDatoForm(const char* columna);
    int IdPorNombre(const QString& sql, const QString& nombre);

    TConexionDBUsuario* FObjDBUsuario;
    TSesionUsuario* FObjSesionUsuario;
    int FIdModulo = 0;
    int FIdForm = 0;
    std::unique_ptr<TAutorizacion> FAutorizacion;
};

// Asks for the consent of a user entitled to authorize a functionality in
// the session's branch. Its queries run on the session's connection; they
// start its transaction when idle and leave it to the access object's checks
// to end.
class TAutorizacion {
public:
    explicit TAutorizacion(TSesionUsuario* pSesionUsuario);
    ~TAutorizacion();
    TAutorizacion(const TAutorizacion&) = delete;
    TAutorizacion& operator=(const TAutorizacion&) = delete;

    // The session user authorizes himself when he is an authorizer; otherwise
    // the authorization dialog asks for one.
    bool SolicitarAutorizacion(int pIdFuncionalidad);
    // Is that user an authorizer of the functionality in the branch.
    bool UsuarioAutorizado(int pIdFuncionalidad, int pIdUsuario, int pIdSucursal);
    // Is the user with that name and password one.
    bool UsuarioAutorizado(int pIdFuncionalidad, const QString& pUsuario, const QString& pClave, int pIdSucursal);
    // Does the scanned card (CODIGO_TARJETA) belong to one. An empty card
    // belongs to nobody.
    bool UsuarioAutorizadoPorTarjeta(int pIdFuncionalidad, const QString& pClaveCodigoBarra, int pIdSucursal);
    void Limpiar();

    // Offered to the caller; no operation of the model uses it.
    TIBTransaction* TransAutoriza() const { return FTransAutoriza.get(); }
    TSesionUsuario* SesionUsuario() const { return FSesionUsuario; }
    const QString& Descripcion() const { return FDescripcion; }
    const QString& ResponsableAutorizacion() const { return FResponsableAutorizacion; }

    // How the dialog is asked (replaceable in tests); by default
    // TfrmAutorizacion::Autoriza with the application's active window.
    using TPedirAutorizacion = std::function<bool(TAutorizacion&, int pIdFuncionalidad)>;
    static void SetPedirAutorizacion(TPedirAutorizacion pedir);

private:
    bool Autorizador(const QString& condicion, const QVariantMap& parametros, int pIdFuncionalidad,
                     int pIdSucursal, QString* nombre);

    std::unique_ptr<TIBTransaction> FTransAutoriza;
    TSesionUsuario* FSesionUsuario;
    QString FDescripcion;
    QString FResponsableAutorizacion;
};
