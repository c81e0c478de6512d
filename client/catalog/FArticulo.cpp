/*
 * Shows one article of the catalog in a read-only window. The constructor builds the layout on
 * pDatos, styles it, adds the stock action, prepares the picture cards and the two grids, and sets
 * the statements of five queries. InicializarForm binds every query to the main database and the
 * read transaction. It then applies the server configuration (the KVZ block, the highlighted
 * default list, the list captions), opens four queries on FId_Articulo and fills the general page.
 * It opens the picture query last. The picture cards are built only when the "Imagen" page becomes
 * current, and a double-click on a card opens TfrmImagen at that card's row.
 */
#include "FArticulo.h"

#include "ArticleListPanes.h"
#include "Clases.h"
#include "DataGrid.h"
#include "FConsultaStock.h"
#include "FImagen.h"
#include "FormatSettings.h"
#include "Guarded.h"
#include "IBQuery.h"
#include "TarjetasImagenes.h"
#include "dm_lectura.h"
#include "dm_principal.h"
#include "ui_FArticulo.h"

#include <QAction>
#include <QCheckBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QStyle>
#include <QTabWidget>
#include <QTextCursor>
#include <QTextEdit>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// Evaluated once, when the module's statics are initialised; later calls use these stored
// patterns.
const QString kPorcentaje = PercentFormat();
const QString kMoneda = MoneyFormat();
// The cards of the pictures: their width and the height of the picture row.
constexpr int kAnchoTarjeta = 250;
constexpr int kAltoImagen = 190;
// The item data role that cxGridImagenesVistaCellDblClick reads to get a card's picture file name.
constexpr int kNombreRole = Qt::UserRole;

// An amount as the edits show it: by the pattern, with the application's
// separators; empty for NULL.
QString Importe(const TField& campo, const QString& formato)
{
    if (campo.IsNull())
        return QString();
    // A BCD field is formatted from its scaled value at the field's own scale instead of passing
    // through a double; any other type goes through AsFloat.
    if (campo.DataType() == TFieldType::ftBCD)
        return FormatScaled(formato, campo.AsScaled(campo.Scale()), campo.Scale());
    return FormatFloat(formato, campo.AsFloat());
}

// Sets both WindowText (labels) and Text (edits), so the same call colours either kind of widget.
QColor ColorLetras(QWidget* w, const QColor& color)
{
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, color);
    p.setColor(QPalette::Text, color);
    w->setPalette(p);
    return color;
}

// The part-number grid: the key column hidden, NUMERO with Whole set, and DESCRIPCION at 300 and
// elastic. The field names must match the columns of QryNumeroPieza's select.
std::vector<TGridColumn> ColumnasNumeroPieza()
{
    std::vector<TGridColumn> c(3);
    c[0].FieldName = QStringLiteral("ID_NUMERO_PIEZA");
    c[0].Visible = false;
    c[1].FieldName = QStringLiteral("NUMERO");
    c[1].Caption = QStringLiteral("Número");
    c[1].Whole = true;
    c[2].FieldName = QStringLiteral("DESCRIPCION");
    c[2].Caption = QStringLiteral("Descripción");
    c[2].Width = 300;
    c[2].Elastic = true;
    return c;
}

// The applications grid: three key columns hidden, then the vehicle brand and the model at 150 and
// the two descriptions at 200. The field names must match the aliases in QryAplicArt's select.
std::vector<TGridColumn> ColumnasAplicacion()
{
    std::vector<TGridColumn> c;
    for (const char* oculta : {"ID_APLICACION_ARTICULO", "ID_MODELO", "ID_MARCAVEHICULO"}) {
        TGridColumn col;
        col.FieldName = QString::fromLatin1(oculta);
        col.Width = 100;
        col.Visible = false;
        c.push_back(col);
    }
    const std::pair<const char*, QString> visibles[] = {{"MARCA_VEHICULO", QStringLiteral("Marca")},
                                                        {"MODELO", QStringLiteral("Modelo")},
                                                        {"DESC_MODELO", QStringLiteral("Desc. Modelo")},
                                                        {"DESC_APLIC", QStringLiteral("Desc. Aplicación")}};
    for (const auto& [campo, titulo] : visibles) {
        TGridColumn col;
        col.FieldName = QString::fromLatin1(campo);
        col.Caption = titulo;
        // The descriptions take what the brand and the model leave.
        col.Elastic = col.FieldName.startsWith(QLatin1String("DESC"));
        col.Width = col.Elastic ? 200 : 150;
        c.push_back(col);
    }
    return c;
}

} // namespace

// Each query is created here with its statement, but it gets its database and transaction only in
// InicializarForm.
TfrmArticulo::TfrmArticulo(QWidget* AOwner)
    : TfrmZaqDlgOKFormCatalogo(AOwner),
      QryArticulo(std::make_unique<TIBQuery>()),
      QryNumeroPieza(std::make_unique<TIBQuery>()),
      QryAplicArt(std::make_unique<TIBQuery>()),
      QryDescuentoEspecial(std::make_unique<TIBQuery>()),
      qryImagenes(std::make_unique<TIBQuery>())
{
    Ui::TfrmArticulo ui;
    ui.setupUi(pDatos);
    setObjectName(QStringLiteral("frmArticulo"));
    setWindowTitle(QStringLiteral("Artículo"));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint);
    pBot->hide();
    resize(760, 700);

    // The widgets are kept in members because the Ui object is local and ends with the
    // constructor; the widgets themselves belong to pDatos.
    PageControl1 = ui.PageControl1;
    tsImagen = ui.tsImagen;
    dxeNombre = ui.dxeNombre;
    dxeCodigo = ui.dxeCodigo;
    dxeMarca = ui.dxeMarca;
    dxeRubro = ui.dxeRubro;
    dxceIVA = ui.dxceIVA;
    dxcePrecioLista1 = ui.dxcePrecioLista1;
    dxcePrecioLista2 = ui.dxcePrecioLista2;
    dxcePrecioLista3 = ui.dxcePrecioLista3;
    dxcePrecioLista4 = ui.dxcePrecioLista4;
    dxcePrecioListaKVZ = ui.dxcePrecioListaKVZ;
    dxceDescuento1 = ui.dxceDescuento1;
    dxceDescuento2 = ui.dxceDescuento2;
    dxceDescuento3 = ui.dxceDescuento3;
    ceDescuentoEspecial = ui.ceDescuentoEspecial;
    dxcePrecioCostoNeto = ui.dxcePrecioCostoNeto;
    dxcePrecioCostoFinal = ui.dxcePrecioCostoFinal;
    Label6 = ui.Label6;
    Label7 = ui.Label7;
    Label9 = ui.Label9;
    Label3 = ui.Label3;
    lBaja = ui.lBaja;
    dxchbOferta = ui.dxchbOferta;
    dxchbNovedad = ui.dxchbNovedad;
    gbPrecios = ui.gbPrecios;
    gbPrecioKVZ = ui.gbPrecioKVZ;
    reDescripcion = ui.reDescripcion;
    cxGridImagenes = ui.cxGridImagenes;
    cxGrid1 = ui.cxGrid1;
    cxGrid2 = ui.cxGrid2;

    // Section labels in blue, "BAJA" large in red, the distributor's block
    // on money green.
    for (QLabel* seccion : {ui.lSeccionGeneral, ui.lSeccionPrecios, ui.lSeccionDescripcion, ui.lSeccionImagenes}) {
        ColorLetras(seccion, QColor(0, 0, 255));
        QFont f = seccion->font();
        f.setBold(true);
        seccion->setFont(f);
    }
    QFont negrita = ui.lIVA->font();
    negrita.setBold(true);
    ui.lIVA->setFont(negrita);
    ColorLetras(lBaja, QColor(255, 0, 0));
    QFont baja = lBaja->font();
    baja.setBold(true);
    baja.setPixelSize(20);
    lBaja->setFont(baja);
    lBaja->hide();
    for (QLineEdit* e : {dxcePrecioListaKVZ, dxceDescuento1, dxceDescuento2, dxceDescuento3, ceDescuentoEspecial,
                         dxcePrecioCostoNeto, dxcePrecioCostoFinal}) {
        QPalette p = e->palette();
        p.setColor(QPalette::Base, QColor(0xC0, 0xDC, 0xC0));
        e->setPalette(p);
    }
    reDescripcion->setFont(QFont(QStringLiteral("Times New Roman")));

    // The stock action goes on the layout's toolbar with its text beside the icon. Its button is
    // named ToolButton1 only when the toolbar answers one for it.
    AcConsultaStock = new QAction(QStringLiteral("Stock"), this);
    AcConsultaStock->setObjectName(QStringLiteral("AcConsultaStock"));
    AcConsultaStock->setToolTip(QStringLiteral("Consulta de stock OnLine"));
    AcConsultaStock->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
    ui.ToolBar1->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    ui.ToolBar1->addAction(AcConsultaStock);
    if (QWidget* b = ui.ToolBar1->widgetForAction(AcConsultaStock))
        b->setObjectName(QStringLiteral("ToolButton1"));
    EnlazarManejador(AcConsultaStock, &QAction::triggered, &TfrmArticulo::AcConsultaStockExecute);
    // Changing page drives the loading of the pictures; see PageControl1Change.
    EnlazarManejador(PageControl1, &QTabWidget::currentChanged, &TfrmArticulo::PageControl1Change);

    // The cards run in a single fixed line from top to bottom, without wrapping. Each icon is the
    // card less a margin: 250 by 190 gives 240 by 184.
    cxGridImagenes->setViewMode(QListView::IconMode);
    cxGridImagenes->setFlow(QListView::TopToBottom);
    cxGridImagenes->setWrapping(false);
    cxGridImagenes->setMovement(QListView::Static);
    cxGridImagenes->setSpacing(7);
    cxGridImagenes->setIconSize(QSize(kAnchoTarjeta - 10, kAltoImagen - 6));
    // The no-picture label sits in the pictures' layout, hidden; it is handed to
    // LlenarTarjetasImagenes together with the cards.
    lSinImagen = new QLabel(QStringLiteral("Imagen no disponible"), ui.pImagenes);
    lSinImagen->setObjectName(QStringLiteral("lSinImagen"));
    lSinImagen->setAlignment(Qt::AlignCenter);
    ui.layImagenes->addWidget(lSinImagen);
    lSinImagen->hide();
    // The handler works on the list's current item, not on the item the signal carries; Guard
    // wraps the call.
    connect(cxGridImagenes, &QListWidget::itemDoubleClicked, this,
            Guard([this] { cxGridImagenesVistaCellDblClick(cxGridImagenes); }));

    // Each grid shows its own query; the destructor detaches them before the queries are freed.
    cxGrid1->SetColumns(ColumnasNumeroPieza());
    cxGrid1->SetDataSet(QryNumeroPieza.get());
    cxGrid2->SetColumns(ColumnasAplicacion());
    cxGrid2->SetDataSet(QryAplicArt.get());

    // One row per key. The inner joins to rubro and marca mean that an article whose category or
    // brand row is missing gives no row at all, just like a key without an article.
    QryArticulo->SetSQL(QStringList{
        QStringLiteral("select a.id_articulo, a.nombre, a.nombre_corto, a.codigo, a.descripcion, a.codigofabricante, "
                       "a.precio_costo_final,"),
        QStringLiteral("a.precio_costo_neto, a.pv_final1, a.pv_final2, a.precio_compra,"),
        QStringLiteral("a.pv_final3,a.pv_final4, a.enoferta, a.novedad, a.fecha_novedad, a.descripcion_novedad,"),
        QStringLiteral("a.margen_precio_lista_1, a.margen_precio_lista_2, a.margen_precio_lista_3, "
                       "a.margen_precio_lista_4, a.pjeiva,"),
        QStringLiteral("r.nombre as rubro, m.nombre as marca, a.baja"), QStringLiteral("from ARTICULO a"),
        QStringLiteral("inner join rubro r on (r.id_rubro = a.id_rubro)"),
        QStringLiteral("inner join marca m on (m.id_marca = a.id_marca)"),
        QStringLiteral("where (ID_ARTICULO = :I_ID_ARTICULO)")});
    QryNumeroPieza->SetSQL(QStringList{QStringLiteral("select np.id_numero_pieza, np.numero, np.descripcion"),
                                       QStringLiteral("from numero_pieza np"),
                                       QStringLiteral("where (np.id_articulo = :i_id_articulo)")});
    // The parameter is named :id_articulo here and :i_id_articulo in the other statements;
    // InicializarForm binds each one by its own name.
    QryAplicArt->SetSQL(QStringList{
        QStringLiteral("select ap.id_aplicacion_articulo, ap.id_modelo, ap.descripcion as desc_aplic, m.nombre as "
                       "modelo, m.descripcion as desc_modelo, m.id_marcavehiculo, mv.nombre as marca_vehiculo"),
        QStringLiteral("from aplicacion_articulo ap"),
        QStringLiteral("inner join modelo m on (ap.id_modelo = m.id_modelo)"),
        QStringLiteral("inner join marcavehiculo mv on (mv.id_marcavehiculo = m.id_marcavehiculo)"),
        QStringLiteral("where (ap.id_articulo = :id_articulo)")});
    // get_descuento_especial is selected from like a table; LlenarGeneral uses only the first
    // row's O_PJE_DESCUENTO.
    QryDescuentoEspecial->SetSQL(
        QStringList{QStringLiteral("select de.o_dominio, de.o_pje_descuento, de.o_aplicar_siempre"),
                    QStringLiteral("from get_descuento_especial(:i_id_articulo) de")});
    // The viewer's own statement: a card's position is its picture's there.
    qryImagenes->SetSQL(TfrmImagen::ConsultaImagenes());
}

TfrmArticulo::~TfrmArticulo()
{
    // The grids let go of their queries before the queries go.
    cxGrid1->SetDataSet(nullptr);
    cxGrid2->SetDataSet(nullptr);
}

int TfrmArticulo::ExecuteModal(QWidget* AOwner, int pId_Articulo)
{
    auto* f = Crear<TfrmArticulo>(AOwner);
    const bool vigente = EjecutarModal(f, [f, pId_Articulo] {
        // Both values are read later by InicializarForm, so they must be in place before it opens
        // the queries.
        f->FValorRetorno = -1;
        f->FId_Articulo = pId_Articulo;
        // The base window's creation switched it off.
        f->SetExitWithEscape(true);
    });
    // Destroyed with its owner during its run: nothing to answer.
    if (!vigente)
        return -1;
    return f->FValorRetorno;
}

// Each of the five queries gets the main database and the read transaction first, because all of
// them are opened further down.
void TfrmArticulo::InicializarForm()
{
    for (TIBQuery* q : {QryArticulo.get(), QryNumeroPieza.get(), QryAplicArt.get(), QryDescuentoEspecial.get(),
                        qryImagenes.get()}) {
        q->SetDatabase(&dmprincipal->BaseDeDatos());
        q->SetTransaction(&dmlectura->TransLectura());
    }
    TfrmZaqDlgOKFormCatalogo::InicializarForm();

    // The KVZ block shows only when Vis_Precio_Compra_ABM is exactly "S".
    gbPrecioKVZ->setVisible(configuracionServer->Vis_Precio_Compra_ABM() == QLatin1String("S"));

    // The default list's edit is set larger, bold and red. The values 0, 1 and 2 pick lists 1 to
    // 3; any other value, 3 included, keeps list 4.
    QLineEdit* predeterminada = dxcePrecioLista4;
    switch (configuracionServer->Lista_Precio_Predeterminada()) {
    case 0: predeterminada = dxcePrecioLista1; break;
    case 1: predeterminada = dxcePrecioLista2; break;
    case 2: predeterminada = dxcePrecioLista3; break;
    default: break;
    }
    QFont f = predeterminada->font();
    f.setPointSize(10);
    f.setBold(true);
    predeterminada->setFont(f);
    ColorLetras(predeterminada, QColor(255, 0, 0));

    // The four captions come from the server configuration, in the order of the four list edits.
    Label6->setText(configuracionServer->Lista_Precio_1());
    Label7->setText(configuracionServer->Lista_Precio_2());
    Label9->setText(configuracionServer->Lista_Precio_3());
    Label3->setText(configuracionServer->Lista_Precio_4());

    const std::pair<TIBQuery*, const char*> consultas[] = {{QryArticulo.get(), "I_ID_ARTICULO"},
                                                          {QryNumeroPieza.get(), "I_ID_ARTICULO"},
                                                          {QryAplicArt.get(), "ID_ARTICULO"},
                                                          {QryDescuentoEspecial.get(), "I_ID_ARTICULO"}};
    // Each query is closed, rebound and reopened, so a second run reads the current key instead of
    // keeping old rows.
    for (const auto& [q, parametro] : consultas) {
        q->Close();
        q->ParamByName(QString::fromLatin1(parametro)).SetAsInteger(FId_Articulo);
        q->Open();
    }
    // A handful of rows each: the pages show them all.
    QryNumeroPieza->FetchAll();
    QryAplicArt->FetchAll();
    // By now QryArticulo and QryDescuentoEspecial are open, and LlenarGeneral reads their current
    // rows.
    LlenarGeneral();

    // The picture query is only opened here; its cards are built on entering the Imagen page.
    qryImagenes->Close();
    qryImagenes->ParamByName(QStringLiteral("ID_ARTICULO")).SetAsInteger(FId_Articulo);
    qryImagenes->Open();
}

// Copies the article row into the general page. Plain texts go in as they are, rates and amounts
// go through Importe, the three general discounts come from the configuration, and flags count as
// set only for "S".
void TfrmArticulo::LlenarGeneral()
{
    const TIBQuery& a = *QryArticulo;
    auto campo = [&a](const QString& nombre) -> const TField& { return a.FieldByName(nombre); };
    dxeNombre->setText(campo(QStringLiteral("NOMBRE")).AsString());
    dxeCodigo->setText(campo(QStringLiteral("CODIGO")).AsString());
    dxeMarca->setText(campo(QStringLiteral("MARCA")).AsString());
    dxeRubro->setText(campo(QStringLiteral("RUBRO")).AsString());
    MostrarDescripcion(campo(QStringLiteral("DESCRIPCION")).AsString(), campo(QStringLiteral("DESCRIPCION_NOVEDAD")).AsString());

    dxceIVA->setText(Importe(campo(QStringLiteral("PJEIVA")), kPorcentaje));
    dxcePrecioListaKVZ->setText(Importe(campo(QStringLiteral("PRECIO_COMPRA")), kMoneda));
    dxcePrecioCostoNeto->setText(Importe(campo(QStringLiteral("PRECIO_COSTO_NETO")), kMoneda));
    dxcePrecioCostoFinal->setText(Importe(campo(QStringLiteral("PRECIO_COSTO_FINAL")), kMoneda));

    // These three discounts are configuration values, the same for every article.
    dxceDescuento1->setText(FormatFloat(kPorcentaje, configuracionServer->Descuento_1()));
    dxceDescuento2->setText(FormatFloat(kPorcentaje, configuracionServer->Descuento_2()));
    dxceDescuento3->setText(FormatFloat(kPorcentaje, configuracionServer->Descuento_3()));
    // The first special discount that applies, 0 when none does.
    const qint64 especial = QryDescuentoEspecial->IsEmpty()
                                ? 0
                                : QryDescuentoEspecial->FieldByName(QStringLiteral("O_PJE_DESCUENTO")).AsScaled(4);
    ceDescuentoEspecial->setText(FormatScaled(kPorcentaje, especial, 4));

    // A price list is shown only when its Vis_Lista_Precio_n is "S"; otherwise its edit is
    // emptied. Entry i reads PV_FINAL(i+1): i 0 reads PV_FINAL1 and i 3 reads PV_FINAL4, so the
    // array must keep the lists' order.
    const std::pair<QString, QLineEdit*> listas[] = {{configuracionServer->Vis_Lista_Precio_1(), dxcePrecioLista1},
                                                     {configuracionServer->Vis_Lista_Precio_2(), dxcePrecioLista2},
                                                     {configuracionServer->Vis_Lista_Precio_3(), dxcePrecioLista3},
                                                     {configuracionServer->Vis_Lista_Precio_4(), dxcePrecioLista4}};
    for (int i = 0; i < 4; ++i) {
        const auto& [visible, edit] = listas[i];
        edit->setText(visible == QLatin1String("S")
                          ? Importe(campo(QStringLiteral("PV_FINAL%1").arg(i + 1)), kMoneda)
                          : QString());
    }

    // Any text other than "S" clears the box. BAJA "S" shows the large red label, which is hidden
    // otherwise.
    dxchbOferta->setChecked(campo(QStringLiteral("ENOFERTA")).AsString() == QLatin1String("S"));
    dxchbNovedad->setChecked(campo(QStringLiteral("NOVEDAD")).AsString() == QLatin1String("S"));
    lBaja->setVisible(campo(QStringLiteral("BAJA")).AsString() == QLatin1String("S"));
}

void TfrmArticulo::MostrarDescripcion(const QString& descripcion, const QString& novedad)
{
    // Clearing first makes a second call replace the text rather than append to it.
    reDescripcion->clear();
    QTextCursor cursor(reDescripcion->document());
    QTextCharFormat tecnica;
    tecnica.setFontPointSize(10);
    tecnica.setForeground(QColor(0, 0, 0));
    tecnica.setFontWeight(QFont::Normal);
    tecnica.setFontItalic(false);
    // Each run gets its own complete format, so nothing of the first style carries into the news
    // text.
    cursor.insertText(descripcion, tecnica);
    QTextCharFormat noticia;
    noticia.setFontPointSize(12);
    noticia.setForeground(QColor(255, 0, 0));
    noticia.setFontWeight(QFont::Bold);
    noticia.setFontItalic(true);
    // The new block is always inserted, so the description ends with an empty line even when the
    // news text is empty.
    cursor.insertBlock();
    cursor.insertText(novedad, noticia);
}

QString TfrmArticulo::RutaImagen(const QString& nombre) const
{
    // Plain concatenation with no separator added: the configured folder must end with its own
    // separator, and nombre is the stored file name.
    return configuracionLocal->get_Path_Imagenes(QStringLiteral("ubicacion")) + nombre;
}

void TfrmArticulo::AcConsultaStockExecute(QObject*)
{
    TfrmConsultaStock::ExecuteModal(this, FId_Articulo);
}

void TfrmArticulo::PageControl1Change(QObject*)
{
    if (PageControl1->currentWidget() == tsImagen)
        CargarImagenes();
}

void TfrmArticulo::CargarImagenes()
{
    // Every entry reads the files again: a fresh set of pictures. A missing
    // file, or one that is no picture, leaves its card empty.
    TImagenesArticulo imagenes(64 * 1024);
    // The loader maps each row's name to its full path and reads it through the TImagenesArticulo
    // of this call, which is dropped when the call returns.
    LlenarTarjetasImagenes(cxGridImagenes, lSinImagen, *qryImagenes, QSize(kAnchoTarjeta, kAltoImagen),
                           [&](const QString& nombre) { return imagenes.Imagen(RutaImagen(nombre)); });
}

void TfrmArticulo::cxGridImagenesVistaCellDblClick(QObject*)
{
    const QListWidgetItem* tarjeta = cxGridImagenes->currentItem();
    // Nothing happens without a current card, or when its path is not an existing regular file.
    if (!tarjeta || !QFileInfo(RutaImagen(tarjeta->data(kNombreRole).toString())).isFile())
        return;
    // The card's row is the viewer's starting position. It matches because both windows read the
    // same statement, ConsultaImagenes, for the same key.
    TfrmImagen::ExecuteModal(this, FId_Articulo, cxGridImagenes->row(tarjeta));
}
