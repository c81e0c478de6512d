/*
 * Steps through an article's pictures one at a time. TNavegacionImagenes keeps a position within a
 * row count and moves it only when a step exists. TfrmImagen reads the article's picture names
 * once, in ConsultaImagenes order, builds the navigator at the requested position and shows that
 * picture. The two actions move the navigator and call MostrarActual, which loads the file and
 * enables each action only when a step that way exists. The article window shares
 * ConsultaImagenes, so a card's row is a valid position here.
 */
#include "FImagen.h"

#include "Clases.h"
#include "IBQuery.h"
#include "ImagenProporcional.h"
#include "dm_lectura.h"
#include "dm_principal.h"
#include "ui_FImagen.h"

#include <QAction>
#include <QLabel>
#include <QStyle>
#include <QToolButton>


TNavegacionImagenes::TNavegacionImagenes(int filas, int posicion)
    : m_filas(filas), m_posicion(posicion >= 0 && posicion < filas ? posicion : filas - 1)
{
}

QStringList TfrmImagen::ConsultaImagenes()
{
    // Ordered by ORDEN and then the key, so pictures with equal ORDEN still come in a fixed order.
    return {QStringLiteral("select ari.id_articulo_imagen, ari.nombre,ari.orden"),
            QStringLiteral("from articulo_imagen ari"), QStringLiteral("where ari.id_articulo = :id_articulo"),
            QStringLiteral("order by ari.orden, ari.id_articulo_imagen")};
}

void TNavegacionImagenes::Anterior()
{
    // Without a step available the position stays as it is.
    if (HayAnterior())
        --m_posicion;
}

void TNavegacionImagenes::Siguiente()
{
    if (HaySiguiente())
        ++m_posicion;
}

TfrmImagen::TfrmImagen(QWidget* AOwner)
    : TfrmZaqDlgOKFormCatalogo(AOwner), Qry(std::make_unique<TIBQuery>())
{
    Ui::TfrmImagen ui;
    ui.setupUi(pDatos);
    setObjectName(QStringLiteral("frmImagen"));
    setWindowTitle(QStringLiteral("Imagen"));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint);
    resize(600, 480);
    pBot->hide();
    bAnterior = ui.bAnterior;
    bSiguiente = ui.bSiguiente;
    iImagen = ui.iImagen;
    StaticText1 = ui.StaticText1;

    EstiloSinImagen(StaticText1, 24, QColor(255, 0, 0));

    acAnterior = new QAction(style()->standardIcon(QStyle::SP_ArrowLeft), QStringLiteral("Anterior"), this);
    acAnterior->setObjectName(QStringLiteral("acAnterior"));
    acAnterior->setToolTip(QStringLiteral("Imagen principal del artículo"));
    acSiguiente = new QAction(style()->standardIcon(QStyle::SP_ArrowRight), QStringLiteral("Siguiente"), this);
    acSiguiente->setObjectName(QStringLiteral("acSiguiente"));
    acSiguiente->setToolTip(QStringLiteral("Imagen secundaria del artículo"));
    bAnterior->setDefaultAction(acAnterior);
    bSiguiente->setDefaultAction(acSiguiente);
    EnlazarManejador(acAnterior, &QAction::triggered, &TfrmImagen::acAnteriorExecute);
    EnlazarManejador(acSiguiente, &QAction::triggered, &TfrmImagen::acSiguienteExecute);

    Qry->SetSQL(ConsultaImagenes());
}

TfrmImagen::~TfrmImagen() = default;

int TfrmImagen::ExecuteModal(QWidget* AOwner, int pId_Articulo, int pPosicion)
{
    auto* f = Crear<TfrmImagen>(AOwner);
    const bool vigente = EjecutarModal(f, [f, pId_Articulo, pPosicion] {
        f->FValorRetorno = -1;
        f->FId_Articulo = pId_Articulo;
        f->FPosicion = pPosicion;
    });
    // Destroyed with its owner during its run: nothing to answer.
    if (!vigente)
        return -1;
    return f->FValorRetorno;
}

void TfrmImagen::InicializarForm()
{
    Qry->SetDatabase(&dmprincipal->BaseDeDatos());
    Qry->SetTransaction(&dmlectura->TransLectura());
    Qry->Close();
    Qry->ParamByName(QStringLiteral("ID_ARTICULO")).SetAsInteger(FId_Articulo);
    Qry->Open();
    // All rows are fetched and only the names are kept, so navigation works without returning to
    // the query.
    Qry->FetchAll();
    const int fNombre = Qry->FieldByName(QStringLiteral("NOMBRE")).Index();
    m_nombres.clear();
    for (int r = 0; r < Qry->RecordCount(); ++r)
        m_nombres.push_back(Qry->RowValue(r, fNombre).toString());
    // The navigator is rebuilt from FPosicion, which ExecuteModal set before this runs.
    m_navegacion = std::make_unique<TNavegacionImagenes>(int(m_nombres.size()), FPosicion);
    MostrarActual();
    SetExitWithEscape(true);
    TfrmZaqDlgOKFormCatalogo::InicializarForm();
}

QString TfrmImagen::NombreActual() const
{
    // Without a navigator, or at position -1, the name is empty, and MostrarNombre shows that as
    // the no-picture text.
    const int p = m_navegacion ? m_navegacion->Posicion() : -1;
    return p >= 0 ? m_nombres[size_t(p)] : QString();
}

void TfrmImagen::MostrarActual()
{
    MostrarNombre(NombreActual());
    acAnterior->setEnabled(m_navegacion->HayAnterior());
    acSiguiente->setEnabled(m_navegacion->HaySiguiente());
}

void TfrmImagen::MostrarNombre(const QString& nombre)
{
    // The picture is emptied first, so a failed load never leaves the previous one showing.
    iImagen->Vaciar();
    if (nombre.isEmpty()) {
        StaticText1->show();
        return;
    }
    StaticText1->hide();
    // The no-picture text shows again when Cargar fails for the folder plus name path, just as it
    // does for an empty name.
    if (!iImagen->Cargar(configuracionLocal->get_Path_Imagenes(QStringLiteral("UBICACION")) + nombre))
        StaticText1->show();
}

void TfrmImagen::acAnteriorExecute(QObject*)
{
    m_navegacion->Anterior();
    MostrarActual();
}

void TfrmImagen::acSiguienteExecute(QObject*)
{
    m_navegacion->Siguiente();
    MostrarActual();
}
