/*
 * Implements a fixed-size window that turns a typed article code into an ID_ARTICULO. Enter in the
 * code edit looks up the exact code among non-excluded articles, shows the short name and moves
 * focus to the name edit; Enter there closes with that id. F3 in either edit opens
 * TfrmSeleccionarArticulo to pick a code and looks it up the same way. FId_Articulo is -1 after
 * Escape, an unknown code, or a window destroyed during its run.
 */
#include "SeleccionarArticuloXCodigo.h"

#include "SeleccionarArticulo.h"
#include "TeclaControl.h"
#include "IBQuery.h"
#include "dm_lectura.h"
#include "dm_principal.h"
#include "ui_TfrmSeleccionarArticuloXCodigo.h"

#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>

TfrmSeleccionarArticuloXCodigo::TfrmSeleccionarArticuloXCodigo(QWidget* AOwner)
    : TfrmZaqForm(AOwner), QryArticulo(std::make_unique<TIBQuery>())
{
    Ui::TfrmSeleccionarArticuloXCodigo ui;
    ui.setupUi(centralWidget());
    eCodigo = ui.eCodigo;
    eNombre = ui.eNombre;
    setObjectName(QStringLiteral("frmSeleccionarArticuloXCodigo"));
    setWindowTitle(QStringLiteral("Selección de Artículo"));
    // Without close or system-menu hints, the window is left by Escape or by accepting.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    StatusBar1 = statusBar();
    StatusBar1->setSizeGripEnabled(false);
    auto* panel1 = new QLabel(QStringLiteral("Ingrese el código del artículo o presione F3 para buscarlo"));
    panel1->setMinimumWidth(500);
    StatusBar1->addWidget(panel1);
    StatusBar1->addWidget(new QLabel(QStringLiteral("Presione Esc para salir.")), 1);
    // One line to type a code in: nothing to gain from another size, so a
    // window manager that draws its buttons anyway offers no maximise.
    setFixedSize(qMax(640, sizeHint().width()), qMax(90, minimumSizeHint().height()));

    // The code is compared to the column as typed (it is at most as wide).
    QryArticulo->SetSQL(QStringList{QStringLiteral("select a.CODIGO, a.ID_ARTICULO, a.NOMBRE, a.NOMBRE_CORTO "),
                                    QStringLiteral("from ARTICULO a"),
                                    QStringLiteral("where (a.CODIGO = :I_CODIGO) and (a.EXCLUIR = 'N')")});

    TTeclaControl::Enlazar(eCodigo, [this](int& key, Qt::KeyboardModifiers) { eCodigoKeyDown(key); });
    TTeclaControl::Enlazar(eNombre, [this](int& key, Qt::KeyboardModifiers) { eNombreKeyDown(key); });
}

TfrmSeleccionarArticuloXCodigo::~TfrmSeleccionarArticuloXCodigo() = default;

int TfrmSeleccionarArticuloXCodigo::ExecuteModal(QWidget* AOwner)
{
    auto* f = Crear<TfrmSeleccionarArticuloXCodigo>(AOwner);
    // Destroyed with its owner during its run: nothing was chosen.
    if (!EjecutarModal(f, [f] { f->FId_Articulo = -1; }))
        return -1;
    return f->FId_Articulo;
}

void TfrmSeleccionarArticuloXCodigo::InicializarForm()
{
    QryArticulo->SetDatabase(&dmprincipal->IBD);
    QryArticulo->SetTransaction(&dmlectura->IBTRead);
    TfrmZaqForm::InicializarForm();
    SetExitWithEscape(true);
}

void TfrmSeleccionarArticuloXCodigo::FinalizarForm()
{
    TfrmZaqForm::FinalizarForm();
    QryArticulo->Close();
}

void TfrmSeleccionarArticuloXCodigo::FormKeyDown(QObject* Sender, int& Key, Qt::KeyboardModifiers Shift)
{
    // Key is saved first because the base handler may zero it; Escape then forces -1 even after a
    // code was found.
    const int tecla = Key;
    TfrmZaqForm::FormKeyDown(Sender, Key, Shift);
    if (tecla == Qt::Key_Escape)
        FId_Articulo = -1;
}

void TfrmSeleccionarArticuloXCodigo::eCodigoKeyDown(int& Key)
{
    // Any key in the code edit clears the name shown, since the code may be changing.
    eNombre->clear();
    if (Key == Qt::Key_Return || Key == Qt::Key_Enter) {
        Key = 0;
        UbicarArticulo(eCodigo->text());
    } else if (Key == Qt::Key_F3) {
        Key = 0;
        BuscarArticulo();
    }
}

void TfrmSeleccionarArticuloXCodigo::eNombreKeyDown(int& Key)
{
    if (Key == Qt::Key_F3) {
        Key = 0;
        BuscarArticulo();
    } else if (Key == Qt::Key_Return || Key == Qt::Key_Enter) {
        Key = 0;
        // Closes with FId_Articulo as the last lookup left it, or -1 when none ran.
        Close();
    }
}

void TfrmSeleccionarArticuloXCodigo::UbicarArticulo(const QString& codigo)
{
    QryArticulo->Close();
    // Exact equality: a partial code finds nothing.
    QryArticulo->ParamByName(QStringLiteral("I_CODIGO")).SetAsString(codigo);
    QryArticulo->Open();
    if (QryArticulo->IsEmpty()) {
        // Never leave an earlier article chosen behind an unknown code.
        FId_Articulo = -1;
        eCodigo->clear();
        eNombre->clear();
        eCodigo->setFocus();
        return;
    }
    FId_Articulo = QryArticulo->FieldByName(QStringLiteral("ID_ARTICULO")).AsInteger();
    eNombre->setText(QryArticulo->FieldByName(QStringLiteral("NOMBRE_CORTO")).AsString());
    // Shows the code as stored, which may differ in case or spacing from what was typed.
    eCodigo->setText(QryArticulo->FieldByName(QStringLiteral("CODIGO")).AsString());
    eNombre->setFocus();
}

void TfrmSeleccionarArticuloXCodigo::BuscarArticulo()
{
    const QString codigo = TfrmSeleccionarArticulo::ExecuteModal(this, QStringLiteral("codigo"));
    // The picker answers "-1" on cancel; otherwise the chosen article's code is found again here
    // by exact match.
    if (codigo != QLatin1String("-1"))
        UbicarArticulo(codigo);
}
