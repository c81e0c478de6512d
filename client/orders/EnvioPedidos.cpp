/*
 * Runs a batch send: EnviarPedidos walks the bookmarks, and for each row enviarActual asks about
 * resending, builds the note (header from the list row, lines from PEDIDO_ARTICULO), calls the
 * service and, on "S", closes the order through CerrarPedidoEnBase. Problems with one order are
 * appended to m_errores instead of thrown, so the batch goes on; only an exception escaping
 * enviarActual ends the loop. A counter shared by the whole file keeps a second run from starting
 * while one is alive, including one reached through ProcessMessages.
 */
#include "EnvioPedidos.h"

#include "ActualizacionEnCurso.h"
#include "Application.h"
#include "CierrePedido.h"
#include "Clases.h"
#include "ClasesNotaPedido.h"
#include "FormProgressBarEnvio.h"
#include "IBQuery.h"
#include "IwsKVZ.h"
#include "MessageDlg.h"
#include "ModalResult.h"
#include "ProgressWindow.h"
#include "TransactionGuard.h"
#include "dm_lectura.h"
#include "dm_principal.h"

#include <QProgressBar>

namespace {

// Shared by every TEnvioPedidos, which is why EnvioEnCurso can be static.
int s_envios = 0;

// Counts a run as going on for as long as it lives.
struct EnvioEnCursoScope {
    EnvioEnCursoScope() { ++s_envios; }
    ~EnvioEnCursoScope() { --s_envios; }
};

QString Comillas(const QString& texto)
{
    QString t = texto;
    // Wraps the text in single quotes and doubles any quote inside: O'Neil becomes 'O''Neil'.
    return QLatin1Char('\'') + t.replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
}

} // namespace

TEnvioPedidos::TEnvioPedidos(TDataSet& qry) : m_qry(qry) {}

bool TEnvioPedidos::EnvioEnCurso()
{
    return s_envios > 0;
}

void TEnvioPedidos::EnviarPedidos(const QList<TBookmark>& seleccion)
{
    // Returns before clearing anything, so the results of the running batch are left as they are.
    if (EnvioEnCurso())
        return;
    // Lives until the function returns, so windows that check EnvioEnCurso keep holding back
    // through the error box, the refresh and the final failure message.
    EnvioEnCursoScope enCurso;
    // The update-check timer holds back its window while notes travel.
    TActualizacionEnCurso sinActualizaciones;
    m_enviados.clear();
    m_errores.clear();
    m_progreso = 0;

    bool fallo = false;
    {
        // Taken before the loop moves the query, so the list can return to the row the user was
        // on.
        const TBookmark posicion = m_qry.GetBookmark();
        const TDisabledControls controles(m_qry);
        const int cantidad = int(seleccion.size());
        std::unique_ptr<QProgressBar> barra;
        std::unique_ptr<TProgressWindow> form;
        try {
            // With an empty selection no bar or window is made; the loop then does not run, so
            // barra is dereferenced only when it exists.
            if (cantidad > 0) {
                barra = std::make_unique<QProgressBar>();
                barra->setRange(0, cantidad);
                barra->setValue(0);
                form = CrearFormProgreso(barra.get(), QStringLiteral("Enviando Nota de Pedido"));
                form->show();
                Application().ProcessMessages();
                MostrarMensajeProgreso(form.get(), QStringLiteral("Preparando para el envío de de Notas de Pedido."));
            }
            for (int i = 0; i < cantidad; ++i) {
                m_qry.GotoBookmark(seleccion[i]);
                enviarActual(form.get());
                barra->setValue(barra->value() + 1);
                m_progreso = barra->value();
                Application().ProcessMessages();
            }
        } catch (...) {
            fallo = true;
        }

        // The window hands the bar back before either goes.
        form.reset();
        barra.reset();
        if (!m_errores.isEmpty())
            ShowMessage(m_errores.join(QLatin1Char('\n')));
        if (Refrescar)
            Refrescar();
        // Checked because Refrescar may have reopened the query and the row may be gone.
        if (m_qry.Active() && m_qry.BookmarkValid(posicion))
            m_qry.GotoBookmark(posicion);
    }
    // Shown last, after the collected errors and the refresh.
    if (fallo)
        MessageDlg(QStringLiteral("Se produjo un error al enviar el pedido."), mtError, mbOK);
}

void TEnvioPedidos::enviarActual(TProgressWindow* form)
{
    const QString numero = m_qry.FieldByName(QStringLiteral("NUMERO")).AsString();
    // Declining the resend question skips the order without recording an error.
    if (m_qry.FieldByName(QStringLiteral("ENVIADO")).AsString() == QLatin1String("S")) {
        const QString pregunta = QStringLiteral("El pedido Nº:") + Comillas(numero) +
                                 QStringLiteral(" ya fue enviado.") + QLatin1Char('\r') +
                                 QStringLiteral("¿Desea reenviarlo?");
        if (MessageDlg(pregunta, mtInformation, mbYes | mbNo) != mrYes)
            return;
    }

    const int idPedido = m_qry.FieldByName(QStringLiteral("ID_PEDIDO")).AsInteger();
    std::unique_ptr<TNotaPedido> nota;
    try {
        // Only the missing-article case is collected here; any other exception from building the
        // note passes to EnviarPedidos and stops the batch.
        nota = CrearNotaPedido(idPedido);
    } catch (const EPedidoIncompleto& e) {
        m_errores << e.Message();
        return;
    }

    QString respuesta;
    try {
        MostrarMensajeProgreso(form, QStringLiteral("Enviando nota de pedido número: ") + numero);
        Application().ProcessMessages();
        // A service is obtained for each order. Any failure, getting it or calling it, is reported
        // with the same connection text and its own message is dropped.
        const std::shared_ptr<IwsKVZ> servicio = m_servicio ? m_servicio() : GetIwsKVZ();
        respuesta = servicio->GenerarNotaDePedido(*nota);
    } catch (...) {
        m_errores << TextoFalloConexion();
        return;
    }

    // Any answer other than "S" is taken as the refusal text itself and collected as it came.
    if (respuesta != QLatin1String("S")) {
        m_errores << respuesta;
        return;
    }
    try {
        // The order was already accepted, so a failed mark gets its own message saying so; the key
        // enters m_enviados only after the mark succeeded.
        MarcarPedidoEnviado(idPedido);
        m_enviados << QString::number(idPedido);
    } catch (const std::exception& e) {
        m_errores << QStringLiteral("El pedido Nº:") + Comillas(numero) +
                         QStringLiteral(" fue aceptado, pero no se pudo marcar como enviado: ") +
                         ExceptionMessage(e);
    }
}

std::unique_ptr<TNotaPedido> TEnvioPedidos::CrearNotaPedido(int idPedido)
{
    auto nota = std::make_unique<TNotaPedido>();
    // The header comes from the list's current row while the lines use idPedido, so the current
    // row must be the order idPedido.
    CargarCabeceraNota(*nota);
    CargarItemsNota(*nota, idPedido);
    return nota;
}

void TEnvioPedidos::CargarCabeceraNota(TNotaPedido& nota)
{
    nota.SetCodigoCliente(configuracionServer->Codigo_Cliente());
    nota.SetFechaEmision(TNotaPedido::TextoFecha(m_qry.FieldByName(QStringLiteral("FECHA_EMISION")).AsDate()));
    nota.SetFechaSolic(TNotaPedido::TextoFecha(m_qry.FieldByName(QStringLiteral("FECHA_SOLICITADA")).AsDate()));
    nota.SetDescuento(TNotaPedido::TextoDescuento(m_qry.FieldByName(QStringLiteral("DESCUENTO")).AsFloat()));
    nota.SetTotalFinal(m_qry.FieldByName(QStringLiteral("TOTAL_FINAL")).AsFloat());
    nota.SetDescripcion(m_qry.FieldByName(QStringLiteral("DESCRIPCION")).AsString());
}

void TEnvioPedidos::CargarItemsNota(TNotaPedido& nota, int idPedido)
{
    TIBTransaction& lectura = dmlectura->TransLectura();
    TransactionGuard transaccion(lectura);
    TIBQuery qry;
    qry.SetDatabase(&dmprincipal->BaseDeDatos());
    qry.SetTransaction(&lectura);

    // A line whose article left the catalog would drop out of the join below
    // and the distributor would get a smaller order than the one kept here.
    qry.SetSQL(QStringLiteral(
        " select count(*) from pedido_articulo pa "
        " where (pa.id_pedido = :id_pedido) "
        " and not exists (select 1 from articulo a where a.id_articulo = pa.id_articulo) "));
    qry.ParamByName(QStringLiteral("ID_PEDIDO")).SetAsInteger(idPedido);
    qry.Open();
    // Counts lines whose article is gone; one such line is enough to refuse the whole order.
    const int faltantes = qry.Fields(0).AsInteger();
    qry.Close();
    if (faltantes > 0)
        throw EPedidoIncompleto(
            QStringLiteral("El pedido Nº:") + Comillas(m_qry.FieldByName(QStringLiteral("NUMERO")).AsString()) +
            QStringLiteral(" no se envió: tiene artículos que ya no están en el catálogo."));

    qry.SetSQL(QStringLiteral(
        " select pa.id_articulo, pa.cantidad, pa.precio_neto, pa.precio_final, a.pjeiva, a.codigo, a.nombre, "
        "pa.descuento, pa.tipo_facturacion "
        " from pedido_articulo pa inner join articulo a on (a.id_articulo = pa.id_articulo) "
        " where (pa.id_pedido = :id_pedido) "));
    qry.ParamByName(QStringLiteral("ID_PEDIDO")).SetAsInteger(idPedido);
    qry.Open();
    // Last fetches every row so RecordCount is the full count: a three-line order gets
    // DefinirCantItems(3) before its three AddItem calls. First then goes back to the start.
    qry.Last();
    nota.DefinirCantItems(qry.RecordCount());
    qry.First();
    while (!qry.Eof()) {
        // The arguments follow AddItem's order, not the select's: DESCUENTO comes third, before
        // the prices.
        nota.AddItem(qry.FieldByName(QStringLiteral("ID_ARTICULO")).AsInteger(),
            qry.FieldByName(QStringLiteral("CANTIDAD")).AsFloat(),
            qry.FieldByName(QStringLiteral("DESCUENTO")).AsFloat(),
            qry.FieldByName(QStringLiteral("PRECIO_NETO")).AsFloat(),
            qry.FieldByName(QStringLiteral("PRECIO_FINAL")).AsFloat(),
            qry.FieldByName(QStringLiteral("PJEIVA")).AsFloat(),
            qry.FieldByName(QStringLiteral("CODIGO")).AsString(),
            qry.FieldByName(QStringLiteral("NOMBRE")).AsString());
        qry.Next();
    }
    qry.Close();
}

void TEnvioPedidos::MarcarPedidoEnviado(int idPedido)
{
    // The shared close, with ENVIADO 'S' as well.
    CerrarPedidoEnBase(idPedido, true);
}
