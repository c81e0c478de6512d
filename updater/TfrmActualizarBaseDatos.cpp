/*
 * Qt window that stands in front of an UpdaterRun. It builds the fixed-size form, creates the run
 * with itself as the run's view along with the member file and catalogue objects, and passes the
 * button click on to it. Each UpdaterView override maps one view call onto a widget or a modal
 * message box. Signals are handled in two parts: TerminationSignals calls the run's Interrumpir
 * straight from its own thread and AlRecibirSenal on this object. AlRecibirSenal ends the process
 * at once when idle; otherwise it closes modal boxes so the run can reach its next check and end
 * from btRealizarActualizacionClick.
 */
#include "TfrmActualizarBaseDatos.h"

#include "ui_TfrmActualizarBaseDatos.h"

#include "Application.h"
#include "Guarded.h"
#include "MessageDlg.h"
#include "ModalResult.h"
#include "TerminationSignals.h"

#include <QApplication>
#include <QCloseEvent>
#include <QScreen>

#include <cstdio>
#include <cstdlib>

TfrmActualizarBaseDatos::TfrmActualizarBaseDatos(QString carpetaPrograma, UbicacionFirebird firebird, QWidget* parent)
    : QWidget(parent), ui(std::make_unique<Ui::TfrmActualizarBaseDatos>())
{
    ui->setupUi(this);
    // Only the system menu: no minimise or maximise button, fixed size.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint
                   | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(614, 499);
    // Centring is skipped when screen() returns null; the platform then places the window.
    if (const QScreen* pantalla = screen())
        move(pantalla->availableGeometry().center() - rect().center());

    // m_archivos and m_catalogo are declared before m_run, so both already exist when the run
    // takes references to them.
    m_run = std::make_unique<UpdaterRun>(*this, std::move(carpetaPrograma), std::move(firebird), m_archivos, m_catalogo);
    connect(ui->Button1, &QPushButton::clicked, this, Guard([this] { btRealizarActualizacionClick(); }));
    // The run hears of the signal at once, even while this thread is inside
    // a long statement or copy; the rest happens here.
    m_senales = std::make_unique<TerminationSignals>(
        [this](int) { AlRecibirSenal(); }, this, [run = m_run.get()](int senal) { run->Interrumpir(senal); });
}

TfrmActualizarBaseDatos::~TfrmActualizarBaseDatos() = default;

bool TfrmActualizarBaseDatos::FormCreate()
{
    return m_run->FormCreate();
}

void TfrmActualizarBaseDatos::btRealizarActualizacionClick()
{
    m_run->btRealizarActualizacionClick();
    // A signal that arrived during the run has already unwound it through EInterrupcion or Abort;
    // the process ends here with that signal's status.
    if (m_run->Interrumpida())
        TerminarPorSenal();
}

void TfrmActualizarBaseDatos::AlRecibirSenal()
{
    // With no run in progress there is nothing to wait for: TerminarPorSenal does not return.
    if (!m_run->EnCurso())
        TerminarPorSenal();
    // The run goes on to its next safe point and ends the program from the
    // click above; a box it shows now must not wait for anyone.
    for (int i = 0; i < 16; ++i) {
        QWidget* caja = QApplication::activeModalWidget();
        if (caja == nullptr)
            break;
        caja->close();
    }
}

void TfrmActualizarBaseDatos::TerminarPorSenal()
{
    const int senal = m_run->Senal();
    m_run->TerminarPorSenal();
    std::fflush(nullptr);
    // _Exit runs no static destructors or atexit handlers, so fflush(nullptr) first flushes every
    // C stdio stream. For example, SIGTERM (15) gives status 143 and SIGINT (2) gives 130.
    std::_Exit(128 + senal);
}

void TfrmActualizarBaseDatos::closeEvent(QCloseEvent* event)
{
    if (m_run->EnCurso()) {
        event->ignore();
        return;
    }
    m_run->FormClose();
    event->accept();
}

void TfrmActualizarBaseDatos::AgregarMemo(const QString& linea)
{
    ui->Memo->appendPlainText(linea);
}

void TfrmActualizarBaseDatos::LimpiarMemo()
{
    ui->Memo->clear();
}

void TfrmActualizarBaseDatos::MostrarVersiones(const QStringList& lineas)
{
    ui->mVersiones->setPlainText(lineas.join(QLatin1Char('\n')));
}

void TfrmActualizarBaseDatos::TituloGeneral(const QString& texto)
{
    ui->lGeneral->setText(texto);
}

void TfrmActualizarBaseDatos::TituloIndividual(const QString& texto)
{
    ui->lIndividual->setText(texto);
}

void TfrmActualizarBaseDatos::ProgresoGeneral(int posicion, int maximo)
{
    // The range is set before the value so a position above the old maximum is not outside the
    // range when it is assigned.
    ui->pbGeneral->setRange(0, maximo);
    ui->pbGeneral->setValue(posicion);
}

void TfrmActualizarBaseDatos::ProgresoIndividual(int posicion, int maximo)
{
    ui->pbIndividual->setRange(0, maximo);
    ui->pbIndividual->setValue(posicion);
}

void TfrmActualizarBaseDatos::ProcesarMensajes()
{
    Application().ProcessMessages();
}

void TfrmActualizarBaseDatos::EnCurso(bool enCurso)
{
    ui->Button1->setEnabled(!enCurso);
}

void TfrmActualizarBaseDatos::MensajeError(const QString& texto)
{
    MessageDlg(texto, mtError, mbOK);
}

void TfrmActualizarBaseDatos::MensajeInformacion(const QString& texto)
{
    MessageDlg(texto, mtInformation, mbOK);
}

bool TfrmActualizarBaseDatos::Confirmar(const QString& texto)
{
    // Only a Yes answer confirms; any other result of the box counts as a refusal.
    return MessageDlg(texto, mtConfirmation, mbYes | mbNo) == mrYes;
}

void TfrmActualizarBaseDatos::MostrarExcepcion(const QString& texto)
{
    Application().ShowException(Exception(texto));
}
