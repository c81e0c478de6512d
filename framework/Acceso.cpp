/*
 * Checks a logged-in user's rights against the user tables and records the uses that must leave a
 * trace. TConexionDBUsuario holds the user database and one read-committed transaction. Its
 * Consultar is the path that almost every query takes: start the transaction, bind, open, let a
 * callback read, and then roll back, unless the caller keeps the transaction open. TSesionUsuario
 * loads the user, the user's groups and the company and branch names. TAcceso answers module,
 * form, action, functionality and custom-listing checks and shows its own messages; some checks
 * stop through Abort(). TAutorizacion finds a user allowed to authorize a functionality and
 * remembers who that user was.
 */
#include "Acceso.h"

#include "FAutorizacion.h"

#include "Clock.h"
#include "Exception.h"
#include "IBDatabase.h"
#include "IBQuery.h"
#include "IBTransaction.h"
#include "MessageDlg.h"
#include "Shell.h"

#include <QApplication>

namespace {

// These messages are shared by the checks; kIncompleta goes with an Abort() when a form, a module
// or a form datum is not configured.
const QString kIncompleta = QStringLiteral("Configuración de sistema incompleta.");
const QString kDenegado = QStringLiteral("Acceso denegado.");

// The joins that lead from a window grant to the user and the branch.
const QString kJoinModulo =
    QStringLiteral(" inner join usr_acceso_a_modulo am on (am.id_usr_acceso_a_modulo = af.id_usr_acceso_a_modulo) ");
const QString kJoinGrupo =
    QStringLiteral(" inner join usr_grupo_usuario gu on (gu.id_usr_grupo_usuario = am.id_usr_grupo_usuario) ");
const QString kJoinUsuarioGrupo =
    QStringLiteral(" inner join usr_usuario_grupousuario ugu on (gu.id_usr_grupo_usuario = ugu.id_usr_grupo_usuario) ");
const QString kJoinSucursal = QStringLiteral(
    " inner join usr_grupousuario_sucursal gus on (gus.id_usr_usuario_grupousuario = ugu.id_usr_usuario_grupousuario) ");

// Puts each SQL clause on a line of its own by joining the parts with newlines.
QString lineas(std::initializer_list<QString> partes)
{
    return QStringList(partes).join(QLatin1Char('\n'));
}

// The rows of a user's grants of the current window (module and form).
QString consultaGrantsDeForm()
{
    return lineas({QStringLiteral(" Select * From usr_acceso_a_form af "), kJoinModulo, kJoinGrupo, kJoinUsuarioGrupo,
                   kJoinSucursal, QStringLiteral(" where (ugu.id_usr_usuario = :id_usuario) "),
                   QStringLiteral(" and (am.id_usr_modulo_sistema = :id_modulo) "),
                   QStringLiteral(" and (af.id_usr_form_sistema = :id_form) ")});
}

// Binds each value by its variant type. Int, QDate and QTime keep their type; anything else goes
// as text, so a bool true would be bound as "true".
void bind(TIBQuery& q, const QVariantMap& parametros)
{
    for (auto it = parametros.cbegin(); it != parametros.cend(); ++it) {
        TParam& p = q.ParamByName(it.key());
        const QVariant& v = it.value();
        switch (v.typeId()) {
        case QMetaType::Int: p.SetAsInteger(v.toInt()); break;
        case QMetaType::QDate: p.SetAsDate(v.toDate()); break;
        case QMetaType::QTime: p.SetAsTime(v.toTime()); break;
        default: p.SetAsString(v.toString()); break;
        }
    }
}

// A function-local static, built on first use, holds one authorization prompt for the whole
// program. SetPedirAutorizacion replaces it; when it is empty, the authorization window is used.
TAutorizacion::TPedirAutorizacion& pedirAutorizacion()
{
    static TAutorizacion::TPedirAutorizacion pedir;
    return pedir;
}

} // namespace

// ---- TConexionDBUsuario ----

TConexionDBUsuario::TConexionDBUsuario(TIBDatabase* pIDBUsuario)
{
    // A null or closed database shows a message and leaves the object with no database, so later
    // queries throw.
    Conectar(pIDBUsuario);
}

TConexionDBUsuario::~TConexionDBUsuario()
{
    // A destructor must not throw, so an open transaction is rolled back and any failure doing so
    // is swallowed.
    try {
        CerrarTransaccion();
    } catch (...) {
        // The transaction's own destructor releases what is left.
    }
}

void TConexionDBUsuario::Conectar(TIBDatabase* pIDBUsuario)
{
    // Everything is cleared first, so a failed reconnection leaves nothing of the previous
    // database behind.
    FIBTUsuario.reset();
    FIDBUsuario = nullptr;
    if (!pIDBUsuario || !pIDBUsuario->Connected()) {
        MessageDlg(QStringLiteral("Ocurrió un error al conectar la base de datos."), mtError, mbOK);
        return;
    }
    auto t = std::make_unique<TIBTransaction>(pIDBUsuario);
    // Reads see rows committed by others, in their latest committed version, and a lock conflict
    // fails at once instead of waiting.
    t->Params() << QStringLiteral("read_committed") << QStringLiteral("rec_version") << QStringLiteral("nowait");
    // The transaction and the database are set together, so whenever FIDBUsuario is set,
    // FIBTUsuario is too.
    FIBTUsuario = std::move(t);
    FIDBUsuario = pIDBUsuario;
}

void TConexionDBUsuario::Desconectar()
{
    if (FIDBUsuario && FIDBUsuario->Connected())
        FIDBUsuario->Close();
}

void TConexionDBUsuario::AbrirTransaccion()
{
    if (!FIBTUsuario)
        throw Exception(QStringLiteral("La conexión de usuarios no tiene una base de datos abierta."));
    // Calling this while a transaction is already open does nothing, which lets several queries
    // share one open transaction.
    if (!FIBTUsuario->InTransaction())
        FIBTUsuario->StartTransaction();
}

void TConexionDBUsuario::CerrarTransaccion()
{
    // This rolls back, and it does nothing when no transaction is open. The user queries only
    // read, so rolling back just ends the transaction; writes must go through CommitTransaccion.
    if (FIBTUsuario && FIBTUsuario->InTransaction())
        FIBTUsuario->Rollback();
}

void TConexionDBUsuario::CommitTransaccion()
{
    if (FIBTUsuario && FIBTUsuario->InTransaction())
        FIBTUsuario->Commit();
}

std::unique_ptr<TIBQuery> TConexionDBUsuario::NuevaConsulta() const
{
    if (!FIDBUsuario)
        throw Exception(QStringLiteral("La conexión de usuarios no tiene una base de datos abierta."));
    // The caller owns the query. It runs on the shared transaction, not on one of its own.
    auto q = std::make_unique<TIBQuery>();
    q->SetDatabase(FIDBUsuario);
    q->SetTransaction(FIBTUsuario.get());
    return q;
}

void TConexionDBUsuario::Consultar(const QString& sql, const QVariantMap& parametros,
                                   const std::function<void(TIBQuery&)>& leer, bool abrir, bool cerrar) const
{
    std::unique_ptr<TIBQuery> q = NuevaConsulta();
    // Consultar is const, yet it starts and ends the shared transaction, so it casts away const to
    // do so.
    auto* self = const_cast<TConexionDBUsuario*>(this);
    try {
        if (abrir)
            self->AbrirTransaccion();
        q->SetSQL(sql);
        bind(*q, parametros);
        q->Open();
        leer(*q);
        q->Close();
    } catch (...) {
        if (cerrar) {
            try {
                self->CerrarTransaccion();
            } catch (...) {
            }
        }
        throw;
    }
    // With cerrar false the transaction stays open for the caller's next query, as
    // AccesoAFuncionalidad and TAutorizacion need.
    if (cerrar)
        self->CerrarTransaccion();
}

// ---- TUsuario ----

TUsuario::TUsuario(int pIdUsuario, const QString& pNombreUsuario, const QStringList& pListIdsGrupoUsuario,
                   bool pPermiteSyncPass)
    : FIdUsuario(pIdUsuario)
    , FListIdsGrupoUsuario(pListIdsGrupoUsuario)
    , FNombreUsuario(pNombreUsuario)
    , FPermiteSyncPass(pPermiteSyncPass)
{
}

// Only the id is set here; the name, the sync flag and the groups come later from ObtenerDatos.
TUsuario::TUsuario(int pIdUsuario)
    : FIdUsuario(pIdUsuario)
{
}

// ---- TSesionUsuario ----

TSesionUsuario::TSesionUsuario(int pIdUsuario, int pIdEmpresa, int pIdSucursal, TIBDatabase* pIDBUsuario)
    : FObjDBUsuario(std::make_unique<TConexionDBUsuario>(pIDBUsuario))
    , FIdUsuario(pIdUsuario)
    , FIdEmpresa(pIdEmpresa)
    , FIdSucursal(pIdSucursal)
    , FObjUsuario(std::make_unique<TUsuario>(pIdUsuario))
{
}

TSesionUsuario::~TSesionUsuario() = default;

void TSesionUsuario::ObtenerDatos()
{
    FObjDBUsuario->Consultar(
        lineas({QStringLiteral(" Select * from usr_usuario u "),
                QStringLiteral(" where (u.id_usr_usuario = :id_usuario) ")}),
        {{QStringLiteral("id_usuario"), FIdUsuario}}, [this](TIBQuery& q) {
            // An unknown user leaves the TUsuario as it was built.
            if (q.IsEmpty())
                return;
            FObjUsuario->SetIdUsuario(q.FieldByName(QStringLiteral("ID_USR_USUARIO")).AsInteger());
            FObjUsuario->SetNombreUsuario(q.FieldByName(QStringLiteral("NOMBRE")).AsString());
            FObjUsuario->SetPermiteSyncPass(
                q.FieldByName(QStringLiteral("PERMITE_SINCRONIZAR_PASS")).AsString() == QLatin1String("S"));
        });
    ObtenerGruposUsuario();
}

void TSesionUsuario::ObtenerGruposUsuario()
{
    QStringList grupos;
    FObjDBUsuario->Consultar(
        lineas({QStringLiteral(" Select * from usr_Usuario_GrupoUsuario ugu "),
                QStringLiteral(" inner join usr_grupousuario_sucursal gus on ugu.id_usr_usuario_grupousuario = "
                               "gus.id_usr_usuario_grupousuario "),
                QStringLiteral(" inner join sucursal s on gus.id_sucursal = s.id_sucursal "),
                QStringLiteral(" where (ugu.id_usr_usuario = :id_usuario) "),
                QStringLiteral(" and (s.id_empresa = :id_empresa) "),
                QStringLiteral(" order by ugu.id_usr_grupo_usuario, gus.id_sucursal ")}),
        {{QStringLiteral("id_usuario"), FIdUsuario}, {QStringLiteral("id_empresa"), FIdEmpresa == -1 ? 1 : FIdEmpresa}},
        [&grupos](TIBQuery& q) {
            for (; !q.Eof(); q.Next()) {
                const QString id = q.FieldByName(QStringLiteral("ID_USR_GRUPO_USUARIO")).AsString();
                // The rows are ordered by group and then branch, so a group with several branches
                // repeats. Each group is kept once, in the order it is first seen.
                if (!grupos.contains(id))
                    grupos << id;
            }
        });
    FObjUsuario->SetIdsGrupoUsuario(grupos);
}

void TSesionUsuario::SetIdSucursal(int v)
{
    FIdSucursal = v;
    // Setting the branch also reloads the company and branch names shown by DatosLogin.
    ObtenerEmpresaSucursal();
}

void TSesionUsuario::ObtenerEmpresaSucursal()
{
    FObjDBUsuario->Consultar(
        QStringLiteral(" select e.nombre_comercial, s.nombre as Sucursal from empresa e inner join sucursal s on "
                       "e.id_empresa = s.id_empresa  where e.id_empresa  = :id_empresa and s.id_sucursal = :id_sucursal"),
        {{QStringLiteral("id_empresa"), FIdEmpresa}, {QStringLiteral("id_sucursal"), FIdSucursal}},
        [this](TIBQuery& q) {
            // With no match for the company and branch pair, the previous names stay.
            if (q.IsEmpty())
                return;
            FEmpresa = q.FieldByName(QStringLiteral("NOMBRE_COMERCIAL")).AsString();
            FSucursal = q.FieldByName(QStringLiteral("SUCURSAL")).AsString();
        });
}

QString TSesionUsuario::IdsGruposUsuario()
{
    // The groups are reloaded each time, so the answer follows the database, for example "3, 7".
    ObtenerGruposUsuario();
    return FObjUsuario->IdsGrupoUsuario().join(QStringLiteral(", "));
}

QString TSesionUsuario::IdsSucursalUsuario()
{
    ObtenerGruposUsuario();
    // ObtenerGruposUsuario does not touch the branch list; the list joined here is the one the
    // last AccesoAForm stored.
    return FObjUsuario->IdsSucursalUsuario().join(QStringLiteral(", "));
}

// ---- TAcceso ----

TAcceso::TAcceso(TSesionUsuario* pSesionUsuario, TConexionDBUsuario* pConexionDBUsuario)
    : FObjDBUsuario(pConexionDBUsuario)
    , FObjSesionUsuario(pSesionUsuario)
    , FAutorizacion(std::make_unique<TAutorizacion>(pSesionUsuario))
{
}

TAcceso::~TAcceso() = default;

// Takes the first column of the first row. No row, or a null value, shows kIncompleta and stops
// through Abort() instead of answering 0.
int TAcceso::IdPorNombre(const QString& sql, const QString& nombre)
{
    bool hay = false;
    int id = 0;
    FObjDBUsuario->Consultar(sql, {{QStringLiteral("nombre"), nombre}}, [&](TIBQuery& q) {
        if (q.IsEmpty() || q.Fields(0).IsNull())
            return;
        hay = true;
        id = q.Fields(0).AsInteger();
    });
    if (!hay) {
        MessageDlg(kIncompleta, mtInformation, mbOK);
        Abort();
    }
    return id;
}

int TAcceso::ObtenerIdForm(const QString& pForm)
{
    return IdPorNombre(
        QStringLiteral(" Select f.id_usr_form_sistema From usr_form_sistema f where (f.nombre = :nombre)"), pForm);
}

int TAcceso::ObtenerIdModulo(const QString& pModulo)
{
    return IdPorNombre(QStringLiteral(" Select m.id_usr_modulo_sistema from USR_MODULO_SISTEMA m where "
                                      "(m.nombre_de_muestra = :nombre)"),
                       pModulo);
}

void TAcceso::ReasignarIdForm(const QString& pForm)
{
    FIdForm = ObtenerIdForm(pForm);
}

bool TAcceso::AccesoAModulo(int pIdModulo)
{
    // When the session does not control access, every module is allowed.
    if (!FObjSesionUsuario->HacerControlSesion())
        return true;
    bool hay = false;
    FObjDBUsuario->Consultar(
        lineas({QStringLiteral(" select * from usr_acceso_a_modulo am "), kJoinGrupo, kJoinUsuarioGrupo, kJoinSucursal,
                QStringLiteral(" where (am.id_usr_modulo_sistema = :id_modulo) "),
                QStringLiteral(" and (ugu.id_usr_usuario = :id_usuario) "),
                QStringLiteral(" and (gus.id_sucursal = :id_sucursal) ")}),
        {{QStringLiteral("id_modulo"), pIdModulo},
         {QStringLiteral("id_usuario"), FObjSesionUsuario->IdUsuario()},
         {QStringLiteral("id_sucursal"), FObjSesionUsuario->IdSucursal()}},
        [&hay](TIBQuery& q) { hay = !q.IsEmpty(); });
    return hay;
}

void TAcceso::InvocarModuloExe(int pId_Modulo, const QString& Path_NombreExe)
{
    if (!AccesoAModulo(pId_Modulo)) {
        MessageDlg(QStringLiteral("Acceso Denegado."), mtInformation, mbOK);
        return;
    }
    // The program is started with three arguments, in this order: the user, company and branch
    // ids.
    if (!os::CurrentShell().StartDetached(Path_NombreExe,
                                          {QString::number(FObjSesionUsuario->IdUsuario()),
                                           QString::number(FObjSesionUsuario->IdEmpresa()),
                                           QString::number(FObjSesionUsuario->IdSucursal())}))
        MessageDlg(QStringLiteral("No se pudo iniciar el programa %1.").arg(Path_NombreExe), mtError, mbOK);
}

bool TAcceso::AccesoAForm(const QString& pForm)
{
    QStringList sucursales;
    bool acceso = false;
    // Whatever happens, the branches found become the user's.
    struct AlFinal {
        TUsuario& usuario;
        QStringList& lista;
        ~AlFinal() { usuario.SetIdsSucursalUsuario(lista); }
    } alFinal{FObjSesionUsuario->Usuario(), sucursales};

    // The form id is looked up before the session check, so an unknown form stops through Abort()
    // even when access is not controlled.
    const int idForm = ObtenerIdForm(pForm);
    if (!FObjSesionUsuario->HacerControlSesion())
        return true;
    const int sucursal = FObjSesionUsuario->IdSucursal();
    FObjDBUsuario->Consultar(
        lineas({QStringLiteral(" select * from usr_acceso_a_form af "), kJoinModulo, kJoinGrupo, kJoinUsuarioGrupo,
                kJoinSucursal, QStringLiteral(" inner join sucursal  s on (gus.id_sucursal = s.id_sucursal) "),
                QStringLiteral(" where (af.id_usr_form_sistema = :id_form) "),
                QStringLiteral(" and (ugu.id_usr_usuario = :id_usuario) "),
                QStringLiteral(" and (am.id_usr_modulo_sistema = :id_modulo) "),
                QStringLiteral(" and (s.id_empresa = :id_empresa) ")}),
        {{QStringLiteral("id_form"), idForm},
         {QStringLiteral("id_usuario"), FObjSesionUsuario->IdUsuario()},
         {QStringLiteral("id_modulo"), FIdModulo},
         {QStringLiteral("id_empresa"), FObjSesionUsuario->IdEmpresa()}},
        [&](TIBQuery& q) {
            // Every branch in the company where the user's groups hold this form of this module is
            // collected. Access is granted only when the session's branch is among them.
            for (; !q.Eof(); q.Next()) {
                const TField& id = q.FieldByName(QStringLiteral("ID_SUCURSAL"));
                if (!sucursales.contains(id.AsString()))
                    sucursales << id.AsString();
                if (!id.IsNull() && id.AsInteger() == sucursal)
                    acceso = true;
            }
        });
    return acceso;
}

bool TAcceso::TieneAccesoAForm(const QString& pForm, const QString& pAccion)
{
    // Unlike PermisoForm, this check runs whether or not the session controls access.
    const int idForm = ObtenerIdForm(pForm);
    bool filas = false;
    bool permitido = false;
    const int sucursal = FObjSesionUsuario->IdSucursal();
    FObjDBUsuario->Consultar(
        lineas({QStringLiteral(" Select * From usr_acceso_a_form af "), kJoinModulo, kJoinGrupo, kJoinUsuarioGrupo,
                kJoinSucursal, QStringLiteral(" where (af.id_usr_form_sistema = :id_form) "),
                QStringLiteral(" and (ugu.id_usr_usuario = :id_usuario) "),
                QStringLiteral(" and (am.id_usr_modulo_sistema = :id_modulo) ")}),
        {{QStringLiteral("id_form"), idForm},
         {QStringLiteral("id_usuario"), FObjSesionUsuario->IdUsuario()},
         {QStringLiteral("id_modulo"), FIdModulo}},
        [&](TIBQuery& q) {
            for (; !q.Eof(); q.Next()) {
                filas = true;
                // The action column is looked up by name; a name that is not a column grants
                // nothing.
                const TField* columna = q.FindField(pAccion);
                if (q.FieldByName(QStringLiteral("ID_SUCURSAL")).AsInteger() == sucursal && columna
                    && columna->AsString() == QLatin1String("S"))
                    permitido = true;
            }
        });
    // With no row at all the answer is "Acceso denegado."; with rows but no "S" for the current
    // branch, a different message is shown.
    if (!filas)
        MessageDlg(kDenegado, mtInformation, mbOK);
    else if (!permitido)
        MessageDlg(QStringLiteral("El usuario no está autorizado para realizar la operación"), mtInformation, mbOK);
    return permitido;
}

QChar TAcceso::TieneAccesoAFuncionalidad(int pIdFuncionalidad)
{
    // 'N' means no grant; 'A' means a grant that needs authorization; 'S' means at least one grant
    // that does not. For example, rows with SOLICITA_AUTORIZACION "S" and then "N" give 'S'.
    QChar estado = QLatin1Char('N');
    FObjDBUsuario->Consultar(
        lineas({QStringLiteral(" select af.ID_USR_ACCESO_A_FUNCIONALIDAD, af.solicita_autorizacion from "
                               "usr_acceso_a_funcionalidad af "),
                QStringLiteral(" inner join usr_grupo_usuario gu on (gu.id_usr_grupo_usuario = af.id_usr_grupo_usuario) "),
                kJoinUsuarioGrupo, kJoinSucursal, QStringLiteral(" where (af.id_usr_funcionalidad = :id_funcionalidad) "),
                QStringLiteral(" and (ugu.id_usr_usuario = :id_usuario) "),
                QStringLiteral(" and (gus.id_sucursal = :id_sucursal) ")}),
        {{QStringLiteral("id_funcionalidad"), pIdFuncionalidad},
         {QStringLiteral("id_usuario"), FObjSesionUsuario->IdUsuario()},
         {QStringLiteral("id_sucursal"), FObjSesionUsuario->IdSucursal()}},
        [&estado](TIBQuery& q) {
            if (q.IsEmpty())
                return;
            estado = QLatin1Char('A');
            for (; !q.Eof(); q.Next())
                if (q.FieldByName(QStringLiteral("SOLICITA_AUTORIZACION")).AsString() == QLatin1String("N"))
                    estado = QLatin1Char('S');
        });
    return estado;
}

bool TAcceso::AccesoAFuncionalidad(int pIdFuncionalidad, const QString& pDescripcionAdicional)
{
    if (!FObjSesionUsuario->HacerControlSesion())
        return true;

    QString descripcion;
    bool registrar = false;
    // The transaction stays open after this read, to be ended later by Limpieza.
    FObjDBUsuario->Consultar(
        QStringLiteral(" Select f.Descripcion, f.habilitar_seg_log From usr_funcionalidad f where "
                       "f.id_usr_funcionalidad = :id_funcionalidad"),
        {{QStringLiteral("id_funcionalidad"), pIdFuncionalidad}},
        [&](TIBQuery& q) {
            if (q.IsEmpty())
                return;
            descripcion = q.FieldByName(QStringLiteral("DESCRIPCION")).AsString();
            registrar = q.FieldByName(QStringLiteral("HABILITAR_SEG_LOG")).AsString() == QLatin1String("S");
        },
        /*abrir=*/true, /*cerrar=*/false);
    const QChar estado = TieneAccesoAFuncionalidad(pIdFuncionalidad);

    // A refusal returns before Limpieza exists, so that transaction is not ended here.
    if (estado == QLatin1Char('N')) {
        QString texto = QStringLiteral("El usuario no está autorizado para ") + descripcion.toLower();
        if (!pDescripcionAdicional.isEmpty())
            texto += QLatin1Char(' ') + pDescripcionAdicional;
        MessageDlg(texto, mtInformation, mbOK);
        return false;
    }

    // The authorization's queries leave the connection's transaction open;
    // the check ends it, as every check does.
    struct Limpieza {
        TAutorizacion& a;
        TConexionDBUsuario& conexion;
        ~Limpieza()
        {
            a.Limpiar();
            try {
                conexion.CerrarTransaccion();
            } catch (...) {
            }
        }
    } limpieza{*FAutorizacion, *FObjDBUsuario};
    // Cleared before asking, so a responsible user from an earlier check cannot be carried into
    // this one.
    FAutorizacion->Limpiar();
    bool acceso = true;
    if (estado == QLatin1Char('A'))
        acceso = FAutorizacion->SolicitarAutorizacion(pIdFuncionalidad);
    if (acceso && registrar) {
        QString texto = descripcion;
        if (!pDescripcionAdicional.isEmpty())
            texto += QStringLiteral(" - ") + pDescripcionAdicional;
        // A use that must leave a trace is not allowed without one.
        acceso = Registrar_Seg_Log_Usuario(4, texto.left(500), FAutorizacion->ResponsableAutorizacion());
    }
    return acceso;
}

bool TAcceso::AccesoAListadoPersonalizado(int pIdListadoPersonalizado)
{
    if (!FObjSesionUsuario->HacerControlSesion())
        return true;
    // The groups are reloaded first so the check uses the groups as they stand in the database
    // now.
    FObjSesionUsuario->ObtenerGruposUsuario();
    const QStringList grupos = FObjSesionUsuario->Usuario().IdsGrupoUsuario();
    // No group, no listing: an empty "in ()" is not valid SQL.
    if (grupos.isEmpty())
        return false;
    QVariantMap parametros{{QStringLiteral("id_listado"), pIdListadoPersonalizado}};
    QStringList marcas;
    // One named parameter is made per group: groups "3" and "7" give "in (:g0, :g1)" bound to 3
    // and 7. A group id that is not a number binds as 0.
    for (int i = 0; i < grupos.size(); ++i) {
        const QString nombre = QStringLiteral("g%1").arg(i);
        marcas << QLatin1Char(':') + nombre;
        parametros.insert(nombre, grupos[i].toInt());
    }
    bool hay = false;
    FObjDBUsuario->Consultar(
        QStringLiteral(" Select alp.ID_USR_ACCESO_A_LISTADO_PERSO From USR_ACCESO_A_LISTADO_PERS alp Where "
                       "(alp.ID_USR_GRUPO_USUARIO in (")
            + marcas.join(QStringLiteral(", ")) + QStringLiteral(")) and  (alp.ID_LISTADOS_PROC_BD = :id_listado) "),
        parametros, [&hay](TIBQuery& q) { hay = !q.IsEmpty(); });
    return hay;
}

bool TAcceso::Registrar_Seg_Log_Usuario(int pAccion, const QString& pDescripcion)
{
    return Registrar_Seg_Log_Usuario(pAccion, pDescripcion, QString());
}

bool TAcceso::Registrar_Seg_Log_Usuario(int pAccion, const QString& pDescripcion,
                                        const QString& pResponsableAutorizacion, int pIdUsuario)
{
    // The insert runs on the shared transaction and commits it. Only std::exception is caught: it
    // rolls back, shows a message and answers false, while any other exception propagates.
    try {
        FObjDBUsuario->AbrirTransaccion();
        std::unique_ptr<TIBQuery> q = FObjDBUsuario->NuevaConsulta();
        q->SetSQL(lineas({QStringLiteral(" insert into USR_SEG_LOG_USUARIO "),
                          QStringLiteral(" (fecha, hora, accion, id_usr_form_sistema, id_usr_usuario, descripcion, "
                                         "Responsable_Autorizacion) "),
                          QStringLiteral(" values "),
                          QStringLiteral(" (:fecha, :hora, :accion, :id_form_sistema, :id_usuario, :descripcion, "
                                         ":Responsable_Autorizacion) ")}));
        // Date and time come from one Now() call, so the two always agree.
        const QDateTime ahora = Now();
        bind(*q, {{QStringLiteral("fecha"), ahora.date()},
                  {QStringLiteral("hora"), ahora.time()},
                  {QStringLiteral("accion"), pAccion},
                  {QStringLiteral("id_form_sistema"), FIdForm},
                  {QStringLiteral("id_usuario"), pIdUsuario == -1 ? FObjSesionUsuario->IdUsuario() : pIdUsuario},
                  {QStringLiteral("descripcion"), pDescripcion},
                  {QStringLiteral("Responsable_Autorizacion"), pResponsableAutorizacion}});
        q->ExecSQL();
        Hacer_Commit_Registro_Seg();
        return true;
    } catch (const std::exception&) {
        try {
            Hacer_Rollback_Registro_Seg();
        } catch (...) {
        }
        MessageDlg(QStringLiteral("Ocurrió un error al registrar la operación del usuario."), mtError, mbOK);
        return false;
    }
}

void TAcceso::Hacer_Commit_Registro_Seg()
{
    FObjDBUsuario->CommitTransaccion();
}

void TAcceso::Hacer_Rollback_Registro_Seg()
{
    FObjDBUsuario->CerrarTransaccion();
}

bool TAcceso::PermisoForm(const char* columna)
{
    // When the session does not control access, every operation is allowed.
    if (!FObjSesionUsuario->HacerControlSesion())
        return true;
    bool filas = false;
    bool permitido = false;
    const int sucursal = FObjSesionUsuario->IdSucursal();
    FObjDBUsuario->Consultar(consultaGrantsDeForm(),
                             {{QStringLiteral("id_usuario"), FObjSesionUsuario->IdUsuario()},
                              {QStringLiteral("id_modulo"), FIdModulo},
                              {QStringLiteral("id_form"), FIdForm}},
                             [&](TIBQuery& q) {
                                 for (; !q.Eof(); q.Next()) {
                                     filas = true;
                                     if (q.FieldByName(QStringLiteral("ID_SUCURSAL")).AsInteger() == sucursal
                                         && q.FieldByName(QString::fromLatin1(columna)).AsString() == QLatin1String("S"))
                                         permitido = true;
                                 }
                             });
    // No row shows "Acceso denegado." and stops through Abort(). Rows without "S" for the current
    // branch answer false, with no message.
    if (!filas) {
        MessageDlg(kDenegado, mtInformation, mbOK);
        Abort();
    }
    return permitido;
}

// Each Puede_ check reads one grant column of the current form through PermisoForm.
bool TAcceso::Puede_Insertar() { return PermisoForm("PERMISO_INS"); }
bool TAcceso::Puede_Eliminar() { return PermisoForm("PERMISO_DEL"); }
bool TAcceso::Puede_Modificar() { return PermisoForm("PERMISO_UPD"); }
bool TAcceso::Puede_Visualizar() { return PermisoForm("PERMISO_VISUALIZAR"); }
bool TAcceso::Puede_Imprimir() { return PermisoForm("PERMISO_IMPRIMIR"); }
bool TAcceso::Puede_Refrescar() { return PermisoForm("PERMISO_REFRESH"); }

QString TAcceso::ObtenerDatoForm(const char* columna)
{
    QString valor;
    bool hay = false;
    FObjDBUsuario->Consultar(
        lineas({QStringLiteral(" Select * From usr_form_sistema f "),
                QStringLiteral(" where (f.id_usr_form_sistema = :id_form) ")}),
        {{QStringLiteral("id_form"), FIdForm}}, [&](TIBQuery& q) {
            if (q.IsEmpty())
                return;
            const TField& f = q.FieldByName(QString::fromLatin1(columna));
            // A null value, or a form with no row, counts as missing and stops through Abort()
            // after kIncompleta.
            hay = !f.IsNull();
            valor = f.AsString();
        });
    if (!hay) {
        MessageDlg(kIncompleta, mtInformation, mbOK);
        Abort();
    }
    return valor;
}

bool TAcceso::Hacer_Log_Seg()
{
    return ObtenerDatoForm("HABILITAR_SEG_LOG") == QLatin1String("S");
}

QString TAcceso::DatosLogin() const
{
    // The result is the company name, " - ", then the branch name. Both are empty until
    // ObtenerEmpresaSucursal finds them.
    return FObjSesionUsuario->Empresa() + QStringLiteral(" - ") + FObjSesionUsuario->Sucursal();
}

// ---- TAutorizacion ----

TAutorizacion::TAutorizacion(TSesionUsuario* pSesionUsuario)
    : FSesionUsuario(pSesionUsuario)
{
    // The transaction is made only when the session's connection has a database.
    if (TIBDatabase* db = pSesionUsuario->BDUsuario().IDBUsuario())
        FTransAutoriza = std::make_unique<TIBTransaction>(db);
}

TAutorizacion::~TAutorizacion() = default;

void TAutorizacion::SetPedirAutorizacion(TPedirAutorizacion pedir)
{
    pedirAutorizacion() = std::move(pedir);
}

bool TAutorizacion::SolicitarAutorizacion(int pIdFuncionalidad)
{
    // Cleared first, so a refused request leaves no responsible user.
    FResponsableAutorizacion.clear();
    QString nombre;
    FSesionUsuario->BDUsuario().Consultar(
        QStringLiteral(" select f.id_usr_funcionalidad, f.nombre from usr_funcionalidad f where "
                       "f.id_usr_funcionalidad = :id_funcionalidad"),
        {{QStringLiteral("id_funcionalidad"), pIdFuncionalidad}},
        [&nombre](TIBQuery& q) {
            if (!q.IsEmpty())
                nombre = q.FieldByName(QStringLiteral("NOMBRE")).AsString();
        },
        /*abrir=*/true, /*cerrar=*/false);
    FDescripcion = QStringLiteral("Autorización para ") + nombre.toLower();

    // The order is: the session user authorizing themself, then the program's prompt if one was
    // set, then the authorization window over the active window.
    if (UsuarioAutorizado(pIdFuncionalidad, FSesionUsuario->IdUsuario(), FSesionUsuario->IdSucursal()))
        return true;
    if (pedirAutorizacion())
        return pedirAutorizacion()(*this, pIdFuncionalidad);
    return TfrmAutorizacion::Autoriza(QApplication::activeWindow(), this, pIdFuncionalidad);
}

bool TAutorizacion::Autorizador(const QString& condicion, const QVariantMap& parametros, int pIdFuncionalidad,
                                int pIdSucursal, QString* nombre)
{
    // The functionality and the branch are added to the caller's parameters, and condicion is
    // spliced into the where clause between them.
    QVariantMap todos = parametros;
    todos.insert(QStringLiteral("id_funcionalidad"), pIdFuncionalidad);
    todos.insert(QStringLiteral("id_sucursal"), pIdSucursal);
    bool hay = false;
    FSesionUsuario->BDUsuario().Consultar(
        QStringLiteral(" select u.id_usr_usuario, u.nombre from usr_usuario u  inner join usr_autoriza_funcionalidad af "
                       "on u.id_usr_usuario = af.id_usr_usuario  where (af.id_usr_funcionalidad = :id_funcionalidad) ")
            + condicion + QStringLiteral(" and (af.id_sucursal = :id_sucursal) "),
        todos,
        [&](TIBQuery& q) {
            if (q.IsEmpty())
                return;
            hay = true;
            // Only the first matching authorizer's name is read.
            if (nombre)
                *nombre = q.FieldByName(QStringLiteral("NOMBRE")).AsString();
        },
        /*abrir=*/true, /*cerrar=*/false);
    return hay;
}

bool TAutorizacion::UsuarioAutorizado(int pIdFuncionalidad, int pIdUsuario, int pIdSucursal)
{
    if (!Autorizador(QStringLiteral(" and (u.id_usr_usuario = :id_usuario) "),
                     {{QStringLiteral("id_usuario"), pIdUsuario}}, pIdFuncionalidad, pIdSucursal, nullptr))
        return false;
    // When users authorize themselves, the session user's name is recorded as responsible.
    FResponsableAutorizacion = FSesionUsuario->NombreUsuario();
    return true;
}

bool TAutorizacion::UsuarioAutorizado(int pIdFuncionalidad, const QString& pUsuario, const QString& pClave,
                                      int pIdSucursal)
{
    if (!Autorizador(QStringLiteral(" and (u.nombre = :nombre and u.clave = :clave) "),
                     {{QStringLiteral("nombre"), pUsuario}, {QStringLiteral("clave"), pClave}}, pIdFuncionalidad,
                     pIdSucursal, nullptr))
        return false;
    FResponsableAutorizacion = pUsuario;
    return true;
}

bool TAutorizacion::UsuarioAutorizadoPorTarjeta(int pIdFuncionalidad, const QString& pClaveCodigoBarra,
                                                int pIdSucursal)
{
    // An empty card code is refused before the query, so it never matches users whose card code is
    // empty.
    if (pClaveCodigoBarra.isEmpty())
        return false;
    QString nombre;
    if (!Autorizador(QStringLiteral(" and (u.codigo_tarjeta = :tarjeta) "),
                     {{QStringLiteral("tarjeta"), pClaveCodigoBarra}}, pIdFuncionalidad, pIdSucursal, &nombre))
        return false;
    FResponsableAutorizacion = nombre;
    return true;
}

void TAutorizacion::Limpiar()
{
    // Clears the description and the responsible user so the next check starts empty.
    FDescripcion.clear();
    FResponsableAutorizacion.clear();
}
