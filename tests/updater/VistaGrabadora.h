/*
 * Test double of UpdaterView. Each display call stores its latest value or appends to a list, and
 * every message passes through Mostrar into one ordered list. Confirmar answers from a queue the
 * test fills beforehand. Because ProcesarMensajes does nothing, a run driven through this view
 * goes straight through without an event loop, and alMostrar is the only way for a test to act in
 * the middle of a run.
 */
#pragma once

#include "UpdaterView.h"

#include <QStringList>

#include <deque>
#include <functional>
#include <ostream>

// Readable QString values in test failures.
inline void PrintTo(const QString& texto, std::ostream* os)
{
    *os << '"' << texto.toStdString() << '"';
}

// Records what a run shows and answers its questions from a script, so runs
// are checked without widgets.
class VistaGrabadora : public UpdaterView {
public:
    struct Mensaje {
        QString tipo;  // "error", "informacion", "confirmacion", "excepcion"
        QString texto;
    };

    // Every memo line shown, in order; LimpiarMemo empties it.
    QStringList memo;
    QStringList versiones;
    QString tituloGeneral;
    QString tituloIndividual;
    // Only the latest position and maximum of each bar are kept; earlier steps of the general bar
    // survive only in progresoCopia.
    int posicionGeneral = 0, maximoGeneral = 0;
    int posicionIndividual = 0, maximoIndividual = 0;
    std::vector<Mensaje> mensajes;
    std::deque<bool> respuestas;  // answers for Confirmar, in order; No when empty
    std::vector<bool> enCurso;    // every EnCurso call
    std::vector<int> progresoCopia;  // pbGeneral positions with maximum 100
    std::function<void(const Mensaje&)> alMostrar;  // called as each message shows

    void AgregarMemo(const QString& linea) override { memo << linea; }
    void LimpiarMemo() override { memo.clear(); }
    void MostrarVersiones(const QStringList& lineas) override { versiones = lineas; }
    void TituloGeneral(const QString& texto) override { tituloGeneral = texto; }
    void TituloIndividual(const QString& texto) override { tituloIndividual = texto; }
    void ProgresoGeneral(int posicion, int maximo) override
    {
        posicionGeneral = posicion;
        maximoGeneral = maximo;
        if (maximo == 100)
            progresoCopia.push_back(posicion);
    }
    void ProgresoIndividual(int posicion, int maximo) override
    {
        posicionIndividual = posicion;
        maximoIndividual = maximo;
    }
    void ProcesarMensajes() override {}
    void EnCurso(bool valor) override { enCurso.push_back(valor); }
    void MensajeError(const QString& texto) override { Mostrar({"error", texto}); }
    void MensajeInformacion(const QString& texto) override { Mostrar({"informacion", texto}); }
    // The question is recorded before it is answered, so a No from an empty queue still leaves its
    // message in mensajes.
    bool Confirmar(const QString& texto) override
    {
        Mostrar({"confirmacion", texto});
        if (respuestas.empty())
            return false;
        const bool respuesta = respuestas.front();
        respuestas.pop_front();
        return respuesta;
    }
    void MostrarExcepcion(const QString& texto) override { Mostrar({"excepcion", texto}); }

    void Mostrar(const Mensaje& m)
    {
        // The message is stored before the hook runs, so alMostrar already finds it at the end of
        // mensajes.
        mensajes.push_back(m);
        if (alMostrar)
            alMostrar(m);
    }

    // Joins type and text as "type: text", so a whole run can be compared with one QStringList.
    QStringList Textos() const
    {
        QStringList textos;
        for (const Mensaje& m : mensajes)
            textos << m.tipo + QStringLiteral(": ") + m.texto;
        return textos;
    }
};
