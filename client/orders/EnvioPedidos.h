#pragma once

#include "DataSet.h"
#include "Exception.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class IwsKVZ;
class QProgressBar;
class TNotaPedido;
class TProgressWindow;

// An order that cannot go as it stands (its lines name articles that are no
// longer in the catalog). The message names the order.
class EPedidoIncompleto : public Exception {
public:
    using Exception::Exception;
};

// Sends orders of the order list to the distributor's web service, one order
// note per order, with the progress window, the resend question and the
// collected answers. The orders are rows of the list's query, picked by their
// bookmarks; the header of each note comes from that row (ID_PEDIDO, NUMERO,
// FECHA_EMISION, FECHA_SOLICITADA, DESCUENTO, TOTAL_FINAL, DESCRIPCION,
// ENVIADO) and its lines from PEDIDO_ARTICULO on the read transaction.
//
// An order the service accepts ("S") is marked sent and closed and committed
// at once, so nothing later in the batch can leave it unmarked and send it a
// second time. Refusals, failed calls, orders with missing articles and marks
// that could not be written are collected and shown together at the end.
class TEnvioPedidos {
public:
    using Servicio = std::function<std::shared_ptr<IwsKVZ>()>;

    // qry: the list's query, open, not owned; it must outlive the run.
    explicit TEnvioPedidos(TDataSet& qry);

    // How each order reaches the service. The default binds a new client to
    // the configured WS_URL for every order (GetIwsKVZ).
    void SetServicio(Servicio servicio) { m_servicio = std::move(servicio); }

    // Called at the end of every run, before the query goes back to the row
    // it was on: the list refreshes itself here. May be empty.
    std::function<void()> Refrescar;

    // The whole run for the rows at these bookmarks, in this order. The
    // query's views are switched off meanwhile. Ends with the collected
    // errors in one plain message box, the refresh, and the query back on
    // the row it was on. When reading an order fails, the run stops there
    // and, after that ending, shows "Se produjo un error al enviar el
    // pedido.". Does nothing while another run is going on.
    void EnviarPedidos(const QList<TBookmark>& seleccion);

    // The note of the query's current order: header and lines. Throws
    // EPedidoIncompleto when a line names a missing article, and database
    // errors as they come.
    std::unique_ptr<TNotaPedido> CrearNotaPedido(int idPedido);
    // The header values, from the query's current row.
    void CargarCabeceraNota(TNotaPedido& nota);
    // The lines of the order, sized first, in the order the query returns
    // them. Starts the read transaction when it is idle.
    void CargarItemsNota(TNotaPedido& nota, int idPedido);
    // ENVIADO 'S' and ESTADO 'C' on the order, in the write transaction under
    // the transaction rule (committed here when started here). Throws what
    // went wrong, after rolling back what it started.
    void MarcarPedidoEnviado(int idPedido);

    // What the last run did: keys of the orders accepted and marked, the
    // texts collected, and where the progress bar ended.
    const QStringList& Enviados() const { return m_enviados; }
    const QStringList& Errores() const { return m_errores; }
    int Progreso() const { return m_progreso; }

    // True while a run is going on anywhere in the program: windows that
    // would interrupt it hold back. A run also counts as an update in
    // progress (ActualizacionEnCurso), so the update-check timer skips its
    // check meanwhile.
    static bool EnvioEnCurso();

    static QString TextoFalloConexion() { return QStringLiteral("Ocurrió un problema al conectar con el webServices."); }

private:
    void enviarActual(TProgressWindow* form);

    TDataSet& m_qry;
    Servicio m_servicio;
    QStringList m_enviados;
    QStringList m_errores;
    int m_progreso = 0;
};
