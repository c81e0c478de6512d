#pragma once

#include <QString>

#include <functional>

class QWidget;
class TDataSet;

// How the order list reaches the order editor: its four opening operations
// with the editor's own parameters (the editing data set, the key field to
// answer, the order's key). The editor registers them when the program
// starts; until then every operation says plainly that the window is not
// available and answers -1.
struct TEditorPedido {
    std::function<int(QWidget* owner, TDataSet* dataSet, const QString& campo)> Agregar;
    std::function<int(QWidget* owner, TDataSet* dataSet, const QString& campo, int id)> Modificar;
    std::function<int(QWidget* owner, TDataSet* dataSet, const QString& campo, int id)> Eliminar;
    std::function<void(QWidget* owner, TDataSet* dataSet, int id)> Visualizar;
};

// Replaces the registered editor and answers the previous one.
TEditorPedido RegistrarEditorPedido(TEditorPedido editor);

// The registered operations, each one standing in with the "not available"
// message when it is missing.
TEditorPedido EditorPedido();

// The same for the quote list and the quote editor (the key is a quote's).
TEditorPedido RegistrarEditorPresupuesto(TEditorPedido editor);
TEditorPedido EditorPresupuesto();
