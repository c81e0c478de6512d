/*
 * Checks how a window gets its help file and a help context for each of its components from a
 * ".hid" file written beside the test program. VentanaPedidos builds a fixed tree of grid, filter
 * frame with an edit, action, and a frame marked as owner with its own edit. escribirHid fills in
 * the program name and folder before writing the file, and each case writes the file before Crear
 * builds the window. HelpFile and HelpContextDe are then read for every component.
 */
#include "FrameworkFixture.h"

#include "ZaqForm.h"
#include "ZaqSetHelp.h"

#include <QAction>
#include <QFileInfo>
#include <QFrame>
#include <QLineEdit>
#include <QTableView>

namespace {

// The order list as the help-context file sees it: a grid, a filter panel with
// an edit, an action, and a frame that owns an edit of its own.
class VentanaPedidos : public TfrmZaqForm {
public:
    explicit VentanaPedidos(QWidget* owner = nullptr)
        : TfrmZaqForm(owner)
    {
        setObjectName(QStringLiteral("frmListadoPedidos"));
        setWindowTitle(QStringLiteral("Listado de Pedidos"));
        auto* central = centralWidget();
        dgrLista = new QTableView(central);
        dgrLista->setObjectName(QStringLiteral("dgrLista"));
        pFiltros = new QFrame(central);
        pFiltros->setObjectName(QStringLiteral("pFiltros"));
        eBuscar = new QLineEdit(pFiltros);
        eBuscar->setObjectName(QStringLiteral("eBuscar"));
        acNuevo = new QAction(this);
        acNuevo->setObjectName(QStringLiteral("acNuevo"));
        frmeRubro1 = new QFrame(pFiltros);
        frmeRubro1->setObjectName(QStringLiteral("frmeRubro1"));
        // Marked as owner, so its children read their contexts from a section named after the
        // window and this frame, as eRubro does in the first case.
        MarcarComoPropietario(frmeRubro1);
        eRubro = new QLineEdit(frmeRubro1);
        eRubro->setObjectName(QStringLiteral("eRubro"));
    }

    QTableView* dgrLista;
    QFrame* pFiltros;
    QLineEdit* eBuscar;
    QAction* acNuevo;
    QFrame* frmeRubro1;
    QLineEdit* eRubro;
};

class ZaqSetHelp : public FrameworkTest {
protected:
    QString nombrePrograma() const { return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName(); }

    // Writes the help-context file beside the program; "%P" stands for the
    // program's name and "%F" for the folder.
    void escribirHid(QString texto)
    {
        texto.replace(QStringLiteral("%P"), nombrePrograma());
        texto.replace(QStringLiteral("%F"), programa.path());
        // The file is written as Latin-1 bytes under the program's base name.
        programa.write(nombrePrograma() + QStringLiteral(".hid"), texto.toLatin1());
    }
};

TEST_F(ZaqSetHelp, ContextsComeFromTheWindowAndProgramSections)
{
    programa.write(QStringLiteral("ayuda.chm"), "chm");
    programa.write(QStringLiteral("propia.chm"), "chm");
    struct Caso {
        const char* nombre;
        QString hid;
        QString archivo; // expected help file, "%F" for the folder
        // window, dgrLista, eBuscar, pFiltros, acNuevo, frmeRubro1, eRubro
        QList<int> contextos;
    };
    // Program section: help file, a program default of 0, and context 200 for the window itself.
    const QString base = QStringLiteral("[%P]\nfileAyuda=%F/ayuda.chm\nDefault=0\nfrmListadoPedidos=200\n");
    // First case: window 200, grid 220, edit, frame, action and owner frame fall back to the
    // window default 210, eRubro takes 230 from the owner frame's section. Without a window
    // default they all get the window's 200. Upper-case section and key names still match, and the
    // window's own file and default replace the program's. A missing help file or no contexts file
    // leaves an empty help file and every context 0.
    const QList<Caso> casos = {
        {"con Default de la ventana",
         base + "[frmListadoPedidos]\nDefault=210\ndgrLista=220\n[frmListadoPedidos.frmeRubro1]\neRubro=230\n",
         "%F/ayuda.chm", {200, 220, 210, 210, 210, 210, 230}},
        {"sin Default de la ventana", base + "[frmListadoPedidos]\ndgrLista=220\n", "%F/ayuda.chm",
         {200, 220, 200, 200, 200, 200, 200}},
        {"archivo propio de la ventana", base + "[FRMLISTADOPEDIDOS]\nfileAyuda=%F/propia.chm\nDEFAULT=5\n",
         "%F/propia.chm", {200, 5, 5, 5, 5, 5, 5}},
        {"archivo de ayuda inexistente", "[%P]\nfileAyuda=%F/falta.chm\nDefault=9\nfrmListadoPedidos=200\n", "",
         {0, 0, 0, 0, 0, 0, 0}},
        {"sin archivo de contextos", "", "", {0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        escribirHid(caso.hid);
        // A new window per case, so each reads the file just written.
        std::unique_ptr<VentanaPedidos> v(TfrmZaqForm::Crear<VentanaPedidos>(nullptr));
        QString esperado = caso.archivo;
        esperado.replace(QStringLiteral("%F"), programa.path());
        EXPECT_EQ(v->HelpFile(), esperado);
        const QList<QObject*> componentes = {v.get(), v->dgrLista, v->eBuscar, v->pFiltros,
                                             v->acNuevo, v->frmeRubro1, v->eRubro};
        QList<int> contextos;
        for (QObject* c : componentes)
            contextos << TfrmZaqForm::HelpContextDe(c);
        EXPECT_EQ(contextos, caso.contextos);
        EXPECT_TRUE(errores.isEmpty());
    }
}

TEST_F(ZaqSetHelp, AValueThatIsNoNumberFailsCreationButTheWindowStands)
{
    programa.write(QStringLiteral("ayuda.chm"), "chm");
    escribirHid(QStringLiteral("[%P]\nfileAyuda=%F/ayuda.chm\nfrmListadoPedidos=200\n"
                               "[frmListadoPedidos]\ndgrLista=abc\n"));
    std::unique_ptr<VentanaPedidos> v(TfrmZaqForm::Crear<VentanaPedidos>(nullptr));
    // The one error is the text of the value that is no number.
    EXPECT_EQ(errores, QStringList{"'abc' no es un valor entero válido"});
    // The window keeps its context, but eBuscar reads 0 rather than the window's 200 that a file
    // without a window default gives it.
    EXPECT_EQ(TfrmZaqForm::HelpContextDe(v.get()), 200);
    EXPECT_EQ(TfrmZaqForm::HelpContextDe(v->eBuscar), 0);
}

} // namespace
