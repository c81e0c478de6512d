#include "TfrmActualizarBaseDatos.h"

#include "ui_TfrmActualizarBaseDatos.h"

#include "Application.h"
#include "Guarded.h"
#include "MessageDlg.h"
#include "ModalResult.h"

#include <QCloseEvent>
#include <QScreen>

TfrmActualizarBaseDatos::TfrmActualizarBaseDatos(QString carpetaPrograma, UbicacionFirebird firebird, QWidget* parent)
    : QWidget(parent), ui(std::make_unique<Ui::TfrmActualizarBaseDatos>())
{
    ui->setupUi(this);
    // Only the system menu: no minimise or maximise button, fixed size.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint
                   | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(614, 499);
    if (const QScreen* pantalla = screen())
        move(pantalla->availableGeometry().center() - rect().center());

    m_run = std::make_unique<UpdaterRun>(*this, std::move(carpetaPrograma), std::move(firebird), m_archivos, m_catalogo);
    connect(ui->Button1, &QPushButton::clicked, this, Guard([this] { btRealizarActualizacionClick(); }));
}

TfrmActualizarBaseDatos::~TfrmActualizarBaseDatos() = default;

bool TfrmActualizarBaseDatos::FormCreate()
{
    return m_run->FormCreate();
}

void TfrmActualizarBaseDatos::btRealizarActualizacionClick()
{
    m_run->btRealizarActualizacionClick();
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
    return MessageDlg(texto, mtConfirmation, mbYes | mbNo) == mrYes;
}

void TfrmActualizarBaseDatos::MostrarExcepcion(const QString& texto)
{
    Application().ShowException(Exception(texto));
}
