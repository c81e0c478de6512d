#include "ConexionActualizacion.h"

#include "CL_Update.h"
#include "Clases.h"
#include "LibreriaSync.h"
#include "dm_principal.h"

#include "Application.h"
#include "IBQuery.h"

#include <QFile>
#include <QFileInfo>
#include <QProgressBar>
#include <QScopeGuard>

#include <algorithm>
#include <exception>
#include <memory>

TConexionActualizacion::TConexionActualizacion()
{
    // A row locked by another transaction fails at once instead of freezing
    // the window.
    IBTActualizacion.Params() << QStringLiteral("read_committed") << QStringLiteral("rec_version")
                              << QStringLiteral("nowait");
    IBTActualizacion.SetDefaultDatabase(&IBDActualizacion);
    // A script's work is committed explicitly once it has run; whatever is
    // still open when the connection closes is unfinished and goes back.
    IBTActualizacion.SetDefaultAction(TTransactionAction::TARollback);
    IBScript.SetDatabase(&IBDActualizacion);
    IBScript.SetTransaction(&IBTActualizacion);
    IBScript.SetTerminator(QByteArrayLiteral(";"));
}

TConexionActualizacion::~TConexionActualizacion()
{
    // Leaving without a clean-up (an error on the way) keeps nothing half
    // done: what is still open is rolled back, not committed.
    if (IBTActualizacion.InTransaction()) {
        try {
            IBTActualizacion.Rollback();
        } catch (...) {
        }
    }
}

void TConexionActualizacion::ConectarBaseActualizacion()
{
    TIBDatabase& principal = dmprincipal->BaseDeDatos();
    IBDActualizacion.Close();
    IBDActualizacion.SetSettings(principal.CurrentSettings());
    IBDActualizacion.SetServerWaitLimit(kEsperaMaximaScript);
    IBDActualizacion.Open();
}

void TConexionActualizacion::DesconectarBaseActualizacion()
{
    if (IBDActualizacion.Connected())
        IBDActualizacion.Close();
}

void TConexionActualizacion::IniciarTransaccion()
{
    if (!IBTActualizacion.InTransaction())
        IBTActualizacion.StartTransaction();
}

void TConexionActualizacion::ConfirmarTransaccion()
{
    if (IBTActualizacion.InTransaction())
        IBTActualizacion.Commit();
}

void TConexionActualizacion::DeshacerTransaccion()
{
    if (IBTActualizacion.InTransaction())
        IBTActualizacion.Rollback();
}

int TConexionActualizacion::CargarScript()
{
    IBScript.LoadFromFile(configuracionLocal->get_Script_Imp(QStringLiteral("ArchivoImp")));
    return LineasDeTexto(IBScript.Script());
}

void TConexionActualizacion::EjecutarScript()
{
    IBScript.ExecuteScript();
}

namespace {

// A catalog row names a file of its folder; anything that would lead out of
// it is left alone.
bool nombrePlano(const QString& nombre)
{
    return !nombre.isEmpty() && !nombre.contains(QLatin1Char('/')) && !nombre.contains(QLatin1Char('\\'))
           && nombre != QLatin1String(".") && nombre != QLatin1String("..");
}

} // namespace

void TConexionActualizacion::EliminarCatalogosExcluidos(bool imagenes)
{
    if (!IBDActualizacion.Connected())
        return;
    IniciarTransaccion();
    const QString columnas = imagenes ? QStringLiteral("cd.archivo, cd.imagen") : QStringLiteral("cd.archivo");
    TIBQuery qry;
    qry.SetDatabase(&IBDActualizacion);
    qry.SetTransaction(&IBTActualizacion);
    qry.SetSQL(QStringLiteral("Select %1 from catalogodigital cd where (cd.excluir = %2)")
                   .arg(columnas, QStringLiteral("'S'")));
    qry.Open();
    const QString catalogos = configuracionLocal->get_Path_Catalogo(QStringLiteral("ubicacion"));
    const QString carpetaImagenes =
        imagenes ? configuracionLocal->get_Path_Imagenes(QStringLiteral("ubicacion")) : QString();
    while (!qry.Eof()) {
        const QString archivo = qry.FieldByName(QStringLiteral("archivo")).AsString();
        if (nombrePlano(archivo))
            EliminarArchivo(catalogos + archivo);
        if (imagenes && !qry.FieldByName(QStringLiteral("imagen")).IsNull()) {
            const QString imagen = qry.FieldByName(QStringLiteral("imagen")).AsString();
            if (nombrePlano(imagen))
                EliminarArchivo(carpetaImagenes + imagen);
        }
        qry.Next();
    }
    qry.Close();
}

void TConexionActualizacion::LimpiarPaquete(const QString& n, bool imagenes)
{
    // The package's files go also when the catalogs' clean-up fails (a lost
    // connection); its error comes afterwards.
    std::exception_ptr error;
    try {
        EliminarCatalogosExcluidos(imagenes);
    } catch (...) {
        error = std::current_exception();
    }
    DesconectarBaseActualizacion();
    EliminarArchivo(configuracionLocal->get_Script_Imp(QStringLiteral("Zip")) + NombrePaquete(n));
    EliminarArchivosDeScript();
    if (error)
        std::rethrow_exception(error);
}

int LineasDeTexto(const QByteArray& texto)
{
    int lineas = 0;
    qsizetype inicio = 0;
    for (qsizetype i = 0; i < texto.size(); ++i) {
        const char c = texto.at(i);
        if (c == '\r' || c == '\n') {
            ++lineas;
            if (c == '\r' && i + 1 < texto.size() && texto.at(i + 1) == '\n')
                ++i;
            inicio = i + 1;
        }
    }
    if (inicio < texto.size())
        ++lineas;
    return lineas;
}

int MaximoProgresoScript(int lineas)
{
    return int(lineas * 0.8);
}

void ReiniciarProgreso(QProgressBar* barra, int maximo)
{
    barra->setRange(0, std::max(1, maximo));
    barra->setValue(0);
}

void AvanzarProgresoScript(QProgressBar* barra)
{
    Application().ProcessMessages();
    barra->setValue(barra->value() + 1);
}

void EliminarArchivosDeScript()
{
    EliminarArchivo(configuracionLocal->get_Script_Imp(QStringLiteral("ArchivoImp")));
    EliminarArchivo(configuracionLocal->get_Script_Imp(QStringLiteral("Update")));
}

bool DescargarPaquete(TIdFTP& FTP, QWidget* ventana, QProgressBar*& progreso, const QString& n)
{
    // The progress window shows the bar; until then it stays out of sight.
    std::unique_ptr<QProgressBar> barra(new QProgressBar(ventana));
    barra->hide();
    progreso = barra.get();
    const auto soltar = qScopeGuard([&progreso] { progreso = nullptr; });
    return DescargarActualizacion(FTP, barra.get(), NombrePaquete(n));
}
