#pragma once

#include <QString>
#include <QStringList>

// What a run shows on the updater's window. The window implements it; tests
// implement it with a recorder, so a whole run can be driven without widgets.
class UpdaterView {
public:
    virtual ~UpdaterView() = default;

    // `Memo`: progress and statement texts.
    virtual void AgregarMemo(const QString& linea) = 0;
    virtual void LimpiarMemo() = 0;
    // `mVersiones`: its whole content, one line per entry.
    virtual void MostrarVersiones(const QStringList& lineas) = 0;
    // Captions of `lGeneral` and `lIndividual`.
    virtual void TituloGeneral(const QString& texto) = 0;
    virtual void TituloIndividual(const QString& texto) = 0;
    // `pbGeneral` and `pbIndividual`.
    virtual void ProgresoGeneral(int posicion, int maximo) = 0;
    virtual void ProgresoIndividual(int posicion, int maximo) = 0;
    // Lets the window repaint and react between the steps of a run.
    virtual void ProcesarMensajes() = 0;
    // While true the button is disabled and the window refuses to close.
    virtual void EnCurso(bool enCurso) = 0;

    // Message boxes, each with an OK button ...
    virtual void MensajeError(const QString& texto) = 0;
    virtual void MensajeInformacion(const QString& texto) = 0;
    // ... a confirmation with Yes and No (true for Yes) ...
    virtual bool Confirmar(const QString& texto) = 0;
    // ... and the application's standard error box, for errors that end a run
    // without a message of their own.
    virtual void MostrarExcepcion(const QString& texto) = 0;
};
