#pragma once

#include "DataGrid.h"
#include "DataSet.h"
#include "EditorPedido.h"
#include "ZaqForm.h"

#include <QAction>
#include <QCoreApplication>
#include <QItemSelectionModel>
#include <QPointer>
#include <QProcess>
#include <QStringList>

#include <gtest/gtest.h>

// A document list as a test drives it: created, initialised and shown without
// a modal run, closed and released at the end.
template <class F>
class TListaAbierta {
public:
    TListaAbierta() : m_f(TfrmZaqForm::Crear<F>(nullptr)) { m_f->MostrarModal(false); }
    ~TListaAbierta()
    {
        if (m_f) {
            m_f->Close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    F* operator->() const { return m_f; }
    F& operator*() const { return *m_f; }

    template <class T>
    T* hijo(const char* nombre) const { return m_f->template findChild<T*>(QString::fromLatin1(nombre)); }
    QAction& accion(const char* nombre) const { return *this->template hijo<QAction>(nombre); }
    TDataSet& qry() const { return *m_f->DataSetGrilla(); }

    // The key of every row listed, in order.
    QList<int> ids() const
    {
        QList<int> r;
        TDataGrid* g = cargada();
        for (int i = 0; i < g->Model()->rowCount(); ++i)
            r << g->Model()->Value(i, g->Model()->KeyField()).toInt();
        return r;
    }
    void seleccionar(const QList<int>& filas) const
    {
        TDataGrid* g = cargada();
        g->selectionModel()->clearSelection();
        for (int f : filas)
            g->selectionModel()->select(g->Model()->index(f, 1), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    // The grid with every row fetched, as scrolling through it would leave it.
    TDataGrid* cargada() const
    {
        TDataGrid* g = m_f->Grilla();
        while (g->Model()->canFetchMore())
            g->Model()->fetchMore();
        return g;
    }
    void irA(int fila) const { qry().SetRecNo(fila + 1); }

private:
    QPointer<F> m_f;
};


// What a document editor was asked to do, while it stands in for it.
struct TEditorGrabado {
    QStringList llamadas;
    TEditorPedido anterior;

    explicit TEditorGrabado(TEditorPedido (*registrar)(TEditorPedido)) : m_registrar(registrar)
    {
        TEditorPedido e;
        e.Agregar = [this](QWidget*, TDataSet*, const QString& campo) {
            llamadas << QStringLiteral("Agregar ") + campo;
            return -1;
        };
        e.Modificar = [this](QWidget*, TDataSet*, const QString& campo, int id) {
            llamadas << QStringLiteral("Modificar %1 %2").arg(campo).arg(id);
            return id;
        };
        e.Eliminar = [this](QWidget*, TDataSet*, const QString& campo, int id) {
            llamadas << QStringLiteral("Eliminar %1 %2").arg(campo).arg(id);
            return -1;
        };
        e.Visualizar = [this](QWidget*, TDataSet*, int id) { llamadas << QStringLiteral("Visualizar %1").arg(id); };
        anterior = m_registrar(e);
    }
    ~TEditorGrabado() { m_registrar(anterior); }

private:
    TEditorPedido (*m_registrar)(TEditorPedido);
};

// The local settings that put the report and media folders in `carpeta`.
inline QByteArray iniReportes(const QString& carpeta)
{
    return "[REPORTES]\nPathReporte=" + carpeta.toLocal8Bit() + "/\n[MEDIA]\nPATH=" + carpeta.toLocal8Bit() + "/\n";
}

// The text of a PDF, laid out as printed.
inline QString textoPdf(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    EXPECT_TRUE(p.waitForFinished(20000));
    return QString::fromUtf8(p.readAllStandardOutput());
}
