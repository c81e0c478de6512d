/*
 * Builds a complete demo installation in one folder. It fills a Firebird catalog database with
 * generated categories, brands, vehicles, articles, discounts, catalogs and documents, then writes
 * the ini files, JPEG pictures and PDF catalogs that go with it. MakeDemoCatalog hands the options
 * to a Builder, whose run checks them, creates the folders, loads the database under a temporary
 * name in a single transaction, closes it, writes the side files and only then renames the
 * database into place. Every pseudo-random value comes from Dice with a fixed seed, so the same
 * options give the same data. The Builder steps share state: category insertion fills the top
 * names and leaves, vehicle insertion fills the models, and later steps read both, so their order
 * matters.
 */
#include "DemoCatalog.h"

#include "CatalogSchema.h"
#include "Exception.h"
#include "IBDatabase.h"
#include "IBQuery.h"
#include "IBTransaction.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QImage>
#include <QLinearGradient>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <cmath>
#include <vector>

namespace {

// Same numbers on every platform and library (std distributions are not).
class Dice {
public:
    explicit Dice(quint64 seed) : m_state(seed) {}
    quint32 next() {
        // One step of a 64-bit linear congruential generator. Unsigned overflow wraps modulo 2^64
        // by definition, and the top 31 bits are returned because the low bits of such a generator
        // repeat on short cycles.
        m_state = m_state * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<quint32>(m_state >> 33);
    }
    // n must be positive, and the result lies in 0..n-1. Every call advances the state, so adding,
    // removing or reordering calls shifts every value drawn after it.
    int below(int n) { return static_cast<int>(next() % static_cast<quint32>(n)); }
    // below(100) yields 0..99, so chance(12) is true for the 12 lowest values, about 12 draws in
    // 100.
    bool chance(int percent) { return below(100) < percent; }

private:
    quint64 m_state;
};

// The tables below hold UTF-8 literals with accents, and each one is converted where it is used.
QString u(const char* utf8) { return QString::fromUtf8(utf8); }

// Each top category has exactly three sub-categories of three leaves each; kLeaves and the leaf
// arithmetic in insertArticles depend on that shape.
struct SubDef { const char* name; const char* leaves[3]; };
struct TopDef { const char* name; SubDef subs[3]; };

const TopDef kTree[] = {
    {"Motor", {{"Filtros", {"Aceite", "Aire", "Combustible"}},
               {"Distribución", {"Correas", "Tensores", "Bombas de agua"}},
               {"Juntas", {"Tapa de cilindros", "Cárter", "Múltiple"}}}},
    {"Frenos", {{"Pastillas", {"Delanteras", "Traseras", "Cerámicas"}},
                {"Discos", {"Ventilados", "Macizos", "Perforados"}},
                {"Hidráulica", {"Bombas", "Cilindros", "Flexibles"}}}},
    {"Suspensión", {{"Amortiguadores", {"Delanteros", "Traseros", "Kits"}},
                    {"Rótulas y extremos", {"Rótulas", "Extremos", "Axiales"}},
                    {"Bujes", {"Parrilla", "Barra estabilizadora", "Cazoletas"}}}},
    {"Transmisión", {{"Embrague", {"Kits", "Discos", "Crapodinas"}},
                     {"Homocinéticas", {"Juntas", "Fuelles", "Semiejes"}},
                     {"Rulemanes", {"Rueda delantera", "Rueda trasera", "Caja"}}}},
    {"Electricidad", {{"Encendido", {"Bujías", "Cables", "Bobinas"}},
                      {"Iluminación", {"Lámparas", "Faros", "Ópticas"}},
                      {"Arranque y carga", {"Alternadores", "Motores de arranque", "Reguladores"}}}},
    {"Refrigeración", {{"Radiadores", {"Cobre", "Aluminio", "Calefacción"}},
                       {"Termostatos", {"Termostatos", "Válvulas", "Sensores"}},
                       {"Mangueras", {"Superiores", "Inferiores", "Calefacción"}}}},
    {"Carrocería", {{"Espejos", {"Manuales", "Eléctricos", "Cristales"}},
                    {"Cerraduras", {"Puertas", "Baúl", "Capot"}},
                    {"Limpiaparabrisas", {"Escobillas", "Motores", "Brazos"}}}},
    {"Escape", {{"Silenciadores", {"Intermedios", "Finales", "Universales"}},
                {"Caños", {"Delanteros", "Intermedios", "Traseros"}},
                {"Catalizadores", {"Originales", "Universales", "Sondas lambda"}}}},
};
constexpr int kTops = sizeof kTree / sizeof kTree[0];
// Nine leaves per top, so the 8 tops give 72 leaves. They are numbered in insertion order, which
// puts leaves 3k, 3k+1 and 3k+2 under one sub-category.
constexpr int kLeaves = kTops * 9;

const char* const kBrands[] = {
    "Ferrox", "Nordtec", "Vialtra", "Kerbel", "Motrix", "Andes Parts", "Pampa", "Solaris",
    "Trimax", "Delko", "Rovan", "Austral", "Brenn", "Caltec", "Dinar", "Estrel", "Fortis",
    "Galvan", "Helix", "Indar", "Juvex", "Litoral", "Magno", "Norte", "Omega Partes"};
constexpr int kBrandCount = sizeof kBrands / sizeof kBrands[0];

// Model slots left unfilled are null pointers, and insertVehicles stops at the first one.
struct VehicleDef { const char* name; const char* models[7]; };
const VehicleDef kVehicles[] = {
    {"Fiat", {"Palio", "Siena", "Uno", "Punto", "Cronos", "Strada", "Toro"}},
    {"Ford", {"Fiesta", "Focus", "Ka", "Ranger", "EcoSport", "Mondeo"}},
    {"Chevrolet", {"Corsa", "Onix", "Prisma", "Cruze", "S10", "Agile"}},
    {"Renault", {"Clio", "Sandero", "Logan", "Kangoo", "Duster", "Mégane"}},
    {"Peugeot", {"206", "207", "208", "307", "308", "Partner"}},
    {"Volkswagen", {"Gol", "Suran", "Voyage", "Fox", "Amarok", "Vento"}},
    {"Toyota", {"Corolla", "Etios", "Hilux", "Yaris", "SW4"}},
    {"Citroën", {"C3", "C4", "Berlingo", "C-Elysée", "Xsara Picasso"}},
    {"Honda", {"Civic", "Fit", "City", "HR-V", "CR-V"}},
    {"Nissan", {"March", "Versa", "Sentra", "Frontier", "Kicks"}},
    {"Chery", {"QQ", "Tiggo", "Fulwin"}},
    {"Iveco", {"Daily", "Tector"}},
};
const char* const kEngines[] = {"1.4 8v nafta", "1.6 16v nafta", "1.8 nafta", "1.9 diésel",
                                "2.0 turbo diésel", "1.0 12v nafta"};

// Margins of the demo: general, one whole category tree, some brands, and a
// few articles with their own, so every level of the precedence shows.
constexpr int kGeneralMargins[4] = {30, 45, 60, 20};
// An index into kTree. Every category of that tree, from top to leaf, gets kCategoryMargins, and
// all other categories get zero.
constexpr int kTopWithMargins = 1;  // "Frenos"
constexpr int kCategoryMargins[4] = {35, 50, 65, 25};
// These are 1-based brand ids, not indexes into kBrands.
constexpr int kBrandsWithMargins[] = {2, 5, 9};
constexpr int kBrandMargins[4] = {28, 40, 55, 18};
constexpr int kArticleMargins[4] = {25, 35, 50, 15};

// One leaf category as inserted: its database id, the index of its top in kTree, and the names
// used to build article texts.
struct Leaf {
    int idRubro;
    int top;
    QString subName;
    QString leafName;
};

struct Model { int id; int vehicle; QString name; };

// leaf indexes m_leaves and brand indexes kBrands. The flags are set when the article belongs to
// any pair of that kind.
struct Article {
    int leaf;
    int brand;
    bool equivalent = false;
    bool related = false;
};

// a and b are zero-based article indexes, written to the database as index + 1. 'E' pairs set the
// equivalent flag and 'R' pairs the related flag.
struct Pair { int a; int b; char tipo; };

// The top number is padded to two digits and the variant is 1-based, so top 0 with variant 2 gives
// art_01_3.jpg. Both writePictures and insertArticles use this name, so every image name stored in
// the database has a file.
QString pictureName(int top, int variant) {
    return QStringLiteral("art_%1_%2.jpg").arg(top + 1, 2, 10, QLatin1Char('0')).arg(variant + 1);
}
// For n = 1 these give cat01.pdf and cat01.jpg.
QString catalogFile(int n) { return QStringLiteral("cat%1.pdf").arg(n, 2, 10, QLatin1Char('0')); }
QString catalogPreview(int n) { return QStringLiteral("cat%1.jpg").arg(n, 2, 10, QLatin1Char('0')); }

// Holds the options, the folder and the lists filled while the database is loaded and read by
// later steps; one Builder serves one run.
class Builder {
public:
    // The options are kept by reference and must outlive the Builder. The folder gets a trailing
    // '/' so that path() can simply append to it.
    explicit Builder(const DemoCatalogOptions& o) : m_o(o), m_dir(o.folder.endsWith('/') ? o.folder : o.folder + '/') {}

    void run();

private:
    // Logging is optional; without a log callback the messages are dropped.
    void say(const QString& text) { if (m_o.log) m_o.log(text); }
    QString path(const QString& relative) const { return m_dir + relative; }
    void makeFolders();
    void writeIniFiles();
    void writePictures();
    void writeCatalogPdfs();
    void fillDatabase(TIBDatabase& db);
    void insertCategories(TIBTransaction& tr);
    void insertBrands(TIBTransaction& tr);
    void insertVehicles(TIBTransaction& tr);
    void insertArticles(TIBTransaction& tr);
    void insertExtras(TIBTransaction& tr);
    void updateConfiguration(TIBTransaction& tr);
    void insertDocuments(TIBTransaction& tr);

    // Binds the query to the transaction, sets its text and prepares it. After that its parameters
    // can be looked up and the query run many times.
    TIBQuery& prepared(TIBQuery& q, TIBTransaction& tr, const QString& sql) {
        q.SetTransaction(&tr);
        q.SetSQL(sql);
        q.Prepare();
        return q;
    }

    // A reference, not a copy.
    const DemoCatalogOptions& m_o;
    QString m_dir;
    // Filled by insertCategories in kTree order with one entry per leaf; insertArticles indexes it
    // with Article::leaf.
    std::vector<Leaf> m_leaves;
    // Filled by insertVehicles; the model indexes drawn in insertArticles point into it.
    std::vector<Model> m_models;
    // Top names in kTree order, read for pictures, PDF titles and catalog rows.
    std::vector<QString> m_topNames;
};

// The text is stored as Latin-1, so characters outside that set do not survive. An existing file
// is replaced, and a failed open or flush raises with the file name.
void writeLatin1(const QString& file, const QString& text) {
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw Exception(QStringLiteral("No se puede escribir %1: %2").arg(file, f.errorString()));
    f.write(text.toLatin1());
    if (!f.flush())
        throw Exception(QStringLiteral("No se puede escribir %1: %2").arg(file, f.errorString()));
}

// mkpath also succeeds when the folder already exists, so only a real failure throws.
void Builder::makeFolders() {
    for (const QString& sub : {QStringLiteral("datos"), DemoFiles::Images, DemoFiles::Catalogs,
                               DemoFiles::Media, DemoFiles::Reports, DemoFiles::Downloads}) {
        if (!QDir().mkpath(path(sub)))
            throw Exception(QStringLiteral("No se puede crear la carpeta %1").arg(path(sub)));
    }
}

// Folder values end with '/': the program joins them to file names as stored.
void Builder::writeIniFiles() {
    // QString::arg with several values fills every %7, so the download folder appears three times.
    // The background is stored as a bare file name, not joined to a folder.
    const QString ini = QStringLiteral(
        "[SERVIDOR]\r\nARCHIVOINI=%1\r\n\r\n"
        "[REPORTES]\r\nPathReporte=%2\r\n\r\n"
        "[CATALOGO]\r\nubicacion=%3\r\n\r\n"
        "[IMAGENES]\r\nubicacion=%4\r\n\r\n"
        "[MEDIA]\r\nPATH=%5\r\nFONDO=%6\r\n\r\n"
        "[Importar]\r\nZip=%7\r\nArchivoImp=%7Update.sql\r\nUpdate=%7Update.ini\r\n")
        .arg(path(DemoFiles::ServerIni), path(DemoFiles::Reports), path(DemoFiles::Catalogs),
             path(DemoFiles::Images), path(DemoFiles::Media), DemoFiles::Background,
             path(DemoFiles::Downloads));
    writeLatin1(path(DemoFiles::ConfigIni), ini);
    writeLatin1(path(DemoFiles::ServerIni),
                QStringLiteral("[KVZ]\r\nDatabase=%1\r\nPassword=masterkey\r\n").arg(path(DemoFiles::Database)));
}

// The hue moves 45 degrees per top and 12 per variant, and saturation is 150, 180 or 210 for
// variants 0 to 2. For example, top 1 with variant 2 gives hue 69 and saturation 210.
QColor topColour(int top, int variant) {
    return QColor::fromHsv((top * 45 + variant * 12) % 360, 150 + variant * 30, 210);
}

// Quality 85. A failed save raises rather than leaving a picture missing.
void saveJpg(const QImage& image, const QString& file) {
    if (!image.save(file, "JPG", 85))
        throw Exception(QStringLiteral("No se puede guardar la imagen %1").arg(file));
}

// Draws a gradient background, a shape chosen by shape % 3 (ellipse, rounded box or hexagon) and
// two centred lines of text. The font sizes follow the height but never drop below 12 and 10
// pixels.
QImage drawPicture(int w, int h, const QColor& colour, const QString& title, const QString& subtitle, int shape) {
    QImage image(w, h, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, w, h);
    g.setColorAt(0, colour.lighter(160));
    g.setColorAt(1, colour.darker(130));
    p.fillRect(image.rect(), g);
    p.setPen(QPen(colour.darker(200), 4));
    p.setBrush(colour.lighter(120));
    const QRectF box(w * 0.3, h * 0.18, w * 0.4, h * 0.45);
    switch (shape % 3) {
    case 0: p.drawEllipse(box); break;
    case 1: p.drawRoundedRect(box, 12, 12); break;
    default: {
        // Six corners: the middle of each side edge, and points a quarter in from each end of the
        // top and bottom edges.
        const QPolygonF hex({box.center() + QPointF(-box.width() / 2, 0),
                             box.topLeft() + QPointF(box.width() / 4, 0),
                             box.topRight() - QPointF(box.width() / 4, 0),
                             box.center() + QPointF(box.width() / 2, 0),
                             box.bottomRight() - QPointF(box.width() / 4, 0),
                             box.bottomLeft() + QPointF(box.width() / 4, 0)});
        p.drawPolygon(hex);
    }
    }
    p.setPen(Qt::white);
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(std::max(12, h / 10));
    f.setBold(true);
    p.setFont(f);
    p.drawText(QRectF(0, h * 0.66, w, h * 0.16), Qt::AlignCenter, title);
    f.setPixelSize(std::max(10, h / 16));
    f.setBold(false);
    p.setFont(f);
    p.drawText(QRectF(0, h * 0.82, w, h * 0.12), Qt::AlignCenter, subtitle);
    // The painter is ended before the image is returned.
    p.end();
    return image;
}

// Reads m_topNames, so it must run after insertCategories. It draws three pictures per top, five
// catalog previews, the background and the logo.
void Builder::writePictures() {
    for (int top = 0; top < kTops; ++top)
        for (int v = 0; v < 3; ++v)
            saveJpg(drawPicture(320, 240, topColour(top, v), m_topNames[top],
                                QStringLiteral("Imagen de demostración %1").arg(v + 1), v),
                    path(DemoFiles::Images + pictureName(top, v)));
    // Preview n uses top n - 1, which needs at least five tops in kTree.
    for (int n = 1; n <= 5; ++n)
        saveJpg(drawPicture(240, 320, topColour(n - 1, 2), QStringLiteral("Catálogo"), m_topNames[n - 1], n),
                path(DemoFiles::Images + catalogPreview(n)));
    saveJpg(drawPicture(1280, 800, QColor(40, 70, 120), QStringLiteral("Catálogo KVZ"),
                        QStringLiteral("Instalación de demostración"), 1),
            path(DemoFiles::Media + DemoFiles::Background));
    saveJpg(drawPicture(338, 218, QColor(170, 40, 40), QStringLiteral("Repuestos Demo"),
                        QStringLiteral("S.A."), 0),
            path(DemoFiles::Media + DemoFiles::Logo));
}

void Builder::writeCatalogPdfs() {
    for (int n = 1; n <= 5; ++n) {
        const int top = n - 1;
        const QString file = path(DemoFiles::Catalogs + catalogFile(n));
        // At 72 dpi one device unit is one point, so the rectangles below are laid out in points
        // on the A4 page.
        QPdfWriter pdf(file);
        pdf.setPageSize(QPageSize(QPageSize::A4));
        pdf.setResolution(72);
        pdf.setTitle(QStringLiteral("Catálogo %1").arg(m_topNames[top]));
        QPainter p;
        // begin fails when the PDF cannot be opened for writing, and that failure is reported with
        // the file name.
        if (!p.begin(&pdf))
            throw Exception(QStringLiteral("No se puede escribir %1").arg(file));
        QFont f(QStringLiteral("DejaVu Sans"));
        for (int page = 0; page < 2; ++page) {
            if (page > 0)
                pdf.newPage();
            f.setPointSize(22);
            f.setBold(true);
            p.setFont(f);
            p.drawText(QRect(40, 40, 500, 40), Qt::AlignLeft, QStringLiteral("Catálogo %1").arg(m_topNames[top]));
            f.setPointSize(11);
            f.setBold(false);
            p.setFont(f);
            p.drawText(QRect(40, 90, 500, 20), Qt::AlignLeft,
                       QStringLiteral("Catálogo digital de demostración - página %1 de 2").arg(page + 1));
            // Each sub-category takes 22 + 3 × 20 + 10 = 92 units, so the three of them end at y =
            // 406 and the bar is drawn at 416.
            int y = 130;
            for (int s = 0; s < 3; ++s) {
                const TopDef& t = kTree[top];
                p.drawText(QRect(40, y, 500, 20), Qt::AlignLeft, u(t.subs[s].name));
                y += 22;
                for (const char* leaf : t.subs[s].leaves) {
                    p.drawText(QRect(70, y, 470, 20), Qt::AlignLeft, QStringLiteral("- %1").arg(u(leaf)));
                    y += 20;
                }
                y += 10;
            }
            // The bar colour changes from page to page through the variant argument.
            p.fillRect(QRect(40, y + 10, 515, 6), topColour(top, page));
        }
        p.end();
    }
}

// Ids are handed out 1, 2, 3 and so on in depth-first order: the first top gets 1, its first
// sub-category 2, and the second top 14. The code encodes the position instead; top 1, sub 2, leaf
// 0 gives 2301.
void Builder::insertCategories(TIBTransaction& tr) {
    TIBQuery q;
    prepared(q, tr, QStringLiteral(
        "insert into rubro (id_rubro, codigo, id_padre, nombre, excluir, margen_precio_lista_1,"
        " margen_precio_lista_2, margen_precio_lista_3, margen_precio_lista_4)"
        " values (:id, :codigo, :padre, :nombre, 'N', :m1, :m2, :m3, :m4)"));
    int id = 0;
    // Takes the next id and returns it so that children can name their parent.
    auto insert = [&](int codigo, int padre, const QString& nombre, bool withMargins) {
        q.ParamByName("id").SetAsInteger(++id);
        q.ParamByName("codigo").SetAsInteger(codigo);
        q.ParamByName("padre").SetAsInteger(padre);
        q.ParamByName("nombre").SetAsString(nombre);
        for (int m = 0; m < 4; ++m)
            q.ParamByName(QStringLiteral("m%1").arg(m + 1)).SetAsInteger(withMargins ? kCategoryMargins[m] : 0);
        q.ExecSQL();
        return id;
    };
    for (int t = 0; t < kTops; ++t) {
        const bool margins = t == kTopWithMargins;
        m_topNames.push_back(u(kTree[t].name));
        // Top categories have parent -1.
        const int topId = insert((t + 1) * 1000, -1, u(kTree[t].name), margins);
        for (int s = 0; s < 3; ++s) {
            const QString subName = u(kTree[t].subs[s].name);
            const int subId = insert((t + 1) * 1000 + (s + 1) * 100, topId, subName, margins);
            for (int l = 0; l < 3; ++l) {
                const QString leafName = u(kTree[t].subs[s].leaves[l]);
                const int leafId = insert((t + 1) * 1000 + (s + 1) * 100 + l + 1, subId, leafName, margins);
                // Only leaves are recorded, so articles are placed in leaf categories only.
                m_leaves.push_back({leafId, t, subName, leafName});
            }
        }
    }
}

void Builder::insertBrands(TIBTransaction& tr) {
    TIBQuery q;
    prepared(q, tr, QStringLiteral(
        "insert into marca (id_marca, nombre, descripcion, excluir, margen_precio_lista_1,"
        " margen_precio_lista_2, margen_precio_lista_3, margen_precio_lista_4)"
        " values (:id, :nombre, :descripcion, 'N', :m1, :m2, :m3, :m4)"));
    // The inner loop checks whether this brand's 1-based id appears in kBrandsWithMargins.
    for (int b = 0; b < kBrandCount; ++b) {
        bool margins = false;
        for (int withMargins : kBrandsWithMargins)
            margins = margins || withMargins == b + 1;
        q.ParamByName("id").SetAsInteger(b + 1);
        q.ParamByName("nombre").SetAsString(u(kBrands[b]));
        q.ParamByName("descripcion").SetAsString(QStringLiteral("Repuestos %1 para el mercado de reposición.").arg(u(kBrands[b])));
        for (int m = 0; m < 4; ++m)
            q.ParamByName(QStringLiteral("m%1").arg(m + 1)).SetAsInteger(margins ? kBrandMargins[m] : 0);
        q.ExecSQL();
    }
}

void Builder::insertVehicles(TIBTransaction& tr) {
    TIBQuery brand, model;
    prepared(brand, tr, QStringLiteral("insert into marcavehiculo (id_marcavehiculo, nombre) values (:id, :nombre)"));
    prepared(model, tr, QStringLiteral(
        "insert into modelo (id_modelo, nombre, descripcion, id_marcavehiculo) values (:id, :nombre, :descripcion, :marca)"));
    // A separate fixed seed keeps the vehicle data the same when article generation changes.
    Dice dice(7);
    int id = 0;
    const int vehicles = static_cast<int>(sizeof kVehicles / sizeof kVehicles[0]);
    for (int v = 0; v < vehicles; ++v) {
        brand.ParamByName("id").SetAsInteger(v + 1);
        brand.ParamByName("nombre").SetAsString(u(kVehicles[v].name));
        brand.ExecSQL();
        for (const char* name : kVehicles[v].models) {
            // A list that fills all seven slots simply ends with the array.
            if (!name)
                break;
            // Two variants per model, each with a random engine, a first year in 2004..2015 and a
            // last year 4 to 9 years later. Ids run on across vehicle brands and are kept in
            // m_models for article fits.
            for (int variant = 0; variant < 2; ++variant) {
                const QString engine = u(kEngines[dice.below(6)]);
                const int from = 2004 + dice.below(12);
                model.ParamByName("id").SetAsInteger(++id);
                model.ParamByName("nombre").SetAsString(QStringLiteral("%1 %2").arg(u(name), engine));
                model.ParamByName("descripcion").SetAsString(QStringLiteral("%1 %2 (%3-%4)").arg(u(name), engine).arg(from).arg(from + 4 + dice.below(6)));
                model.ParamByName("marca").SetAsInteger(v + 1);
                model.ExecSQL();
                m_models.push_back({id, v, u(name)});
            }
        }
    }
}

void Builder::insertArticles(TIBTransaction& tr) {
    const int n = m_o.articles;
    // With a fixed seed, the same article count and day always produce the same articles, as long
    // as the sequence of dice calls stays unchanged.
    Dice dice(20240501);

    // First the shape of every article and the pairs between them, so both
    // articles of a pair carry their flag when inserted.
    std::vector<Article> articles(static_cast<size_t>(n));
    std::vector<Pair> pairs;
    // For each leaf, the index of the last article placed there so far, or -1 if none.
    std::vector<int> lastInLeaf(kLeaves, -1);
    for (int i = 0; i < n; ++i) {
        Article& a = articles[static_cast<size_t>(i)];
        a.leaf = dice.below(kLeaves);
        a.brand = dice.below(kBrandCount);
        const int same = lastInLeaf[static_cast<size_t>(a.leaf)];
        // The && short-circuits, so chance is drawn only when the leaf already holds an article.
        // That is part of the draw sequence the fixed seed reproduces.
        if (same >= 0 && dice.chance(12)) {
            pairs.push_back({same, i, 'E'});
            a.equivalent = articles[static_cast<size_t>(same)].equivalent = true;
        }
        // A related part comes from the next leaf of the same branch.
        const int sibling = lastInLeaf[static_cast<size_t>(a.leaf / 3 * 3 + (a.leaf + 1) % 3)];
        if (sibling >= 0 && sibling != same && dice.chance(6)) {
            pairs.push_back({sibling, i, 'R'});
            a.related = articles[static_cast<size_t>(sibling)].related = true;
        }
        // Updated after both checks, so an article is never paired with itself.
        lastInLeaf[static_cast<size_t>(a.leaf)] = i;
    }

    TIBQuery art, app, part, img, eq;
    prepared(art, tr, QStringLiteral(
        "insert into articulo (id_articulo, nombre, nombre_corto, codigo, descripcion, codigofabricante,"
        " pjeiva, id_marca, id_rubro, id_proveedor, precio_compra, precio_costo_neto,"
        " margen_precio_lista_1, margen_precio_lista_2, margen_precio_lista_3, margen_precio_lista_4,"
        " tipo_margen, enoferta, novedad, fecha_novedad, descripcion_novedad, baja, excluir,"
        " equivalente, parte_relacionada, cambio_precio)"
        " values (:id, :nombre, :corto, :codigo, :descripcion, :fabricante, :iva, :marca, :rubro,"
        " :proveedor, :compra, :costo, :m1, :m2, :m3, :m4, :tipo, :oferta, :novedad, :fecha,"
        " :desc_novedad, :baja, :excluir, :equivalente, :parte, :cambio)"));
    prepared(app, tr, QStringLiteral(
        "insert into aplicacion_articulo (id_aplicacion_articulo, id_articulo, id_modelo, descripcion)"
        " values (:id, :articulo, :modelo, :descripcion)"));
    prepared(part, tr, QStringLiteral(
        "insert into numero_pieza (id_numero_pieza, id_articulo, numero, descripcion)"
        " values (:id, :articulo, :numero, :descripcion)"));
    prepared(img, tr, QStringLiteral(
        "insert into articulo_imagen (id_articulo_imagen, id_articulo, nombre, orden)"
        " values (:id, :articulo, :nombre, :orden)"));
    prepared(eq, tr, QStringLiteral(
        "insert into articulo_equivalente (id_articulo_equivalente, id_articulo, id_articulo_relacionado, tipo)"
        " values (:id, :a, :b, :tipo)"));

    // The parameter objects are looked up once after Prepare and reused for every row, rather than
    // searched by name each time.
    TParam& pId = art.ParamByName("id");
    TParam& pNombre = art.ParamByName("nombre");
    TParam& pCorto = art.ParamByName("corto");
    TParam& pCodigo = art.ParamByName("codigo");
    TParam& pDesc = art.ParamByName("descripcion");
    TParam& pFab = art.ParamByName("fabricante");
    TParam& pIva = art.ParamByName("iva");
    TParam& pMarca = art.ParamByName("marca");
    TParam& pRubro = art.ParamByName("rubro");
    TParam& pProv = art.ParamByName("proveedor");
    TParam& pCompra = art.ParamByName("compra");
    TParam& pCosto = art.ParamByName("costo");
    TParam* pMargen[4] = {&art.ParamByName("m1"), &art.ParamByName("m2"), &art.ParamByName("m3"), &art.ParamByName("m4")};
    TParam& pTipo = art.ParamByName("tipo");
    TParam& pOferta = art.ParamByName("oferta");
    TParam& pNovedad = art.ParamByName("novedad");
    TParam& pFecha = art.ParamByName("fecha");
    TParam& pDescNov = art.ParamByName("desc_novedad");
    TParam& pBaja = art.ParamByName("baja");
    TParam& pExcluir = art.ParamByName("excluir");
    TParam& pEquiv = art.ParamByName("equivalente");
    TParam& pParte = art.ParamByName("parte");
    TParam& pCambio = art.ParamByName("cambio");

    TParam& aId = app.ParamByName("id");
    TParam& aArt = app.ParamByName("articulo");
    TParam& aModelo = app.ParamByName("modelo");
    TParam& aDesc = app.ParamByName("descripcion");
    TParam& nId = part.ParamByName("id");
    TParam& nArt = part.ParamByName("articulo");
    TParam& nNumero = part.ParamByName("numero");
    TParam& nDesc = part.ParamByName("descripcion");
    TParam& iId = img.ParamByName("id");
    TParam& iArt = img.ParamByName("articulo");
    TParam& iNombre = img.ParamByName("nombre");
    TParam& iOrden = img.ParamByName("orden");

    const QString yes = QStringLiteral("S"), no = QStringLiteral("N");
    const int models = static_cast<int>(m_models.size());
    int appId = 0, partId = 0, imgId = 0;
    std::vector<int> fits;
    for (int i = 0; i < n; ++i) {
        const Article& a = articles[static_cast<size_t>(i)];
        const Leaf& leaf = m_leaves[static_cast<size_t>(a.leaf)];
        const int id = i + 1;
        const QString brand = u(kBrands[a.brand]);

        fits.clear();
        // Zero to three applications, drawn from all models with repeats possible. An article with
        // none is described as universal.
        const int apps = dice.below(4);
        for (int k = 0; k < apps; ++k)
            fits.push_back(dice.below(models));

        const QString shortName = QStringLiteral("%1 %2 %3").arg(leaf.subName, leaf.leafName.toLower(), brand);
        const QString fitsText = fits.empty()
            ? QStringLiteral("universal")
            : QStringLiteral("para %1 %2").arg(u(kVehicles[m_models[static_cast<size_t>(fits[0])].vehicle].name),
                                                m_models[static_cast<size_t>(fits[0])].name);
        // The first two letters of the brand in upper case and a number in 1000..9999.
        const QString maker = QStringLiteral("%1-%2").arg(brand.left(2).toUpper()).arg(1000 + dice.below(9000));
        pId.SetAsInteger(id);
        pNombre.SetAsString(QStringLiteral("%1 %2 %3").arg(shortName, fitsText, maker));
        pCorto.SetAsString(shortName);
        pCodigo.SetAsString(QStringLiteral("K%1").arg(id, 6, 10, QLatin1Char('0')));
        pDesc.SetAsString(QStringLiteral("%1 - %2. Largo %3 mm, peso %4 g. Garantía de fábrica.")
                              .arg(leaf.subName, leaf.leafName).arg(40 + dice.below(400)).arg(50 + dice.below(3000)));
        pFab.SetAsString(maker);
        // The rate is passed with one decimal place, 105 or 210, and the lower value goes to about
        // 15 in 100 articles.
        pIva.SetAsScaled(dice.chance(15) ? 105 : 210, 1);
        pMarca.SetAsInteger(a.brand + 1);
        pRubro.SetAsInteger(leaf.idRubro);
        pProv.SetAsInteger(1 + dice.below(10));
        // A purchase price from 500.00 to 25499.99, held in cents.
        const qint64 cents = 50000 + static_cast<qint64>(dice.below(2500000));
        pCompra.SetAsScaled(cents, 2);
        const int change = dice.below(100);
        // About 8 in 100 articles get S, 4 in 100 get B and the rest I. Only S and B receive a
        // cost.
        const QString cambio = change < 8 ? yes : change < 12 ? QStringLiteral("B") : QStringLiteral("I");
        // The cost before the last change becomes the previous cost when the
        // prices are computed below.
        if (change < 12)
            pCosto.SetAsScaled(cents * 855 * (change < 8 ? 92 : 107) / 100000, 2);
        else
            pCosto.Clear();
        // About 3 in 100 articles carry their own four margins with type A. The rest leave all
        // four null and use type G.
        const bool own = dice.chance(3);
        for (int m = 0; m < 4; ++m) {
            if (own)
                pMargen[m]->SetAsInteger(kArticleMargins[m]);
            else
                pMargen[m]->Clear();
        }
        pTipo.SetAsString(own ? QStringLiteral("A") : QStringLiteral("G"));
        pOferta.SetAsString(dice.chance(5) ? yes : no);
        const bool news = dice.chance(3);
        pNovedad.SetAsString(news ? yes : no);
        if (news) {
            // The news date falls 0 to 19 days before the configured day.
            pFecha.SetAsDate(m_o.today.addDays(-dice.below(20)));
            pDescNov.SetAsString(QStringLiteral("Nuevo en el catálogo: %1.").arg(shortName));
        } else {
            pFecha.Clear();
            pDescNov.Clear();
        }
        pBaja.SetAsString(dice.chance(2) ? yes : no);
        pExcluir.SetAsString(dice.chance(1) ? yes : no);
        pEquiv.SetAsString(a.equivalent ? yes : no);
        pParte.SetAsString(a.related ? yes : no);
        pCambio.SetAsString(cambio);
        art.ExecSQL();

        // Application, part-number and picture ids each run on across all articles.
        for (int model : fits) {
            aId.SetAsInteger(++appId);
            aArt.SetAsInteger(id);
            aModelo.SetAsInteger(m_models[static_cast<size_t>(model)].id);
            aDesc.SetAsString(QStringLiteral("%1 - %2").arg(leaf.leafName, dice.chance(50) ? QStringLiteral("lado izquierdo") : QStringLiteral("todos los modelos")));
            app.ExecSQL();
        }
        // One or two part numbers: the first is prefixed OE and the second AL, each followed by
        // six digits.
        const int parts = 1 + dice.below(2);
        for (int k = 0; k < parts; ++k) {
            nId.SetAsInteger(++partId);
            nArt.SetAsInteger(id);
            nNumero.SetAsString(QStringLiteral("%1%2").arg(k == 0 ? QStringLiteral("OE") : QStringLiteral("AL")).arg(100000 + dice.below(900000)));
            nDesc.SetAsString(k == 0 ? QStringLiteral("Número original") : QStringLiteral("Número alternativo"));
            part.ExecSQL();
        }
        // 30 in 100 articles get a second picture, the next variant of the same top modulo 3, so
        // both files exist on disk.
        const int pictures = dice.chance(30) ? 2 : 1;
        const int first = dice.below(3);
        for (int k = 0; k < pictures; ++k) {
            iId.SetAsInteger(++imgId);
            iArt.SetAsInteger(id);
            iNombre.SetAsString(pictureName(leaf.top, (first + k) % 3));
            iOrden.SetAsInteger(k + 1);
            img.ExecSQL();
        }
    }
    // Pairs are written only once every article has been inserted, so both ends of each pair are
    // present.
    int eqId = 0;
    for (const Pair& p : pairs) {
        eq.ParamByName("id").SetAsInteger(++eqId);
        eq.ParamByName("a").SetAsInteger(p.a + 1);
        eq.ParamByName("b").SetAsInteger(p.b + 1);
        eq.ParamByName("tipo").SetAsString(QString(QLatin1Char(p.tipo)));
        eq.ExecSQL();
    }
    // Each counter holds the last id it handed out, which equals the number of rows.
    say(QStringLiteral("Artículos: %1, aplicaciones: %2, números de pieza: %3, imágenes: %4, equivalencias: %5")
            .arg(n).arg(appId).arg(partId).arg(imgId).arg(eqId));
}

void Builder::insertExtras(TIBTransaction& tr) {
    TIBQuery q;
    // One special discount of every domain.
    prepared(q, tr, QStringLiteral(
        "insert into cliente_desc_especiales (id_cliente_desc_especiales, id_rubro, id_marca,"
        " id_proveedor, id_articulo, dominio, pje_descuento, aplicar_siempre)"
        " values (:id, :rubro, :marca, :proveedor, :articulo, :dominio, :pje, :siempre)"));
    // A zero key is stored as null through setKey. With the ids from insertCategories, category 2
    // is the first sub-category of the first top, and 14 and 27 are the second and third tops.
    struct Discount { const char* dominio; int rubro, marca, proveedor, articulo, pje; const char* siempre; };
    const Discount discounts[] = {
        {"R", 2, 0, 0, 0, 5, "N"},   {"M", 0, 3, 0, 0, 4, "N"},  {"P", 0, 0, 3, 0, 3, "S"},
        {"A", 0, 0, 0, 1, 10, "S"},  {"RM", 14, 7, 0, 0, 8, "N"}, {"RP", 27, 0, 5, 0, 6, "N"},
        {"PM", 0, 11, 2, 0, 7, "N"},
    };
    int id = 0;
    for (const Discount& d : discounts) {
        q.ParamByName("id").SetAsInteger(++id);
        auto setKey = [&](const char* name, int value) {
            if (value)
                q.ParamByName(name).SetAsInteger(value);
            else
                q.ParamByName(name).Clear();
        };
        setKey("rubro", d.rubro);
        setKey("marca", d.marca);
        setKey("proveedor", d.proveedor);
        // An article key beyond the article count is stored as null.
        setKey("articulo", d.articulo <= m_o.articles ? d.articulo : 0);
        q.ParamByName("dominio").SetAsString(QString::fromLatin1(d.dominio));
        q.ParamByName("pje").SetAsInteger(d.pje);
        q.ParamByName("siempre").SetAsString(QString::fromLatin1(d.siempre));
        q.ExecSQL();
    }

    // Digital catalogs: five with their files, one withdrawn.
    prepared(q, tr, QStringLiteral(
        "insert into catalogodigital (id_catalogodigital, nombre, descripcion, archivo, nombre_archivo, excluir, imagen)"
        " values (:id, :nombre, :descripcion, :archivo, :nombre_archivo, :excluir, :imagen)"));
    for (int n = 1; n <= 6; ++n) {
        const bool withdrawn = n == 6;
        // Catalogs 1 to 5 take the first five top names, matching the PDF and preview files
        // written for n = 1..5. The sixth gets a fixed topic and excluir S.
        const QString topic = withdrawn ? QStringLiteral("Accesorios 2019") : m_topNames[static_cast<size_t>(n - 1)];
        q.ParamByName("id").SetAsInteger(n);
        q.ParamByName("nombre").SetAsString(QStringLiteral("Catálogo %1").arg(topic));
        q.ParamByName("descripcion").SetAsString(QStringLiteral("Línea completa de %1 con aplicaciones por vehículo.").arg(topic.toLower()));
        q.ParamByName("archivo").SetAsString(catalogFile(n));
        q.ParamByName("nombre_archivo").SetAsString(QStringLiteral("Catalogo_%1.pdf").arg(n));
        q.ParamByName("excluir").SetAsString(withdrawn ? QStringLiteral("S") : QStringLiteral("N"));
        q.ParamByName("imagen").SetAsString(catalogPreview(n));
        q.ExecSQL();
    }

    // The catalog as shipped counts as the first data and image packages.
    prepared(q, tr, QStringLiteral("insert into actualizacion (numero, fecha, hora, tipo) values (1, :fecha, :hora, :tipo)"));
    // Two rows with number 1, one for each type, dated 30 days before the configured day.
    for (const char* tipo : {"D", "I"}) {
        q.ParamByName("fecha").SetAsDate(m_o.today.addDays(-30));
        q.ParamByName("hora").SetAsTime(QTime(9, 30));
        q.ParamByName("tipo").SetAsString(QString::fromLatin1(tipo));
        q.ExecSQL();
    }
}

// A few orders and quotes with lines, open and closed, so that printing and
// sending can be tried at once. Line prices are the articles' as computed
// above; the numbering and the key generators continue after them.
void Builder::insertDocuments(TIBTransaction& tr) {
    const int n = m_o.articles;
    // (k × 37) mod n + 1 always lies in 1..n; with n = 100, k = 1, 2 and 3 give 38, 75 and 12. k
    // keeps counting across orders and quotes.
    auto articulo = [n](int k) { return (k * 37) % n + 1; };
    struct Pedido { const char* nombre; const char* estado; const char* enviado; int descuento; int dias; int lineas; };
    const Pedido pedidos[] = {
        {"Reposición semanal", "A", "N", 0, 0, 3},
        {"Taller Centro", "A", "N", 5, -2, 2},
        {"Pedido urgente frenos", "C", "S", 0, -9, 2},
        {"Stock de filtros", "C", "N", 10, -20, 4},
    };
    TIBQuery cab, lin, total;
    prepared(cab, tr, QStringLiteral(
        "insert into pedido (id_pedido, numero, nombre, fecha_emision, fecha_solicitada, descripcion, estado,"
        " enviado, descuento) values (:id, :numero, :nombre, :emision, :solicitada, :descripcion, :estado,"
        " :enviado, :descuento)"));
    // The insert-select copies prices and short name from the article row, so a null price becomes
    // 0. An article id with no row would insert no line.
    prepared(lin, tr, QStringLiteral(
        "insert into pedido_articulo (id_pedido_articulo, id_pedido, id_articulo, cantidad, precio_neto,"
        " precio_final, nombre_articulo, descuento)"
        " select :id, :pedido, a.id_articulo, :cantidad, coalesce(a.precio_costo_neto, 0),"
        " coalesce(a.precio_costo_final, 0), a.nombre_corto, :descuento from articulo a"
        " where a.id_articulo = :articulo"));
    int idLinea = 0, k = 0, id = 0;
    for (const Pedido& p : pedidos) {
        ++id;
        const QString numero = QStringLiteral("%1").arg(id, 8, 10, QLatin1Char('0'));
        cab.ParamByName("id").SetAsInteger(id);
        cab.ParamByName("numero").SetAsString(numero);
        cab.ParamByName("nombre").SetAsString(QString::fromUtf8(p.nombre));
        cab.ParamByName("emision").SetAsDate(m_o.today.addDays(p.dias));
        cab.ParamByName("solicitada").SetAsDate(m_o.today.addDays(p.dias + 7));
        cab.ParamByName("descripcion").SetAsString(QStringLiteral("Pedido de demostración Nº ") + numero);
        cab.ParamByName("estado").SetAsString(QString::fromLatin1(p.estado));
        cab.ParamByName("enviado").SetAsString(QString::fromLatin1(p.enviado));
        cab.ParamByName("descuento").SetAsInteger(p.descuento);
        cab.ExecSQL();
        for (int l = 0; l < p.lineas; ++l) {
            lin.ParamByName("id").SetAsInteger(++idLinea);
            lin.ParamByName("pedido").SetAsInteger(id);
            lin.ParamByName("articulo").SetAsInteger(articulo(++k));
            lin.ParamByName("cantidad").SetAsInteger(1 + (k % 4));
            // The second line of each order carries a 10 percent discount.
            lin.ParamByName("descuento").SetAsInteger(l == 1 ? 10 : 0);
            lin.ExecSQL();
        }
    }
    // The header total: the lines less their discounts, less the header's.
    prepared(total, tr, QStringLiteral(
        "update pedido p set total_final = cast((select sum(pa.cantidad * pa.precio_final"
        " * (1 - coalesce(pa.descuento, 0) / 100e0)) from pedido_articulo pa where pa.id_pedido = p.id_pedido)"
        " * (1 - coalesce(p.descuento, 0) / 100e0) as numeric(18, 4))"));
    // One statement totals every order at once. The 100e0 keeps the percentage division in
    // floating point before the cast to numeric(18, 4).
    total.ExecSQL();

    struct Presupuesto { const char* nombre; const char* cliente; const char* estado; int lista; int lineas; };
    const Presupuesto presupuestos[] = {
        {"Service 10.000 km", "Juan Pérez", "A", 0, 3},
        {"Frenos completos", "Transportes del Litoral", "A", 2, 2},
        {"Kit de distribución", "Marta Gómez", "C", 1, 2},
    };
    prepared(cab, tr, QStringLiteral(
        "insert into presupuesto (id_presupuesto, numero, nombre, descripcion, cliente, direccion, telefono,"
        " estado, lista_precio, fecha_emision) values (:id, :numero, :nombre, :descripcion, :cliente,"
        " :direccion, :telefono, :estado, :lista, :emision)"));
    // Quote line ids restart at 1 in their own table, but k runs on, so quotes draw further
    // articles.
    idLinea = 0;
    id = 0;
    for (const Presupuesto& p : presupuestos) {
        ++id;
        const QString numero = QStringLiteral("%1").arg(id, 8, 10, QLatin1Char('0'));
        cab.ParamByName("id").SetAsInteger(id);
        cab.ParamByName("numero").SetAsString(numero);
        cab.ParamByName("nombre").SetAsString(QString::fromUtf8(p.nombre));
        cab.ParamByName("descripcion").SetAsString(QStringLiteral("Presupuesto de demostración"));
        cab.ParamByName("cliente").SetAsString(QString::fromUtf8(p.cliente));
        cab.ParamByName("direccion").SetAsString(QStringLiteral("San Martín 1%1").arg(id * 111));
        cab.ParamByName("telefono").SetAsString(QStringLiteral("(0341) 455-%1").arg(1000 + id));
        cab.ParamByName("estado").SetAsString(QString::fromLatin1(p.estado));
        cab.ParamByName("lista").SetAsInteger(p.lista);
        cab.ParamByName("emision").SetAsDate(m_o.today.addDays(-3 * id));
        cab.ExecSQL();
        // The prices of the quote's own list (a column name, never user text).
        const QString columna = QString::number(p.lista + 1);
        prepared(lin, tr, QStringLiteral(
            "insert into presupuesto_articulo (id_presupuesto_articulo, id_presupuesto, id_articulo, cantidad,"
            " precio_neto, precio_final, nombre_articulo)"
            " select :id, :presupuesto, a.id_articulo, :cantidad, coalesce(a.pv_neto%1, 0),"
            " coalesce(a.pv_final%1, 0), a.nombre_corto from articulo a where a.id_articulo = :articulo")
                              .arg(columna));
        for (int l = 0; l < p.lineas; ++l) {
            lin.ParamByName("id").SetAsInteger(++idLinea);
            lin.ParamByName("presupuesto").SetAsInteger(id);
            lin.ParamByName("articulo").SetAsInteger(articulo(++k));
            lin.ParamByName("cantidad").SetAsInteger(1 + (k % 3));
            lin.ExecSQL();
        }
    }
    prepared(total, tr, QStringLiteral(
        "update presupuesto p set total_final = (select sum(pa.cantidad * pa.precio_final)"
        " from presupuesto_articulo pa where pa.id_presupuesto = p.id_presupuesto)"));
    total.ExecSQL();

    // The values 4 and 3 match the four orders and three quotes inserted above. Each statement is
    // prepared and run on its own through the same query object.
    for (const QString& sql :
         {QStringLiteral("update numeracion set ultimo_numero = 4 where id_tabla = 1"),
          QStringLiteral("update numeracion set ultimo_numero = 3 where id_tabla = 2"),
          QStringLiteral("set generator gen_id_pedidos to 4"), QStringLiteral("set generator gen_id_pedido_articulo to 20"),
          QStringLiteral("set generator gen_id_presupuesto to 3"),
          QStringLiteral("set generator gen_id_presupuesto_articulo to 20")}) {
        prepared(total, tr, sql);
        total.ExecSQL();
    }
}

// Every column gets a value; the web service and FTP point at loopback.
void Builder::updateConfiguration(TIBTransaction& tr) {
    TIBQuery q;
    prepared(q, tr, QStringLiteral(
        "update configuracion set nombre = 'Repuestos Demo S.A.', direccion = 'Av. Pellegrini 1250',"
        " telefono = '(0341) 444-1234', mail = 'ventas@repuestosdemo.com.ar', localidad = 'Rosario',"
        " provincia = 'Santa Fe', cuit = '30-71234567-8', codigo_postal = '2000', logo = :logo,"
        " codigo_cliente = '000123', clave = 'demo123', clave_acceso_descuentos = 'demo123',"
        " descuento_1 = 10, descuento_2 = 5, descuento_3 = 0,"
        " lista_precio_1 = 'Mayorista', lista_precio_2 = 'Minorista', lista_precio_3 = 'Tarjeta',"
        " lista_precio_4 = 'Especial',"
        " margen_lista_precio_1 = :g1, margen_lista_precio_2 = :g2, margen_lista_precio_3 = :g3,"
        " margen_lista_precio_4 = :g4,"
        " vis_precio_compra = 'S', vis_precio_compra_sin_iva = 'S', vis_precio_compra_abm = 'S',"
        " vis_lista_precio_1 = 'S', vis_lista_precio_2 = 'S', vis_lista_precio_3 = 'S', vis_lista_precio_4 = 'S',"
        " actualizacion_automatica = 'N', lista_precio_predeterminada = 0,"
        " ftp_servidor = '127.0.0.1', ftp_usuario = 'kvz', ftp_clave = 'kvz', ftp_puerto = 21,"
        " ftp_passive_mode = 'S',"
        " ws_wsdl = 'http://127.0.0.1:8080/wsdl/IwsKVZ', ws_url = 'http://127.0.0.1:8080/soap/IwsKVZ',"
        " check_update = 'N', frec_check_update = 30, propietario = 'V', url_banner = 'about:blank',"
        " version_aplicacion = :version"
        " where id_empresa = 1"));
    // Only the logo's file name is stored; writePictures saves the image itself in the media
    // folder.
    q.ParamByName("logo").SetAsString(DemoFiles::Logo);
    for (int m = 0; m < 4; ++m)
        q.ParamByName(QStringLiteral("g%1").arg(m + 1)).SetAsInteger(kGeneralMargins[m]);
    q.ParamByName("version").SetAsString(m_o.version);
    q.ExecSQL();
    // Zero rows means the schema held no row for company 1. The throw leaves the transaction
    // uncommitted, and run then removes the partial database.
    if (q.RowsAffected() != 1)
        throw Exception(QStringLiteral("Falta la fila de configuración de la empresa 1."));
}

void Builder::fillDatabase(TIBDatabase& db) {
    QElapsedTimer clock;
    clock.start();
    TIBTransaction tr(&db);
    // nowait makes a lock conflict fail at once instead of waiting.
    tr.Params() << QStringLiteral("concurrency") << QStringLiteral("nowait");
    tr.StartTransaction();
    // Categories and vehicles come first because insertArticles reads m_leaves and m_models.
    insertCategories(tr);
    insertBrands(tr);
    insertVehicles(tr);
    updateConfiguration(tr);
    insertArticles(tr);
    insertExtras(tr);
    say(QStringLiteral("Datos cargados en %1 s").arg(clock.elapsed() / 1000.0, 0, 'f', 1));

    clock.restart();
    TIBQuery prices;
    prices.SetTransaction(&tr);
    prices.SetSQL(QStringLiteral("execute procedure actualizar_precios"));
    // The procedure runs in the same transaction after every article is in and before
    // insertDocuments, whose lines copy the computed prices.
    prices.ExecSQL();
    insertDocuments(tr);
    // Nothing is committed before this point.
    tr.Commit();
    say(QStringLiteral("Precios calculados en %1 s").arg(clock.elapsed() / 1000.0, 0, 'f', 1));
}

void Builder::run() {
    // Every check runs before anything touches the disk.
    if (m_o.articles < 1)
        throw Exception(QStringLiteral("La cantidad de artículos debe ser mayor que cero."));
    if (m_o.version.isEmpty())
        throw Exception(QStringLiteral("Falta la versión del programa."));
    const QString dbFile = path(DemoFiles::Database);
    // An existing database is never overwritten.
    if (QFileInfo::exists(dbFile))
        throw Exception(QStringLiteral("La base de datos %1 ya existe.").arg(dbFile));
    // Folder creation sits outside the cleanup below, so folders made before a failure stay.
    makeFolders();

    // Built under another name and renamed last: a run that fails half way
    // leaves no database that looks finished.
    const QString building = dbFile + QStringLiteral(".part");
    // Removes a leftover from an earlier failed run; the result of the removal is not checked.
    QFile::remove(building);
    QElapsedTimer clock;
    clock.start();
    TIBDatabase db;
    // Login parameters and the ISO8859_1 connection character set.
    db.Params() << QStringLiteral("user_name=SYSDBA") << QStringLiteral("password=masterkey")
                << QStringLiteral("lc_ctype=ISO8859_1");
    try {
        CreateCatalogDatabase(db, building);
        say(QStringLiteral("Esquema creado en %1 s").arg(clock.elapsed() / 1000.0, 0, 'f', 1));
        fillDatabase(db);
        // Index statistics are optional and are computed after fillDatabase has committed.
        if (m_o.statistics) {
            clock.restart();
            UpdateIndexStatistics(db);
            say(QStringLiteral("Estadísticas de los índices en %1 s").arg(clock.elapsed() / 1000.0, 0, 'f', 1));
        }
        // The database is closed before the side files are written. Those files are written inside
        // the try, so a failed picture or PDF also removes the partial database.
        db.Close();
        writeIniFiles();
        writePictures();
        writeCatalogPdfs();
    } catch (...) {
        // Errors while closing are swallowed, so the exception rethrown is the original one.
        try {
            db.Close();
        } catch (...) {
        }
        QFile::remove(building);
        throw;
    }
    // The database appears under its final name only after a successful rename.
    if (!QFile::rename(building, dbFile))
        throw Exception(QStringLiteral("No se puede renombrar %1 a %2").arg(building, dbFile));
    say(QStringLiteral("Instalación de demostración en %1 (base de datos: %2 MB)")
            .arg(QDir(m_dir).absolutePath())
            .arg(QFileInfo(dbFile).size() / (1024.0 * 1024.0), 0, 'f', 1));
}

}  // namespace

// Builds through a temporary Builder, and an exception from any step reaches the caller.
void MakeDemoCatalog(const DemoCatalogOptions& options) {
    Builder(options).run();
}
