#pragma once

#include "DataSetTableModel.h"

#include <QColor>
#include <QString>

#include <optional>
#include <vector>

// The columns of the article list's two grids and how its symbol cells look,
// apart from the grids that show them.

// The article grid, in screen order. The key column ID_ARTICULO is hidden
// and goes last: a view asks for more rows only while the first cell of its
// last row is on screen, and a hidden first column never is, which would
// leave the list at its first row. Price captions and visibility are set from
// the configuration when the list opens.
std::vector<TGridColumn> ColumnasArticulos();
// The applications grid.
std::vector<TGridColumn> ColumnasAplicaciones();
// The grid of equivalent and related parts; the three sale-price columns
// start hidden (the configuration shows them), the key goes last.
std::vector<TGridColumn> ColumnasEquivalentes();

// The background of a symbol cell: "$" offers, "!" news, "=" equivalents and
// "R" related parts each have their colour; nothing for other cells.
std::optional<QColor> ColorSimbolo(const QString& campo, const QString& valor);

// The symbols shown as a picture instead of their text.
enum class ImagenSimbolo { Ninguna, BajaPrecio, SubaPrecio, Discontinuo };
ImagenSimbolo ImagenDeSimbolo(const QString& valor);
