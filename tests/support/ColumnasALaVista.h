#pragma once

#include "DataGrid.h"

#include <QGuiApplication>
#include <QHeaderView>
#include <QScreen>
#include <QScrollBar>
#include <QStringList>
#include <QStyle>
#include <QWidget>

#include <gtest/gtest.h>

// The two screens of the screens' test main (GuiTestMain with
// ARV_TEST_SCREENS), by name: "1600x1000" and "1366x768".
inline QScreen* Pantalla(const char* nombre)
{
    for (QScreen* s : QGuiApplication::screens())
        if (s->name() == QLatin1String(nombre))
            return s;
    ADD_FAILURE() << "no hay pantalla " << nombre;
    return QGuiApplication::primaryScreen();
}

// The values of a column on screen (its first 40 rows) show whole.
inline void ValoresEnteros(TDataGrid* g, int c)
{
    const QString campo = g->Model()->Columns()[size_t(c)].FieldName;
    const int margenCelda = 2 * (g->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, g) + 1);
    const int filas = std::min(g->Model()->rowCount(), 40);
    for (int r = 0; r < filas; ++r) {
        const QString texto = g->Model()->DisplayText(r, c);
        EXPECT_LE(g->fontMetrics().horizontalAdvance(texto) + margenCelda, g->columnWidth(c))
            << campo.toStdString() << ": valor cortado \"" << texto.toStdString() << '"';
    }
}

// Whether a column of text cuts its values short rather than widen: a
// long text that takes what is left, or a name, description or address
// (a text not marked Whole).
inline bool TextoRecortable(const TDataGrid* g, int c)
{
    const TGridColumn& columna = g->Model()->Columns()[size_t(c)];
    if (columna.Elastic)
        return true;
    if (columna.Whole || columna.Kind != TGridColumnKind::Text)
        return false;
    const TField* campo = g->DataSet() && g->DataSet()->Active() ? g->DataSet()->FindField(columna.FieldName) : nullptr;
    return campo && (campo->DataType() == TFieldType::ftString || campo->DataType() == TFieldType::ftMemo);
}

// What a user sees of a grid at once: every shown column lies inside the
// grid, shows its caption whole (on the lines the header gives it) and,
// unless it is a text that may be cut short (TextoRecortable), the whole
// value of every row on screen; a grid with a long text column leaves no
// room unused.
inline void ColumnasALaVista(TDataGrid* g)
{
    ASSERT_NE(g, nullptr);
    SCOPED_TRACE(g->objectName().toStdString());
    ASSERT_TRUE(g->isVisible());
    const int ancho = g->viewport()->width();
    const QFontMetrics titulos = g->horizontalHeader()->fontMetrics();
    const int margenTitulo = 2 * g->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, g);
    const auto& columnas = g->Model()->Columns();
    bool hayElastica = false;
    int derecha = 0;
    for (int c = 0; c < int(columnas.size()); ++c) {
        if (g->isColumnHidden(c))
            continue;
        const QString campo = columnas[size_t(c)].FieldName;
        const int w = g->columnWidth(c);
        const int x = g->columnViewportPosition(c);
        EXPECT_GE(x, 0) << campo.toStdString();
        EXPECT_LE(x + w, ancho) << campo.toStdString() << " sale del ancho de la grilla";
        derecha = std::max(derecha, x + w);
        for (const QString& linea : g->CaptionShown(c).split(QLatin1Char('\n')))
            EXPECT_LE(titulos.horizontalAdvance(linea) + margenTitulo, w)
                << campo.toStdString() << ": título cortado \"" << linea.toStdString() << '"';
        hayElastica = hayElastica || columnas[size_t(c)].Elastic;
        if (columnas[size_t(c)].Kind != TGridColumnKind::Text || TextoRecortable(g, c))
            continue;
        ValoresEnteros(g, c);
    }
    EXPECT_EQ(g->horizontalHeader()->offset(), 0);
    if (hayElastica) {
        EXPECT_EQ(derecha, ancho) << "queda lugar sin usar a la derecha";
    }
}
