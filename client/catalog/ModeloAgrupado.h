#pragma once

#include "AgrupacionArticulos.h"

#include <QAbstractItemModel>
#include <QPointer>

#include <vector>

class TDataSetTableModel;

// The grouped article grid: category rows, brand rows inside them, and the
// article rows of each brand, showing the columns of the flat grid's model
// (its texts and alignment, without the cell colours). Group rows read
// "<caption> : <name>" in their first column.
class ModeloAgrupado : public QAbstractItemModel {
    Q_OBJECT
public:
    // `plano` gives the article rows' cells (not owned); `columnas` are its
    // columns to show, in order.
    ModeloAgrupado(TDataSetTableModel* plano, std::vector<int> columnas, AgrupacionArticulos grupos,
                   QString tituloRubro, QString tituloMarca, QObject* parent = nullptr);

    const AgrupacionArticulos& Grupos() const { return m_grupos; }
    // The dataset row of an article index; -1 for a group row.
    int FilaDe(const QModelIndex& index) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    // Node ids: 0 the root, 1..R the categories, then the brands.
    struct Nodo {
        int padre;
        int fila;      // row under the parent
        int rubro;
        int marca;     // -1 for a category node
    };
    int nodoDe(const QModelIndex& index) const;  // the node an index stands for; -1 for an article row

    QPointer<TDataSetTableModel> m_plano;
    std::vector<int> m_columnas;
    AgrupacionArticulos m_grupos;
    QString m_tituloRubro, m_tituloMarca;
    std::vector<Nodo> m_nodos;
    std::vector<int> m_primeraMarca;  // node id of each category's first brand
};
