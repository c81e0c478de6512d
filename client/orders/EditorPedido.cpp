#include "EditorPedido.h"

#include "VentanasCliente.h"

namespace {

TEditorPedido& registrado()
{
    static TEditorPedido editor;
    return editor;
}

const QString kTitulo = QStringLiteral("Pedido");

} // namespace

TEditorPedido RegistrarEditorPedido(TEditorPedido editor)
{
    TEditorPedido anterior = std::move(registrado());
    registrado() = std::move(editor);
    return anterior;
}

TEditorPedido EditorPedido()
{
    TEditorPedido e = registrado();
    if (!e.Agregar)
        e.Agregar = [](QWidget*, TDataSet*, const QString&) { VentanaNoDisponible(kTitulo); return -1; };
    if (!e.Modificar)
        e.Modificar = [](QWidget*, TDataSet*, const QString&, int) { VentanaNoDisponible(kTitulo); return -1; };
    if (!e.Eliminar)
        e.Eliminar = [](QWidget*, TDataSet*, const QString&, int) { VentanaNoDisponible(kTitulo); return -1; };
    if (!e.Visualizar)
        e.Visualizar = [](QWidget*, TDataSet*, int) { VentanaNoDisponible(kTitulo); };
    return e;
}
