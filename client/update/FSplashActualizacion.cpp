/*
 * Draws the splash window's two pictures in code, binds the widgets from the generated form, and
 * runs the start-up catalog update. Inicializar asks the web service for the pending packages and
 * hands the list to AplicarPaquetes, with this window as the TPasosPaquete whose step methods
 * write their texts into lDescarga and lEstado. The script runner's after-statement hook advances
 * ProgressBar, and the FTP client's progress event drives the download bar. InicializarForm must
 * run before a script does, because it binds the script runner to the update database and
 * transaction.
 */
#include "FSplashActualizacion.h"

#include "ActualizacionEnCurso.h"
#include "AplicacionPaquetes.h"
#include "Clases.h"
#include "LibreriaSync.h"
#include "ui_FSplashActualizacion.h"

#include "Application.h"
#include "Exception.h"
#include "MessageDlg.h"
#include "ZaqPlataforma.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>
#include <QProgressBar>
#include <QScreen>
#include <QScopeGuard>

namespace {

// The start-up picture: a light band with the program's name, framed by the
// window's one-pixel border.
QPixmap fondoInicio()
{
    // The picture is exactly the window's fixed size, and scaled contents are off, so it covers
    // the window one pixel to one pixel.
    QPixmap p(503, 133);
    QPainter g(&p);
    // The gradient runs along the diagonal, from the top-left corner to the bottom-right one.
    QLinearGradient degrade(0, 0, 503, 133);
    degrade.setColorAt(0, QColor(0xF4, 0xF6, 0xF9));
    degrade.setColorAt(1, QColor(0xC9, 0xD6, 0xE6));
    g.fillRect(p.rect(), degrade);
    QFont f = g.font();
    f.setBold(true);
    f.setPointSize(9);
    g.setFont(f);
    g.setPen(QColor(0x1F, 0x3A, 0x5F));
    g.drawText(QRect(12, 4, 320, 18), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Catálogo KVZ 4.1"));
    g.setPen(QColor(0x80, 0x80, 0x80));
    // The rectangle is shrunk by one pixel on the right and bottom because a rectangle the full
    // size of the pixmap would draw those two edges just outside it. For a width of 503 the last
    // column drawn is 502.
    g.drawRect(p.rect().adjusted(0, 0, -1, -1));
    return p;
}

// The second picture: a parcel with the distributor's initials.
QPixmap imagenPaquete()
{
    QPixmap p(150, 120);
    // A new pixmap's contents are undefined, so it is cleared to transparent first and only the
    // box shows over the background.
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    // The three faces of the box, drawn in the order front, top, side, so each later face's border
    // is painted over the edge it shares with the earlier ones.
    const QPolygon frente({QPoint(20, 45), QPoint(95, 45), QPoint(95, 112), QPoint(20, 112)});
    const QPolygon tapa({QPoint(20, 45), QPoint(50, 18), QPoint(125, 18), QPoint(95, 45)});
    const QPolygon lado({QPoint(95, 45), QPoint(125, 18), QPoint(125, 85), QPoint(95, 112)});
    g.setPen(QPen(QColor(0x7A, 0x55, 0x2E), 2));
    g.setBrush(QColor(0xD9, 0xA5, 0x6B));
    g.drawPolygon(frente);
    g.setBrush(QColor(0xEB, 0xC0, 0x8A));
    g.drawPolygon(tapa);
    g.setBrush(QColor(0xB8, 0x84, 0x4E));
    g.drawPolygon(lado);
    QFont f = g.font();
    f.setBold(true);
    f.setPointSize(14);
    g.setFont(f);
    g.setPen(QColor(0x1F, 0x3A, 0x5F));
    // The text rectangle spans the front face's width, from x 20 to 95, and sits in its lower
    // part.
    g.drawText(QRect(20, 60, 75, 40), Qt::AlignCenter, QStringLiteral("KVZ"));
    return p;
}

} // namespace

TfrmSplashActualizacion::TfrmSplashActualizacion(QWidget* AOwner)
    : TfrmZaqForm(AOwner)
{
    // The form object is local, so the widget pointers are copied into the members; the widgets
    // themselves belong to centralWidget and outlive it.
    Ui::TfrmSplashActualizacion ui;
    ui.setupUi(centralWidget());
    s = ui.s;
    Image2 = ui.Image2;
    lActualizaciones = ui.lActualizaciones;
    lDescarga = ui.lDescarga;
    lEstado = ui.lEstado;
    ProgressBar = ui.ProgressBar;
    setObjectName(QStringLiteral("frmSplashActualizacion"));
    setWindowFlags(Qt::SplashScreen | Qt::FramelessWindowHint);
    setFixedSize(503, 133);

    s->setPixmap(fondoInicio());
    s->setScaledContents(false);
    Image2->setPixmap(imagenPaquete());
    // The label takes the pixmap's size, so the box is neither clipped nor stretched.
    Image2->resize(Image2->pixmap().size());
    QPalette sombra = lActualizaciones->palette();
    sombra.setColor(QPalette::WindowText, palette().color(QPalette::Shadow));
    // The three status labels get the window's Shadow colour, and a translucent background so the
    // gradient shows behind their text.
    for (QLabel* l : {lActualizaciones, lDescarga, lEstado}) {
        l->setPalette(sombra);
        l->setAttribute(Qt::WA_TranslucentBackground);
    }
    // With no primary screen the window stays where it was placed.
    if (const QScreen* pantalla = QGuiApplication::primaryScreen())
        move(pantalla->availableGeometry().center() - rect().center());

    FActualizacion.IBScript.AfterStatement = [this](const TIBScriptStatement&) { IBScriptParse(); };
    FTP.OnWork = [this](qint64 bytes) { FTPWork(bytes); };
}

TfrmSplashActualizacion::~TfrmSplashActualizacion() = default;

void TfrmSplashActualizacion::FormCreate(QObject* Sender)
{
    TfrmZaqForm::FormCreate(Sender);
    const QString titulo = zaq::TituloAplicacion();
    if (!titulo.isEmpty())
        setWindowTitle(titulo);
}

void TfrmSplashActualizacion::InicializarForm()
{
    // The update connection is closed before the base hook runs. The runner is then bound to the
    // update database and transaction, which EjecutarScriptActualizacion needs.
    FActualizacion.DesconectarBaseActualizacion();
    TfrmZaqForm::InicializarForm();
    FActualizacion.IBScript.SetDatabase(&FActualizacion.IBDActualizacion);
    FActualizacion.IBScript.SetTransaction(&FActualizacion.IBTActualizacion);
    FTP.OnWork = [this](qint64 bytes) { FTPWork(bytes); };
}

void TfrmSplashActualizacion::Refrescar()
{
    // Runs pending events so that a label text set just before a blocking call is painted.
    Application().ProcessMessages();
}

void TfrmSplashActualizacion::Inicializar()
{
    // Holds the one-update-at-a-time mark until Inicializar returns.
    TActualizacionEnCurso enCurso;
    // The [Importar] Update file goes at the end whatever happened.
    const auto limpiar = qScopeGuard(
        [] { EliminarArchivo(configuracionLocal->get_Script_Imp(QStringLiteral("Update"))); });

    // Only the exact value "S" runs the update; any other value, including an empty one, returns
    // at once.
    if (configuracionServer->Actualizacion_Automatica() != QLatin1String("S"))
        return;

    try {
        lActualizaciones->setText(QStringLiteral("Actualizaciones pendientes: Verificando"));
        Refrescar();
        // A failed or cancelled question answers nullopt, which is taken as empty, so nothing is
        // applied.
        const QString pendientes =
            ConsultarActualizacionesPendientes(configuracionServer->Numero_Ult_Actualizacion()).value_or(QString());
        if (pendientes.isEmpty())
            return;
        // The list is copied because replace changes the string in place. For example, "12|13" is
        // shown as "12 - 13".
        lActualizaciones->setText(QStringLiteral("Actualizaciones pendientes: ")
                                  + QString(pendientes).replace(QLatin1Char('|'), QStringLiteral(" - ")));
        // "12|13" becomes {"12", "13"}, which are applied in that order.
        FListaActualizaciones = SepararLista(pendientes);
        // A refused package has been reported; it stays pending and start-up
        // goes on.
        AplicarPaquetes(FActualizacion, FListaActualizaciones, *this);
    } catch (const EAbort&) {
    } catch (const std::exception& e) {
        // Any other error is shown here and start-up goes on.
        MessageDlg(ExceptionMessage(e), mtError, mbOK);
    }
}

std::optional<QString> TfrmSplashActualizacion::ConsultarActualizacionesPendientes(int n)
{
    return ConsultarActualizaciones(n);
}

void TfrmSplashActualizacion::Preparando(const QString& n)
{
    lDescarga->setText(QStringLiteral("Descarga: Preparando descarga de actualización ") + n);
}

bool TfrmSplashActualizacion::DescargarPaquete(const QString& n)
{
    lDescarga->setText(QStringLiteral("Descargando: Actualización ") + n);
    // The qualified name calls the library routine, not this member, which would call itself.
    return ::DescargarPaquete(FTP, this, FProgresoTransferenciaFTP, n);
}

void TfrmSplashActualizacion::NoDisponible(const QString& n)
{
    lDescarga->setText(QStringLiteral("Descarga: Actualización ") + n + QStringLiteral(" no esta disponible"));
}

void TfrmSplashActualizacion::Descargado(const QString& n)
{
    lDescarga->setText(QStringLiteral("Descarga: Actualización ") + n + QStringLiteral(" descargada"));
}

void TfrmSplashActualizacion::Descomprimiendo(const QString& n)
{
    lEstado->setText(QStringLiteral("Estado: Descomprimiendo actualización ") + n);
}

void TfrmSplashActualizacion::Aplicando(const QString& n)
{
    lEstado->setText(QStringLiteral("Estado: Aplicando actualización ") + n);
}

bool TfrmSplashActualizacion::EjecutarScriptActualizacion()
{
    // The script's statement count, returned by CargarScript, sets the bar's maximum before the
    // run, so each statement is one step.
    ReiniciarProgreso(ProgressBar, MaximoProgresoScript(FActualizacion.CargarScript()));
    FActualizacion.EjecutarScript();
    // A failure leaves by exception, so the answer is true whenever the script ran through.
    return true;
}

// Nothing is shown per installed package; the next step's text replaces the last one.
void TfrmSplashActualizacion::Instalada(const QString&)
{
}

bool TfrmSplashActualizacion::BorrarImagenesExcluidas() const
{
    // Only the pdf goes; the preview picture stays.
    return false;
}

void TfrmSplashActualizacion::FTPWork(qint64 AWorkCount)
{
    // The bar pointer may be null; in that case only the pending events run. For example,
    // 5,120,000 bytes puts the bar at 5000.
    AvanzarProgresoFTP(FProgresoTransferenciaFTP, AWorkCount);
}

void TfrmSplashActualizacion::IBScriptParse()
{
    AvanzarProgresoScript(ProgressBar);
}
