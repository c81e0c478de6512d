#include "EditorPedido.h"

#include "VentanasCliente.h"

namespace {

TEditorPedido& pedido()
{
    static TEditorPedido editor;
    return editor;
}

TEditorPedido& presupuesto()
{
    static TEditorPedido editor;
    return editor;
}

TEditorPedido reemplazar(TEditorPedido& registrado, TEditorPedido editor)
{
    // The old editor is moved out before the new one moves in, so the caller gets back exactly
    // what was registered, empty operations included.
    TEditorPedido anterior = std::move(registrado);
    registrado = std::move(editor);
    return anterior;
}

TEditorPedido completo(TEditorPedido e, const QString& titulo)
{
    if (!e.Agregar)
        e.Agregar = [titulo](QWidget*, TDataSet*, const QString&) { VentanaNoDisponible(titulo); return -1; };
    if (!e.Modificar)
        e.Modificar = [titulo](QWidget*, TDataSet*, const QString&, int) { VentanaNoDisponible(titulo); return -1; };
    if (!e.Eliminar)
        e.Eliminar = [titulo](QWidget*, TDataSet*, const QString&, int) { VentanaNoDisponible(titulo); return -1; };
    if (!e.Visualizar)
        e.Visualizar = [titulo](QWidget*, TDataSet*, int) { VentanaNoDisponible(titulo); };
    return e;
}

} // namespace

TEditorPedido RegistrarEditorPedido(TEditorPedido editor)
{
    return reemplazar(pedido(), std::move(editor));
}

TEditorPedido EditorPedido()
{
    return completo(pedido(), QStringLiteral("Pedido"));
}

TEditorPedido RegistrarEditorPresupuesto(TEditorPedido editor)
{
    return reemplazar(presupuesto(), std::move(editor));
}

TEditorPedido EditorPresupuesto()
{
    return completo(presupuesto(), QStringLiteral("Presupuesto"));
}
