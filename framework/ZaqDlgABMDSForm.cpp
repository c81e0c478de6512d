#include "ZaqDlgABMDSForm.h"

#include "BusyCursor.h"
#include "DataSet.h"
#include "Exception.h"
#include "IBError.h"
#include "MessageDlg.h"

#include <QScopeGuard>

#include <exception>

TfrmZaqDlgABMDSForm::TfrmZaqDlgABMDSForm(QWidget* AOwner)
    : TfrmZaqDlgABMForm(AOwner)
{
}

TfrmZaqDlgABMDSForm::~TfrmZaqDlgABMDSForm()
{
    Enlace.SetDataSet(nullptr);
}

int TfrmZaqDlgABMDSForm::AbrirDS(TfrmZaqDlgABMDSForm* f, int accion, TDataSet* dataSet,
                                 const QString& fieldReturn, int idItem, const int* idMaster,
                                 const QString* campoMaster, IAccesoVentana* pPermiso)
{
    if (idMaster)
        f->FId_Master = *idMaster;
    const bool vigente = EjecutarYLiberar(f, pPermiso, [&] {
        if (campoMaster)
            f->FCampoMaster = *campoMaster;
        f->FValorRetorno = -1;
        f->Modal = true;
        f->FAccion = accion;
        f->FDataSet = dataSet;
        if (accion != 3)
            f->FFieldReturn = fieldReturn;
        if (accion != 0)
            f->FIdItem = idItem;
        if (accion == 3)
            f->SoloAceptar();
        f->setWindowTitle(f->windowTitle() + SufijoAccion(accion));
        f->SoloLectura(accion >= 2);
        f->InicializarForm();
        if (pPermiso)
            f->AsignarAcceso(pPermiso);
        if (campoMaster && dataSet)
            dataSet->FieldByName(*campoMaster).SetAsInteger(*idMaster);
        if (accion != 0)
            f->CargarItem(f->FIdItem);
        f->ShowModal();
    });
    return vigente ? f->Resultado() : -1;
}

void TfrmZaqDlgABMDSForm::LocalizarItem(int)
{
    FDataSet->Close();
    FDataSet->Open();
}

void TfrmZaqDlgABMDSForm::IniciarTransaccion()
{
    FInicioTransaccion = true;
}

void TfrmZaqDlgABMDSForm::ConfirmarTransaccion() {}
void TfrmZaqDlgABMDSForm::CancelarTransaccion() {}
void TfrmZaqDlgABMDSForm::DespuesDeInsertar() {}
void TfrmZaqDlgABMDSForm::DespuesDeModificar() {}
void TfrmZaqDlgABMDSForm::DespuesDeEliminar() {}
void TfrmZaqDlgABMDSForm::AntesDeInsertar() {}
void TfrmZaqDlgABMDSForm::AntesDeModificar() {}
void TfrmZaqDlgABMDSForm::AntesDeEliminar() {}
void TfrmZaqDlgABMDSForm::IniciarPuntoGuardado() {}
void TfrmZaqDlgABMDSForm::DeshacerHastaPuntoGuardado() {}
void TfrmZaqDlgABMDSForm::LiberarPuntoGuardado() {}
bool TfrmZaqDlgABMDSForm::TrabajoPerdido() const { return false; }
void TfrmZaqDlgABMDSForm::SoltarTrabajoPerdido() {}
void TfrmZaqDlgABMDSForm::EsperarTrabajoPerdido() {}
std::optional<bool> TfrmZaqDlgABMDSForm::RegistroPresente(int) { return std::nullopt; }
std::optional<bool> TfrmZaqDlgABMDSForm::CambioGuardado(int, bool) { return std::nullopt; }
bool TfrmZaqDlgABMDSForm::ConfirmacionCortada() const { return false; }
void TfrmZaqDlgABMDSForm::AccionTerminada() {}

int TfrmZaqDlgABMDSForm::ValorCampoRetorno() const
{
    const TField& campo = FDataSet->FieldByName(FFieldReturn);
    if (campo.IsNull())
        throw EConvertError(QStringLiteral("'' is not a valid integer value"));
    return campo.AsInteger();
}

int TfrmZaqDlgABMDSForm::ClaveInsertada()
{
    FClaveIntento = ValorCampoRetorno();
    return FClaveIntento;
}

void TfrmZaqDlgABMDSForm::Insertar()
{
    TfrmZaqDlgABMForm::Insertar();
    AntesDeInsertar();
    FDataSet->Post();
    const int clave = ClaveInsertada();
    DespuesDeInsertar();
    if (FInicioTransaccion)
        ConfirmarTransaccion();
    FValorRetorno = clave;
}

void TfrmZaqDlgABMDSForm::GuardarCambios()
{
    TfrmZaqDlgABMForm::GuardarCambios();
    AntesDeModificar();
    bool guardado = false;
    int clave = -1;
    if (FDataSet->Modified()) {
        FDataSet->Post();
        clave = ValorCampoRetorno();
        guardado = true;
    } else if (FCambioCortado) {
        // The changes went in with a commit cut on the way that the server
        // carried out: saved all the same.
        clave = ValorCampoRetorno();
        guardado = true;
    }
    DespuesDeModificar();
    if (FInicioTransaccion)
        ConfirmarTransaccion();
    FCambioCortado = false;
    if (guardado)
        FValorRetorno = clave;
}

void TfrmZaqDlgABMDSForm::Borrar()
{
    if (MessageDlg(QStringLiteral("¿Desea eliminar el registro?."), mtConfirmation, mbYes | mbNo) != mrYes)
        return;
    BusyCursor reloj;
    TfrmZaqDlgABMForm::Borrar();
    AntesDeEliminar();
    const int clave = ValorCampoRetorno();
    FClaveIntento = clave;
    FDataSet->Delete();
    DespuesDeEliminar();
    if (FInicioTransaccion)
        ConfirmarTransaccion();
    FValorRetorno = clave;
}

void TfrmZaqDlgABMDSForm::EjecutarAccion()
{
    Enlace.UpdateRecord();
    // A required field left empty is said here, before anything is written,
    // as the user sees it: the "*" of its label.
    if (FAccion == 0 || FAccion == 1) {
        if (QWidget* falta = Enlace.FirstMissingRequired()) {
            MessageDlg(QStringLiteral("Debe completar los campos que contienen *."), mtInformation, mbOK);
            falta->setFocus();
            Abort();
        }
    }
    const QVariant resultadoPrevio = FValorRetorno;
    const bool enEdicion = FDataSet && FDataSet->Active()
        && (FDataSet->State() == TDataSetState::dsEdit || FDataSet->State() == TDataSetState::dsInsert);
    const bool modificado = enEdicion && FDataSet->Modified();
    std::vector<QVariant> valores;
    if (enEdicion) {
        for (int i = 0; i < FDataSet->FieldCount(); ++i)
            valores.push_back(FDataSet->Fields(i).Value());
    }
    IniciarPuntoGuardado();
    // The attempt may close the data set (a commit, a lost connection): the
    // editors keep showing the record until it is back.
    TDataSet* const conjunto = FDataSet;
    if (conjunto)
        conjunto->DisableControls();
    const auto mostrar = qScopeGuard([&] {
        if (conjunto && !FRetenido)
            conjunto->EnableControls();
    });
    FClaveIntento = -1;
    try {
        TfrmZaqDlgABMForm::EjecutarAccion();
    } catch (...) {
        FValorRetorno = resultadoPrevio;
        if (!TrabajoPerdido()) {
            try {
                DeshacerHastaPuntoGuardado();
                RestaurarRegistro(enEdicion, valores);
            } catch (...) {
                // The original failure is the one to report.
            }
            throw;
        }
        // Nothing of the attempt is left to undo: the connection took it.
        const std::exception_ptr falla = std::current_exception();
        SoltarTrabajoPerdido();
        FPendiente.espera = true;
        FPendiente.transaccion = true;
        FPendiente.registro = !(FDataSet && FDataSet->Active()
                                && (FDataSet->State() == TDataSetState::dsEdit
                                    || FDataSet->State() == TDataSetState::dsInsert));
        FPendiente.enEdicion = enEdicion;
        FPendiente.valores = valores;
        FPendiente.clave = FAccion == 0 || FAccion == 2 ? FClaveIntento : -1;
        // An edit is asked for only when its commit was sent: otherwise it
        // surely went with the connection.
        if (FAccion == 1 && ConfirmacionCortada()) {
            FPendiente.clave = FIdItem;
            FPendiente.registroEscrito = modificado;
        }
        FCambioCortado = FCambioCortado || (FAccion == 1 && modificado);
        bool hecho = false;
        // Whether the server told what became of the cut work.
        bool sabido = false;
        try {
            hecho = Reanudar(sabido);
        } catch (...) {
            // The server is still away: the next accept goes on from here.
            if (FPendiente.registro)
                Retener(true);
        }
        if (!hecho) {
            // "Not completed" or "cancelled" would be untrue of a commit that
            // the server may have carried out.
            if (ConfirmacionCortada() && !sabido)
                throw EIBConnectionLost(QStringLiteral(
                    "Se perdió la conexión con el servidor de la base de datos mientras se confirmaba la operación, "
                    "y no se sabe si llegó a completarse. Presione Aceptar para completarla cuando el servidor "
                    "responda."));
            std::rethrow_exception(falla);
        }
    }
    try {
        LiberarPuntoGuardado();
    } catch (...) {
    }
    AccionTerminada();
}

void TfrmZaqDlgABMDSForm::bAceptarClick(QObject* Sender)
{
    // A connection lost while the window waited took the dialog's
    // transaction along (with what earlier attempts undid in it).
    if (TrabajoPerdido()) {
        SoltarTrabajoPerdido();
        FPendiente.espera = true;
        FPendiente.transaccion = true;
    }
    const bool pendiente =
        FPendiente.espera || FPendiente.transaccion || FPendiente.registro || FPendiente.clave >= 0;
    bool sabido = false;
    if (pendiente && Reanudar(sabido)) {
        AccionTerminada();
        TerminarAceptar();
        return;
    }
    TfrmZaqDlgABMForm::bAceptarClick(Sender);
}

bool TfrmZaqDlgABMDSForm::Reanudar(bool& sabido)
{
    sabido = false;
    if (FPendiente.espera) {
        EsperarTrabajoPerdido();
        FPendiente.espera = false;
    }
    if (FPendiente.transaccion) {
        IniciarTransaccion();
        FPendiente.transaccion = false;
    }
    if (FPendiente.clave >= 0) {
        const int clave = FPendiente.clave;
        // The cut commit went in: the new record is stored, the changes
        // too, the deleted one gone (as the user asked, whoever deleted it).
        std::optional<bool> hecho;
        if (FAccion == 1) {
            hecho = CambioGuardado(clave, FPendiente.registroEscrito);
        } else if (const std::optional<bool> presente = RegistroPresente(clave)) {
            hecho = *presente == (FAccion == 0);
        }
        sabido = hecho.has_value();
        if (hecho && *hecho) {
            if (FInicioTransaccion)
                ConfirmarTransaccion();
            FPendiente = {};
            FCambioCortado = false;
            Retener(false);
            FValorRetorno = clave;
            return true;
        }
        FPendiente.clave = -1;
    }
    if (FPendiente.registro) {
        RestaurarRegistro(FPendiente.enEdicion, FPendiente.valores);
        FPendiente.registro = false;
    }
    FPendiente.valores.clear();
    Retener(false);
    return false;
}

void TfrmZaqDlgABMDSForm::Retener(bool on)
{
    if (on == FRetenido)
        return;
    FRetenido = on;
    SoloLectura(on || FAccion >= 2);
    // Held, the data set's views stay as the attempt left them (their
    // controls disabled); let go, they show it again.
    if (!on && FDataSet)
        FDataSet->EnableControls();
}

// Puts the record back as the user left it before the failed attempt: the
// data set may still hold it (the post itself failed), or show a row that
// the undo has taken away, or have been closed by a failed commit.
void TfrmZaqDlgABMDSForm::RestaurarRegistro(bool enEdicion, const std::vector<QVariant>& valores)
{
    if (!FDataSet)
        return;
    const TDataSetState estado = FDataSet->State();
    switch (FAccion) {
    case 0:
        if (estado == TDataSetState::dsInsert)
            return;
        FDataSet->Close();
        FDataSet->Open();
        FDataSet->Append();
        break;
    case 1:
        if (estado == TDataSetState::dsEdit)
            return;
        FDataSet->Close();
        LocalizarItem(FIdItem);
        FDataSet->Edit();
        break;
    case 2:
        FDataSet->Close();
        LocalizarItem(FIdItem);
        return;
    default:
        return;
    }
    if (!enEdicion)
        return;
    for (int i = 0; i < FDataSet->FieldCount() && i < static_cast<int>(valores.size()); ++i) {
        TField& campo = FDataSet->Fields(i);
        if (campo.Value() == valores[static_cast<size_t>(i)])
            continue;
        if (valores[static_cast<size_t>(i)].isValid())
            campo.SetValue(valores[static_cast<size_t>(i)]);
        else
            campo.Clear();
    }
}

void TfrmZaqDlgABMDSForm::SoloLectura(bool flag)
{
    TfrmZaqDlgABMForm::SoloLectura(flag);
    Enlace.SetReadOnly(flag);
}

void TfrmZaqDlgABMDSForm::InicializarForm()
{
    TfrmZaqDlgABMForm::InicializarForm();
    IniciarTransaccion();
    Enlace.SetDataSet(FDataSet);
    switch (FAccion) {
    case 0:
        FDataSet->Open();
        FDataSet->Append();
        break;
    case 1:
        LocalizarItem(FIdItem);
        FDataSet->Edit();
        break;
    case 2:
    case 3:
        LocalizarItem(FIdItem);
        break;
    default:
        break;
    }
}

void TfrmZaqDlgABMDSForm::CancelarRegistro()
{
    if (FDataSet && FDataSet->Active()
        && (FDataSet->State() == TDataSetState::dsEdit || FDataSet->State() == TDataSetState::dsInsert))
        FDataSet->Cancel();
}

void TfrmZaqDlgABMDSForm::FinalizarForm()
{
    Retener(false);
    FPendiente = {};
    FCambioCortado = false;
    CancelarRegistro();
    if (FInicioTransaccion)
        CancelarTransaccion();
    TfrmZaqDlgABMForm::FinalizarForm();
}

void TfrmZaqDlgABMDSForm::DeshacerInicializacion()
{
    try {
        Retener(false);
        FPendiente = {};
        CancelarRegistro();
    } catch (...) {
    }
    if (FInicioTransaccion)
        CancelarTransaccion();
    TfrmZaqDlgABMForm::DeshacerInicializacion();
}
