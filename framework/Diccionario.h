#pragma once

#include <QString>

#include <exception>
#include <memory>

class TIBDatabase;
class TIBQuery;
class TIBTransaction;

// The error dictionary over the table DICCIO_ERROR (codigo_error: the
// constraint name; detalle_error: the message to show), the alternative to
// "DiccioErrores.ini" for a main window that supplies a database. Its queries
// run in a transaction of its own, started for each look-up and rolled back
// once the look-up is done (a read transaction left open would hold back the
// engine's garbage collection for as long as the program runs).
class TDiccionario {
public:
    TDiccionario();
    ~TDiccionario();
    TDiccionario(const TDiccionario&) = delete;
    TDiccionario& operator=(const TDiccionario&) = delete;

    // The connection holding the table (not owned); nullptr for none.
    void SetIBDConeccion(TIBDatabase* pIBD);
    TIBDatabase* Coneccion() const { return FConeccionDiccionario; }

    // For a Firebird error, shows the table's text for its constraint in an
    // error box, or "Mensaje: " and the error's own text when there is none
    // (no connection, no table, no row, an empty text); answers True. Answers
    // False, showing nothing, for any other exception. A failing look-up
    // throws.
    bool MostrarMensajeIB(const std::exception& E);

    // The table's text for a constraint name; empty without a connection,
    // without the table or without a row.
    QString BuscarDetalle(const QString& nombre);

private:
    TIBDatabase* FConeccionDiccionario = nullptr;
    std::unique_ptr<TIBTransaction> FibTransaction;
    std::unique_ptr<TIBQuery> FQry;
};

// The one dictionary the application-wide exception handler uses.
TDiccionario& Diccionario();
