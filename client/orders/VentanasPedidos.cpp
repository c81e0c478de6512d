/*
 * Registers with the main window's opener the order list, the quote list, the window that adds to
 * a document, and one editor each for orders and quotes. EditorDe builds an editor's four
 * operations as captureless lambdas that forward to the ABM form's templated calls for one form
 * type, so each registered editor only holds plain callables.
 */
#include "VentanasPedidos.h"

#include "ABMPedidoCompleto.h"
#include "ABMPresupuestoCompleto.h"
#include "EditorPedido.h"
#include "FListaPedidos.h"
#include "FListaPresupuestos.h"
#include "FPedido.h"
#include "VentanasCliente.h"

namespace {

// The four opening operations of an editor window.
template <class F>
TEditorPedido EditorDe()
{
    TEditorPedido editor;
    editor.Agregar = [](QWidget* owner, TDataSet* ds, const QString& campo) {
        return TfrmZaqDlgABMDSForm::Agregar<F>(owner, ds, campo);
    };
    editor.Modificar = [](QWidget* owner, TDataSet* ds, const QString& campo, int id) {
        return TfrmZaqDlgABMDSForm::Modificar<F>(owner, ds, campo, id);
    };
    editor.Eliminar = [](QWidget* owner, TDataSet* ds, const QString& campo, int id) {
        return TfrmZaqDlgABMDSForm::Eliminar<F>(owner, ds, campo, id);
    };
    editor.Visualizar = [](QWidget* owner, TDataSet* ds, int id) { TfrmZaqDlgABMDSForm::Visualizar<F>(owner, ds, id); };
    return editor;
}

} // namespace

void RegistrarVentanasPedidos()
{
    RegistrarVentana(TVentanaCliente::ListadoPedidos, [](QWidget* owner, const QVariant&) {
        TfrmZaqForm::ExecuteModal<TfrmListadoPedidos>(owner);
        return QVariant();
    });
    RegistrarEditorPedido(EditorDe<TfrmABMPedidoCompleto>());
    RegistrarEditorPresupuesto(EditorDe<TfrmABMPresupuestoCompleto>());
    RegistrarVentana(TVentanaCliente::ListadoPresupuestos, [](QWidget* owner, const QVariant&) {
        TfrmZaqForm::ExecuteModal<TfrmListadoPresupuestos>(owner);
        return QVariant();
    });
    RegistrarVentana(TVentanaCliente::AgregarADocumento, [](QWidget* owner, const QVariant& parametro) {
        const QVariantList p = parametro.toList();
        // The parameter is a list: item 0 is passed as text and item 1 as an integer. A missing
        // item gives an empty text or 0 through QList::value rather than failing.
        TfrmPedido::ExecuteModal(owner, p.value(0).toString(), p.value(1).toInt());
        return QVariant();
    });
}
