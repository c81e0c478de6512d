#include "ZaqForm.h"

#include "ZaqAccesoVentana.h"
#include "ZaqAyuda.h"
#include "ZaqBitBtn.h"
#include "ZaqPlataforma.h"
#include "ZaqSetHelp.h"
#include "ZaqUtilStrings.h"
#include "ui_ZaqForm.h"

#include "Application.h"
#include "DataGrid.h"
#include "ProgramFolder.h"
#include "TextLimit.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QEventLoop>
#include <QFileInfo>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVariant>
#include <QWindow>

#include <algorithm>

namespace {

// Windows running modally, innermost last: a pending close of an outer window
// waits until the inner runs have ended, as it would in a nested message loop.
QList<TfrmZaqForm*>& ventanasModales()
{
    static QList<TfrmZaqForm*> lista;
    return lista;
}

const char* const kHelpContext = "HelpContext";

} // namespace

TfrmZaqForm::TfrmZaqForm(QWidget* AOwner)
    : TfrmZaqBaseForm(AOwner)
{
    Ui::TfrmZaqForm ui;
    ui.setupUi(this);
    // A window of its own even when owned by another window.
    setWindowFlag(Qt::Window, true);
    qApp->installEventFilter(this);
}

TfrmZaqForm::~TfrmZaqForm()
{
    ventanasModales().removeAll(this);
    if (m_loop)
        m_loop->exit();
}

void TfrmZaqForm::DispararFormCreate(TfrmZaqForm* f)
{
    zaq::Protegido(f, [f] { f->FormCreate(f); });
}

TfrmZaqForm* TfrmZaqForm::BuscarVentanaDeClase(const std::type_info& clase)
{
    const auto ventanas = QApplication::topLevelWidgets();
    for (QWidget* w : ventanas) {
        auto* f = qobject_cast<TfrmZaqForm*>(w);
        if (f && !f->m_liberada && typeid(*f) == clase)
            return f;
    }
    return nullptr;
}

void TfrmZaqForm::TraerAlFrente()
{
    if (isMinimized())
        showNormal();
    else
        show();
    raise();
    activateWindow();
}

void TfrmZaqForm::MostrarComoHija()
{
    show();
    InicializarForm();
}

bool TfrmZaqForm::EjecutarModal(TfrmZaqForm* f, const std::function<void()>& antes, IAccesoVentana* pAcceso)
{
    f->Modal = true;
    return EjecutarYLiberar(f, pAcceso, [&] {
        if (antes)
            antes();
        f->InicializarForm();
        if (pAcceso)
            f->AsignarAcceso(pAcceso);
        f->ShowModal();
    });
}

bool TfrmZaqForm::EjecutarYLiberar(TfrmZaqForm* f, IAccesoVentana* pAcceso, const std::function<void()>& pasos)
{
    QPointer<TfrmZaqForm> vigente(f);
    try {
        pasos();
    } catch (...) {
        if (vigente) {
            try {
                f->DeshacerInicializacion();
            } catch (...) {
            }
            if (pAcceso)
                f->RestaurarIdFormPadre();
            f->Liberar();
        }
        throw;
    }
    if (!vigente)
        return false;
    if (pAcceso)
        f->RestaurarIdFormPadre();
    f->Liberar();
    return true;
}

void TfrmZaqForm::MostrarModal(bool pModal)
{
    Modal = true;
    InicializarForm();
    if (pModal)
        ShowModal();
    else
        show();
}

void TfrmZaqForm::ShowModal()
{
    if (m_loop)
        throw Exception(QStringLiteral("La ventana ya se muestra en forma modal."));
    QEventLoop loop;
    m_loop = &loop;
    m_cierrePendiente = false;
    m_liberarAlTerminar = false;
    m_terminando = false;
    ventanasModales().append(this);
    PrepararComoDialogo();
    setWindowModality(Qt::ApplicationModal);
    show();
    QPointer<TfrmZaqForm> vigente(this);
    loop.exec(QEventLoop::DialogExec);
    // The window may have been destroyed by its owner while running.
    if (!vigente)
        return;
    ventanasModales().removeAll(this);
    m_loop = nullptr;
    m_terminando = false;
    hide();
    setWindowModality(Qt::NonModal);
    if (!ventanasModales().isEmpty()) {
        TfrmZaqForm* exterior = ventanasModales().last();
        if (exterior->m_cierrePendiente)
            QMetaObject::invokeMethod(exterior, &TfrmZaqForm::ProcesarCierrePendiente, Qt::QueuedConnection);
    }
    if (m_liberarAlTerminar)
        Liberar();
}

void TfrmZaqForm::PrepararComoDialogo()
{
    // Only dialogs are transient for their opener on X11; the border icons
    // the window asked for stay as they are. Qt makes a window transient for
    // its owner when it creates the native window.
    if (windowType() != Qt::Dialog) {
        const QRect lugar = geometry();
        setWindowFlags((windowFlags() & ~Qt::WindowType_Mask) | Qt::Dialog | Qt::CustomizeWindowHint);
        setGeometry(lugar);
    }
    if (parentWidget())
        return;
    QWidget* opener = QApplication::activeModalWidget();
    if (!opener)
        opener = QApplication::activeWindow();
    if (opener && opener != this && opener->windowHandle()) {
        create();
        windowHandle()->setTransientParent(opener->windowHandle());
    }
}

void TfrmZaqForm::setVisible(bool visible)
{
    const bool antes = isVisible();
    TfrmZaqBaseForm::setVisible(visible);
    if (visible && !antes && isVisible())
        AlMostrarse();
}

void TfrmZaqForm::AlMostrarse()
{
}

void TfrmZaqForm::Liberar()
{
    if (m_liberada)
        return;
    m_liberada = true;
    deleteLater();
}

void TfrmZaqForm::Close()
{
    if (m_terminando)
        return; // already closed; its modal run is ending
    if (m_loop) {
        m_cierrePendiente = true;
        QMetaObject::invokeMethod(this, &TfrmZaqForm::ProcesarCierrePendiente, Qt::QueuedConnection);
        return;
    }
    CerrarAhora();
}

void TfrmZaqForm::CerrarAhora()
{
    TCloseAction accion = TCloseAction::caHide;
    FormClose(this, accion);
    if (accion == TCloseAction::caNone)
        return;
    FSavePosition.SavePlacement(this);
    AplicarAccionDeCierre(accion);
}

void TfrmZaqForm::AplicarAccionDeCierre(TCloseAction accion)
{
    if (zaq::EsVentanaPrincipal(this)) {
        // Closing the main window ends the program.
        hide();
        Application().Terminate();
        return;
    }
    switch (accion) {
    case TCloseAction::caNone:
        break;
    case TCloseAction::caHide:
        hide();
        break;
    case TCloseAction::caMinimize:
        showMinimized();
        break;
    case TCloseAction::caFree:
        hide();
        Liberar();
        break;
    }
}

void TfrmZaqForm::ProcesarCierrePendiente()
{
    if (!m_cierrePendiente || !m_loop || m_terminando)
        return;
    // An inner modal window is still running; its end posts this check again.
    if (ventanasModales().isEmpty() || ventanasModales().last() != this)
        return;
    m_cierrePendiente = false;
    zaq::Protegido(this, [this] {
        TCloseAction accion = TCloseAction::caHide;
        FormClose(this, accion);
        if (accion == TCloseAction::caNone)
            return;
        FSavePosition.SavePlacement(this);
        m_liberarAlTerminar = accion == TCloseAction::caFree;
        hide();
        m_terminando = true;
        m_loop->exit(0);
    });
}

void TfrmZaqForm::closeEvent(QCloseEvent* event)
{
    // The close box goes through the same closing as every other way out.
    event->ignore();
    zaq::Protegido(this, [this] { Close(); });
}

void TfrmZaqForm::showEvent(QShowEvent* event)
{
    TfrmZaqBaseForm::showEvent(event);
    if (!m_colocacionRestaurada) {
        m_colocacionRestaurada = true;
        AjustarAnchoInicial();
        FSavePosition.RestorePlacement(this);
    }
}

int TfrmZaqForm::AnchoParaTitulo() const
{
    // The title bar is the window manager's: its font is not known, so the
    // program's own in bold stands in for it, with room for the window icon
    // and three buttons.
    QFont fuente = font();
    fuente.setBold(true);
    const int boton = style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this);
    return QFontMetrics(fuente).horizontalAdvance(windowTitle()) + 5 * boton;
}

void TfrmZaqForm::AjustarAnchoInicial()
{
    int ancho = AnchoParaTitulo();
    // A window the user may resize also widens as far as its grids need to
    // show their columns (TDataGrid::WidthShortfall).
    if (minimumWidth() != maximumWidth()) {
        const auto grillas = findChildren<TDataGrid*>();
        for (const TDataGrid* g : grillas)
            if (g->isVisibleTo(this))
                ancho = std::max(ancho, width() + g->WidthShortfall());
    }
    if (const QScreen* pantalla = TFormStorage::ScreenOf(this)) {
        const int marco = std::max(0, frameGeometry().width() - geometry().width());
        ancho = std::min(ancho, pantalla->availableGeometry().width() - std::max(marco, 2 * 4));
    }
    if (ancho <= width())
        return;
    if (minimumWidth() == maximumWidth())
        setFixedWidth(ancho);
    else
        resize(std::min(ancho, maximumWidth()), height());
}

bool TfrmZaqForm::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Polish) {
        // Labels show texts that come from outside (the web service, file
        // names): they are never read as rich text.
        if (auto* etiqueta = qobject_cast<QLabel*>(watched); etiqueta && etiqueta->window() == this)
            etiqueta->setTextFormat(Qt::PlainText);
        // A one-line field, a grid's cell editor included, stores no line
        // break pasted into it.
        if (auto* linea = qobject_cast<QLineEdit*>(watched); linea && linea->window() == this)
            UnaLinea(linea);
        return TfrmZaqBaseForm::eventFilter(watched, event);
    }
    if (event->type() != QEvent::KeyPress)
        return TfrmZaqBaseForm::eventFilter(watched, event);
    auto* w = qobject_cast<QWidget*>(watched);
    if (!w || w->window() != this || m_liberada)
        return false;
    // A key event travels from the focused control up to its parents; the
    // window looks at it once, before the first receiver.
    QWidget* foco = QApplication::focusWidget();
    QWidget* primero = foco && foco->window() == this ? foco : this;
    if (w != primero)
        return false;
    return ProcesarTecla(w, static_cast<QKeyEvent*>(event));
}

bool TfrmZaqForm::ProcesarTecla(QObject* receptor, QKeyEvent* event)
{
    bool tragada = false;
    const bool ok = zaq::Protegido(this, [&] {
        int key = event->key();
        FormKeyDown(receptor, key, event->modifiers());
        if (key == 0) {
            tragada = true;
            return;
        }
        QChar caracter;
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
            caracter = QLatin1Char('\r');
        else if (event->text().size() == 1)
            caracter = event->text().at(0);
        if (caracter.isNull())
            return;
        FormKeyPress(receptor, caracter);
        tragada = caracter.isNull();
        if (!tragada && caracter == QLatin1Char('\r'))
            tragada = PulsarBotonConFoco(receptor, event);
    });
    // A key whose handling failed is not delivered.
    return tragada || !ok;
}

void TfrmZaqForm::FormCreate(QObject*)
{
    const QString titulo = zaq::TituloAplicacion();
    if (!titulo.isEmpty())
        setWindowTitle(titulo + QStringLiteral(" - ") + windowTitle());
    FAddToMenu.clear();
    FEnterToTab = false;
    FExitWithEscape = false;
    FSavePosition.IniFileName = ArchivoPosiciones();
    CargarAyuda();
}

void TfrmZaqForm::FormKeyPress(QObject*, QChar& Key)
{
    if (!FEnterToTab || Key != QLatin1Char('\r'))
        return;
    QWidget* foco = QApplication::focusWidget();
    if (foco) {
        // Push buttons (the framework's too) and combo boxes keep their Enter.
        if (qobject_cast<QPushButton*>(foco) || qobject_cast<QComboBox*>(foco))
            return;
    }
    focusNextPrevChild(true);
    Key = QChar();
}

bool TfrmZaqForm::PulsarBotonConFoco(QObject* receptor, const QKeyEvent* event)
{
    // Enter on a focused push button presses it, as in every dialog of the
    // desktop; Qt does so only inside a QDialog.
    auto* boton = qobject_cast<QPushButton*>(receptor);
    if (!boton || !boton->isEnabled() || !boton->isVisible())
        return false;
    if (!event->isAutoRepeat())
        boton->click();
    return true;
}

namespace {

// True while the focus is in the editor of a grid's cell: Esc then belongs
// to that editor (it cancels the cell's edit), not to the window.
bool EditandoCelda(const QWidget* foco)
{
    for (const QWidget* w = foco ? foco->parentWidget() : nullptr; w; w = w->parentWidget()) {
        if (const auto* vista = qobject_cast<const QAbstractItemView*>(w))
            return vista->viewport()->isAncestorOf(foco);
        if (w->isWindow())
            return false;
    }
    return false;
}

} // namespace

void TfrmZaqForm::FormKeyDown(QObject*, int& Key, Qt::KeyboardModifiers)
{
    if (Key == Qt::Key_Escape) {
        if (FExitWithEscape && !EditandoCelda(QApplication::focusWidget()))
            Close();
    } else if (Key == Qt::Key_F1) {
        QWidget* foco = QApplication::focusWidget();
        if (foco && foco->window() == this)
            MostrarAyuda(HelpContextDe(foco));
        else
            MostrarAyuda(HelpContext());
    }
}

void TfrmZaqForm::FormClose(QObject*, TCloseAction& Action)
{
    FinalizarForm();
    Action = Modal ? TCloseAction::caFree : TCloseAction::caHide;
}

bool TfrmZaqForm::FormHelp(quint16, qintptr, bool& CallHelp)
{
    CallHelp = false;
    return false;
}

void TfrmZaqForm::InicializarForm()
{
    if (!FAddToMenu.isEmpty())
        AgregarAMenu();
    FAccesoUsr = nullptr;
}

void TfrmZaqForm::FinalizarForm()
{
}

void TfrmZaqForm::AgregarAMenu()
{
}

void TfrmZaqForm::DeshacerInicializacion()
{
}

void TfrmZaqForm::AsignarAcceso(IAccesoVentana* pAcceso)
{
    FAccesoUsr = pAcceso;
    FIdFormPadre = pAcceso->Id_Form();
    const QString clase = QString::fromLatin1(metaObject()->className());
    pAcceso->SetId_Form(pAcceso->ObtenerIdForm(clase.mid(1)));
}

void TfrmZaqForm::RestaurarIdFormPadre()
{
    if (FAccesoUsr)
        FAccesoUsr->SetId_Form(FIdFormPadre);
}

int TfrmZaqForm::HelpContextDe(const QObject* componente)
{
    return componente ? componente->property(kHelpContext).toInt() : 0;
}

void TfrmZaqForm::AsignarHelpContext(QObject* componente, int contexto)
{
    componente->setProperty(kHelpContext, contexto);
}

void TfrmZaqForm::MostrarAyuda(int contexto)
{
    const QString fin = RightChars(FHelpFile, 3);
    if (fin == QLatin1String("hlp")) {
        // The application's own help commands pass the window's help event
        // first, which declines them; there is no such help system here.
        bool llamar = true;
        FormHelp(0, contexto, llamar);
        return;
    }
    if (fin != QLatin1String("chm"))
        return;
    int comando = TServicioAyuda::HH_HELP_CONTEXT;
    int dato = 0;
    switch (contexto) {
    case -3:
        comando = TServicioAyuda::HH_DISPLAY_SEARCH;
        break;
    case -2:
        comando = TServicioAyuda::HH_DISPLAY_INDEX;
        break;
    case -1:
        comando = TServicioAyuda::HH_DISPLAY_TOC;
        break;
    case 0:
        comando = TServicioAyuda::HH_DISPLAY_TOPIC;
        break;
    default:
        dato = contexto;
        break;
    }
    ServicioAyuda().HtmlHelp(FHelpFile, comando, dato);
}

void TfrmZaqForm::CargarAyuda()
{
    TSetHelp ayuda(this);
    const QString archivo = ayuda.getFileAyuda();
    if (!archivo.isEmpty() && QFileInfo(archivo).isFile()) {
        ayuda.setFileAyuda();
        ayuda.setHelpContext(this, ayuda.ExeName(), ayuda.getExeDefault());
    }
}

QString TfrmZaqForm::ArchivoPosiciones()
{
    const QFileInfo programa(os::ProgramFile());
    return os::ProgramFolder() + programa.completeBaseName() + QStringLiteral(".pos");
}

namespace zaq {

namespace {
QPointer<TfrmZaqForm>& principal()
{
    static QPointer<TfrmZaqForm> ventana;
    return ventana;
}
} // namespace

bool EsVentanaPrincipal(const TfrmZaqForm* ventana)
{
    return ventana && principal().data() == ventana;
}

void EstablecerVentanaPrincipal(TfrmZaqForm* ventana)
{
    principal() = ventana;
}

TfrmZaqForm* VentanaPrincipal()
{
    return principal().data();
}

} // namespace zaq
