/*
 * Asks the web service for one article's stock and shows the answer. The constructor styles the
 * two labels and sets the article statement. InicializarForm first shows the article's code and
 * name, read on the read transaction from a query that is closed straight away. It then asks the
 * service through GetIwsKVZ under the busy cursor, and MostrarRespuesta shows the answer coloured
 * by ColorRespuesta. Any exception shows TextoSinConexion with no colour instead. ExecuteModal
 * sets the key before the window runs.
 */
#include "FConsultaStock.h"

#include "BusyCursor.h"
#include "FormatSettings.h"
#include "IBQuery.h"
#include "IwsKVZ.h"
#include "dm_lectura.h"
#include "dm_principal.h"
#include "ui_FConsultaStock.h"

#include <QLabel>

TfrmConsultaStock::TfrmConsultaStock(QWidget* AOwner)
    : TfrmZaqDlgOKFormCatalogo(AOwner), QryArticulo(std::make_unique<TIBQuery>())
{
    Ui::TfrmConsultaStock ui;
    ui.setupUi(pDatos);
    setObjectName(QStringLiteral("frmConsultaStock"));
    setWindowTitle(QStringLiteral("Consulta de Stock OnLine"));
    lArticulo = ui.lArticulo;
    lStock = ui.lStock;
    QFont fuente(QStringLiteral("Arial"));
    fuente.setPixelSize(16);
    lArticulo->setFont(fuente);
    fuente.setPixelSize(27);
    lStock->setFont(fuente);
    pBot->hide();
    resize(538, 215);

    QryArticulo->SetSQL(QStringList{QStringLiteral("select CODIGO, NOMBRE "), QStringLiteral("from ARTICULO"),
                                    QStringLiteral("where (ID_ARTICULO = :I_ID_ARTICULO)")});
}

TfrmConsultaStock::~TfrmConsultaStock() = default;

int TfrmConsultaStock::ExecuteModal(QWidget* AOwner, int pIdArticulo)
{
    auto* f = Crear<TfrmConsultaStock>(AOwner);
    const bool vigente = EjecutarModal(f, [f, pIdArticulo] {
        f->FValorRetorno = -1;
        f->FIdArticulo = pIdArticulo;
    });
    // Destroyed with its owner during its run: nothing to answer.
    if (!vigente)
        return -1;
    return f->FValorRetorno;
}

std::optional<QColor> TfrmConsultaStock::ColorRespuesta(const QString& respuesta)
{
    if (respuesta == QLatin1String("No Disponible"))
        return QColor(255, 0, 0);
    if (respuesta == QStringLiteral("Crítico"))
        return QColor(255, 0x9B, 0x37);
    if (respuesta == QLatin1String("Disponible"))
        return QColor(0, 255, 0);
    return std::nullopt;
}

void TfrmConsultaStock::InicializarForm()
{
    TfrmZaqDlgOKFormCatalogo::InicializarForm();
    SetExitWithEscape(true);

    QryArticulo->SetDatabase(&dmprincipal->BaseDeDatos());
    QryArticulo->SetTransaction(&dmlectura->TransLectura());
    QryArticulo->Close();
    QryArticulo->ParamByName(QStringLiteral("I_ID_ARTICULO")).SetAsInteger(FIdArticulo);
    QryArticulo->Open();
    // The label reads "(CODIGO) NOMBRE"; for example, code A12 and name Filtro give "(A12)
    // Filtro".
    lArticulo->setText(QStringLiteral("(") + QryArticulo->FieldByName(QStringLiteral("CODIGO")).AsString()
                       + QStringLiteral(") ") + QryArticulo->FieldByName(QStringLiteral("NOMBRE")).AsString());
    // Only the two texts are needed, so the query does not stay open.
    QryArticulo->Close();
    // The label stays empty until the answer or the failure text replaces it.
    lStock->clear();

    try {
        // Binding shows its own message when the configuration lacks the
        // address; the failure text follows all the same.
        const std::shared_ptr<IwsKVZ> servicio = GetIwsKVZ();
        QString respuesta;
        {
            // The call blocks the window until the service answers or its
            // time limits end it.
            BusyCursor espera;
            respuesta = servicio->ConsultarStock(FIdArticulo);
        }
        // On the answer path only, the separators are set through FormatSettings() to ',' and '.';
        // a failure leaves them as they were.
        FormatSettings().DecimalSeparator = QLatin1Char(',');
        FormatSettings().ThousandSeparator = QLatin1Char('.');
        MostrarRespuesta(respuesta, ColorRespuesta(respuesta));
    } catch (...) {
        MostrarRespuesta(TextoSinConexion(), std::nullopt);
    }
}

void TfrmConsultaStock::MostrarRespuesta(const QString& texto, const std::optional<QColor>& color)
{
    lStock->setText(texto);
    // The label starts from the window's palette, so without a colour it takes the window's text
    // colour and loses any earlier one.
    QPalette paleta = palette();
    if (color)
        paleta.setColor(QPalette::WindowText, *color);
    lStock->setPalette(paleta);
}
