/*
 * Drives the category picker and the category frame against the tree that CategoriaScript loads.
 * Each picker test queues a step with Luego and then calls ExecuteModal, which blocks. The step
 * runs inside that modal run: it finds the open picker with Abierta, records what it shows and
 * closes it with a key. The assertions after ExecuteModal then check both the answer and what the
 * step recorded. FrameRubroTest adds a read transaction and a prepared frame whose change
 * notifications it counts, and errors that reach the application handler collect in errores.
 */
#include "CategoriaFixture.h"
#include "FrameRubro.h"
#include "SeleccionarRubro.h"
#include "dm_lectura.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QToolButton>
#include <QTreeWidget>

namespace {

using Picker = TfrmSeleccionarRubro;

// The names from the top of the tree down to the category under the focus.
QString RutaActual(Picker* p)
{
    // Follows parent links from the current item up to a top-level item, prepending each name so
    // the root comes first; with no current item the result is empty. Example: "Filtros" under
    // "Motor" gives "Motor/Filtros".
    QStringList ruta;
    for (QTreeWidgetItem* i = p->Arbol()->currentItem(); i; i = i->parent())
        ruta.prepend(i->text(0));
    return ruta.join(QLatin1Char('/'));
}

TEST_F(CategoriaTest, PickerShowsTheTreeAndAnswersTheFocusedCategory)
{
    QString rutaInicial;
    QStringList raices;
    // The step is queued before ExecuteModal blocks and runs once the modal loop handles the
    // zero-delay timer, so every read happens while the picker is open.
    Luego([&] {
        Picker* p = Abierta<Picker>();
        ASSERT_TRUE(p);
        rutaInicial = RutaActual(p);
        for (int i = 0; i < p->Arbol()->topLevelItemCount(); ++i)
            raices << p->Arbol()->topLevelItem(i)->text(0);
        Tecla(p->Arbol(), Qt::Key_Return);  // accepts the category with children
    });
    // The picker opens on id 1, so Return on the focused "Motor" row answers 1.
    EXPECT_EQ(Picker::ExecuteModal(nullptr, 1), 1);
    EXPECT_EQ(rutaInicial, QStringLiteral("Motor"));
    // Excluded categories are not listed; an orphan stays reachable at the top.
    EXPECT_EQ(raices, (QStringList{"Frenos", "General", "Huerfano", "Motor"}));

    // A category that is not listed opens on the first row by name; Esc answers -1.
    Luego([&] {
        Picker* p = Abierta<Picker>();
        ASSERT_TRUE(p);
        rutaInicial = RutaActual(p);
        Tecla(p->Arbol(), Qt::Key_Escape);
    });
    // Id 5 is excluded, so the picker falls back to the first name in alphabetical order over the
    // whole tree, "Filtros", which sits under "Motor"; Esc answers -1.
    EXPECT_EQ(Picker::ExecuteModal(nullptr, 5), -1);
    EXPECT_EQ(rutaInicial, QStringLiteral("Motor/Filtros"));

    // The caption form and the code form.
    QString titulo;
    Luego([&] {
        Picker* p = Abierta<Picker>();
        ASSERT_TRUE(p);
        titulo = p->windowTitle();
        Tecla(p->Arbol(), Qt::Key_Escape);
    });
    // The string overload takes the caption, which the step reads back as the window title.
    EXPECT_EQ(Picker::ExecuteModal(nullptr, QStringLiteral("Seleccionar el Rubro")), -1);
    EXPECT_EQ(titulo, QStringLiteral("Seleccionar el Rubro"));
    Luego([&] { Tecla(Abierta<Picker>()->Arbol(), Qt::Key_Return); });
    EXPECT_EQ(Picker::ExecuteModalCodigo(nullptr), QStringLiteral("100"));  // category 0 is the opening one
    Luego([&] { Tecla(Abierta<Picker>()->Arbol(), Qt::Key_Escape); });
    // In the code form, Esc answers an empty string.
    EXPECT_EQ(Picker::ExecuteModalCodigo(nullptr), QString());
    EXPECT_TRUE(errores.isEmpty()) << errores.join(QLatin1Char('\n')).toStdString();
}

TEST_F(CategoriaTest, APickerDestroyedWithItsOwnerAnswersNothingChosen)
{
    for (const bool codigo : {false, true}) {
        SCOPED_TRACE(codigo ? "código" : "id");
        // The owner is created on the heap because the step deletes it while the picker's modal
        // run is still on the stack.
        auto* duenio = new QWidget;
        Luego([duenio] {
            // Enter chooses (the close waits for the handler), then the owner goes.
            Tecla(Abierta<Picker>()->Arbol(), Qt::Key_Return);
            delete duenio;
        });
        // Although Return chose a row, the expected answer is "nothing chosen" (an empty string or
        // -1), because the owner is gone before the result is read.
        if (codigo)
            EXPECT_EQ(Picker::ExecuteModalCodigo(duenio), QString());
        else
            EXPECT_EQ(Picker::ExecuteModal(duenio, 1), -1);
        // No visible picker may be left once the run has returned.
        EXPECT_EQ(Abierta<Picker>(), nullptr);
    }
}

TEST_F(CategoriaTest, PickerSearchWalksThroughTheMatches)
{
    QStringList visitas;
    Luego([&] {
        Picker* p = Abierta<Picker>();
        ASSERT_TRUE(p);
        // The button with an empty name before any search does nothing.
        p->EditNombre()->clear();
        // The picker opened on id 4, so a click with an empty name and no earlier search leaves
        // the focus on "Frenos".
        p->findChild<QToolButton*>(QStringLiteral("SpeedButton1"))->click();
        visitas << RutaActual(p);
        p->EditNombre()->setText(QStringLiteral("FIL"));
        // "FIL" matches case-insensitively. The presses reach "Filtros" and then "Filtros de
        // aceite", and the third press stays on the last match instead of wrapping round.
        for (int i = 0; i < 3; ++i) {
            Tecla(p->EditNombre(), Qt::Key_Return);
            visitas << RutaActual(p);
        }
        // After a search, the empty button goes on to the next match too.
        p->BuscarRubro(QStringLiteral("en"));  // Frenos, General
        visitas << RutaActual(p);
        p->EditNombre()->clear();
        p->findChild<QToolButton*>(QStringLiteral("SpeedButton1"))->click();
        // An empty name after the "en" search moves on from "Frenos" to "General".
        visitas << RutaActual(p);
        // A name without matches: the message, and the focus stays.
        p->BuscarRubro(QStringLiteral("zzz"));
        // "zzz" has no match, so the focus stays on "General" and the one message is shown.
        visitas << RutaActual(p);
        Tecla(p->Arbol(), Qt::Key_Return);
    });
    // Return on "General" answers 0, its id.
    EXPECT_EQ(Picker::ExecuteModal(nullptr, 4), 0);
    EXPECT_EQ(visitas, (QStringList{"Frenos", "Motor/Filtros", "Motor/Filtros/Filtros de aceite",
                                    "Motor/Filtros/Filtros de aceite", "Frenos", "General", "General"}));
    EXPECT_EQ(cliente->messages().Texts(), QStringList{QStringLiteral("No se encontró el rubro ingresado.")});
}

// A name of any length pasted into the search box is searched for (and not
// found) without an error of the database.
TEST_F(CategoriaTest, NoSearchedNameIsTooLongForTheDatabase)
{
    Luego([&] {
        Picker* p = Abierta<Picker>();
        ASSERT_TRUE(p);
        // 40000 characters; the test expects only the not-found message and no database error.
        p->EditNombre()->setText(QString(40000, QLatin1Char('x')));
        Tecla(p->EditNombre(), Qt::Key_Return);
        Tecla(p->Arbol(), Qt::Key_Escape);
    });
    EXPECT_EQ(Picker::ExecuteModal(nullptr, 4), -1);
    EXPECT_TRUE(errores.isEmpty()) << errores.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(cliente->messages().Texts(), QStringList{QStringLiteral("No se encontró el rubro ingresado.")});
}

TEST_F(CategoriaTest, PickerRollsBackOnlyTheReadTransactionItStarted)
{
    Luego([&] {
        // Inside the run, a read transaction is open even though the test started none.
        EXPECT_TRUE(dmlectura->IBTRead.InTransaction());
        Tecla(Abierta<Picker>()->Arbol(), Qt::Key_Escape);
    });
    Picker::ExecuteModal(nullptr);
    // The picker rolled back the transaction it had opened.
    EXPECT_FALSE(dmlectura->IBTRead.InTransaction());

    // This transaction belongs to the test, so the picker must leave it open; it is rolled back by
    // hand afterwards.
    dmlectura->IBTRead.StartTransaction();
    Luego([&] { Tecla(Abierta<Picker>()->Arbol(), Qt::Key_Escape); });
    Picker::ExecuteModal(nullptr);
    EXPECT_TRUE(dmlectura->IBTRead.InTransaction());
    dmlectura->IBTRead.Rollback();
}

class FrameRubroTest : public CategoriaTest {
protected:
    void SetUp() override
    {
        CategoriaTest::SetUp();
        // The transaction is opened before Prepare; TearDown rolls it back only if it is still
        // open.
        dmlectura->IBTRead.StartTransaction();
        frame = std::make_unique<TfrmeRubro>();
        frame->OnChange = [this](QObject*) { ++cambios; };
        frame->Prepare();
    }
    void TearDown() override
    {
        // The frame is destroyed before the rollback and before the base teardown removes the
        // installation.
        frame.reset();
        if (dmlectura->IBTRead.InTransaction())
            dmlectura->IBTRead.Rollback();
        CategoriaTest::TearDown();
    }

    std::unique_ptr<TfrmeRubro> frame;
    int cambios = 0;
};

TEST_F(FrameRubroTest, BoxesTurnTheSelectionIntoTheSubtreeAndBack)
{
    // Before any category is set, the selection equals the current id and the box is unchecked.
    EXPECT_EQ(frame->IdRubroSeleccionado(), QVariant(frame->IdRubroActual()));
    EXPECT_FALSE(frame->CheckRubro());

    frame->SetInicializar(1);
    EXPECT_EQ(frame->NombreRubro(), QStringLiteral("Motor"));
    EXPECT_EQ(frame->NombreRubroConHijos(), QStringLiteral("Motor"));  // one level: no "->"
    EXPECT_EQ(frame->eRubro->text(), QStringLiteral("Motor"));

    // Checking the category box also checks and enables the subcategory box, so the selection
    // becomes the subtree as a comma-separated string: "1,2,3".
    frame->chbRubro->setChecked(true);
    EXPECT_TRUE(frame->CheckRubro());
    EXPECT_TRUE(frame->CheckSubRubro());
    EXPECT_TRUE(frame->chbSubRubro->isChecked());
    EXPECT_TRUE(frame->eRubro->isEnabled());
    EXPECT_EQ(frame->IdRubroSeleccionado(), QVariant(QStringLiteral("1,2,3")));

    // Without the subcategory box, the selection is the single id as an integer.
    frame->chbSubRubro->setChecked(false);
    EXPECT_EQ(frame->IdRubroSeleccionado(), QVariant(1));

    frame->SetInicializar(3);
    EXPECT_EQ(frame->NombreRubroConHijos(), QStringLiteral("Motor->Filtros->Filtros de aceite"));
    frame->chbSubRubro->setChecked(true);
    // A leaf with the subcategory box checked is still a string, "3".
    EXPECT_EQ(frame->IdRubroSeleccionado(), QVariant(QStringLiteral("3")));
    frame->SetInicializar(0);
    EXPECT_EQ(frame->IdRubroSeleccionado(), QVariant(0));  // category 0: the integer, no list

    // Unchecking the category box clears and disables the subcategory box and the edit.
    frame->chbRubro->setChecked(false);
    EXPECT_FALSE(frame->CheckRubro());
    EXPECT_FALSE(frame->CheckSubRubro());
    EXPECT_FALSE(frame->chbSubRubro->isChecked());
    EXPECT_FALSE(frame->chbSubRubro->isEnabled());
    EXPECT_FALSE(frame->eRubro->isEnabled());
    EXPECT_GT(cambios, 0);

    // Hidden boxes: always the single id.
    frame->SetInicializar(1);
    frame->chbRubro->setChecked(true);
    // Once SetHabilitarFiltro(false) is called, the checked box no longer widens the selection.
    frame->SetHabilitarFiltro(false);
    frame->SetInicializar(2);
    EXPECT_EQ(frame->IdRubroSeleccionado(), QVariant(2));
}

TEST_F(FrameRubroTest, F3ChangesTheCategoryOnlyWhenThePickerAnswers)
{
    frame->SetInicializar(1);
    frame->show();
    frame->chbRubro->setChecked(true);

    // Esc in the picker leaves the selection at the subtree of 1.
    Luego([&] { Tecla(Abierta<Picker>()->Arbol(), Qt::Key_Escape); });
    Tecla(frame->eRubro, Qt::Key_F3);
    EXPECT_EQ(frame->IdRubroSeleccionado(), QVariant(QStringLiteral("1,2,3")));

    // -2 shows that the step never ran; the picker's own answers are -1 or larger.
    int abiertoEn = -2;
    Luego([&] {
        Picker* p = Abierta<Picker>();
        // The picker opens on the frame's current category.
        abiertoEn = p->IdRubroActual();
        p->BuscarRubro(QStringLiteral("frenos"));
        Tecla(p->Arbol(), Qt::Key_Return);
    });
    Tecla(frame->eRubro, Qt::Key_F3);
    EXPECT_EQ(abiertoEn, 1);
    EXPECT_EQ(frame->NombreRubro(), QStringLiteral("Frenos"));
    // Frenos has no children, and the subcategory box is still checked, so the selection is the
    // string "4".
    EXPECT_EQ(frame->IdRubroSeleccionado(), QVariant(QStringLiteral("4")));
    EXPECT_TRUE(errores.isEmpty()) << errores.join(QLatin1Char('\n')).toStdString();
}

}  // namespace
