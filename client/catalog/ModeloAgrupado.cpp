/*
 * Presents the flat article model as a three-level tree: categories, the brands within them, and
 * the articles within each brand. Group names and dataset rows come from AgrupacionArticulos. The
 * constructor numbers every group node once in m_nodos, and each index stores the scrambled number
 * of its parent node in its internal id. nodoDe recovers the node an index stands for from that
 * parent and the index's row. Article rows have no node of their own and map to dataset rows
 * through FilaDe, with cells read from the flat model's columns listed in m_columnas.
 */
#include "ModeloAgrupado.h"

#include "DataSetTableModel.h"

#include <QFont>

namespace {

// An index carries the node of its parent, multiplied by an odd constant.
// Views keep their expanded and spanned rows in hashes keyed by the index,
// whose hash adds the row to this number: plain node numbers put the rows
// of a whole catalog into a few crowded buckets, and laying out the tree
// then took minutes.
constexpr quintptr kMezcla = quintptr(0x9E3779B97F4A7C15ull);

constexpr quintptr inversa(quintptr k)
{
    quintptr x = k;  // Newton's iteration for the inverse modulo 2^n
    // For odd k, x = k is already correct in its low 3 bits and each step doubles that, so six
    // steps cover 192 bits, more than any quintptr holds.
    for (int i = 0; i < 6; ++i)
        x *= 2 - k * x;
    return x;
}
constexpr quintptr kInversa = inversa(kMezcla);
static_assert(kMezcla * kInversa == 1);

// Encoding multiplies by the constant and decoding by its inverse, so decodificar(codificar(n))
// equals n for every node number.
quintptr codificar(int nodo) { return quintptr(nodo) * kMezcla; }
int decodificar(quintptr id) { return int(id * kInversa); }

}  // namespace

ModeloAgrupado::ModeloAgrupado(TDataSetTableModel* plano, std::vector<int> columnas, AgrupacionArticulos grupos,
                               QString tituloRubro, QString tituloMarca, QObject* parent)
    : QAbstractItemModel(parent), m_plano(plano), m_columnas(std::move(columnas)), m_grupos(std::move(grupos)),
      m_tituloRubro(std::move(tituloRubro)), m_tituloMarca(std::move(tituloMarca))
{
    // Example: two categories with 2 and 3 brands give root 0, categories 1 and 2, brands 3 and 4
    // of the first and 5 to 7 of the second, so m_primeraMarca is {3, 5}.
    m_nodos.push_back({-1, 0, -1, -1});
    const int r = int(m_grupos.rubros.size());
    for (int i = 0; i < r; ++i)
        m_nodos.push_back({0, i, i, -1});
    for (int i = 0; i < r; ++i) {
        m_primeraMarca.push_back(int(m_nodos.size()));
        const int m = int(m_grupos.rubros[size_t(i)].marcas.size());
        for (int j = 0; j < m; ++j)
            m_nodos.push_back({1 + i, j, i, j});
    }
}

int ModeloAgrupado::nodoDe(const QModelIndex& index) const
{
    if (!index.isValid())
        return 0;
    // In that example, row 1 under category node 2 is node m_primeraMarca[1] + 1 = 6; rows under a
    // brand are articles and get -1.
    const int idPadre = decodificar(index.internalId());
    const Nodo& padre = m_nodos[size_t(idPadre)];
    if (idPadre == 0)
        return 1 + index.row();
    if (padre.marca < 0)
        return m_primeraMarca[size_t(padre.rubro)] + index.row();
    return -1;
}

int ModeloAgrupado::FilaDe(const QModelIndex& index) const
{
    if (!index.isValid() || nodoDe(index) >= 0)
        return -1;
    const Nodo& marca = m_nodos[size_t(decodificar(index.internalId()))];
    return m_grupos.rubros[size_t(marca.rubro)].marcas[size_t(marca.marca)].filas[size_t(index.row())];
}

QModelIndex ModeloAgrupado::index(int row, int column, const QModelIndex& parent) const
{
    // Bounds come from rowCount, which gives 0 below an article row, so an article parent's -1 is
    // never encoded.
    if (row < 0 || column < 0 || row >= rowCount(parent) || column >= columnCount(parent))
        return QModelIndex();
    return createIndex(row, column, codificar(nodoDe(parent)));
}

QModelIndex ModeloAgrupado::parent(const QModelIndex& child) const
{
    if (!child.isValid() || decodificar(child.internalId()) == 0)
        return QModelIndex();
    const Nodo& n = m_nodos[size_t(decodificar(child.internalId()))];
    // A parent is always given in column 0, at the row stored for its node.
    return createIndex(n.fila, 0, codificar(n.padre));
}

int ModeloAgrupado::rowCount(const QModelIndex& parent) const
{
    // Only the first column has children.
    if (parent.isValid() && parent.column() != 0)
        return 0;
    const int id = nodoDe(parent);
    if (id < 0)
        return 0;
    if (id == 0)
        return int(m_grupos.rubros.size());
    const Nodo& n = m_nodos[size_t(id)];
    const auto& rubro = m_grupos.rubros[size_t(n.rubro)];
    if (n.marca < 0)
        return int(rubro.marcas.size());
    return int(rubro.marcas[size_t(n.marca)].filas.size());
}

int ModeloAgrupado::columnCount(const QModelIndex&) const
{
    return int(m_columnas.size());
}

QVariant ModeloAgrupado::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || !m_plano)
        return QVariant();
    const int id = nodoDe(index);
    if (id > 0) {
        const Nodo& n = m_nodos[size_t(id)];
        // Group rows are bold in every column but carry text only in the first.
        if (role == Qt::FontRole) {
            QFont f;
            f.setBold(true);
            return f;
        }
        if (role != Qt::DisplayRole || index.column() != 0)
            return QVariant();
        const auto& rubro = m_grupos.rubros[size_t(n.rubro)];
        return n.marca < 0 ? m_tituloRubro + QStringLiteral(" : ") + rubro.nombre
                           : m_tituloMarca + QStringLiteral(" : ") + rubro.marcas[size_t(n.marca)].nombre;
    }
    const int fila = FilaDe(index);
    const int columna = m_columnas[size_t(index.column())];
    switch (role) {
    case Qt::DisplayRole:
        return m_plano->DisplayText(fila, columna);
    case Qt::TextAlignmentRole:
    // Only alignment and the two row roles are forwarded; colour roles fall through to the empty
    // default.
    case TDataSetTableModel::RowIdRole:
    case TDataSetTableModel::FieldNameRole:
        return m_plano->data(m_plano->index(fila, columna), role);
    default:
        return QVariant();
    }
}

QVariant ModeloAgrupado::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || !m_plano || section < 0 || section >= int(m_columnas.size()))
        return QVariant();
    return m_plano->headerData(m_columnas[size_t(section)], orientation, role);
}

Qt::ItemFlags ModeloAgrupado::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Article rows never have children: the tree then skips asking.
    return nodoDe(index) < 0 ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren
                             : Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}
