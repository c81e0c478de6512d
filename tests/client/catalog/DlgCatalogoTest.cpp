// The accept steps of the catalog dialog bases.

#include "FzaqDlgFormCatalogo.h"
#include "FzaqdlgOkFormCatalogo.h"
#include "VentanasTest.h"

#include "Application.h"
#include "Exception.h"
#include "MessageRecorder.h"
#include "ZaqBitBtn.h"

#include <QLabel>
#include <QStatusBar>

#include <gtest/gtest.h>

namespace {

// Records, in order, which hooks of the test dialogs ran; SetUp clears it.
QStringList pasos;

class TDlgPrueba : public TfrmZaqDlgFormCatalogo {
public:
    using TfrmZaqDlgFormCatalogo::TfrmZaqDlgFormCatalogo;
    bool valido = false;
    QPushButton* Aceptar() { return bAceptar; }

protected:
    void ValidarDialogo() override
    {
        pasos << QStringLiteral("ValidarDialogo");
        // With valido false, validation aborts, and the test expects the dialog to stay open and
        // AceptarDialogo not to run.
        if (!valido)
            Abort();
    }
    void AceptarDialogo() override
    {
        pasos << QStringLiteral("AceptarDialogo");
        // Set before the base step, so that ExecuteModal returns 5.
        FValorRetorno = 5;
        TfrmZaqDlgFormCatalogo::AceptarDialogo();
    }
};

class TDlgOKPrueba : public TfrmZaqDlgOKFormCatalogo {
public:
    using TfrmZaqDlgOKFormCatalogo::TfrmZaqDlgOKFormCatalogo;
    QPushButton* Aceptar() { return bAceptar; }

protected:
    void AlAceptar() override { pasos << QStringLiteral("AlAceptar"); }
    void AceptarDialogo() override
    {
        // Still on the open dialog: its result is read after this.
        pasos << QStringLiteral("AceptarDialogo");
        // Set before the base step; ExecuteModal returns 9.
        FValorRetorno = 9;
        TfrmZaqDlgOKFormCatalogo::AceptarDialogo();
    }
};

class DlgCatalogoTest : public ::testing::Test {
protected:
    void SetUp() override { pasos.clear(); }
    void TearDown() override { LiberarPendientes(); }
    MessageRecorder cajas;
};

} // namespace

TEST_F(DlgCatalogoTest, AFailedValidationKeepsTheDialogOpenAndAcceptingClosesIt)
{
    bool abiertoTrasFallo = false;
    bool cabecera = false;
    CuandoSeAbra<TDlgPrueba>([&](TDlgPrueba* d) {
        auto* logo = d->findChild<QLabel*>(QStringLiteral("iLogo"));
        cabecera = logo && !logo->pixmap().isNull();
        d->Aceptar()->click();
        // Lets the first click's events finish before checking whether the dialog is still in its
        // modal run.
        Procesar();
        abiertoTrasFallo = d->EnEjecucionModal();
        d->valido = true;
        d->Aceptar()->click();
    });
    const QVariant resultado = TfrmZaqDlgForm::ExecuteModal<TDlgPrueba>(nullptr);
    EXPECT_TRUE(abiertoTrasFallo);
    EXPECT_TRUE(cabecera);
    // Validation runs on each click, and the accept step only after a validation that passes.
    EXPECT_EQ(pasos, (QStringList{"ValidarDialogo", "ValidarDialogo", "AceptarDialogo"}));
    EXPECT_EQ(resultado, QVariant(5));
    EXPECT_TRUE(cajas.Shown().empty());
}

TEST_F(DlgCatalogoTest, CancelLeavesTheResultAtMinusOne)
{
    CuandoSeAbra<TDlgPrueba>([](TDlgPrueba* d) { d->findChild<QPushButton*>(QStringLiteral("bCancelar"))->click(); });
    EXPECT_EQ(TfrmZaqDlgForm::ExecuteModal<TDlgPrueba>(nullptr), QVariant(-1));
    // Cancel runs neither validation nor acceptance.
    EXPECT_TRUE(pasos.isEmpty());
}

TEST_F(DlgCatalogoTest, TheOkVariantRunsItsAcceptStepAfterTheFrameworkClosedIt)
{
    QString estado;
    CuandoSeAbra<TDlgOKPrueba>([&](TDlgOKPrueba* d) {
        estado = d->findChild<QStatusBar*>(QStringLiteral("StatusBar1"))->findChild<QLabel*>()->text();
        d->Aceptar()->click();
    });
    EXPECT_EQ(TfrmZaqDlgOKForm::ExecuteModal<TDlgOKPrueba>(nullptr), 9);
    // AlAceptar runs before AceptarDialogo.
    EXPECT_EQ(pasos, (QStringList{"AlAceptar", "AceptarDialogo"}));
    EXPECT_EQ(estado, QStringLiteral("Esc. para salir"));
}
