#pragma once

#include <QString>

class TIBDatabase;
class TIBTransaction;
class TIBStoredProc;

// The document number of orders (table id 1) and quotes (table id 2).
//
// The number is read when a window opens (Leer, on the read transaction) and
// shown; it is reserved only by the save (Reservar), inside the write
// transaction that inserts the document, so a cancelled window or a rolled
// back save consumes no number. The guarantee that no number is committed
// twice is the database's: SET_PROXCODIGO locks the numbering row until the
// transaction ends and refuses a number that another save committed after it
// was read. Reservar then reads the number again and takes the next one; a
// save still holding the row makes it refuse with a clear message, and the
// user can simply accept again.
class TNumeracionComprobante {
public:
    enum Tabla { Pedido = 1, Presupuesto = 2 };

    explicit TNumeracionComprobante(int tabla) : FTabla(tabla) {}

    // The code left-padded with '0' to 8 characters; a code of 8 or more
    // characters stays as it is.
    static QString NumeroDocumento(const QString& codigo);
    // "Pedido Nº " or "Presupuesto Nº " followed by the number.
    static QString NombreDocumento(int tabla, const QString& numero);

    // GET_POXCODIGO on an active transaction; the number to show.
    void Leer(TIBDatabase& db, TIBTransaction& transaccion);

    // Reads the number again on the active write transaction and runs
    // setNro (the SET_PROXCODIGO call) there with it, reading again while
    // the database refuses a number used meanwhile. Answers True when the
    // number differs from the one read before; the accessors then give the
    // new one. Exception with a Spanish message when another save holds the
    // numbering.
    bool Reservar(TIBDatabase& db, TIBTransaction& escritura, TIBStoredProc& setNro);

    int Tabla() const { return FTabla; }
    const QString& Codigo() const { return FCodigo; }
    const QString& NroComprobante() const { return FNroComprobante; }
    QString Numero() const { return NumeroDocumento(FCodigo); }
    QString NombrePorDefecto() const { return NombreDocumento(FTabla, Numero()); }

private:
    int FTabla;
    QString FCodigo;
    QString FNroComprobante;
};
